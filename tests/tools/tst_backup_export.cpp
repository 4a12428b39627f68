/*
 * Tests the store tool's create, backup, copy and export, partly by running its executable and
 * partly by calling its functions directly. Each test works in a temporary folder of its own, so
 * no files pass from one to the next. The backup tests compare the copy with the source and look
 * for leftovers and damage to the original; the create tests stop the tool midway; the export
 * tests compare bytes or let Python's csv module read the result back.
 */
#include "data_error.h"
#include "sqlite_database.h"
#include "sqlite_statement.h"
#include "store_backup.h"
#include "store_export.h"
#include "store_file.h"
#include "temp_store.h"

#include <QBuffer>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest/QTest>
#include <sqlite3.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace tarn;
using data::SqliteDatabase;
using data::SqliteStatement;

namespace {

// Opens a new connection for each query, so it sees what is committed in the file and nothing held
// by a TempStore's connection. The query must give at least one row, whose first column is read as
// a whole number.
qint64 scalar(const QString& path, const QString& sql)
{
    SqliteDatabase file(path, data::SqliteDatabase::Mode::Existing);
    SqliteStatement select(file, sql);
    select.step();
    return select.column(0).toLongLong();
}

// The output stays as bytes because the export tests look at its byte order mark and hand it on
// undecoded; the error text is decoded for searching and for failure messages.
struct ToolRun
{
    int exitCode = -1;
    QByteArray out;
    QString err;
};

ToolRun runTool(const QStringList& args)
{
    QProcess process;
    process.start(QString::fromUtf8(TARN_STORE_EXE), args);
    // The tool gets end of file on its standard input, so it cannot hang waiting for an answer.
    process.closeWriteChannel();
    process.waitForFinished(120000);
    return {process.exitCode(), process.readAllStandardOutput(), QString::fromUtf8(process.readAllStandardError())};
}

/// Rows of a CSV file as Python's csv module reads it, the reader a spreadsheet user's scripts use.
QJsonArray readWithPython(const QByteArray& csv, const QString& delimiter)
{
    QProcess python;
    // utf-8-sig drops the byte order mark, which would otherwise become part of the first column's
    // name. newline='' leaves line breaks inside quoted fields as they are.
    python.start(u"python3"_s,
                 {u"-c"_s, u"import csv,io,json,sys\n"
                           "text = sys.stdin.buffer.read().decode('utf-8-sig')\n"
                           "json.dump(list(csv.reader(io.StringIO(text, newline=''), delimiter=sys.argv[1])), sys.stdout)"_s,
                  delimiter});
    python.write(csv);
    // The script reads its input to the end, so it would wait until the timeout if the channel
    // stayed open.
    python.closeWriteChannel();
    // A failure here is only logged: the caller gets an empty array and fails on its own row
    // count, with this warning above it in the log.
    if (!python.waitForFinished(30000) || python.exitCode() != 0)
        qWarning("python3: %s", python.readAllStandardError().constData());
    return QJsonDocument::fromJson(python.readAllStandardOutput()).array();
}

// The csv module gives each cell as text, so numbers and dates are compared as written. A row that
// is not an array gives an empty list.
QStringList texts(const QJsonValue& row)
{
    QStringList out;
    for (const QJsonValue& v : row.toArray())
        out << v.toString();
    return out;
}

} // namespace

