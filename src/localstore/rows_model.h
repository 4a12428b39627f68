#pragma once

#include "local_store.h"

#include <QAbstractTableModel>

namespace tarn::localstore {

/// Read-only rows for a grid. A grid may name columns the rows do not have: those cells stay
/// empty. With no names given, every column of the rows is shown.
class LocalRowsModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit LocalRowsModel(QStringList shown = {}, QObject* parent = nullptr);

    void setRows(LocalRows rows);
    const LocalRows& rows() const { return m_rows; }
    /// The value of a column (by name, without regard to case) in a row; null when either is absent.
    QVariant value(int row, const QString& column) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QStringList shownColumns() const;

    QStringList m_shown;
    LocalRows m_rows;
    QList<int> m_sourceColumn; ///< per shown column, its place in the rows or -1
};

} // namespace tarn::localstore
