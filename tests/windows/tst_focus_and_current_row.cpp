// Every action works on the row the user sees: clicks that move no focus re-run nothing, the grid
// stays on a row that is being changed, and the indicator tells the record set's real state. The
// tests click the real widgets so that Qt's own focus handling runs.
#include "clients_window.h"
#include "db_edit.h"
#include "db_grid.h"
#include "db_text.h"
#include "filter_controls.h"
#include "offers_window.h"
#include "realisation_window.h"
#include "client_pick.h"
#include "session.h"
#include "task_register_window.h"
#include "find_control.h"
#include "window_fixture.h"
#include "window_numbers.h"
#include "window_registry.h"

#include <QMdiSubWindow>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QtTest>

using namespace Qt::StringLiterals;
namespace s = tarn::session;
using namespace tarn::windows;
using tarn::testsupport::findControl;

namespace {

// The row counts from zero, so row 2 is the one with lp 3 in the seeded tables. A failed QVERIFY
// in here ends only this helper; the calling test runs on, though it is marked as failed.
void clickRow(tarn::widgets::DBGrid* grid, int row)
{
    // A hidden column has no cell area to click, so the first visible one is used.
    int column = 0;
    while (grid->isColumnHidden(column))
        ++column;
    const QRect cell = grid->visualRect(grid->model()->index(row, column));
    QVERIFY(cell.isValid());
    // visualRect is measured in the viewport, so the click has to go there and not to the grid
    // itself.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
}

/// A point of the form where no control is.
QPoint blankPointOf(QWidget* form)
{
    // Tries points from the bottom right corner in steps of 7 pixels. On a form 200 by 100 the
    // first is (197, 97), then (190, 97). Both loops stop before 0, so a point that was found
    // cannot be mistaken for the null point returned when the form is full.
    for (int y = form->height() - 3; y > 0; y -= 7)
        for (int x = form->width() - 3; x > 0; x -= 7)
            if (!form->childAt(x, y))
                return {x, y};
    return {};
}

void pressBlank(QWidget* window)
{
    // The form is the widget inside the MDI frame. The point was searched in the form's own
    // coordinates, so the click must go to the form.
    QWidget* form = qobject_cast<QMdiSubWindow*>(window)->widget();
    const QPoint at = blankPointOf(form);
    QVERIFY(!at.isNull());
    QTest::mouseClick(form, Qt::LeftButton, {}, at);
}

/// The focus goes into the search-by list without opening it, as the Tab key brings it there.
void focusSearchBy(tarn::framework::FilterComboBox* searchBy)
{
    searchBy->setFocus(Qt::TabFocusReason);
    QCOMPARE(QApplication::focusWidget(), searchBy);
}

} // namespace

// The tests put the focus in the search-by list or start a change, then click elsewhere and check
// that the current row is still the one shown. Rows other than the first are used for this where
// possible, because a list that was run again and went back to its top would go unnoticed on row
// 1.
class TestFocusAndCurrentRow : public QObject
{
    Q_OBJECT
    WindowFixture f;

    // Task i gets the topic "ti" and the date of day i in July 2023, so position, key and topic
    // share one number. That holds for up to 31 tasks, as a later day gives an invalid date.
    void seedTasks(int count)
    {
        for (int i = 1; i <= count; ++i)
            f.store().insert(u"lista_zadan"_s, {{u"temat"_s, u"t%1"_s.arg(i)},
                                                {u"z_dnia"_s, QDate(2023, 7, i)},
                                                {u"status"_s, u"Oczekujące"_s}});
    }
    void seedOffers(int count)
    {
        for (int i = 1; i <= count; ++i)
            f.store().insert(u"oferty"_s, {{u"temat_oferty"_s, u"o%1"_s.arg(i)}, {u"z_dnia"_s, QDate(2023, 7, i)}});
    }
    void seedClients()
    {
        for (const QString& name : {u"Alfa"_s, u"Beta"_s, u"Gamma"_s})
            f.store().insert(u"klienci"_s, {{u"Pelna_nazwa"_s, name}});
    }
    TaskRegisterWindow* openTasks() { return qobject_cast<TaskRegisterWindow*>(f.open(tarn::app::kTaskRegister)); }
    OffersWindow* openOffers() { return qobject_cast<OffersWindow*>(f.open(tarn::app::kOffers)); }
    RealisationWindow* openRealisation() { return qobject_cast<RealisationWindow*>(f.open(tarn::app::kRealisation)); }

private slots:
    // Each test below runs once for each of these rows, since they are global test data.
    void initTestCase_data() { WindowFixture::addEngineRows(); }
    void initTestCase() { WindowFixture::setUpOnce(); }
    void init() { f.setUp(); }
    void cleanup() { f.tearDown(); }

