/*
 * Decides by key code first and by the typed text last, so navigation keys get their answer before
 * the text is looked at.
 */
#include "combo_keys.h"

#include <QComboBox>
#include <QKeyEvent>

namespace tarn::widgets {

bool keyChangesChoice(const QComboBox& box, const QKeyEvent& event)
{
    switch (event.key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_F4:
        return true;
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_Space:
        return !box.isEditable();
    default:
        break;
    }
    if (box.isEditable())
        return false; // the edit is read-only and refuses typing by itself
    const QString text = event.text();
    // Shift alone leaves type-ahead working; with Ctrl or Alt a printable key is a shortcut.
    return !text.isEmpty() && text.at(0).isPrint() && !(event.modifiers() & (Qt::ControlModifier | Qt::AltModifier));
}

} // namespace tarn::widgets
