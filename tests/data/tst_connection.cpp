// The connection string, opening the store (never creating it), stores that cannot be used, and
// several connections sharing one file.
#include "connection.h"
#include "data_error.h"
#include "engine.h"
#include "error_of.h"
#include "notices.h"
#include "polish_collation.h"
#include "record_set.h"
#include "sqlite_database.h"
#include "sqlite_statement.h"
#include "statement_translator.h"
#include "store_builder.h"
#include "temp_store.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>

#include <sqlite3.h>

#include <cstring>
#include <thread>

using namespace Qt::StringLiterals;
using namespace tarn::data;

using tarn::testsupport::errorOf;

class TestConnection : public QObject
{
    Q_OBJECT

private slots:
    void parsesConnectionStrings_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("provider");
        QTest::addColumn<QString>("dataSource");
        QTest::newRow("the program's own")
            << u"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=baza_access.mdb;Persist Security Info=False;"_s
            << u"Microsoft.Jet.OLEDB.4.0"_s << u"baza_access.mdb"_s;
        // Spaces around keys, values and separators are dropped, so " provider =
        // Microsoft.Jet.OLEDB.4.0 " gives the same provider as the row above.
        QTest::newRow("keys in any case, spaces")
            << u" provider = Microsoft.Jet.OLEDB.4.0 ; DATA SOURCE = C:\\dane\\baza.mdb"_s
            << u"Microsoft.Jet.OLEDB.4.0"_s << u"C:\\dane\\baza.mdb"_s;
        // The quotes are taken off the path and the space inside it stays. The extra Mode key is
        // accepted without an error.
        QTest::newRow("ACE provider, quoted path")
            << u"Provider=Microsoft.ACE.OLEDB.12.0;Data Source=\"moja baza.accdb\";Mode=Share Deny None"_s
            << u"Microsoft.ACE.OLEDB.12.0"_s << u"moja baza.accdb"_s;
    }

    void parsesConnectionStrings()
    {
        QFETCH(QString, text);
        QFETCH(QString, provider);
        QFETCH(QString, dataSource);
        const ConnectionSettings s = parseConnectionString(text);
        QCOMPARE(s.provider, provider);
        QCOMPARE(s.dataSource, dataSource);
    }

    void refusesConnectionStrings_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("named"); // what the message must name
        QTest::newRow("unknown provider") << u"Provider=SQLOLEDB;Data Source=serwer"_s << u"SQLOLEDB"_s;
        QTest::newRow("no provider") << u"Data Source=baza_access.mdb"_s << u"Provider"_s;
        // A key with an empty value is refused just as a missing one is, and the message names the
        // key to fill in.
        QTest::newRow("no data source") << u"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=;"_s << u"Data Source"_s;
        QTest::newRow("empty") << QString() << u"Provider"_s;
    }

    void refusesConnectionStrings()
    {
        QFETCH(QString, text);
        QFETCH(QString, named);
        const QString message = errorOf([&] { parseConnectionString(text); });
        QVERIFY2(message.contains(named), qPrintable(message));
        Connection c;
        // Setting the text must not throw, as a bad string is reported only on opening. The
        // connection then has to stay closed.
        c.setConnectionString(text);
        QVERIFY(!errorOf([&] { c.open(); }).isEmpty());
        QVERIFY(!c.isConnected());
    }

    void opensRelativeToWorkingDirectoryAndNeverCreates()
    {
        tarn::testsupport::TempStore store;
        const QString previous = QDir::currentPath();
        // The working directory belongs to the whole process, so the previous one is kept and put
        // back below.
        QVERIFY(QDir::setCurrent(store.directory()));
        Connection c;
        c.setConnectionString(
            u"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=baza_access.mdb;Persist Security Info=False;"_s);
        // The spy is attached before opening, so it counts two changes by the end: one for the
        // open and one for setConnected(false).
        QSignalSpy connected(&c, &Connection::connectedChanged);
        c.open();
        QVERIFY(c.isConnected());
        QCOMPARE(c.engine().storeName(), u"baza_access.mdb"_s);
        // Table names are found regardless of case: the upper-case name here finds klienci.
        QVERIFY(c.engine().table(u"KLIENCI"_s).has_value());
        // The connection string may not change while the connection is open, and the refused
        // attempt must leave it open for the next step.
        QVERIFY(!errorOf([&] { c.setConnectionString(u"Provider=x"_s); }).isEmpty());
        c.setConnected(false);
        QCOMPARE(connected.count(), 2);
        // A closed connection has no engine to hand out, so asking for it is an error.
        QVERIFY(!errorOf([&] { c.engine(); }).isEmpty());

        c.setConnectionString(u"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=brak.mdb"_s);
        // The message is only captured here and checked after the directory is restored, because a
        // failed check would return early and leave later tests in the temporary folder.
        const QString message = errorOf([&] { c.open(); });
        QVERIFY(QDir::setCurrent(previous));
        QVERIFY2(message.startsWith(u"Nie znaleziono pliku bazy danych „brak.mdb”"_s), qPrintable(message));
        // The message also gives the full path, which shows the user which folder a relative name
        // was looked up in.
        QVERIFY2(message.contains(QDir::toNativeSeparators(QDir(store.directory()).filePath(u"brak.mdb"_s))),
                 qPrintable(message));
        QVERIFY(!QFile::exists(QDir(store.directory()).filePath(u"brak.mdb"_s)));
    }

    // The store's folder may carry any letters: the file name reaches SQLite in UTF-8 everywhere.
    void opensStoreInFolderWithPolishLetters()
    {
        QTemporaryDir dir;
        const QString folder = dir.filePath(u"Zażółć gęślą jaźń"_s);
        QVERIFY(QDir().mkpath(folder));
        const QString path = QDir(folder).filePath(u"baza_access.mdb"_s);
        tarn::storetool::createStore(path);
        QVERIFY(QFile::exists(path));
        {
            // The block ends the connection and its record set before the file is read back. The
            // set is declared last and so is destroyed first, while the connection it points to
            // still exists.
            Connection c;
            c.setConnectionString(u"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=%1;"_s.arg(path));
            RecordSet rs;
            rs.setConnection(&c);
            rs.setCommandText(u"select * from pracownicy"_s);
            rs.open();
            rs.append();
            rs.setFieldValue(u"nazwisko"_s, u"Źdźbło"_s);
            rs.post();
        }
        // Reading through a separate handle on the same path shows that the row reached this very
        // file.
        SqliteDatabase db(path, SqliteDatabase::Mode::Existing);
        SqliteStatement select(db, u"SELECT nazwisko FROM pracownicy"_s);
        QVERIFY(select.step());
        QCOMPARE(select.column(0), QVariant(u"Źdźbło"_s));
        // Nothing was made beside it under a mangled name.
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList{u"Zażółć gęślą jaźń"_s});
    }

    void databaseModes()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"pomocnicza.db"_s);
        // Existing mode must fail on a missing file without leaving an empty one behind, which the
        // next line checks.
        QVERIFY(!errorOf([&] { SqliteDatabase(path, SqliteDatabase::Mode::Existing); }).isEmpty());
        QVERIFY(!QFile::exists(path));
        {
            SqliteDatabase db(path, SqliteDatabase::Mode::CreateNew);
            db.exec(u"CREATE TABLE t (n INTEGER); INSERT INTO t VALUES (1)"_s);
            QCOMPARE(db.lastInsertId(), qint64(1));
            db.setPragma(u"journal_mode"_s, u"wal"_s);
            QCOMPARE(db.pragma(u"journal_mode"_s), QVariant(u"wal"_s));
            QVERIFY(!errorOf([&] { db.pragma(u"journal_mode; DROP TABLE t"_s); }).isEmpty());
            {
                // The inner block makes the destructor run before the next transaction starts,
                // since SQLite does not nest BEGIN.
                SqliteTransaction transaction(db);
                db.exec(u"INSERT INTO t VALUES (2)"_s);
            } // not committed: rolled back
            SqliteTransaction transaction(db);
            db.exec(u"INSERT INTO t VALUES (3)"_s);
            transaction.commit();
            // A double-quoted text that names no column is an error, not a text.
            QVERIFY(!errorOf([&] { db.exec(u"INSERT INTO t VALUES (\"x\")"_s); }).isEmpty());
        }
        // CreateNew refuses a file that is already there, so the rows written above survive for
        // the last check.
        QVERIFY(!errorOf([&] { SqliteDatabase(path, SqliteDatabase::Mode::CreateNew); }).isEmpty());
        SqliteDatabase again(path, SqliteDatabase::Mode::OpenOrCreate);
        SqliteStatement sum(again, u"SELECT group_concat(n) FROM t"_s);
        QVERIFY(sum.step());
        // 1 was inserted outside a transaction and 3 was committed, while 2 went with the
        // rollback.
        QCOMPARE(sum.column(0), QVariant(u"1,3"_s));
    }

    void refusesFilesThatAreNotStores_data()
    {
        QTest::addColumn<QString>("source"); // a file to copy, or "" for the given contents
        QTest::addColumn<QByteArray>("contents");
        QTest::addColumn<QString>("says");
        QTest::newRow("text file") << QString() << QByteArray("to nie jest baza\n") << u"nie jest bazą"_s;
        QTest::newRow("empty file") << QString() << QByteArray() << u"nie jest bazą"_s;
        // The explicit length of 16 keeps the zero byte that ends SQLite's header, where a plain C
        // string would stop before it. The file thus starts like a database, and the refusal has
        // to come from what follows.
        QTest::newRow("SQLite header, damaged body")
            << QString() << QByteArray("SQLite format 3\0", 16) + QByteArray(2000, '\x7f') << u"nie jest bazą"_s;
        // Each .mdb file found in the legacy folder becomes a row of its own, named after the
        // file. The message for those must point to the import command rather than say that the
        // file is no database.
        const QDir legacy(qEnvironmentVariable("TARN_SHARED") + u"/testdata/legacy"_s);
        for (const QString& name : legacy.entryList({u"*.mdb"_s}, QDir::Files))
            QTest::newRow(qPrintable(name)) << legacy.filePath(name) << QByteArray() << u"tarn-store import"_s;
    }

    void refusesFilesThatAreNotStores()
    {
        QFETCH(QString, source);
        QFETCH(QByteArray, contents);
        QFETCH(QString, says);
        QTemporaryDir dir;
        const QString path = dir.filePath(u"baza_access.mdb"_s);
        if (source.isEmpty()) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(contents);
        } else {
            QVERIFY(QFile::copy(source, path));
        }
        Connection c;
        c.setConnectionString(u"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=%1"_s.arg(path));
        const QString message = errorOf([&] { c.open(); });
        // Both the reason and the full path must be in the message, so that the user can tell
        // which file was refused.
        QVERIFY2(message.contains(says) && message.contains(path), qPrintable(message));
        QVERIFY(!c.isConnected());
    }

    void missingTableOrColumnIsNamed_data()
    {
        QTest::addColumn<QStringList>("dropTables");
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QString>("message");
        // The message repeats the table name as the statement spells it, "Klienci", not as the
        // schema does. The %1 stands for the store's path, which is known only once the test has
        // made the store.
        QTest::newRow("table") << QStringList{u"klienci"_s} << u"select * from Klienci"_s
                               << u"Brak tabeli „Klienci” w bazie danych „%1”."_s;
        QTest::newRow("selected column") << QStringList() << u"select lp, nazwa from klienci"_s
                                         << u"Brak kolumny „nazwa” w tabeli „klienci”."_s;
        QTest::newRow("column of the condition") << QStringList() << u"select * from klienci where nazwa LIKE '%x%'"_s
                                                 << u"Brak kolumny „nazwa” w tabeli „klienci”."_s;
        QTest::newRow("column of the order") << QStringList() << u"select * from klienci order by nazwa"_s
                                             << u"Brak kolumny „nazwa” w tabeli „klienci”."_s;
    }

    void missingTableOrColumnIsNamed()
    {
        QFETCH(QStringList, dropTables);
        QFETCH(QString, statement);
        QFETCH(QString, message);
        tarn::testsupport::TempStore store(u"baza_access.mdb"_s, dropTables);
        Connection c;
        c.setConnectionString(store.connectionString());
        RecordSet rs;
        rs.setConnection(&c);
        rs.setCommandText(statement);
        // Plain replacement suits the rows without a %1 too, where QString::arg would warn about a
        // missing placeholder.
        QCOMPARE(errorOf([&] { rs.open(); }), QString(message).replace(u"%1"_s, store.path()));
        QVERIFY(!rs.isActive());
    }

    void refusedStatementPassesTranslatorError()
    {
        tarn::testsupport::TempStore store;
        Connection c;
        c.setConnectionString(store.connectionString());
        RecordSet rs;
        rs.setConnection(&c);
        const QString statement = u"select * from klienci; delete from klienci"_s;
        rs.setCommandText(statement);
        // The expected text is taken from the translator itself, so the test holds the record set
        // to passing the message on unchanged, whatever its wording.
        const QString expected = errorOf([&] { translateStatement(statement); });
        QVERIFY(!expected.isEmpty());
        QCOMPARE(errorOf([&] { rs.open(); }), expected);
    }

    void sevenConnectionsShareTheStore()
    {
        tarn::testsupport::TempStore store;
        // The sets point to the connections, so the connections are declared first: locals are
        // destroyed in reverse order, and the sets go before what they use.
        std::vector<std::unique_ptr<Connection>> connections;
        std::vector<std::unique_ptr<RecordSet>> sets;
        for (int i = 0; i < 7; ++i) {
            connections.push_back(std::make_unique<Connection>());
            connections.back()->setConnectionString(store.connectionString());
            sets.push_back(std::make_unique<RecordSet>());
            sets.back()->setConnection(connections.back().get());
            sets.back()->setCommandText(u"select * from pracownicy"_s);
            sets.back()->open(); // opens its connection first
            QVERIFY(connections.back()->isConnected());
        }
        // Posting starts only when all seven are open, so each write happens while six other
        // connections have the same file in use.
        for (int i = 0; i < 7; ++i) {
            sets[size_t(i)]->append();
            sets[size_t(i)]->setFieldValue(u"nazwisko"_s, u"P%1"_s.arg(i));
            sets[size_t(i)]->post();
        }
        // Each sees the others' rows once it opens its statement again.
        sets[0]->close();
        // The first set has just its own new row until it is opened again, and then counts all
        // seven, one from each connection.
        sets[0]->open();
        QCOMPARE(sets[0]->recordCount(), 7);
    }

    /// A store whose collated indexes another collator built (here one that orders backwards) has
    /// them rebuilt at open when it records another collator, and then records this one.
    void collatedIndexesFollowTheCollator_data()
    {
        QTest::addColumn<qint64>("recorded");
        QTest::addColumn<bool>("rebuilt");
        QTest::addColumn<bool>("told");
        QTest::newRow("another collator") << qint64(12345) << true << true;
        // SQLite reports 0 for a user_version that was never set. Such a store is rebuilt as well,
        // but without a notice, since no other collator was recorded.
        QTest::newRow("none recorded yet") << qint64(0) << true << false;
        // The index order is wrong in this row too, yet nothing is rebuilt: the recorded stamp
        // alone decides, not the state of the indexes.
        QTest::newRow("this collator") << polishCollatorStamp() << false << false;
    }

    void collatedIndexesFollowTheCollator()
    {
        QFETCH(qint64, recorded);
        QFETCH(bool, rebuilt);
        QFETCH(bool, told);
        tarn::testsupport::TempStore store;
        {
            sqlite3* db = nullptr;
            QCOMPARE(sqlite3_open_v2(store.path().toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
            // Orders by bytes with the sign turned round, and puts the longer text first when one
            // begins the other. For "kg" and "kpl." memcmp is negative, so the result is positive
            // and "kg" sorts after "kpl.".
            const auto backwards = [](void*, int lengthA, const void* a, int lengthB, const void* b) {
                const int common = std::min(lengthA, lengthB);
                const int c = std::memcmp(a, b, size_t(common));
                return c != 0 ? -c : lengthB - lengthA;
            };
            // Registered under the program's own collation name, but on this handle only. The
            // index entries added by the insert below are therefore placed in backwards order.
            sqlite3_create_collation_v2(db, kPolishCollation, SQLITE_UTF8, nullptr, backwards, nullptr);
            QCOMPARE(sqlite3_exec(db,
                                  "INSERT INTO slowniki (grupa, nazwa) VALUES ('Jm', 'kg'), ('Jm', 'szt.'), "
                                  "('Jm', 'm2'), ('Jm', 'godz.'), ('Jm', 'kpl.')",
                                  nullptr, nullptr, nullptr),
                     SQLITE_OK);
            sqlite3_close(db);
        }
        store.exec(u"PRAGMA user_version = %1"_s.arg(recorded));
        // Makes sure the setup worked: the indexes must count as damaged before the connection
        // opens, or the checks after it would prove nothing.
        QVERIFY(store.scalar(u"PRAGMA integrity_check"_s).toString() != u"ok"_s);
        QStringList notices;
        const NoticeHandler previous =
            setNoticeHandler([&notices](NoticeKind, const QString& message) { notices << message; });
        // The handler refers to the local list, so it must be gone before the list is, also when a
        // failed check returns early.
        const auto restore = qScopeGuard([&] { setNoticeHandler(previous); });

        Connection c;
        c.setConnectionString(store.connectionString());
        RecordSet rs;
        rs.setConnection(&c);
        // The condition differs in case from the stored "Jm" and "m2", so finding the row depends
        // on the collation as well as on the index order.
        rs.setCommandText(u"select * from slowniki where grupa = 'jm' and nazwa = 'M2'"_s);
        rs.open();
        QCOMPARE(store.scalar(u"PRAGMA integrity_check"_s).toString() == u"ok"_s, rebuilt);
        // A rebuild records this collator's stamp, so the next open has nothing to do. Without a
        // rebuild the stamp stays as it was.
        QCOMPARE(store.scalar(u"PRAGMA user_version"_s).toLongLong(), rebuilt ? polishCollatorStamp() : recorded);
        if (rebuilt)
            QCOMPARE(rs.recordCount(), 1);
        QCOMPARE(notices.size(), told ? 1 : 0);
        if (told)
            QVERIFY2(notices.first().contains(u"Indeksy tekstowe zostały zbudowane ponownie"_s), qPrintable(notices.first()));
    }

    void waitsForAnotherWriter()
    {
        tarn::testsupport::TempStore store;
        Connection c;
        c.setConnectionString(store.connectionString());
        RecordSet rs;
        rs.setConnection(&c);
        rs.setCommandText(u"select * from pracownicy"_s);
        rs.open();
        rs.append();
        rs.setFieldValue(u"nazwisko"_s, u"Kowalski"_s);
        // Another program holds the write lock for a moment; the post waits instead of failing.
        store.exec(u"BEGIN IMMEDIATE"_s);
        // The commit has to come from a second thread because the post blocks this one. This
        // thread leaves the store alone until the join.
        std::thread other([&store] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            store.exec(u"COMMIT"_s);
        });
        QString message = errorOf([&] { rs.post(); });
        // Joined before the result is checked, since a failed check returns at once and destroying
        // a thread that is still joinable ends the process.
        other.join();
        QCOMPARE(message, QString());
        QCOMPARE(store.scalar(u"SELECT nazwisko FROM pracownicy"_s), QVariant(u"Kowalski"_s));
    }
};

QTEST_GUILESS_MAIN(TestConnection)
#include "tst_connection.moc"
