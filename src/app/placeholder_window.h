#pragma once

#include <QMdiSubWindow>

namespace tarn::app {

/// The empty window "08" of the menu item "XXXXX": a frame with nothing in it yet.
class PlaceholderWindow : public QMdiSubWindow
{
    Q_OBJECT
public:
    explicit PlaceholderWindow(QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void firstShow();
    void closing();

    bool m_shown = false;
};

} // namespace tarn::app
