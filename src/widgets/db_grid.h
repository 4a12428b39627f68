#pragma once

#include "grid_column.h"
#include "grid_model.h"

#include <QTableView>

namespace tarn::widgets {

/// A grid over a data source, without in-place editing. Its current row is the record set's current
/// row both ways: moving the record set moves the grid, and choosing a row moves the record set
/// (which may post a pending row; an error is shown and the grid goes back). Esc cancels a pending
/// row; Ctrl+Delete, unless the grid is read-only, asks "Delete record?" and deletes the current row.
/// Rows have one fixed height, so only the rows in sight are ever read.
class DBGrid : public QTableView
{
    Q_OBJECT
public:
    explicit DBGrid(QWidget* parent = nullptr);

    void setDataSource(data::DataSource* source);
    data::DataSource* dataSource() const;
    /// The column list; an empty list shows every field under its own name.
    void setColumns(const QList<GridColumn>& columns);
    const QList<GridColumn>& columns() const;
    GridModel* gridModel() const;

    /// The column titles' own font, where a window gives the titles one apart from the cells.
    void setTitleFont(const QString& family, int points);

    void setReadOnly(bool readOnly);
    bool isReadOnly() const;

    /// While locked, the user cannot move to another row: clicks and keys that would leave the
    /// current row change nothing. Moves of the record set itself are still followed.
    void setRowLocked(bool locked);
    bool isRowLocked() const;

signals:
    /// Sent before the grid handles the key; the receiver does not consume it.
    void keyDown(QKeyEvent* event);
    /// A cell was clicked.
    void cellClicked();
    /// The user moved to another column.
    void columnEntered();
    /// Ctrl+Delete was answered OK: the pending row, if any, is gone and the row was deleted (or the
    /// deletion failed and the error was shown).
    void recordDeleted();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

private:
    data::RecordSet* recordSet() const;
    void applyColumns();
    void followRecordSet();
    void deleteCurrent();

    GridModel* m_model;
    bool m_readOnly = false;
    bool m_rowLocked = false;
    bool m_following = false;
};

} // namespace tarn::widgets
