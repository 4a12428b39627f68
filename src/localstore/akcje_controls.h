#pragma once

#include "local_store.h"
#include "rows_model.h"

#include <QObject>

#include <functional>

class QTableView;
class QWidget;

namespace tarn::framework {
class SpeedButton;
}

namespace tarn::localstore {

/// The Realisation window's maintenance controls over `akcje`: four buttons without caption and
/// two read-only grids, all hidden so that no user reaches them. Created on the window's client
/// widget; the store closes when the window (this object's parent) goes.
class AkcjeControls : public QObject
{
    Q_OBJECT
public:
    /// `tasks` gives the task rows to copy, each as column name → value.
    AkcjeControls(QWidget* host, std::function<QList<QVariantMap>()> tasks, QString path = akcjePath());

    AkcjeStore& store() { return m_store; }

private:
    void createTable();
    void copyTasks();
    void showByName();
    void showByTotal();
    void showSorted(const QString& statement);

    std::function<QList<QVariantMap>()> m_tasks;
    AkcjeStore m_store;
    // The sorted `akcje` rows, once in each grid's own columns.
    LocalRowsModel* m_actions;
    LocalRowsModel* m_datedActions;

    framework::SpeedButton* m_createButton = nullptr;
    framework::SpeedButton* m_copyTasksButton = nullptr;
    framework::SpeedButton* m_byNameButton = nullptr;
    framework::SpeedButton* m_byTotalButton = nullptr;
    QTableView* m_actionsGrid = nullptr;
    QTableView* m_datedActionsGrid = nullptr; ///< with the time each row was copied
};

} // namespace tarn::localstore
