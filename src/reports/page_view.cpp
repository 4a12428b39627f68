/*
 * Paints a sheet with a shadow on a dark desk and lets paintPage draw its content. The page is
 * only pointed to, so it must stay alive while it is shown. Size hint, paper position and painting
 * share devicePerUnit(), which keeps them in step when page or zoom changes.
 */
#include "page_view.h"

#include "page_painter.h"
#include "prepared_page.h"
#include "report_units.h"

#include <QPainter>

namespace tarn::reports {
namespace {
constexpr int kDeskMargin = 16;
}

PageView::PageView(QWidget* parent) : QWidget(parent)
{
    setAutoFillBackground(false);
}

void PageView::setPage(const PreparedPage* page)
{
    m_page = page;
    updateGeometry();
    resize(sizeHint());
    update();
}

void PageView::setZoom(qreal zoom)
{
    m_zoom = zoom;
    updateGeometry();
    resize(sizeHint());
    update();
}

qreal PageView::devicePerUnit() const
{
    // At 96 dpi and zoom 1.5 this is 1.5 * 96 / 720 = 0.2 pixels per layout unit.
    return m_zoom * logicalDpiX() / units::kPerInch;
}

QRect PageView::paperRect() const
{
    if (!m_page)
        return {};
    const QSize size = (m_page->size * devicePerUnit()).toSize();
    // Centred in a wide widget, but never closer to the left edge than the desk margin.
    return QRect(QPoint(qMax(kDeskMargin, (width() - size.width()) / 2), kDeskMargin), size);
}

QSize PageView::sizeHint() const
{
    if (!m_page)
        return QSize(2 * kDeskMargin, 2 * kDeskMargin);
    return (m_page->size * devicePerUnit()).toSize() + QSize(2 * kDeskMargin, 2 * kDeskMargin);
}

void PageView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Dark));
    if (!m_page)
        return;
    const QRect paper = paperRect();
    painter.fillRect(paper.translated(3, 3), QColor(64, 64, 64));
    painter.fillRect(paper, Qt::white);
    painter.translate(paper.topLeft());
    paintPage(painter, *m_page, devicePerUnit());
}

} // namespace tarn::reports
