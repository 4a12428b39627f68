#pragma once

#include <QString>
#include <QVariant>

namespace tarn::reports {

/// What a report reads from a data set: the fields of its current record. A report never opens,
/// closes or moves the data behind it.
class ReportDataSet
{
public:
    virtual ~ReportDataSet() = default;
    /// Whether the data set has the column, matched without regard to case.
    virtual bool hasField(const QString& column) const = 0;
    /// The column's value on the current record; null for Null and when there is no current record.
    virtual QVariant value(const QString& column) const = 0;
};

} // namespace tarn::reports
