#include "data_error.h"
#include "demo_data.h"
#include "password_hash.h"
#include "office_login.h"
#include "pg_test_server.h"
#include "postgres_connection.h"
#include "postgres_engine.h"
#include "schema.h"
#include "sqlite_database.h"
#include "sqlite_statement.h"
#include "store_builder.h"
#include "temp_store.h"

#include <QDir>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;
using namespace tarn;
using data::SqliteDatabase;
using data::SqliteStatement;
using testsupport::PgTestServer;

namespace {

struct ToolRun
{
    int exitCode = -1;
    QString out;
    QString err;
};

ToolRun runTool(const QStringList& args)
{
    QProcess process;
    process.start(QString::fromUtf8(TARN_STORE_EXE), args);
    process.closeWriteChannel();
    process.waitForFinished(300000);
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

// A row as text that keeps the stored type: 0 and "0", a day and a day-time, Null and "" differ.
QString typed(const QVariant& v)
{
    if (v.isNull())
        return u"null"_s;
    return QString::fromLatin1(v.typeName()) + u':' + v.toString();
}

QStringList fileRows(const QString& path, const QString& table)
{
    SqliteDatabase file(path, SqliteDatabase::Mode::Existing);
    SqliteStatement select(file, u"SELECT * FROM \"%1\" ORDER BY lp"_s.arg(table));
    QStringList rows;
    while (select.step()) {
        QStringList row;
        for (int i = 0; i < select.columnCount(); ++i)
            row << typed(select.column(i));
        rows << row.join(u" | "_s);
    }
    return rows;
}

void compareStores(const QString& expected, const QString& actual)
{
    for (const data::TableDef& table : data::storeTables()) {
        const QStringList want = fileRows(expected, table.name);
        const QStringList got = fileRows(actual, table.name);
        QCOMPARE(got.size(), want.size());
        for (qsizetype i = 0; i < want.size(); ++i)
            QCOMPARE(got.at(i), want.at(i));
    }
}

// Empty for a missing file.
QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

qint64 fileScalar(const QString& path, const QString& sql)
{
    SqliteDatabase file(path, SqliteDatabase::Mode::Existing);
    SqliteStatement select(file, sql);
    select.step();
    return select.column(0).toLongLong();
}

/// A demo store with the values a copy most easily bends: Null beside "", 0 beside "0", a real, a
/// day-time at midnight and one with seconds, a day that carries a time, Polish letters and quotes,
/// line breaks, tabs and backslashes (COPY's own escapes, "\N" among them),
/// a password hash, and keys with gaps: a deleted row, a far key, and the task numbered last deleted
/// (its number is never given again: a realisation may still refer to it).
QString edgeStore(const QString& folder)
{
    const QString path = QDir(folder).filePath(u"zrodlo.mdb"_s);
    storetool::createStore(path, [](const QString& building) { storetool::fillDemo(building, QDate(2025, 3, 14)); });
    storetool::insertRow(path, u"klienci"_s,
                         {{u"Pelna_nazwa"_s, u"„Żółć” Sp. z o.o. 'O''Brien'"_s},
                          {u"Nip"_s, u""_s},
                          {u"Rabat"_s, 12.5},
                          {u"Kara"_s, u"0"_s},
                          {u"dt"_s, QDateTime(QDate(2024, 3, 31), QTime(0, 0), Qt::UTC)},
                          {u"uwagi"_s, u"wiersz 1\nwiersz 2\ttab\r\n\\N to nie Null, a \\. nie koniec \\"_s}});
    SqliteDatabase file(path, SqliteDatabase::Mode::Existing);
    file.exec(
        u"INSERT INTO lista_zadan (lp, dt, z_dnia, temat, notatka) VALUES (900000, '2024-10-27 02:30:59.250', "
        "'2024-10-27 17:45:00', 'Łódź — ąęśćżźńół', '{\\rtf1\\ansi\\ansicpg1250 Za\\''bf\\''f3\\''b3\\''e6\\par}');"
        "INSERT INTO lista_zadan (lp, temat) VALUES (900005, 'usunięte');"
        "DELETE FROM lista_zadan WHERE lp = 900005;"
        "DELETE FROM realizacje WHERE lp = 3"_s);
    return path;
}

QStringList tableNames(const PgTestServer& server)
{
    const data::PostgresResult r = server.connection().exec(
        u"SELECT relname FROM pg_class WHERE relnamespace = 'public'::regnamespace AND relkind = 'r' ORDER BY 1"_s);
    QStringList names;
    for (int i = 0; i < r.rows(); ++i)
        names << r.value(i, 0).toString();
    return names;
}

// Rows of the program's tables that the server has.
qint64 rowsOnServer(const PgTestServer& server)
{
    qint64 rows = 0;
    const QStringList present = tableNames(server);
    for (const data::TableDef& table : data::storeTables())
        if (present.contains(table.name))
            rows += server.count(table.name);
    return rows;
}

/// Waits until the server shows a session of the database in the given state; false after 60 s.
bool waitForSession(const PgTestServer& server, const QString& condition)
{
    for (int i = 0; i < 6000; ++i) {
        if (server
                .scalar(u"SELECT count(*) FROM pg_stat_activity WHERE datname = $1 AND pid <> pg_backend_pid() AND "_s +
                            condition,
                        {server.database()})
                .toLongLong() > 0)
            return true;
        QTest::qWait(10);
    }
    return false;
}

} // namespace

class TestStoreCopy : public QObject
{
    Q_OBJECT

private slots:
    void fileToFileKeepsEveryValue()
    {
        QTemporaryDir dir;
        const QString source = edgeStore(dir.path());
        const QString target = dir.filePath(u"kopia.mdb"_s);
        const ToolRun run = runTool({u"copy"_s, source, target});
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        QVERIFY(run.out.contains(u"lista_zadan: %1"_s.arg(storetool::kDemoTasks + 1)));
        compareStores(source, target);
        // The file numbers on past the far key, as the source does.
        QCOMPARE(storetool::insertRow(target, u"lista_zadan"_s, {{u"temat"_s, u"nowe"_s}}), 900006);
        QCOMPARE(QDir(dir.path()).entryList({u"*.copy*"_s}, QDir::Files | QDir::Hidden), QStringList());
    }

