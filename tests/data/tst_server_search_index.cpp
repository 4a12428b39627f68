// The trigram indexes on the server must find exactly the rows the windows' LIKE finds.

#include "pg_test_server.h"
#include "postgres_connection.h"
#include "postgres_engine.h"
#include "postgres_schema.h"

#include <QScopeGuard>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;
using namespace tarn::data;
using tarn::testsupport::PgTestServer;

namespace {

// Compares two ways of answering the same LIKE on a PostgreSQL server, once with index scans
// turned off and once with sequential scans turned off, and requires equal keys. A list of these
// entries says which columns a search looks at; condition() turns it into SQL through the engine
// and rows() runs it under the planner settings given. Eight known rows carry the edge cases, and
// thousands of filler rows make an index worth using. Other tests read the query plan, and run a
// search on a server where the indexes could not be made.
struct Like
{
    // The bare column name; condition() puts the quotes around it.
    QString column;
    bool negated = false;
};

} // namespace

// Lets the data tables hold such a list as a column and QFETCH read it back.
Q_DECLARE_METATYPE(QList<Like>)

class TestServerSearchIndex : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void indexFindsWhatScanFinds_data();
    void indexFindsWhatScanFinds();
    void longPatternUsesIndex_data();
    void longPatternUsesIndex();
    void storeWithoutTrigramsStillWorks();

private:
    QString condition(const QList<Like>& likes) const;
    QList<qint64> rows(const QStringList& settings, const QString& where, const QString& pattern) const;

    // The engine is declared after the server, so it is destroyed first, the same order as in
    // cleanupTestCase().
    std::unique_ptr<PgTestServer> m_server;
    std::unique_ptr<PostgresEngine> m_engine;
};

void TestServerSearchIndex::initTestCase()
{
    m_server = std::make_unique<PgTestServer>();
    if (!m_server->isValid())
        QSKIP(qPrintable(m_server->reason()));
    // The test server has pg_trgm: the indexes must be there (made again here, as a copy makes them).
    m_server->exec(u"BEGIN"_s);
    // Returns an empty text when the indexes were made, otherwise what is missing, which the check
    // below shows as the failure message.
    const QString missing = addServerSearchIndexes(m_server->connection());
    m_server->exec(u"COMMIT"_s);
    QVERIFY2(missing.isEmpty(), qPrintable(missing));
    const QList<QPair<QString, QString>> offers{
        {u"Łódzka Spółka"_s, u"ZAKŁAD ŻÓŁW"_s},      // 1
        {u"łódzka spółka"_s, u"zakład żółw"_s},      // 2
        {u"Remont 100% dachu"_s, u"O'Brien i syn"_s}, // 3
        {u"Kod_A1"_s, u"KodXA1"_s},                   // 4
        {u"Gęśla jaźń"_s, {}},                         // 5
        {u"ab"_s, u"x"_s},                             // 6
        {u"ΣΟΦΟΣ"_s, u"straße"_s},                     // 7
        {{}, u"Ąę"_s},                                 // 8
    };
    // The rows take the keys 1 to 8 in this order, and the expected lists name them. A null
    // QString becomes SQL NULL, not an empty text: row 5 has no client and row 8 no subject.
    for (const auto& [subject, client] : offers)
        m_server->insert(u"oferty"_s, {{u"temat_oferty"_s, subject.isNull() ? QVariant() : QVariant(subject)},
                                       {u"nazwa_klienta"_s, client.isNull() ? QVariant() : QVariant(client)}});
    // Enough other rows that the planner prefers an index to reading the table, for a long pattern.
    m_server->exec(u"INSERT INTO oferty (temat_oferty, nazwa_klienta) SELECT 'Oferta nr ' || g, 'Klient ' || g "
                   "FROM generate_series(100, 20000) g"_s);
    // Rows added to a GIN index wait in its pending list, which every search reads whole, until a
    // vacuum (autovacuum on a real server) merges them; a copy builds the index over its rows.
    m_server->exec(u"VACUUM ANALYZE oferty"_s);
    m_engine = std::make_unique<PostgresEngine>(m_server->service(), u"baza"_s);
}

// After a skipped start the engine was never made; resetting an empty pointer does nothing.
void TestServerSearchIndex::cleanupTestCase()
{
    m_engine.reset();
    m_server.reset();
}

// Each part refers to the same $1, so a search over two columns still binds a single pattern. For
// two columns the result is one condition for each, joined by OR.
QString TestServerSearchIndex::condition(const QList<Like>& likes) const
{
    QStringList parts;
    for (const Like& like : likes)
        parts << m_engine->likeCondition(u"\"%1\""_s.arg(like.column), u"$1"_s, like.negated);
    return parts.join(u" OR "_s);
}

