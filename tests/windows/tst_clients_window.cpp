/*
 * Drives the Clients window through its real controls and checks both what it shows and what
 * reaches the store. The later tests follow the client pick: a task register or offers window that
 * is adding a row asks for a client, and the Clients window hands over its current one as it
 * closes. The request is kept in the session per kind of window, so it can outlast the window that
 * made it and has to be cleared before each test.
 */
#include "clients_window.h"
#include "db_combo_box.h"
#include "db_edit.h"
#include "db_grid.h"
#include "db_lookup_combo_box.h"
#include "db_memo.h"
#include "db_text.h"
#include "filter_controls.h"
#include "offers_window.h"
#include "client_pick.h"
#include "session.h"
#include "task_register_window.h"
#include "window_fixture.h"
#include "window_numbers.h"

#include <QtTest>

using namespace Qt::StringLiterals;
namespace s = tarn::session;
using namespace tarn::windows;

// Each test starts with a store without clients, so the seeded ones get the keys 1 to 3 and the
// next one added gets 4. The expected values use these keys directly.
class TestClientsWindow : public QObject
{
    Q_OBJECT
    WindowFixture f;

    // Clients 1 and 3 share both the name part Kowal and a number that begins with 521, while
    // client 2 has neither. A search by name or by NIP therefore has to find exactly two of the
    // three.
    void seedClients()
    {
        f.store().insert(u"klienci"_s, {{u"Pelna_nazwa"_s, u"Alfa Kowalski"_s}, {u"Nip"_s, u"521-00-11"_s}});
        f.store().insert(u"klienci"_s, {{u"Pelna_nazwa"_s, u"Beta sp. z o.o."_s}, {u"Nip"_s, u"777-12-34"_s}});
        f.store().insert(u"klienci"_s, {{u"Pelna_nazwa"_s, u"Gamma Kowalska"_s}, {u"Nip"_s, u"521-99-00"_s}});
    }
    // The cast gives null if the window opened under this number is of another class.
    ClientsWindow* openClients() { return qobject_cast<ClientsWindow*>(f.open(tarn::app::kClients)); }
    TaskRegisterWindow* openTasks() { return qobject_cast<TaskRegisterWindow*>(f.open(tarn::app::kTaskRegister)); }
    OffersWindow* openOffers() { return qobject_cast<OffersWindow*>(f.open(tarn::app::kOffers)); }

private slots:
    // The rows added here multiply with a test's own: search has six rows, so it runs six times
    // for each of these.
    void initTestCase_data() { WindowFixture::addEngineRows(); }
    void initTestCase() { WindowFixture::setUpOnce(); }
    void init()
    {
        f.setUp();
        // A request left by an earlier test would make the closing Clients window serve a
        // requester that did not ask in this one.
        s::clientPick::clear();
    }
    void cleanup() { f.tearDown(); }

    void showListsAllClients();
    void addPresetsAndConfirmReloads();
    void confirmWithEmptyNameSavesLikeAnyOther();
    void enterInTheNotesMakesANewLine();
    void search_data();
    void search();
    void choosingASearchByItemShowsAllClients();
    void leavingTheDetailBlockCancels_data();
    void leavingTheDetailBlockCancels();
    void noDeletion();

    void clientPick_data();
    void clientPick();
    void requestKeptUntilALaterClose_data();
    void requestKeptUntilALaterClose();
    void requesterRowWhileThePickIsOpen_data();
    void requesterRowWhileThePickIsOpen();
};

void TestClientsWindow::showListsAllClients()
{
    seedClients();
    ClientsWindow* w = openClients();
    QCOMPARE(w->windowTitle(), u"Stałe (Klienci)"_s);
    QCOMPARE(control<tarn::framework::FilterComboBox>(w, u"ComboBox1"_s)->currentText(), u"Pełna nazwa"_s);
    QCOMPARE(w->clients().recordCount(), 3);
    QCOMPARE(control<tarn::widgets::DBText>(w, u"DBText2"_s)->text(), u"1"_s);
    QCOMPARE(f.focused(), control<tarn::widgets::DBGrid>(w, u"DBGrid1"_s));
    QVERIFY(f.prompt().errors().isEmpty());
}

