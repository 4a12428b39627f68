/*
 * Drives the offers window through simulated keys and clicks and checks three things afterwards:
 * the window's record set, the rows in the fixture's store, and the focus or edit state. A test
 * seeds the store before it opens the window, because opening runs the first query. The seeded
 * offers are picked so that row counts tell the statements apart: 3 rows mean the plain list, 2
 * the July period, 1 a narrower search. Store rows are addressed by insertion number, so the order
 * of the seeding calls matters to the expected values.
 */
#include "db_combo_box.h"
#include "db_edit.h"
#include "db_grid.h"
#include "db_lookup_combo_box.h"
#include "db_rich_edit.h"
#include "db_text.h"
#include "filter_controls.h"
#include "offers_window.h"
#include "client_pick.h"
#include "session.h"
#include "window_fixture.h"
#include "window_numbers.h"

#include <QTabWidget>
#include <QtTest>

using namespace Qt::StringLiterals;
namespace s = tarn::session;
using namespace tarn::windows;

// One fixture serves the whole class, and init() and cleanup() set it up and tear it down around
// each test run. A test can therefore count on a store holding only what it inserted itself, with
// numbers starting again at 1.
class TestOffersWindow : public QObject
{
    Q_OBJECT
    WindowFixture f;

    void seedOffers()
    {
        // Offers 1 and 2 are dated inside July 2023, the period the window shows in its date
        // pickers. Offer 1 has no employee, which the "none assigned" row below relies on.
        f.store().insert(
            u"oferty"_s,
            {{u"temat_oferty"_s, u"Okna"_s}, {u"nazwa_klienta"_s, u"Alfa"_s}, {u"z_dnia"_s, QDate(2023, 7, 3)}});
        // The only offer with an employee from the start. Its id 2 matches Nowak Jan only when
        // seedEmployees() inserts him second.
        f.store().insert(u"oferty"_s, {{u"temat_oferty"_s, u"Dach"_s},
                                       {u"nazwa_klienta"_s, u"Beta"_s},
                                       {u"z_dnia"_s, QDate(2023, 7, 20)},
                                       {u"pracownik"_s, u"Nowak Jan"_s},
                                       {u"id_pracownika"_s, 2}});
        // Dated 1 June, so it counts in the plain list and drops out as soon as a statement limits
        // the period. Its client name also contains an "a", which lets the search test show that
        // the period and the text apply together.
        f.store().insert(
            u"oferty"_s,
            {{u"temat_oferty"_s, u"Drzwi"_s}, {u"nazwa_klienta"_s, u"Abba"_s}, {u"z_dnia"_s, QDate(2023, 6, 1)}});
    }
    void seedEmployees()
    {
        // No ids are given: the tests expect Adamska to be 1, Nowak 2 and Zieliński 3, so a new
        // employee belongs at the end.
        f.store().insert(u"pracownicy"_s, {{u"pracownik"_s, u"Adamska Ewa"_s}});
        f.store().insert(u"pracownicy"_s, {{u"pracownik"_s, u"Nowak Jan"_s}});
        f.store().insert(u"pracownicy"_s, {{u"pracownik"_s, u"Zieliński Piotr"_s}});
    }
    OffersWindow* openOffers() { return qobject_cast<OffersWindow*>(f.open(tarn::app::kOffers)); }

private slots:
    // Rows added in initTestCase_data() are global to QtTest: the test functions are repeated for
    // each of them, and that repetition is multiplied by a function's own data rows.
    void initTestCase_data() { WindowFixture::addEngineRows(); }
    void initTestCase() { WindowFixture::setUpOnce(); }
    void init()
    {
        f.setUp();
        // The client pick request is kept outside the window, in the session namespace. Without
        // this reset a request left by one test could satisfy or break the check in
        // clientButtonOnlyWhileEditing().
        s::clientPick::clear();
        // addCarriesTheAuthor() expects exactly this name and id in a new offer, so both places
        // must change together.
        f.changeSession([](s::Session& session) {
            session.employeeName = u"Kowalski Adam"_s;
            session.employeeId = 7;
        });
    }
    void cleanup() { f.tearDown(); }

    void showListsEveryOfferInTheCurrentMonth();
    void addCarriesTheAuthor();
    void confirmCopiesTheEmployeeShown_data();
    void confirmCopiesTheEmployeeShown();
    void confirmReturnsToTheRowNumber();
    void confirmedOfferOutsideThePeriodDisappears();
    void searchFollowsTheTextAfterEachKey();
    void searchByATypedTextKeepsTheList();
    void clientButtonOnlyWhileEditing();
    void clearDescription();
};

