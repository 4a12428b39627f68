/*
 * Drives the realisation window as a user would, through clicks, keys and tab changes, and checks
 * the result both on screen and in the store. WindowFixture supplies the store, the prompt double
 * and the opened window, and each test seeds its own rows before opening, because the window reads
 * them as it opens. Most tests follow one path: seedTasks(), openRealisation(), work() to pick a
 * task and turn to the second tab, then button clicks. The window shows green while a realisation
 * record is pending, and the tests check that against the row counts in the store.
 */
#include "db_combo_box.h"
#include "db_grid.h"
#include "db_rich_edit.h"
#include "db_text.h"
#include "realisation_window.h"
#include "session.h"
#include "sqlite_database.h"
#include "sqlite_statement.h"
#include "find_control.h"
#include "window_fixture.h"
#include "window_numbers.h"

#include <QAbstractButton>
#include <QDir>
#include <QSettings>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;
namespace s = tarn::session;
using namespace tarn::windows;
using tarn::testsupport::findControl;

// The buttons are found by control name: SpeedButton12 adds a record, SpeedButton11 edits the one
// shown, SpeedButton7 confirms, SpeedButton8 cancels and SpeedButton13 marks the task finished.
class TestRealisationWindow : public QObject
{
    Q_OBJECT
    WindowFixture f;

    /// Task 1 waits, task 2 is being carried out with its record, task 3 is finished.
    void seedTasks()
    {
        // Insert order matters, since the tests address tasks by number: status(1) reads this row,
        // and the record inserted last points at task 2 through id_zlec. Task 3 is finished but
        // has no record, so refusals for it cannot come from an existing one.
        f.store().insert(u"lista_zadan"_s, {{u"temat"_s, u"Okna"_s}, {u"status"_s, u"Oczekujące"_s}});
        f.store().insert(u"lista_zadan"_s, {{u"temat"_s, u"Dach"_s}, {u"status"_s, u"W realizacji"_s}});
        f.store().insert(u"lista_zadan"_s, {{u"temat"_s, u"Stare"_s}, {u"status"_s, u"Zakończone"_s}});
        f.store().insert(u"realizacje"_s, {{u"id_zlec"_s, 2}, {u"pracownik_1"_s, u"Nowak Jan"_s}});
    }
    RealisationWindow* openRealisation() { return qobject_cast<RealisationWindow*>(f.open(tarn::app::kRealisation)); }
    /// The user picks a task in the first tab and turns to the second.
    static void work(RealisationWindow* w, int task)
    {
        // QTabWidget signals a change only when the index differs. Going back to the first tab
        // makes the step to the second a real change even if the window was already there.
        findControl<QTabWidget>(w, u"PageControl1"_s)->setCurrentIndex(0);
        // Task 0 stands for an empty list, where there is no row to move to.
        if (task > 0)
            w->tasks().setRecNo(task);
        findControl<QTabWidget>(w, u"PageControl1"_s)->setCurrentIndex(1);
    }
    // Reads the store rather than the window's record set, so it sees a status only once it has
    // been written.
    QString status(qint64 task) { return f.store().value(u"lista_zadan"_s, task, u"status"_s).toString(); }

private slots:
    // Global data in Qt Test: every test below runs once for each engine row added here.
    void initTestCase_data() { WindowFixture::addEngineRows(); }
    void initTestCase() { WindowFixture::setUpOnce(); }
    void init() { f.setUp(); }
    void cleanup() { f.tearDown(); }

    void showListsEveryTask();
    void addRefusals_data();
    void addRefusals();
    void addCreatesTheRecordAndStoresTheStatusAtOnce();
    void statusStaysAfterCancel();
    void finished_data();
    void finished();
    void noSecondRecordThroughTabChanges_data();
    void noSecondRecordThroughTabChanges();
    void editChangesTheRecordShown();
    void hiddenMaintenanceCopiesTheListedTasks();
};

