// The trigram index behind LIKE '%…%' searches: the rows a window finds with it are exactly the rows
// the Polish-aware LIKE finds by reading the whole table, and the index follows every write.
#include "connection.h"
#include "data_error.h"
#include "engine.h"
#include "record_set.h"
#include "record_set_fixture.h"
#include "sqlite_database.h"
#include "sqlite_statement.h"

#include <QRegularExpression>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace tarn::data;

// Builds a small store with Polish, Greek and punctuated texts and runs each condition twice:
// found() goes through a record set, and so through the engine and its index, while scanned() has
// SQLite test the rows with LIKE. The key lists must be equal. Later tests write through record
// sets or with plain SQL and search again, so an index entry left behind or missing shows as a
// difference. The store is built before each test and torn down after it, so rows added by one
// test never reach another.
class TestSearchIndex : public QObject, private RecordSetFixture
{
    Q_OBJECT

private:
    /// Keys of the rows a record set finds, through the engine and its index.
    QList<qint64> found(const QString& where, const QString& table = u"lista_zadan"_s)
    {
        // The two-argument arg() fills both places in one pass, so wildcards inside the condition,
        // such as the %10 in '%10-40%', stay text and are not taken for place markers.
        auto rs = openSet(u"select * from %1 where %2"_s.arg(table, where));
        QList<qint64> keys;
        for (rs->first(); !rs->eof(); rs->next())
            keys << rs->fieldValue(u"lp"_s).toLongLong();
        // scanned() returns its keys ordered by lp. Sorting here makes the lists comparable
        // whatever order the record set delivers its rows in.
        std::sort(keys.begin(), keys.end());
        return keys;
    }

    /// Keys of the rows the same condition selects when SQLite reads every row with LIKE.
    QList<qint64> scanned(const QString& where, const QString& table = u"lista_zadan"_s) const
    {
        // NOT INDEXED forbids the table's ordinary indexes, and the statement never names the
        // full-text table, so the result does not depend on what the search index holds.
        SqliteStatement select(m_store->database(),
                               u"SELECT lp FROM \"%1\" NOT INDEXED WHERE %2 ORDER BY lp"_s.arg(table, where));
        QList<qint64> keys;
        while (select.step())
            keys << select.column(0).toLongLong();
        return keys;
    }

    void addTask(const QVariant& client, const QVariant& subject)
    {
        m_store->insert(u"lista_zadan"_s, {{u"nazwa_klienta"_s, client}, {u"temat"_s, subject}});
    }

private slots:
    void init()
    {
        setUpStore();
        // The order matters: the rows take the keys 1 to 10, and conditions such as lp = 4 or lp <
        // 8 count on them. Row 9 has NULL in both columns, to show how conditions treat a missing
        // text.
        const QList<std::pair<QVariant, QVariant>> rows = {
            {u"Łódź Sp. z o.o."_s, u"Serwis kotła"_s},
            {u"ŁÓDŹ HURT"_s, u"przegląd"_s},
            {u"zakład w łodzi"_s, u"ŁÓDŹ"_s},
            {u"Zakład \"Alfa\" s.c."_s, u"abc_def"_s},
            {u"O'Brien i syn"_s, u"abcXdef"_s},
            {u"Straße 5"_s, u"STRASSE 5"_s},
            {u"ΟΔΟΣ"_s, u"οδος"_s},
            {u"ab"_s, u"xABCx"_s},
            {QVariant(), QVariant()},
            {u"100% pewne"_s, u"50%"_s},
        };
        for (const auto& [client, subject] : rows)
            addTask(client, subject);
    }

    void cleanup() { tearDownStore(); }

    void storeHasTheIndex()
    {
        m_connection->open();
        // The table is asked for in capitals although it was created in lower case, so the lookup
        // has to ignore case.
        const auto info = m_connection->engine().table(u"LISTA_ZADAN"_s);
        QVERIFY(info);
        QCOMPARE(info->searchIndex, u"lista_zadan_fts"_s);
    }

