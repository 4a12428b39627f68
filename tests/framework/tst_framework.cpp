/*
 * Checks the SQL text composed for the search windows, the first and last day of a session's
 * month, and the layout that builds controls from a table of rows. Statements are compared as
 * whole strings and never run, so every blank and bracket in the expected text counts. A search by
 * Lp puts bare digits into the statement, which is why texts other than whole numbers must throw,
 * while name searches quote the text. The layout tests check the controls that build makes, both
 * by name and through bound pointers, and then how they follow a resize.
 */
#include "action_controls.h"
#include "data_error.h"
#include "form_layout.h"
#include "session.h"
#include "statements.h"

#include <QtTest>

using namespace Qt::StringLiterals;
using namespace tarn::framework;

// Qt Test runs each slot once for every row that the slot of the same name ending in _data adds; a
// slot without such a partner runs once.
class TestFramework : public QObject
{
    Q_OBJECT

private slots:
    void statementTexts_data();
    void statementTexts();
    void unmatchedSearchByKeepsTheStatement();
    void refusedSearchTexts_data();
    void refusedSearchTexts();
    void month_data();
    void month();
    void anchorsFollowTheClientArea();
    void tableFillsTheBoundMembers();
};

void TestFramework::statementTexts_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("by");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    // The period condition shared by the task and offer rows; both bounds are inclusive, so the
    // first and the last day of July count.
    const QString jul = u"(z_dnia>=#2023-07-01#) and (z_dnia<=#2023-07-31#)"_s;
    QTest::newRow("tasks, no text") << u"tasks"_s << u"Lp"_s << QString()
                                    << u"select * from lista_zadan where "_s + jul;
    // The number goes in without quotes although the operator is LIKE, and the search condition
    // comes before the period.
    QTest::newRow("tasks, Lp 12 (July 2023)")
        << u"tasks"_s << u"Lp"_s << u"12"_s
        << u"select * from lista_zadan where (lp LIKE 12) and (z_dnia>=#2023-07-01#) and (z_dnia<=#2023-07-31#)"_s;
    // The two blanks before LIKE belong to the expected text; the comparison is exact.
    QTest::newRow("tasks, Klient") << u"tasks"_s << u"Klient"_s << u"Kowal"_s
                                   << u"select * from lista_zadan where nazwa_klienta  LIKE '%Kowal%' and "_s + jul;
    QTest::newRow("tasks, Temat") << u"tasks"_s << u"Temat"_s << u"dach"_s
                                  << u"select * from lista_zadan where Temat  LIKE '%dach%' and "_s + jul;
    // A quote in the text is doubled, so O'Brien becomes O''Brien and does not end the SQL literal
    // early.
    QTest::newRow("tasks, Klient with a quote")
        << u"tasks"_s << u"Klient"_s << u"O'Brien"_s
        << u"select * from lista_zadan where nazwa_klienta  LIKE '%O''Brien%' and "_s + jul;
    // With its quote doubled, the whole text stays inside the LIKE literal and the delete is only
    // something to search for.
    QTest::newRow("tasks, statement end in the text")
        << u"tasks"_s << u"Temat"_s << u"x'; delete from lista_zadan; --"_s
        << u"select * from lista_zadan where Temat  LIKE '%x''; delete from lista_zadan; --%' and "_s + jul;
    QTest::newRow("offers, no text") << u"offers"_s << u"Temat"_s << QString()
                                     << u"select * from oferty where "_s + jul;
    // Offers compare Lp with =, where tasks and clients use LIKE.
    QTest::newRow("offers, Lp") << u"offers"_s << u"Lp"_s << u"7"_s
                                << u"select * from oferty where (lp =7) and "_s + jul;
    QTest::newRow("offers, Klient") << u"offers"_s << u"Klient"_s << u"Nowak"_s
                                    << u"select * from oferty where (nazwa_klienta  LIKE '%Nowak%')and "_s + jul;
    QTest::newRow("offers, Temat") << u"offers"_s << u"Temat"_s << u"O'Neil"_s
                                   << u"select * from oferty where (Temat_oferty  LIKE '%O''Neil%')and "_s + jul;
    // Clients have no period, so an empty text leaves no where clause at all.
    QTest::newRow("clients, no text") << u"clients"_s << u"NIP"_s << QString() << u"select * from Klienci"_s;
    QTest::newRow("clients, Lp") << u"clients"_s << u"Lp"_s << u"3"_s << u"select * from Klienci where lp LIKE 3"_s;
    QTest::newRow("clients, Pełna nazwa")
        << u"clients"_s << u"Pełna nazwa"_s << u"Żuk"_s << u"select * from Klienci where pelna_nazwa LIKE '%Żuk%'"_s;
    QTest::newRow("clients, NIP") << u"clients"_s << u"NIP"_s << u"521"_s
                                  << u"select * from Klienci where nip LIKE '%521%'"_s;
    // Dictionaries have no search-by; the text column carries the group name instead, matched
    // exactly and without wildcards.
    QTest::newRow("dictionaries, Jm") << u"dictionaries"_s << QString() << u"Jm"_s
                                      << u"select * from Slowniki where grupa='Jm' order by grupa,nazwa"_s;
    QTest::newRow("dictionaries, Komórka zakładowa")
        << u"dictionaries"_s << QString() << u"Komórka zakładowa"_s
        << u"select * from Slowniki where grupa='Komórka zakładowa' order by grupa,nazwa"_s;
}

