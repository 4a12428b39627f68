#pragma once

#include "data_source.h"
#include "edit_protocol.h"
#include "record_set.h"
#include "record_window.h"

#include <memory>

class QKeyEvent;

namespace tarn::widgets {
class DBComboBox;
class DBEdit;
class DBGrid;
class DBText;
class Shape;
} // namespace tarn::widgets

namespace tarn::framework {
class SpeedButton;
}

namespace tarn::localstore {
class TestGrid;
}

namespace tarn::windows {

/// The Employees window "Pracownicy": the employees and the display name the other windows offer.
class EmployeesWindow : public framework::RecordWindow
{
    Q_OBJECT
public:
    explicit EmployeesWindow(QWidget* parent = nullptr);
    ~EmployeesWindow() override;

    data::RecordSet& employees() { return m_employees; }
    /// The hidden grid over the local table `test` and its own buttons.
    localstore::TestGrid& testGrid() { return *m_testGrid; }

protected:
    void firstShow() override;
    void closing() override;

private:
    void add();
    void edit();
    void cancel();
    void confirm();
    /// The window's cancel routine: drop the pending change, indicator red, focus to the grid.
    void cancelEditing();
    void keyDown(QKeyEvent* event);

    data::RecordSet m_employees;
    data::RecordSet m_units; ///< read once for the organisational-unit list
    data::DataSource m_employeesSource;

    widgets::DBGrid* m_employeesGrid = nullptr;
    widgets::DBEdit* m_surname = nullptr;
    widgets::DBEdit* m_firstName = nullptr;
    widgets::DBComboBox* m_unit = nullptr;
    widgets::DBText* m_displayName = nullptr;
    widgets::DBText* m_key = nullptr;
    widgets::Shape* m_indicator = nullptr;
    framework::SpeedButton* m_addButton = nullptr;
    framework::SpeedButton* m_editButton = nullptr;
    framework::SpeedButton* m_cancelButton = nullptr;
    framework::SpeedButton* m_confirmButton = nullptr;
    localstore::TestGrid* m_testGrid = nullptr;

    std::unique_ptr<framework::EditProtocol> m_protocol;
};

} // namespace tarn::windows