    void storeWithoutChangeHistoryIsCopied()
    {
        // A store made before the change history: the copy has the table, empty.
        QTemporaryDir dir;
        const QString source = edgeStore(dir.path());
        SqliteDatabase(source, SqliteDatabase::Mode::Existing).exec(u"DROP TABLE historia_zmian"_s);
        const QString target = dir.filePath(u"kopia.mdb"_s);
        const ToolRun run = runTool({u"copy"_s, source, target});
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        QVERIFY2(run.out.contains(u"historia_zmian: 0"_s), qPrintable(run.out));
        QCOMPARE(fileScalar(target, u"SELECT count(*) FROM historia_zmian"_s), 0);
    }

    void refusedCopiesChangeNothing_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("message");
        QTest::newRow("target file exists") << u"target exists"_s << u"już istnieje"_s;
        QTest::newRow("same store") << u"same"_s << u"ta sama baza"_s;
        QTest::newRow("no source") << u"no source"_s << u"Nie ma bazy danych"_s;
        QTest::newRow("not a store") << u"foreign"_s << u"To nie jest baza programu Tarn"_s;
        QTest::newRow("an Access file") << u"access"_s << u"to baza programu Access. Najpierw przenieś ją"_s;
        QTest::newRow("text in a whole-number column") << u"UPDATE lista_zadan SET id_klienta = 'Nowak' WHERE lp = 7"_s
                                                       << u"Tabela lista_zadan, wiersz lp 7, kolumna id_klienta"_s;
        QTest::newRow("not a date") << u"UPDATE oferty SET z_dnia = 'wczoraj' WHERE lp = 9"_s
                                    << u"Tabela oferty, wiersz lp 9, kolumna z_dnia: „wczoraj” nie jest datą"_s;
        QTest::newRow("text in a number column")
            << u"UPDATE klienci SET Rabat = 'dużo' WHERE lp = 2"_s << u"kolumna Rabat: „dużo” nie jest liczbą"_s;
        QTest::newRow("binary in a text column") << u"UPDATE klienci SET uwagi = x'00ff' WHERE lp = 3"_s
                                                 << u"kolumna uwagi: kolumna tekstowa zawiera dane binarne"_s;
    }

