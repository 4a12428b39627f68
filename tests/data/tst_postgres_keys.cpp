// The server reads a statement's keys a part at a time through cursors on a second connection of
// the engine: the list is the result as of its opening, writes never wait for it, several lists
// read side by side, and a list that fails or is cut leaves the next ones working.
#include "connection.h"
#include "data_error.h"
#include "error_of.h"
#include "pg_test_server.h"
#include "postgres_connection.h"
#include "postgres_engine.h"
#include "record_set.h"

#include <QSettings>
#include <QStandardPaths>
#include <QTest>
#include <QThread>

#include <libpq-fe.h>

using namespace Qt::StringLiterals;
using namespace tarn::data;
using tarn::testsupport::PgTestServer;

namespace {

using tarn::testsupport::errorOf;

constexpr int kRows = 3000;

/// Reads the first part and then parts of `part` to the end, checking that every part but the
/// last is whole and that the reader says "more" exactly while there is more.
std::vector<qint64> readInParts(KeyReader& reader, size_t part)
{
    std::vector<qint64> keys;
    size_t asked = KeyReader::kFirstPart;
    for (;;) {
        const size_t before = keys.size();
        const bool more = reader.read(keys, asked);
        const size_t got = keys.size() - before;
        if (!more)
            return keys;
        if (got != asked) {
            QTest::qFail("a part read short, and the reader said there was more", __FILE__, __LINE__);
            return keys;
        }
        asked = part;
    }
}

} // namespace

class TestPostgresKeys : public QObject
{
    Q_OBJECT

private:
    int backendOf(const PostgresConnection& connection) const { return PQbackendPID(connection.handle()); }

    /// The server's own view of a session: "idle", "idle in transaction", …
    QString stateOf(int backend) const
    {
        return m_server->scalar(u"SELECT state FROM pg_stat_activity WHERE pid = $1"_s, {backend}).toString();
    }

    std::vector<qint64> allKeys(PostgresEngine& engine, const TableInfo& table) const
    {
        return engine.selectKeys(table, {}, {}, {});
    }