void TestFramework::statementTexts()
{
    QFETCH(QString, window);
    QFETCH(QString, by);
    QFETCH(QString, text);
    QFETCH(QString, expected);
    // The bounds pass through periodText, so its date format is checked along with the statements.
    const QString from = periodText(QDate(2023, 7, 1));
    const QString to = periodText(QDate(2023, 7, 31));
    std::optional<QString> got;
    if (window == u"tasks"_s)
        got = taskRegisterStatement(by, text, from, to);
    else if (window == u"offers"_s)
        got = offersStatement(by, text, from, to);
    else if (window == u"clients"_s)
        got = clientsStatement(by, text);
    else
        got = dictionaryStatement(text);
    // The composers can return no statement, so this has to hold before the result is
    // dereferenced.
    QVERIFY(got.has_value());
    QCOMPARE(*got, expected);
}

// The names are matched with regard to case: lp is not Lp, and Nip is not NIP.
void TestFramework::unmatchedSearchByKeepsTheStatement()
{
    // A typed search-by text that is none of the items composes nothing; an empty text always does.
    QVERIFY(!taskRegisterStatement(u"lp"_s, u"1"_s, u"a"_s, u"b"_s));
    QVERIFY(!offersStatement(u"Numer"_s, u"1"_s, u"a"_s, u"b"_s));
    QVERIFY(!clientsStatement(u"Nip"_s, u"1"_s));
    QVERIFY(taskRegisterStatement(u"lp"_s, QString(), u"a"_s, u"b"_s));
}

void TestFramework::refusedSearchTexts_data()
{
    // Each text holds something besides digits. A blank or a fraction is refused as firmly as a
    // second statement, and 1% would turn the LIKE on lp into a prefix search.
    QTest::addColumn<QString>("text");
    QTest::newRow("letters") << u"abc"_s;
    QTest::newRow("a second statement") << u"1; delete from lista_zadan"_s;
    QTest::newRow("blank around") << u" 12"_s;
    QTest::newRow("wildcard") << u"1%"_s;
    QTest::newRow("fraction") << u"1.5"_s;
}

void TestFramework::refusedSearchTexts()
{
    QFETCH(QString, text);
    // The unary plus turns each captureless lambda into a plain function pointer; without it the
    // three would have different types and could not share one list.
    for (auto compose : {+[](const QString& t) { taskRegisterStatement(u"Lp"_s, t, u"a"_s, u"b"_s); },
                         +[](const QString& t) { offersStatement(u"Lp"_s, t, u"a"_s, u"b"_s); },
                         +[](const QString& t) { clientsStatement(u"Lp"_s, t); }}) {
        try {
            compose(text);
            QFAIL("a text that is not a whole number was accepted");
        } catch (const tarn::data::DataError& e) {
            // The message has to quote the refused text, blanks included.
            QVERIFY(e.message().contains(text));
        }
    }
}