    void refusedCopiesChangeNothing()
    {
        QFETCH(QString, setup);
        QFETCH(QString, message);
        testsupport::TempStore store;
        QString source = store.path();
        QString target = QDir(store.directory()).filePath(u"kopia.mdb"_s);
        for (int i = 1; i <= 10; ++i) {
            store.insert(u"klienci"_s, {{u"Pelna_nazwa"_s, u"Klient %1"_s.arg(i)}});
            store.insert(u"lista_zadan"_s, {{u"temat"_s, u"Zadanie %1"_s.arg(i)}});
            store.insert(u"oferty"_s, {{u"z_dnia"_s, QDate(2024, 1, i)}});
        }
        if (setup == u"target exists"_s) {
            QFile existing(target);
            QVERIFY(existing.open(QIODevice::WriteOnly));
            existing.write("moje dane");
        } else if (setup == u"same"_s) {
            target = QDir(store.directory()).filePath(u"./baza_access.mdb"_s);
        } else if (setup == u"no source"_s) {
            source = QDir(store.directory()).filePath(u"brak.mdb"_s);
        } else if (setup == u"foreign"_s) {
            source = QDir(store.directory()).filePath(u"obca.db"_s);
            SqliteDatabase(source, SqliteDatabase::Mode::CreateNew).exec(u"CREATE TABLE notatki (a)"_s);
        } else if (setup == u"access"_s) {
            source = QDir(store.directory()).filePath(u"stara.mdb"_s);
            QFile old(source);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write(QByteArray("\x00\x01\x00\x00Standard Jet DB\x00", 20) + QByteArray(4076, '\0'));
        } else {
            store.exec(setup);
        }
        const QByteArray before = fileBytes(target);

        const ToolRun run = runTool({u"copy"_s, source, target});
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains(message), qPrintable(run.err));
        if (setup == u"same"_s)
            QCOMPARE(store.count(u"lista_zadan"_s), 10);
        else
            QCOMPARE(fileBytes(target), before);
        QCOMPARE(QDir(store.directory()).entryList({u"*.copy*"_s}, QDir::Files | QDir::Hidden), QStringList());
    }

    void whatIsLeftBehindIsSaid()
    {
        testsupport::TempStore store;
        // A name that only begins like a search index's is the office's own table.
        store.exec(u"CREATE TABLE faktury (nr TEXT); INSERT INTO faktury VALUES ('F/1'), ('F/2');"
                   "CREATE TABLE klienci_fts_archiwum (nazwa TEXT); INSERT INTO klienci_fts_archiwum VALUES ('x');"
                   "ALTER TABLE klienci ADD COLUMN opiekun TEXT"_s);
        const QString target = QDir(store.directory()).filePath(u"kopia.mdb"_s);
        const ToolRun run = runTool({u"copy"_s, store.path(), target});
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        QVERIFY2(run.out.contains(u"tabela faktury (2 wierszy) nie należy do programu i nie zostanie skopiowana"_s),
                 qPrintable(run.out));
        QVERIFY2(run.out.contains(u"tabela klienci_fts_archiwum (1 wierszy) nie należy do programu"_s),
                 qPrintable(run.out));
        QVERIFY2(run.out.contains(u"kolumna klienci.opiekun nie należy do programu"_s), qPrintable(run.out));
        QVERIFY2(!run.out.contains(u"tabela klienci_fts "_s), qPrintable(run.out));
    }

    // A server name where only a file fits must not become a file named "server:tarn".
    void fileOnlyCommandsRefuseServerNames_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("message");
        QTest::newRow("create") << QStringList{u"create"_s, u"server:tarn"_s, u"--demo"_s} << u"create --server tarn"_s;
        QTest::newRow("import") << QStringList{u"import"_s, u"stara.mdb"_s, u"server:tarn"_s} << u"tarn-store copy"_s;
        QTest::newRow("export") << QStringList{u"export"_s, u"server:tarn"_s, u"klienci"_s} << u"backup server:tarn"_s;
        QTest::newRow("backup") << QStringList{u"backup"_s, u"baza.mdb"_s, u"server:tarn"_s}
                                << u"tarn-store copy baza.mdb server:tarn"_s;
    }

    void fileOnlyCommandsRefuseServerNames()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, message);
        QTemporaryDir dir;
        QProcess process;
        process.setWorkingDirectory(dir.path());
        process.start(QString::fromUtf8(TARN_STORE_EXE), args);
        QVERIFY(process.waitForFinished(60000));
        QCOMPARE(process.exitCode(), 1);
        const QString err = QString::fromUtf8(process.readAllStandardError());
        QVERIFY2(err.contains(message), qPrintable(err));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
    }

    void roundTripThroughServer()
    {
        PgTestServer server(false);
        TARN_REQUIRE_PG_SERVER(server);
        QTemporaryDir dir;
        const QString source = edgeStore(dir.path());
        const QString back = dir.filePath(u"z_serwera.mdb"_s);
        const QString onServer = u"server:"_s + server.service();

        const ToolRun up = runTool({u"copy"_s, source, onServer});
        QVERIFY2(up.exitCode == 0, qPrintable(up.err));
        for (const data::TableDef& table : data::storeTables())
            QVERIFY2(up.out.contains(u"\n  %1: %2"_s.arg(table.name)
                                         .arg(fileScalar(source, u"SELECT count(*) FROM \"%1\""_s.arg(table.name)))),
                     qPrintable(up.out));
        QVERIFY2(up.out.contains(u"engine=postgresql"_s), qPrintable(up.out));
        // The indexes built after the rows are all there and valid.
        const ToolRun check = runTool({u"check"_s, onServer});
        QVERIFY2(check.exitCode == 0, qPrintable(check.out + check.err));
        // New rows on the server are numbered past every number the file gave.
        QCOMPARE(server.insert(u"lista_zadan"_s, {{u"temat"_s, u"nowe"_s}}), 900006);
        QCOMPARE(server.insert(u"realizacje"_s, {{u"id_zlec"_s, 1}}),
                 fileScalar(source, u"SELECT max(lp) FROM realizacje"_s) + 1);
        server.exec(u"DELETE FROM lista_zadan WHERE lp = 900006"_s);
        server.exec(u"DELETE FROM realizacje WHERE lp = (SELECT max(lp) FROM realizacje)"_s);

        const ToolRun down = runTool({u"copy"_s, onServer, back});
        QVERIFY2(down.exitCode == 0, qPrintable(down.err));
        compareStores(source, back);
        // The file goes on past the numbers the server gave.
        QCOMPARE(storetool::insertRow(back, u"lista_zadan"_s, {{u"temat"_s, u"nowe"_s}}), 900007);
        QCOMPARE(storetool::insertRow(back, u"realizacje"_s, {{u"id_zlec"_s, 1}}),
                 fileScalar(source, u"SELECT max(lp) FROM realizacje"_s) + 2);
        const QString hash = storetool::readValue(back, u"uprawnienia"_s, 1, u"haslo"_s).toString();
        QVERIFY(data::verifyPassword(QString::fromLatin1(storetool::kDemoPassword), hash));
    }

    void serverTargetMustBeEmpty_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty tables are filled") << u""_s << QString();
        QTest::newRow("rows are refused")
            << u"INSERT INTO klienci (\"Pelna_nazwa\") VALUES ('Biuro')"_s << u"ma już dane (klienci: 1)"_s;
        QTest::newRow("part of the tables is refused") << u"DROP TABLE realizacje"_s << u"ma tylko część tabel"_s;
    }

    void serverTargetMustBeEmpty()
    {
        QFETCH(QString, setup);
        QFETCH(QString, message);
        PgTestServer server(true);
        TARN_REQUIRE_PG_SERVER(server);
        testsupport::TempStore store;
        store.insert(u"klienci"_s, {{u"Pelna_nazwa"_s, u"Ze sklepu"_s}});
        if (!setup.isEmpty())
            server.exec(setup);
        const qint64 rowsBefore = rowsOnServer(server);
        const ToolRun run = runTool({u"copy"_s, store.path(), u"server:"_s + server.service()});
        if (message.isEmpty()) {
            QVERIFY2(run.exitCode == 0, qPrintable(run.err));
            QCOMPARE(server.value(u"klienci"_s, 1, u"Pelna_nazwa"_s).toString(), u"Ze sklepu"_s);
            return;
        }
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains(message), qPrintable(run.err));
        QCOMPARE(rowsOnServer(server), rowsBefore);
    }

    // The process is killed in the middle: the server drops the open transaction with it.
    void killedCopyLeavesServerAsItWas_data()
    {
        QTest::addColumn<bool>("withTables");
        QTest::newRow("into empty tables") << true;
        QTest::newRow("into an empty database") << false;
    }

    void killedCopyLeavesServerAsItWas()
    {
        QFETCH(bool, withTables);
        PgTestServer server(withTables);
        TARN_REQUIRE_PG_SERVER(server);
        QTemporaryDir dir;
        const QString source = dir.filePath(u"duza.mdb"_s);
        storetool::createStore(source, [](const QString& b) { storetool::fillTasks(b, 20000); });

        // Holding back the tasks keeps the copy waiting after the tables before them are written;
        // without tables to hold, the copy is caught while it writes the tasks.
        std::optional<data::PostgresConnection> holder;
        if (withTables) {
            holder.emplace(server.service());
            holder->exec(u"BEGIN"_s);
            holder->exec(u"LOCK TABLE lista_zadan IN SHARE MODE"_s);
        }
        QProcess copy;
        copy.start(QString::fromUtf8(TARN_STORE_EXE), {u"copy"_s, source, u"server:"_s + server.service()});
        QVERIFY(copy.waitForStarted());
        const bool caught = withTables ? waitForSession(server, u"wait_event_type = 'Lock'"_s)
                                       : waitForSession(server, u"query LIKE 'COPY \"lista_zadan\"%'"_s);
        copy.kill();
        copy.waitForFinished();
        QVERIFY2(caught, qPrintable(QString::fromUtf8(copy.readAllStandardError())));
        holder.reset();
        // The server ends the killed session's transaction when it notices the closed connection.
        QTRY_COMPARE_WITH_TIMEOUT(
            server
                .scalar(u"SELECT count(*) FROM pg_stat_activity WHERE datname = $1 AND pid <> pg_backend_pid()"_s,
                        {server.database()})
                .toLongLong(),
            0, 10000);
        if (withTables)
            QCOMPARE(rowsOnServer(server), 0);
        else
            QCOMPARE(tableNames(server), QStringList());

        // The same copy, not interrupted, then goes through.
        const ToolRun again = runTool({u"copy"_s, source, u"server:"_s + server.service()});
        QVERIFY2(again.exitCode == 0, qPrintable(again.err));
        QCOMPARE(server.count(u"lista_zadan"_s), 20000);
    }

    void killedCopyFromServerLeavesNoFile()
    {
        PgTestServer server(false);
        TARN_REQUIRE_PG_SERVER(server);
        QTemporaryDir dir;
        testsupport::TempStore store;
        store.insert(u"realizacje"_s, {{u"pracownik_1"_s, u"Nowak Anna"_s}});
        QCOMPARE(runTool({u"copy"_s, store.path(), u"server:"_s + server.service()}).exitCode, 0);
        const QString target = dir.filePath(u"kopia.mdb"_s);

        data::PostgresConnection holder(server.service());
        holder.exec(u"BEGIN"_s);
        holder.exec(u"LOCK TABLE realizacje IN ACCESS EXCLUSIVE MODE"_s);
        QProcess copy;
        copy.start(QString::fromUtf8(TARN_STORE_EXE), {u"copy"_s, u"server:"_s + server.service(), target});
        QVERIFY(waitForSession(server, u"wait_event_type = 'Lock'"_s));
        QCOMPARE(QDir(dir.path()).entryList({u"kopia.mdb.*.copy"_s}, QDir::Files | QDir::Hidden).size(), 1);
        copy.kill();
        copy.waitForFinished();
        holder.exec(u"ROLLBACK"_s);
        QVERIFY(!QFile::exists(target));

        // What the killed copy left beside the name goes with the next copy.
        const ToolRun again = runTool({u"copy"_s, u"server:"_s + server.service(), target});
        QVERIFY2(again.exitCode == 0, qPrintable(again.err));
        QCOMPARE(fileScalar(target, u"SELECT count(*) FROM realizacje"_s), 1);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{u"kopia.mdb"_s});
    }

    void backupFromServer()
    {
        PgTestServer server(true);
        TARN_REQUIRE_PG_SERVER(server);
        server.insert(u"klienci"_s, {{u"Pelna_nazwa"_s, u"Biuro"_s}});
        QTemporaryDir dir;
        const QString copy = dir.filePath(u"kopia.mdb"_s);
        {
            QFile existing(copy);
            QVERIFY(existing.open(QIODevice::WriteOnly));
            existing.write("wczorajsza kopia");
        }
        const ToolRun refused = runTool({u"backup"_s, u"server:"_s + server.service(), copy});
        QCOMPARE(refused.exitCode, 1);
        QVERIFY2(refused.err.contains(u"--force"_s), qPrintable(refused.err));
        QCOMPARE(QFileInfo(copy).size(), 16);

        const ToolRun run = runTool({u"backup"_s, u"server:"_s + server.service(), copy, u"--force"_s});
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        QVERIFY2(run.out.contains(u"integrity_check: ok"_s) && run.out.contains(u"klienci: 1"_s), qPrintable(run.out));
        QCOMPARE(fileScalar(copy, u"SELECT count(*) FROM klienci WHERE Pelna_nazwa = 'Biuro'"_s), 1);
    }

    // The office goes on working during a backup: the copy is the store of one moment, so a
    // realisation written meanwhile is not in it, even though its table is read last.
    void backupFromServerIsOneMoment()
    {
        PgTestServer server(true);
        TARN_REQUIRE_PG_SERVER(server);
        const qint64 task = server.insert(u"lista_zadan"_s, {{u"temat"_s, u"Awaria"_s}});
        QTemporaryDir dir;
        const QString copy = dir.filePath(u"kopia.mdb"_s);

        data::PostgresConnection office(server.service());
        office.exec(u"BEGIN"_s);
        office.exec(u"LOCK TABLE lista_zadan IN ACCESS EXCLUSIVE MODE"_s);
        QProcess backup;
        backup.start(QString::fromUtf8(TARN_STORE_EXE), {u"backup"_s, u"server:"_s + server.service(), copy});
        QVERIFY(waitForSession(server, u"wait_event_type = 'Lock'"_s));
        office.exec(u"INSERT INTO realizacje (id_zlec) VALUES ($1)"_s, {task});
        office.exec(u"COMMIT"_s);
        QVERIFY(backup.waitForFinished(60000));
        QVERIFY2(backup.exitCode() == 0, backup.readAllStandardError().constData());

        QCOMPARE(server.count(u"realizacje"_s), 1);
        QCOMPARE(fileScalar(copy, u"SELECT count(*) FROM lista_zadan"_s), 1);
        QCOMPARE(fileScalar(copy, u"SELECT count(*) FROM realizacje"_s), 0);
    }

    void createOnServer()
    {
        PgTestServer server(false);
        TARN_REQUIRE_PG_SERVER(server);
        const ToolRun run = runTool({u"create"_s, u"--server"_s, server.service(), u"--demo"_s});
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        QCOMPARE(server.count(u"lista_zadan"_s), storetool::kDemoTasks);
        QCOMPARE(server.count(u"klienci"_s), storetool::kDemoClients);
        QCOMPARE(server.count(u"uprawnienia"_s), 1);

        const ToolRun again = runTool({u"create"_s, u"--server"_s, server.service()});
        QCOMPARE(again.exitCode, 1);
        QVERIFY2(again.err.contains(u"ma już tabele programu"_s), qPrintable(again.err));
        QCOMPARE(server.count(u"lista_zadan"_s), storetool::kDemoTasks);
    }

    void addAccountOnServer()
    {
        PgTestServer server(true);
        TARN_REQUIRE_PG_SERVER(server);
        const QString store = u"server:"_s + server.service();
        const QStringList account{u"--user"_s,    u"Łucja"_s, u"--password"_s,   u"tajne"_s,
                                  u"--surname"_s, u"Nowak"_s, u"--first-name"_s, u"Łucja"_s};
        const ToolRun run = runTool(QStringList{u"add-account"_s, store} + account);
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        const QString stored = server.value(u"uprawnienia"_s, 1, u"haslo"_s).toString();
        QVERIFY(data::isPasswordHash(stored));
        QVERIFY(data::verifyPassword(u"tajne"_s, stored));

        // Sign-in does not tell "ŁUCJA" from "Łucja", so neither does the tool.
        QStringList other = account;
        other[1] = u"ŁUCJA"_s;
        const ToolRun taken = runTool(QStringList{u"add-account"_s, store} + other);
        QCOMPARE(taken.exitCode, 1);
        QVERIFY2(taken.err.contains(u"już istnieje"_s), qPrintable(taken.err));
        QCOMPARE(server.count(u"uprawnienia"_s), 1);
    }

    void officeRoleDoesTheWorkAndNothingMore()
    {
        PgTestServer server(true);
        TARN_REQUIRE_PG_SERVER(server);
        tarn::testsupport::OfficeLogin officeLogin(server, u"anna"_s);
        QVERIFY2(officeLogin.error().isEmpty(), qPrintable(officeLogin.error()));
        const QString& login = officeLogin.login();
        server.insert(u"uprawnienia"_s, {{u"uzytkownik"_s, u"tulip"_s}});

        // The program's work, through its own server engine: sign-in reads the accounts; the windows
        // read keys and rows, add, change (only while unchanged) and delete rows.
        {
            data::PostgresEngine engine(login, u"tarn"_s);
            const auto accounts = engine.table(u"uprawnienia"_s);
            QVERIFY(accounts);
            QCOMPARE(engine.selectKeys(*accounts, {}, {}, {}).size(), size_t(1));
            for (const data::TableDef& def : data::storeTables()) {
                if (def.name == u"uprawnienia"_s)
                    continue;
                const auto table = engine.table(def.name);
                QVERIFY(table);
                // The second column of each of these tables takes a text or an ISO date.
                const QString column = def.columns.at(1).name;
                const QVariant value = u"2024-05-06"_s;
                const qint64 key = engine.insertRow(*table, {column}, {value});
                if (def.name == u"historia_zmian"_s) // only added and read: checked below
                    continue;
                QVERIFY2(engine.updateRow(*table, key, {column}, {QVariant()}, {value}), qPrintable(def.name));
                const std::vector<qint64> keys = engine.selectKeys(*table, {}, {}, {});
                QCOMPARE(engine.selectRows(*table, {column}, keys).size(), 1);
                QVERIFY(engine.deleteRow(*table, key));
            }
        }

        data::PostgresConnection office(login);
        const QStringList refused{
            u"DROP TABLE klienci"_s,
            u"CREATE TABLE notatki (a text)"_s,
            u"TRUNCATE lista_zadan"_s,
            u"ALTER TABLE klienci ADD COLUMN opiekun text"_s,
            u"CREATE INDEX ix_temat ON lista_zadan (temat)"_s,
            u"INSERT INTO uprawnienia (uzytkownik, haslo) VALUES ('intruz', 'x')"_s,
            u"UPDATE uprawnienia SET haslo = 'x'"_s,
            u"DELETE FROM uprawnienia"_s,
            u"SELECT setval(pg_get_serial_sequence('klienci', 'lp'), 1)"_s,
            // The password hashes are checked on the server, never read.
            u"SELECT haslo FROM uprawnienia"_s,
            u"SELECT * FROM uprawnienia"_s,
            // Who changed what stays as it was written.
            u"UPDATE historia_zmian SET uzytkownik = 'ktos'"_s,
            u"DELETE FROM historia_zmian"_s,
            u"TRUNCATE historia_zmian"_s,
        };
        for (const QString& sql : refused) {
            bool failed = false;
            try {
                office.exec(sql);
            } catch (const data::DataError&) {
                failed = true;
            }
            QVERIFY2(failed, qPrintable(sql));
        }
        QCOMPARE(server.count(u"uprawnienia"_s), 1);
        QCOMPARE(server.scalar(u"SELECT haslo FROM uprawnienia"_s), QVariant());

        // What the sign-in reads instead: the account's names, and whether a derived key is right.
        server.exec(u"UPDATE uprawnienia SET haslo = $1"_s, {data::hashPassword(u"tulip"_s)});
        QCOMPARE(office.exec(u"SELECT uzytkownik, nazwisko, imie FROM uprawnienia"_s).rows(), 1);
        const data::PostgresResult account = office.exec(u"SELECT lp, parametry FROM tarn_hasla_konta('TULIP')"_s);
        QCOMPARE(account.rows(), 1);
        const QString parameters = account.value(0, 1).toString();
        QVERIFY2(parameters.startsWith(u"pbkdf2-sha256$600000$"_s) && parameters.count(u'$') == 2,
                 qPrintable(parameters));
        for (const auto& [password, right] : {std::pair{u"tulip"_s, 1}, std::pair{u"Tulip"_s, 0}})
            QCOMPARE(office
                         .exec(u"SELECT tarn_sprawdz_haslo($1, $2)"_s,
                               {account.value(0, 0), data::passwordHashFor(password, parameters)})
                         .value(0, 0)
                         .toInt(),
                     right);
    }
};

QTEST_GUILESS_MAIN(TestStoreCopy)
#include "tst_store_copy.moc"
