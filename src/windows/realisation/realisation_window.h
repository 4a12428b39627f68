#pragma once

#include "data_source.h"
#include "edit_protocol.h"
#include "record_set.h"
#include "record_window.h"

#include <QPointer>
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
class To07 : public framework::RecordWindow
{
    Q_OBJECT
public:
    explicit To07(QWidget* parent = nullptr);
    ~To07() override;

    data::RecordSet ADODataSet1; ///< the tasks
    data::RecordSet ADODataSet2; ///< the current task's realisation record
    data::RecordSet ADODataSet3; ///< the employees of the worker lists
    data::DataSource DataSource1;
    data::DataSource DataSource2;
    data::DataSource DataSource4;

    QTabWidget* PageControl1;
    widgets::DBGrid* DBGrid1;
    widgets::DBText* DBText5;
    widgets::DBRichEdit* DBRichEdit1;
    widgets::DBComboBox* DBComboBox1;
    widgets::DBComboBox* DBComboBox2;
    widgets::DBComboBox* DBComboBox3;
    widgets::DBComboBox* DBComboBox4;
    widgets::DBComboBox* DBComboBox5;
    widgets::DBComboBox* DBComboBox6;
    widgets::DBDateEdit* JvDBDatePickerEdit1;
    widgets::DBDateEdit* JvDBDatePickerEdit2;
    widgets::DBDateEdit* JvDBDatePickerEdit3;
    widgets::DBDateEdit* JvDBDatePickerEdit4;
    widgets::DBDateEdit* JvDBDatePickerEdit5;
    widgets::DBDateEdit* JvDBDatePickerEdit6;
    widgets::DBRichEdit* DBRichEdit2;
    widgets::Shape* Shape1;
    framework::SpeedButton* SpeedButton12;
    framework::SpeedButton* SpeedButton11;
    framework::SpeedButton* SpeedButton8;
    framework::SpeedButton* SpeedButton7;
    framework::SpeedButton* SpeedButton9;
    framework::SpeedButton* SpeedButton13;
    widgets::DBText* DBText1; ///< the current task's number; empty when there is none
    widgets::DBText* DBText2; ///< the realisation record's number; empty for none or an unsaved one
    /// The hidden maintenance controls over the local `akcje` table, fed with the task rows.
    localstore::AkcjeControls* akcje;

    void PageControl1Change();
    void SpeedButton12Click();
    void SpeedButton11Click();
    void SpeedButton8Click();
    void SpeedButton7Click();
    void SpeedButton13Click();
    void SpeedButton9Click();

    void C_();

protected:
    void FormShow() override;
    void FormClose() override;

private:
    /// Shows the current task's realisation record; a pending record is kept until it is confirmed or
    /// cancelled.
    void loadRealisation();

    std::unique_ptr<framework::EditProtocol> m_protocol;
};

} // namespace tarn::windows