void TestRealisationWindow::showListsEveryTask()
{
    seedTasks();
    f.store().insert(u"pracownicy"_s, {{u"pracownik"_s, u"Nowak Jan"_s}});
    // An employee without a pracownik value still takes a place in the three worker lists, as an
    // empty item after "Nowak Jan".
    f.store().insert(u"pracownicy"_s, {{u"nazwisko"_s, u"Bez nazwy"_s}});
    RealisationWindow* w = openRealisation();
    QCOMPARE(w->windowTitle(), u"Realizacja"_s);
    QCOMPARE(findControl<QTabWidget>(w, u"PageControl1"_s)->currentIndex(), 0);
    QCOMPARE(findControl<QTabWidget>(w, u"PageControl1"_s)->tabText(0), u"Oczekujące"_s);
    QCOMPARE(w->tasks().recordCount(), 3);
    for (auto* worker : {findControl<tarn::widgets::DBComboBox>(w, u"DBComboBox1"_s),
                         findControl<tarn::widgets::DBComboBox>(w, u"DBComboBox2"_s),
                         findControl<tarn::widgets::DBComboBox>(w, u"DBComboBox3"_s)}) {
        QCOMPARE(worker->count(), 2);
        QCOMPARE(worker->itemText(0), u"Nowak Jan"_s);
        QCOMPARE(worker->itemText(1), QString());
    }
    QCOMPARE(findControl<tarn::widgets::DBComboBox>(w, u"DBComboBox4"_s)->count(), 11);
    QCOMPARE(findControl<tarn::widgets::DBComboBox>(w, u"DBComboBox6"_s)->itemText(10), u"100"_s);
    QCOMPARE(f.focused(), findControl<tarn::widgets::DBGrid>(w, u"DBGrid1"_s));
    QVERIFY(f.prompt().errors().isEmpty());
}

void TestRealisationWindow::addRefusals_data()
{
    QTest::addColumn<int>("task"); ///< 0: no task at all
    QTest::addColumn<bool>("twice");
    QTest::addColumn<int>("records"); ///< realisation records stored afterwards
    // The expected counts include the record seeded for task 2. A refused click leaves that 1, an
    // empty store stays at 0, and the accepted add for task 1 makes 1 + 1 = 2.
    QTest::newRow("finished task") << 3 << false << 1;
    QTest::newRow("no task") << 0 << false << 0;
    QTest::newRow("record already there") << 2 << false << 1;
    QTest::newRow("already adding") << 1 << true << 2;
}

void TestRealisationWindow::addRefusals()
{
    QFETCH(int, task);
    QFETCH(bool, twice);
    QFETCH(int, records);
    if (task > 0)
        seedTasks();
    RealisationWindow* w = openRealisation();
    work(w, task);
    // Taken before the click, because a successful add writes the status at once; a refused one
    // must leave it as it was.
    const QString before = task > 0 ? status(task) : QString();
    f.click(w, u"SpeedButton12"_s);
    if (twice) {
        QVERIFY(f.isGreen(w));
        f.click(w, u"SpeedButton12"_s);
        QVERIFY(f.isGreen(w));
        // The set holds the pending row for task 1 alone, so a second add that got through would
        // show up as 2.
        QCOMPARE(w->realisations().recordCount(), 1);
        f.click(w, u"SpeedButton7"_s);
    } else {
        QVERIFY(!f.isGreen(w));
        QVERIFY(!w->realisations().isEditing());
        if (task > 0)
            QCOMPARE(status(task), before);
    }
    QCOMPARE(f.store().count(u"realizacje"_s), records);
    QVERIFY(f.prompt().errors().isEmpty());
}

