// The date texts: what the store holds, the #…# literals, typed dates and the shown form, and
// readings that go through the store and back unchanged, also across the clock changes of the
// Warsaw time zone the whole suite runs in.
#include "dates.h"
#include "record_set.h"
#include "statement_translator.h"
#include "record_set_fixture.h"
#include "value_text.h"

#include <QCoreApplication>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace tarn::data;

// Private inheritance from the fixture brings in m_store and openSet, which the round trip at the
// end uses. The tests come in pairs: a _data function fills a table, and the function of the same
// name runs once for each of its rows.
class TestDates : public QObject, private RecordSetFixture
{
    Q_OBJECT

private slots:
    // Qt Test calls this before every data row, not once per function. The round trip counts on
    // it, since each of its rows inserts tasks under the fixed keys 1 and 2.
    void init() { setUpStore(); }
    void cleanup() { tearDownStore(); }

    void zoneHasClockChanges()
    {
        // Without a zone that skips an hour the cases below would prove nothing.
        const QDateTime local(QDate(2023, 3, 26), QTime(2, 30));
        // Warsaw clocks jumped from 2:00 to 3:00 that night, so 2:30 never happened there. A
        // QDateTime in local time then either is invalid or moves to another hour, and both are
        // accepted. In a zone such as UTC the reading stays 2:30 and the test fails here.
        QVERIFY2(!local.isValid() || local.time() != QTime(2, 30), "the test needs TZ=Europe/Warsaw");
    }

    void readsTexts_data()
    {
        QTest::addColumn<QString>("text");
        // The letters are looked up one by one, so their order within the text has no meaning.
        QTest::addColumn<QString>("readers"); // L literal, S stored, T typed: these accept it, the others refuse
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QTime>("time");

        const QDate july1(2023, 7, 1);
        const QTime midnight(0, 0);
        QTest::newRow("iso") << u"2023-07-01"_s << u"LST"_s << july1 << midnight;
        QTest::newRow("iso short parts") << u"2023-7-1"_s << u"LST"_s << july1 << midnight;
        // Dots put the day first. The stored reader refuses this form, so it must not turn up in
        // the store.
        QTest::newRow("dotted") << u"01.07.2023"_s << u"LT"_s << july1 << midnight;
        // Slashes put the month first, so this is 1 July and not 7 January. Only a literal may be
        // written this way; a typed date with slashes is refused.
        QTest::newRow("month first") << u"7/1/2023"_s << u"L"_s << july1 << midnight;
        QTest::newRow("padded by spaces") << u" 2023-07-01 "_s << u"LST"_s << july1 << midnight;
        QTest::newRow("iso with minutes") << u"2023-07-31 13:05"_s << u"LST"_s << QDate(2023, 7, 31) << QTime(13, 5);
        QTest::newRow("dotted with seconds")
            << u"31.07.2023 0:00:01"_s << u"LT"_s << QDate(2023, 7, 31) << QTime(0, 0, 1);
        QTest::newRow("month first with seconds")
            << u"12/31/2023 23:59:59"_s << u"L"_s << QDate(2023, 12, 31) << QTime(23, 59, 59);
        // Here the literal is the stricter one: it takes a space before the time but no T.
        QTest::newRow("T separator") << u"2023-07-01T12:00"_s << u"ST"_s << july1 << QTime(12, 0);
        // The fraction is read as a part of a second, so .5 becomes 500 milliseconds and not 5.
        QTest::newRow("fraction of a second") << u"2023-07-01 12:00:00.5"_s << u"ST"_s << july1 << QTime(12, 0, 0, 500);
        QTest::newRow("leap day") << u"2024-02-29"_s << u"LST"_s << QDate(2024, 2, 29) << midnight;
        // A reader that built a local-time value would lose or shift this hour. The date and time
        // must come back exactly as written.
        QTest::newRow("hour skipped by summer time")
            << u"2023-03-26 2:30"_s << u"LST"_s << QDate(2023, 3, 26) << QTime(2, 30);
        QTest::newRow("hour repeated in autumn")
            << u"2023-10-29 02:30:00"_s << u"LST"_s << QDate(2023, 10, 29) << QTime(2, 30);
        QTest::newRow("1899") << u"1899-12-30"_s << u"LST"_s << QDate(1899, 12, 30) << midnight;
        QTest::newRow("9999") << u"9999-12-31 23:59:59"_s << u"LST"_s << QDate(9999, 12, 31) << QTime(23, 59, 59);

        // A null text contains no letter, so every row that uses it expects all three readers to
        // refuse.
        const QString none;
        QTest::newRow("empty") << QString() << none << QDate() << QTime();
        QTest::newRow("30 February") << u"2023-02-30"_s << none << QDate() << QTime();
        // 2023 does not divide by 4, while the accepted leap day above is of 2024.
        QTest::newRow("29 February, no leap year") << u"29.02.2023"_s << none << QDate() << QTime();
        QTest::newRow("month 13") << u"2023-13-01"_s << none << QDate() << QTime();
        // With slashes the first number is the month, and 31 is none. The reader must refuse it,
        // not swap the two numbers until they fit.
        QTest::newRow("day and month swapped") << u"31/7/2023"_s << none << QDate() << QTime();
        QTest::newRow("two-digit year") << u"23-07-01"_s << none << QDate() << QTime();
        QTest::newRow("slashes in iso order") << u"2023/07/01"_s << none << QDate() << QTime();
        QTest::newRow("T after a dotted day") << u"01.07.2023T12:00"_s << none << QDate() << QTime();
        QTest::newRow("hour only") << u"2023-07-01 12"_s << none << QDate() << QTime();
        QTest::newRow("hour 24") << u"2023-07-01 24:00"_s << none << QDate() << QTime();
        QTest::newRow("minute 60") << u"2023-07-01 12:60"_s << none << QDate() << QTime();
        QTest::newRow("second 60") << u"2023-07-01 12:00:60"_s << none << QDate() << QTime();
        QTest::newRow("time alone") << u"12:00"_s << none << QDate() << QTime();
        QTest::newRow("words") << u"jutro"_s << none << QDate() << QTime();
    }

