#include "window_fixture.h"

#include "dictionaries_window.h"
#include "edit_protocol.h"
#include "employees_window.h"
#include "session.h"
#include "shape.h"
#include "task_register_window.h"
#include "window_numbers.h"
#include "window_registry.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QtTest>

using namespace Qt::StringLiterals;
namespace s = tarn::session;
using namespace tarn::windows;

namespace {
QMdiArea* g_area = nullptr;
}

void WindowFixture::setUpOnce()
{
    s::setStartDate(QDate(2023, 7, 8));
    tarn::app::registerWindowFactories();
    g_area = new QMdiArea;
    g_area->resize(1280, 900);
    g_area->show();
    QVERIFY(QTest::qWaitForWindowActive(g_area));
    s::registry::setMdiArea(g_area);
}

void WindowFixture::setUp()
{
    m_store = std::make_unique<tarn::testsupport::TempStore>();
    m_prompt = std::make_unique<tarn::testsupport::PromptDouble>();
    s::adocon = m_store->connectionString();
    s::o6_klient.clear();
}

void WindowFixture::tearDown()
{
    for (auto* sub : g_area->subWindowList())
        sub->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_prompt.reset();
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
    if (auto* w = qobject_cast<To02*>(window))
        return w->ADODataSet1;
    if (auto* w = qobject_cast<To05*>(window))
        return w->ADODataSet1;
    return qobject_cast<To06*>(window)->ADODataSet1;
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
