#pragma once

#include "report_object.h"

#include <QList>
#include <QString>

namespace tarn::reports {

enum class BandKind {
    ReportTitle,   ///< once, at the start of the report
    ReportSummary, ///< once, at the end of the report
    PageFooter,    ///< at the bottom of every page
};

/// A band of a template; it grows to hold its objects.
struct ReportBand
{
    QString name;
    BandKind kind = BandKind::ReportTitle;
    qreal heightMm = 0;
    qreal widthMm = 0; ///< 0: the width of the printable area
    bool startNewPage = false;
    QList<ReportObject> objects;
};

} // namespace tarn::reports