    void findsWhatLikeFinds_data()
    {
        QTest::addColumn<QString>("where");
        QTest::addColumn<int>("rows"); // guards the fixture: a condition that finds nothing proves little
        QTest::newRow("ascii, other case") << u"temat LIKE '%ABC%'"_s << 3;
        QTest::newRow("polish lower finds upper") << u"nazwa_klienta LIKE '%łódź%'"_s << 2;
        QTest::newRow("polish upper finds lower") << u"temat LIKE '%ŁÓDŹ%'"_s << 1;
        QTest::newRow("polish mixed case, 3 letters") << u"nazwa_klienta LIKE '%óDź%'"_s << 2;
        QTest::newRow("inflected form is another text") << u"nazwa_klienta LIKE '%łodzi%'"_s << 1;
        // The -1 leaves the number of rows unchecked: whether ß equals SS is not settled here,
        // only that both ways of searching agree.
        QTest::newRow("sharp s") << u"nazwa_klienta LIKE '%STRASSE%'"_s << -1;
        // The pattern ends in ς while the row holds capital Σ, whose plain lower case is σ. All
        // three forms have to count as one letter for row 7 to be found.
        QTest::newRow("final sigma") << u"nazwa_klienta LIKE '%οδος%'"_s << 1;
        // Two letters make no trigram, so the index has nothing to look up and the rows must come
        // from LIKE itself.
        QTest::newRow("short pattern scans") << u"nazwa_klienta LIKE '%ab%'"_s << 1;
        // Finds abc_def and also abcXdef. Looking up the pattern as literal text would lose the
        // second row.
        QTest::newRow("underscore is any one") << u"temat LIKE '%abc_def%'"_s << 2;
        QTest::newRow("inner percent") << u"temat LIKE '%abc%def%'"_s << 2;
        // Rows 4, 5 and 8 all contain abc, but row 8 is xABCx and does not start with it.
        // Candidates from the index still have to pass LIKE, which leaves two.
        QTest::newRow("no leading percent") << u"temat LIKE 'abc%'"_s << 2;
        QTest::newRow("doubled percents") << u"temat LIKE '%%przeg%%'"_s << 1;
        QTest::newRow("percent inside text") << u"nazwa_klienta LIKE '%0% p%'"_s << 1;
        QTest::newRow("quote") << u"nazwa_klienta LIKE '%o''brien%'"_s << 1;
        QTest::newRow("double quotes") << u"nazwa_klienta LIKE '%\"alfa\"%'"_s << 1;
        QTest::newRow("lone double quote") << u"nazwa_klienta LIKE '%ad \"%'"_s << 1;
        // The OR must be searched as letters. Read as a full-text operator it would bring in rows
        // that merely contain ŁÓDŹ.
        QTest::newRow("fts syntax is text") << u"nazwa_klienta LIKE '%ab OR ŁÓDŹ%'"_s << 0;
        QTest::newRow("no match") << u"temat LIKE '%zzzz%'"_s << 0;
        QTest::newRow("both columns anded") << u"nazwa_klienta LIKE '%łódź%' and temat LIKE '%serw%'"_s << 1;
        // Rows 1 and 2 match by client, rows 4, 5 and 8 by subject. Narrowing by either text alone
        // would drop the rows that only the other one finds.
        QTest::newRow("or is not narrowed") << u"nazwa_klienta LIKE '%łódź%' or temat LIKE '%abc%'"_s << 5;
        QTest::newRow("or inside and") << u"(temat LIKE '%abc%') and (lp = 4 or lp = 8)"_s << 2;
        // Of ten rows two match and row 9 is NULL, which NOT leaves NULL, so seven remain.
        // Narrowing to the rows with the text would give the opposite set.
        QTest::newRow("not like") << u"not nazwa_klienta LIKE '%łódź%'"_s << 7;
        // Only rows 4 and 5 meet both parts, so eight remain. Row 9 is among them: its LIKE is
        // NULL, but lp < 8 is false, which makes the whole AND false and its negation true.
        QTest::newRow("not in front of and") << u"not (temat LIKE '%abc%' and lp < 8)"_s << 8;
        // Here the column supplies the pattern and the literal is the text, so looking up łódź in
        // the index would answer another question.
        QTest::newRow("column on the right") << u"'%łódź%' LIKE nazwa_klienta"_s << 0;
    }

