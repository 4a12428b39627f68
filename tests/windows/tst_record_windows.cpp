/*
 * Tests the three windows that edit rows of a table: dictionaries, employees and the task
 * register. They share one protocol for adding, editing, confirming and cancelling, so the first
 * group of tests runs the same cases against each window through a Probe holding its control
 * names. The remaining tests cover what is particular to one window, such as the period and search
 * of the task register or the duplicate check of the dictionaries. Rows are seeded before the
 * window opens, actions go through real clicks and keys, and results are read from the window's
 * record set, the store and the recorded prompts. Green means a row is pending, red means
 * browsing.
 */
#include "db_combo_box.h"
#include "db_edit.h"
#include "db_grid.h"
#include "db_text.h"
#include "dictionaries_window.h"
#include "employees_window.h"
#include "filter_controls.h"
#include "find_control.h"
#include "client_pick.h"
#include "session.h"
#include "task_register_window.h"
#include "window_fixture.h"
#include "window_numbers.h"

#include <QScopeGuard>
#include <QtTest>

using namespace Qt::StringLiterals;
namespace s = tarn::session;
using namespace tarn::windows;
using tarn::framework::DatePicker;
using tarn::framework::FilterComboBox;
using tarn::framework::SearchEdit;
using tarn::testsupport::findControl;
using tarn::testsupport::PromptDouble;
using tarn::widgets::DBEdit;
using tarn::widgets::DBGrid;

/// The names one window gives its protocol's controls.
struct Probe
{
    // The window number, used to open the window, to look it up in the registry and to choose the
    // table for seedRows().
    int number;
    // entry is the control that gets the focus when adding or editing starts; boundEdit is a
    // DBEdit into which the tests type. They are separate because the entry control of the task
    // register is a combo box. search stays empty for a window without a search edit, and f3()
    // then expects the focus to stay in the grid.
    QString add, edit, cancel, confirm, grid, entry, boundEdit, search;
};
// Lets a Probe travel through the test data table. The macro has to stand outside any namespace
// and after the complete struct.
Q_DECLARE_METATYPE(Probe)

namespace {

// The add, edit, cancel and confirm controls are static texts here, yet the tests click them in
// the same way as the speed buttons of the other windows.
const Probe kDictionaries{tarn::app::kDictionaries,
                          u"StaticText2"_s,
                          u"StaticText3"_s,
                          u"StaticText4"_s,
                          u"StaticText5"_s,
                          u"DBGrid1"_s,
                          u"DBEdit2"_s,
                          u"DBEdit3"_s,
                          {}};
const Probe kEmployees{tarn::app::kEmployees, u"SpeedButton6"_s, u"SpeedButton7"_s,
                       u"SpeedButton8"_s,     u"SpeedButton9"_s, u"DBGrid2"_s,
                       u"DBEdit1"_s,          u"DBEdit2"_s,      {}};
// The tests written for this window alone use the same button names directly, and three more:
// SpeedButton6 asks for a client, SpeedButton7 returns to the current month and SpeedButton8
// clears the search.
const Probe kTasks{tarn::app::kTaskRegister, u"SpeedButton1"_s, u"SpeedButton2"_s,
                   u"SpeedButton3"_s,        u"SpeedButton4"_s, u"DBGrid1"_s,
                   u"DBComboBox1"_s,         u"DBEdit3"_s,      u"Edit1"_s};

// The data function shared by all protocol tests. A window added here is run through every one of
// them, and needs matching branches in seedRows() and table().
void addWindows()
{
    QTest::addColumn<Probe>("probe");
    QTest::newRow("Dictionaries") << kDictionaries;
    QTest::newRow("Employees") << kEmployees;
    QTest::newRow("Task register") << kTasks;
}

} // namespace

class TestRecordWindows : public QObject
{
    Q_OBJECT
    WindowFixture f;

    // Adds rows numbered from 1, so the number can be found again in the name: the fifth task is
    // "t5". Tasks also get day i of July 2023, the month the register opens on, so rows must not
    // exceed 31.
    void seedRows(int number, int rows)
    {
        for (int i = 1; i <= rows; ++i) {
            // "Jm" is the group the dictionaries window shows on opening; rows of another group
            // would not be listed.
            if (number == tarn::app::kDictionaries)
                f.store().insert(u"Slowniki"_s, {{u"grupa"_s, u"Jm"_s}, {u"nazwa"_s, u"j%1"_s.arg(i)}});
            else if (number == tarn::app::kEmployees)
                f.store().insert(u"pracownicy"_s,
                                 {{u"nazwisko"_s, u"N%1"_s.arg(i)}, {u"pracownik"_s, u"N%1 I"_s.arg(i)}});
            else
                f.store().insert(u"lista_zadan"_s, {{u"temat"_s, u"t%1"_s.arg(i)}, {u"z_dnia"_s, QDate(2023, 7, i)}});
        }
    }
    // Has to name the same table that seedRows() fills for each window. Any other number falls
    // through to the task table.
    static QString table(int number)
    {
        return number == tarn::app::kDictionaries ? u"Slowniki"_s
               : number == tarn::app::kEmployees  ? u"pracownicy"_s
                                                  : u"lista_zadan"_s;
    }
    // Gives null if the opened window is of another type, so a wrong window number shows at the
    // first use.
    TaskRegisterWindow* openTasks() { return qobject_cast<TaskRegisterWindow*>(f.open(tarn::app::kTaskRegister)); }

private slots:
    // Global data: every test, and every row of its own data, is repeated for each engine.
    void initTestCase_data() { WindowFixture::addEngineRows(); }
    void initTestCase() { WindowFixture::setUpOnce(); }
    void init() { f.setUp(); }
    void cleanup() { f.tearDown(); }