    /// Ends a session as a server restart would, and waits until it is gone. Without running the
    /// program's events meanwhile: a list is not read on in the background while the session ends.
    bool endSession(int backend) const
    {
        m_server->exec(u"SELECT pg_terminate_backend($1)"_s, {backend});
        for (int tries = 0; tries < 500; ++tries) {
            if (m_server->scalar(u"SELECT count(*) FROM pg_stat_activity WHERE pid = $1"_s, {backend}).toInt() == 0)
                return true;
            QThread::msleep(10);
        }
        return false;
    }

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        QCoreApplication::setOrganizationName(u"TarnTest"_s);
        m_server = std::make_unique<PgTestServer>();
        if (!m_server->isValid())
            qInfo("%s", qPrintable(m_server->reason()));
    }

    void init()
    {
        TARN_REQUIRE_PG_SERVER(*m_server);
        // Names repeat and differ only in case (equal under the Polish rules), every seventh is
        // null: ties are settled by the key alone.
        m_server->exec(u"TRUNCATE klienci RESTART IDENTITY"_s);
        m_server->exec(u"INSERT INTO klienci (\"Pelna_nazwa\", \"Nip\") SELECT CASE WHEN g % 7 = 0 THEN NULL "
                       u"ELSE (CASE WHEN g % 3 = 0 THEN 'łoś ' ELSE 'Łoś ' END) || (g % 40) END, (g % 10)::text "
                       u"FROM generate_series(1, $1::int) g"_s,
                       {kRows});
        m_server->exec(u"ANALYZE klienci"_s);
        QSettings settings;
        settings.setValue(u"store/engine"_s, u"postgresql"_s);
        settings.setValue(u"store/service"_s, m_server->service());
    }

    void cleanupTestCase() { m_server.reset(); }

    void partsMakeTheWholeList_data()
    {
        QTest::addColumn<QString>("where");
        QTest::addColumn<QVariantList>("binds");
        QTest::addColumn<QString>("orderBy");
        QTest::addColumn<bool>("search"); // `where` is the engine's LIKE of Pelna_nazwa and the bound pattern
        QTest::addColumn<int>("part");
        // 359 divides the rows after the first part: the last whole part is followed by an empty one.
        QTest::newRow("key order, parts ending exactly") << QString() << QVariantList() << QString() << false << 359;
        QTest::newRow("text with nulls and equal values")
            << QString() << QVariantList() << u"\"Pelna_nazwa\""_s << false << 1000;
        QTest::newRow("text descending") << QString() << QVariantList() << u"\"Pelna_nazwa\" DESC"_s << false << 1000;
        QTest::newRow("bound value") << u"\"Nip\" = ?"_s << QVariantList{u"3"_s} << u"\"Pelna_nazwa\""_s << false << 50;
        QTest::newRow("bound value, nothing found")
            << u"\"Nip\" = ?"_s << QVariantList{u"x"_s} << QString() << false << 50;
        QTest::newRow("fewer than the first part") << u"\"lp\" <= ?"_s << QVariantList{100} << QString() << false << 50;
        QTest::newRow("search, text order")
            << QString() << QVariantList{u"%OŚ 1%"_s} << u"\"Pelna_nazwa\""_s << true << 100;
    }

    void partsMakeTheWholeList()
    {
        QFETCH(QString, where);
        QFETCH(QVariantList, binds);
        QFETCH(QString, orderBy);
        QFETCH(bool, search);
        QFETCH(int, part);
        PostgresEngine engine(m_server->service(), u"baza"_s);
        const TableInfo table = *engine.table(u"klienci"_s);
        if (search)
            where = engine.likeCondition(u"\"Pelna_nazwa\""_s, u"?"_s, false);
        const std::vector<qint64> expected = engine.selectKeys(table, where, binds, orderBy);
        const std::unique_ptr<KeyReader> reader = engine.openKeys(table, where, binds, orderBy);
        QCOMPARE(readInParts(*reader, size_t(part)), expected);
        // Read to its end, the list leaves no transaction behind.
        QCOMPARE(PQtransactionStatus(engine.keyConnection()->handle()), PQTRANS_IDLE);
        QVERIFY(backendOf(*engine.keyConnection()) != backendOf(engine.connection()));
    }

    /// Rows written by anyone after the opening leave the list as it was; a list opened later has them.
    void listIsTheResultAsOfItsOpening()
    {
        PostgresEngine engine(m_server->service(), u"baza"_s);
        const TableInfo table = *engine.table(u"klienci"_s);
        const std::vector<qint64> asOpened = allKeys(engine, table);
        const std::unique_ptr<KeyReader> reader = engine.openKeys(table, {}, {}, {});
        std::vector<qint64> keys;
        QVERIFY(reader->read(keys, KeyReader::kFirstPart));

        const qint64 added = m_server->insert(u"klienci"_s, {{u"Pelna_nazwa"_s, u"Nowy"_s}});
        m_server->exec(u"DELETE FROM klienci WHERE lp = 2000"_s);
        const std::unique_ptr<KeyReader> later = engine.openKeys(table, {}, {}, {});

        while (reader->read(keys, 1000)) {
        }
        QCOMPARE(keys, asOpened);
        std::vector<qint64> now;
        while (later->read(now, 1000)) {
        }
        QCOMPARE(now, allKeys(engine, table));
        QVERIFY(std::ranges::find(now, added) != now.end());
        QVERIFY(std::ranges::find(now, 2000) == now.end());
    }

    /// Writes go through the engine's own connection and commit at once, with a list half read.
    void writesDoNotWaitForAList()
    {
        PostgresEngine engine(m_server->service(), u"baza"_s);
        const TableInfo table = *engine.table(u"klienci"_s);
        const std::vector<qint64> asOpened = allKeys(engine, table);
        const std::unique_ptr<KeyReader> reader = engine.openKeys(table, {}, {}, {});
        std::vector<qint64> keys;
        QVERIFY(reader->read(keys, KeyReader::kFirstPart));
        // A write that had to wait for the list would fail here rather than hang the test.
        engine.connection().exec(u"SET lock_timeout = '3s'"_s);

        qint64 added = 0;
        engine.inOneTransaction([&] {
            added = engine.insertRow(table, {u"Pelna_nazwa"_s}, {u"Nowy"_s});
            QVERIFY(engine.updateRow(table, 5, {u"Pelna_nazwa"_s}, {u"Zmieniony"_s},
                                     {m_server->value(u"klienci"_s, 5, u"Pelna_nazwa"_s)}));
        });
        QVERIFY(engine.deleteRow(table, 2000));
        QCOMPARE(PQtransactionStatus(engine.connection().handle()), PQTRANS_IDLE);
        QCOMPARE(m_server->value(u"klienci"_s, added, u"Pelna_nazwa"_s), QVariant(u"Nowy"_s));
        QCOMPARE(m_server->value(u"klienci"_s, 5, u"Pelna_nazwa"_s), QVariant(u"Zmieniony"_s));
        QCOMPARE(m_server->count(u"klienci"_s), kRows);
        engine.connection().exec(u"RESET lock_timeout"_s);

        while (reader->read(keys, 1000)) {
        }
        QCOMPARE(keys, asOpened);
    }

    /// Lists read side by side in one transaction; one that fails or is dropped leaves the others
    /// reading, and the transaction ends with the last of them.
    void severalListsAtOnce_data()
    {
        QTest::addColumn<QString>("failingWhere"); // empty: the first list is dropped half read
        QTest::addColumn<QVariantList>("failingBinds");
        QTest::newRow("dropped half read") << QString() << QVariantList();
        QTest::newRow("fails when opened") << u"\"lp\" = ?"_s << QVariantList{u"abc"_s};
        QTest::newRow("fails while read") << u"1 / (\"lp\" - 2000) <> 0"_s << QVariantList();
    }

    void severalListsAtOnce()
    {
        QFETCH(QString, failingWhere);
        QFETCH(QVariantList, failingBinds);
        PostgresEngine engine(m_server->service(), u"baza"_s);
        const TableInfo table = *engine.table(u"klienci"_s);
        const std::vector<qint64> byKey = allKeys(engine, table);
        const std::vector<qint64> byName = engine.selectKeys(table, {}, {}, u"\"Pelna_nazwa\""_s);

        std::unique_ptr<KeyReader> other = engine.openKeys(table, {}, {}, u"\"Pelna_nazwa\""_s);
        std::vector<qint64> otherKeys;
        QVERIFY(other->read(otherKeys, KeyReader::kFirstPart));
        const int keySession = backendOf(*engine.keyConnection());

        if (failingWhere.isEmpty()) {
            std::unique_ptr<KeyReader> first = engine.openKeys(table, {}, {}, {});
            std::vector<qint64> keys;
            QVERIFY(first->read(keys, KeyReader::kFirstPart));
            QVERIFY(other->read(otherKeys, 500));
            QVERIFY(first->read(keys, 500));
            first.reset();
            const PostgresResult cursors =
                engine.keyConnection()->exec(u"SELECT count(*) FROM pg_cursors WHERE name <> ''"_s);
            QCOMPARE(cursors.value(0, 0).toInt(), 1);
        } else {
            const QString message = errorOf([&] {
                std::unique_ptr<KeyReader> failing = engine.openKeys(table, failingWhere, failingBinds, {});
                std::vector<qint64> keys;
                while (failing->read(keys, 500)) {
                }
            });
            QVERIFY2(message.startsWith(u"Nie udało się odczytać tabeli „klienci” z bazy danych „baza”"_s),
                     qPrintable(message));
        }
        QCOMPARE(stateOf(keySession), u"idle in transaction"_s);

        while (other->read(otherKeys, 1000)) {
        }
        QCOMPARE(otherKeys, byName);
        other.reset();
        QCOMPARE(PQtransactionStatus(engine.keyConnection()->handle()), PQTRANS_IDLE);
        QCOMPARE(stateOf(keySession), u"idle"_s);

        // The next list on the same session works.
        const std::unique_ptr<KeyReader> next = engine.openKeys(table, {}, {}, {});
        QCOMPARE(readInParts(*next, 1000), byKey);
        QCOMPARE(backendOf(*engine.keyConnection()), keySession);
    }

    /// The key session ended mid-read: the lists open on it say so, and the next list takes a new one.
    void keySessionEndedMidRead()
    {
        PostgresEngine engine(m_server->service(), u"baza"_s);
        const TableInfo table = *engine.table(u"klienci"_s);
        const std::vector<qint64> expected = allKeys(engine, table);
        const std::unique_ptr<KeyReader> first = engine.openKeys(table, {}, {}, {});
        const std::unique_ptr<KeyReader> second = engine.openKeys(table, {}, {}, u"\"Pelna_nazwa\""_s);
        std::vector<qint64> keys;
        QVERIFY(first->read(keys, KeyReader::kFirstPart));
        const int ended = backendOf(*engine.keyConnection());
        QVERIFY(endSession(ended));

        for (KeyReader* reader : {first.get(), second.get()}) {
            const QString message = errorOf([&] { reader->read(keys, 1000); });
            QVERIFY2(message.startsWith(u"Nie udało się odczytać tabeli „klienci”"_s), qPrintable(message));
            QVERIFY2(message.contains(u"przerwane"_s), qPrintable(message));
        }
        const std::unique_ptr<KeyReader> again = engine.openKeys(table, {}, {}, {});
        QCOMPARE(readInParts(*again, 1000), expected);
        QVERIFY(backendOf(*engine.keyConnection()) != ended);
        // The writes' connection was never touched.
        QVERIFY(engine.insertRow(table, {u"Pelna_nazwa"_s}, {u"Nowy"_s}) > kRows);
    }

    /// An engine closed with lists unread ends their transaction before its key session goes back
    /// to the pool; a reader left over finds its list cut.
    void engineClosedWithListsUnread()
    {
        auto engine = std::make_unique<PostgresEngine>(m_server->service(), u"baza"_s);
        const TableInfo table = *engine->table(u"klienci"_s);
        std::unique_ptr<KeyReader> unread = engine->openKeys(table, {}, {}, {});
        std::vector<qint64> keys;
        QVERIFY(unread->read(keys, KeyReader::kFirstPart));
        const int keySession = backendOf(*engine->keyConnection());
        engine.reset();
        QCOMPARE(stateOf(keySession), u"idle"_s);
        QVERIFY(errorOf([&] { unread->read(keys, 1000); }).contains(u"przerwane"_s));
        unread.reset();
        QCOMPARE(m_server->scalar(u"SELECT count(*) FROM pg_stat_activity WHERE datname = $1 AND state = "
                                  u"'idle in transaction'"_s,
                                  {m_server->database()}),
                 QVariant(qint64(0)));
    }

    /// Confirm writes its row, closes, connects again and opens the same statement. The key list it
    /// held is taken over (no list is read on the new connection) only where running the statement
    /// again would give exactly those keys.
    void reopenAfterOwnUpdate_data()
    {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("beforePost"); // run through another connection
        QTest::addColumn<QString>("afterPost");
        QTest::addColumn<bool>("keysTakenOver");
        const QString all = u"select * from klienci"_s;
        QTest::newRow("a field the statement does not use") << all << u"Ulica"_s << QString() << QString() << true;
        QTest::newRow("a field of its condition")
            << u"select * from klienci where Nip = '3'"_s << u"Nip"_s << QString() << QString() << false;
        QTest::newRow("a field of its order") << u"select * from klienci order by Pelna_nazwa desc"_s
                                              << u"Pelna_nazwa"_s << QString() << QString() << false;
        QTest::newRow("a row added elsewhere before")
            << all << u"Ulica"_s << u"INSERT INTO klienci (\"Pelna_nazwa\") VALUES ('Nowy')"_s << QString() << false;
        QTest::newRow("a row deleted elsewhere after")
            << all << u"Ulica"_s << QString() << u"DELETE FROM klienci WHERE lp = 7"_s << false;
    }

    void reopenAfterOwnUpdate()
    {
        QFETCH(QString, statement);
        QFETCH(QString, field);
        QFETCH(QString, beforePost);
        QFETCH(QString, afterPost);
        QFETCH(bool, keysTakenOver);
        const QString store =
            u"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=baza_access.mdb;Persist Security Info=False;"_s;
        const auto keysOf = [](const RecordSet& rs) {
            QList<qint64> keys;
            for (int row = 0; row < rs.recordCount(); ++row)
                keys << rs.valueAt(row, rs.fieldIndex(u"lp"_s)).toLongLong();
            return keys;
        };
        Connection connection;
        connection.setConnectionString(store);
        RecordSet rs;
        rs.setConnection(&connection);
        rs.setCommandText(statement);
        rs.open();
        rs.recordCount(); // read to its end, as it is long before the user confirms an edit
        rs.setRecNo(100);
        if (!beforePost.isEmpty())
            m_server->exec(beforePost);
        rs.edit();
        rs.setFieldValue(field, u"Zmieniona"_s);
        rs.post();
        if (!afterPost.isEmpty())
            m_server->exec(afterPost);
        rs.close();
        connection.setConnected(false);
        connection.setConnected(true);
        rs.open();
        QCOMPARE(dynamic_cast<PostgresEngine&>(connection.engine()).keyConnection() == nullptr, keysTakenOver);

        Connection elsewhere;
        elsewhere.setConnectionString(store);
        RecordSet fresh;
        fresh.setConnection(&elsewhere);
        fresh.setCommandText(statement);
        fresh.open();
        QCOMPARE(keysOf(rs), keysOf(fresh));
        QCOMPARE(rs.recNo(), 1);
    }

    /// A window's list shows its first part at once and reads the rest while the program is idle;
    /// a list cut on the way says it is incomplete, and refreshing reads it whole again.
    void recordSetReadsTheRestWhenIdle()
    {
        Connection connection;
        connection.setConnectionString(
            u"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=baza_access.mdb;Persist Security Info=False;"_s);
        RecordSet rs;
        rs.setConnection(&connection);
        rs.setCommandText(u"select * from klienci order by Pelna_nazwa"_s);
        rs.open();
        QCOMPARE(rs.rowsRead(), int(KeyReader::kFirstPart));
        QTRY_COMPARE(rs.rowsRead(), kRows);

        // Another statement: the same one, with nothing written since, would take the list it had.
        rs.close();
        rs.setCommandText(u"select * from klienci order by Pelna_nazwa desc"_s);
        rs.open();
        QCOMPARE(rs.rowsRead(), int(KeyReader::kFirstPart));
        auto& engine = static_cast<PostgresEngine&>(connection.engine());
        QVERIFY(endSession(backendOf(*engine.keyConnection())));
        const QString message = errorOf([&] { rs.recordCount(); });
        QVERIFY2(message.contains(u"Lista jest niepełna"_s), qPrintable(message));
        rs.refresh();
        QCOMPARE(rs.recordCount(), kRows);
    }

private:
    std::unique_ptr<PgTestServer> m_server;
};

QTEST_MAIN(TestPostgresKeys)
#include "tst_postgres_keys.moc"
