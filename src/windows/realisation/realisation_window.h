#pragma once

#include "data_source.h"
#include "edit_protocol.h"
#include "record_set.h"
#include "record_window.h"

#include <array>
#include <memory>

class QTabWidget;

namespace tarn::widgets {
class DBComboBox;
class DBDateEdit;
class DBGrid;
class DBRichEdit;
class DBText;
class Shape;
} // namespace tarn::widgets

namespace tarn::framework {
class SpeedButton;
} // namespace tarn::framework

namespace tarn::localstore {
class AkcjeControls;
} // namespace tarn::localstore

namespace tarn::windows {

/// The Realisation window "Realizacja": how each task of `lista_zadan` was carried out, in its one
/// record of `realizacje` (three workers, their periods and ratings), and the task's status moving to
/// "W realizacji" and "Zakończone". Every action is a button; the window has no keys of its own.
class RealisationWindow : public framework::RecordWindow
{
    Q_OBJECT
public:
    explicit RealisationWindow(QWidget* parent = nullptr);
    ~RealisationWindow() override;

    /// Every task, whatever its status.
    data::RecordSet& tasks() { return m_tasks; }
    /// The current task's realisation record, when it has one.
    data::RecordSet& realisations() { return m_realisations; }

protected:
    void firstShow() override;
    void closing() override;

private:
    static constexpr int kWorkers = 3;

    /// Entering the second tab shows the current task's record.
    void pageChanged();
    /// Creates the current task's realisation record and moves the task to "W realizacji".
    void add();
    void edit();
    void cancel();
    void confirm();
    /// Declares the current task finished.
    void finish();
    void print();
    /// The window's cancel routine: both record sets drop their pending changes, indicator red.
    void cancelEditing();
    /// Shows the current task's realisation record; a pending record is kept until it is confirmed or
    /// cancelled.
    void loadRealisation();

    data::RecordSet m_tasks;
    data::RecordSet m_realisations;
    data::RecordSet m_employees; ///< the names of the worker lists
    data::DataSource m_tasksSource;
    data::DataSource m_realisationsSource;
    data::DataSource m_employeesSource;

    QTabWidget* m_pages = nullptr;
    // The first tab: the tasks.
    widgets::DBGrid* m_tasksGrid = nullptr;
    widgets::DBText* m_responsible = nullptr;
    widgets::DBRichEdit* m_note = nullptr;
    // The second tab: the realisation, one column per worker.
    std::array<widgets::DBComboBox*, kWorkers> m_workers{};
    std::array<widgets::DBDateEdit*, kWorkers> m_periodStarts{};
    std::array<widgets::DBDateEdit*, kWorkers> m_periodEnds{};
    std::array<widgets::DBComboBox*, kWorkers> m_ratings{};
    widgets::DBRichEdit* m_description = nullptr;
    widgets::Shape* m_indicator = nullptr;
    framework::SpeedButton* m_addButton = nullptr;
    framework::SpeedButton* m_editButton = nullptr;
    framework::SpeedButton* m_cancelButton = nullptr;
    framework::SpeedButton* m_confirmButton = nullptr;
    framework::SpeedButton* m_printButton = nullptr;
    framework::SpeedButton* m_finishButton = nullptr;
    widgets::DBText* m_taskKey = nullptr;        ///< the current task's number; empty when there is none
    widgets::DBText* m_realisationKey = nullptr; ///< the record's number; empty for none or an unsaved one
    /// The hidden maintenance controls over the local `akcje` table, fed with the task rows.
    localstore::AkcjeControls* m_akcje = nullptr;

    std::unique_ptr<framework::EditProtocol> m_protocol;
};

} // namespace tarn::windows