// Insert in the grid begins a row with its presets, and Return in the name field posts it and
// reloads the list. The client's number is checked twice, since it is blank while the row is new
// and reads 4 only after the reload.
void TestClientsWindow::addPresetsAndConfirmReloads()
{
    seedClients();
    ClientsWindow* w = openClients();
    // A second of slack keeps the later comparison true for a time stamp without milliseconds.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    f.key(w, u"DBGrid1"_s, Qt::Key_Insert);
    QVERIFY(f.isGreen(w));
    QCOMPARE(f.focused(), control<tarn::widgets::DBEdit>(w, u"DBEdit1"_s));
    QCOMPARE(w->clients().fieldText(u"Dostawca"_s), u"Nie"_s);
    QCOMPARE(w->clients().fieldText(u"Odbiorca"_s), u"Nie"_s);
    QCOMPARE(w->clients().fieldText(u"Rabat"_s), u"0"_s);
    QCOMPARE(w->clients().fieldText(u"Kara"_s), u"0"_s);
    QVERIFY(w->clients().fieldValue(u"dt"_s).toDateTime() >= before);
    QCOMPARE(control<tarn::widgets::DBText>(w, u"DBText2"_s)->text(), QString());
    QTest::keyClicks(control<tarn::widgets::DBEdit>(w, u"DBEdit1"_s), u"Delta"_s);
    QTest::keyClicks(w->findChild<tarn::widgets::DBEdit*>(u"DBEdit16"_s), u"Torun"_s);
    // Return goes to the name field although the town was typed last in another one; both values
    // have to be posted.
    f.key(w, u"DBEdit1"_s, Qt::Key_Return);
    QVERIFY(!f.isGreen(w));
    QCOMPARE(f.focused(), control<tarn::widgets::DBGrid>(w, u"DBGrid1"_s));
    // The reload must come back to the row just saved, which is the fourth, and not to the top of
    // the list.
    QCOMPARE(w->clients().recNo(), 4);
    QCOMPARE(control<tarn::widgets::DBText>(w, u"DBText2"_s)->text(), u"4"_s); // read back by the reload
    QCOMPARE(f.store().value(u"klienci"_s, 4, u"Miejscowosc"_s).toString(), u"Torun"_s);
    QCOMPARE(f.store().value(u"klienci"_s, 4, u"Dostawca"_s).toString(), u"Nie"_s);
    QVERIFY(w->connection().isConnected());
    QVERIFY(f.prompt().errors().isEmpty());
}

void TestClientsWindow::confirmWithEmptyNameSavesLikeAnyOther()
{
    seedClients();
    ClientsWindow* w = openClients();
    w->clients().setRecNo(2);
    f.click(w, u"StaticText2"_s);
    control<tarn::widgets::DBEdit>(w, u"DBEdit1"_s)->selectAll();
    QTest::keyClick(control<tarn::widgets::DBEdit>(w, u"DBEdit1"_s), Qt::Key_Delete);
    f.click(w, u"StaticText4"_s);
    QVERIFY(!f.isGreen(w));
    QCOMPARE(w->clients().recNo(), 2);
    // QString treats a null and an empty text as equal, so this passes whichever of the two the
    // store holds.
    QCOMPARE(f.store().value(u"klienci"_s, 2, u"Pelna_nazwa"_s).toString(), QString());
    QVERIFY(f.prompt().errors().isEmpty());
}

// Return confirms the row from the name field, but in the memo it belongs to the text. The row
// must still be in edit afterwards, and the line break must reach the store.
void TestClientsWindow::enterInTheNotesMakesANewLine()
{
    seedClients();
    ClientsWindow* w = openClients();
    f.click(w, u"StaticText2"_s);
    control<tarn::widgets::DBMemo>(w, u"DBMemo1"_s)->setFocus();
    QTest::keyClicks(control<tarn::widgets::DBMemo>(w, u"DBMemo1"_s), u"raz"_s);
    QTest::keyClick(control<tarn::widgets::DBMemo>(w, u"DBMemo1"_s), Qt::Key_Return);
    QTest::keyClicks(control<tarn::widgets::DBMemo>(w, u"DBMemo1"_s), u"dwa"_s);
    QVERIFY(f.isGreen(w));
    QVERIFY(w->clients().isEditing());
    f.click(w, u"StaticText4"_s);
    QCOMPARE(f.store().value(u"klienci"_s, 1, u"uwagi"_s).toString(), u"raz\ndwa"_s);
}

