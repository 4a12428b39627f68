// The record set behaves the same on the file store and on the server: every test function here
// runs once per engine (the global data table), against the same rows.
#include "data_error.h"
#include "dates.h"
#include "engine_fixture.h"

#include <QDateTime>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace tarn::data;

namespace {

// Compared whole with the text of the DataError that a refused post() throws, so a change of
// wording, spacing or punctuation in the library has to be made here as well.
const QString conflictMessage = u"Wiersz został zmieniony przez innego użytkownika; zmian nie zapisano. "
                                u"Anuluj zmiany, aby zobaczyć jego obecne wartości, i wprowadź je ponownie."_s;
const QString deletedMessage = u"Wiersz został usunięty przez innego użytkownika; zmian nie zapisano. "
                               u"Po anulowaniu zmian zniknie z listy."_s;

// Reads lp from each row, moving the set's own cursor, which ends past the last row. The statement
// behind the set must select lp, and a caller that needs a position afterwards has to set it
// again.
QList<qint64> keysOf(RecordSet& rs)
{
    QList<qint64> keys;
    for (rs.first(); !rs.eof(); rs.next())
        keys << rs.fieldValue(u"lp"_s).toLongLong();
    return keys;
}

} // namespace

// QObject has to stay the first base, because moc requires it. Each private slot with no _data
// suffix is a test, apart from init() and cleanup(), which Qt Test calls around each data row.
class TestRecordSetEngines : public QObject, private EngineFixture
{
    Q_OBJECT

private:
    // Tasks 1…6 and clients 1…3 that the statements below pick from.
    void addRows()
    {
        // The expected key lists count on these inserts running in this order into empty tables,
        // so that the tasks get keys 1 to 6 and the clients 1 to 3. Add new rows at the end of
        // their table and check every list that they could match.
        const auto day = [](int d) { return QDate(2023, 7, d); };
        const auto at = [](int d, int h) { return dates::wallClock(QDate(2023, 7, d), QTime(h, 0)); };
        insert(u"lista_zadan"_s, {{u"nazwa_klienta"_s, u"Łódź Serwis"_s}, {u"status"_s, u"Zakończone"_s},
                                  {u"z_dnia"_s, day(1)}, {u"dt"_s, at(5, 0)}, {u"id_klienta"_s, 2},
                                  {u"temat"_s, u"drzwi 50%"_s}});
        insert(u"lista_zadan"_s, {{u"nazwa_klienta"_s, u"lublin-bud"_s}, {u"status"_s, u"Oczekujące"_s},
                                  {u"z_dnia"_s, day(15)}, {u"dt"_s, at(5, 8)}, {u"id_klienta"_s, 1},
                                  {u"temat"_s, u"okno\\dach"_s}});
        insert(u"lista_zadan"_s, {{u"nazwa_klienta"_s, u"Ćma"_s}, {u"status"_s, u"W realizacji"_s},
                                  {u"z_dnia"_s, day(31)}, {u"dt"_s, at(31, 23)}, {u"id_klienta"_s, 3},
                                  {u"temat"_s, u"Żaluzje"_s}});
        // Status is in small letters where rows 1 and 6 have a capital, the date lies one day past
        // July, and dt is left Null.
        insert(u"lista_zadan"_s, {{u"nazwa_klienta"_s, u"cyprys"_s}, {u"status"_s, u"zakończone"_s},
                                  {u"z_dnia"_s, QDate(2023, 8, 1)}, {u"id_klienta"_s, 2}, {u"temat"_s, u"drzwi 50 cm"_s}});
        // The row for Null handling: name, client number, dt and subject are all missing, and the
        // date is one day before July.
        insert(u"lista_zadan"_s, {{u"status"_s, u"Oczekujące"_s}, {u"z_dnia"_s, QDate(2023, 6, 30)}});
        // Client 12 tells number from text: it begins with 1 for LIKE '1%', and as text it would
        // sort before 2.
        insert(u"lista_zadan"_s, {{u"nazwa_klienta"_s, u"ŁÓDŹ-TRANS"_s}, {u"status"_s, u"Zakończone"_s},
                                  {u"z_dnia"_s, day(10)}, {u"id_klienta"_s, 12}});
        insert(u"klienci"_s, {{u"Pelna_nazwa"_s, u"Żuraw"_s}, {u"Nip"_s, u"111"_s}, {u"Rabat"_s, 2.5}});
        insert(u"klienci"_s, {{u"Pelna_nazwa"_s, u"zabrze"_s}, {u"Nip"_s, u"222"_s}, {u"Rabat"_s, 10}});
        // Nip and Rabat stay Null; the last part of changeByAnotherPcIsRefused() needs the Null
        // Nip.
        insert(u"klienci"_s, {{u"Pelna_nazwa"_s, u"Zając"_s}});
    }

private slots:
    // Rows added here form the global table, so a test with its own _data function runs once for
    // each pair of engine and data row.
    void initTestCase_data() { addEngineRows(); }
    // Runs before each data row, and cleanup() runs after it even when the test failed. That is
    // why each test inserts its own rows and can expect keys to start from 1.
    void init() { setUpEngine(); }
    void cleanup() { tearDownEngine(); }

