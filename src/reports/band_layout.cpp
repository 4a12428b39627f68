/*
 * Lays out a band in passes. Each object is first filled into a text document and measured, then
 * placed from top to bottom, moved by what happened to the objects above it. Who lies above whom
 * is judged on the design rectangles, while the distance moved comes from the laid ones. The
 * band's height is known only when all objects are placed, so a last pass extends the
 * maximum-height ones, aligns the texts and records where they may be cut.
 */
#include "band_layout.h"

#include "object_document.h"
#include "report_units.h"

#include <QTextDocument>
#include <algorithm>

namespace tarn::reports {
namespace {

constexpr qreal kEpsilon = 0.01;

bool overlapHorizontally(const QRectF& a, const QRectF& b)
{
    // Edges that merely touch do not overlap: a right edge at 100 and a left edge at 100 belong to
    // neighbours side by side, and neither moves the other.
    return a.left() < b.right() - kEpsilon && b.left() < a.right() - kEpsilon;
}

struct Work
{
    LaidBand::Object laid;
    QRectF design;
    qreal contentHeight = 0;
};

Work fill(const ReportObject& object, qreal containerWidth, const PlaceholderContext& context, QStringList* errors)
{
    Work work;
    work.laid.source = &object;
    const QRectF& mm = object.geometryMm;
    work.design = QRectF(units::fromMm(mm.left()), units::fromMm(mm.top()), units::fromMm(mm.width()),
                         units::fromMm(mm.height()));
    // Replaces the designed left edge: an object 200 wide in a container of 500 starts at 150.
    if (object.centred)
        work.design.moveLeft((containerWidth - work.design.width()) / 2);
    const qreal gapX = object.gapX * units::kPerEnginePixel;
    const qreal gapY = object.gapY * units::kPerEnginePixel;
    work.laid.document = buildObjectDocument(object, work.design.width() - 2 * gapX, context, errors);
    const qreal documentHeight = work.laid.document->size().height();
    work.contentHeight = documentHeight + 2 * gapY;
    work.laid.documentOffset = QPointF(gapX, gapY);
    work.laid.contentBottom = gapY + documentHeight;
    return work;
}

// How far an object moves: as far as the objects right above it have moved. An object hidden from it
// by another one in between passes its move on through that one, so a shrinking object in between
// pulls the object up again.
qreal shiftFor(const Work& object, const QList<Work*>& placed)
{
    QList<const Work*> above;
    for (const Work* candidate : placed) {
        if (candidate->design.bottom() <= object.design.top() + kEpsilon &&
            overlapHorizontally(candidate->design, object.design))
            above.append(candidate);
    }
    bool found = false;
    qreal shift = 0;
    for (const Work* candidate : std::as_const(above)) {
        // Say A is designed at 0 to 20, B at 20 to 40 and this object at 40. If A grows by 10 and
        // B shrinks by 10, B ends at 40 again and this object stays. Counting A as well would push
        // it down by 10.
        const bool hidden = std::any_of(above.begin(), above.end(), [&](const Work* between) {
            return between != candidate && between->design.top() >= candidate->design.bottom() - kEpsilon &&
                   overlapHorizontally(between->design, candidate->design);
        });
        if (hidden)
            continue;
        // A maximum-height object pushes only with its content; its extra height comes later.
        const qreal bottom =
            candidate->laid.source->stretch == StretchMode::MaximumHeight
                ? candidate->laid.rect.top() + qMax(candidate->design.height(), candidate->contentHeight)
                : candidate->laid.rect.bottom();
        const qreal moved = bottom - candidate->design.bottom();
        // The first move is taken as it is, even when negative; a maximum started from 0 would
        // lose every upward move. Moves of -5 and -2 give -2.
        shift = found ? qMax(shift, moved) : moved;
        found = true;
    }
    return shift;
}

void alignVertically(Work& work)
{
    // Needs the final rectangle. A height of 50 with content of 30 leaves 20 free, so centred text
    // moves down by 10 and bottom-aligned text by 20. Content that fills or exceeds the object
    // stays at the top gap.
    const qreal free = work.laid.rect.height() - work.contentHeight;
    const Qt::Alignment vertical = work.laid.source->alignment & Qt::AlignVertical_Mask;
    qreal offset = 0;
    if (free > 0 && vertical == Qt::AlignVCenter)
        offset = free / 2;
    else if (free > 0 && vertical == Qt::AlignBottom)
        offset = free;
    work.laid.documentOffset.ry() += offset;
    work.laid.contentBottom += offset;
    // Built after the offset is settled, because the breaks are measured from the object's top and
    // not from the document's.
    work.laid.breaks = {0};
    for (const qreal bottom : lineBottoms(*work.laid.document))
        work.laid.breaks.append(work.laid.documentOffset.y() + bottom);
}

} // namespace

qreal LaidBand::Object::breakAtOrAbove(qreal height) const
{
    // With breaks at 0, 12 and 24, a height of 20 gives 12 and a height of 5 gives 0, meaning that
    // no line fits.
    qreal result = 0;
    for (const qreal position : breaks) {
        if (position <= height + kEpsilon)
            result = qMax(result, position);
    }
    return result;
}

LaidBand layoutBand(const QList<const ReportObject*>& objects, qreal designHeight, qreal containerWidth,
                    const PlaceholderContext& context, QStringList* errors)
{
    QList<Work> works;
    works.reserve(objects.size());
    for (const ReportObject* object : objects)
        works.append(fill(*object, containerWidth, context, errors));

    QList<Work*> order;
    // These pointers go into the list `works`, so it must not grow or be reordered from here on.
    for (Work& work : works)
        order.append(&work);
    // shiftFor() reads the laid rectangles of the objects above, so those have to be placed first.
    std::stable_sort(order.begin(), order.end(), [](const Work* a, const Work* b) {
        return a->design.top() < b->design.top() ||
               (a->design.top() == b->design.top() && a->design.left() < b->design.left());
    });

    LaidBand band;
    band.height = designHeight;
    QList<Work*> placed;
    for (Work* work : order) {
        QRectF rect = work->design;
        rect.moveTop(work->design.top() + shiftFor(*work, placed));
        switch (work->laid.source->stretch) {
        case StretchMode::None:
            break;
        case StretchMode::ActualHeight:
            // May end up lower than designed: 40 shrunk to 25 pulls the objects right below up by
            // 15, unless another one above them holds them back.
            rect.setHeight(work->contentHeight);
            break;
        case StretchMode::MaximumHeight:
            rect.setHeight(qMax(rect.height(), work->contentHeight));
            break;
        }
        work->laid.rect = rect;
        band.height = qMax(band.height, rect.bottom());
        placed.append(work);
    }
    for (Work& work : works) {
        // The band may have grown after this object was placed, so it is extended only now, and
        // before its text is aligned within the new height.
        if (work.laid.source->stretch == StretchMode::MaximumHeight)
            work.laid.rect.setBottom(qMax(work.laid.rect.bottom(), band.height));
        alignVertically(work);
        band.objects.append(work.laid);
    }
    return band;
}

} // namespace tarn::reports
