#pragma once

#include <QMdiSubWindow>

namespace tarn::app {

/// The empty window "08" of the menu item "XXXXX".
class To08 : public QMdiSubWindow
{
    Q_OBJECT
public:
    explicit To08(QWidget* parent = nullptr);

    void FormShow();
    void FormClose();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    bool m_shown = false;
};

} // namespace tarn::app
