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
    if (m_dataSet && m_updaterId)
        m_dataSet->removeRecordUpdater(m_updaterId);
    m_updaterId = 0;
}

void DataSource::setDataSet(RecordSet* dataSet)
{
    unlink();
    m_dataSet = dataSet;
    if (dataSet) {
        m_links << connect(dataSet, &RecordSet::stateChanged, this, &DataSource::stateChanged)
                << connect(dataSet, &RecordSet::currentChanged, this, &DataSource::currentChanged)
                << connect(dataSet, &RecordSet::fieldChanged, this, &DataSource::fieldChanged)
                << connect(dataSet, &RecordSet::rowsChanged, this, &DataSource::rowsChanged)
                << connect(dataSet, &RecordSet::rowChanged, this, &DataSource::rowChanged)
                << connect(dataSet, &RecordSet::rowsAppended, this, &DataSource::rowsAppended);
        m_updaterId = dataSet->addRecordUpdater([this] { updateRecord(); });
    }
    emit dataSetChanged();
}

RecordSet* DataSource::dataSet() const
{
    return m_dataSet;
}

RecordSetState DataSource::state() const
{
    return m_dataSet ? m_dataSet->state() : RecordSetState::Inactive;
}

int DataSource::addFieldWriter(std::function<void()> writer)
{
    m_writers.emplace_back(++m_lastWriterId, std::move(writer));
    return m_lastWriterId;
}

void DataSource::removeFieldWriter(int id)
{
    std::erase_if(m_writers, [id](const auto& w) { return w.first == id; });
}

void DataSource::updateRecord()
{
    const auto writers = m_writers; // a writer may unbind a control while it runs
    for (const auto& [id, write] : writers)
        write();
}

} // namespace tarn::data