void TestRealisationWindow::addCreatesTheRecordAndStoresTheStatusAtOnce()
{
    seedTasks();
    RealisationWindow* w = openRealisation();
    work(w, 1);
    QCOMPARE(findControl<tarn::widgets::DBText>(w, u"DBText2"_s)->text(), QString());
    // The one second margin lets a dt kept without milliseconds still pass the comparison below.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    f.click(w, u"SpeedButton12"_s);
    QVERIFY(f.isGreen(w));
    QCOMPARE(status(1), u"W realizacji"_s); // stored before any confirmation
    QCOMPARE(w->tasks().fieldText(u"status"_s), u"W realizacji"_s);
    // The task stays in edit although its status is already stored, so that the description typed
    // further down is saved with it on confirmation.
    QVERIFY(w->tasks().isEditing());
    QCOMPARE(w->realisations().fieldText(u"id_zlec"_s), u"1"_s);
    for (const QString& rating : {u"ocena_1"_s, u"ocena_2"_s, u"ocena_3"_s})
        QCOMPARE(w->realisations().fieldText(rating), u"0"_s);
    QVERIFY(w->realisations().fieldValue(u"dt"_s).toDateTime() >= before);
    // Fields without a preset must be null, not empty text or a zero date.
    QVERIFY(w->realisations().fieldValue(u"pracownik_1"_s).isNull());
    QVERIFY(w->realisations().fieldValue(u"dt_1_s"_s).isNull());
    QCOMPARE(f.focused(), findControl<tarn::widgets::DBComboBox>(w, u"DBComboBox1"_s));

    QTest::keyClicks(findControl<tarn::widgets::DBComboBox>(w, u"DBComboBox1"_s),
                     u"Kto Spoza"_s); // a name outside the list is accepted
    findControl<tarn::widgets::DBComboBox>(w, u"DBComboBox4"_s)->setFocus();
    QTest::keyClicks(findControl<tarn::widgets::DBComboBox>(w, u"DBComboBox4"_s), u"85"_s);
    findControl<tarn::widgets::DBRichEdit>(w, u"DBRichEdit2"_s)->setFocus();
    QTest::keyClicks(findControl<tarn::widgets::DBRichEdit>(w, u"DBRichEdit2"_s), u"Wymieniono okna"_s);
    f.click(w, u"SpeedButton7"_s);
    QVERIFY(!f.isGreen(w));
    QCOMPARE(f.store().count(u"realizacje"_s), 2);
    // Record 1 is the seeded one, so the new record is number 2.
    QCOMPARE(f.store().value(u"realizacje"_s, 2, u"id_zlec"_s).toLongLong(), 1);
    QCOMPARE(f.store().value(u"realizacje"_s, 2, u"pracownik_1"_s).toString(), u"Kto Spoza"_s);
    QCOMPARE(f.store().value(u"realizacje"_s, 2, u"ocena_1"_s).toLongLong(), 85);
    // The description belongs to the task row, not to the realisation record. Checking with
    // contains() keeps the test independent of any markup stored around the text.
    QVERIFY(f.store().value(u"lista_zadan"_s, 1, u"realizacja"_s).toString().contains(u"Wymieniono okna"_s));
    // The label was empty before the add and now shows the number the store gave to the record.
    QCOMPARE(findControl<tarn::widgets::DBText>(w, u"DBText2"_s)->text(), u"2"_s);
    QVERIFY(f.prompt().errors().isEmpty());
}

void TestRealisationWindow::statusStaysAfterCancel()
{
    // Cancelling drops the pending record but does not take back the status. Task 1 is then "W
    // realizacji" without a record, and adding must still work: the refusal depends on an existing
    // record, not on that status.
    seedTasks();
    RealisationWindow* w = openRealisation();
    work(w, 1);
    f.click(w, u"SpeedButton12"_s);
    f.click(w, u"SpeedButton8"_s);
    QVERIFY(!f.isGreen(w));
    QCOMPARE(status(1), u"W realizacji"_s);
    QCOMPARE(f.store().count(u"realizacje"_s), 1);
    // A later "Dodaj" creates the record.
    f.click(w, u"SpeedButton12"_s);
    f.click(w, u"SpeedButton7"_s);
    QCOMPARE(f.store().count(u"realizacje"_s), 2);
    QVERIFY(f.prompt().errors().isEmpty());
}