    void focusRule_data();
    void focusRule();
    void editAfterVisitingTheSearchByListEditsTheRowShown();
    void clientHandedBackIsTheOneShown();
    void offersClientButtonAfterAddFromTheSearchByList();
    void offersDetailsTabShowsTheRowShown();
    void realisationActionsStayWithThePendingTask();
    void gridStaysOnTheRowBeingChanged_data();
    void gridStaysOnTheRowBeingChanged();
};

// The second column says whether the action takes the focus out of the search-by list. The first
// five must leave it there and the last three must move it.
void TestFocusAndCurrentRow::focusRule_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("left");
    QTest::newRow("flat button") << u"flat button"_s << false;
    QTest::newRow("label") << u"label"_s << false;
    QTest::newRow("tab") << u"tab"_s << false;
    QTest::newRow("blank part of the form") << u"blank"_s << false;
    QTest::newRow("window frame") << u"frame"_s << false;
    QTest::newRow("Tab") << u"Tab"_s << true;
    QTest::newRow("click into another edit") << u"edit"_s << true;
    QTest::newRow("another window") << u"window"_s << true;
}

// The focus is put in the search-by list, one action follows, and the list's own signals tell
// whether it was left. One exit is expected for an action that moves the focus and none for the
// others; the current offer stays the first in either case.
void TestFocusAndCurrentRow::focusRule()
{
    QFETCH(QString, action);
    QFETCH(bool, left);
    seedOffers(3);
    OffersWindow* w = openOffers();
    QPoint frame;
    if (action == u"frame"_s) {
        // The frame shows outside the form (its title bar) only while the window is not maximised.
        w->showNormal();
        QCoreApplication::processEvents();
        // Half the height above the form lies inside the title bar: with the form starting at 30,
        // the click goes to 15.
        frame = QPoint(w->width() / 2, w->widget()->geometry().top() / 2);
        // Without a title bar the point would fall on the form and test the blank area again, so
        // the case is skipped.
        if (w->widget()->geometry().top() <= 0)
            QSKIP("the window shows no frame here");
    }
    QTest::mouseClick(control<tarn::framework::FilterComboBox>(w, u"ComboBox1"_s)->lineEdit(), Qt::LeftButton, {},
                      control<tarn::framework::FilterComboBox>(w, u"ComboBox1"_s)->lineEdit()->rect().center());
    QCOMPARE(f.focused(), control<tarn::framework::FilterComboBox>(w, u"ComboBox1"_s));
    // The spies are set up after the click that brought the focus in, so that entry is not counted
    // and later ones must be zero.
    QSignalSpy exits(control<tarn::framework::FilterComboBox>(w, u"ComboBox1"_s),
                     &tarn::framework::FilterComboBox::exited);
    QSignalSpy entries(control<tarn::framework::FilterComboBox>(w, u"ComboBox1"_s),
                       &tarn::framework::FilterComboBox::entered);

    if (action == u"flat button"_s) {
        f.click(w, u"SpeedButton5"_s); // "?" does nothing while browsing
    } else if (action == u"label"_s) {
        f.click(w, u"Label3"_s);
    } else if (action == u"tab"_s) {
        QTabBar* tabs = control<QTabWidget>(w, u"PageControl1"_s)->tabBar();
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(0).center());
    } else if (action == u"blank"_s) {
        pressBlank(w);
    } else if (action == u"frame"_s) {
        QTest::mouseClick(w, Qt::LeftButton, {}, frame);
    } else if (action == u"Tab"_s) {
        QTest::keyClick(control<tarn::framework::FilterComboBox>(w, u"ComboBox1"_s), Qt::Key_Tab);
    } else if (action == u"edit"_s) {
        QTest::mouseClick(control<tarn::framework::SearchEdit>(w, u"Edit1"_s), Qt::LeftButton, {},
                          control<tarn::framework::SearchEdit>(w, u"Edit1"_s)->rect().center());
    } else if (action == u"window"_s) {
        // Opening the window and clicking in it could both take the focus away, yet the list may
        // report only one exit.
        TaskRegisterWindow* tasks = openTasks();
        QTest::mouseClick(control<tarn::framework::SearchEdit>(tasks, u"Edit1"_s), Qt::LeftButton, {},
                          control<tarn::framework::SearchEdit>(tasks, u"Edit1"_s)->rect().center());
    }
    // Focus changes and signals still waiting in the event queue have to arrive before they are
    // counted.
    QCoreApplication::processEvents();

    QCOMPARE(exits.count(), left ? 1 : 0);
    QCOMPARE(entries.count(), 0);
    if (!left)
        QCOMPARE(f.focused(), control<tarn::framework::FilterComboBox>(w, u"ComboBox1"_s));
    QCOMPARE(w->offers().recNo(), 1);
    QVERIFY(f.prompt().errors().isEmpty());
}