void TestOffersWindow::showListsEveryOfferInTheCurrentMonth()
{
    seedOffers();
    OffersWindow* w = openOffers();
    QCOMPARE(w->windowTitle(), u"Oferty"_s);
    QCOMPARE(control<QTabWidget>(w, u"PageControl1"_s)->currentIndex(), 0);
    QCOMPARE(control<QTabWidget>(w, u"PageControl1"_s)->tabText(0), u"Lista ofert"_s);
    QCOMPARE(control<QTabWidget>(w, u"PageControl1"_s)->tabText(1), u"Szczegóły"_s);
    QCOMPARE(control<tarn::framework::DatePicker>(w, u"DateTimePicker1"_s)->date(), QDate(2023, 7, 1));
    QCOMPARE(control<tarn::framework::DatePicker>(w, u"DateTimePicker2"_s)->date(), QDate(2023, 7, 31));
    QCOMPARE(control<tarn::framework::FilterComboBox>(w, u"ComboBox1"_s)->currentText(), u"Lp"_s);
    QCOMPARE(w->offers().commandText(), u"select * from oferty"_s);
    // The June offer is counted too: the date pickers already show July, but the opening statement
    // has no condition on them yet.
    QCOMPARE(w->offers().recordCount(), 3);
    QCOMPARE(f.focused(), control<tarn::widgets::DBGrid>(w, u"DBGrid1"_s));
    QVERIFY(f.prompt().errors().isEmpty());
}

void TestOffersWindow::addCarriesTheAuthor()
{
    seedOffers();
    OffersWindow* w = openOffers();
    // One second is taken off so that a dt stored without its fraction still passes. For example,
    // a start at 10:00:05.700 gives a limit of 10:00:04.700, and a stamp cut to 10:00:05 lies
    // after it.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    f.key(w, u"DBGrid1"_s, Qt::Key_Insert);
    QVERIFY(f.isGreen(w));
    QCOMPARE(f.focused(), control<tarn::widgets::DBGrid>(w, u"DBGrid1"_s)); // the focus does not move
    QCOMPARE(w->offers().fieldText(u"autor"_s), u"Kowalski Adam"_s);
    QCOMPARE(w->offers().fieldValue(u"id_autora"_s).toInt(), 7);
    QVERIFY(w->offers().fieldValue(u"dt"_s).toDateTime() >= before);
    QVERIFY(w->offers().fieldValue(u"status"_s).isNull());
    f.click(w, u"SpeedButton4"_s);
    // Three offers were seeded, so the added one is number 4. The checks above read the unsaved
    // row in the record set; these read what reached the store.
    QCOMPARE(f.store().value(u"oferty"_s, 4, u"autor"_s).toString(), u"Kowalski Adam"_s);
    QCOMPARE(f.store().value(u"oferty"_s, 4, u"id_autora"_s).toLongLong(), 7);
    QVERIFY(!f.store().value(u"oferty"_s, 4, u"status"_s).isValid());
    QVERIFY(f.prompt().errors().isEmpty());
}

void TestOffersWindow::confirmCopiesTheEmployeeShown_data()
{
    QTest::addColumn<int>("offer");      ///< row number of the offer edited
    QTest::addColumn<QString>("choose"); ///< employee chosen in the lookup list; empty: none
    QTest::addColumn<QVariant>("name");
    QTest::addColumn<QVariant>("id");
    // A row pairs the offer's earlier state with a choice. Offer 1 starts without an employee and
    // offer 2 with Nowak Jan, so the four rows cover setting, leaving empty, keeping and
    // replacing. An invalid QVariant means that the store must hold no value at all.
    QTest::newRow("chosen") << 1 << u"Zieliński Piotr"_s << QVariant(u"Zieliński Piotr"_s) << QVariant(3LL);
    QTest::newRow("none chosen, none assigned") << 1 << QString() << QVariant() << QVariant();
    QTest::newRow("none chosen, assigned before") << 2 << QString() << QVariant(u"Nowak Jan"_s) << QVariant(2LL);
    QTest::newRow("another chosen") << 2 << u"Adamska Ewa"_s << QVariant(u"Adamska Ewa"_s) << QVariant(1LL);
}

void TestOffersWindow::confirmCopiesTheEmployeeShown()
{
    QFETCH(int, offer);
    QFETCH(QString, choose);
    QFETCH(QVariant, name);
    QFETCH(QVariant, id);
    seedOffers();
    seedEmployees();
    OffersWindow* w = openOffers();
    w->offers().setRecNo(offer);
    f.click(w, u"SpeedButton2"_s);
    QCOMPARE(f.focused(), control<tarn::widgets::DBEdit>(w, u"DBEdit1"_s));
    if (!choose.isEmpty()) {
        const int index = control<tarn::widgets::DBLookupComboBox>(w, u"DBLookupComboBox1"_s)->findText(choose);
        control<tarn::widgets::DBLookupComboBox>(w, u"DBLookupComboBox1"_s)->setCurrentIndex(index);
        // QComboBox emits activated() only for a choice made by the user, not for
        // setCurrentIndex(). The signal is sent by hand so that code listening for a user's choice
        // runs here as well.
        emit control<tarn::widgets::DBLookupComboBox>(w, u"DBLookupComboBox1"_s)->activated(index);
    }
    // Return in the edit field is the confirming step here, whereas other tests confirm with
    // SpeedButton4. Name and id are then checked separately, since they are two columns that must
    // stay in step.
    f.key(w, u"DBEdit1"_s, Qt::Key_Return);
    QVERIFY(!f.isGreen(w));
    QCOMPARE(f.store().value(u"oferty"_s, offer, u"pracownik"_s), name);
    QCOMPARE(f.store().value(u"oferty"_s, offer, u"id_pracownika"_s), id);
    QVERIFY(f.prompt().errors().isEmpty());
}

