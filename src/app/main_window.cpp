/*
 * Builds the frame window, with its MDI area, menu, status bar and one-second timer, and fills the
 * session that the other windows read. The constructor only creates and connects objects; opening
 * the store and signing in wait for the first show event, which runs FormShow. FormShow stores the
 * session twice, first with the day and the store, then with the employee, whose name Timer1Timer
 * reads back for the status bar. Register items on the menu pass a key to the window registry,
 * which has had the MDI area since before the menu was built.
 */
#include "main_window.h"

#include "change_history.h"
#include "change_history_window.h"
#include "connection.h"
#include "data_source.h"
#include "guard.h"
#include "prompt.h"
#include "record_set.h"
#include "record_window.h"
#include "session.h"
#include "sign_in.h"
#include "store_folder.h"
#include "window_registry.h"
#include "window_numbers.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QMdiArea>
#include <QShortcut>
#include <QMenuBar>
#include <QPixmap>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>

using namespace Qt::StringLiterals;
namespace s = tarn::session;

namespace tarn::app {

// Becomes null by itself when the window is deleted, so test it before use during shutdown.
QPointer<TF1> F1;

QString contactLine()
{
    // Short enough for the 201-pixel panel in the status bar font.
    return u"Tel. 22 100 20 30, pomoc@tarn.pl"_s;
}

QString clockText(const QDateTime& now)
{
    QString text = now.date().toString(s::shortDateFormat());
    // Milliseconds count in this comparison: 00:00:00.000 gives the date alone, while 00:00:00.001
    // still gets its time.
    if (now.time() != QTime(0, 0))
        text += u' ' + now.time().toString(s::longTimeFormat());
    return text;
}

TF1::TF1(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(u"F1"_s);
    setWindowTitle(u"TARN"_s);
    QFont f(u"DejaVu Sans"_s);
    f.setPointSize(8);
    setFont(f);

    m_area = new QMdiArea(this);
    m_area->setObjectName(u"ClientArea"_s);
    m_area->setBackground(Qt::black);
    setCentralWidget(m_area);
    s::registry::setMdiArea(m_area);

    ADOConnection1 = new tarn::data::Connection(this);
    ADOConnection1->setObjectName(u"ADOConnection1"_s);
    ADODataSet1 = new tarn::data::RecordSet(this);
    ADODataSet1->setObjectName(u"ADODataSet1"_s);
    ADODataSet1->setConnection(ADOConnection1);
    // Not opened with this text: FormShow sets a narrower query before the first open.
    ADODataSet1->setCommandText(u"select * from uprawnienia"_s);
    DataSource1 = new tarn::data::DataSource(this);
    DataSource1->setObjectName(u"DataSource1"_s);
    DataSource1->setDataSet(ADODataSet1);

    buildMenu();
    buildStatusBar();
    bindCloseKeys();

    m_timer = new QTimer(this);
    m_timer->setObjectName(u"Timer1"_s);
    m_timer->setInterval(1000);
    // Timer1Timer writes to the panels, so the timer must not start before buildStatusBar has made
    // them.
    connect(m_timer, &QTimer::timeout, this, s::guarded([this] { Timer1Timer(); }));
    m_timer->start();

    // The client area is 1100 x 555 at 96 dpi; menu and status bar come on top of it.
    resize(1100, 555 + menuBar()->sizeHint().height() + 19);
}

TF1::~TF1() = default;

void TF1::bindCloseKeys()
{
    // People coming from Windows close a record window with Ctrl+F4; Qt binds only the platform's own
    // keys to a window's Close, so the other one is bound here (binding a key twice would disable it).
    const QList<QKeySequence> platform = QKeySequence::keyBindings(QKeySequence::Close);
    for (const QKeySequence& key : {QKeySequence(Qt::CTRL | Qt::Key_F4), QKeySequence(Qt::CTRL | Qt::Key_W)}) {
        // Where the platform's list already holds Ctrl+W, just Ctrl+F4 gets a shortcut here; where
        // it holds both, the loop adds none.
        if (platform.contains(key))
            continue;
        auto* shortcut = new QShortcut(key, this);
        connect(shortcut, &QShortcut::activated, m_area, &QMdiArea::closeActiveSubWindow);
    }
}

// Keeps the handler as a member pointer and calls it on this window. The window is also the
// receiver of the connection, so the link ends with it. The action is returned for callers that
// set more on it, as Exit does with its shortcut.
QAction* TF1::addItem(QMenu* menu, const QString& name, const QString& caption, void (TF1::*handler)())
{
    QAction* a = menu->addAction(caption);
    a->setObjectName(name);
    connect(a, &QAction::triggered, this, s::guarded([this, handler] { (this->*handler)(); }));
    return a;
}

void TF1::buildMenu()
{
    QMenuBar* bar = menuBar();
    bar->setObjectName(u"MainMenu1"_s);
    QMenu* m1 = bar->addMenu(u"Menu"_s);
    m1->setObjectName(u"Menu1"_s);
    addItem(m1, u"rowHistoryItem"_s, u"Historia zmian"_s, &TF1::showRowHistory);
    addItem(m1, u"allHistoryItem"_s, u"Historia zmian – wszystkie wiersze"_s, &TF1::showAllHistory);
    m1->addSeparator();
    QAction* exit = addItem(m1, u"Exit1"_s, u"Exit"_s, &TF1::Exit1Click);
    exit->setShortcut(QKeySequence(Qt::ALT | Qt::Key_X));
    // The default context would react only while this window is active; this one also works from
    // the program's other top-level windows.
    exit->setShortcutContext(Qt::ApplicationShortcut);

    QMenu* m2 = bar->addMenu(u"Kartoteka"_s);
    m2->setObjectName(u"Handlwka1"_s);
    addItem(m2, u"Ofertowanie1"_s, u"Rejestr zadań"_s, &TF1::Ofertowanie1Click);
    addItem(m2, u"Klienci2"_s, u"Klienci"_s, &TF1::Klienci2Click);
    addItem(m2, u"N1"_s, u"Słowniki"_s, &TF1::N1Click);
    addItem(m2, u"XXXXX1"_s, u"Pracownicy"_s, &TF1::XXXXX1Click);
    addItem(m2, u"XXXXX2"_s, u"Realizacje"_s, &TF1::XXXXX2Click);
    addItem(m2, u"XXXXX3"_s, u"XXXXX"_s, &TF1::XXXXX3Click);

    QMenu* m3 = bar->addMenu(u"Handlówka"_s);
    m3->setObjectName(u"Handlwka2"_s);
    addItem(m3, u"Oferty1"_s, u"Oferty"_s, &TF1::Oferty1Click);
}

void TF1::buildStatusBar()
{
    QStatusBar* bar = statusBar();
    bar->setObjectName(u"StatusBar1"_s);
    // The constructor adds the same 19 to the window height, so change both together or the client
    // area is no longer 555 high.
    bar->setFixedHeight(19);
    bar->setSizeGripEnabled(false);
    const int widths[3] = {145, 145, 201};
    const Qt::Alignment aligns[3] = {Qt::AlignCenter, Qt::AlignCenter, Qt::AlignLeft | Qt::AlignVCenter};
    for (int i = 0; i < 3; ++i) {
        // Names count from 0 and the first texts from 1: StatusPanel0 shows "1" until Timer1Timer
        // replaces it.
        auto* panel = new QLabel(QString::number(i + 1), bar);
        panel->setObjectName(u"StatusPanel%1"_s.arg(i));
        panel->setFixedWidth(widths[i]);
        panel->setAlignment(aligns[i]);
        panel->setFrameShape(QFrame::StyledPanel);
        bar->addWidget(panel);
        m_panels[i] = panel;
    }
}

void TF1::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (!m_shown) {
        // Set before FormShow, so neither a failed sign-in nor a show event arriving meanwhile
        // starts it a second time.
        m_shown = true;
        s::guard([this] { FormShow(); });
        // A refused login leaves the connection open, so the hint is reserved for a store that did
        // not open.
        if (!ADOConnection1->isConnected())
            showMissingStoreHint();
    }
}

