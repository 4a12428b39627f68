#pragma once

#include "client_pick.h"
#include "data_source.h"
#include "edit_protocol.h"
#include "filter_bar.h"
#include "record_set.h"
#include "record_window.h"

#include <QPointer>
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
class To03 : public framework::RecordWindow, public session::ClientPickReceiver
{
    Q_OBJECT
public:
    explicit To03(QWidget* parent = nullptr);
    ~To03() override;

    data::RecordSet ADODataSet1; ///< the offers
    data::RecordSet ADODataSet2; ///< the employees of the lookup list
    data::DataSource DataSource1;
    data::DataSource DataSource2;

    QTabWidget* PageControl1;
    framework::DatePicker* DateTimePicker1;
    framework::DatePicker* DateTimePicker2;
    framework::SpeedButton* SpeedButton7;
    framework::FilterComboBox* ComboBox1;
    framework::SearchEdit* Edit1;
    framework::SpeedButton* SpeedButton8;
    widgets::DBGrid* DBGrid1;
    widgets::DBText* DBText2; ///< the offer's number, shown
    widgets::DBDateEdit* JvDBDatePickerEdit2;
    widgets::DBDateEdit* JvDBDatePickerEdit3;
    widgets::DBEdit* DBEdit1; ///< client name
    framework::SpeedButton* SpeedButton5;
    widgets::DBLookupComboBox* DBLookupComboBox1;
    widgets::DBEdit* DBEdit2;         ///< subject
    widgets::DBComboBox* DBComboBox1; ///< status
    widgets::Shape* Shape1;
    framework::SpeedButton* SpeedButton1;
    framework::SpeedButton* SpeedButton2;
    framework::SpeedButton* SpeedButton3;
    framework::SpeedButton* SpeedButton4;
    framework::SpeedButton* SpeedButton9;
    widgets::DBRichEdit* DBRichEdit1;
    framework::SpeedButton* SpeedButton6;
    widgets::DBText* DBText1; ///< key label of the offers
    widgets::DBText* DBText3; ///< number of the employee row the lookup list stands on

    /// Period texts of the filter.
    QString zow1_;
    QString zow2_;

    void SpeedButton1Click();
    void SpeedButton2Click();
    void SpeedButton3Click();
    void SpeedButton4Click();
    void SpeedButton5Click();
    void SpeedButton6Click();
    void SpeedButton9Click();
    void DBGrid1KeyDown(QKeyEvent* event);

    void data_();
    void filtr0301_();
    void C_();

    bool canReceiveClient() const override;
    void receiveClient(const session::PickedClient& client) override;

protected:
    void FormShow() override;
    void FormClose() override;

private:
    void copyAssignedEmployee();

    std::unique_ptr<framework::EditProtocol> m_protocol;
    std::unique_ptr<framework::FilterBar> m_bar;
};

} // namespace tarn::windows
