/*
 * Shows an empty MDI window that moves to the top left corner at its first show and, on a close
 * event, reports to the window registry before the base class handles the event.
 */
#include "placeholder_window.h"

#include "window_registry.h"

#include <QCloseEvent>
#include <QWidget>

using namespace Qt::StringLiterals;

namespace tarn::app {

PlaceholderWindow::PlaceholderWindow(QWidget* parent) : QMdiSubWindow(parent)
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

void PlaceholderWindow::showEvent(QShowEvent* event)
{
    QMdiSubWindow::showEvent(event);
    if (!m_shown) {
        m_shown = true;
        firstShow();
    }
}

void PlaceholderWindow::closeEvent(QCloseEvent* event)
{
    closing();
    QMdiSubWindow::closeEvent(event);
}

void PlaceholderWindow::firstShow()
{
    move(0, 0);
}

void PlaceholderWindow::closing()
{
    tarn::session::registry::windowClosed(tarn::session::registry::kPlaceholder);
    // Set before the base class handles the close, so Qt deletes the window once the close is
    // accepted.
    setAttribute(Qt::WA_DeleteOnClose);
}

} // namespace tarn::app
