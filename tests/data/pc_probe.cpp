// One PC of the office, as far as the store goes: the program's own settings (organisation and
// application "Tarn", so XDG_CONFIG_HOME picks its settings file), the program's connection string,
// and one action on the clients table.
//   pc_probe write LP TEXT   sets Pelna_nazwa of row LP and confirms it; prints "ok"
//   pc_probe watch LP        prints Pelna_nazwa of row LP, then after each input line refreshes
//                            and prints it again
#include "connection.h"
#include "data_error.h"
#include "record_set.h"

#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>

using namespace Qt::StringLiterals;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(u"Tarn"_s);
    QCoreApplication::setApplicationName(u"Tarn"_s);
    const QStringList args = app.arguments();
    QTextStream out(stdout);
    if (args.size() < 3)
        return 2;
    try {
        tarn::data::Connection connection;
        connection.setConnectionString(
            u"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=baza_access.mdb;Persist Security Info=False;"_s);
        tarn::data::RecordSet records;
        records.setConnection(&connection);
        records.setCommandText(u"select * from klienci"_s);
        records.open();
        if (!records.locate(u"lp"_s, args.at(2)))
            throw tarn::data::DataError(u"no row"_s);
        if (args.at(1) == u"write"_s && args.size() >= 4) {
            records.edit();
            records.setFieldValue(u"Pelna_nazwa"_s, args.at(3));
            records.post();
            out << "ok" << Qt::endl;
            return 0;
        }
        QTextStream in(stdin);
        do {
            out << records.fieldText(u"Pelna_nazwa"_s) << Qt::endl;
            if (in.readLine().isNull())
                break;
            records.refresh();
        } while (true);
        return 0;
    } catch (const tarn::data::DataError& e) {
        out << "error: " << e.message() << Qt::endl;
        return 1;
    }
}