// The expected names stand in alphabetical order because the test sorts what it finds before
// comparing; the order in the grid is not checked.
void TestClientsWindow::search_data()
{
    QTest::addColumn<QString>("by");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("found");
    QTest::newRow("full name, any case") << u"Pełna nazwa"_s << u"kowal"_s
                                         << QStringList{u"Alfa Kowalski"_s, u"Gamma Kowalska"_s};
    QTest::newRow("NIP") << u"NIP"_s << u"521"_s << QStringList{u"Alfa Kowalski"_s, u"Gamma Kowalska"_s};
    QTest::newRow("Lp") << u"Lp"_s << u"2"_s << QStringList{u"Beta sp. z o.o."_s};
    // Pasted into the statement, the quote would end a text literal early and raise an error. As a
    // value it simply matches no name.
    QTest::newRow("a quote is only a value") << u"Pełna nazwa"_s << u"o'"_s << QStringList{};
    QTest::newRow("nothing found") << u"Pełna nazwa"_s << u"Omega"_s << QStringList{};
    QTest::newRow("empty text: all") << u"NIP"_s << QString()
                                     << QStringList{u"Alfa Kowalski"_s, u"Beta sp. z o.o."_s, u"Gamma Kowalska"_s};
}

void TestClientsWindow::search()
{
    QFETCH(QString, by);
    QFETCH(QString, text);
    QFETCH(QStringList, found);
    seedClients();
    ClientsWindow* w = openClients();
    // The entry is looked up by its shown text, so the names in the data rows have to match the
    // list exactly; findText gives -1 for one that is missing.
    control<tarn::framework::FilterComboBox>(w, u"ComboBox1"_s)->setCurrentIndexQuietly(control<tarn::framework::FilterComboBox>(w, u"ComboBox1"_s)->findText(by));
    control<tarn::framework::SearchEdit>(w, u"Edit1"_s)->setFocus();
    QTest::keyClicks(control<tarn::framework::SearchEdit>(w, u"Edit1"_s), text);
    QTest::keyClick(control<tarn::framework::SearchEdit>(w, u"Edit1"_s), Qt::Key_Return);
    // Errors are checked before the rows, so that a failed query reports its message and not just
    // a wrong list.
    QVERIFY2(f.prompt().errors().isEmpty(), qPrintable(f.prompt().errors().join(u'\n')));
    QStringList got;
    for (w->clients().first(); !w->clients().eof(); w->clients().next())
        got << w->clients().fieldText(u"Pelna_nazwa"_s);
    got.sort();
    QCOMPARE(got, found);
    // Focus moves to the grid only when a text was given and something was found. "521" ends in
    // the grid, while "Omega" and the empty text stay in the search field, ready for another try.
    const bool toGrid = !text.isEmpty() && !found.isEmpty();
    QCOMPARE(f.focused(), toGrid ? static_cast<QWidget*>(control<tarn::widgets::DBGrid>(w, u"DBGrid1"_s)) : control<tarn::framework::SearchEdit>(w, u"Edit1"_s));
}

// The first search cuts the list to one client, so the later count of three proves that the filter
// really ran again with the text cleared.
void TestClientsWindow::choosingASearchByItemShowsAllClients()
{
    seedClients();
    ClientsWindow* w = openClients();
    control<tarn::framework::SearchEdit>(w, u"Edit1"_s)->setFocus();
    QTest::keyClicks(control<tarn::framework::SearchEdit>(w, u"Edit1"_s), u"Beta"_s);
    QTest::keyClick(control<tarn::framework::SearchEdit>(w, u"Edit1"_s), Qt::Key_Return);
    QCOMPARE(w->clients().recordCount(), 1);
    control<tarn::framework::FilterComboBox>(w, u"ComboBox1"_s)->setFocus();
    // Setting the index from code does not send activated, which Qt keeps for a choice made by the
    // user, so the test sends it itself.
    control<tarn::framework::FilterComboBox>(w, u"ComboBox1"_s)->setCurrentIndex(1);
    emit control<tarn::framework::FilterComboBox>(w, u"ComboBox1"_s)->activated(1); // the user's choice
    QCOMPARE(control<tarn::framework::SearchEdit>(w, u"Edit1"_s)->text(), QString());
    QCOMPARE(f.focused(), control<tarn::framework::SearchEdit>(w, u"Edit1"_s)); // leaving the list ran the filter with the empty text
    QCOMPARE(w->clients().recordCount(), 3);
    QVERIFY(f.prompt().errors().isEmpty());
}

void TestClientsWindow::leavingTheDetailBlockCancels_data()
{
    QTest::addColumn<QString>("event");
    QTest::newRow("grid click") << u"grid click"_s;
    QTest::newRow("typing a search") << u"typing a search"_s;
    QTest::newRow("search-by click") << u"search-by click"_s;
    QTest::newRow("clear search") << u"clear search"_s;
}

