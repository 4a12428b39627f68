// Keeps writing to a store from another process, as the program does while a backup runs:
// store_writer_probe PATH ROWS inserts ROWS dictionary entries, one transaction each, and says
// "started" on its first row.
#include "sqlite_database.h"
#include "sqlite_statement.h"

#include <QCoreApplication>
#include <cstdio>

using namespace Qt::StringLiterals;
using namespace tarn::data;

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3)
        return 2;
    try {
        SqliteDatabase file(args[1], SqliteDatabase::Mode::Existing);
        // Many small commits in a short time; durability is not what the backup test is about.
        file.exec(u"PRAGMA synchronous=OFF"_s);
        SqliteStatement insert(file, u"INSERT INTO Slowniki (grupa, nazwa, aktywna) VALUES ('Jm', ?, 'Tak')"_s);
        const int rows = args[2].toInt();
        for (int i = 1; i <= rows; ++i) {
            insert.bind(1, u"wpis %1"_s.arg(i));
            insert.run();
            if (i == 1) {
                std::puts("started");
                std::fflush(stdout);
            }
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
