// What only the server engine meets: the server unreachable or the connection dropped between two
// actions, values the server refuses, and search texts and keys written to change a statement.
#include "connection.h"
#include "data_error.h"
#include "error_of.h"
#include "pg_test_server.h"
#include "postgres_connection.h"
#include "postgres_engine.h"
#include "record_set.h"

#include <QScopeGuard>
#include <QSemaphore>
#include <QSettings>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <libpq-fe.h>

#include <atomic>
#include <QStandardPaths>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace tarn::data;
using tarn::testsupport::PgTestServer;

namespace {

using tarn::testsupport::errorOf;

const QString jetString = u"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=baza_access.mdb;Persist Security Info=False;"_s;

/// A stand-in for the network between the program and the server: passes bytes both ways, and when
/// armed lets the server answer the next statement but cuts the connection before the answer gets
/// through, so that the statement is committed and the program cannot know it.
class CuttingProxy final : public QThread
{
public:
    explicit CuttingProxy(quint16 serverPort) : m_serverPort(serverPort) { start(); }
    ~CuttingProxy() override
    {
        quit();
        wait();
    }

    quint16 port()
    {
        m_ready.acquire();
        m_ready.release();
        return m_port;
    }
    void cutAfterNextAnswer() { m_armed = true; }

protected:
    void run() override
    {
        QTcpServer server;
        server.listen(QHostAddress::LocalHost);
        m_port = server.serverPort();
        m_ready.release();
        QObject::connect(&server, &QTcpServer::newConnection, &server, [this, &server] {
            while (QTcpSocket* client = server.nextPendingConnection()) {
                auto* upstream = new QTcpSocket(client);
                upstream->connectToHost(QHostAddress::LocalHost, m_serverPort);
                upstream->waitForConnected(5000);
                QObject::connect(client, &QTcpSocket::readyRead, upstream,
                                 [client, upstream] { upstream->write(client->readAll()); });
                QObject::connect(upstream, &QTcpSocket::readyRead, client, [this, client, upstream, held = QByteArray()]() mutable {
                    const QByteArray data = upstream->readAll();
                    if (!m_armed) {
                        client->write(data);
                        return;
                    }
                    // The answer ends with the server's ready-for-query message, sent after the commit.
                    held += data;
                    static const QByteArray ready("Z\0\0\0\x05", 5);
                    if (held.size() >= 6 && held.sliced(held.size() - 6, 5) == ready) {
                        m_armed = false;
                        upstream->abort();
                        client->abort();
                    }
                });
                QObject::connect(client, &QTcpSocket::disconnected, client, &QObject::deleteLater);
                QObject::connect(upstream, &QTcpSocket::disconnected, client, &QTcpSocket::disconnectFromHost);
            }
        });
        exec();
    }

private:
    quint16 m_serverPort;
    quint16 m_port = 0;
    QSemaphore m_ready;
    std::atomic<bool> m_armed = false;
};

} // namespace

