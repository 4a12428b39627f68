#pragma once

#include "record_set.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <utility>
#include <vector>

namespace tarn::data {

/// Links data-aware controls to a record set. Automatic editing is always off: a control never puts
/// the record set into edit mode by itself.
class DataSource : public QObject
{
    Q_OBJECT
public:
    explicit DataSource(QObject* parent = nullptr);
    ~DataSource() override;

    void setDataSet(RecordSet* dataSet);
    RecordSet* dataSet() const;
    bool autoEdit() const { return false; }
    RecordSetState state() const;

    /// A bound control's writer of what it shows but has not written yet. The record set runs the
    /// writers of all its sources before a post and before a move settles the pending row; a writer
    /// throws DataError for a value that does not fit. Returns an id for removeFieldWriter().
    int addFieldWriter(std::function<void()> writer);
    void removeFieldWriter(int id);

signals:
    void dataSetChanged();
    void stateChanged(tarn::data::RecordSetState state);
    void currentChanged();
    void fieldChanged(const QString& field);
    void rowsChanged();
    void rowChanged(int row);
    void rowsAppended(int first, int last);

private:
    void unlink();
    void updateRecord();

    QPointer<RecordSet> m_dataSet;
    QList<QMetaObject::Connection> m_links;
    int m_updaterId = 0;
    std::vector<std::pair<int, std::function<void()>>> m_writers;
    int m_lastWriterId = 0;
};

} // namespace tarn::data