    // The count is checked on the scan first, so a wrong fixture fails before the index is blamed.
    void findsWhatLikeFinds()
    {
        QFETCH(QString, where);
        QFETCH(int, rows);
        const QList<qint64> expected = scanned(where);
        if (rows >= 0)
            QCOMPARE(expected.size(), rows);
        QCOMPARE(found(where), expected);
    }

    /// With thousands of candidates the statement's own index may find fewer rows (a month of
    /// tasks), or give up part way (every month) for the candidates: the rows are the same.
    void manyCandidates_data()
    {
        QTest::addColumn<QString>("where");
        QTest::newRow("one month") << u"nazwa_klienta LIKE '%hand%' and z_dnia>=#2021-03-01# and z_dnia<=#2021-03-31#"_s;
        QTest::newRow("every month") << u"nazwa_klienta LIKE '%hand%' and z_dnia>=#2000-01-01# and z_dnia<=#2100-12-31#"_s;
        QTest::newRow("no period") << u"nazwa_klienta LIKE '%hand%'"_s;
        // Only i = 59975 is a multiple of 25 whose number starts with 5997, so a single row
        // matches among 60,000.
        QTest::newRow("rare text") << u"nazwa_klienta LIKE '%handel 5997%'"_s;
        QTest::newRow("rare text, every month") << u"nazwa_klienta LIKE '%ndel 599%' and z_dnia>=#2000-01-01# and z_dnia<=#2100-12-31#"_s;
        QTest::newRow("two narrowed texts") << u"nazwa_klienta LIKE '%hand%' and temat LIKE '%serwis%' and z_dnia>=#2022-01-01# and z_dnia<=#2022-06-30#"_s;
    }

    // The record set takes dates between # signs and SQLite takes them in quotes, so the scan gets
    // a converted copy: #2021-03-01# becomes '2021-03-01'. The condition itself stays unchanged
    // for found().
    void manyCandidates()
    {
        QFETCH(QString, where);
        // Every 25th row a candidate, dates over four years: a month holds about 1,250 of 60,000 rows.
        m_store->database().exec(
            u"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 60000) "
            u"INSERT INTO lista_zadan (nazwa_klienta, temat, z_dnia) "
            u"SELECT CASE i % 25 WHEN 0 THEN 'Handel ' || i ELSE 'Inny ' || i END, "
            u"CASE i % 3 WHEN 0 THEN 'Serwis' ELSE 'Montaż' END, date('2020-01-01', '+' || (i % 1460) || ' days') FROM n"_s);
        // The store keeps days as yyyy-MM-dd text, so SQLite compares the literals' text alike.
        const QList<qint64> expected = scanned(QString(where).replace(QRegularExpression(u"#([0-9-]+)#"_s), u"'\\1'"_s));
        QVERIFY(!expected.isEmpty());
        QCOMPARE(found(where), expected);
    }

    void clientsNip()
    {
        m_store->insert(u"klienci"_s, {{u"Pelna_nazwa"_s, u"Żabka"_s}, {u"Nip"_s, u"526-10-40-828"_s}});
        m_store->insert(u"klienci"_s, {{u"Pelna_nazwa"_s, u"ŻABKA Polska"_s}, {u"Nip"_s, u"7811767696"_s}});
        // The first condition finds both clients, the second only the number written with dashes,
        // the third only 7811767696, where each column has to match.
        for (const QString& where : {u"Pelna_nazwa LIKE '%żabka%'"_s, u"nip LIKE '%10-40%'"_s,
                                     u"pelna_nazwa LIKE '%ABK%' and nip LIKE '%767%'"_s}) {
            const QList<qint64> expected = scanned(where, u"klienci"_s);
            QVERIFY2(!expected.isEmpty(), qPrintable(where));
            QCOMPARE(found(where, u"klienci"_s), expected);
        }
    }