void TF1::showMissingStoreHint()
{
    const QString hint = missingStoreHint();
    if (!hint.isEmpty())
        s::prompt().information(u"Tarn"_s, hint);
}

void TF1::FormShow()
{
    move(0, 0);
    // The day and the store count even when the sign-in below fails: the windows still open on them.
    s::Session session = s::current();
    // These edits touch a local copy; other windows see them only after setCurrent.
    session.today = QDate::currentDate();
    session.storeConnection = QString::fromLatin1(s::kStoreConnectionString);
    s::setCurrent(session);

    ADOConnection1->close();
    ADOConnection1->setConnectionString(session.storeConnection);
    ADOConnection1->open();

    // Not the password column: the office's logins on a server may not read it.
    ADODataSet1->close();
    ADODataSet1->setCommandText(u"select lp, uzytkownik, nazwisko, imie from uprawnienia"_s);
    ADODataSet1->open();

    const QString login = configuredLogin();
    // signIn closes this data set and reopens it with its own query, so afterwards it no longer
    // holds the full account list. On refusal it throws, and the lines below are skipped: the
    // stored session keeps the day and store set above, and no change author is set here.
    const SignedInEmployee who = signIn(*ADODataSet1, login, configuredPassword());
    session.login = login;
    session.employeeName = who.name;
    session.employeeId = who.id;
    s::setCurrent(session);
    // Every change from here on is recorded for this person.
    tarn::data::setChangeAuthor({session.login, session.employeeName});
    // Shows the employee's name at once instead of at the next tick.
    Timer1Timer();
}