    // The protocol, the same table of cases against every window.
    void insertTwiceAddsOneRow_data() { addWindows(); }
    void insertTwiceAddsOneRow();
    void editWithoutCurrentRowDoesNothing_data() { addWindows(); }
    void editWithoutCurrentRowDoesNothing();
    void confirmInBrowseDoesNothing_data() { addWindows(); }
    void confirmInBrowseDoesNothing();
    void enterConfirmsWhileGreenAndEditsWhileRed_data() { addWindows(); }
    void enterConfirmsWhileGreenAndEditsWhileRed();
    void escCancelsAndFocusesTheGrid_data() { addWindows(); }
    void escCancelsAndFocusesTheGrid();
    void f3_data() { addWindows(); }
    void f3();
    void gridClickCancelsOnlyInDictionaries_data() { addWindows(); }
    void gridClickCancelsOnlyInDictionaries();
    void failedShowKeepsTheWindowRegistered_data() { addWindows(); }
    void failedShowKeepsTheWindowRegistered();

    // Task register.
    void tasksShowListsEveryOrderInTheCurrentMonth();
    void tasksAddPresetsDateAndStatus();
    void tasksConfirmReturnsToTheSameRow();
    void tasksConfirmedOrderOutsideThePeriodDisappears();
    void tasksSearch_data();
    void tasksSearch();
    void tasksRefusedSearchKeepsTheList();
    void tasksSearchEventsCancelOnlyWhileEditing();
    void tasksRerunWhilePendingTurnsRed();
    void tasksPeriodPickersKeepStartBeforeEnd();
    void tasksResponsibleListKeepsEmptyNames();
    void tasksClientButton();
    void tasksCloseDiscardsThePendingOrder();

    // Grid deletion.
    void ctrlDelete_data();
    void ctrlDelete();
    void ctrlDeleteWhileAddingDropsOnlyTheNewRow();

    // Employees.
    void employeeDisplayName_data();
    void employeeDisplayName();
    void employeeUnitListFromDictionary();

    // Dictionaries.
    void dictionaryAddPresets();
    void duplicateNames_data();
    void duplicateNames();
    void dictionaryGroupKeyUpWhilePendingTurnsRed();
    void dictionaryGroupChosenWithTheMouse();
};

// --- protocol ---------------------------------------------------------------------------------

void TestRecordWindows::insertTwiceAddsOneRow()
{
    QFETCH(Probe, probe);
    seedRows(probe.number, 2);
    QWidget* w = f.open(probe.number);
    QCOMPARE(f.records(w).recordCount(), 2);
    // The first Insert comes from the grid, the second from the entry control where the focus has
    // gone by then. The second must be ignored while green: 2 seeded rows and one new row make 3.
    f.key(w, probe.grid, Qt::Key_Insert);
    f.key(w, probe.entry, Qt::Key_Insert);
    QVERIFY(f.isGreen(w));
    QCOMPARE(f.records(w).recordCount(), 3);
    QCOMPARE(f.focused(), w->findChild<QWidget*>(probe.entry));
    QVERIFY(f.prompt().errors().isEmpty());
}

void TestRecordWindows::editWithoutCurrentRowDoesNothing()
{
    QFETCH(Probe, probe);
    // Nothing is seeded, so neither the edit control nor Enter in the grid has a row to act on. An
    // edit that silently started a new row would turn the window green.
    QWidget* w = f.open(probe.number);
    QVERIFY(f.records(w).isEmpty());
    f.click(w, probe.edit);
    f.key(w, probe.grid, Qt::Key_Return);
    QVERIFY(!f.isGreen(w));
    QVERIFY(!f.records(w).isEditing());
    QVERIFY(f.prompt().errors().isEmpty());
}

void TestRecordWindows::confirmInBrowseDoesNothing()
{
    QFETCH(Probe, probe);
    seedRows(probe.number, 1);
    QWidget* w = f.open(probe.number);
    f.click(w, probe.confirm);
    QVERIFY(!f.isGreen(w));
    QCOMPARE(f.store().count(table(probe.number)), 1);
    // Looks at all prompts, not just errors: confirming with nothing pending must not ask or tell
    // the user anything.
    QVERIFY(f.prompt().calls().isEmpty());
}

void TestRecordWindows::enterConfirmsWhileGreenAndEditsWhileRed()
{
    QFETCH(Probe, probe);
    seedRows(probe.number, 2);
    QWidget* w = f.open(probe.number);
    f.click(w, probe.add);
    QVERIFY(f.isGreen(w));
    auto* edit = findControl<DBEdit>(w, probe.boundEdit);
    QVERIFY(edit);
    QTest::keyClicks(edit, u"Nowy"_s);
    f.key(w, probe.boundEdit, Qt::Key_Return);
    QVERIFY(!f.isGreen(w));
    QVERIFY(!f.records(w).isEditing());
    // Counted in the store, so the new row has really been written and is not merely shown.
    QCOMPARE(f.store().count(table(probe.number)), 3);
    QCOMPARE(f.focused(), w->findChild<QWidget*>(probe.grid));

    // Red: Enter in the grid edits the current row.
    f.key(w, probe.grid, Qt::Key_Return);
    QVERIFY(f.isGreen(w));
    // Checks for Edit in particular, since a newly inserted row would turn the window green as
    // well.
    QCOMPARE(f.records(w).state(), tarn::data::RecordSetState::Edit);
    QCOMPARE(f.focused(), w->findChild<QWidget*>(probe.entry));
    QVERIFY(f.prompt().errors().isEmpty());
}

void TestRecordWindows::escCancelsAndFocusesTheGrid()
{
    QFETCH(Probe, probe);
    seedRows(probe.number, 2);
    QWidget* w = f.open(probe.number);
    f.click(w, probe.add);
    QTest::keyClicks(w->findChild<DBEdit*>(probe.boundEdit), u"porzucony"_s);
    f.key(w, probe.boundEdit, Qt::Key_Escape);
    QVERIFY(!f.isGreen(w));
    // The record set is back to the seeded rows, so the half-typed row is gone and not left in the
    // list.
    QCOMPARE(f.records(w).recordCount(), 2);
    QCOMPARE(f.focused(), w->findChild<QWidget*>(probe.grid));

    // The Cancel control does the same, and in browse state only moves the focus.
    f.click(w, probe.edit);
    QVERIFY(f.isGreen(w));
    f.click(w, probe.cancel);
    QVERIFY(!f.isGreen(w));
    QVERIFY(!f.records(w).isEditing());
    QCOMPARE(f.store().count(table(probe.number)), 2);
}