// Qt Test calls the private slots in the order they are declared, after initTestCase(). A slot
// whose name ends in _data fills the table for the slot named the same without it, which then runs
// once per row.
class TestBackupExport : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // A failure in initTestCase() keeps the other tests from running, so a missing interpreter
        // is reported once instead of as wrong export results.
        if (QStandardPaths::findExecutable(u"python3"_s).isEmpty())
            QFAIL("python3 is needed to read the exported CSV");
    }

    // The rows are counted before and after the backup, and the copy must lie between the two:
    // with 400 before and 900 after, 650 is a valid snapshot and 950 is not.
    void backupWhileAnotherProcessWrites()
    {
        testsupport::TempStore store;
        const QString path = store.path();
        // The copy goes beside the store, so the listing at the end covers the folder where a
        // temporary file of the backup would be.
        const QString copy = QDir(store.directory()).filePath(u"kopia.mdb"_s);

        QProcess writer;
        // Writes until it is stopped, so it is still writing while the backup runs.
        writer.start(QString::fromUtf8(WRITER_PROBE_EXE), {path, u"1000000"_s});
        // The probe prints its line after the first insert, so once output arrives a row is
        // committed and the writing loop is running.
        QVERIFY(writer.waitForReadyRead(30000));
        const qint64 before = scalar(path, u"SELECT count(*) FROM Slowniki"_s);
        const ToolRun run = runTool({u"backup"_s, path, copy});
        const qint64 after = scalar(path, u"SELECT count(*) FROM Slowniki"_s);
        // Had the writer finished or failed by now, the backup might have copied a store at rest
        // and the test would prove nothing.
        QCOMPARE(writer.state(), QProcess::Running);
        writer.kill();
        writer.waitForFinished();
        qInfo("rows before the backup %lld, after it %lld", before, after);

        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        QVERIFY2(QString::fromUtf8(run.out).contains(u"integrity_check: ok"_s), run.out.constData());
        // The check gives the single row 'ok' for a sound file and one row per problem otherwise,
        // so the count of other rows must be 0.
        QCOMPARE(scalar(copy, u"SELECT count(*) FROM pragma_integrity_check WHERE integrity_check <> 'ok'"_s), 0);
        // One snapshot: the rows the writer had committed at some moment of the backup, and no gap.
        const qint64 copied = scalar(copy, u"SELECT count(*) FROM Slowniki"_s);
        QVERIFY2(before <= copied && copied <= after, qPrintable(u"%1 %2 %3"_s.arg(before).arg(copied).arg(after)));
        // The table starts empty and the writer only adds rows, so the highest lp equals the
        // number of rows exactly when none is missing in between.
        QCOMPARE(scalar(copy, u"SELECT coalesce(max(lp), 0) FROM Slowniki"_s), copied);
        QVERIFY(QString::fromUtf8(run.out).contains(u"Slowniki: %1"_s.arg(copied)));
        // Hidden is included so that a leftover whose name begins with a dot is found too.
        QCOMPARE(QDir(store.directory()).entryList({u"*.backup*"_s}, QDir::Files | QDir::Hidden), QStringList());
    }

    // In WAL mode committed rows may still be only in the -wal file: a copy of the main file alone
    // would lose them.
    void backupOfAStoreInWalModeKeepsCommittedRows()
    {
        testsupport::TempStore store;
        // The test's connection stays open and checkpoints nothing, so the rows stay in the -wal file.
        store.exec(u"PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0"_s);
        for (int i = 0; i < 50; ++i)
            store.insert(u"Slowniki"_s, {{u"grupa"_s, u"Jm"_s}, {u"nazwa"_s, u"wpis %1"_s.arg(i)}});
        // Confirms the setup: with an empty -wal file the rows would be in the main file, and a
        // plain copy of that file would pass as well.
        QVERIFY(QFileInfo(store.path() + u"-wal"_s).size() > 0);
        const QString copy = QDir(store.directory()).filePath(u"kopia.mdb"_s);

        const storetool::BackupResult result = storetool::backupStore(store.path(), copy, false);
        QCOMPARE(scalar(copy, u"SELECT count(*) FROM Slowniki"_s), store.count(u"Slowniki"_s));
        // The counts handed back are checked along with the copy itself, as they are taken
        // separately from this test's own query.
        QVERIFY(std::any_of(result.counts.begin(), result.counts.end(), [&store](const storetool::TableCount& c) {
            return c.table == u"Slowniki"_s && c.rows == store.count(u"Slowniki"_s);
        }));
    }

    // The copy is checked in the program's own Polish order: an index written in any other order is
    // damage, and no file takes the target's name.
    void backupRefusesACopyWithAnIndexOutOfOrder()
    {
        testsupport::TempStore store;
        // Upper and lower case and Polish letters are mixed so that byte order and Polish order
        // differ: by bytes "Zabrze" comes before "lublin", and "Łódź" after both.
        for (const QString& name : {u"Łódź"_s, u"lublin"_s, u"Zabrze"_s, u"żary"_s, u"Ełk"_s, u"ełk"_s, u"Elbląg"_s,
                                    u"ąb"_s, u"Ab"_s, u"źle"_s})
            store.insert(u"lista_zadan"_s, {{u"nazwa_klienta"_s, name}});
        const QString copy = QDir(store.directory()).filePath(u"kopia.mdb"_s);
        storetool::backupStore(store.path(), copy, false); // in order: it checks out
        // With the first copy still there, the second backup could be refused for that reason
        // alone, and the exception would say nothing about the index.
        QVERIFY(QFile::remove(copy));

        // A bare SQLite handle is used because the test has to register its own pl_ci, which the
        // connections made by SqliteDatabase would not have.
        sqlite3* other = nullptr;
        QCOMPARE(sqlite3_open(store.path().toUtf8().constData(), &other), SQLITE_OK);
        // Compares the raw bytes and turns the sign round: "Ab" against "lublin" is negative by
        // bytes and so positive here, which puts "Ab" last.
        const auto reversed = [](void*, int lengthA, const void* a, int lengthB, const void* b) {
            return -QByteArrayView(static_cast<const char*>(a), lengthA)
                        .compare(QByteArrayView(static_cast<const char*>(b), lengthB));
        };
        sqlite3_create_collation(other, "pl_ci", SQLITE_UTF8, nullptr, reversed);
        // Rebuilds the index with the collation of this handle. The rows of the table stay as they
        // were; only the order inside the index is wrong for everyone else.
        const int rc = sqlite3_exec(other, "REINDEX ix_lista_zadan_nazwa_klienta", nullptr, nullptr, nullptr);
        // Closed before the result is checked, since a failing check returns at once and would
        // leave the handle open on the store.
        sqlite3_close(other);
        QCOMPARE(rc, SQLITE_OK);

        QVERIFY_THROWS_EXCEPTION(data::DataError, storetool::backupStore(store.path(), copy, false));
        QVERIFY(!QFile::exists(copy));
    }

    // Goes through three runs: without --force the existing file must keep its bytes, with it the
    // file must become a store, and a missing source must leave nothing at the destination.
    void backupNeverOverwritesWithoutForce()
    {
        testsupport::TempStore store;
        const QString copy = QDir(store.directory()).filePath(u"kopia.mdb"_s);
        QFile existing(copy);
        QVERIFY(existing.open(QIODevice::WriteOnly));
        // Text that no store begins with, so a single changed byte shows in the comparison below.
        existing.write("not a store");
        existing.close();

        const ToolRun refused = runTool({u"backup"_s, store.path(), copy});
        QCOMPARE(refused.exitCode, 1);
        QVERIFY2(refused.err.contains(u"--force"_s), qPrintable(refused.err));
        QVERIFY(existing.open(QIODevice::ReadOnly));
        QCOMPARE(existing.readAll(), QByteArray("not a store"));
        existing.close();

        const ToolRun forced = runTool({u"backup"_s, store.path(), copy, u"--force"_s});
        QVERIFY2(forced.exitCode == 0, qPrintable(forced.err));
        // Opening the copy and finding the table in it shows that the text was really replaced by
        // a store.
        QCOMPARE(scalar(copy, u"SELECT count(*) FROM sqlite_master WHERE name = 'lista_zadan'"_s), 1);

        // This destination does not exist yet, so the refusal can only come from the missing
        // source.
        const ToolRun noStore = runTool({u"backup"_s, store.path() + u".brak"_s, copy + u"2"_s});
        QCOMPARE(noStore.exitCode, 1);
        QVERIFY(!QFile::exists(copy + u"2"_s));
    }

    // However the destination is named, a backup never takes the place of the store it copies.
    void backupForceNeverReplacesTheStoreItself_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("the same path") << u"path"_s;
        QTest::newRow("a link to the store's folder") << u"folder link"_s;
        QTest::newRow("a link to the store itself") << u"file link"_s;
        QTest::newRow("a hard link") << u"hard link"_s;
    }
    // Each row names the live store in another way and passes --force, so the check for an
    // existing file cannot be what stops the tool. The store must keep its inode, its row and its
    // integrity.
    void backupForceNeverReplacesTheStoreItself()
    {
        QFETCH(QString, how);
        testsupport::TempStore store;
        store.insert(u"Slowniki"_s, {{u"grupa"_s, u"Jm"_s}, {u"nazwa"_s, u"szt."_s}});
        store.database(); // a window still working on the store
        const QFileInfo live(store.path());
        const QDir dir(store.directory());
        QString destination = store.path();
        if (how == u"folder link"_s) {
            // The link lies in the store's folder and points back at it, so inny/baza_access.mdb
            // is a different path to the same file.
            QVERIFY(QFile::link(store.directory(), dir.filePath(u"inny"_s)));
            destination = dir.filePath(u"inny/"_s + live.fileName());
        } else if (how == u"file link"_s) {
            QVERIFY(QFile::link(store.path(), dir.filePath(u"kopia.mdb"_s)));
            destination = dir.filePath(u"kopia.mdb"_s);
        } else if (how == u"hard link"_s) {
            // Both names of a hard link are equal and there is no link to resolve, so comparing
            // paths cannot tell that they are one file; only the device and inode can.
            destination = dir.filePath(u"kopia.mdb"_s);
            QCOMPARE(::link(QFile::encodeName(store.path()).constData(), QFile::encodeName(destination).constData()),
                     0);
        }
        // Renaming another file over the path would give it a new inode even if the contents were
        // the same, which the row count alone would not show.
        const auto inode = [](const QString& path) {
            struct stat info = {};
            ::stat(QFile::encodeName(path).constData(), &info);
            return info.st_ino;
        };
        const auto before = inode(store.path());

        const ToolRun run = runTool({u"backup"_s, store.path(), destination, u"--force"_s});
        QCOMPARE(run.exitCode, 1);
        // Checks the reason as well as the exit code, as a run that failed for some other cause
        // would also end with 1.
        QVERIFY2(run.err.contains(u"to sama baza"_s), qPrintable(run.err));
        QCOMPARE(inode(store.path()), before);
        // Counted through the connection opened before the run, as an open window would see it.
        QCOMPARE(store.count(u"Slowniki"_s), 1);
        QCOMPARE(scalar(store.path(), u"SELECT count(*) FROM pragma_integrity_check WHERE integrity_check <> 'ok'"_s),
                 0);
        QCOMPARE(dir.entryList({u"*.backup*"_s}, QDir::Files | QDir::Hidden), QStringList());
    }

    // A finished file gets the rights any new file of the user gets, as the umask says.
    void newFilesFollowTheUmask_data()
    {
        QTest::addColumn<QString>("command");
        QTest::newRow("create") << u"create"_s;
        QTest::newRow("backup") << u"backup"_s;
        QTest::newRow("copy") << u"copy"_s;
    }
    void newFilesFollowTheUmask()
    {
        QFETCH(QString, command);
        testsupport::TempStore store;
        const QString made = QDir(store.directory()).filePath(u"nowa.mdb"_s);
        // create takes only the new file's path, while backup and copy take the source first.
        const QStringList args =
            command == u"create"_s ? QStringList{command, made} : QStringList{command, store.path(), made};
        // Two masks are tried so that a fixed mode cannot pass: 0666 without the bits of 027 is
        // 0640, and without those of 002 it is 0664.
        for (const mode_t mask : {mode_t(027), mode_t(002)}) {
            // Each round has to make a new file, because one left by the round before would carry
            // that round's rights.
            QFile::remove(made);
            const mode_t previous = ::umask(mask); // the tool inherits it
            // The old mask is put back right after the run: a failing check below returns from the
            // function and would leave the changed mask to the tests that follow.
            const ToolRun run = runTool(args);
            ::umask(previous);
            QVERIFY2(run.exitCode == 0, qPrintable(run.err));
            struct stat info = {};
            QCOMPARE(::stat(QFile::encodeName(made).constData(), &info), 0);
            // The mode also holds the file's type, which 0777 cuts off, leaving the permission
            // bits.
            QCOMPARE(info.st_mode & 0777, 0666 & ~mask);
        }
    }

    // The new name of a finished file is made lasting by syncing its folder.
    void folderSyncSaysWhetherItWorked()
    {
        QTemporaryDir dir;
        QVERIFY(storetool::syncFolder(dir.path()));
        // A folder that does not exist cannot be opened for syncing, and the caller must hear of
        // it through the result.
        QVERIFY(!storetool::syncFolder(QDir(dir.path()).filePath(u"brak"_s)));
    }

    void createInterruptedLeavesNoStore_data()
    {
        QTest::addColumn<int>("afterMs");
        QTest::addColumn<bool>("hardKill"); // SIGKILL: nothing can tidy up, the next create does
        QTest::newRow("at the start") << 30 << false;
        QTest::newRow("while filling") << 600 << false;
        QTest::newRow("killed hard while filling") << 600 << true;
    }
    // Stops a long create at different moments. Whatever the moment, no unfinished file may stand
    // under the store's name, and a later create on the same path must succeed.
    void createInterruptedLeavesNoStore()
    {
        QFETCH(int, afterMs);
        QFETCH(bool, hardKill);
        QTemporaryDir dir;
        const QString path = QDir(dir.path()).filePath(u"baza_access.mdb"_s);
        QProcess create;
        // Filling in 300000 tasks is meant to keep the tool busy well past the longest delay in
        // the table.
        create.start(QString::fromUtf8(TARN_STORE_EXE), {u"create"_s, path, u"--tasks"_s, u"300000"_s});
        QVERIFY(create.waitForStarted());
        QTest::qWait(afterMs);
        // Makes sure the run is really interrupted: a tool that had already finished would have
        // left a valid store.
        QCOMPARE(create.state(), QProcess::Running);
        // terminate() sends SIGTERM on Unix, which a process can catch to tidy up after itself;
        // SIGKILL cannot be caught.
        if (hardKill)
            create.kill();
        else
            create.terminate();
        QVERIFY(create.waitForFinished(30000));

        QVERIFY(!QFile::exists(path));
        const QStringList everything = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
        // After SIGKILL a temporary file may remain, so an empty folder is asked for only after
        // the gentler stop.
        if (!hardKill)
            QCOMPARE(everything, QStringList());

        const ToolRun again = runTool({u"create"_s, path});
        QVERIFY2(again.exitCode == 0, qPrintable(again.err));
        // The store is the only file left, so the second create has also cleared away what a
        // killed one left behind.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{u"baza_access.mdb"_s});
        QCOMPARE(scalar(path, u"SELECT count(*) FROM sqlite_master WHERE name = 'lista_zadan'"_s), 1);
    }

    void exportReadsBackInASpreadsheetReader_data()
    {
        QTest::addColumn<QString>("option");
        QTest::addColumn<QString>("delimiter");
        QTest::newRow("semicolon") << QString() << u";"_s;
        QTest::newRow("comma") << u"--comma"_s << u","_s;
    }
    void exportReadsBackInASpreadsheetReader()
    {
        QFETCH(QString, option);
        QFETCH(QString, delimiter);
        testsupport::TempStore store;
        // Every value tries something a CSV file can spoil: a separator, quotes and a line break
        // in one text, a date, a decimal comma, RTF, and blanks at both ends.
        store.insert(u"lista_zadan"_s, {{u"temat"_s, u"Żółć; \"cytat\"\nnowa linia"_s},
                                        {u"z_dnia"_s, QDate(2023, 7, 1)},
                                        {u"razem"_s, 1234.5},
                                        {u"notatka"_s, u"{\\rtf1\\ansi\\ansicpg1250 Zlecenie {\\b pilne}\\par}"_s},
                                        {u"nazwa_klienta"_s, u" Łódź "_s}});
        store.insert(u"lista_zadan"_s, {{u"temat"_s, u"drugie"_s}}); // Nulls elsewhere

        // The table is named in capitals on purpose: its name is to be found whatever the case.
        QStringList args{u"export"_s, store.path(), u"LISTA_ZADAN"_s};
        if (!option.isEmpty())
            args << option;
        const ToolRun run = runTool(args);
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        QVERIFY(run.out.startsWith("\xEF\xBB\xBF"));

        const QJsonArray rows = readWithPython(run.out, delimiter);
        // The header and two records. The line break inside the first topic must stay within its
        // quoted field and not start a fourth row.
        QCOMPARE(rows.size(), 3);
        const QStringList header = texts(rows[0]);
        const QStringList first = texts(rows[1]);
        const QStringList second = texts(rows[2]);
        // Looks a cell up by its column's name, so the order of columns does not matter. An
        // unknown column reads as an empty string, so the checks for empty cells count only
        // because the same columns are filled in the first row.
        auto at = [&header](const QStringList& row, const QString& column) { return row.value(header.indexOf(column)); };
        QCOMPARE(header.first(), u"lp"_s);
        QCOMPARE(at(first, u"temat"_s), u"Żółć; \"cytat\"\nnowa linia"_s);
        QCOMPARE(at(first, u"z_dnia"_s), u"2023-07-01"_s);
        // With the comma as separator this value survives only if it is quoted, so the second data
        // row tests that too.
        QCOMPARE(at(first, u"razem"_s), u"1234,5"_s);
        // The closing \par may leave a line break at the end of the text, which does not matter
        // here.
        QCOMPARE(at(first, u"notatka"_s).trimmed(), u"Zlecenie pilne"_s);
        QCOMPARE(at(first, u"nazwa_klienta"_s), u" Łódź "_s);
        QCOMPARE(at(second, u"temat"_s), u"drugie"_s);
        QCOMPARE(at(second, u"z_dnia"_s), QString());
        QCOMPARE(at(second, u"notatka"_s), QString());
    }

    // Each value as the file holds it, so a store written by other programs exports as the windows
    // show it: forms the program does not write itself, and values of another type than the column's.
    void exportWritesValuesAsTheWindowsShowThem_data()
    {
        QTest::addColumn<QString>("column"); // of lista_zadan, whose kinds the program knows
        QTest::addColumn<QString>("declared");
        QTest::addColumn<QString>("stored"); // an SQL literal
        QTest::addColumn<QByteArray>("field");
        // The program's own schema decides how each of these columns is shown; the declared type
        // in the table decides only how SQLite stores the value.
        const QString day = u"z_dnia"_s, at = u"dt"_s, number = u"razem"_s, whole = u"id_klienta"_s,
                      text = u"temat"_s, rich = u"notatka"_s;
        QTest::newRow("day") << day << u"TEXT"_s << u"'2023-07-01'"_s << QByteArray("2023-07-01");
        QTest::newRow("day with a time") << day << u"TEXT"_s << u"'2023-07-01 10:15:00'"_s << QByteArray("2023-07-01");
        QTest::newRow("day without zeros") << day << u"TEXT"_s << u"'2023-7-1'"_s << QByteArray("2023-07-01");
        // A date that is not in the calendar goes out as it is stored; it is neither moved to
        // March nor left empty.
        QTest::newRow("no such day") << day << u"TEXT"_s << u"'2023-02-30'"_s << QByteArray("2023-02-30");
        QTest::newRow("not a day") << day << u"TEXT"_s << u"'jutro'"_s << QByteArray("jutro");
        // A TEXT column turns the number into text when it is stored, so the export meets
        // '20230701', which is no date in the expected form.
        QTest::newRow("day as a number") << day << u"TEXT"_s << u"20230701"_s << QByteArray("20230701");
        // In a date and time column the time is left out at midnight, and the seconds are left out
        // when they are zero, as the next row shows.
        QTest::newRow("midnight") << at << u"TEXT"_s << u"'2023-07-01 00:00:00'"_s << QByteArray("2023-07-01");
        QTest::newRow("minutes") << at << u"TEXT"_s << u"'2023-07-01 10:15:00'"_s << QByteArray("2023-07-01 10:15");
        QTest::newRow("seconds") << at << u"TEXT"_s << u"'2023-07-01 10:15:30'"_s
                                 << QByteArray("2023-07-01 10:15:30");
        QTest::newRow("ISO with a fraction") << at << u"TEXT"_s << u"'2023-07-01T10:15:30.250'"_s
                                             << QByteArray("2023-07-01 10:15:30");
        // Hour 24 and, below, year 0 are outside what Qt's date and time types accept, so both
        // values are expected unchanged.
        QTest::newRow("hour 24") << at << u"TEXT"_s << u"'2023-07-01 24:00:00'"_s
                                 << QByteArray("2023-07-01 24:00:00");
        QTest::newRow("year 0") << at << u"TEXT"_s << u"'0000-01-01 10:00:00'"_s << QByteArray("0000-01-01 10:00:00");
        QTest::newRow("whole number") << whole << u"INTEGER"_s << u"-42"_s << QByteArray("-42");
        QTest::newRow("largest whole number") << whole << u"INTEGER"_s << u"9223372036854775807"_s
                                              << QByteArray("9223372036854775807");
        // An INTEGER column keeps 2.5 as a real and '12a' as text, because SQLite converts a value
        // only when nothing is lost.
        QTest::newRow("real in a whole-number column") << whole << u"INTEGER"_s << u"2.5"_s << QByteArray("2,5");
        QTest::newRow("text in a whole-number column") << whole << u"INTEGER"_s << u"'12a'"_s << QByteArray("12a");
        QTest::newRow("decimal comma") << number << u"NUMERIC"_s << u"1234.5"_s << QByteArray("1234,5");
        QTest::newRow("shortest digits") << number << u"NUMERIC"_s << u"0.1"_s << QByteArray("0,1");
        // Too large for a 64-bit integer, so SQLite keeps it as a real; all its digits are
        // expected, without an exponent.
        QTest::newRow("no exponent") << number << u"NUMERIC"_s << u"1e20"_s << QByteArray("100000000000000000000");
        QTest::newRow("whole in a number column") << number << u"NUMERIC"_s << u"7.0"_s << QByteArray("7");
        QTest::newRow("Polish letters") << text << u"TEXT"_s << u"'Żółć'"_s << QByteArray("Żółć");
        QTest::newRow("separator") << text << u"TEXT"_s << u"'a;b'"_s << QByteArray("\"a;b\"");
        QTest::newRow("quote") << text << u"TEXT"_s << u"'say \"hi\"'"_s << QByteArray("\"say \"\"hi\"\"\"");
        QTest::newRow("line break") << text << u"TEXT"_s << u"'a' || char(13, 10) || 'b'"_s
                                    << QByteArray("\"a\r\nb\"");
        // A blank at the end has to be quoted, or a reader that trims fields would lose it.
        QTest::newRow("edge blank") << text << u"TEXT"_s << u"'a '"_s << QByteArray("\"a \"");
        QTest::newRow("empty text") << text << u"TEXT"_s << u"''"_s << QByteArray();
        // C3 opens a two-byte character but 28 cannot continue it. The lone C3 becomes the
        // replacement character, EF BF BD, and 28 stays as the bracket.
        QTest::newRow("broken UTF-8") << text << u"TEXT"_s << u"CAST(X'41C328' AS TEXT)"_s
                                      << QByteArray("A\xEF\xBF\xBD(");
        QTest::newRow("blob") << text << u"TEXT"_s << u"X'414243'"_s << QByteArray("ABC");
        // The quotes come from the semicolon in the plain text; the RTF markup is gone before the
        // field is written.
        QTest::newRow("RTF") << rich << u"TEXT"_s << u"'{\\rtf1\\ansi Zlecenie {\\b pilne};\\par}'"_s
                             << QByteArray("\"Zlecenie pilne;\"");
        // In code page 1250 the byte b3 is ł; its apostrophe is doubled only for the SQL literal.
        // The \par in the middle becomes a line break, the last one adds none, and the quotes in
        // the text are doubled for CSV.
        QTest::newRow("RTF paragraphs and a quote")
            << rich << u"TEXT"_s << u"'{\\rtf1\\ansi\\ansicpg1250 Zg\\''b3oszenie\\par \"pilne\"\\par}'"_s
            << QByteArray("\"Zgłoszenie\n\"\"pilne\"\"\"");
        QTest::newRow("plain text in a rich column") << rich << u"TEXT"_s << u"'zwykły tekst'"_s
                                                     << QByteArray("zwykły tekst");
    }
    void exportWritesValuesAsTheWindowsShowThem()
    {
        QFETCH(QString, column);
        QFETCH(QString, declared);
        QFETCH(QString, stored);
        QFETCH(QByteArray, field);
        testsupport::TempStore store;
        // Replaces the full table with one of two columns, so the declared type can be chosen
        // freely and the whole output stays short enough to compare.
        store.exec(u"DROP TABLE lista_zadan; CREATE TABLE lista_zadan (lp INTEGER PRIMARY KEY, %1 %2);"
                   "INSERT INTO lista_zadan VALUES (1, %3)"_s.arg(column, declared, stored));
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        QCOMPARE(storetool::exportTable(store.path(), u"lista_zadan"_s, {}, out), qint64(1));
        // Compares every byte: the mark, the header, the row and both line ends. For the decimal
        // comma row the text is lp;razem, then 1;1234,5, each ended by CR and LF.
        QCOMPARE(out.data(), "\xEF\xBB\xBFlp;" + column.toUtf8() + "\r\n1;" + field + "\r\n");
    }

    // Rows are turned into lines in blocks on other threads: every row once, in the order of `lp`,
    // also across the blocks and in the last, short one.
    void exportKeepsTheOrderOfManyRows()
    {
        testsupport::TempStore store;
        const int count = 2500;
        // Makes all the rows in one statement, numbered from 1, so lp, the topic and the note of a
        // row carry the same number.
        store.exec(u"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                   "INSERT INTO lista_zadan (temat, notatka) SELECT 'wiersz ' || i, '{\\rtf1 opis {\\b ' || i || '}}' "
                   "FROM n"_s.arg(count));
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        QCOMPARE(storetool::exportTable(store.path(), u"lista_zadan"_s, {}, out), qint64(count));
        const QList<QByteArray> lines = out.data().split('\n');
        QCOMPARE(lines.size(), count + 2); // the header, the rows, and nothing after the last break
        for (int lp = 1; lp <= count; ++lp) {
            const QByteArray& line = lines[lp];
            const QByteArray n = QByteArray::number(lp);
            QVERIFY2(line.startsWith(n + ';') && line.contains(";wiersz " + n + ';') && line.contains(";opis " + n + ';'),
                     line.constData());
        }
    }

    void exportWhereIsAFilterNeverSql_data()
    {
        QTest::addColumn<QString>("where");
        QTest::addColumn<int>("rows"); // -1: refused
        // Matches through "ŁÓDŹ" at the end of the topic, so upper and lower case must be treated
        // alike for Polish letters too; "Łodzi" does not contain the word.
        QTest::newRow("plain") << u"temat LIKE '%łódź%'"_s << 1;
        QTest::newRow("second statement") << u"lp=1; DROP TABLE lista_zadan"_s << -1;
        QTest::newRow("comment") << u"lp=1 -- x"_s << -1;
        QTest::newRow("closing quote") << u"temat='x' or 'a'='a'"_s << -1;
        QTest::newRow("always true") << u"1=1"_s << -1;
        QTest::newRow("subquery") << u"lp in (select lp from uprawnienia)"_s << -1;
        // A doubled quote belongs to the value, so the filter is accepted and simply finds no row,
        // unlike the refused ones marked with -1.
        QTest::newRow("quote inside value") << u"temat='O''Brien'"_s << 0;
        QTest::newRow("text equality ignores case") << u"temat='INNE'"_s << 1;
    }
    void exportWhereIsAFilterNeverSql()
    {
        QFETCH(QString, where);
        QFETCH(int, rows);
        testsupport::TempStore store;
        store.insert(u"lista_zadan"_s, {{u"temat"_s, u"Naprawa w Łodzi, ul. ŁÓDŹ"_s}});
        store.insert(u"lista_zadan"_s, {{u"temat"_s, u"inne"_s}});
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        storetool::ExportOptions options;
        options.where = where;
        // A refusal must be an exception: a count of 0 would look like a filter that matched
        // nothing.
        if (rows < 0) {
            QVERIFY_THROWS_EXCEPTION(data::DataError, storetool::exportTable(store.path(), u"lista_zadan"_s, options, out));
        } else {
            QCOMPARE(storetool::exportTable(store.path(), u"lista_zadan"_s, options, out), qint64(rows));
        }
        // Both rows are still there, whatever the filter contained, so the DROP TABLE in it was
        // never carried out.
        QCOMPARE(store.count(u"lista_zadan"_s), 2);
    }

    void exportOfAMissingTableSaysSo()
    {
        testsupport::TempStore store;
        const QString file = QDir(store.directory()).filePath(u"wynik.csv"_s);
        const ToolRun run = runTool({u"export"_s, store.path(), u"nie_ma"_s, u"-o"_s, file});
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains(u"nie_ma"_s), qPrintable(run.err));
        // The table is looked for before the output file is made, or at least nothing is left
        // under its name when the lookup fails.
        QVERIFY(!QFile::exists(file));
    }
};

// The tests need no windows, so no GUI application object is created and they run without a
// display.
QTEST_GUILESS_MAIN(TestBackupExport)
#include "tst_backup_export.moc"