// A new row is begun and partly typed, then left without confirming. Whichever way it is left, the
// indicator goes out, the record set stops editing and the store still holds three clients, so
// nothing was posted on the way.
void TestClientsWindow::leavingTheDetailBlockCancels()
{
    QFETCH(QString, event);
    seedClients();
    ClientsWindow* w = openClients();
    f.click(w, u"StaticText1"_s);
    QTest::keyClicks(control<tarn::widgets::DBEdit>(w, u"DBEdit1"_s), u"porzucony"_s);
    if (event == u"grid click"_s)
        QTest::mouseClick(control<tarn::widgets::DBGrid>(w, u"DBGrid1"_s)->viewport(), Qt::LeftButton, {},
                          control<tarn::widgets::DBGrid>(w, u"DBGrid1"_s)->visualRect(control<tarn::widgets::DBGrid>(w, u"DBGrid1"_s)->model()->index(0, 1)).center());
    else if (event == u"typing a search"_s)
        QTest::keyClicks(control<tarn::framework::SearchEdit>(w, u"Edit1"_s), u"x"_s);
    else if (event == u"search-by click"_s)
        QTest::mouseClick(control<tarn::framework::FilterComboBox>(w, u"ComboBox1"_s), Qt::LeftButton);
    else
        f.click(w, u"SpeedButton1"_s);
    QVERIFY(!f.isGreen(w));
    QVERIFY(!w->clients().isEditing());
    QCOMPARE(f.store().count(u"klienci"_s), 3);
}

// The prompt is set to answer yes, so a deletion that asked first would go through and lower the
// count. The empty list of calls shows that no question is asked at all.
void TestClientsWindow::noDeletion()
{
    seedClients();
    ClientsWindow* w = openClients();
    f.prompt().scriptConfirm(true);
    f.key(w, u"DBGrid1"_s, Qt::Key_Delete, Qt::ControlModifier);
    QCOMPARE(f.store().count(u"klienci"_s), 3);
    QVERIFY(f.prompt().calls().isEmpty());
}

// --- the client pick ---------------------------------------------------------------------------

void TestClientsWindow::clientPick_data()
{
    QTest::addColumn<bool>("fromTasks");
    QTest::addColumn<bool>("fromOffers");
    QTest::addColumn<QString>("meanwhile"); ///< what happens before the Clients window closes
    QTest::addColumn<QString>("handed");    ///< the full name handed back; empty: nothing
    QTest::newRow("Task register") << true << false << QString() << u"Beta sp. z o.o."_s;
    QTest::newRow("Offers") << false << true << QString() << u"Beta sp. z o.o."_s;
    QTest::newRow("both") << true << true << QString() << u"Beta sp. z o.o."_s;
    // Both requesters are cancelled in this case, so both have to be opened.
    QTest::newRow("requester back in browse") << true << true << u"cancel requesters"_s << QString();
    // This case closes the task register only, so it is run without the offers window.
    QTest::newRow("requester closed") << true << false << u"close requesters"_s << QString();
    QTest::newRow("no clients") << true << true << u"no clients"_s << QString();
    // The list stands on client 2 when the new row is begun. Closing drops that row, hands over
    // Beta and leaves three clients in the store.
    QTest::newRow("unconfirmed new client") << true << true << u"new client"_s << u"Beta sp. z o.o."_s;
}