void TestRecordWindows::f3()
{
    QFETCH(Probe, probe);
    seedRows(probe.number, 1);
    QWidget* w = f.open(probe.number);
    QWidget* grid = w->findChild<QWidget*>(probe.grid);
    f.key(w, probe.grid, Qt::Key_F3);
    // Windows without a search edit leave the focus where it was, in the grid.
    QCOMPARE(f.focused(), probe.search.isEmpty() ? grid : w->findChild<QWidget*>(probe.search));

    // Green: F3 stays put everywhere.
    f.click(w, probe.add);
    // The focus is noted after the add has moved it, and F3 must then not take it away from the
    // pending row.
    QWidget* entry = f.focused();
    f.key(w, probe.entry, Qt::Key_F3);
    QCOMPARE(f.focused(), entry);
    QVERIFY(f.isGreen(w));
}

void TestRecordWindows::gridClickCancelsOnlyInDictionaries()
{
    QFETCH(Probe, probe);
    seedRows(probe.number, 2);
    QWidget* w = f.open(probe.number);
    f.click(w, probe.add);
    auto* grid = w->findChild<DBGrid*>(probe.grid);
    // A click on the pending row itself: no move, only the click.
    const int pending = f.records(w).recNo() - 1;
    // visualRect() gives viewport coordinates, so the click goes to the viewport and not to the
    // grid itself. Record numbers count from 1 and model rows from 0: record 3, for example, is
    // row 2.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                      grid->visualRect(grid->model()->index(pending, 1)).center());
    // Only the dictionaries window drops the pending row on a click in the grid; the other two
    // stay green and keep editing.
    const bool cancels = probe.number == tarn::app::kDictionaries;
    QCOMPARE(f.isGreen(w), !cancels);
    QCOMPARE(f.records(w).isEditing(), !cancels);
}

void TestRecordWindows::failedShowKeepsTheWindowRegistered()
{
    QFETCH(Probe, probe);
    // The store cannot be reached: a missing file, or a server that is down.
    f.changeSession([](s::Session& session) {
        // The session is changed before the window opens, because the connection is made during
        // opening. The missing file makes that fail for a file store; for a server engine the
        // service is stopped as well.
        session.storeConnection = u"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/nonexistent/baza_access.mdb;"_s;
    });
    if (f.onServer())
        WindowFixture::server().setServiceDown(true);
    // A failing QVERIFY or QCOMPARE returns from the test at once. The guard still restarts the
    // server then, so that later tests do not fail with it.
    const auto serverBack = qScopeGuard([this] {
        if (f.onServer())
            WindowFixture::server().setServiceDown(false);
    });
    QWidget* w = f.open(probe.number);
    QVERIFY(w);
    // Exactly one message: a failed opening must not report the same trouble again from later
    // steps.
    QCOMPARE(f.prompt().errors().size(), 1);
    // The window stays open and registered after the failure, and only closing it takes it off the
    // registry.
    QCOMPARE(s::registry::isOpen(probe.number), true);
    WindowFixture::close(w);
    QCOMPARE(s::registry::isOpen(probe.number), false);
}

// --- Task register ------------------------------------------------------------------------------

void TestRecordWindows::tasksShowListsEveryOrderInTheCurrentMonth()
{
    // One order lies a day before the month, one on its last day and one has no date, so the three
    // together show how the period treats its edges.
    f.store().insert(u"lista_zadan"_s, {{u"temat"_s, u"czerwiec"_s}, {u"z_dnia"_s, QDate(2023, 6, 30)}});
    f.store().insert(u"lista_zadan"_s, {{u"temat"_s, u"lipiec"_s}, {u"z_dnia"_s, QDate(2023, 7, 31)}});
    f.store().insert(u"lista_zadan"_s, {{u"temat"_s, u"bez daty"_s}});
    TaskRegisterWindow* w = openTasks();
    QCOMPARE(w->windowTitle(), u"Rejestr zleceń"_s);
    // The period is expected to be July 2023 on whatever day the test runs, unlike the Dt preset
    // in the next test, which is compared with the real clock.
    QCOMPARE(control<tarn::framework::DatePicker>(w, u"DateTimePicker1"_s)->date(), QDate(2023, 7, 1));
    QCOMPARE(control<tarn::framework::DatePicker>(w, u"DateTimePicker2"_s)->date(), QDate(2023, 7, 31));
    QCOMPARE(control<tarn::framework::FilterComboBox>(w, u"ComboBox1"_s)->currentText(), u"Lp"_s);
    QCOMPARE(w->tasks().commandText(), u"select * from lista_zadan"_s);
    // The pickers already show July, but the opening statement has no period condition, so all
    // three orders are listed.
    QCOMPARE(w->tasks().recordCount(), 3);
    QCOMPARE(f.focused(), control<tarn::widgets::DBGrid>(w, u"DBGrid1"_s));

    // The first filter action narrows the list to the period.
    QTest::keyClick(control<tarn::framework::SearchEdit>(w, u"Edit1"_s), Qt::Key_Return);
    // The end date is included, so the order of 31 July stays; that of 30 June and the one without
    // a date drop out.
    QCOMPARE(w->tasks().recordCount(), 1);
    QCOMPARE(w->tasks().fieldText(u"temat"_s), u"lipiec"_s);
    QVERIFY(f.prompt().errors().isEmpty());
}