    void statementsMeanTheSame_data()
    {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QList<qint64>>("keys"); // in the order the set lists them
        const QString tasks = u"select * from lista_zadan where "_s;
        QTest::newRow("all, key order") << u"select * from lista_zadan"_s << QList<qint64>{1, 2, 3, 4, 5, 6};
        QTest::newRow("LIKE folds Polish capitals")
            << tasks + u"nazwa_klienta like '%łódź%'"_s << QList<qint64>{1, 6};
        // Row 5 has a Null name, for which neither LIKE nor NOT LIKE is true, so it is in neither
        // this list nor the one above.
        QTest::newRow("NOT LIKE leaves Null out") << tasks + u"nazwa_klienta not like '%ŁÓDŹ%'"_s
                                                   << QList<qint64>{2, 3, 4};
        // Ć takes two bytes in UTF-8, so an engine that matched bytes would miss "Ćma" here.
        QTest::newRow("LIKE underscore is one character") << tasks + u"nazwa_klienta like '_ma'"_s << QList<qint64>{3};
        // The C++ literal holds a single backslash. Were it an escape in LIKE, the pattern would
        // look for "od" and miss "okno\dach".
        QTest::newRow("backslash is a plain character") << tasks + u"temat like '%o\\d%'"_s << QList<qint64>{2};
        QTest::newRow("percent in the text is a wildcard") << tasks + u"temat like 'drzwi 50%'"_s
                                                            << QList<qint64>{1, 4};
        // The number is matched by its decimal text: 1 in row 2 and 12 in row 6 both begin with 1.
        QTest::newRow("LIKE against a number") << tasks + u"id_klienta like '1%'"_s << QList<qint64>{2, 6};
        QTest::newRow("LIKE against the key, unquoted") << tasks + u"lp like 3"_s << QList<qint64>{3};
        QTest::newRow("equal without regard to case") << tasks + u"status='ZAKOŃCZONE'"_s << QList<qint64>{1, 4, 6};
        // Equality ignores case but not accents, so "Łódź Serwis" is not found by its spelling in
        // plain letters.
        QTest::newRow("ó is not o") << tasks + u"nazwa_klienta='Lodz Serwis'"_s << QList<qint64>{};
        // Both ends belong to the period: rows 1 and 3 lie on 1 and 31 July, while rows 5 and 4
        // lie one day outside.
        QTest::newRow("period of days") << tasks + u"(z_dnia>=#2023-07-01#) and (z_dnia<=#2023-07-31#)"_s
                                        << QList<qint64>{1, 2, 3, 6};
        QTest::newRow("day literal in d.M.yyyy") << tasks + u"z_dnia=#15.7.2023#"_s << QList<qint64>{2};
        // The bare day stands for 00:00, so row 1 at midnight passes and row 2 at 8:00 on the same
        // day does not.
        QTest::newRow("date-time up to a day is up to its midnight") << tasks + u"dt<=#2023-07-05#"_s
                                                                     << QList<qint64>{1};
        // Rows 4, 5 and 6 have no dt, and a Null passes neither this comparison nor the one above.
        QTest::newRow("date-time from a day") << tasks + u"dt>=#2023-07-05#"_s << QList<qint64>{1, 2, 3};
        QTest::newRow("date-time literal with time") << tasks + u"dt=#2023-07-05 8:00#"_s << QList<qint64>{2};
        QTest::newRow("between dates") << tasks + u"z_dnia between #2023-07-10# and #2023-07-31#"_s
                                       << QList<qint64>{2, 3, 6};
        QTest::newRow("Null test") << tasks + u"nazwa_klienta is null"_s << QList<qint64>{5};
        // NOT leaves rows 2, 3 and 5; the parentheses then keep row 2 for client 1 and row 5 for
        // its Null client, and drop row 3 with client 3.
        QTest::newRow("NOT, OR and parentheses")
            << tasks + u"not (status='zakończone') and (id_klienta=1 or id_klienta is null)"_s << QList<qint64>{2, 5};
        // Compared as text, "12" would come before "2" and row 6 would be lost.
        QTest::newRow("numbers compare as numbers") << tasks + u"id_klienta > 2"_s << QList<qint64>{3, 6};
        QTest::newRow("number given as text") << tasks + u"id_klienta = '12'"_s << QList<qint64>{6};
        QTest::newRow("arithmetic") << tasks + u"id_klienta * 2 - 1 = 3"_s << QList<qint64>{1, 4};
        QTest::newRow("in list without regard to case") << tasks + u"status in ('oczekujące', 'W REALIZACJI')"_s
                                                        << QList<qint64>{2, 3, 5};
        // The condition holds for every row, so only the order is tested. Ć follows C and Ł
        // follows L: Null, cyprys, Ćma, lublin-bud, Łódź Serwis, ŁÓDŹ-TRANS.
        QTest::newRow("order by Polish alphabet, Null first")
            << tasks + u"lp > 0 order by nazwa_klienta"_s << QList<qint64>{5, 4, 3, 2, 1, 6};
        QTest::newRow("descending, Null last") << u"select * from lista_zadan order by nazwa_klienta desc"_s
                                               << QList<qint64>{6, 1, 2, 3, 4, 5};
        // "Zakończone" and "zakończone" must tie on the first key, so that the date alone orders
        // them: 1 August, 10 July, 1 July give rows 4, 6, 1.
        QTest::newRow("two keys, one descending") << u"select * from lista_zadan order by status, z_dnia desc"_s
                                                  << QList<qint64>{2, 5, 3, 4, 6, 1};
        // The column is selected as LP while keysOf() asks for lp, so field lookup in the set must
        // ignore case too.
        QTest::newRow("mixed-case names") << u"select LP, pelna_nazwa from KLIENCI where PELNA_NAZWA >= 'z' "
                                             u"order by Pelna_Nazwa"_s
                                          << QList<qint64>{2, 3, 1};
        QTest::newRow("bracketed names") << u"select * from [klienci] where [Rabat] > 2"_s << QList<qint64>{1, 2};
        QTest::newRow("decimal number") << u"select * from klienci where Rabat = 2.5"_s << QList<qint64>{1};
        QTest::newRow("text is text") << u"select * from klienci where Nip = 111"_s << QList<qint64>{1};
        // No row has this name; the check is that the doubled quote does not end the text early
        // and the statement opens without an error.
        QTest::newRow("quote doubled in a text") << tasks + u"nazwa_klienta = 'O''Brien'"_s << QList<qint64>{};
    }

