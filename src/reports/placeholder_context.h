#pragma once

#include "report_data_set.h"

#include <QDateTime>
#include <QHash>
#include <QString>

namespace tarn::reports {

/// What the placeholders of a report are filled from.
struct PlaceholderContext
{
    /// Report data sets by name in lower case (names are matched without regard to case).
    QHash<QString, const ReportDataSet*> dataSets;
    QDateTime now;      ///< [DATE] and [(now())]
    int page = 1;       ///< [PAGE#]
    int totalPages = 1; ///< [TOTALPAGES#]

    const ReportDataSet* dataSet(const QString& name) const { return dataSets.value(name.toLower()); }
};

} // namespace tarn::reports
