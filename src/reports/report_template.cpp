/*
 * Works out page geometry from a template's paper, orientation and margins, and finds its bands;
 * printableMm() builds on paperSizeMm(), so it follows the orientation too.
 */
#include "report_template.h"

namespace tarn::reports {

QSizeF ReportTemplate::paperSizeMm() const
{
    const QSizeF size = QPageSize(paper).size(QPageSize::Millimeter);
    // A4 is 210 x 297 mm, so landscape gives 297 x 210.
    return orientation == QPageLayout::Landscape ? size.transposed() : size;
}

QRectF ReportTemplate::printableMm() const
{
    const QSizeF paperSize = paperSizeMm();
    // Default margins on portrait A4 leave 190 x 277 mm.
    return QRectF(marginsMm.left(), marginsMm.top(), paperSize.width() - marginsMm.left() - marginsMm.right(),
                  paperSize.height() - marginsMm.top() - marginsMm.bottom());
}

QPageLayout ReportTemplate::pageLayout() const
{
    // The report draws its own margins; the device gets the whole sheet.
    return QPageLayout(QPageSize(paper), orientation, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

const ReportBand* ReportTemplate::band(BandKind kind) const
{
    for (const ReportBand& candidate : bands) {
        if (candidate.kind == kind)
            return &candidate;
    }
    return nullptr;
}

} // namespace tarn::reports