    void statementsMeanTheSame()
    {
        QFETCH(QString, statement);
        QFETCH(QList<qint64>, keys);
        addRows();
        auto rs = openSet(statement);
        QCOMPARE(keysOf(*rs), keys);
    }

    /// LIKE folds letter by letter on both engines, whatever the letters around: the server's own
    /// lower case of a word (final sigma) does not decide what matches.
    void likeFoldsLetterByLetter_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<bool>("matches");
        // Lower-casing the whole word would end it in ς, which differs from the σ in the pattern.
        QTest::newRow("capital sigma at a word's end") << u"ΣΟΦΟΣ"_s << u"%σοφοσ%"_s << true;
        QTest::newRow("final sigma in the text") << u"σοφος"_s << u"ΣΟΦΟΣ"_s << true;
        QTest::newRow("final sigma in the pattern") << u"ΣΟΦΟΣ ΚΑΙ"_s << u"%σοφοσ κ%"_s << true;
        // The text has the micro sign U+00B5 and the pattern the Greek letter U+03BC, two code
        // points that look alike.
        QTest::newRow("micro sign is mu") << u"5 µm"_s << u"%μM"_s << true;
        QTest::newRow("long s is s") << u"ſtraſſe"_s << u"STRASSE"_s << true;
        QTest::newRow("Greek symbol forms") << u"ϐϑϕϖ"_s << u"ΒΘΦΠ"_s << true;
        QTest::newRow("Polish capitals") << u"ŻÓŁĆ GĘŚLĄ JAŹŃ"_s << u"żółć%jaźń"_s << true;
        QTest::newRow("Cherokee") << u"ᏣᎳᎩ"_s << u"ꮳꮃꭹ"_s << true;
        // Folding maps one letter to one letter, so ß cannot match the two letters ss.
        QTest::newRow("sharp s is not ss") << u"Straße"_s << u"strasse"_s << false;
        QTest::newRow("dotless i is not i") << u"ıi"_s << u"ii"_s << false;
        QTest::newRow("o is not ó") << u"Łodz"_s << u"łódź"_s << false;
        QTest::newRow("underscore is one letter however folded") << u"ΣΣ"_s << u"_σ"_s << true;
    }

    void likeFoldsLetterByLetter()
    {
        QFETCH(QString, text);
        QFETCH(QString, pattern);
        QFETCH(bool, matches);
        const qint64 lp = insert(u"lista_zadan"_s, {{u"nazwa_klienta"_s, text}});
        // Both markers are filled by one arg() call with two arguments. It replaces them in a
        // single pass, so a percent sign inside a pattern is not taken for another marker.
        const QString where = u"select * from lista_zadan where nazwa_klienta %1 '%2'"_s;
        QCOMPARE(keysOf(*openSet(where.arg(u"like"_s, pattern))), matches ? QList<qint64>{lp} : QList<qint64>{});
        // The text is not Null, so exactly one of LIKE and NOT LIKE must find the row.
        QCOMPARE(keysOf(*openSet(where.arg(u"not like"_s, pattern))), matches ? QList<qint64>{} : QList<qint64>{lp});
    }

    void unknownColumnIsNamed()
    {
        addRows();
        try {
            openSet(u"select * from klienci where nazwa_xyz = 1"_s);
            // Reached only if opening did not throw; QFAIL records the failure and leaves the
            // function.
            QFAIL("no error");
        } catch (const DataError& e) {
            QCOMPARE(e.message(), u"Brak kolumny „nazwa_xyz” w tabeli „klienci”."_s);
        }
    }

    void navigationAndLocate()
    {
        addRows();
        // By date the keys run 5, 1, 6, 2, 3, 4. Record numbers start at 1, so number 3 is key 6
        // and key 2 is number 4.
        auto rs = openSet(u"select * from lista_zadan order by z_dnia"_s);
        QCOMPARE(rs->recordCount(), 6);
        rs->first();
        QCOMPARE(rs->fieldValue(u"lp"_s), QVariant(qint64(5)));
        // Stepping back from the first row is what sets bof(); standing on that row is not tested
        // as enough.
        rs->prior();
        QVERIFY(rs->bof());
        rs->last();
        QCOMPARE(rs->fieldValue(u"lp"_s), QVariant(qint64(4)));
        rs->setRecNo(3);
        QCOMPARE(rs->fieldText(u"nazwa_klienta"_s), u"ŁÓDŹ-TRANS"_s);
        // The key is an integer, yet the text "2" has to find it.
        QVERIFY(rs->locate(u"lp"_s, u"2"_s));
        QCOMPARE(rs->recNo(), 4);
        // A search that finds nothing returns false and leaves the current row where it was.
        QVERIFY(!rs->locate(u"lp"_s, 99));
        QCOMPARE(rs->recNo(), 4);
        auto none = openSet(u"select * from lista_zadan where lp < 0"_s);
        QVERIFY(none->eof() && none->bof());
        // With no current row, reading a field gives Null instead of failing.
        QVERIFY(none->fieldValue(u"lp"_s).isNull());
    }

    void nullsAndDatesRoundTrip()
    {
        auto rs = openSet(u"select * from realizacje"_s);
        rs->append();
        // Polish clocks jumped from 2:00 to 3:00 that night, so 2:30 did not exist as local time.
        // A conversion through a time zone would shift it; the stored text must still say 02:30.
        rs->setFieldValue(u"dt"_s, dates::wallClock(QDate(2023, 3, 26), QTime(2, 30)));
        rs->setFieldValue(u"dt_1_s"_s, QDate(2024, 2, 29));
        rs->setFieldValue(u"pracownik_1"_s, u"Ąę Źż"_s);
        // Given as text, but the column is numeric, so the number 40 must be what is stored.
        rs->setFieldValue(u"ocena_1"_s, u"40"_s);
        rs->post();
        // The key is readable straight after post(), without reopening the set, and the checks
        // below use it to find the stored row.
        const qint64 lp = rs->fieldValue(u"lp"_s).toLongLong();
        QVERIFY(lp > 0);
        QCOMPARE(value(u"realizacje"_s, lp, u"dt"_s), QVariant(u"2023-03-26 02:30:00"_s));
        QCOMPARE(value(u"realizacje"_s, lp, u"dt_1_s"_s), QVariant(u"2024-02-29"_s));
        QCOMPARE(value(u"realizacje"_s, lp, u"ocena_1"_s), QVariant(qint64(40)));
        QVERIFY(value(u"realizacje"_s, lp, u"pracownik_2"_s).isNull());
        auto again = openSet(u"select * from realizacje"_s);
        QCOMPARE(again->fieldValue(u"dt_1_s"_s), QVariant(QDate(2024, 2, 29)));
        QCOMPARE(again->fieldValue(u"pracownik_1"_s), QVariant(u"Ąę Źż"_s));
        QVERIFY(again->fieldValue(u"dt_2_s"_s).isNull());
        // Setting a value back to Null is a change, and Null is what is stored.
        again->edit();
        again->setFieldValue(u"pracownik_1"_s, QVariant());
        again->post();
        QVERIFY(value(u"realizacje"_s, lp, u"pracownik_1"_s).isNull());
    }

    void postCancelDelete()
    {
        addRows();
        auto rs = openSet(u"select * from klienci"_s);
        rs->append();
        // A new row has no key until post() stores it; here it then becomes 4, after the three
        // clients.
        QVERIFY(rs->fieldValue(u"lp"_s).isNull());
        rs->setFieldValue(u"Pelna_nazwa"_s, u"Nowy"_s);
        // The decimal comma must be understood as 1.5, and the field name is matched although the
        // column is spelled Rabat.
        rs->setFieldValue(u"rabat"_s, u"1,5"_s);
        rs->post();
        QCOMPARE(rs->fieldValue(u"lp"_s), QVariant(qint64(4)));
        QCOMPARE(value(u"klienci"_s, 4, u"Rabat"_s), QVariant(1.5));

        rs->edit();
        rs->setFieldValue(u"Pelna_nazwa"_s, u"Zmieniony"_s);
        // Must bring back the posted value in the set, with the stored row untouched by the edit.
        rs->cancel();
        QCOMPARE(rs->fieldValue(u"Pelna_nazwa"_s), QVariant(u"Nowy"_s));
        QCOMPARE(value(u"klienci"_s, 4, u"Pelna_nazwa"_s), QVariant(u"Nowy"_s));

        rs->setRecNo(1);
        rs->deleteRecord();
        QCOMPARE(count(u"klienci"_s), 3);
        // After the delete the cursor stands on the row that followed, here key 2.
        QCOMPARE(rs->fieldValue(u"lp"_s), QVariant(qint64(2)));
    }

    void saveAndReloadKeepsThePosition()
    {
        addRows();
        auto rs = openSet(u"select * from lista_zadan order by nazwa_klienta"_s);
        // By name the keys run 5, 4, 3, 2, 1, 6, so this is key 2. The edit changes temat, which
        // is not the sort key, so the same record number still finds the row after reopening.
        rs->setRecNo(4);
        const QVariant lp = rs->fieldValue(u"lp"_s);
        rs->edit();
        rs->setFieldValue(u"temat"_s, u"po zmianie"_s);
        rs->post();
        const int recNo = rs->recNo();
        rs->close();
        m_connection->setConnected(false);
        m_connection->setConnected(true);
        rs->open();
        rs->setRecNo(recNo);
        QCOMPARE(rs->fieldValue(u"lp"_s), lp);
        QCOMPARE(rs->fieldValue(u"temat"_s), QVariant(u"po zmianie"_s));
        // A row another connection added shows after refresh; the current row stays by key.
        auto other = newConnection();
        // This set is declared after its connection and is therefore destroyed before it; keep
        // that order.
        auto theirs = openSet(u"select * from lista_zadan"_s, other.get());
        theirs->append();
        theirs->setFieldValue(u"nazwa_klienta"_s, u"Aaa"_s);
        theirs->post();
        // "Aaa" sorts second, right after the Null name, and pushes key 2 from record 4 to 5.
        // Holding the record number instead of the key would land on another row.
        rs->refresh();
        QCOMPARE(rs->recordCount(), 7);
        QCOMPARE(rs->fieldValue(u"lp"_s), lp);
    }

    void changeByAnotherPcIsRefused_data()
    {
        QTest::addColumn<bool>("deleted");
        QTest::addColumn<QString>("theirValue");
        QTest::newRow("changed") << false << u"Inna"_s;
        // The Polish order calls the two texts equal; a change of case is still a change.
        QTest::newRow("changed in case only") << false << u"ŻURAW"_s;
        QTest::newRow("deleted") << true << QString();
    }

    void changeByAnotherPcIsRefused()
    {
        QFETCH(bool, deleted);
        QFETCH(QString, theirValue);
        addRows();
        auto mine = openSet(u"select * from klienci"_s);
        auto other = newConnection();
        // Both sets are opened before either one writes, so both hold the same original values of
        // client 1.
        auto theirs = openSet(u"select * from klienci"_s, other.get());
        mine->edit();
        mine->setFieldValue(u"Pelna_nazwa"_s, u"Moja"_s);
        if (deleted) {
            theirs->deleteRecord();
        } else {
            theirs->edit();
            theirs->setFieldValue(u"Pelna_nazwa"_s, theirValue);
            theirs->post();
        }
        try {
            mine->post();
            QFAIL("the other change was overwritten");
        } catch (const DataError& e) {
            QCOMPARE(e.message(), deleted ? deletedMessage : conflictMessage);
        }
        // A refused post() must leave the edit open with the typed value still in it, so the
        // user's work is not lost.
        QVERIFY(mine->isEditing());
        QCOMPARE(mine->fieldValue(u"Pelna_nazwa"_s), QVariant(u"Moja"_s));
        if (!deleted)
            QCOMPARE(value(u"klienci"_s, 1, u"Pelna_nazwa"_s), QVariant(theirValue));
        // A Null that another PC filled in is a change too.
        if (!deleted) {
            // The refused edit is still pending and has to be dropped before the cursor moves to
            // another row.
            mine->cancel();
            mine->setRecNo(3);
            theirs->setRecNo(3);
            mine->edit();
            mine->setFieldValue(u"Nip"_s, u"1"_s);
            // Both edits start while Nip is Null and theirs is posted first, so the stored "2"
            // must survive and the later "1" must be refused.
            theirs->edit();
            theirs->setFieldValue(u"Nip"_s, u"2"_s);
            theirs->post();
            QVERIFY_THROWS_EXCEPTION(DataError, mine->post());
            QCOMPARE(value(u"klienci"_s, 3, u"Nip"_s), QVariant(u"2"_s));
        }
    }
};

// Supplies main() for this class. Since a class with Q_OBJECT is defined in a .cpp file, the moc
// output has to be included below it.
QTEST_MAIN(TestRecordSetEngines)
#include "tst_record_set_engines.moc"