QList<qint64> TestServerSearchIndex::rows(const QStringList& settings, const QString& where, const QString& pattern) const
{
    PostgresConnection& c = m_server->connection();
    // SET LOCAL lasts until the transaction ends, so the rollback also restores the planner
    // settings and the next call starts from the defaults.
    c.exec(u"BEGIN"_s);
    for (const QString& setting : settings)
        c.exec(setting);
    const PostgresResult r = c.exec(u"SELECT lp FROM oferty WHERE %1 ORDER BY lp"_s.arg(where), {pattern});
    c.exec(u"ROLLBACK"_s);
    QList<qint64> out;
    for (int i = 0; i < r.rows(); ++i)
        out << r.value(i, 0).toLongLong();
    return out;
}

void TestServerSearchIndex::indexFindsWhatScanFinds_data()
{
    QTest::addColumn<QList<Like>>("likes");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QList<qint64>>("expected"); // among the first eight rows

    const QList<Like> subject{{u"temat_oferty"_s}};
    const QList<Like> either{{u"temat_oferty"_s}, {u"nazwa_klienta"_s}};
    QTest::newRow("polish lower finds both cases") << subject << u"%łódzka%"_s << QList<qint64>{1, 2};
    QTest::newRow("polish capitals") << subject << u"%ŁÓDZKA SP%"_s << QList<qint64>{1, 2};
    QTest::newRow("underscore over a polish letter") << subject << u"%ł_dzka%"_s << QList<qint64>{1, 2};
    // Row 4 holds Kod_A1 as subject and KodXA1 as client. Both match, and the row must still come
    // back once.
    QTest::newRow("underscore in the text") << either << u"%kod_a1%"_s << QList<qint64>{4};
    QTest::newRow("percent in the text") << subject << u"%100% dach%"_s << QList<qint64>{3};
    QTest::newRow("quote") << QList<Like>{{u"nazwa_klienta"_s}} << u"%o'brien%"_s << QList<qint64>{3};
    // A single letter gives no full trigram to look up, yet the index run must return the same
    // rows. Row 8 has ę too, but as client, which this case does not search.
    QTest::newRow("one letter") << subject << u"%ę%"_s << QList<qint64>{5};
    QTest::newRow("one polish capital") << either << u"%Ą%"_s << QList<qint64>{8};
    QTest::newRow("two letters") << subject << u"%ab%"_s << QList<qint64>{6};
    // Needs at least one character, so row 8 with its NULL subject is left out. The filler rows
    // match as well, but they are not compared with this list.
    QTest::newRow("only wildcards") << subject << u"%_%"_s << QList<qint64>{1, 2, 3, 4, 5, 6, 7};
    QTest::newRow("whole text") << subject << u"ŁÓDZKA SPÓŁKA"_s << QList<qint64>{1, 2};
    QTest::newRow("start of text") << subject << u"łódzka%"_s << QList<qint64>{1, 2};
    // Without wildcards the pattern must equal the whole text, and no subject is just that word.
    QTest::newRow("part without wildcards") << subject << u"spółka"_s << QList<qint64>{};
    QTest::newRow("or across columns") << either << u"%żółw%"_s << QList<qint64>{1, 2};
    // Row 8 is missing because NOT LIKE on NULL gives NULL, not true.
    QTest::newRow("not") << QList<Like>{{u"temat_oferty"_s, true}} << u"%łódzka%"_s << QList<qint64>{3, 4, 5, 6, 7};
    // Rows 1 and 2 fail both parts. For row 8 the first part is NULL and the second false, which
    // gives NULL, so it stays out.
    QTest::newRow("not or like") << QList<Like>{{u"temat_oferty"_s, true}, {u"nazwa_klienta"_s}} << u"%spółka%"_s
                                 << QList<qint64>{3, 4, 5, 6, 7};
    // The pattern ends in σ, not in ς. It still has to match the capital Σ that ends the text of
    // row 7.
    QTest::newRow("greek final sigma") << subject << u"%σοφοσ%"_s << QList<qint64>{7};
    QTest::newRow("sharp s is no ss") << either << u"%strasse%"_s << QList<qint64>{};
    QTest::newRow("nothing") << either << u"%źdźbło%"_s << QList<qint64>{};
}

