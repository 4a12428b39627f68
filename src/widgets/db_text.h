#pragma once

#include "field_link.h"

#include <QLabel>

namespace tarn::widgets {

/// A label showing the current row's field as text: empty for Null, when there is no current row,
/// and for a new row's key before it is posted.
class DBText : public QLabel
{
    Q_OBJECT
public:
    explicit DBText(QWidget* parent = nullptr);

    void setDataSource(data::DataSource* source);
    data::DataSource* dataSource() const;
    void setDataField(const QString& field);
    QString dataField() const;

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void refresh();

    FieldLink m_link;
};

} // namespace tarn::widgets