class TestPostgresEngine : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<RecordSet> openSet(const QString& statement, Connection& connection)
    {
        auto rs = std::make_unique<RecordSet>();
        rs->setConnection(&connection);
        rs->setCommandText(statement);
        rs->open();
        return rs;
    }

    void useService(const QString& service)
    {
        QSettings settings;
        settings.setValue(u"store/engine"_s, u"postgresql"_s);
        settings.setValue(u"store/service"_s, service);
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
        m_server->exec(u"TRUNCATE klienci, lista_zadan RESTART IDENTITY"_s);
        for (const QString& name : {u"Alfa"_s, u"Beta"_s, u"Gamma"_s})
            m_server->insert(u"klienci"_s, {{u"Pelna_nazwa"_s, name}, {u"Nip"_s, u"123"_s}});
        useService(m_server->service());
    }

    void cleanupTestCase() { m_server.reset(); }

    void serverNotReachedAtOpen_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("service");
        QTest::addColumn<QString>("expected");
        QTest::newRow("server down") << u"postgresql"_s << u"down"_s << u"nie odpowiada"_s;
        QTest::newRow("unknown service") << u"postgresql"_s << u"nie_ma_takiej"_s << u"Nie znaleziono usługi „nie_ma_takiej”"_s;
        QTest::newRow("unknown engine") << u"oracle"_s << u"x"_s << u"Nieznany rodzaj bazy danych „oracle”"_s;
    }

    void serverNotReachedAtOpen()
    {
        QFETCH(QString, engine);
        QFETCH(QString, service);
        QFETCH(QString, expected);
        m_server->defineService(u"down"_s, u"host=127.0.0.1\nport=1\ndbname=x\n"_s);
        QSettings().setValue(u"store/engine"_s, engine);
        QSettings().setValue(u"store/service"_s, service);
        Connection connection;
        connection.setConnectionString(jetString);
        const QString message = errorOf([&] { openSet(u"select * from klienci"_s, connection); });
        QVERIFY2(message.contains(expected), qPrintable(message));
        QVERIFY(!connection.isConnected());
    }

    /// The windows reconnect for every action; a login's session is handed on, never another's.
    void reopeningTakesTheSameSession()
    {
        const auto session = [](Connection& c) { return static_cast<PostgresEngine&>(c.engine()).connection().handle(); };
        Connection connection;
        connection.setConnectionString(jetString);
        connection.open();
        const int first = PQbackendPID(session(connection));
        connection.close();
        connection.open();
        QCOMPARE(PQbackendPID(session(connection)), first);
        connection.close();

        // The same service name resolved to another server is another login.
        m_server->setServiceDown(true);
        const QString message = errorOf([&] { connection.open(); });
        m_server->setServiceDown(false);
        QVERIFY2(message.contains(u"nie odpowiada"_s), qPrintable(message));

        // A session left inside a transaction would carry it into the next window.
        connection.open();
        PQclear(PQexec(session(connection), "BEGIN"));
        const int inTransaction = PQbackendPID(session(connection));
        connection.close();
        connection.open();
        QVERIFY(PQbackendPID(session(connection)) != inTransaction);
        connection.close();
    }

    void droppedConnectionReconnectsOnce()
    {
        Connection connection;
        connection.setConnectionString(jetString);
        auto rs = openSet(u"select * from klienci"_s, connection);
        rs->edit();
        rs->setFieldValue(u"Pelna_nazwa"_s, u"Alfa 2"_s);
        m_server->terminateOtherSessions();
        rs->post(); // the next action opens a new session and goes through
        QCOMPARE(m_server->value(u"klienci"_s, 1, u"Pelna_nazwa"_s), QVariant(u"Alfa 2"_s));
        m_server->terminateOtherSessions();
        rs->refresh();
        QCOMPARE(rs->recordCount(), 3);
        // A session the server ended had not run the insert: it goes through once, not twice.
        rs->append();
        rs->setFieldValue(u"Pelna_nazwa"_s, u"Delta"_s);
        m_server->terminateOtherSessions();
        rs->post();
        QCOMPARE(m_server->count(u"klienci"_s), 4);
    }

    void serverGoneKeepsThePendingRow()
    {
        Connection connection;
        connection.setConnectionString(jetString);
        auto rs = openSet(u"select * from klienci"_s, connection);
        rs->edit();
        rs->setFieldValue(u"Pelna_nazwa"_s, u"Alfa 3"_s);
        m_server->setServiceDown(true);
        m_server->terminateOtherSessions();
        const QString message = errorOf([&] { rs->post(); });
        m_server->setServiceDown(false);
        QVERIFY2(message.contains(u"nie odpowiada"_s), qPrintable(message));
        QVERIFY(rs->isEditing());
        QCOMPARE(rs->fieldValue(u"Pelna_nazwa"_s), QVariant(u"Alfa 3"_s));
        // The server back, the same confirm goes through.
        rs->post();
        QCOMPARE(m_server->value(u"klienci"_s, 1, u"Pelna_nazwa"_s), QVariant(u"Alfa 3"_s));
    }

    void refusedValueKeepsThePendingRow()
    {
        // An office may restrict its own server further than the program does.
        m_server->exec(u"ALTER TABLE klienci ADD CONSTRAINT nip_digits CHECK (\"Nip\" COLLATE \"C\" ~ '^[0-9-]*$')"_s);
        Connection connection;
        connection.setConnectionString(jetString);
        auto rs = openSet(u"select * from klienci"_s, connection);
        rs->edit();
        rs->setFieldValue(u"Pelna_nazwa"_s, u"Alfa nowa"_s);
        rs->setFieldValue(u"Nip"_s, u"12x"_s);
        const QString message = errorOf([&] { rs->post(); });
        m_server->exec(u"ALTER TABLE klienci DROP CONSTRAINT nip_digits"_s);
        QVERIFY2(message.contains(u"serwer bazy danych nie przyjął wartości"_s), qPrintable(message));
        QVERIFY(rs->isEditing());
        QCOMPARE(rs->fieldValue(u"Pelna_nazwa"_s), QVariant(u"Alfa nowa"_s));
        QCOMPARE(m_server->value(u"klienci"_s, 1, u"Pelna_nazwa"_s), QVariant(u"Alfa"_s));
        // Mended, the same pending row goes through.
        rs->setFieldValue(u"Nip"_s, u"12"_s);
        rs->post();
        QCOMPARE(m_server->value(u"klienci"_s, 1, u"Nip"_s), QVariant(u"12"_s));
    }

    void textWhereANumberIsExpected()
    {
        Connection connection;
        connection.setConnectionString(jetString);
        const QString message = errorOf([&] { openSet(u"select * from klienci where lp = 'abc'"_s, connection); });
        QVERIFY2(message.contains(u"serwer bazy danych nie przyjął wartości"_s), qPrintable(message));
        QVERIFY2(message.contains(u"abc"_s), qPrintable(message));
        // Arithmetic on text is refused before it runs; the session stays usable.
        const QString refused =
            errorOf([&] { openSet(u"select * from klienci where Pelna_nazwa * 2 = 4"_s, connection); });
        QVERIFY2(refused.startsWith(u"Nie udało się odczytać tabeli „klienci”"_s), qPrintable(refused));
        QCOMPARE(openSet(u"select * from klienci"_s, connection)->recordCount(), 3);
    }

    void payloadsChangeNothing_data()
    {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<int>("rows"); // -1: the statement is refused
        const QString search = u"select * from klienci where Pelna_nazwa like '%%1%'"_s;
        QTest::newRow("quote ends the text") << search.arg(u"'; DELETE FROM klienci; --"_s) << -1;
        QTest::newRow("doubled quotes stay text") << search.arg(u"''; DELETE FROM klienci; --"_s) << 0;
        QTest::newRow("dollar quoting") << search.arg(u"$$; DELETE FROM klienci; $$"_s) << 0;
        QTest::newRow("parameter mark") << search.arg(u"$1"_s) << 0;
        QTest::newRow("question mark") << search.arg(u"?"_s) << 0;
        QTest::newRow("backslash escape") << search.arg(u"\\'; DELETE FROM klienci; --"_s) << -1;
        QTest::newRow("escape string") << search.arg(u"E\\x27"_s) << 0;
        QTest::newRow("double quote") << search.arg(u"\"; DELETE FROM klienci; --"_s) << 0;
        QTest::newRow("function call") << u"select * from klienci where Pelna_nazwa = pg_sleep(5)"_s << -1;
        QTest::newRow("cast") << u"select * from klienci where lp = 1::text"_s << -1;
        QTest::newRow("lp with a condition") << u"select * from klienci where lp=1 or 1=1"_s << -1;
        QTest::newRow("lp with a statement") << u"select * from klienci where lp=1; DELETE FROM klienci"_s << -1;
        QTest::newRow("lp as text") << u"select * from klienci where lp LIKE '1 or 1=1'"_s << 0;
        QTest::newRow("subquery") << u"select * from klienci where lp in (select lp from klienci)"_s << -1;
        QTest::newRow("name with a quote") << u"select * from klienci where [Pelna\"nazwa] = 'x'"_s << -1;
        QTest::newRow("collation name as a column") << u"select * from klienci where pl_ci = 'x'"_s << -1;
    }

    void payloadsChangeNothing()
    {
        QFETCH(QString, statement);
        QFETCH(int, rows);
        Connection connection;
        connection.setConnectionString(jetString);
        int found = -1;
        const QString message = errorOf([&] { found = openSet(statement, connection)->recordCount(); });
        QCOMPARE(found, rows);
        if (rows < 0)
            QVERIFY(!message.isEmpty());
        QCOMPARE(m_server->count(u"klienci"_s), 3);
        QCOMPARE(m_server->scalar(u"SELECT string_agg(\"Pelna_nazwa\", ',' ORDER BY lp) FROM klienci"_s),
                 QVariant(u"Alfa,Beta,Gamma"_s));
    }

    /// A statement that goes through but whose commit fails (a deferred constraint) wrote nothing,
    /// and must be told so; the session goes on working. Both the first run of a statement (sent
    /// with its prepare) and a later one are tried.
    void failedCommitIsAFailure()
    {
        m_server->exec(u"CREATE FUNCTION refuse_at_commit() RETURNS trigger LANGUAGE plpgsql AS "
                       u"$$BEGIN RAISE EXCEPTION 'odmowa przy zatwierdzeniu'; END$$"_s);
        m_server->exec(u"CREATE CONSTRAINT TRIGGER refuse_at_commit AFTER INSERT OR UPDATE ON klienci "
                       u"DEFERRABLE INITIALLY DEFERRED FOR EACH ROW EXECUTE FUNCTION refuse_at_commit()"_s);
        auto dropTrigger = qScopeGuard([&] {
            m_server->exec(u"DROP TRIGGER IF EXISTS refuse_at_commit ON klienci"_s);
            m_server->exec(u"DROP FUNCTION IF EXISTS refuse_at_commit()"_s);
        });
        PostgresEngine engine(m_server->service(), u"baza"_s);
        engine.connection().reconnect(); // a session with nothing prepared yet
        const TableInfo table = *engine.table(u"klienci"_s);
        const auto sessionUsable = [&] {
            QCOMPARE(PQpipelineStatus(engine.connection().handle()), PQ_PIPELINE_OFF);
            QCOMPARE(engine.selectKeys(table, {}, {}, {}).size(), size_t(3));
        };
        for (int run = 1; run <= 2; ++run) {
            const QString inserted = errorOf([&] { engine.insertRow(table, {u"Pelna_nazwa"_s}, {u"Delta"_s}); });
            QVERIFY2(inserted.contains(u"odmowa przy zatwierdzeniu"_s), qPrintable(inserted));
            sessionUsable();
            const QString updated =
                errorOf([&] { engine.updateRow(table, 1, {u"Pelna_nazwa"_s}, {u"Alfa 2"_s}, {u"Alfa"_s}); });
            QVERIFY2(updated.contains(u"odmowa przy zatwierdzeniu"_s), qPrintable(updated));
            sessionUsable();
        }
        QCOMPARE(m_server->count(u"klienci"_s), 3);
        QCOMPARE(m_server->value(u"klienci"_s, 1, u"Pelna_nazwa"_s), QVariant(u"Alfa"_s));
        // The statements prepared on the way stay usable once the server accepts the rows.
        dropTrigger.dismiss();
        m_server->exec(u"DROP TRIGGER refuse_at_commit ON klienci"_s);
        m_server->exec(u"DROP FUNCTION refuse_at_commit()"_s);
        QVERIFY(engine.insertRow(table, {u"Pelna_nazwa"_s}, {u"Delta"_s}) > 3);
        QVERIFY(engine.updateRow(table, 1, {u"Pelna_nazwa"_s}, {u"Alfa 2"_s}, {u"Alfa"_s}));
        QCOMPARE(m_server->value(u"klienci"_s, 1, u"Pelna_nazwa"_s), QVariant(u"Alfa 2"_s));
    }

    /// A numeric no double holds is read exactly, and a row holding one can be saved: the check
    /// that nobody changed it meanwhile compares the value read with the stored one as numbers.
    void exactNumbersCanBeSaved_data()
    {
        QTest::addColumn<QString>("exact");
        QTest::newRow("more digits than a double") << u"12345678901234567890.123456789"_s;
        QTest::newRow("2^63") << u"9223372036854775808"_s;
        QTest::newRow("below -2^63") << u"-9223372036854775809"_s;
        QTest::newRow("16 digits of fraction") << u"0.1000000000000001"_s;
    }

    void exactNumbersCanBeSaved()
    {
        QFETCH(QString, exact);
        const qint64 lp = m_server->insert(u"lista_zadan"_s, {{u"temat"_s, u"Zadanie"_s}});
        m_server->exec(u"UPDATE lista_zadan SET razem = $1::numeric WHERE lp = $2"_s, {exact, lp});
        const auto storedText = [&] {
            return m_server->scalar(u"SELECT razem::text FROM lista_zadan WHERE lp = $1"_s, {lp}).toString();
        };
        Connection connection;
        connection.setConnectionString(jetString);
        auto rs = openSet(u"select * from lista_zadan"_s, connection);
        QCOMPARE(rs->fieldValue(u"razem"_s).toString(), exact);
        rs->edit();
        rs->setFieldValue(u"razem"_s, u"1,5"_s);
        rs->post();
        QCOMPARE(storedText(), u"1.5"_s);
        // Typed back, the long value is stored as typed, and saved over again.
        rs->edit();
        rs->setFieldValue(u"razem"_s, exact);
        rs->post();
        QCOMPARE(storedText(), exact);
        rs->refresh();
        rs->edit();
        rs->setFieldValue(u"razem"_s, 2);
        rs->post();
        QCOMPARE(storedText(), u"2"_s);
    }

    /// The connection breaks after the server committed an update and before its answer arrived.
    /// The update runs once more and finds the row changed; only a row that does not hold the new
    /// values was changed by someone else.
    void updateCommittedBeforeTheConnectionBroke_data()
    {
        QTest::addColumn<QString>("changedElsewhere"); // empty: nobody else changed the row
        QTest::addColumn<bool>("reachable");           // false: the server is not reached again
        QTest::addColumn<bool>("saved");
        QTest::addColumn<QString>("stored");
        QTest::newRow("committed") << QString() << true << true << u"Alfa 2"_s;
        QTest::newRow("changed by someone else first") << u"Alfa obca"_s << true << false << u"Alfa obca"_s;
        QTest::newRow("committed, server not reached again") << QString() << false << false << u"Alfa 2"_s;
    }

    void updateCommittedBeforeTheConnectionBroke()
    {
        QFETCH(QString, changedElsewhere);
        QFETCH(bool, reachable);
        QFETCH(bool, saved);
        QFETCH(QString, stored);
        CuttingProxy proxy(quint16(m_server->scalar(u"SHOW port"_s).toInt()));
        m_server->defineService(u"cut"_s, u"host=127.0.0.1\nport=%1\ndbname=%2\nuser=%3\nsslmode=disable\n"
                                          u"gssencmode=disable\n"_s.arg(QString::number(proxy.port()),
                                                                          m_server->database(),
                                                                          m_server->scalar(u"SELECT current_user"_s)
                                                                              .toString()));
        PostgresEngine engine(u"cut"_s, u"baza"_s);
        const TableInfo table = *engine.table(u"klienci"_s);
        if (!changedElsewhere.isEmpty())
            m_server->exec(u"UPDATE klienci SET \"Pelna_nazwa\" = $1 WHERE lp = 1"_s, {changedElsewhere});
        proxy.cutAfterNextAnswer();
        if (!reachable) {
            // The user learns that the outcome is unknown, not that nothing was saved.
            m_server->defineService(u"cut"_s, u"host=127.0.0.1\nport=1\ndbname=x\n"_s);
            const QString message =
                errorOf([&] { engine.updateRow(table, 1, {u"Pelna_nazwa"_s}, {u"Alfa 2"_s}, {u"Alfa"_s}); });
            QVERIFY2(message.contains(u"nie odpowiada"_s), qPrintable(message));
            QVERIFY2(message.contains(u"nie wiadomo, czy zmiany w tabeli „klienci” zostały zapisane"_s),
                     qPrintable(message));
        } else {
            const int before = PQbackendPID(engine.connection().handle());
            QCOMPARE(engine.updateRow(table, 1, {u"Pelna_nazwa"_s}, {u"Alfa 2"_s}, {u"Alfa"_s}), saved);
            QVERIFY2(PQbackendPID(engine.connection().handle()) != before, "the connection was not cut");
        }
        QCOMPARE(m_server->value(u"klienci"_s, 1, u"Pelna_nazwa"_s), QVariant(stored));
    }

private:
    std::unique_ptr<PgTestServer> m_server;
};

QTEST_MAIN(TestPostgresEngine)
#include "tst_postgres_engine.moc"
