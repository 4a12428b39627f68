#pragma once

#include "report_data_set.h"

namespace tarn::data {
class RecordSet;
}

namespace tarn::reports {

/// A window's record set as a report data set: reads its current record and leaves it where it is.
class RecordSetDataSet : public ReportDataSet
{
public:
    explicit RecordSetDataSet(const data::RecordSet& recordSet);

    bool hasField(const QString& column) const override;
    QVariant value(const QString& column) const override;

private:
    const data::RecordSet& m_recordSet;
};

} // namespace tarn::reports
