/*
 * Keeps the view's current row and the record set's current record the same in both directions. A
 * move of the record set arrives in followRecordSet(), which sets the current index; a move by the
 * user arrives in currentChanged(), which calls setRecNo(). The m_following flag marks the first
 * direction so that it does not set off the second. Record numbers start at 1 and view rows at 0,
 * so the two always differ by one. Calls that may throw run inside session::guard().
 */
#include "db_grid.h"

#include "guard.h"
#include "prompt.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScopeGuard>
#include <QScopedValueRollback>

using namespace Qt::StringLiterals;

namespace tarn::widgets {

using data::DataSource;

DBGrid::DBGrid(QWidget* parent) : QTableView(parent), m_model(new GridModel(this))
{
    setModel(m_model);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSortingEnabled(false);
    setWordWrap(false);
    // One fixed row height: the grid then never measures rows, however many the record set has.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    verticalHeader()->hide();
    horizontalHeader()->setHighlightSections(false);
    // A model reset clears the view's current index, so the row has to be found again. The
    // connection is made after setModel(), so the view has handled the reset before this runs.
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        applyColumns();
        followRecordSet();
    });
}

void DBGrid::setTitleFont(const QString& family, int points)
{
    QFont f = horizontalHeader()->font();
    f.setFamily(family);
    f.setPointSize(points);
    horizontalHeader()->setFont(f);
}

void DBGrid::setDataSource(DataSource* source)
{
    // Without this the grid would go on following the old source's moves.
    if (auto* old = m_model->dataSource())
        disconnect(old, nullptr, this, nullptr);
    m_model->setDataSource(source);
    if (source)
        connect(source, &DataSource::currentChanged, this, &DBGrid::followRecordSet);
    followRecordSet();
}

DataSource* DBGrid::dataSource() const
{
    return m_model->dataSource();
}

void DBGrid::setColumns(const QList<GridColumn>& columns)
{
    m_model->setColumns(columns);
}
const QList<GridColumn>& DBGrid::columns() const
{
    return m_model->columns();
}
GridModel* DBGrid::gridModel() const
{
    return m_model;
}

void DBGrid::setReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
}
bool DBGrid::isReadOnly() const
{
    return m_readOnly;
}

void DBGrid::setRowLocked(bool locked)
{
    m_rowLocked = locked;
}
bool DBGrid::isRowLocked() const
{
    return m_rowLocked;
}

// Gives null for a missing source, a missing record set and an inactive one alike, so callers need
// a single check.
data::RecordSet* DBGrid::recordSet() const
{
    auto* source = m_model->dataSource();
    auto* rs = source ? source->dataSet() : nullptr;
    return rs && rs->isActive() ? rs : nullptr;
}

void DBGrid::applyColumns()
{
    const auto& cols = m_model->columns();
    for (int i = 0; i < cols.size(); ++i) {
        setColumnHidden(i, !cols.at(i).visible);
        // A width of 0 or less leaves the column's present width alone.
        if (cols.at(i).width > 0)
            setColumnWidth(i, cols.at(i).width);
    }
}

void DBGrid::followRecordSet()
{
    // Restored on every way out, including the early return, so a later click is not mistaken for
    // a followed move.
    QScopedValueRollback<bool> following(m_following, true);
    const auto* rs = recordSet();
    // Record 3 is row 2. Without an active record set the row is -1, which clears the selection
    // below.
    const int row = rs ? rs->recNo() - 1 : -1;
    if (row < 0 || row >= m_model->rowCount()) {
        selectionModel()->clear();
        return;
    }
    // The current column is kept when the row changes. If it is hidden, the next visible one to
    // the right is taken: with columns 0 and 1 hidden, a start at 0 ends at 2. The search stops at
    // the last column even if that is hidden too.
    int column = currentIndex().isValid() ? currentIndex().column() : 0;
    while (column < m_model->columnCount() - 1 && isColumnHidden(column))
        ++column;
    const QModelIndex target = m_model->index(row, column);
    if (target != currentIndex()) {
        // When the view selects whole rows, the selection has to be widened explicitly; otherwise
        // just the target cell is selected.
        const auto rows = selectionBehavior() == SelectRows ? QItemSelectionModel::Rows : QItemSelectionModel::NoUpdate;
        selectionModel()->setCurrentIndex(target, QItemSelectionModel::ClearAndSelect | rows);
    }
    scrollTo(target);
}

void DBGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTableView::currentChanged(current, previous);
    if (m_following || !current.isValid())
        return;
    auto* rs = recordSet();
    if (rs && rs->recNo() != current.row() + 1 && m_rowLocked) {
        // Queued, so the grid goes back after the view has finished the present change instead of
        // changing the current index from inside it.
        QMetaObject::invokeMethod(this, &DBGrid::followRecordSet, Qt::QueuedConnection);
        return;
    }
    if (rs && rs->recNo() != current.row() + 1) {
        session::guard([&] { rs->setRecNo(current.row() + 1); });
        // The move may have failed (a refused post) or the rows may have been renumbered.
        if (!recordSet() || recordSet()->recNo() != currentIndex().row() + 1)
            QMetaObject::invokeMethod(this, &DBGrid::followRecordSet, Qt::QueuedConnection);
    }
    // Moving straight down a column sends nothing, and neither does the first cell to become
    // current, as it has no previous one.
    if (previous.isValid() && current.column() != previous.column())
        emit columnEntered();
}

void DBGrid::deleteCurrent()
{
    // Errors from deleteRecord() are left to the caller, keyPressEvent(), which wraps this call in
    // session::guard().
    auto* rs = recordSet();
    if (m_readOnly || !rs || rs->isEmpty())
        return;
    if (session::prompt().confirm(u"Confirm"_s, u"Delete record?"_s)) {
        // Sent even when the deletion fails: the record set dropped its pending row first.
        const auto done = qScopeGuard([this] { emit recordDeleted(); });
        rs->deleteRecord();
    }
}

void DBGrid::keyPressEvent(QKeyEvent* event)
{
    emit keyDown(event);
    if (event->key() == Qt::Key_Delete && event->modifiers() == Qt::ControlModifier) {
        session::guard([this] { deleteCurrent(); });
        event->accept();
        return;
    }
    // Esc is accepted even when no row is pending, so it does not travel on to the parent window.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        // The grid's own Esc drops a pending row, as it always did.
        if (auto* rs = recordSet(); rs && rs->isEditing())
            session::guard([rs] { rs->cancel(); });
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_End && (event->modifiers() & Qt::ControlModifier)) {
        // The view holds only the rows read so far; the list ends after its last key.
        if (auto* rs = recordSet())
            session::guard([rs] { rs->recordCount(); });
    }
    QTableView::keyPressEvent(event);
}

void DBGrid::mouseReleaseEvent(QMouseEvent* event)
{
    QTableView::mouseReleaseEvent(event);
    // A click in the empty space beside or below the cells has no valid index and sends nothing.
    if (event->button() == Qt::LeftButton && indexAt(event->position().toPoint()).isValid())
        emit cellClicked();
}

} // namespace tarn::widgets
