/*
 * Gives an MDI child window a blank label as content, with its background filled so nothing behind
 * shows through.
 */
#include "pending_window.h"

#include <QLabel>

using namespace Qt::StringLiterals;

namespace tarn::windows {

PendingWindow::PendingWindow(const QString& caption, QWidget* parent) : QMdiSubWindow(parent)
{
    setWindowTitle(caption);
    auto* body = new QLabel(this);
    body->setAutoFillBackground(true);
    setWidget(body);
    resize(1000, 550);
}

} // namespace tarn::windows