    void readsTexts()
    {
        QFETCH(QString, text);
        QFETCH(QString, readers);
        QFETCH(QDate, date);
        QFETCH(QTime, time);
        // All three readers run on the same text, each result paired with the letter that stands
        // for its reader in the table.
        const std::pair<QChar, std::optional<QDateTime>> read[] = {
            {u'L', dates::fromLiteral(text)}, {u'S', dates::fromStored(text)}, {u'T', dates::fromTyped(text)}};
        for (const auto& [reader, reading] : read) {
            if (!readers.contains(reader)) {
                // A failed check leaves the whole function, so the letter in the message is what
                // tells which reader was wrong.
                QVERIFY2(!reading, qPrintable(u"%1 accepted it"_s.arg(reader)));
                continue;
            }
            // This has to come before the comparisons, which look inside the optional.
            QVERIFY2(reading, qPrintable(u"%1 refused it"_s.arg(reader)));
            // Date and time are compared apart because comparing two QDateTime values compares
            // moments, which would bring the time zone into it.
            QCOMPARE(reading->date(), date);
            QCOMPARE(reading->time(), time);
        }
    }

    // The two forms differ in one point: the stored text has seconds whenever there is a time, and
    // the shown text drops them when they are zero. Both leave out the time at midnight.
    void writesTexts_data()
    {
        QTest::addColumn<QDateTime>("reading");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown");

        const QDate day(2023, 7, 5);
        QTest::newRow("midnight is the bare day") << dates::wallClock(day) << u"2023-07-05"_s << u"2023-07-05"_s;
        // Milliseconds are not written, and what remains is 0:00:00, so the text is the bare day
        // and not a day with a zero time.
        QTest::newRow("a fraction past midnight")
            << dates::wallClock(day, QTime(0, 0, 0, 250)) << u"2023-07-05"_s << u"2023-07-05"_s;
        QTest::newRow("with seconds") << dates::wallClock(day, QTime(8, 9, 10)) << u"2023-07-05 08:09:10"_s
                                      << u"2023-07-05 08:09:10"_s;
        QTest::newRow("whole minute shown without seconds")
            << dates::wallClock(day, QTime(8, 9)) << u"2023-07-05 08:09:00"_s << u"2023-07-05 08:09"_s;
        QTest::newRow("hour skipped by summer time")
            << dates::wallClock(QDate(2023, 3, 26), QTime(2, 30)) << u"2023-03-26 02:30:00"_s << u"2023-03-26 02:30"_s;
        // The clock's "now" is a local-time value; only its wall-clock reading counts.
        QTest::newRow("local value in the repeated hour")
            << QDateTime(QDate(2023, 10, 29), QTime(2, 30)) << u"2023-10-29 02:30:00"_s << u"2023-10-29 02:30"_s;
        QTest::newRow("1899") << dates::wallClock(QDate(1899, 12, 30)) << u"1899-12-30"_s << u"1899-12-30"_s;
        QTest::newRow("9999") << dates::wallClock(QDate(9999, 12, 31), QTime(23, 59, 59)) << u"9999-12-31 23:59:59"_s
                              << u"9999-12-31 23:59:59"_s;
        // An invalid reading is written as an empty text in both forms, with no error.
        QTest::newRow("invalid") << QDateTime() << QString() << QString();
    }

