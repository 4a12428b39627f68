/*
 * Draws the items of a page in list order, so that later ones lie over earlier ones. Each item is
 * painted as fill, then text, then frame, which keeps the frame on top. paintPage scales the
 * painter once, and the code below it works in layout units.
 */
#include "page_painter.h"

#include "report_units.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QTextDocument>

namespace tarn::reports {
namespace {

constexpr qreal kEdge = 1.0; // a tenth of a point

void paintFrame(QPainter& painter, const QRectF& rect, const ReportObject::Frame& frame)
{
    if (!frame.any())
        return;
    QPen pen(frame.color, units::fromPoints(frame.widthPt));
    // Square caps lengthen each line by half the pen width, so two sides meet in a filled corner.
    pen.setCapStyle(Qt::SquareCap);
    painter.setPen(pen);
    if (frame.left)
        painter.drawLine(rect.topLeft(), rect.bottomLeft());
    if (frame.top)
        painter.drawLine(rect.topLeft(), rect.topRight());
    if (frame.right)
        painter.drawLine(rect.topRight(), rect.bottomRight());
    if (frame.bottom)
        painter.drawLine(rect.bottomLeft(), rect.bottomRight());
}

void paintItem(QPainter& painter, const PageItem& item)
{
    if (item.fill.isValid())
        painter.fillRect(item.rect, item.fill);
    // A part with no whole line to show has an empty clip; its fill and frame are still drawn.
    if (item.document && item.clip.height() > 0) {
        painter.save();
        // Set before the translation because item.clip is in page coordinates; the layout's own
        // clip below is in document coordinates.
        painter.setClipRect(item.clip, Qt::IntersectClip);
        painter.translate(item.documentOrigin);
        QAbstractTextDocumentLayout::PaintContext context;
        // Lines touching the clip only at an edge belong to the neighbouring part: leave them out, so
        // that no hidden text reaches the page.
        context.clip = item.clip.translated(-item.documentOrigin).adjusted(0, kEdge, 0, -kEdge);
        context.palette.setColor(QPalette::Text, Qt::black);
        item.document->documentLayout()->draw(&painter, context);
        painter.restore();
    }
    paintFrame(painter, item.rect, item.frame);
}

} // namespace

void paintPage(QPainter& painter, const PreparedPage& page, qreal devicePerUnit)
{
    painter.save();
    painter.scale(devicePerUnit, devicePerUnit);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    for (const PageItem& item : page.items)
        paintItem(painter, item);
    painter.restore();
}

} // namespace tarn::reports
