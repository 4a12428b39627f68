#pragma once

#include "data_source.h"
#include "grid_column.h"

#include <QAbstractTableModel>
#include <QList>
#include <QPointer>

namespace tarn::widgets {

/// The rows of a data source's record set as a table, read by position so that showing a row never
/// moves the current row. Only the rows a view asks for are read. Without a column list every field
/// of the statement is a column, titled with its name.
class GridModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit GridModel(QObject* parent = nullptr);

    void setDataSource(data::DataSource* source);
    data::DataSource* dataSource() const;
    void setColumns(const QList<GridColumn>& columns);
    /// The columns in force (the list given, or one per field).
    const QList<GridColumn>& columns() const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    data::RecordSet* recordSet() const;
    void reload();
    void rowUpdated(int row);
    void rowsAppended(int first, int last);
    void currentUpdated();

    QPointer<data::DataSource> m_source;
    QList<GridColumn> m_given;
    QList<GridColumn> m_columns;
    QList<int> m_fields; ///< field index of each column; -1 when the statement lacks it
    QList<data::ColumnKind> m_kinds;
    int m_rows = 0;
    QList<QMetaObject::Connection> m_links;
};

} // namespace tarn::widgets