    void writesTexts()
    {
        QFETCH(QDateTime, reading);
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        QCOMPARE(dates::storedText(reading), stored);
        QCOMPARE(dates::displayText(reading), shown);
        // The general value formatter has to agree with the one for dates, or the same reading
        // would look different depending on which of them a caller uses.
        QCOMPARE(values::displayText(reading), shown);
        if (!reading.isValid())
            return;
        // What is shown is typed back as the same reading, to the second.
        const auto typed = dates::fromTyped(shown);
        // The optional is looked into on the next line, so an unreadable text must stop the test
        // here.
        QVERIFY(typed);
        // Stored texts are compared, not the readings themselves: the row with 250 milliseconds
        // comes back without them, and both sides are still 2023-07-05.
        QCOMPARE(dates::storedText(*typed), stored);
    }

    void daysForStatementsAndWindows_data()
    {
        QTest::addColumn<QDate>("day");
        QTest::addColumn<QString>("text");
        QTest::newRow("first of the month") << QDate(2023, 7, 1) << u"2023-07-01"_s;
        QTest::newRow("leap day") << QDate(2024, 2, 29) << u"2024-02-29"_s;
        QTest::newRow("1899") << QDate(1899, 12, 30) << u"1899-12-30"_s;
        QTest::newRow("9999") << QDate(9999, 12, 31) << u"9999-12-31"_s;
    }

    // Bare days have several writers, and all must give the same text, as it is used in
    // statements, in the store and on screen.
    void daysForStatementsAndWindows()
    {
        QFETCH(QDate, day);
        QFETCH(QString, text);
        QCOMPARE(dates::shortDate(day), text);
        QCOMPARE(dates::literal(day), u'#' + text + u'#');
        QCOMPARE(dates::storedText(day), text);
        QCOMPARE(values::displayText(day), text);
        // The format itself is checked too, so that code handing it to Qt gets the same text as
        // shortDate.
        QCOMPARE(day.toString(dates::shortDateFormat()), text);
        // The literal reaches the store as the stored text of the same day.
        const SelectStatement st = translateStatement(u"select * from oferty where (z_dnia>="_s + dates::literal(day) +
                                                      u") and (z_dnia<=#"_s + dates::shortDate(day) + u"#)"_s);
        // Both literals leave the condition and become bound values, in the order they stood in
        // it. The second is put together by hand from # and shortDate, and must give the same as
        // literal().
        QCOMPARE(st.whereBinds, QVariantList({text, text}));
    }

