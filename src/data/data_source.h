#pragma once

#include "record_set.h"

#include <QObject>
#include <QPointer>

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

    QPointer<RecordSet> m_dataSet;
    QList<QMetaObject::Connection> m_links;
};

} // namespace tarn::data