// The requesters each begin a row and ask, the Clients window moves to its second row, one event
// may come in between, and the close delivers. The checks then go from the request flags and the
// requesters' fields to the focus, and last to the rows posted by confirming.
void TestClientsWindow::clientPick()
{
    QFETCH(bool, fromTasks);
    QFETCH(bool, fromOffers);
    QFETCH(QString, meanwhile);
    QFETCH(QString, handed);
    if (meanwhile != u"no clients"_s)
        seedClients();
    // A QPointer turns null when its window is destroyed, which is how the checks after the close
    // tell a requester that is gone from one still open.
    QPointer<TaskRegisterWindow> tasks;
    QPointer<OffersWindow> offers;
    if (fromTasks) {
        tasks = openTasks();
        f.click(tasks, u"SpeedButton1"_s);
        QTest::keyClicks(control<tarn::widgets::DBEdit>(tasks, u"DBEdit3"_s), u"Naprawa"_s);
        f.click(tasks, u"SpeedButton6"_s);
        QVERIFY(s::clientPick::isRequested(tarn::app::kTaskRegister));
    }
    if (fromOffers) {
        offers = openOffers();
        f.click(offers, u"SpeedButton1"_s);
        f.click(offers, u"SpeedButton5"_s);
        QVERIFY(s::clientPick::isRequested(tarn::app::kOffers));
    }
    auto* clients = s::registry::openWindow<ClientsWindow>(tarn::app::kClients);
    QVERIFY(clients);
    QCOMPARE(s::registry::isOpen(tarn::app::kClients), true);
    s::registry::openOrRaise(tarn::app::kClients); // the user brings it to the front
    // Down goes from the first client to the second, Beta with key 2, so a pick that took the top
    // row would show. With no clients there is no row to move to.
    QTest::keyClick(control<tarn::widgets::DBGrid>(clients, u"DBGrid1"_s), Qt::Key_Down);
    if (meanwhile == u"new client"_s) {
        f.click(clients, u"StaticText1"_s);
        QTest::keyClicks(control<tarn::widgets::DBEdit>(clients, u"DBEdit1"_s), u"Nowy"_s);
    } else if (meanwhile == u"cancel requesters"_s) {
        f.click(tasks, u"SpeedButton3"_s);
        f.click(offers, u"SpeedButton3"_s);
    } else if (meanwhile == u"close requesters"_s) {
        WindowFixture::close(tasks);
    }

    // The close is the moment of delivery, so whatever happens to the requesters has to happen
    // before it. It must also drop an unconfirmed new client without an error.
    WindowFixture::close(clients);
    QVERIFY2(f.prompt().errors().isEmpty(), qPrintable(f.prompt().errors().join(u'\n')));
    QCOMPARE(s::registry::isOpen(tarn::app::kClients), false);
    QCOMPARE(f.store().count(u"klienci"_s), meanwhile == u"no clients"_s ? 0 : 3);
    const bool delivered = !handed.isEmpty();
    if (fromTasks && tasks) {
        // A delivered request is used up. One that found no row to fill stays for a later close,
        // and the requester's client name stays empty.
        QCOMPARE(s::clientPick::isRequested(tarn::app::kTaskRegister), !delivered);
        QCOMPARE(tasks->tasks().fieldText(u"nazwa_klienta"_s), handed);
        QCOMPARE(control<tarn::widgets::DBEdit>(tasks, u"DBEdit4"_s)->text(), handed);
    }
    // Closing the requester does not withdraw its request.
    if (fromTasks && !tasks)
        QVERIFY(s::clientPick::isRequested(tarn::app::kTaskRegister));
    if (fromOffers) {
        QCOMPARE(s::clientPick::isRequested(tarn::app::kOffers), !delivered);
        QCOMPARE(offers->offers().fieldText(u"nazwa_klienta"_s), handed);
    }
    if (!delivered)
        return;
    // The focus ends in the last window served; nothing is posted until the requester confirms.
    if (fromOffers)
        QCOMPARE(f.focused(), control<tarn::widgets::DBLookupComboBox>(offers, u"DBLookupComboBox1"_s));
    else
        QCOMPARE(f.focused(), control<tarn::widgets::DBComboBox>(tasks, u"DBComboBox1"_s));
    if (fromTasks) {
        QCOMPARE(f.store().count(u"lista_zadan"_s), 0);
        f.click(tasks, u"SpeedButton4"_s);
        // The key has to arrive together with the name, because the saved row holds both.
        QCOMPARE(f.store().value(u"lista_zadan"_s, 1, u"id_klienta"_s).toLongLong(), 2);
        QCOMPARE(f.store().value(u"lista_zadan"_s, 1, u"nazwa_klienta"_s).toString(), handed);
    }
    if (fromOffers) {
        f.click(offers, u"SpeedButton4"_s);
        QCOMPARE(f.store().value(u"oferty"_s, 1, u"id_klienta"_s).toLongLong(), 2);
        QCOMPARE(f.store().value(u"oferty"_s, 1, u"nazwa_klienta"_s).toString(), handed);
    }
    QVERIFY(f.prompt().errors().isEmpty());
}

void TestClientsWindow::requestKeptUntilALaterClose_data()
{
    QTest::addColumn<bool>("reopen");
    QTest::newRow("requester back in browse") << false;
    // The request belongs to the kind of window, not to the one that was closed.
    QTest::newRow("requester closed and opened again") << true;
}

