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

    framework::SpeedButton* SpeedButton4;  ///< create `akcje`
    framework::SpeedButton* SpeedButton5;  ///< copy the task rows
    framework::SpeedButton* SpeedButton6;  ///< `akcje` by name
    framework::SpeedButton* SpeedButton10; ///< `akcje` by total
    QTableView* DBGrid2;
    QTableView* DBGrid3;

    void SpeedButton4Click();
    void SpeedButton5Click();
    void SpeedButton6Click();
    void SpeedButton10Click();

private:
    void show(const QString& statement);

    std::function<QList<QVariantMap>()> m_tasks;
    AkcjeStore m_store;
    LocalRowsModel* m_byGrid2;
    LocalRowsModel* m_byGrid3;
};

} // namespace tarn::localstore
