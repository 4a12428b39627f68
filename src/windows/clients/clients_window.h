#pragma once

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
class To04 : public framework::RecordWindow
{
    Q_OBJECT
public:
    explicit To04(QWidget* parent = nullptr);
    ~To04() override;

    data::RecordSet ADODataSet1; ///< the clients
    data::DataSource DataSource1;

    framework::FilterComboBox* ComboBox1;
    framework::SearchEdit* Edit1;
    framework::SpeedButton* SpeedButton1;
    widgets::DBGrid* DBGrid1;
    widgets::DBEdit* DBEdit1; ///< full name, the entry edit
    widgets::DBEdit* DBEdit2;
    widgets::DBEdit* DBEdit3;
    widgets::DBEdit* DBEdit4;
    widgets::DBComboBox* DBComboBox1;
    widgets::DBComboBox* DBComboBox2;
    widgets::DBMemo* DBMemo1;
    widgets::DBText* DBText2; ///< the current client's number; empty for none or an unsaved row
    widgets::Shape* Shape1;
    framework::StaticText* StaticText1;
    framework::StaticText* StaticText2;
    framework::StaticText* StaticText3;
    framework::StaticText* StaticText4;
    framework::SpeedButton* SpeedButton9;

    void StaticText1Click();
    void StaticText2Click();
    void StaticText3Click();
    void StaticText4Click();
    void SpeedButton9Click();
    void DBGrid1KeyDown(QKeyEvent* event);

    void filtr0401_();
    void C_();

protected:
    void FormShow() override;
    void FormClose() override;

private:
    /// Hands the current client to each window waiting for one.
    void handBackClient();

    std::unique_ptr<framework::EditProtocol> m_protocol;
    std::unique_ptr<framework::FilterBar> m_bar;
};

} // namespace tarn::windows