    void followsPosts()
    {
        const QString where = u"nazwa_klienta LIKE '%gdańsk%'"_s;
        // Each found() call opens a new record set, so it shows what the store holds after the
        // preceding post, not rows that were read earlier.
        QVERIFY(found(where).isEmpty());

        auto rs = openSet(u"select * from lista_zadan"_s);
        rs->append();
        rs->setFieldValue(u"nazwa_klienta"_s, u"GDAŃSK Port"_s);
        rs->post();
        const qint64 added = rs->fieldValue(u"lp"_s).toLongLong();
        QCOMPARE(found(where), QList<qint64>{added});

        // An edit of another column keeps the row findable; one of the searched text moves it.
        rs->edit();
        rs->setFieldValue(u"status"_s, u"Zakończone"_s);
        rs->post();
        QCOMPARE(found(where), QList<qint64>{added});
        rs->edit();
        rs->setFieldValue(u"nazwa_klienta"_s, u"Sopot"_s);
        rs->post();
        QVERIFY(found(where).isEmpty());
        QCOMPARE(found(u"nazwa_klienta LIKE '%SOPOT%'"_s), QList<qint64>{added});

        // Clearing the text must remove its index entry, and the next edit must add one to a row
        // that had NULL.
        rs->edit();
        rs->setFieldValue(u"nazwa_klienta"_s, QVariant());
        rs->post();
        QVERIFY(found(u"nazwa_klienta LIKE '%sopot%'"_s).isEmpty());
        rs->edit();
        rs->setFieldValue(u"nazwa_klienta"_s, u"Gdańsk"_s);
        rs->post();
        QCOMPARE(found(where), QList<qint64>{added});

        rs->deleteRecord();
        QVERIFY(found(where).isEmpty());
    }

    void foreignTriggerStopsIndexedWrites()
    {
        // A store whose schema holds a trigger this program did not make runs none of the file's
        // triggers that write the index: the write fails with a message and changes nothing.
        m_store->exec(u"CREATE TABLE zapisy (n INTEGER); "
                      u"CREATE TRIGGER obcy AFTER INSERT ON pracownicy BEGIN INSERT INTO zapisy VALUES (1); END"_s);
        // This connection is opened after the trigger was created, so it meets the foreign trigger
        // from its start.
        Connection connection;
        connection.setConnectionString(m_store->connectionString());
        auto rs = openSet(u"select * from lista_zadan where nazwa_klienta LIKE '%łódź%'"_s, &connection);
        const int before = m_store->count(u"lista_zadan"_s);
        rs->append();
        rs->setFieldValue(u"nazwa_klienta"_s, u"Łódź"_s);
        // Any exception other than DataError would leave the test as an error. The message has to
        // name the table, so the user can tell what was not saved.
        try {
            rs->post();
            QFAIL("the post should have failed");
        } catch (const DataError& e) {
            QVERIFY2(e.message().contains(u"lista_zadan"_s), qPrintable(e.message()));
        }
        // Drops the refused new row. The count and the search after it then show that neither the
        // table nor the index kept part of it.
        rs->cancel();
        QCOMPARE(m_store->count(u"lista_zadan"_s), before);
        QCOMPARE(found(u"nazwa_klienta LIKE '%łódź%'"_s), scanned(u"nazwa_klienta LIKE '%łódź%'"_s));
    }

    // These statements bypass the record sets, so only the store's own triggers can keep the index
    // in step. Row 1 gains przegląd and row 2, which had it, is deleted: one match remains.
    void followsDirectWrites()
    {
        m_store->exec(u"UPDATE lista_zadan SET temat = 'nowy przegląd' WHERE temat = 'Serwis kotła'"_s);
        m_store->exec(u"DELETE FROM lista_zadan WHERE nazwa_klienta = 'ŁÓDŹ HURT'"_s);
        for (const QString& where : {u"temat LIKE '%PRZEGLĄD%'"_s, u"temat LIKE '%kotła%'"_s,
                                     u"nazwa_klienta LIKE '%łódź%'"_s}) {
            QCOMPARE(found(where), scanned(where));
        }
        // A damaged index would show here; the search above relies on it.
        QCOMPARE(m_store->scalar(u"SELECT count(*) FROM lista_zadan_fts WHERE lista_zadan_fts MATCH 'temat : przegląd'"_s),
                 QVariant(qint64(1)));
        // The full-text table takes this insert as a command and adds no row. A corrupt index
        // makes it fail with an error.
        m_store->exec(u"INSERT INTO lista_zadan_fts (lista_zadan_fts) VALUES ('integrity-check')"_s);
    }
};

QTEST_GUILESS_MAIN(TestSearchIndex)
#include "tst_search_index.moc"