void TestOffersWindow::confirmReturnsToTheRowNumber()
{
    seedOffers();
    OffersWindow* w = openOffers();
    // Row 2 is chosen because a list that is re-read and left on its first row would show 1 and
    // fail the test.
    w->offers().setRecNo(2);
    f.click(w, u"SpeedButton2"_s);
    // The typed text is appended to the field's "Dach", which gives the "Dach i rynny" expected in
    // the store.
    QTest::keyClicks(control<tarn::widgets::DBEdit>(w, u"DBEdit2"_s), u" i rynny"_s);
    f.click(w, u"SpeedButton4"_s);
    QVERIFY(!f.isGreen(w));
    QCOMPARE(w->offers().recNo(), 2);
    QCOMPARE(control<tarn::widgets::DBText>(w, u"DBText2"_s)->text(), u"2"_s);
    QCOMPARE(f.store().value(u"oferty"_s, 2, u"temat_oferty"_s).toString(), u"Dach i rynny"_s);
    QCOMPARE(f.focused(), control<tarn::widgets::DBGrid>(w, u"DBGrid1"_s));
}

void TestOffersWindow::confirmedOfferOutsideThePeriodDisappears()
{
    seedOffers();
    OffersWindow* w = openOffers();
    QTest::keyClick(control<tarn::framework::SearchEdit>(w, u"Edit1"_s), Qt::Key_Return); // the period statement
    QCOMPARE(w->offers().recordCount(), 2);
    f.click(w, u"SpeedButton1"_s);
    // One day after the period ends on 31 July. The store then grows from 3 offers to 4 while the
    // list stays at the 2 July offers, so the row was saved and only the list leaves it out.
    w->offers().setFieldValue(u"z_dnia"_s, QDate(2023, 8, 1));
    f.click(w, u"SpeedButton4"_s);
    QCOMPARE(f.store().count(u"oferty"_s), 4);
    QCOMPARE(w->offers().recordCount(), 2);
    QVERIFY(!f.isGreen(w));
    QVERIFY(f.prompt().errors().isEmpty());
}

void TestOffersWindow::searchFollowsTheTextAfterEachKey()
{
    seedOffers();
    OffersWindow* w = openOffers();
    control<tarn::framework::FilterComboBox>(w, u"ComboBox1"_s)->setCurrentIndexQuietly(1); // "Klient"
    // Counts rowsChanged as the sign that a statement ran again. Comparing the command text alone
    // could not show this, because a repeated run leaves the text the same.
    QSignalSpy runs(&w->offers(), &tarn::data::RecordSet::rowsChanged);
    control<tarn::framework::SearchEdit>(w, u"Edit1"_s)->setFocus();
    QTest::keyClick(control<tarn::framework::SearchEdit>(w, u"Edit1"_s), Qt::Key_A);
    QVERIFY(w->offers().commandText().contains(u"'%a%'"_s));
    // "Alfa" and "Beta" both contain an "a", so the match is neither tied to the start of the name
    // nor sensitive to case.
    QCOMPARE(w->offers().recordCount(), 2); // "Abba" lies before the period
    QTest::keyClick(control<tarn::framework::SearchEdit>(w, u"Edit1"_s), Qt::Key_L);
    QVERIFY(w->offers().commandText().contains(u"'%al%'"_s));
    QCOMPARE(w->offers().recordCount(), 1); // "Alfa", in the period
    const QString statement = w->offers().commandText();
    // The two letters typed before have already raised the signal, so the count must restart
    // before the key that should cause no run.
    runs.clear();
    QTest::keyClick(control<tarn::framework::SearchEdit>(w, u"Edit1"_s),
                    Qt::Key_Left); // the text stays as it was: nothing re-runs
    QCOMPARE(runs.count(), 0);
    QTest::keyClick(control<tarn::framework::SearchEdit>(w, u"Edit1"_s), Qt::Key_Return);
    QVERIFY(runs.count() > 0);
    QCOMPARE(w->offers().commandText(), statement);
    QCOMPARE(f.focused(), control<tarn::widgets::DBGrid>(w, u"DBGrid1"_s));

    // Esc clears the search and lists the whole period.
    control<tarn::framework::SearchEdit>(w, u"Edit1"_s)->setFocus();
    QTest::keyClick(control<tarn::framework::SearchEdit>(w, u"Edit1"_s), Qt::Key_Escape);
    QCOMPARE(control<tarn::framework::SearchEdit>(w, u"Edit1"_s)->text(), QString());
    // Two rows, not three: after Esc the statement without a text still keeps the period, unlike
    // the one the window opened with.
    QCOMPARE(w->offers().recordCount(), 2);
    QVERIFY(f.prompt().errors().isEmpty());
}

