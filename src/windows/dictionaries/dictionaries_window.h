#pragma once

#include "data_source.h"
#include "edit_protocol.h"
#include "record_set.h"
#include "record_window.h"

#include <QPointer>
#include <memory>

class QLineEdit;
class QKeyEvent;

namespace tarn::widgets {
class DBComboBox;
class DBEdit;
class DBGrid;
class DBRichEdit;
class DBText;
class Shape;
} // namespace tarn::widgets

namespace tarn::framework {
class FilterComboBox;
class StaticText;
} // namespace tarn::framework

namespace tarn::windows {

/// The Dictionaries window "Słowniki": the entries of one group of `Slowniki` at a time, with the
/// rule that a name is not repeated within its group.
class To02 : public framework::RecordWindow
{
    Q_OBJECT
public:
    explicit To02(QWidget* parent = nullptr);
    ~To02() override;

    data::RecordSet ADODataSet1; ///< the entries of the chosen group
    data::RecordSet ADODataSet2; ///< walked by the duplicate-name check
    data::DataSource DataSource1;

    framework::FilterComboBox* ComboBox1;
    widgets::DBGrid* DBGrid1;
    widgets::DBEdit* DBEdit1;
    widgets::DBEdit* DBEdit2;
    widgets::DBRichEdit* DBRichEdit1;
    widgets::DBComboBox* DBComboBox1;
    widgets::DBEdit* DBEdit3;
    widgets::DBText* DBText1;
    widgets::Shape* Shape1;
    framework::StaticText* StaticText2;
    framework::StaticText* StaticText3;
    framework::StaticText* StaticText4;
    framework::StaticText* StaticText5;

    void StaticText2Click();
    void StaticText3Click();
    void StaticText4Click();
    void StaticText5Click();
    void ComboBox1CloseUp();
    void ComboBox1KeyUp();
    void DBGrid1CellClick();
    void DBGrid1Enter();
    void DBGrid1KeyDown(QKeyEvent* event);

    void filtr_0101();
    void c_();

protected:
    void FormShow() override;
    void FormClose() override;

private:
    bool nameIsFree();

    std::unique_ptr<framework::EditProtocol> m_protocol;
};

} // namespace tarn::windows