void TestRecordWindows::tasksAddPresetsDateAndStatus()
{
    TaskRegisterWindow* w = openTasks();
    // One second is taken off so that a Dt stored without milliseconds does not look earlier than
    // the click.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    f.click(w, u"SpeedButton1"_s);
    QCOMPARE(w->tasks().fieldText(u"status"_s), u"Oczekujące"_s);
    QVERIFY(w->tasks().fieldValue(u"Dt"_s).toDateTime() >= before);
    // The order date is left null for the user to fill in; only the entry time Dt and the status
    // are preset.
    QVERIFY(w->tasks().fieldValue(u"z_dnia"_s).isNull());
    QVERIFY(w->tasks().fieldValue(u"odpowiedzialny"_s).isNull());
    QCOMPARE(control<tarn::widgets::DBText>(w, u"DBText1"_s)->text(), QString());
    QCOMPARE(f.focused(), control<tarn::widgets::DBComboBox>(w, u"DBComboBox1"_s));
    // The order has no date and is still listed after the reload, because the opening statement
    // without a period is still in force.
    f.click(w, u"SpeedButton4"_s);
    QCOMPARE(f.store().value(u"lista_zadan"_s, 1, u"status"_s).toString(), u"Oczekujące"_s);
    QCOMPARE(control<tarn::widgets::DBText>(w, u"DBText1"_s)->text(), u"1"_s); // read back by the reload
}

void TestRecordWindows::tasksConfirmReturnsToTheSameRow()
{
    seedRows(tarn::app::kTaskRegister, 8);
    TaskRegisterWindow* w = openTasks();
    w->tasks().setRecNo(5);
    // The number is read from the window rather than assumed, so that the check after the reload
    // proves the same order is current and not just the same position.
    const QString lp = control<tarn::widgets::DBText>(w, u"DBText1"_s)->text();
    f.click(w, u"SpeedButton2"_s);
    // The keys are added behind the existing text, which turns "t5" into "t5 zmieniony".
    QTest::keyClicks(control<tarn::widgets::DBEdit>(w, u"DBEdit3"_s), u" zmieniony"_s);
    f.click(w, u"SpeedButton4"_s);
    QVERIFY(!f.isGreen(w));
    // Confirming reloads the list, which would otherwise leave the first row current; the window
    // has to find its way back to row 5.
    QCOMPARE(w->tasks().recNo(), 5);
    QCOMPARE(control<tarn::widgets::DBText>(w, u"DBText1"_s)->text(), lp);
    QCOMPARE(f.store().value(u"lista_zadan"_s, lp.toLongLong(), u"temat"_s).toString(), u"t5 zmieniony"_s);
    QVERIFY(w->connection().isConnected());
    QVERIFY(f.prompt().errors().isEmpty());
}

void TestRecordWindows::tasksConfirmedOrderOutsideThePeriodDisappears()
{
    seedRows(tarn::app::kTaskRegister, 3);
    TaskRegisterWindow* w = openTasks();
    QTest::keyClick(control<tarn::framework::SearchEdit>(w, u"Edit1"_s), Qt::Key_Return); // the period statement
    QCOMPARE(w->tasks().recordCount(), 3);
    f.click(w, u"SpeedButton1"_s);
    // The day after the period ends. The order is stored, giving 4 in the table, but the reload
    // under the period statement lists only the 3 from July.
    w->tasks().setFieldValue(u"z_dnia"_s, QDate(2023, 8, 1));
    f.click(w, u"SpeedButton4"_s);
    QCOMPARE(f.store().count(u"lista_zadan"_s), 4);
    QCOMPARE(w->tasks().recordCount(), 3);
    QVERIFY(!f.isGreen(w));
}

void TestRecordWindows::tasksSearch_data()
{
    QTest::addColumn<QString>("by");
    QTest::addColumn<QString>("text");
    // Kept in sorted order, because the titles found are sorted before the comparison.
    QTest::addColumn<QStringList>("found");
    // Numbers follow the insert order in the test, where "Dach" comes second.
    QTest::newRow("Lp") << u"Lp"_s << u"2"_s << QStringList{u"Dach"_s};
    // The quote in the name has to reach the store as plain text and must not end the string in
    // the statement.
    QTest::newRow("Klient, a quote") << u"Klient"_s << u"O'Brien"_s << QStringList{u"Okna"_s};
    // Matches part of the name without regard to case: "kowal" finds "Kowalski".
    QTest::newRow("Klient, other case") << u"Klient"_s << u"kowal"_s << QStringList{u"Dach"_s};
    // "Stare" contains an "a" too, but its date in 2022 keeps it out. The search narrows the
    // period and does not replace it.
    QTest::newRow("Temat") << u"Temat"_s << u"a"_s << QStringList{u"Dach"_s, u"Okna"_s};
    QTest::newRow("outside the period") << u"Temat"_s << u"Stare"_s << QStringList{};
}

void TestRecordWindows::tasksSearch()
{
    QFETCH(QString, by);
    QFETCH(QString, text);
    QFETCH(QStringList, found);
    // "Okna" has to be first and "Dach" second, since the search by Lp looks for number 2.
    f.store().insert(
        u"lista_zadan"_s,
        {{u"temat"_s, u"Okna"_s}, {u"nazwa_klienta"_s, u"Pat O'Brien"_s}, {u"z_dnia"_s, QDate(2023, 7, 3)}});
    f.store().insert(u"lista_zadan"_s,
                     {{u"temat"_s, u"Dach"_s}, {u"nazwa_klienta"_s, u"Kowalski"_s}, {u"z_dnia"_s, QDate(2023, 7, 9)}});
    f.store().insert(u"lista_zadan"_s, {{u"temat"_s, u"Stare"_s}, {u"z_dnia"_s, QDate(2022, 7, 9)}});
    TaskRegisterWindow* w = openTasks();
    control<tarn::framework::FilterComboBox>(w, u"ComboBox1"_s)
        ->setCurrentIndexQuietly(control<tarn::framework::FilterComboBox>(w, u"ComboBox1"_s)->findText(by));
    control<tarn::framework::SearchEdit>(w, u"Edit1"_s)->setFocus();
    QTest::keyClicks(control<tarn::framework::SearchEdit>(w, u"Edit1"_s), text);
    QTest::keyClick(control<tarn::framework::SearchEdit>(w, u"Edit1"_s), Qt::Key_Return);
    QVERIFY2(f.prompt().errors().isEmpty(), qPrintable(f.prompt().errors().join(u'\n')));
    QStringList got;
    // Walks the whole record set with its own cursor, so afterwards the current row is no longer
    // the one the search left.
    for (w->tasks().first(); !w->tasks().eof(); w->tasks().next())
        got << w->tasks().fieldText(u"temat"_s);
    got.sort();
    QCOMPARE(got, found);
    // With a result the focus goes to the grid; with none it stays in the search edit so the user
    // can correct the text. The cast is needed because the two pointer types have no common type
    // for the conditional operator.
    QCOMPARE(f.focused(), found.isEmpty() ? static_cast<QWidget*>(control<tarn::framework::SearchEdit>(w, u"Edit1"_s))
                                          : control<tarn::widgets::DBGrid>(w, u"DBGrid1"_s));
}

