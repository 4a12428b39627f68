#include "record_set_data_set.h"

#include "record_set.h"

namespace tarn::reports {

RecordSetDataSet::RecordSetDataSet(const data::RecordSet& recordSet) : m_recordSet(recordSet) {}

bool RecordSetDataSet::hasField(const QString& column) const
{
    return m_recordSet.isActive() && m_recordSet.fieldIndex(column) >= 0;
}

QVariant RecordSetDataSet::value(const QString& column) const
{
    // Without a current row the record set gives null values, which print as empty text.
    if (!m_recordSet.isActive())
        return {};
    return m_recordSet.fieldValue(column);
}

} // namespace tarn::reports