void TestFramework::month_data()
{
    QTest::addColumn<QDate>("start");
    QTest::addColumn<QDate>("first");
    QTest::addColumn<QDate>("last");
    QTest::newRow("July 2023") << QDate(2023, 7, 8) << QDate(2023, 7, 1) << QDate(2023, 7, 31);
    // A start on the last day itself: 2024 is a leap year, so the month ends on the 29th.
    QTest::newRow("February, leap year") << QDate(2024, 2, 29) << QDate(2024, 2, 1) << QDate(2024, 2, 29);
    // The end of December must be found without slipping into the next year.
    QTest::newRow("December") << QDate(2023, 12, 31) << QDate(2023, 12, 1) << QDate(2023, 12, 31);
    // A year below 1000 has to survive the way through yearText and back into a date.
    QTest::newRow("year 999") << QDate(999, 4, 2) << QDate(999, 4, 1) << QDate(999, 4, 30);
}

void TestFramework::month()
{
    QFETCH(QDate, start);
    QFETCH(QDate, first);
    QFETCH(QDate, last);
    // monthOf takes texts, so the start day goes in through the session, which checks that its
    // texts are ones monthOf can read.
    tarn::session::Session session;
    session.today = start;
    const Month m = monthOf(session.yearText(), session.monthText());
    QCOMPARE(m.first, first);
    QCOMPARE(m.last, last);
    // Month 13 must throw and not roll over into January 2024.
    QVERIFY_THROWS_EXCEPTION(tarn::data::DataError, monthOf(u"2023"_s, u"13"_s));
}

void TestFramework::anchorsFollowTheClientArea()
{
    QWidget client;
    // The positions below are meant for a client area of 400 by 300; anchors apply the difference
    // between that and the actual size.
    FormLayout form(&client, {400, 300}, client.font());
    form.build({
        {.name = u"grid"_s, .kind = Kind::Label, .at = {2, 40, 396, 150}, .anchors = kAllSides},
        {.name = u"bottom"_s, .kind = Kind::Label, .at = {3, 270, 22, 22}, .anchors = kBottomLeft},
        {.name = u"top"_s, .kind = Kind::Label, .at = {10, 5, 50, 20}},
        {.name = u"right"_s, .kind = Kind::Label, .at = {350, 5, 40, 20}, .anchors = Top | Right},
    });
    // Qt holds back the resize event of a hidden widget until it is shown, so the client is shown
    // before it is resized.
    client.show();
    client.resize(600, 500);
    // The client grows by 200 each way. Anchored on all sides, the grid keeps its corner and
    // stretches: 396 + 200 = 596 wide and 150 + 200 = 350 high.
    QCOMPARE(form.widget(u"grid"_s)->geometry(), QRect(2, 40, 596, 350));
    // Anchored at the bottom and left, the label moves down, 270 + 200 = 470, and keeps its size.
    QCOMPARE(form.widget(u"bottom"_s)->geometry(), QRect(3, 470, 22, 22));
    // A row without anchors stays at the top left, unchanged.
    QCOMPARE(form.widget(u"top"_s)->geometry(), QRect(10, 5, 50, 20));
    // Anchored at the top and right, it moves sideways, 350 + 200 = 550, without growing.
    QCOMPARE(form.widget(u"right"_s)->geometry(), QRect(550, 5, 40, 20));
    QCOMPARE(form.widget(u"grid"_s)->objectName(), u"grid"_s);
}

void TestFramework::tableFillsTheBoundMembers()
{
    QWidget client;
    FormLayout form(&client, {400, 300}, client.font());
    // The pointers start as null, so a control that build fails to bind shows up as a mismatch
    // with the widget found by name.
    SpeedButton* confirm = nullptr;
    QLabel* caption = nullptr;
    QWidget* anyKind = nullptr; // a base class takes any control
    // bind holds the address of a pointer, through which build hands over the control it made; a
    // row may also leave it out, as Label2 does.
    form.build({
        {.name = u"Label1"_s, .bind = &caption, .kind = Kind::Label, .caption = u"Grupa"_s},
        {.name = u"Label2"_s, .kind = Kind::Label},
        {.name = u"SpeedButton4"_s, .bind = &confirm, .kind = Kind::SpeedButton, .caption = u"Zatwierdź"_s},
        {.name = u"StaticText1"_s, .bind = &anyKind, .kind = Kind::StaticText},
    });
    QCOMPARE(confirm, form.widget(u"SpeedButton4"_s));
    QCOMPARE(confirm->objectName(), u"SpeedButton4"_s);
    QCOMPARE(confirm->text(), u"Zatwierdź"_s);
    QCOMPARE(caption, form.widget(u"Label1"_s));
    QCOMPARE(anyKind, form.widget(u"StaticText1"_s));
}

QTEST_MAIN(TestFramework)
#include "tst_framework.moc"
