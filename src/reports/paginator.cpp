/*
 * Spreads a template over pages by moving a shared position, the last page and m_y, downwards.
 * run() first measures the footer to find where the flow must end, then runPass() places the
 * flowing objects and bands. placeBand() slices what does not fit, chooseCut() picks the height of
 * the slice and placePart() turns it into page items. Every-page objects and the footer come last,
 * laid out anew for each page. run() adds to the object lists without clearing them, so one
 * Paginator serves one run.
 */
#include "paginator.h"

#include "band_layout.h"
#include "placeholder_text.h"
#include "report_units.h"

using namespace Qt::StringLiterals;

namespace tarn::reports {
namespace {

// Tolerance in layout units, so that rounding in the millimetre conversion does not push content
// that just fits onto a new page.
constexpr qreal kEpsilon = 0.01;

QRectF toUnits(const QRectF& mm)
{
    return QRectF(units::fromMm(mm.left()), units::fromMm(mm.top()), units::fromMm(mm.width()),
                  units::fromMm(mm.height()));
}

// The pointers hold only while the list lives unchanged; the lists passed here belong to the
// template.
QList<const ReportObject*> pointers(const QList<ReportObject>& objects)
{
    QList<const ReportObject*> result;
    for (const ReportObject& object : objects)
        result.append(&object);
    return result;
}

bool needsTotalPages(const QList<const ReportObject*>& objects)
{
    for (const ReportObject* object : objects) {
        if (mentionsTotalPages(object->text))
            return true;
        for (const ReportObject::Paragraph& paragraph : object->paragraphs) {
            for (const ReportObject::Run& run : paragraph.runs) {
                if (mentionsTotalPages(run.text))
                    return true;
            }
        }
    }
    return false;
}

} // namespace

Paginator::Paginator(const ReportTemplate& reportTemplate, const PlaceholderContext& context)
    : m_template(reportTemplate), m_context(context)
{}

QList<PreparedPage> Paginator::run(QStringList* errors)
{
    m_errors = errors;
    m_printable = toUnits(m_template.printableMm());
    for (const ReportObject& object : m_template.objects) {
        if (object.everyPage) {
            m_everyPageObjects.append(&object);
        } else {
            m_flowObjects.append(&object);
            // Flowing objects with bottoms at 40 mm and 65 mm form one band 65 mm high.
            m_flowDesignHeight = qMax(m_flowDesignHeight, units::fromMm(object.geometryMm.bottom()));
        }
    }
    if (const ReportBand* footer = m_template.band(BandKind::PageFooter)) {
        // Laid out here only for its height; the footer that is printed is made later with each
        // page's own number.
        m_footerHeight = layoutBand(pointers(footer->objects), units::fromMm(footer->heightMm), bandWidth(*footer),
                                    m_context, errors)
                             .height;
    }
    // The flow ends above the page footer and above the every-page objects below the flowing ones.
    m_flowBottom = m_printable.height() - m_footerHeight;
    for (const ReportObject* object : std::as_const(m_everyPageObjects)) {
        // With flowing objects ending at 60 mm, an object at 250 mm limits the flow, while a
        // heading at 20 mm stands beside them and does not.
        const qreal top = units::fromMm(object->geometryMm.top());
        if (top >= m_flowDesignHeight - kEpsilon)
            m_flowBottom = qMin(m_flowBottom, top);
    }
    // Without room on a page, placeBand() would cut slices of no height and never finish.
    if (m_flowBottom <= kEpsilon) {
        errors->append(u"Stopka strony nie zostawia miejsca na treść wydruku."_s);
        return {};
    }

    // The footer is left out because its text is laid out after the pages have been counted.
    QList<const ReportObject*> flowing = m_flowObjects;
    for (const ReportBand& band : m_template.bands) {
        if (band.kind != BandKind::PageFooter)
            flowing.append(pointers(band.objects));
    }
    m_context.totalPages = 1;
    runPass();
    // One pass is enough unless flowing text prints the page count.
    if (errors->isEmpty() && needsTotalPages(flowing) && m_pages.size() != m_context.totalPages) {
        // If the first pass, assuming one page, gave three, the text is laid out again with 3 as
        // the count, which may change its width and line breaks.
        m_context.totalPages = int(m_pages.size());
        runPass();
    }
    m_context.totalPages = int(m_pages.size());
    addEveryPageObjects();
    // Checked after the last step, since every-page objects and the footer can add errors too.
    if (!errors->isEmpty())
        return {};
    return m_pages;
}

void Paginator::runPass()
{
    // Starting from an empty list lets the pass be repeated; the first page must exist before
    // placeBand() uses m_pages.last().
    m_pages.clear();
    startPage();
    if (!m_flowObjects.isEmpty())
        placeBand(m_flowObjects, m_flowDesignHeight, m_printable.width(), false);
    for (const BandKind kind : {BandKind::ReportTitle, BandKind::ReportSummary}) {
        if (const ReportBand* band = m_template.band(kind))
            placeBand(pointers(band->objects), units::fromMm(band->heightMm), bandWidth(*band), band->startNewPage);
    }
}

void Paginator::startPage()
{
    const QSizeF paper = m_template.paperSizeMm();
    m_pages.append(PreparedPage{QSizeF(units::fromMm(paper.width()), units::fromMm(paper.height())), {}});
    m_y = 0;
    m_pageUsed = false;
    m_context.page = int(m_pages.size());
}

qreal Paginator::bandWidth(const ReportBand& band) const
{
    return band.widthMm > 0 ? units::fromMm(band.widthMm) : m_printable.width();
}

void Paginator::placeBand(const QList<const ReportObject*>& objects, qreal designHeight, qreal width, bool startNewPage)
{
    // A band that starts a new page does not leave an empty page in front of the report.
    if (startNewPage && m_pageUsed)
        startPage();
    // Laid out once, before any cut: the parts share the same documents, and a page number in the
    // text is the one current here.
    const LaidBand band = layoutBand(objects, designHeight, width, m_context, m_errors);
    qreal from = 0;
    // With a band 1000 high, 600 of room and a cut at 580, the slice 0 to 580 goes on this page.
    // The remaining 420 open the next one and leave m_y at 420.
    for (;;) {
        const qreal room = m_flowBottom - m_y;
        if (band.height - from <= room + kEpsilon) {
            placePart(m_pages.last(), m_y, band, from, band.height);
            m_y += band.height - from;
            return;
        }
        qreal cut = chooseCut(band, from, from + room);
        // Not even one line fits. A used page is left for a fresh one and the band tried again;
        // startPage() clears m_pageUsed, so this happens at most once before the cut is forced.
        if (cut <= from + kEpsilon) {
            if (m_pageUsed) {
                startPage();
                continue;
            }
            cut = from + room; // a line taller than the page is cut where the page ends
        }
        placePart(m_pages.last(), m_y, band, from, cut);
        from = cut;
        startPage();
    }
}

// Lowers the limit until it crosses no object's line. Moving the cut for one object can put it
// through a line of another, hence the repeated rounds. The cut only moves up, so the loop ends; a
// result at or above `from` tells placeBand() that nothing fits.
qreal Paginator::chooseCut(const LaidBand& band, qreal from, qreal limit) const
{
    qreal cut = limit;
    bool moved = true;
    while (moved && cut > from + kEpsilon) {
        moved = false;
        for (const LaidBand::Object& object : band.objects) {
            const qreal top = object.rect.top();
            if (top >= cut - kEpsilon || object.rect.bottom() <= cut + kEpsilon)
                continue;
            const qreal local = cut - top;
            // Below its last line an object has only empty space, which may be cut anywhere.
            if (local >= object.contentBottom - kEpsilon)
                continue;
            // Breaks are measured from the object's top. For a top of 100, a cut at 330 is 230
            // inside the object; with the nearest break at 140 the cut moves to 240.
            const qreal candidate = top + object.breakAtOrAbove(local);
            if (candidate < cut - kEpsilon) {
                cut = candidate;
                moved = true;
            }
        }
    }
    return cut;
}

void Paginator::placePart(PreparedPage& page, qreal pageY, const LaidBand& band, qreal from, qreal to)
{
    // Puts band height `from` at pageY. With from = 580 and pageY = 0, an object at 600 lands 20
    // below the top of the printable area.
    const qreal bandTop = m_printable.top() + pageY - from; // band coordinate 0 on this page
    for (const LaidBand::Object& object : band.objects) {
        const QRectF& rect = object.rect;
        const bool inside = rect.top() < to - kEpsilon && rect.bottom() > from + kEpsilon;
        // An object without height, such as a flat line, fails the overlap test. Counting its top
        // from `from` up to but not including `to` keeps it out of both of two adjoining slices.
        const bool flatInside = rect.height() <= kEpsilon && rect.top() >= from && rect.top() < to;
        if (!inside && !flatInside)
            continue;
        // The rectangle is cut to the slice, so each part of a split object gets its own fill and
        // frame.
        const qreal partTop = qMax(rect.top(), from);
        const qreal partBottom = qMin(rect.bottom(), to);
        const qreal left = m_printable.left() + rect.left();
        const qreal objectTop = bandTop + rect.top();

        PageItem item;
        item.objectName = object.source->name;
        item.rect = QRectF(left, bandTop + partTop, rect.width(), partBottom - partTop);
        // Show whole lines only: a line that does not fit is left for the next part or cut off.
        const qreal shownTop = partTop - rect.top();
        qreal shownBottom = partBottom - rect.top();
        // The break found may lie above the start of this part; the height of the clip is then
        // held at zero.
        if (shownBottom < object.contentBottom - kEpsilon)
            shownBottom = object.breakAtOrAbove(shownBottom);
        item.clip = QRectF(left, objectTop + shownTop, rect.width(), qMax<qreal>(0, shownBottom - shownTop));
        item.document = object.document;
        // The origin is that of the whole object and may lie above the page; the clip selects the
        // lines that belong to this part.
        item.documentOrigin = QPointF(left, objectTop) + object.documentOffset;
        item.frame = object.source->frame;
        item.fill = object.source->fill;
        page.items.append(item);
    }
    if (&page == &m_pages.last())
        m_pageUsed = true;
}

void Paginator::addEveryPageObjects()
{
    const ReportBand* footer = m_template.band(BandKind::PageFooter);
    for (qsizetype i = 0; i < m_pages.size(); ++i) {
        // The number has to be set before the layouts below, which fill it into the text; that is
        // why they are repeated for each page.
        m_context.page = int(i + 1);
        if (!m_everyPageObjects.isEmpty()) {
            const LaidBand band = layoutBand(m_everyPageObjects, 0, m_printable.width(), m_context, m_errors);
            placePart(m_pages[i], 0, band, 0, band.height);
        }
        if (footer) {
            const LaidBand band = layoutBand(pointers(footer->objects), units::fromMm(footer->heightMm),
                                             bandWidth(*footer), m_context, m_errors);
            // Uses the height measured at the start of run(), so the footer begins at the same
            // place on each page.
            placePart(m_pages[i], m_printable.height() - m_footerHeight, band, 0, band.height);
        }
    }
}

} // namespace tarn::reports
