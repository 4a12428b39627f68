#pragma once

#include "data_source.h"
#include "edit_protocol.h"
#include "record_set.h"
#include "record_window.h"

#include <QPointer>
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
class To05 : public framework::RecordWindow
{
    Q_OBJECT
public:
    explicit To05(QWidget* parent = nullptr);
    ~To05() override;

    data::RecordSet ADODataSet1; ///< the employees
    data::RecordSet ADODataSet2; ///< read once for the organisational-unit list
    data::DataSource DataSource1;

    widgets::DBGrid* DBGrid2;
    widgets::DBEdit* DBEdit1;
    widgets::DBEdit* DBEdit2;
    widgets::DBComboBox* DBComboBox1;
    widgets::DBText* DBText3;
    widgets::DBText* DBText1;
    widgets::Shape* Shape1;
    framework::SpeedButton* SpeedButton6;
    framework::SpeedButton* SpeedButton7;
    framework::SpeedButton* SpeedButton8;
    framework::SpeedButton* SpeedButton9;

    void SpeedButton6Click();
    void SpeedButton7Click();
    void SpeedButton8Click();
    void SpeedButton9Click();
    void DBGrid2KeyDown(QKeyEvent* event);
    void c_();

    /// The hidden grid over the local table `test` and its own buttons.
    localstore::TestGrid* testGrid;

protected:
    void FormShow() override;
    void FormClose() override;

private:
    std::unique_ptr<framework::EditProtocol> m_protocol;
};

} // namespace tarn::windows
