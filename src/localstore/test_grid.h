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
    LocalRowsModel& rows() { return *m_model; }
    /// 0-based; -1 when there is no current row.
    int currentRow() const { return m_current; }
    void setCurrentRow(int row);

    QTableView* DBGrid1;
    QLabel* DBText2; ///< `lp` of the current row
    widgets::Shape* Shape2;
    framework::SpeedButton* SpeedButton1; ///< "Dodaj"
    framework::SpeedButton* SpeedButton2; ///< "Edycja"
    framework::SpeedButton* SpeedButton3; ///< "Cofnij"
    framework::SpeedButton* SpeedButton4; ///< "Zatwierdź"
    framework::SpeedButton* SpeedButton5; ///< "?"
    int b = 0;                            ///< a remembered row position

    void SpeedButton1Click();
    void SpeedButton2Click();
    void SpeedButton3Click();
    void SpeedButton4Click();
    void SpeedButton5Click();
    /// Insert adds, Esc abandons, Enter edits in the browse state and confirms in the edit state.
    void DBGrid1KeyDown(QKeyEvent* event);

    bool editing() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ensureOpen();
    void refresh();
    void setEditing(bool on);
    /// 1-based position of the current row; -1 for a row added in the open transaction.
    int rowNumber() const;

    TestStore m_store;
    LocalRowsModel* m_model;
    bool m_opened = false;
    int m_current = -1;
    qint64 m_addedKey = -1; ///< key of the row added in the open transaction, -1 when none
};

} // namespace tarn::localstore