void TestOffersWindow::searchByATypedTextKeepsTheList()
{
    seedOffers();
    OffersWindow* w = openOffers();
    const QString before = w->offers().commandText();
    // Types a text into the combo box instead of choosing an entry. Neither the digit nor Return
    // may then replace the statement. A count of 3 also rules out the plain period statement,
    // which would have given 2.
    control<tarn::framework::FilterComboBox>(w, u"ComboBox1"_s)->setEditText(u"Numer"_s);
    control<tarn::framework::SearchEdit>(w, u"Edit1"_s)->setFocus();
    QTest::keyClicks(control<tarn::framework::SearchEdit>(w, u"Edit1"_s), u"5"_s);
    QTest::keyClick(control<tarn::framework::SearchEdit>(w, u"Edit1"_s), Qt::Key_Return);
    QVERIFY(w->offers().isActive());
    QCOMPARE(w->offers().commandText(), before);
    QCOMPARE(w->offers().recordCount(), 3);
    f.click(w, u"SpeedButton1"_s); // Add works on the list
    QVERIFY(w->offers().isEditing());
    QVERIFY(f.prompt().errors().isEmpty());
}

void TestOffersWindow::clientButtonOnlyWhileEditing()
{
    OffersWindow* w = openOffers();
    // The record set is still in browse state here, so the click must leave no request and open no
    // clients window. The same button is clicked again after SpeedButton1 has started a new offer,
    // and only then are both expected.
    f.click(w, u"SpeedButton5"_s);
    QVERIFY(!s::clientPick::isRequested(tarn::app::kOffers));
    QCOMPARE(s::registry::isOpen(tarn::app::kClients), false);
    f.click(w, u"SpeedButton1"_s);
    f.click(w, u"SpeedButton5"_s);
    QVERIFY(s::clientPick::isRequested(tarn::app::kOffers));
    QCOMPARE(s::registry::isOpen(tarn::app::kClients), true);
    QVERIFY(f.isGreen(w));
}

void TestOffersWindow::clearDescription()
{
    f.store().insert(u"oferty"_s, {{u"temat_oferty"_s, u"Okna"_s}, {u"opis_oferty"_s, u"stary opis"_s}});
    OffersWindow* w = openOffers();
    control<QTabWidget>(w, u"PageControl1"_s)->setCurrentIndex(1);
    f.click(w, u"SpeedButton6"_s); // browse: refused with the record set's message
    QCOMPARE(f.prompt().errors().size(), 1);
    QCOMPARE(f.store().value(u"oferty"_s, 1, u"opis_oferty"_s).toString(), u"stary opis"_s);
    // The refusal above is an expected error. It is dropped so that the check at the end covers
    // only the steps that follow.
    f.prompt().clear();

    // Brings the page forward before clicking, as a user would have to: the description's button
    // is used on page 1, the edit, cancel and confirm buttons on page 0.
    auto onTab = [&](int tab, const QString& button) {
        control<QTabWidget>(w, u"PageControl1"_s)->setCurrentIndex(tab);
        f.click(w, button);
    };
    onTab(0, u"SpeedButton2"_s);
    onTab(1, u"SpeedButton6"_s);
    QCOMPARE(control<tarn::widgets::DBRichEdit>(w, u"DBRichEdit1"_s)->toPlainText(), QString());
    onTab(0, u"SpeedButton3"_s); // Anuluj brings it back
    QCOMPARE(control<tarn::widgets::DBRichEdit>(w, u"DBRichEdit1"_s)->toPlainText(), u"stary opis"_s);
    // The first pass ended in a cancel, so the clearing is repeated and confirmed this time. The
    // store must then hold no value for the description, not an empty text.
    onTab(0, u"SpeedButton2"_s);
    onTab(1, u"SpeedButton6"_s);
    onTab(0, u"SpeedButton4"_s);
    QVERIFY(!f.store().value(u"oferty"_s, 1, u"opis_oferty"_s).isValid());
    QVERIFY(f.prompt().errors().isEmpty());
}

QTEST_MAIN(TestOffersWindow)
#include "tst_offers_window.moc"