    void roundTripsThroughTheStore_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("stored");  // as the store holds it
        QTest::addColumn<QString>("literal"); // a window's #…# text that selects the row
        QTest::addColumn<QString>("shown");

        QTest::newRow("midnight") << u"dt"_s << u"2023-07-05"_s << u"2023-07-05"_s << u"2023-07-05"_s;
        // The literal is written differently from the stored text on purpose: 5.07.2023 8:09:10
        // has to be brought to 2023-07-05 08:09:10 before the store can find the row by comparing.
        QTest::newRow("with seconds") << u"dt"_s << u"2023-07-05 08:09:10"_s << u"5.07.2023 8:09:10"_s
                                      << u"2023-07-05 08:09:10"_s;
        QTest::newRow("whole minute") << u"dt"_s << u"2023-07-05 08:09:00"_s << u"7/5/2023 8:09"_s
                                      << u"2023-07-05 08:09"_s;
        QTest::newRow("hour skipped by summer time")
            << u"dt"_s << u"2023-03-26 02:30:00"_s << u"26.03.2023 2:30"_s << u"2023-03-26 02:30"_s;
        QTest::newRow("hour repeated in autumn")
            << u"dt"_s << u"2023-10-29 02:30:00"_s << u"2023-10-29 02:30"_s << u"2023-10-29 02:30"_s;
        QTest::newRow("leap day") << u"z_dnia"_s << u"2024-02-29"_s << u"29.02.2024"_s << u"2024-02-29"_s;
        QTest::newRow("1899") << u"z_dnia"_s << u"1899-12-30"_s << u"1899-12-30"_s << u"1899-12-30"_s;
        QTest::newRow("9999") << u"z_dnia"_s << u"9999-12-31"_s << u"12/31/9999"_s << u"9999-12-31"_s;
        QTest::newRow("9999, last second")
            << u"dt"_s << u"9999-12-31 23:59:59"_s << u"9999-12-31 23:59:59"_s << u"9999-12-31 23:59:59"_s;
    }

    void roundTripsThroughTheStore()
    {
        QFETCH(QString, column);
        QFETCH(QString, stored);
        QFETCH(QString, literal);
        QFETCH(QString, shown);
        // The second row is a decoy dated 2000-01-01. Without it a condition that was ignored
        // would still give one record.
        m_store->exec(u"INSERT INTO lista_zadan (lp, %1) VALUES (1, '%2'), (2, '2000-01-01')"_s.arg(column, stored));

        auto rs = openSet(u"select * from lista_zadan where (%1=#%2#)"_s.arg(column, literal));
        QCOMPARE(rs->recordCount(), 1);
        const QVariant value = rs->fieldValue(column);
        QCOMPARE(rs->fieldText(column), shown);

        // The value as read, and the text as shown and typed back, are stored as they were.
        auto all = openSet(u"select * from lista_zadan"_s);
        // Two ways back into the store are tried: the value as the record set returned it, and the
        // shown text as a user would type it. For the whole minute, 2023-07-05 08:09 must be
        // stored with :00 added again.
        for (const QVariant& written : {value, QVariant(shown)}) {
            all->append();
            all->setFieldValue(column, written);
            all->post();
            // The store is asked directly, past the record set, so that the raw text is compared.
            // The highest lp is taken to be the row just posted.
            QCOMPARE(m_store->scalar(
                         u"SELECT %1 FROM lista_zadan WHERE lp = (SELECT max(lp) FROM lista_zadan)"_s.arg(column)),
                     QVariant(stored));
        }
    }
};

// Written out by hand because the QTEST macros create the application object before any code of
// the test can run.
int main(int argc, char** argv)
{
    // Before anything reads the local time zone: the cases need one with clock changes.
    qputenv("TZ", "Europe/Warsaw");
    QCoreApplication app(argc, argv);
    TestDates test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_dates.moc"