// Row index 2 is task 3. The edit button takes no focus, so the list is not left and its filter
// does not run; the edit must therefore begin on task 3, which the number field and the record set
// both have to confirm.
void TestFocusAndCurrentRow::editAfterVisitingTheSearchByListEditsTheRowShown()
{
    seedTasks(5);
    TaskRegisterWindow* w = openTasks();
    clickRow(control<tarn::widgets::DBGrid>(w, u"DBGrid1"_s), 2);
    QCOMPARE(control<tarn::widgets::DBText>(w, u"DBText1"_s)->text(), u"3"_s);
    focusSearchBy(control<tarn::framework::FilterComboBox>(w, u"ComboBox1"_s));
    f.click(w, u"SpeedButton2"_s); // "Edycja"
    QVERIFY(f.isGreen(w));
    QCOMPARE(w->tasks().recNo(), 3);
    QCOMPARE(control<tarn::widgets::DBText>(w, u"DBText1"_s)->text(), u"3"_s);
    QVERIFY(w->tasks().isEditing());
    QVERIFY(f.prompt().errors().isEmpty());
}

// The client is handed over when the Clients window closes, from its current row. Client 2 is
// picked, the search-by list is visited and a blank spot is clicked; if any of that moved the row,
// the task would receive another client than the one the user last saw.
void TestFocusAndCurrentRow::clientHandedBackIsTheOneShown()
{
    seedClients();
    TaskRegisterWindow* tasks = openTasks();
    f.click(tasks, u"SpeedButton1"_s); // "Dodaj"
    f.click(tasks, u"SpeedButton6"_s); // "Klient"
    auto* clients = s::registry::openWindow<ClientsWindow>(tarn::app::kClients);
    QVERIFY(clients);
    clickRow(control<tarn::widgets::DBGrid>(clients, u"DBGrid1"_s), 1);
    QCOMPARE(control<tarn::widgets::DBText>(clients, u"DBText2"_s)->text(), u"2"_s);
    focusSearchBy(control<tarn::framework::FilterComboBox>(clients, u"ComboBox1"_s));
    // A click on the bare form takes no focus, so the list is not left and client 2 stays current.
    pressBlank(clients);
    QCOMPARE(control<tarn::widgets::DBText>(clients, u"DBText2"_s)->text(), u"2"_s);
    WindowFixture::close(clients);
    QVERIFY2(f.prompt().errors().isEmpty(), qPrintable(f.prompt().errors().join(u'\n')));
    QCOMPARE(tasks->tasks().fieldText(u"nazwa_klienta"_s), u"Beta"_s);
    QCOMPARE(tasks->tasks().fieldText(u"id_klienta"_s), u"2"_s);
}

