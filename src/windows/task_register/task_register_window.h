#pragma once

#include "client_pick.h"
#include "data_source.h"
#include "edit_protocol.h"
#include "filter_bar.h"
#include "record_set.h"
#include "record_window.h"

#include <memory>

class QKeyEvent;

namespace tarn::widgets {
class DBComboBox;
class DBDateEdit;
class DBEdit;
class DBGrid;
class DBRichEdit;
class DBText;
class Shape;
} // namespace tarn::widgets

namespace tarn::framework {
class DatePicker;
class FilterComboBox;
class SearchEdit;
class SpeedButton;
} // namespace tarn::framework

namespace tarn::windows {

/// The Task register window "Rejestr zleceń": the orders of `lista_zadan`, narrowed by a period and
/// a search, each with its client picked in the Clients window.
class TaskRegisterWindow : public framework::RecordWindow, public session::ClientPickReceiver
{
    Q_OBJECT
public:
    explicit TaskRegisterWindow(QWidget* parent = nullptr);
    ~TaskRegisterWindow() override;

    /// The orders shown, added and edited; the report prints them.
    data::RecordSet& tasks() { return m_tasks; }
    /// The period's first day as the filter statements take it.
    const QString& periodFromText() const { return m_periodFromText; }
    /// Runs the list's statement for the period, the search-by item and the search text shown.
    void applyFilter();

    bool canReceiveClient() const override;
    void receiveClient(const session::PickedClient& client) override;

protected:
    void firstShow() override;
    void closing() override;

private:
    void add();
    void edit();
    void cancel();
    void confirm();
    void pickClient();
    void print();
    void keyDown(QKeyEvent* event);
    void updatePeriodTexts();
    void cancelPending();

    data::RecordSet m_tasks;
    data::RecordSet m_employees; ///< read once for the responsible-person list
    data::DataSource m_tasksSource;
    data::DataSource m_employeesSource;

    framework::DatePicker* m_periodFrom;
    framework::DatePicker* m_periodTo;
    framework::SpeedButton* m_currentMonthButton;
    framework::FilterComboBox* m_searchBy;
    framework::SearchEdit* m_searchText;
    framework::SpeedButton* m_clearSearchButton;
    widgets::DBGrid* m_tasksGrid;
    widgets::DBDateEdit* m_registeredAt;
    widgets::DBDateEdit* m_orderDate;
    widgets::DBDateEdit* m_dueDate;
    widgets::DBComboBox* m_responsible;
    widgets::DBEdit* m_clientName;
    framework::SpeedButton* m_pickClientButton;
    widgets::DBEdit* m_subject;
    widgets::DBRichEdit* m_description;
    widgets::Shape* m_indicator;
    framework::SpeedButton* m_addButton;
    framework::SpeedButton* m_editButton;
    framework::SpeedButton* m_cancelButton;
    framework::SpeedButton* m_confirmButton;
    framework::SpeedButton* m_printButton;
    widgets::DBText* m_keyLabel; ///< the order's number; empty for none or an unsaved row

    QString m_periodFromText;
    QString m_periodToText;

    std::unique_ptr<framework::EditProtocol> m_protocol;
    std::unique_ptr<framework::FilterBar> m_bar;
};

} // namespace tarn::windows
