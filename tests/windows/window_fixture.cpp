/*
 * Runs the window tests against either a temporary file store or a PostgreSQL server, with one MDI
 * area shared by all tests. setUpOnce comes first, because tearDown walks that area. setUp then
 * reads the engine column declared by addEngineRows and builds the store, the row access and the
 * prompt double for one test. An empty m_store marks the server engine, and the row helpers then
 * go to the one server object instead of the file. The remaining helpers find controls by object
 * name and send them mouse and key events.
 */
#include "window_fixture.h"

#include "change_history.h"
#include "client_pick.h"
#include "dictionaries_window.h"
#include "edit_protocol.h"
#include "employees_window.h"
#include "rtf.h"
#include "session.h"
#include "shape.h"
#include "task_register_window.h"
#include "window_numbers.h"
#include "window_registry.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSettings>
#include <QStandardPaths>
#include <QtTest>

using namespace Qt::StringLiterals;
namespace s = tarn::session;
using namespace tarn::windows;

namespace {
QMdiArea* g_area = nullptr;
}

void WindowFixture::setUpOnce()
{
    // A fixed date keeps what the windows show independent of the day the tests run.
    changeSession([](s::Session& session) { session.today = QDate(2023, 7, 8); });
    tarn::data::setPlainTextReader(&tarn::richtext::toPlainText); // as the program does at start
    tarn::app::registerWindowFactories();
    g_area = new QMdiArea;
    g_area->resize(1280, 900);
    g_area->show();
    // On a timeout QVERIFY returns from this function, so the registry is not given the area.
    QVERIFY(QTest::qWaitForWindowActive(g_area));
    s::registry::setMdiArea(g_area);
}

void WindowFixture::addEngineRows()
{
    QTest::addColumn<QString>("engine");
    QTest::newRow("sqlite") << u"sqlite"_s;
    QTest::newRow("postgresql") << u"postgresql"_s;
}

tarn::testsupport::PgTestServer& WindowFixture::server()
{
    // Built at the first call, so the sqlite rows run without it.
    static tarn::testsupport::PgTestServer s;
    return s;
}

void WindowFixture::setUp()
{
    QFETCH_GLOBAL(QString, engine);
    QStandardPaths::setTestModeEnabled(true);
    // A default QSettings takes its location from the application's names and is unusable without
    // an organization name.
    if (QCoreApplication::organizationName().isEmpty())
        QCoreApplication::setOrganizationName(u"TarnTest"_s);
    QSettings settings;
    settings.setValue(u"store/engine"_s, engine);
    if (engine == u"postgresql"_s) {
        // QSKIP returns from setUp before m_rows and m_prompt exist; tearDown still works, as
        // resetting empty pointers does nothing.
        if (!server().isValid())
            QSKIP(qPrintable(server().reason()));
        settings.setValue(u"store/service"_s, server().service());
        // RESTART IDENTITY starts the numbering again, so row numbers do not depend on earlier
        // tests.
        server().exec(u"TRUNCATE uprawnienia, \"Slowniki\", klienci, pracownicy, oferty, lista_zadan, realizacje, "
                      u"historia_zmian RESTART IDENTITY"_s);
        m_store.reset();
        // The server engine takes the store from the settings; the text only has to be well formed.
        changeSession(
            [](s::Session& session) { session.storeConnection = QString::fromLatin1(s::kStoreConnectionString); });
    } else {
        m_store = std::make_unique<tarn::testsupport::TempStore>();
        changeSession([this](s::Session& session) { session.storeConnection = m_store->connectionString(); });
    }
    // The pointer is only borrowed, and is null on the server.
    m_rows = std::make_unique<FixtureStore>(m_store.get());
    m_prompt = std::make_unique<tarn::testsupport::PromptDouble>();
    s::clientPick::clear();
}

qint64 FixtureStore::insert(const QString& table, const QVariantMap& values) const
{
    return m_file ? m_file->insert(table, values) : WindowFixture::server().insert(table, values);
}

QVariant FixtureStore::value(const QString& table, qint64 lp, const QString& column) const
{
    return m_file ? m_file->value(table, lp, column) : WindowFixture::server().value(table, lp, column);
}

int FixtureStore::count(const QString& table) const
{
    return m_file ? m_file->count(table) : WindowFixture::server().count(table);
}

void WindowFixture::tearDown()
{
    // subWindowList returns a copy, so closing windows does not disturb the loop.
    for (auto* sub : g_area->subWindowList())
        sub->close();
    // Deferred deletes normally wait for the event loop; sending them now destroys closed windows
    // while their store still exists.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_prompt.reset();
    m_rows.reset();
    m_store.reset();
}

QWidget* WindowFixture::open(int number)
{
    QWidget* w = s::registry::openOrRaise(number);
    QCoreApplication::processEvents();
    return w;
}

void WindowFixture::close(QWidget* window)
{
    window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

tarn::data::RecordSet& WindowFixture::records(QWidget* window)
{
    if (auto* w = qobject_cast<DictionariesWindow*>(window))
        return w->entries();
    if (auto* w = qobject_cast<EmployeesWindow*>(window))
        return w->employees();
    // Any window that is not one of the two types above must be a TaskRegisterWindow, since the
    // cast result is used unchecked.
    return qobject_cast<TaskRegisterWindow*>(window)->tasks();
}

QColor WindowFixture::indicator(QWidget* window)
{
    return window->findChild<tarn::widgets::Shape*>(u"Shape1"_s)->brushColor();
}

bool WindowFixture::isGreen(QWidget* window)
{
    return indicator(window) == tarn::framework::EditProtocol::kEdit;
}

void WindowFixture::click(QWidget* window, const QString& name)
{
    auto* control = window->findChild<QWidget*>(name);
    // A missing control fails the test but returns only from this helper; the caller's next lines
    // still run.
    QVERIFY2(control, qPrintable(name));
    QTest::mouseClick(control, Qt::LeftButton, {}, control->rect().center());
}

void WindowFixture::key(QWidget* window, const QString& control, Qt::Key k, Qt::KeyboardModifiers modifiers)
{
    auto* target = window->findChild<QWidget*>(control);
    QVERIFY2(target, qPrintable(control));
    QTest::keyClick(target, k, modifiers);
}

QWidget* WindowFixture::focused()
{
    return QApplication::focusWidget();
}