void TestRecordWindows::tasksRefusedSearchKeepsTheList()
{
    seedRows(tarn::app::kTaskRegister, 2);
    TaskRegisterWindow* w = openTasks();
    const QString before = w->tasks().commandText();
    // The window opens with Lp as the search-by item, and this text is not a plain number. It has
    // to be refused before any statement runs: one error quoting the text, with the statement, the
    // open list and its rows as before.
    QTest::keyClicks(control<tarn::framework::SearchEdit>(w, u"Edit1"_s), u"1 or 1=1"_s);
    QTest::keyClick(control<tarn::framework::SearchEdit>(w, u"Edit1"_s), Qt::Key_Return);
    QCOMPARE(f.prompt().errors().size(), 1);
    QVERIFY(f.prompt().errors().first().contains(u"1 or 1=1"_s));
    QVERIFY(w->tasks().isActive());
    QCOMPARE(w->tasks().commandText(), before);
    QCOMPARE(w->tasks().recordCount(), 2);

    // A typed search-by text that is no item re-runs the previous statement.
    control<tarn::framework::FilterComboBox>(w, u"ComboBox1"_s)->setEditText(u"Numer"_s);
    // A valid number, so what decides here is the unknown search-by text and not the search text.
    control<tarn::framework::SearchEdit>(w, u"Edit1"_s)->setText(u"5"_s);
    QTest::keyClick(control<tarn::framework::SearchEdit>(w, u"Edit1"_s), Qt::Key_Return);
    QCOMPARE(w->tasks().commandText(), before);
    QVERIFY(w->tasks().isActive());
}

void TestRecordWindows::tasksSearchEventsCancelOnlyWhileEditing()
{
    seedRows(tarn::app::kTaskRegister, 2);
    TaskRegisterWindow* w = openTasks();
    // Each event on its own has to end a pending edit, so every round of the loop starts by adding
    // a new row.
    const QString events[] = {u"click search"_s, u"type search"_s, u"click search-by"_s, u"clear search"_s};
    for (const QString& event : events) {
        f.click(w, u"SpeedButton1"_s); // after "click search-by" this leaves the list: the new row stays
        // Confirms the starting state of the round; without it, an add that failed would let the
        // checks for red pass for nothing.
        QVERIFY2(f.isGreen(w), qPrintable(event));
        QVERIFY(w->tasks().isEditing());
        if (event == u"click search"_s)
            QTest::mouseClick(control<tarn::framework::SearchEdit>(w, u"Edit1"_s), Qt::LeftButton);
        else if (event == u"type search"_s)
            control<tarn::framework::SearchEdit>(w, u"Edit1"_s)->setText(u"x"_s);
        else if (event == u"click search-by"_s)
            QTest::mouseClick(control<tarn::framework::FilterComboBox>(w, u"ComboBox1"_s)->lineEdit(), Qt::LeftButton);
        else
            f.click(w, u"SpeedButton8"_s);
        QVERIFY2(!f.isGreen(w), qPrintable(event));
        QVERIFY2(!w->tasks().isEditing(), qPrintable(event));
        // Empties the edit for the next round. The window is red by now, so the change of text
        // cancels nothing. The "clear search" round thus starts with an empty edit, and the button
        // has to cancel even with no text to remove.
        control<tarn::framework::SearchEdit>(w, u"Edit1"_s)->clear();
    }
    // Browse: the same events change nothing but the focus.
    QTest::mouseClick(control<tarn::framework::SearchEdit>(w, u"Edit1"_s), Qt::LeftButton);
    QVERIFY(!f.isGreen(w));
    QVERIFY(f.prompt().errors().isEmpty());
}

void TestRecordWindows::tasksRerunWhilePendingTurnsRed()
{
    seedRows(tarn::app::kTaskRegister, 2);
    TaskRegisterWindow* w = openTasks();
    f.click(w, u"SpeedButton1"_s);
    // Moving the start to 2 July re-runs the statement: the order of 1 July drops out, the pending
    // row is discarded and only "t2" remains.
    control<tarn::framework::DatePicker>(w, u"DateTimePicker1"_s)->setDate(QDate(2023, 7, 2)); // as the user does
    QVERIFY(!f.isGreen(w));
    QVERIFY(!w->tasks().isEditing());
    QCOMPARE(w->tasks().recordCount(), 1);
    QCOMPARE(f.focused(), control<tarn::widgets::DBGrid>(w, u"DBGrid1"_s));

    // Now an existing row is being edited instead of a new one. Returning to the current month
    // must end that as well, and brings back both orders.
    f.click(w, u"SpeedButton2"_s);
    f.click(w, u"SpeedButton7"_s); // the current month
    QVERIFY(!f.isGreen(w));
    QCOMPARE(w->tasks().recordCount(), 2);
    f.click(w, u"SpeedButton4"_s); // nothing pending: nothing to fail
    QVERIFY(f.prompt().errors().isEmpty());
}

