#pragma once

#include "report_data_set.h"

#include <QList>
#include <QStringList>

namespace tarn::reports {

/// A data set held in memory: named columns and at most one current record.
class MemoryDataSet : public ReportDataSet
{
public:
    MemoryDataSet() = default;
    /// Columns without a current record (every value null).
    explicit MemoryDataSet(const QStringList& columns);

    /// Sets a value of the current record, adding the column when it is new.
    void setValue(const QString& column, const QVariant& value);
    /// Without a current record every field reads as null; the columns stay.
    void setHasRecord(bool hasRecord);

    bool hasField(const QString& column) const override;
    QVariant value(const QString& column) const override;

private:
    qsizetype indexOf(const QString& column) const;

    QStringList m_columns;
    QList<QVariant> m_values;
    bool m_hasRecord = false;
};

} // namespace tarn::reports
