#include "focus_moves.h"

#include <QApplication>
#include <QFocusEvent>
#include <QMdiSubWindow>
#include <QMetaObject>
#include <QWidget>

namespace tarn::framework {

FocusMoves* FocusMoves::watch(QWidget* control)
{
    return new FocusMoves(control);
}

FocusMoves::FocusMoves(QWidget* control) : QObject(control), m_control(control)
{
    control->installEventFilter(this);
}

bool FocusMoves::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_control)
        return false;
    if (event->type() == QEvent::Show && m_hiddenAway) {
        // A page shown again hands the focus back at once; if it does not, the next entry is real.
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (m_hiddenAway && !m_control->hasFocus())
                    m_inside = false;
                m_hiddenAway = false;
            },
            Qt::QueuedConnection);
        return false;
    }
    if (event->type() != QEvent::FocusIn && event->type() != QEvent::FocusOut)
        return false;
    const auto reason = static_cast<QFocusEvent*>(event)->reason();
    if (reason == Qt::PopupFocusReason)
        return false;

    if (event->type() == QEvent::FocusOut) {
        // Qt names the new focus widget before it tells the old one.
        QWidget* next = QApplication::focusWidget();
        if (isHiddenInItsWindow()) {
            m_hiddenAway = true;
        } else if (!next && reason == Qt::ActiveWindowFocusReason) {
            // Another application became active; the focus comes back here with this one.
        } else if (next && next != m_control && next->isAncestorOf(m_control)) {
            // A container of this control (the MDI child, the form) only holds the focus until it
            // gives it back to its last focused child.
            m_bouncing = true;
            QMetaObject::invokeMethod(this, &FocusMoves::settleBounce, Qt::QueuedConnection);
        } else {
            m_bouncing = false;
            leave();
        }
    } else if (m_bouncing || m_hiddenAway) {
        m_bouncing = m_hiddenAway = false; // the focus came straight back
    } else {
        enter();
    }
    return false;
}

bool FocusMoves::isHiddenInItsWindow() const
{
    // A record window that goes behind another maximised one is hidden as a whole: that is leaving.
    QWidget* window = m_control->parentWidget();
    while (window && !qobject_cast<QMdiSubWindow*>(window) && !window->isWindow())
        window = window->parentWidget();
    return window && !m_control->isVisibleTo(window);
}

void FocusMoves::enter()
{
    // The program becoming active again gives the focus back to where the user left it.
    if (m_inside)
        return;
    m_inside = true;
    emit entered();
}

void FocusMoves::leave()
{
    m_inside = false;
    emit left();
}

void FocusMoves::settleBounce()
{
    // The container kept the focus after all: the user did leave the control.
    if (m_bouncing && !m_control->hasFocus()) {
        m_bouncing = false;
        leave();
    }
}

} // namespace tarn::framework