void TestRealisationWindow::finished_data()
{
    QTest::addColumn<QString>("state");
    QTest::newRow("browse") << u"browse"_s;
    QTest::newRow("adding") << u"adding"_s;
    QTest::newRow("no task") << u"no task"_s;
}

void TestRealisationWindow::finished()
{
    QFETCH(QString, state);
    if (state != u"no task"_s)
        seedTasks();
    RealisationWindow* w = openRealisation();
    // Without tasks the position is left alone; otherwise the waiting task, which has no record
    // yet, is used.
    work(w, state == u"no task"_s ? 0 : 1);
    if (state == u"adding"_s) {
        f.click(w, u"SpeedButton12"_s);
        findControl<tarn::widgets::DBRichEdit>(w, u"DBRichEdit2"_s)->setFocus();
        QTest::keyClicks(findControl<tarn::widgets::DBRichEdit>(w, u"DBRichEdit2"_s), u"Opis"_s);
    }
    f.click(w, u"SpeedButton13"_s);
    QVERIFY(f.prompt().errors().isEmpty());
    if (state == u"no task"_s) {
        QCOMPARE(f.store().count(u"lista_zadan"_s), 0); // no task made of a bare status
        return;
    }
    QCOMPARE(status(1), u"Zakończone"_s);
    // Finishing stores the task but not the pending record, so the window stays green if a record
    // was being added.
    QCOMPARE(f.isGreen(w), state == u"adding"_s);
    if (state == u"adding"_s) {
        QVERIFY(f.store().value(u"lista_zadan"_s, 1, u"realizacja"_s).toString().contains(u"Opis"_s));
        f.click(w, u"SpeedButton7"_s); // the task is stored already: only the record is left to post
        QVERIFY2(f.prompt().errors().isEmpty(), qPrintable(f.prompt().errors().join(u'\n')));
        QVERIFY(!f.isGreen(w));
        QCOMPARE(f.store().count(u"realizacje"_s), 2);
    }
}

void TestRealisationWindow::noSecondRecordThroughTabChanges_data()
{
    QTest::addColumn<QString>("route");
    // All three routes end on task 2, which has its record already. The shared checks at the end
    // then expect that record on screen and a refused add.
    QTest::newRow("tab without a record, then a task with one") << u"plain"_s;
    QTest::newRow("pending record kept over a task change, then cancelled") << u"pending"_s;
    QTest::newRow("first tab left on a task with its record") << u"back"_s;
}

void TestRealisationWindow::noSecondRecordThroughTabChanges()
{
    QFETCH(QString, route);
    seedTasks();
    RealisationWindow* w = openRealisation();
    work(w, 1);
    QCOMPARE(findControl<tarn::widgets::DBText>(w, u"DBText2"_s)->text(), QString());
    if (route == u"pending"_s) {
        f.click(w, u"SpeedButton12"_s);
        work(w, 2);
        QVERIFY(w->realisations().isEditing()); // kept until confirmed or cancelled
        QCOMPARE(w->realisations().fieldText(u"id_zlec"_s), u"1"_s);
        // No tab change follows this cancel, so the cancel itself has to bring up the record of
        // task 2 in place of the dropped one.
        f.click(w, u"SpeedButton8"_s);
    } else if (route == u"back"_s) {
        // Goes from a task with a record to one without and back, so a record left over from an
        // earlier visit would be noticed.
        work(w, 2);
        work(w, 1);
        work(w, 2);
    } else {
        work(w, 2);
    }
    QCOMPARE(findControl<tarn::widgets::DBText>(w, u"DBText2"_s)->text(), u"1"_s); // task 2's record
    QCOMPARE(w->realisations().fieldText(u"pracownik_1"_s), u"Nowak Jan"_s);
    f.click(w, u"SpeedButton12"_s);
    QVERIFY(!f.isGreen(w));
    QCOMPARE(f.store().count(u"realizacje"_s), 1);
    QVERIFY(f.prompt().errors().isEmpty());
}

