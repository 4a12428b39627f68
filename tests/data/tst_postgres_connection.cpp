// The server connection: reaching a server by service name, what each way of failing to reach it
// says, values crossing in both directions, and the server-side store's tables and text order.
#include "pg_test_server.h"
#include "postgres_connection.h"
#include "postgres_schema.h"
#include "schema.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace tarn::data;
using tarn::testsupport::PgTestServer;

// One server serves all the test functions, which Qt Test runs in the order they are declared.
// Rows that one of them leaves behind are there for the next.
class TstPostgresConnection : public QObject
{
    Q_OBJECT

private slots:
    // A server that cannot be had is no failure here: the reason is only printed, and each test
    // that needs the server asks for it through TARN_REQUIRE_PG_SERVER.
    void initTestCase()
    {
        m_server = std::make_unique<PgTestServer>();
        if (!m_server->isValid())
            qInfo("%s", qPrintable(m_server->reason()));
    }
    void cleanupTestCase() { m_server.reset(); }

    void failedConnections_data()
    {
        QTest::addColumn<QString>("service");
        QTest::addColumn<QByteArray>("password"); // PGPASSWORD while connecting; empty: unchanged
        QTest::addColumn<QString>("expected");
        QTest::newRow("unknown service") << u"no_such_service"_s << QByteArray() << u"Nie znaleziono usługi"_s;
        QTest::newRow("server down") << u"down"_s << QByteArray() << u"nie odpowiada"_s;
        QTest::newRow("wrong password") << u"wrong_password"_s << QByteArray("not-the-password")
                                        << u"odmówił zalogowania"_s;
        // A name of spaces alone counts as empty, and the message must name the setting to fill
        // in.
        QTest::newRow("empty service name") << u" "_s << QByteArray() << u"store/service"_s;
        // The name is one value of the connection string, never more of its keys.
        QTest::newRow("service name with options") << u"x' host=127.0.0.1 port=1 dbname='y"_s << QByteArray()
                                                   << u"Nie znaleziono usługi"_s;
    }

    // Each row tries to connect by service name and looks for a piece of the resulting message.
    // The two services that exist are defined here again for every row.
    void failedConnections()
    {
        // Stands first because the lines below already talk to the server.
        TARN_REQUIRE_PG_SERVER(*m_server);
        QFETCH(QString, service);
        QFETCH(QByteArray, password);
        QFETCH(QString, expected);
        // Port 1 is reserved and never has a server listening.
        m_server->defineService(u"down"_s, u"host=127.0.0.1\nport=1\ndbname=x\n"_s);
        // Over TCP the test cluster asks for a password; the socket may not, so go through TCP.
        m_server->defineService(u"wrong_password"_s, u"host=127.0.0.1\nport=%1\ndbname=%2\nuser=%3\n"_s.arg(
                                                          m_server->scalar(u"SHOW port"_s).toString(),
                                                          m_server->database(),
                                                          m_server->scalar(u"SELECT current_user"_s).toString()));
        // The variable belongs to the whole process, and later connections would read the wrong
        // password from it.
        const QByteArray saved = qgetenv("PGPASSWORD");
        if (!password.isEmpty())
            qputenv("PGPASSWORD", password);
        // Stays empty when the connection succeeds, which the checks below rely on.
        QString message;
        try {
            PostgresConnection c(service);
        } catch (const DataError& e) {
            message = e.message();
        }
        // Put back before the first check, because a skip or a failed check leaves the function at
        // once.
        qputenv("PGPASSWORD", saved);
        if (service == u"wrong_password"_s && message.isEmpty())
            QSKIP("the test server accepts this user without a password");
        // An unexpected success fails here too, as an empty message contains none of the expected
        // texts.
        QVERIFY2(message.contains(expected), qPrintable(message));
        // The password never appears in what the user reads.
        if (!password.isEmpty())
            QVERIFY(!message.contains(QString::fromLatin1(password)));
    }

