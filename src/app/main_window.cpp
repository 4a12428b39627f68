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

QPointer<MainWindow> mainWindow;

QString contactLine()
{
    // Short enough for the 201-pixel panel in the status bar font.
    return u"Tel. 22 100 20 30, pomoc@tarn.pl"_s;
}

QString clockText(const QDateTime& now)
{
    QString text = now.date().toString(s::shortDateFormat());
    if (now.time() != QTime(0, 0))
        text += u' ' + now.time().toString(s::longTimeFormat());
    return text;
}

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent)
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

    m_store = new tarn::data::Connection(this);
    m_store->setObjectName(u"ADOConnection1"_s);
    m_accounts = new tarn::data::RecordSet(this);
    m_accounts->setObjectName(u"ADODataSet1"_s);
    m_accounts->setConnection(m_store);
    m_accounts->setCommandText(u"select * from uprawnienia"_s);
    m_accountsSource = new tarn::data::DataSource(this);
    m_accountsSource->setObjectName(u"DataSource1"_s);
    m_accountsSource->setDataSet(m_accounts);

    buildMenu();
    buildStatusBar();
    bindCloseKeys();

    m_timer = new QTimer(this);
    m_timer->setObjectName(u"Timer1"_s);
    m_timer->setInterval(1000);
    connect(m_timer, &QTimer::timeout, this, s::guarded([this] { showStatus(); }));
    m_timer->start();

    // The client area is 1100 x 555 at 96 dpi; menu and status bar come on top of it.
    resize(1100, 555 + menuBar()->sizeHint().height() + 19);
}

MainWindow::~MainWindow() = default;

void MainWindow::bindCloseKeys()
{
    // People coming from Windows close a record window with Ctrl+F4; Qt binds only the platform's own
    // keys to a window's Close, so the other one is bound here (binding a key twice would disable it).
    const QList<QKeySequence> platform = QKeySequence::keyBindings(QKeySequence::Close);
    for (const QKeySequence& key : {QKeySequence(Qt::CTRL | Qt::Key_F4), QKeySequence(Qt::CTRL | Qt::Key_W)}) {
        if (platform.contains(key))
            continue;
        auto* shortcut = new QShortcut(key, this);
        connect(shortcut, &QShortcut::activated, m_area, &QMdiArea::closeActiveSubWindow);
    }
}

QAction* MainWindow::addItem(QMenu* menu, const QString& name, const QString& caption, void (MainWindow::*handler)())
{
    QAction* a = menu->addAction(caption);
    a->setObjectName(name);
    connect(a, &QAction::triggered, this, s::guarded([this, handler] { (this->*handler)(); }));
    return a;
}

void MainWindow::buildMenu()
{
    QMenuBar* bar = menuBar();
    bar->setObjectName(u"MainMenu1"_s);
    QMenu* m1 = bar->addMenu(u"Menu"_s);
    m1->setObjectName(u"Menu1"_s);
    addItem(m1, u"rowHistoryItem"_s, u"Historia zmian"_s, &MainWindow::showRowHistory);
    addItem(m1, u"allHistoryItem"_s, u"Historia zmian – wszystkie wiersze"_s, &MainWindow::showAllHistory);
    m1->addSeparator();
    QAction* exit = addItem(m1, u"Exit1"_s, u"Exit"_s, &MainWindow::exitProgram);
    exit->setShortcut(QKeySequence(Qt::ALT | Qt::Key_X));
    exit->setShortcutContext(Qt::ApplicationShortcut);

    QMenu* m2 = bar->addMenu(u"Kartoteka"_s);
    m2->setObjectName(u"Handlwka1"_s);
    addItem(m2, u"Ofertowanie1"_s, u"Rejestr zadań"_s, &MainWindow::openTaskRegister);
    addItem(m2, u"Klienci2"_s, u"Klienci"_s, &MainWindow::openClients);
    addItem(m2, u"N1"_s, u"Słowniki"_s, &MainWindow::openDictionaries);
    addItem(m2, u"XXXXX1"_s, u"Pracownicy"_s, &MainWindow::openEmployees);
    addItem(m2, u"XXXXX2"_s, u"Realizacje"_s, &MainWindow::openRealisation);
    addItem(m2, u"XXXXX3"_s, u"XXXXX"_s, &MainWindow::openPlaceholder);

    QMenu* m3 = bar->addMenu(u"Handlówka"_s);
    m3->setObjectName(u"Handlwka2"_s);
    addItem(m3, u"Oferty1"_s, u"Oferty"_s, &MainWindow::openOffers);
}

