#pragma once

#include "data_source.h"
#include "edit_protocol.h"
#include "filter_bar.h"
#include "record_set.h"
#include "record_window.h"

#include <memory>

class QKeyEvent;

namespace tarn::widgets {
class DBComboBox;
class DBEdit;
class DBGrid;
class DBMemo;
class DBText;
class Shape;
} // namespace tarn::widgets

namespace tarn::framework {
class FilterComboBox;
class SearchEdit;
class SpeedButton;
class StaticText;
} // namespace tarn::framework

namespace tarn::windows {

/// The Clients window "Stałe (Klienci)": the firms of `klienci`, searched by name, tax number or
/// number. Closing it hands the current client to the windows that asked for one (the client pick).
class ClientsWindow : public framework::RecordWindow
{
    Q_OBJECT
public:
    explicit ClientsWindow(QWidget* parent = nullptr);
    ~ClientsWindow() override;

    /// The clients listed; the report prints them, the current search included.
    data::RecordSet& clients() { return m_clients; }
    /// Runs the list's statement for the search-by item and the search text shown.
    void applyFilter();

protected:
    void firstShow() override;
    void closing() override;

private:
    void add();
    void edit();
    void cancel();
    void confirm();
    void print();
    void keyDown(QKeyEvent* event);
    void cancelPending();
    /// Hands the current client to each window waiting for one.
    void handBackClient();

    data::RecordSet m_clients;
    data::DataSource m_clientsSource;

    framework::FilterComboBox* m_searchBy;
    framework::SearchEdit* m_searchText;
    framework::SpeedButton* m_clearSearchButton;
    widgets::DBGrid* m_clientsGrid;
    widgets::DBEdit* m_fullName; ///< the entry edit
    widgets::DBEdit* m_shortName;
    widgets::DBEdit* m_taxNumber;
    widgets::DBEdit* m_regon;
    widgets::DBComboBox* m_supplier;
    widgets::DBComboBox* m_recipient;
    widgets::DBMemo* m_notes;
    widgets::DBText* m_keyLabel; ///< the current client's number; empty for none or an unsaved row
    widgets::Shape* m_indicator;
    framework::StaticText* m_addAction;
    framework::StaticText* m_editAction;
    framework::StaticText* m_cancelAction;
    framework::StaticText* m_confirmAction;
    framework::SpeedButton* m_printButton;

    std::unique_ptr<framework::EditProtocol> m_protocol;
    std::unique_ptr<framework::FilterBar> m_bar;
};

} // namespace tarn::windows
