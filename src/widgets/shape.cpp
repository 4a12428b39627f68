/*
 * Draws a circle, filled and outlined in two settable colours, centred in the widget at the
 * largest size that fits its shorter side.
 */
#include "shape.h"

#include <QPainter>

namespace tarn::widgets {

Shape::Shape(QWidget* parent) : QWidget(parent) {}

void Shape::setBrushColor(const QColor& color)
{
    if (m_brush == color)
        return;
    m_brush = color;
    update();
}

QColor Shape::brushColor() const
{
    return m_brush;
}

void Shape::setPenColor(const QColor& color)
{
    m_pen = color;
    update();
}

QColor Shape::penColor() const
{
    return m_pen;
}

QSize Shape::sizeHint() const
{
    return {22, 22};
}

void Shape::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(m_pen, 1));
    p.setBrush(m_brush);
    // At 22 by 22 the side is 21 and the square starts at 0.5; the inset makes the circle run from
    // 1 to 21, so the one-pixel outline stays inside the widget.
    const int side = qMin(width(), height()) - 1;
    p.drawEllipse(QRectF((width() - side) / 2.0, (height() - side) / 2.0, side, side).adjusted(0.5, 0.5, -0.5, -0.5));
}

} // namespace tarn::widgets