void MainWindow::buildStatusBar()
{
    QStatusBar* bar = statusBar();
    bar->setObjectName(u"StatusBar1"_s);
    bar->setFixedHeight(19);
    bar->setSizeGripEnabled(false);
    const int widths[3] = {145, 145, 201};
    const Qt::Alignment aligns[3] = {Qt::AlignCenter, Qt::AlignCenter, Qt::AlignLeft | Qt::AlignVCenter};
    for (int i = 0; i < 3; ++i) {
        auto* panel = new QLabel(QString::number(i + 1), bar);
        panel->setObjectName(u"StatusPanel%1"_s.arg(i));
        panel->setFixedWidth(widths[i]);
        panel->setAlignment(aligns[i]);
        panel->setFrameShape(QFrame::StyledPanel);
        bar->addWidget(panel);
        m_panels[i] = panel;
    }
}

void MainWindow::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (!m_shown) {
        m_shown = true;
        s::guard([this] { signIn(); });
        if (!m_store->isConnected())
            showMissingStoreHint();
    }
}

void MainWindow::showMissingStoreHint()
{
    const QString hint = missingStoreHint();
    if (!hint.isEmpty())
        s::prompt().information(u"Tarn"_s, hint);
}

void MainWindow::signIn()
{
    move(0, 0);
    // The day and the store count even when the sign-in below fails: the windows still open on them.
    s::Session session = s::current();
    session.today = QDate::currentDate();
    session.storeConnection = QString::fromLatin1(s::kStoreConnectionString);
    s::setCurrent(session);

    m_store->close();
    m_store->setConnectionString(session.storeConnection);
    m_store->open();

    // Not the password column: the office's logins on a server may not read it.
    m_accounts->close();
    m_accounts->setCommandText(u"select lp, uzytkownik, nazwisko, imie from uprawnienia"_s);
    m_accounts->open();

    const QString login = configuredLogin();
    const SignedInEmployee who = tarn::app::signIn(*m_accounts, login, configuredPassword());
    session.login = login;
    session.employeeName = who.name;
    session.employeeId = who.id;
    s::setCurrent(session);
    // Every change from here on is recorded for this person.
    tarn::data::setChangeAuthor({session.login, session.employeeName});
    showStatus();
}

void MainWindow::showStatus()
{
    m_panels[0]->setText(clockText(QDateTime::currentDateTime()));
    m_panels[1]->setText(s::current().employeeName);
    m_panels[2]->setText(contactLine());
}

void MainWindow::showRowHistory()
{
    auto* window = qobject_cast<tarn::framework::RecordWindow*>(m_area->activeSubWindow());
    if (!window || qobject_cast<tarn::windows::ChangeHistoryWindow*>(window)) {
        s::prompt().information(u"Historia zmian"_s, u"Otwórz okno danych (np. Rejestr zadań) i wybierz w nim "
                                                     u"wiersz, którego historię zmian chcesz zobaczyć."_s);
        return;
    }
    window->showHistory();
}

void MainWindow::showAllHistory()
{
    tarn::windows::ChangeHistoryWindow::open(std::nullopt);
}

void MainWindow::exitProgram()
{
    close();
}

void MainWindow::openDictionaries()
{
    s::registry::openOrRaise(kDictionaries);
}
void MainWindow::openOffers()
{
    s::registry::openOrRaise(kOffers);
}
void MainWindow::openClients()
{
    s::registry::openOrRaise(kClients);
}
void MainWindow::openEmployees()
{
    s::registry::openOrRaise(kEmployees);
}
void MainWindow::openTaskRegister()
{
    s::registry::openOrRaise(kTaskRegister);
}
void MainWindow::openRealisation()
{
    s::registry::openOrRaise(kRealisation);
}
void MainWindow::openPlaceholder()
{
    s::registry::openOrRaise(kPlaceholder);
}

void MainWindow::screenShot(int x, int y, int width, int height, QPixmap& bm)
{
    if (width == 0 || height == 0)
        return;
    bm = QPixmap(width, height);
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    bm = screen->grabWindow(0, x, y, width, height);
}

} // namespace tarn::app
