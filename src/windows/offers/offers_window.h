#pragma once

#include "client_pick.h"
#include "data_source.h"
#include "edit_protocol.h"
#include "filter_bar.h"
#include "record_set.h"
#include "record_window.h"

#include <memory>

class QKeyEvent;
class QTabWidget;

namespace tarn::widgets {
class DBComboBox;
class DBDateEdit;
class DBEdit;
class DBGrid;
class DBLookupComboBox;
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

/// The Offers window "Oferty": the offers of `oferty` with their author, dates, client, assigned
/// employee, status and description, narrowed by a period and a search.
class OffersWindow : public framework::RecordWindow, public session::ClientPickReceiver
{
    Q_OBJECT
public:
    explicit OffersWindow(QWidget* parent = nullptr);
    ~OffersWindow() override;

    /// The offers shown and edited; the report prints them.
    data::RecordSet& offers() { return m_offers; }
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
    void clearDescription();
    void print();
    void keyDown(QKeyEvent* event);
    void updatePeriodTexts();
    void cancelPending();
    void copyAssignedEmployee();

    data::RecordSet m_offers;
    data::RecordSet m_employees; ///< the assigned-employee list, and the name and number copied on confirming
    data::DataSource m_offersSource;
    data::DataSource m_employeesSource;

    QTabWidget* m_pages;
    framework::DatePicker* m_periodFrom;
    framework::DatePicker* m_periodTo;
    framework::SpeedButton* m_currentMonthButton;
    framework::FilterComboBox* m_searchBy;
    framework::SearchEdit* m_searchText;
    framework::SpeedButton* m_clearSearchButton;
    widgets::DBGrid* m_offersGrid;
    widgets::DBText* m_number; ///< the offer's number, shown
    widgets::DBDateEdit* m_offerDate;
    widgets::DBDateEdit* m_dueDate;
    widgets::DBEdit* m_clientName;
    framework::SpeedButton* m_pickClientButton;
    widgets::DBLookupComboBox* m_assignedEmployee;
    widgets::DBEdit* m_subject;
    widgets::DBComboBox* m_status;
    widgets::Shape* m_indicator;
    framework::SpeedButton* m_addButton;
    framework::SpeedButton* m_editButton;
    framework::SpeedButton* m_cancelButton;
    framework::SpeedButton* m_confirmButton;
    framework::SpeedButton* m_printButton;
    widgets::DBRichEdit* m_description;
    framework::SpeedButton* m_clearDescriptionButton;
    widgets::DBText* m_keyLabel;       ///< the offer's number; empty for none or an unsaved row
    widgets::DBText* m_employeeNumber; ///< number of the employee row the assigned-employee list stands on

    QString m_periodFromText;
    QString m_periodToText;

    std::unique_ptr<framework::EditProtocol> m_protocol;
    std::unique_ptr<framework::FilterBar> m_bar;
};

} // namespace tarn::windows