void TestRecordWindows::tasksPeriodPickersKeepStartBeforeEnd()
{
    f.store().insert(u"lista_zadan"_s, {{u"temat"_s, u"a"_s}, {u"z_dnia"_s, QDate(2023, 7, 10)}});
    f.store().insert(u"lista_zadan"_s, {{u"temat"_s, u"b"_s}, {u"z_dnia"_s, QDate(2023, 7, 12)}});
    TaskRegisterWindow* w = openTasks();
    control<tarn::framework::DatePicker>(w, u"DateTimePicker1"_s)
        ->setDate(QDate(2023, 8, 12)); // after the end: the end follows
    // The end was 31 July, before the new start of 12 August, so it is moved to the same day.
    // Neither order falls on that day.
    QCOMPARE(control<tarn::framework::DatePicker>(w, u"DateTimePicker2"_s)->date(), QDate(2023, 8, 12));
    QCOMPARE(w->tasks().recordCount(), 0);
    control<tarn::framework::DatePicker>(w, u"DateTimePicker2"_s)
        ->setDate(QDate(2023, 7, 12)); // before the start: the start follows
    // The same rule the other way round. The period is now the single day of 12 July, with both
    // ends included, so "b" is listed and "a" of 10 July is not.
    QCOMPARE(control<tarn::framework::DatePicker>(w, u"DateTimePicker1"_s)->date(), QDate(2023, 7, 12));
    QCOMPARE(w->tasks().recordCount(), 1);
    QCOMPARE(w->tasks().fieldText(u"temat"_s), u"b"_s);
    // The date text has the year first, with month and day in two digits.
    QCOMPARE(w->periodFromText(), u"2023-07-12"_s);
}

void TestRecordWindows::tasksResponsibleListKeepsEmptyNames()
{
    // The list takes one item per employee in insert order. A missing name becomes an empty item
    // and a repeated name appears twice, so nothing is filtered or merged.
    f.store().insert(u"pracownicy"_s, {{u"pracownik"_s, u"Nowak Jan"_s}});
    f.store().insert(u"pracownicy"_s, {{u"nazwisko"_s, u"Bez"_s}});
    f.store().insert(u"pracownicy"_s, {{u"pracownik"_s, u"Nowak Jan"_s}});
    TaskRegisterWindow* w = openTasks();
    QStringList items;
    for (int i = 0; i < control<tarn::widgets::DBComboBox>(w, u"DBComboBox1"_s)->count(); ++i)
        items << control<tarn::widgets::DBComboBox>(w, u"DBComboBox1"_s)->itemText(i);
    QCOMPARE(items, (QStringList{u"Nowak Jan"_s, QString(), u"Nowak Jan"_s}));
    // Filling the list must not pull the focus away from the grid.
    QCOMPARE(f.focused(), control<tarn::widgets::DBGrid>(w, u"DBGrid1"_s));
    QVERIFY(f.prompt().errors().isEmpty());
}

void TestRecordWindows::tasksClientButton()
{
    TaskRegisterWindow* w = openTasks();
    // With no order being edited there is nothing to receive a client, so the click neither leaves
    // a request nor opens the client window.
    f.click(w, u"SpeedButton6"_s);
    QVERIFY(!s::clientPick::isRequested(tarn::app::kTaskRegister));
    QCOMPARE(s::registry::isOpen(tarn::app::kClients), false);
    f.click(w, u"SpeedButton1"_s);
    f.click(w, u"SpeedButton6"_s);
    // The request is filed under the register's own number, so that the client chosen can be
    // returned to this window.
    QVERIFY(s::clientPick::isRequested(tarn::app::kTaskRegister));
    QCOMPARE(s::registry::isOpen(tarn::app::kClients), true);
    QVERIFY(f.isGreen(w)); // the order waits for the client
}

void TestRecordWindows::tasksCloseDiscardsThePendingOrder()
{
    TaskRegisterWindow* w = openTasks();
    f.click(w, u"SpeedButton1"_s);
    QTest::keyClicks(control<tarn::widgets::DBEdit>(w, u"DBEdit3"_s), u"niezapisane"_s);
    // Closing counts as a cancel: the window leaves the registry and the typed order never reaches
    // the table.
    WindowFixture::close(w);
    QCOMPARE(s::registry::isOpen(tarn::app::kTaskRegister), false);
    QCOMPARE(f.store().count(u"lista_zadan"_s), 0);
}

// --- grid deletion -------------------------------------------------------------------------------

void TestRecordWindows::ctrlDelete_data()
{
    QTest::addColumn<Probe>("probe");
    QTest::addColumn<bool>("answer");
    // Rows remaining of the two seeded ones, expected both in the store and in the list.
    QTest::addColumn<int>("left");
    QTest::newRow("Task register, OK") << kTasks << true << 1;
    QTest::newRow("Task register, Cancel") << kTasks << false << 2;
    QTest::newRow("Employees, OK") << kEmployees << true << 1;
    QTest::newRow("Employees, Cancel") << kEmployees << false << 2;
    // The answer would be OK, but the grid is read-only, so the question is never asked and both
    // rows stay.
    QTest::newRow("Dictionaries, read-only") << kDictionaries << true << 2;
}

void TestRecordWindows::ctrlDelete()
{
    QFETCH(Probe, probe);
    QFETCH(bool, answer);
    QFETCH(int, left);
    seedRows(probe.number, 2);
    QWidget* w = f.open(probe.number);
    // Has to be set before the key is sent, because the question is asked and answered while the
    // key is being handled.
    f.prompt().scriptConfirm(answer);
    f.key(w, probe.grid, Qt::Key_Delete, Qt::ControlModifier);
    QCOMPARE(f.store().count(table(probe.number)), left);
    const auto asked = f.prompt().calls(PromptDouble::Kind::Confirm);
    // The number of questions is checked too, so a deletion without asking cannot pass.
    QCOMPARE(asked.size(), probe.number == tarn::app::kDictionaries ? 0 : 1);
    if (!asked.isEmpty())
        QCOMPARE(asked.first().message, u"Delete record?"_s);
    QCOMPARE(f.records(w).recordCount(), left);
}

void TestRecordWindows::ctrlDeleteWhileAddingDropsOnlyTheNewRow()
{
    seedRows(tarn::app::kTaskRegister, 2);
    TaskRegisterWindow* w = openTasks();
    f.click(w, u"SpeedButton1"_s);
    f.prompt().scriptConfirm(true);
    f.key(w, u"DBGrid1"_s, Qt::Key_Delete, Qt::ControlModifier);
    // The new row was never stored, so deleting it must leave both seeded orders in the table.
    // Removing a neighbouring stored row instead would show here as 1.
    QCOMPARE(f.store().count(u"lista_zadan"_s), 2);
    QVERIFY(!f.isGreen(w)); // the indicator follows the dropped row
    // Confirming now finds nothing pending and must not try to post the dropped row.
    f.click(w, u"SpeedButton4"_s);
    QVERIFY(f.prompt().errors().isEmpty());
}

