#pragma once

#include "local_store.h"
#include "rows_model.h"

#include <QObject>

class QKeyEvent;
class QLabel;
class QTableView;
class QWidget;

namespace tarn::framework {
class SpeedButton;
}
namespace tarn::widgets {
class Shape;
}

namespace tarn::localstore {

/// The Employees window's hidden grid over the table `test`, with its own buttons, state circle
/// and explicit transactions. Nothing of it is visible. The connection and the rows are opened by
/// the first of its actions, so the window itself never needs the file.
class TestGrid : public QObject
{
    Q_OBJECT
public:
    TestGrid(QWidget* host, QString path = QStringLiteral("BAZA_sqlite.db"));

    TestStore& store() { return m_store; }
    LocalRowsModel& rows() { return *m_testRows; }
    /// 0-based; -1 when there is no current row.
    int currentRow() const { return m_current; }
    void setCurrentRow(int row);
    /// The row position the last add, edit or confirm remembered.
    int rememberedRow() const { return m_rememberedRow; }

    bool editing() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void add();
    void edit();
    void cancel();
    void confirm();
    void openLink();
    /// Insert adds, Esc abandons, Enter edits in the browse state and confirms in the edit state.
    void keyDown(QKeyEvent* event);

    void ensureOpen();
    void refresh();
    void setEditing(bool on);
    /// 1-based position of the current row; -1 for a row added in the open transaction.
    int rowNumber() const;

    TestStore m_store;
    LocalRowsModel* m_testRows;
    bool m_opened = false;
    int m_current = -1;
    int m_rememberedRow = 0;
    qint64 m_addedKey = -1; ///< key of the row added in the open transaction, -1 when none

    QTableView* m_testsGrid = nullptr;
    QLabel* m_currentKey = nullptr; ///< `lp` of the current row
    widgets::Shape* m_indicator = nullptr;
    framework::SpeedButton* m_addButton = nullptr;
    framework::SpeedButton* m_editButton = nullptr;
    framework::SpeedButton* m_cancelButton = nullptr;
    framework::SpeedButton* m_confirmButton = nullptr;
    framework::SpeedButton* m_linkButton = nullptr; ///< "?"
};

} // namespace tarn::localstore
