#include "placeholder_window.h"

#include "window_registry.h"

#include <QCloseEvent>
#include <QWidget>

using namespace Qt::StringLiterals;

namespace tarn::app {

To08::To08(QWidget* parent) : QMdiSubWindow(parent)
{
    setObjectName(u"o08"_s);
    setWindowTitle(u"08"_s);
    QFont f(u"DejaVu Sans"_s);
    f.setPointSize(8);
    setFont(f);
    auto* body = new QWidget(this);
    body->setAutoFillBackground(true);
    body->setBackgroundRole(QPalette::Button);
    setWidget(body);
    resize(1000, 550);
}

void To08::showEvent(QShowEvent* event)
{
    QMdiSubWindow::showEvent(event);
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void To08::closeEvent(QCloseEvent* event)
{
    FormClose();
    QMdiSubWindow::closeEvent(event);
}

void To08::FormShow()
{
    move(0, 0);
}

void To08::FormClose()
{
    tarn::session::registry::windowClosed(tarn::session::registry::kPlaceholder);
    setAttribute(Qt::WA_DeleteOnClose);
}

} // namespace tarn::app
