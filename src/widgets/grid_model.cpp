/*
 * Serves a record set to table views from a cached column layout and row count. reload() rebuilds
 * the columns, their field indexes and kinds, and the row count inside a model reset; appended
 * rows are announced as insertions and changes to a row as data changes. Cell text is fetched on
 * demand by row position and formatted by kind. The column, field and kind lists run in parallel,
 * so one column number finds its entry in all three.
 */
#include "grid_model.h"

#include "field_text.h"

#include <QBrush>

namespace tarn::widgets {

using data::DataSource;

GridModel::GridModel(QObject* parent) : QAbstractTableModel(parent) {}

void GridModel::setDataSource(DataSource* source)
{
    for (const auto& c : std::as_const(m_links))
        disconnect(c);
    m_links.clear();
    m_source = source;
    if (source) {
        m_links << connect(source, &DataSource::dataSetChanged, this, &GridModel::reload)
                << connect(source, &DataSource::rowsChanged, this, &GridModel::reload)
                << connect(source, &DataSource::rowChanged, this, &GridModel::rowUpdated)
                << connect(source, &DataSource::rowsAppended, this, &GridModel::rowsAppended)
                << connect(source, &DataSource::fieldChanged, this, &GridModel::currentUpdated)
                << connect(source, &DataSource::currentChanged, this, &GridModel::currentUpdated);
    }
    reload();
}

DataSource* GridModel::dataSource() const
{
    return m_source;
}

void GridModel::setColumns(const QList<GridColumn>& columns)
{
    m_given = columns;
    reload();
}

const QList<GridColumn>& GridModel::columns() const
{
    return m_columns;
}

data::RecordSet* GridModel::recordSet() const
{
    auto* rs = m_source ? m_source->dataSet() : nullptr;
    // A closed record set counts as none, which leaves the model without rows and without
    // generated columns.
    return rs && rs->isActive() ? rs : nullptr;
}

void GridModel::reload()
{
    beginResetModel();
    const auto* rs = recordSet();
    // Starting from the given list each time keeps columns generated for an earlier statement from
    // staying on after the fields have changed.
    m_columns = m_given;
    if (m_columns.isEmpty() && rs) {
        for (const auto& name : rs->fieldNames())
            m_columns.append(GridColumn{.field = name});
    }
    m_fields.clear();
    m_kinds.clear();
    for (const auto& c : std::as_const(m_columns)) {
        // A column whose field is missing keeps its place with index -1 and shows empty cells; its
        // kind is then only a filler that keeps the lists the same length.
        const int field = rs ? rs->fieldIndex(c.field) : -1;
        m_fields.append(field);
        m_kinds.append(field >= 0 ? rs->fieldKind(field) : data::ColumnKind::Text);
    }
    // Kept, not asked each time: a view may only see the row count change through a reset or
    // an insertion. The rows read so far: the rest arrive through rowsAppended.
    m_rows = rs ? rs->rowsRead() : 0;
    endResetModel();
}

void GridModel::rowsAppended(int first, int last)
{
    // New rows must follow directly on those already counted. With m_rows at 50, rows 50 to 99 are
    // inserted and make it 100; a batch starting at 60 would leave a gap, so everything is
    // reloaded.
    if (first != m_rows || last < first) {
        reload();
        return;
    }
    // Views must still see the old count when the insertion is announced, so m_rows changes only
    // between the begin and end calls.
    beginInsertRows({}, first, last);
    m_rows = last + 1;
    endInsertRows();
}

void GridModel::rowUpdated(int row)
{
    // Without columns the right-hand corner would be column -1, which is no valid index for
    // dataChanged.
    if (row >= 0 && row < m_rows && !m_columns.isEmpty())
        emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

void GridModel::currentUpdated()
{
    // Record numbers start at 1 and model rows at 0. A record number of 0 gives row -1, which
    // rowUpdated() ignores.
    if (const auto* rs = recordSet())
        rowUpdated(rs->recNo() - 1);
}

int GridModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

int GridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_columns.size());
}

QVariant GridModel::data(const QModelIndex& index, int role) const
{
    // Rejects indexes of another model or outside the current size, which keeps the list accesses
    // below in range.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    const GridColumn& column = m_columns.at(index.column());
    switch (role) {
    case Qt::DisplayRole: {
        const auto* rs = recordSet();
        const int field = m_fields.at(index.column());
        // m_rows is a kept count, so the record set is asked again: a row it no longer holds is
        // shown empty instead of being read.
        if (!rs || field < 0 || index.row() >= rs->rowsRead())
            return QString();
        return gridText(rs->valueAt(index.row(), field), m_kinds.at(index.column()));
    }
    case Qt::BackgroundRole:
        // An invalid QVariant leaves the background to the view.
        return column.color.isValid() ? QVariant(QBrush(column.color)) : QVariant();
    case Qt::TextAlignmentRole:
        return column.alignment.toInt();
    default:
        return {};
    }
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Vertical) {
        if (role == Qt::DisplayRole && section >= 0 && section < m_rows)
            return section + 1;
        return {};
    }
    if (section < 0 || section >= m_columns.size())
        return {};
    const GridColumn& column = m_columns.at(section);
    switch (role) {
    case Qt::DisplayRole:
        return column.title.isEmpty() ? column.field : column.title;
    case Qt::ForegroundRole:
        return column.titleColor.isValid() ? QVariant(QBrush(column.titleColor)) : QVariant();
    case Qt::BackgroundRole:
        return column.titleBackground.isValid() ? QVariant(QBrush(column.titleBackground)) : QVariant();
    case Qt::TextAlignmentRole:
        return column.titleAlignment.toInt();
    default:
        return {};
    }
}

Qt::ItemFlags GridModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // ItemIsEditable is left out, so views open no editor on a cell.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

} // namespace tarn::widgets
