/*
 * Two small clickable widgets, and colour helpers that read Qt's current palettes on each call.
 */
#include "action_controls.h"

#include <QMouseEvent>

namespace tarn::framework {

SpeedButton::SpeedButton(QWidget* parent) : QToolButton(parent)
{
    setAutoRaise(true);
    // Clicking the button leaves keyboard focus in the field being edited.
    setFocusPolicy(Qt::NoFocus);
    setToolButtonStyle(Qt::ToolButtonTextOnly);
}

StaticText::StaticText(QWidget* parent) : QLabel(parent)
{
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setAlignment(Qt::AlignCenter);
}

void StaticText::mouseReleaseEvent(QMouseEvent* event)
{
    QLabel::mouseReleaseEvent(event);
    // Dragging off the label before releasing cancels the click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
}

} // namespace tarn::framework

#include "colors.h"

#include <QPalette>
#include <QToolTip>

namespace tarn::framework::colors {

QColor infoBackground()
{
    // Tooltips have their own palette, separate from the application's.
    return QToolTip::palette().color(QPalette::ToolTipBase);
}

QColor buttonFace()
{
    return QPalette().color(QPalette::Button);
}

} // namespace tarn::framework::colors
