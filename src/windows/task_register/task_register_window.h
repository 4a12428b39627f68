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
class To06 : public framework::RecordWindow, public session::ClientPickReceiver
{
    Q_OBJECT
public:
    explicit To06(QWidget* parent = nullptr);
    ~To06() override;

    data::RecordSet ADODataSet1; ///< the orders
    data::RecordSet ADODataSet2; ///< the employees, read once for the responsible-person list
    data::DataSource DataSource1;
    data::DataSource DataSource2;

    framework::DatePicker* DateTimePicker1;
    framework::DatePicker* DateTimePicker2;
    framework::SpeedButton* SpeedButton7;
    framework::FilterComboBox* ComboBox1;
    framework::SearchEdit* Edit1;
    framework::SpeedButton* SpeedButton8;
    widgets::DBGrid* DBGrid1;
    widgets::DBDateEdit* JvDBDatePickerEdit1;
    widgets::DBDateEdit* JvDBDatePickerEdit2;
    widgets::DBDateEdit* JvDBDatePickerEdit3;
    widgets::DBComboBox* DBComboBox1;
    widgets::DBEdit* DBEdit4;
    framework::SpeedButton* SpeedButton6;
    widgets::DBEdit* DBEdit3;
    widgets::DBRichEdit* DBRichEdit1;
    widgets::Shape* Shape1;
    framework::SpeedButton* SpeedButton1;
    framework::SpeedButton* SpeedButton2;
    framework::SpeedButton* SpeedButton3;
    framework::SpeedButton* SpeedButton4;
    framework::SpeedButton* SpeedButton9;
    widgets::DBText* DBText1;

    /// Period texts of the filter.
    QString zow1_;
    QString zow2_;

    void SpeedButton1Click();
    void SpeedButton2Click();
    void SpeedButton3Click();
    void SpeedButton4Click();
    void SpeedButton6Click();
    void SpeedButton9Click();
    void DBGrid1KeyDown(QKeyEvent* event);

    void data_();
    void filtr0601_();
    void c_();

    bool canReceiveClient() const override;
    void receiveClient(const session::PickedClient& client) override;

protected:
    void FormShow() override;
    void FormClose() override;

private:
    std::unique_ptr<framework::EditProtocol> m_protocol;
    std::unique_ptr<framework::FilterBar> m_bar;
};

extern QPointer<To06> o06;

} // namespace tarn::windows