void TF1::Timer1Timer()
{
    m_panels[0]->setText(clockText(QDateTime::currentDateTime()));
    m_panels[1]->setText(s::current().employeeName);
    m_panels[2]->setText(contactLine());
}

void TF1::showRowHistory()
{
    auto* window = qobject_cast<tarn::framework::RecordWindow*>(m_area->activeSubWindow());
    // The history window is a record window too, so the cast above accepts it; without this second
    // test the command would ask for the history of a history row.
    if (!window || qobject_cast<tarn::windows::ChangeHistoryWindow*>(window)) {
        s::prompt().information(u"Historia zmian"_s, u"Otwórz okno danych (np. Rejestr zadań) i wybierz w nim "
                                                    u"wiersz, którego historię zmian chcesz zobaczyć."_s);
        return;
    }
    window->showHistory();
}

void TF1::showAllHistory()
{
    tarn::windows::ChangeHistoryWindow::open(std::nullopt);
}

void TF1::Exit1Click()
{
    close();
}

void TF1::N1Click()
{
    s::registry::openOrRaise(kDictionaries);
}
void TF1::Oferty1Click()
{
    s::registry::openOrRaise(kOffers);
}
void TF1::Klienci2Click()
{
    s::registry::openOrRaise(kClients);
}
void TF1::XXXXX1Click()
{
    s::registry::openOrRaise(kEmployees);
}
void TF1::Ofertowanie1Click()
{
    s::registry::openOrRaise(kTaskRegister);
}
void TF1::XXXXX2Click()
{
    s::registry::openOrRaise(kRealisation);
}
void TF1::XXXXX3Click()
{
    s::registry::openOrRaise(kPlaceholder);
}

void TF1::ScreenShot(int x, int y, int Width, int Height, QPixmap& bm)
{
    // A zero size leaves the caller's pixmap untouched.
    if (Width == 0 || Height == 0)
        return;
    bm = QPixmap(Width, Height);
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // Window id 0 stands for the whole screen, so x and y count from the screen's corner, not from
    // this window's.
    bm = screen->grabWindow(0, x, y, Width, Height);
}

} // namespace tarn::app
