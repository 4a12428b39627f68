/*
 * Keeps one record in two lists, names and values, matched by position, so both must grow
 * together. Names are found without regard to case, and setValue() adds a column it does not find.
 */
#include "memory_data_set.h"

namespace tarn::reports {

MemoryDataSet::MemoryDataSet(const QStringList& columns) : m_columns(columns), m_values(columns.size()) {}

void MemoryDataSet::setValue(const QString& column, const QVariant& value)
{
    qsizetype index = indexOf(column);
    if (index < 0) {
        m_columns.append(column);
        m_values.append(QVariant());
        index = m_columns.size() - 1;
    }
    m_values[index] = value;
    m_hasRecord = true;
}

void MemoryDataSet::setHasRecord(bool hasRecord)
{
    m_hasRecord = hasRecord;
}

bool MemoryDataSet::hasField(const QString& column) const
{
    return indexOf(column) >= 0;
}

QVariant MemoryDataSet::value(const QString& column) const
{
    const qsizetype index = indexOf(column);
    // Switching the record off hides the values without clearing them; they show again once it is
    // switched on or any value is set.
    return m_hasRecord && index >= 0 ? m_values[index] : QVariant();
}

qsizetype MemoryDataSet::indexOf(const QString& column) const
{
    for (qsizetype i = 0; i < m_columns.size(); ++i) {
        if (m_columns[i].compare(column, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

} // namespace tarn::reports
