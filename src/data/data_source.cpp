/*
 * Passes the signals of one record set on to the controls, which stay connected to this object
 * while the record set behind it is exchanged.
 */
#include "data_source.h"

namespace tarn::data {

DataSource::DataSource(QObject* parent) : QObject(parent) {}

DataSource::~DataSource()
{
    unlink();
}

void DataSource::unlink()
{
    for (const auto& c : std::as_const(m_links))
        disconnect(c);
    m_links.clear();
}

void DataSource::setDataSet(RecordSet* dataSet)
{
    // The old links go first, or controls would keep hearing the former record set as well.
    unlink();
    m_dataSet = dataSet;
    if (dataSet) {
        m_links << connect(dataSet, &RecordSet::stateChanged, this, &DataSource::stateChanged)
                << connect(dataSet, &RecordSet::currentChanged, this, &DataSource::currentChanged)
                << connect(dataSet, &RecordSet::fieldChanged, this, &DataSource::fieldChanged)
                << connect(dataSet, &RecordSet::rowsChanged, this, &DataSource::rowsChanged)
                << connect(dataSet, &RecordSet::rowChanged, this, &DataSource::rowChanged)
                << connect(dataSet, &RecordSet::rowsAppended, this, &DataSource::rowsAppended);
    }
    emit dataSetChanged();
}

RecordSet* DataSource::dataSet() const
{
    return m_dataSet;
}

RecordSetState DataSource::state() const
{
    // m_dataSet is a QPointer and turns null when the record set is destroyed, so the state then
    // reads Inactive.
    return m_dataSet ? m_dataSet->state() : RecordSetState::Inactive;
}

} // namespace tarn::data
