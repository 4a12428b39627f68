/*
 * Feeds a LocalRows value to Qt views. setRows() works out once where each shown column lies in
 * the rows, and data() then goes through that map instead of searching by name for every cell.
 * value() searches by name, so it also reaches columns the view does not show.
 */
#include "rows_model.h"

namespace tarn::localstore {

LocalRowsModel::LocalRowsModel(QStringList shown, QObject* parent)
    : QAbstractTableModel(parent), m_shown(std::move(shown))
{}

QStringList LocalRowsModel::shownColumns() const
{
    return m_shown.isEmpty() ? m_rows.columns : m_shown;
}

void LocalRowsModel::setRows(LocalRows rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    m_sourceColumn.clear();
    // Has to follow the assignment of m_rows, because without given names shownColumns() reads the
    // new rows' own columns. Showing b and x over rows with columns a and b gives the map 1, -1,
    // and x stays empty.
    for (const QString& name : shownColumns())
        m_sourceColumn.append(m_rows.columnIndex(name));
    endResetModel();
}

QVariant LocalRowsModel::value(int row, const QString& column) const
{
    const int c = m_rows.columnIndex(column);
    if (row < 0 || row >= m_rows.rows.size() || c < 0)
        return {};
    return m_rows.rows.at(row).value(c);
}

int LocalRowsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.rows.size());
}

int LocalRowsModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_sourceColumn.size());
}

QVariant LocalRowsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || role != Qt::DisplayRole)
        return {};
    const int source = m_sourceColumn.value(index.column(), -1);
    if (source < 0)
        return {};
    const QVariant v = m_rows.rows.at(index.row()).value(source);
    return v.isNull() ? QVariant() : QVariant(v.toString());
}

QVariant LocalRowsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    return shownColumns().value(section);
}

} // namespace tarn::localstore