// The focus stays in the search-by list while a row is added, so the new row is at risk if the
// list's filter runs. It must outlast the click on "?" and the opening of the Clients window, or
// there would be no row to take the client.
void TestFocusAndCurrentRow::offersClientButtonAfterAddFromTheSearchByList()
{
    seedOffers(2);
    seedClients();
    OffersWindow* w = openOffers();
    QTest::mouseClick(control<tarn::framework::FilterComboBox>(w, u"ComboBox1"_s)->lineEdit(), Qt::LeftButton, {},
                      control<tarn::framework::FilterComboBox>(w, u"ComboBox1"_s)->lineEdit()->rect().center());
    f.click(w, u"SpeedButton1"_s); // "Dodaj": the focus stays in the list
    QVERIFY(f.isGreen(w));
    f.click(w, u"SpeedButton5"_s); // "?"
    QVERIFY(f.isGreen(w));
    QVERIFY(w->offers().isEditing());
    QVERIFY(s::clientPick::isRequested(tarn::app::kOffers));
    QVERIFY(s::registry::isOpen(tarn::app::kClients));
    QVERIFY(f.prompt().errors().isEmpty());
}

// Offer 3 is chosen in the grid, then the details tab is clicked with the focus in the search-by
// list. The tab bar takes no focus, so the details have to show offer 3 and not the top of a list
// that was run again.
void TestFocusAndCurrentRow::offersDetailsTabShowsTheRowShown()
{
    seedOffers(4);
    OffersWindow* w = openOffers();
    clickRow(control<tarn::widgets::DBGrid>(w, u"DBGrid1"_s), 2);
    QCOMPARE(w->offers().recNo(), 3);
    QTest::mouseClick(control<tarn::framework::FilterComboBox>(w, u"ComboBox1"_s)->lineEdit(), Qt::LeftButton, {},
                      control<tarn::framework::FilterComboBox>(w, u"ComboBox1"_s)->lineEdit()->rect().center());
    QTabBar* tabs = control<QTabWidget>(w, u"PageControl1"_s)->tabBar();
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
    QCoreApplication::processEvents();
    QCOMPARE(control<QTabWidget>(w, u"PageControl1"_s)->currentIndex(), 1);
    QCOMPARE(w->offers().recNo(), 3);
    QVERIFY(f.prompt().errors().isEmpty());
}