// The Clients window is closed twice. The first close finds no row being added, so the request
// must survive it; the second finds one, fills it and uses the request up.
void TestClientsWindow::requestKeptUntilALaterClose()
{
    QFETCH(bool, reopen);
    seedClients();
    TaskRegisterWindow* tasks = openTasks();
    f.click(tasks, u"SpeedButton1"_s);
    f.click(tasks, u"SpeedButton6"_s);
    if (reopen)
        WindowFixture::close(tasks);
    else
        f.click(tasks, u"SpeedButton3"_s); // back to browse before the Clients window closes
    WindowFixture::close(s::registry::openWindow(tarn::app::kClients));
    QVERIFY2(f.prompt().errors().isEmpty(), qPrintable(f.prompt().errors().join(u'\n')));
    QVERIFY(s::clientPick::isRequested(tarn::app::kTaskRegister));
    // The old pointer belongs to the closed window, so the new one has to replace it before the
    // next use.
    if (reopen)
        tasks = openTasks();
    // The order begun above was given up in both cases and must not have been saved.
    QCOMPARE(tasks->tasks().recordCount(), 0);

    // Later, opened from the menu, its close serves the order then being added.
    f.click(tasks, u"SpeedButton1"_s);
    auto* clients = qobject_cast<ClientsWindow*>(f.open(tarn::app::kClients));
    // The third client is not the one the list opens on, so the result shows that the current row
    // is handed over.
    clients->clients().setRecNo(3);
    WindowFixture::close(clients);
    QVERIFY(!s::clientPick::isRequested(tarn::app::kTaskRegister));
    QCOMPARE(tasks->tasks().fieldText(u"id_klienta"_s), u"3"_s);
    QCOMPARE(tasks->tasks().fieldText(u"nazwa_klienta"_s), u"Gamma Kowalska"_s);
    QVERIFY(f.prompt().errors().isEmpty());
}

void TestClientsWindow::requesterRowWhileThePickIsOpen_data()
{
    QTest::addColumn<QString>("meanwhile");
    QTest::addColumn<bool>("handedBack");
    // The grid does not leave a row being added, so the row is still there to take the client.
    QTest::newRow("arrow key in the requester's grid") << u"grid key"_s << true;
    // A re-run drops the new row and the indicator says so: nothing to hand back, the request stays.
    QTest::newRow("requester's period changed") << u"period"_s << false;
}

// Here the request stays open while the requester's own row is disturbed. What counts at the close
// is whether that row is still being added: if so it gets the client, if not the request is kept.
void TestClientsWindow::requesterRowWhileThePickIsOpen()
{
    QFETCH(QString, meanwhile);
    QFETCH(bool, handedBack);
    seedClients();
    // The older order gives the Up key a row to go to; in a list with nothing but the new row the
    // key would prove nothing.
    f.store().insert(u"lista_zadan"_s, {{u"temat"_s, u"stare"_s}, {u"z_dnia"_s, QDate(2023, 7, 3)}});
    TaskRegisterWindow* tasks = openTasks();
    f.click(tasks, u"SpeedButton1"_s);
    f.click(tasks, u"SpeedButton6"_s);
    if (meanwhile == u"grid key"_s) {
        QTest::keyClick(control<tarn::widgets::DBGrid>(tasks, u"DBGrid1"_s), Qt::Key_Up);
        QVERIFY(f.isGreen(tasks));
        QVERIFY(tasks->tasks().isEditing());
    } else {
        // The row being added exists only in the record set, so running the query again for the
        // new period loses it. The indicator and the edit state have to follow at once.
        control<tarn::framework::DatePicker>(tasks, u"DateTimePicker1"_s)->setDate(QDate(2023, 7, 2));
        QVERIFY(!f.isGreen(tasks));
        QVERIFY(!tasks->tasks().isEditing());
    }
    // The QPointer lets the test see that the close really destroyed the window.
    QPointer<ClientsWindow> clients = s::registry::openWindow<ClientsWindow>(tarn::app::kClients);
    WindowFixture::close(clients);
    QVERIFY2(f.prompt().errors().isEmpty(), qPrintable(f.prompt().errors().join(u'\n')));
    QVERIFY(!clients);
    QCOMPARE(s::registry::isOpen(tarn::app::kClients), false);
    QCOMPARE(s::clientPick::isRequested(tarn::app::kTaskRegister), !handedBack);
    // The clients list was not moved this time, so its first client is the one handed over.
    if (handedBack)
        QCOMPARE(tasks->tasks().fieldText(u"nazwa_klienta"_s), u"Alfa Kowalski"_s);
}

QTEST_MAIN(TestClientsWindow)
#include "tst_clients_window.moc"