void TestRealisationWindow::editChangesTheRecordShown()
{
    seedTasks();
    RealisationWindow* w = openRealisation();
    work(w, 1);
    f.click(w, u"SpeedButton11"_s); // no record shown: nothing
    QVERIFY(!f.isGreen(w));
    work(w, 3);
    f.click(w, u"SpeedButton11"_s); // finished, without a record
    QVERIFY(!f.isGreen(w));
    work(w, 2);
    f.click(w, u"SpeedButton11"_s);
    QVERIFY(f.isGreen(w));
    QVERIFY(w->tasks().isEditing());
    QCOMPARE(f.focused(), findControl<tarn::widgets::DBComboBox>(w, u"DBComboBox1"_s));
    findControl<tarn::widgets::DBComboBox>(w, u"DBComboBox2"_s)->setFocus();
    QTest::keyClicks(findControl<tarn::widgets::DBComboBox>(w, u"DBComboBox2"_s), u"Adamska Ewa"_s);
    // The name typed just before must survive this click, as the stored pracownik_2 shows after
    // the confirmation.
    f.click(w, u"SpeedButton11"_s); // already editing: nothing
    f.click(w, u"SpeedButton7"_s);
    QVERIFY(!f.isGreen(w));
    QCOMPARE(f.store().value(u"realizacje"_s, 1, u"pracownik_2"_s).toString(), u"Adamska Ewa"_s);
    QCOMPARE(f.store().count(u"realizacje"_s), 1);
    QVERIFY(f.prompt().errors().isEmpty());
}

void TestRealisationWindow::hiddenMaintenanceCopiesTheListedTasks()
{
    seedTasks();
    // Declared first and so destroyed last: the database opened on the file below is closed before
    // the directory is removed.
    QTemporaryDir local;
    const QString file = QDir(local.path()).filePath(u"BAZA_sqlite.db"_s);
    // The window must take the path while it opens, since the setting is removed again before the
    // buttons are clicked. Left in place, it would outlive this test and reach the later ones.
    QSettings().setValue(u"localstore/path"_s, file);
    RealisationWindow* w = openRealisation();
    QSettings().remove(u"localstore/path"_s);

    // Out of the user's reach, driven by name as the maintenance does.
    auto* create = w->findChild<QAbstractButton*>(u"SpeedButton4"_s);
    auto* copy = w->findChild<QAbstractButton*>(u"SpeedButton5"_s);
    QVERIFY(create && copy);
    QVERIFY(!create->isVisible() && !copy->isVisible());
    // click() works on a hidden button as long as it is enabled. The table has to be created
    // before the copy can fill it.
    create->click();
    copy->click();
    QVERIFY(f.prompt().errors().isEmpty());
    QCOMPARE(w->tasks().recNo(), 1); // the copy leaves the list where it was

    // The local store is held exclusively while the window lives.
    QPointer<RealisationWindow> closing = w;
    w->close();
    // The window is destroyed through the event loop some time after close(), so the test waits
    // for the pointer to clear before opening the file itself.
    QTRY_VERIFY(closing.isNull());
    tarn::data::SqliteDatabase akcje(file, tarn::data::SqliteDatabase::Mode::Existing);
    tarn::data::SqliteStatement count(akcje, u"SELECT count(*) FROM akcje"_s);
    QVERIFY(count.step());
    // All three seeded tasks are copied, the finished one included.
    QCOMPARE(count.column(0).toInt(), 3);
}

// The class is defined in a source file, so its moc output has to be included here for the
// Q_OBJECT parts to link.
QTEST_MAIN(TestRealisationWindow)
#include "tst_realisation_window.moc"