    // Each value is sent as a parameter, cast to the given type by the server and read back. The
    // expected value may differ from the one sent, since a numeric comes back as a whole number, a
    // double or text, depending on what holds it exactly.
    void valuesRoundTrip_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QVariant>("expected");
        QTest::newRow("null") << QVariant() << u"text"_s << QVariant();
        QTest::newRow("polish text") << QVariant(u"Źdźbło ŁÓDŹ 'x' \"y\" $1 ?"_s) << u"text"_s
                                     << QVariant(u"Źdźbło ŁÓDŹ 'x' \"y\" $1 ?"_s);
        // This is -(2^53 + 1), the first whole number in that direction that a double cannot hold,
        // so a detour through a double would show.
        QTest::newRow("whole number") << QVariant(qint64(-9007199254740993)) << u"bigint"_s
                                      << QVariant(qint64(-9007199254740993));
        QTest::newRow("real") << QVariant(0.1) << u"float8"_s << QVariant(0.1);
        // Zeros after the point do not make a fraction: 12.00 comes back as the whole number 12.
        QTest::newRow("whole numeric") << QVariant(u"12.00"_s) << u"numeric"_s << QVariant(qint64(12));
        QTest::newRow("fraction numeric") << QVariant(12.5) << u"numeric"_s << QVariant(12.5);
        // Past what a double or a whole number holds: the exact decimal text, never a rounded value.
        QTest::newRow("long numeric") << QVariant(u"12345678901234567890.123456789"_s) << u"numeric"_s
                                      << QVariant(u"12345678901234567890.123456789"_s);
        // One more than the largest qint64, so it stays text. The next row, -2^63, is exactly the
        // smallest qint64 and comes back as a number.
        QTest::newRow("numeric 2^63") << QVariant(u"9223372036854775808"_s) << u"numeric"_s
                                      << QVariant(u"9223372036854775808"_s);
        QTest::newRow("numeric -2^63") << QVariant(u"-9223372036854775808"_s) << u"numeric"_s
                                       << QVariant(qint64(std::numeric_limits<qint64>::min()));
        QTest::newRow("numeric 1e30") << QVariant(u"1e30"_s) << u"numeric"_s
                                      << QVariant(u"1000000000000000000000000000000"_s);
        // Compare 12.5 above, which comes back as a double; this many digits of fraction stay
        // text.
        QTest::newRow("numeric 16 digits of fraction") << QVariant(u"0.1000000000000001"_s) << u"numeric"_s
                                                       << QVariant(u"0.1000000000000001"_s);
        QTest::newRow("numeric NaN") << QVariant(u"NaN"_s) << u"numeric"_s << QVariant(u"NaN"_s);
        // The length is given because the first byte is zero and would otherwise end the text at
        // once.
        QTest::newRow("bytes") << QVariant(QByteArray("\0\x01\xff", 3)) << u"bytea"_s
                               << QVariant(QByteArray("\0\x01\xff", 3));
    }

    void valuesRoundTrip()
    {
        TARN_REQUIRE_PG_SERVER(*m_server);
        QFETCH(QVariant, value);
        QFETCH(QString, type);
        QFETCH(QVariant, expected);
        // Plain and prepared statements are separate calls, and both must convert values alike.
        for (const bool prepared : {false, true}) {
            const QString sql = u"SELECT $1::"_s + type;
            const PostgresResult r = prepared ? m_server->connection().execPrepared(sql, {value})
                                              : m_server->connection().exec(sql, {value});
            QCOMPARE(r.value(0, 0), expected);
        }
    }

    // Tells two kinds of failure apart: after a refused value the same session goes on, while a
    // lost connection has to be opened again.
    void refusedValueAndLostConnection()
    {
        TARN_REQUIRE_PG_SERVER(*m_server);
        // A connection of its own, since the server ends its session further down.
        PostgresConnection c(m_server->service());
        try {
            // The last argument is the label that the error message must start with.
            c.exec(u"INSERT INTO realizacje (ocena_1) VALUES ($1)"_s, {u"dużo"_s}, u"Zapis"_s);
            QFAIL("the server took text for a number");
        } catch (const ConnectionLost&) {
            QFAIL("a refused value is not a lost connection");
        } catch (const DataError& e) {
            QVERIFY2(e.message().startsWith(u"Zapis: serwer bazy danych nie przyjął wartości"_s),
                     qPrintable(e.message()));
        }
        QVERIFY(c.isOk());
        // Besides showing that the session still works, this prepares the statement that is run
        // again after the session is lost and after the reconnect.
        c.execPrepared(u"SELECT 1"_s);

        m_server->terminateOtherSessions();
        // The loss comes to light at the next statement, which throws; the connection does not
        // come back by itself until reconnect is called.
        QVERIFY_THROWS_EXCEPTION(ConnectionLost, c.execPrepared(u"SELECT 1"_s));
        QVERIFY(!c.isOk());
        c.reconnect();
        // Prepared statements of the old session are made again on the new one.
        QCOMPARE(c.execPrepared(u"SELECT 1"_s).value(0, 0), QVariant(qint64(1)));
    }

    // The first insert is valid and the second fails on 'x' as a key, so the exception leaves the
    // block before commit. The row for Nowak must go with it, and the count is the same as before.
    void transactionRollsBack()
    {
        TARN_REQUIRE_PG_SERVER(*m_server);
        PostgresConnection& c = m_server->connection();
        const int before = m_server->count(u"pracownicy"_s);
        try {
            PostgresConnection::Transaction t(c);
            c.exec(u"INSERT INTO pracownicy (nazwisko) VALUES ('Nowak')"_s);
            c.exec(u"INSERT INTO pracownicy (lp) VALUES ('x')"_s);
            t.commit();
        } catch (const DataError&) {
        }
        QCOMPARE(m_server->count(u"pracownicy"_s), before);
    }

    // Every table must be empty at the start, so the tests before this one may leave no rows
    // behind. The refused insert and the rolled-back one above leave none.
    void schemaOrdersPolishText()
    {
        TARN_REQUIRE_PG_SERVER(*m_server);
        for (const TableDef& t : storeTables())
            QCOMPARE(m_server->count(t.name), 0);
        // Chosen so that sorting by character codes would show: it would give cyprys, lublin,
        // zabrze, Ćma, Łódź, Żory, with the Polish letters after z.
        for (const QString& name : {u"Żory"_s, u"zabrze"_s, u"Łódź"_s, u"lublin"_s, u"Ćma"_s, u"cyprys"_s})
            m_server->insert(u"slowniki"_s, {{u"nazwa"_s, name}, {u"grupa"_s, u"Jm"_s}});
        // PostgreSQL folds unquoted names to lower case, so the capital letter of the table name
        // needs the quotes.
        QCOMPARE(m_server->scalar(u"SELECT string_agg(nazwa, ',' ORDER BY nazwa) FROM \"Slowniki\""_s).toString(),
                 u"cyprys,Ćma,lublin,Łódź,zabrze,Żory"_s);
        // Equality without regard to case, Polish capitals included.
        QCOMPARE(m_server->scalar(u"SELECT count(*) FROM \"Slowniki\" WHERE nazwa = 'ŁÓDŹ' AND grupa = 'jm'"_s),
                 QVariant(qint64(1)));
        // A given key is kept, so a copied store keeps its references.
        m_server->exec(u"INSERT INTO \"Slowniki\" (lp, nazwa) VALUES (1000, 'x')"_s);
        QCOMPARE(m_server->value(u"slowniki"_s, 1000, u"nazwa"_s), QVariant(u"x"_s));
    }

private:
    std::unique_ptr<PgTestServer> m_server;
};

QTEST_GUILESS_MAIN(TstPostgresConnection)
#include "tst_postgres_connection.moc"