void TestServerSearchIndex::indexFindsWhatScanFinds()
{
    QFETCH(QList<Like>, likes);
    QFETCH(QString, pattern);
    QFETCH(QList<qint64>, expected);
    const QString where = condition(likes);
    const QList<qint64> scanned =
        rows({u"SET LOCAL enable_indexscan = off"_s, u"SET LOCAL enable_bitmapscan = off"_s}, where, pattern);
    // The setting only steers the planner away from reading the table; which index it then takes
    // is checked in longPatternUsesIndex().
    const QList<qint64> indexed = rows({u"SET LOCAL enable_seqscan = off"_s}, where, pattern);
    QCOMPARE(indexed, scanned);
    // The filler rows come after key 8 and may match too. Dropping them lets the expected lists
    // stay short, while the comparison above covers the whole table.
    QList<qint64> firstRows;
    for (const qint64 lp : scanned)
        if (lp <= 8)
            firstRows << lp;
    QCOMPARE(firstRows, expected);
}

void TestServerSearchIndex::longPatternUsesIndex_data()
{
    QTest::addColumn<QList<Like>>("likes");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QStringList>("indexes");
    QTest::newRow("subject") << QList<Like>{{u"temat_oferty"_s}} << u"%łódzka%"_s
                             << QStringList{serverSearchIndexName(u"oferty"_s, u"temat_oferty"_s)};
    // A row may match through either column, so one index cannot answer the OR alone: both must
    // appear in the plan.
    QTest::newRow("either column") << QList<Like>{{u"temat_oferty"_s}, {u"nazwa_klienta"_s}} << u"%ŻÓŁW%"_s
                                   << QStringList{serverSearchIndexName(u"oferty"_s, u"temat_oferty"_s),
                                                  serverSearchIndexName(u"oferty"_s, u"nazwa_klienta"_s)};
}

void TestServerSearchIndex::longPatternUsesIndex()
{
    QFETCH(QList<Like>, likes);
    QFETCH(QString, pattern);
    QFETCH(QStringList, indexes);
    // No planner setting is changed here, so the plan is the one a window's search would get on
    // this data. EXPLAIN returns one row for each line of the plan; they are joined so that a
    // failure prints it whole.
    const PostgresResult plan =
        m_server->connection().exec(u"EXPLAIN SELECT lp FROM oferty WHERE %1"_s.arg(condition(likes)), {pattern});
    QString text;
    for (int i = 0; i < plan.rows(); ++i)
        text += plan.value(i, 0).toString() + u'\n';
    for (const QString& index : indexes)
        QVERIFY2(text.contains(index), qPrintable(text));
    QVERIFY2(!text.contains(u"Seq Scan"_s), qPrintable(text));
}

void TestServerSearchIndex::storeWithoutTrigramsStillWorks()
{
    // An account that may neither add pg_trgm nor index the tables: the schema's transaction goes
    // on without the search indexes, and the searches still find their rows.
    PgTestServer bare(false);
    TARN_REQUIRE_PG_SERVER(bare);
    // Roles belong to the whole server, not to one database, so the name is built from the
    // database's name and the role is dropped at the end.
    const QString role = bare.database() + u"_bez_trgm"_s;
    bare.exec(u"CREATE ROLE \"%1\" NOLOGIN"_s.arg(role));
    // Declared after the server object, so it runs while the connection still exists, even when a
    // failed check leaves the test early.
    const auto dropRole = qScopeGuard([&] { bare.exec(u"DROP ROLE \"%1\""_s.arg(role)); });
    PostgresConnection& c = bare.connection();
    c.exec(u"BEGIN"_s);
    for (const QString& sql : serverSchemaStatements())
        c.exec(sql);
    c.exec(u"SET LOCAL ROLE \"%1\""_s.arg(role));
    // PostgreSQL refuses further statements in a transaction after an error, so the insert and
    // COMMIT that follow succeed only if this call left the transaction usable.
    const QString missing = addServerSearchIndexes(c);
    // Gives back the account's own rights, which the insert below needs; the new role was granted
    // nothing.
    c.exec(u"RESET ROLE"_s);
    bare.insert(u"oferty"_s, {{u"temat_oferty"_s, u"Łódzka Spółka"_s}});
    c.exec(u"COMMIT"_s);
    QVERIFY(!missing.isEmpty());
    QCOMPARE(bare.scalar(u"SELECT count(*) FROM pg_indexes WHERE indexname LIKE '%_trgm'"_s).toLongLong(), 0);
    PostgresEngine engine(bare.service(), u"baza"_s);
    const QString where = engine.likeCondition(u"\"temat_oferty\""_s, u"$1"_s, false);
    // Capitals in the pattern must find the mixed-case Spółka, so ignoring case does not depend on
    // the indexes.
    QCOMPARE(c.exec(u"SELECT count(*) FROM oferty WHERE %1"_s.arg(where), {u"%SPÓŁ%"_s}).value(0, 0).toLongLong(), 1);
}

QTEST_GUILESS_MAIN(TestServerSearchIndex)
#include "tst_server_search_index.moc"