// A record is begun for task 1, then the task grid is tried with a key and a click. Confirming
// writes to two tables, the new record and the status of its task, so a grid that had moved on to
// task 2 would mark the wrong one as finished.
void TestFocusAndCurrentRow::realisationActionsStayWithThePendingTask()
{
    seedTasks(2);
    RealisationWindow* w = openRealisation();
    QTabBar* tabs = findControl<QTabWidget>(w, u"PageControl1"_s)->tabBar();
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
    f.click(w, u"SpeedButton12"_s); // "Dodaj" on task 1
    QVERIFY(f.isGreen(w));
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(0).center());
    // Two separate ways to leave the task are tried, since the grid has to hold against the
    // keyboard as well as the mouse.
    QTest::keyClick(findControl<tarn::widgets::DBGrid>(w, u"DBGrid1"_s), Qt::Key_Down);
    clickRow(findControl<tarn::widgets::DBGrid>(w, u"DBGrid1"_s), 1);
    QCoreApplication::processEvents();
    QCOMPARE(findControl<tarn::widgets::DBText>(w, u"DBText1"_s)->text(),
             u"1"_s); // the grid does not leave the pending record's task
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
    f.click(w, u"SpeedButton13"_s); // "Zakończone"
    f.click(w, u"SpeedButton7"_s);  // "Zatwierdź"
    QVERIFY2(f.prompt().errors().isEmpty(), qPrintable(f.prompt().errors().join(u'\n')));
    QVERIFY(!f.isGreen(w));
    QCOMPARE(f.store().value(u"lista_zadan"_s, 1, u"status"_s).toString(), u"Zakończone"_s);
    // Task 2 keeps its seeded status, which shows that the change went to one task only.
    QCOMPARE(f.store().value(u"lista_zadan"_s, 2, u"status"_s).toString(), u"Oczekujące"_s);
    QCOMPARE(f.store().count(u"realizacje"_s), 1);
    QCOMPARE(f.store().value(u"realizacje"_s, 1, u"id_zlec"_s).toLongLong(), 1);
}

void TestFocusAndCurrentRow::gridStaysOnTheRowBeingChanged_data()
{
    QTest::addColumn<QString>("move");
    QTest::newRow("click") << u"click"_s;
    QTest::newRow("arrow key") << u"arrow"_s;
}

// Task 2 is opened for editing and its topic changed, then the grid is asked to move. It has to
// refuse without posting or cancelling, so the typed text is still there to be confirmed.
void TestFocusAndCurrentRow::gridStaysOnTheRowBeingChanged()
{
    QFETCH(QString, move);
    seedTasks(5);
    TaskRegisterWindow* w = openTasks();
    clickRow(control<tarn::widgets::DBGrid>(w, u"DBGrid1"_s), 1);
    f.click(w, u"SpeedButton2"_s); // "Edycja" on lp 2
    // The typed letter goes to the end of the topic, which turns t2 into t2x.
    QTest::keyClicks(control<tarn::widgets::DBEdit>(w, u"DBEdit3"_s), u"x"_s);
    if (move == u"click"_s) {
        clickRow(control<tarn::widgets::DBGrid>(w, u"DBGrid1"_s), 3);
    } else {
        // The key needs the focus in the grid, so the focus leaves the edit field here; that alone
        // must not post the row.
        control<tarn::widgets::DBGrid>(w, u"DBGrid1"_s)->setFocus();
        QTest::keyClick(control<tarn::widgets::DBGrid>(w, u"DBGrid1"_s), Qt::Key_Down);
    }
    QCoreApplication::processEvents();
    QCOMPARE(w->tasks().recNo(), 2);
    // The record set counts from 1 and the grid from 0, so record 2 and row 1 are the same task.
    // Both are checked because the highlight could move while the data stays.
    QCOMPARE(control<tarn::widgets::DBGrid>(w, u"DBGrid1"_s)->currentIndex().row(), 1);
    QVERIFY(f.isGreen(w));
    QVERIFY(w->tasks().isEditing());
    QCOMPARE(f.store().value(u"lista_zadan"_s, 2, u"temat"_s).toString(), u"t2"_s); // not posted behind the user
    f.click(w, u"SpeedButton4"_s); // "Zatwierdź"
    QVERIFY2(f.prompt().errors().isEmpty(), qPrintable(f.prompt().errors().join(u'\n')));
    QVERIFY(!f.isGreen(w));
    QCOMPARE(f.store().value(u"lista_zadan"_s, 2, u"temat"_s).toString(), u"t2x"_s);
    // Once the change is confirmed the grid moves again.
    clickRow(control<tarn::widgets::DBGrid>(w, u"DBGrid1"_s), 3);
    // The click on row index 3 that was refused during the edit now leads to record 4.
    QCOMPARE(w->tasks().recNo(), 4);
}

QTEST_MAIN(TestFocusAndCurrentRow)
#include "tst_focus_and_current_row.moc"