// --- Employees -----------------------------------------------------------------------------------

void TestRecordWindows::employeeDisplayName_data()
{
    QTest::addColumn<QString>("surname");
    QTest::addColumn<QString>("firstName");
    QTest::addColumn<QString>("expected");
    // The display name is surname, one blank and first name, joined without trimming. That is why
    // a missing first name leaves "Nowak " and two empty names leave a single blank.
    QTest::newRow("both") << u"Nowak"_s << u"Jan"_s << u"Nowak Jan"_s;
    QTest::newRow("no first name") << u"Nowak"_s << QString() << u"Nowak "_s;
    QTest::newRow("neither") << QString() << QString() << u" "_s;
    QTest::newRow("blanks kept") << u" Nowak"_s << u"Jan "_s << u" Nowak Jan "_s;
}

void TestRecordWindows::employeeDisplayName()
{
    QFETCH(QString, surname);
    QFETCH(QString, firstName);
    QFETCH(QString, expected);
    auto* w = qobject_cast<EmployeesWindow*>(f.open(tarn::app::kEmployees));
    f.click(w, u"SpeedButton6"_s);
    QCOMPARE(f.focused(), findControl<DBEdit>(w, u"DBEdit1"_s));
    QTest::keyClicks(findControl<DBEdit>(w, u"DBEdit1"_s), surname);
    QTest::keyClicks(findControl<DBEdit>(w, u"DBEdit2"_s), firstName);
    f.click(w, u"SpeedButton9"_s);
    QVERIFY(!f.isGreen(w));
    // The test types into the surname and first name edits only, so the window itself has to build
    // this value on confirming.
    QCOMPARE(f.store().value(u"pracownicy"_s, 1, u"pracownik"_s).toString(), expected);
    QCOMPARE(findControl<tarn::widgets::DBText>(w, u"DBText3"_s)->text(), expected);
    QCOMPARE(w->employees().recNo(), 1); // no reload: the grid keeps its row
}

void TestRecordWindows::employeeUnitListFromDictionary()
{
    // The unit list takes only this group, so "kg" is left out. The entry marked "Nie" under
    // aktywna is still offered, and the order is that of insertion.
    f.store().insert(u"Slowniki"_s, {{u"grupa"_s, u"Komórka zakładowa"_s}, {u"nazwa"_s, u"Serwis"_s}});
    f.store().insert(u"Slowniki"_s, {{u"grupa"_s, u"Jm"_s}, {u"nazwa"_s, u"kg"_s}});
    f.store().insert(u"Slowniki"_s,
                     {{u"grupa"_s, u"Komórka zakładowa"_s}, {u"nazwa"_s, u"Biuro"_s}, {u"aktywna"_s, u"Nie"_s}});
    auto* w = qobject_cast<EmployeesWindow*>(f.open(tarn::app::kEmployees));
    QStringList items;
    for (int i = 0; i < findControl<tarn::widgets::DBComboBox>(w, u"DBComboBox1"_s)->count(); ++i)
        items << findControl<tarn::widgets::DBComboBox>(w, u"DBComboBox1"_s)->itemText(i);
    QCOMPARE(items, (QStringList{u"Serwis"_s, u"Biuro"_s}));
    f.click(w, u"SpeedButton6"_s);
    findControl<tarn::widgets::DBComboBox>(w, u"DBComboBox1"_s)->setFocus();
    QTest::keyClicks(findControl<tarn::widgets::DBComboBox>(w, u"DBComboBox1"_s),
                     u"Magazyn"_s); // a typed unit is accepted
    f.click(w, u"SpeedButton9"_s);
    QCOMPARE(f.store().value(u"pracownicy"_s, 1, u"komorka"_s).toString(), u"Magazyn"_s);
}

// --- Dictionaries --------------------------------------------------------------------------------

void TestRecordWindows::dictionaryAddPresets()
{
    auto* w = qobject_cast<DictionariesWindow*>(f.open(tarn::app::kDictionaries));
    // The window opens on "Jm", the first group; dictionaryGroupKeyUpWhilePendingTurnsRed() moves
    // one item down from it.
    QCOMPARE(findControl<FilterComboBox>(w, u"ComboBox1"_s)->currentText(), u"Jm"_s);
    QCOMPARE(findControl<FilterComboBox>(w, u"ComboBox1"_s)->itemText(1), u"Komórka zakładowa"_s);
    f.click(w, u"StaticText2"_s);
    // A new entry gets the group currently chosen in the combo box, so it belongs to the list
    // being shown, and starts as active.
    QCOMPARE(w->entries().fieldText(u"grupa"_s), u"Jm"_s);
    QCOMPARE(w->entries().fieldText(u"aktywna"_s), u"Tak"_s);
    QCOMPARE(f.focused(), findControl<DBEdit>(w, u"DBEdit2"_s));
}

void TestRecordWindows::duplicateNames_data()
{
    QTest::addColumn<QString>("edit");    ///< "" adds a new entry; else the stored name of the entry edited
    QTest::addColumn<QString>("name");    ///< what the user leaves in the name edit
    QTest::addColumn<QString>("blocker"); ///< the entry the refusal moves to; "" when accepted
    QTest::newRow("same name, same group") << QString() << u"Metr"_s << u"Metr"_s;
    // The comparison is exact: neither case nor a trailing blank is evened out, so "metr" and
    // "Metr " both count as new names.
    QTest::newRow("other case") << QString() << u"metr"_s << QString();
    QTest::newRow("trailing blank") << QString() << u"Metr "_s << QString();
    // Names have to be unique within their group only.
    QTest::newRow("name of the other group") << QString() << u"Dzial"_s << QString();
    // The entry being edited must be left out of the search, or saving it unchanged would be
    // refused because of itself.
    QTest::newRow("own row unchanged") << u"Metr"_s << u"Metr"_s << QString();
    QTest::newRow("rename to another's name") << u"kg"_s << u"Metr"_s << u"Metr"_s;
    // One seeded entry has no name at all. An empty name typed by the user does not count as a
    // duplicate of it.
    QTest::newRow("empty name, absent stored name") << QString() << QString() << QString();
}

