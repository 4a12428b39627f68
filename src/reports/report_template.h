#pragma once

#include "report_band.h"
#include "report_object.h"

#include <QList>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QString>

namespace tarn::reports {

/// A report template: one page description, the objects lying directly on the page and the bands.
struct ReportTemplate
{
    QString name;
    QString pageName;
    QPageSize::PageSizeId paper = QPageSize::A4;
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    QMarginsF marginsMm{10, 10, 10, 10};
    QList<ReportObject> objects;
    QList<ReportBand> bands;

    /// Paper size in millimetres at the template's orientation.
    QSizeF paperSizeMm() const;
    /// The area inside the margins, in millimetres from the paper's top-left corner.
    QRectF printableMm() const;
    QPageLayout pageLayout() const;
    /// The first band of that kind; null when there is none.
    const ReportBand* band(BandKind kind) const;
};

} // namespace tarn::reports