void TestRecordWindows::duplicateNames()
{
    QFETCH(QString, edit);
    QFETCH(QString, name);
    QFETCH(QString, blocker);
    // "kg" has to be inserted second, because the last check of the test reads the edited entry
    // back as number 2.
    f.store().insert(u"Slowniki"_s, {{u"grupa"_s, u"Jm"_s}, {u"nazwa"_s, u"Metr"_s}});
    f.store().insert(u"Slowniki"_s, {{u"grupa"_s, u"Jm"_s}, {u"nazwa"_s, u"kg"_s}});
    f.store().insert(u"Slowniki"_s, {{u"grupa"_s, u"Jm"_s}}); // no name at all
    f.store().insert(u"Slowniki"_s, {{u"grupa"_s, u"Komórka zakładowa"_s}, {u"nazwa"_s, u"Dzial"_s}});
    auto* w = qobject_cast<DictionariesWindow*>(f.open(tarn::app::kDictionaries));
    const int before = f.store().count(u"Slowniki"_s);
    if (edit.isEmpty()) {
        f.click(w, u"StaticText2"_s);
    } else {
        QVERIFY(w->entries().locate(u"nazwa"_s, edit));
        f.click(w, u"StaticText3"_s);
        // The old name is removed with keys, as a user would do it, so the name typed next
        // replaces it and is not added behind it.
        findControl<DBEdit>(w, u"DBEdit2"_s)->selectAll();
        QTest::keyClick(findControl<DBEdit>(w, u"DBEdit2"_s), Qt::Key_Delete);
    }
    QTest::keyClicks(findControl<DBEdit>(w, u"DBEdit2"_s), name);
    f.key(w, u"DBEdit2"_s, Qt::Key_Return);
    QVERIFY(!f.isGreen(w));
    // A refusal ends the editing as well: the entry is discarded, not kept open for correction.
    QVERIFY(!w->entries().isEditing());
    QVERIFY(f.prompt().errors().isEmpty());
    const auto boxes = f.prompt().calls(PromptDouble::Kind::Information);
    if (blocker.isEmpty()) {
        QCOMPARE(boxes.size(), 0);
        // Four entries are seeded, so an accepted new one makes 5 while an accepted edit leaves 4.
        QCOMPARE(f.store().count(u"Slowniki"_s), before + (edit.isEmpty() ? 1 : 0));
    } else {
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes.first().message, u"Wprowadzona \"Nazwa\" już istnieje !!!"_s);
        QCOMPARE(f.store().count(u"Slowniki"_s), before);
        // After a refusal the list stands on the entry that already has the name, showing the user
        // what the new one collided with.
        QCOMPARE(w->entries().fieldText(u"nazwa"_s), blocker);
        if (!edit.isEmpty()) // the edited entry kept its name
            QCOMPARE(f.store().value(u"Slowniki"_s, 2, u"nazwa"_s).toString(), edit);
    }
}

void TestRecordWindows::dictionaryGroupKeyUpWhilePendingTurnsRed()
{
    f.store().insert(u"Slowniki"_s, {{u"grupa"_s, u"Jm"_s}, {u"nazwa"_s, u"kg"_s}});
    f.store().insert(u"Slowniki"_s, {{u"grupa"_s, u"Komórka zakładowa"_s}, {u"nazwa"_s, u"Dzial"_s}});
    auto* w = qobject_cast<DictionariesWindow*>(f.open(tarn::app::kDictionaries));
    f.click(w, u"StaticText2"_s);
    QTest::keyClick(findControl<FilterComboBox>(w, u"ComboBox1"_s),
                    Qt::Key_Down); // the key's release re-runs the group statement
    QVERIFY(!f.isGreen(w));
    QCOMPARE(findControl<FilterComboBox>(w, u"ComboBox1"_s)->currentText(), u"Komórka zakładowa"_s);
    // The list now shows the second group, so the pending "Jm" entry was dropped and not carried
    // over.
    QCOMPARE(w->entries().fieldText(u"nazwa"_s), u"Dzial"_s);
    // Confirming after the change of group has nothing to store and must stay silent.
    f.click(w, u"StaticText5"_s);
    QVERIFY(f.prompt().errors().isEmpty());
}

void TestRecordWindows::dictionaryGroupChosenWithTheMouse()
{
    f.store().insert(u"Slowniki"_s, {{u"grupa"_s, u"Jm"_s}, {u"nazwa"_s, u"kg"_s}});
    f.store().insert(u"Slowniki"_s, {{u"grupa"_s, u"Komórka zakładowa"_s}, {u"nazwa"_s, u"Dzial"_s}});
    auto* w = qobject_cast<DictionariesWindow*>(f.open(tarn::app::kDictionaries));
    // The popup is opened directly and may take a moment to appear, so the test waits for its list
    // before clicking.
    findControl<FilterComboBox>(w, u"ComboBox1"_s)->showPopup();
    QAbstractItemView* list = findControl<FilterComboBox>(w, u"ComboBox1"_s)->view();
    QTRY_VERIFY(list->isVisible());
    // Row 1 is the second group. The click goes to the viewport, since visualRect() is given in
    // its coordinates.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(1, 0)).center());
    // The choice may take effect only after further events, hence the repeated checks here and for
    // the focus.
    QTRY_COMPARE(w->entries().fieldText(u"nazwa"_s), u"Dzial"_s);
    // Asks the window for its own focus widget, which is valid even if the window is not active
    // again after the popup closes.
    QTRY_COMPARE(w->focusWidget(), findControl<DBGrid>(w, u"DBGrid1"_s));
}

QTEST_MAIN(TestRecordWindows)
#include "tst_record_windows.moc"
