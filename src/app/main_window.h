#pragma once

#include <QMainWindow>
#include <QPointer>

class QLabel;
class QMdiArea;
class QMenu;
class QAction;
class QTimer;
class QPixmap;

namespace tarn::data {
class Connection;
class RecordSet;
class DataSource;
} // namespace tarn::data

namespace tarn::app {

/// The program's MDI frame: signs in when it first shows, keeps the status-bar clock, and opens every
/// register from its menu through the window registry.
class TF1 : public QMainWindow
{
    Q_OBJECT
public:
    explicit TF1(QWidget* parent = nullptr);
    ~TF1() override;

    QMdiArea* mdiArea() const { return m_area; }

    /// Copies a screen area into `bm` (nothing when the width or height is 0).
    void ScreenShot(int x, int y, int Width, int Height, QPixmap& bm);

    // Handlers.
    void FormShow();
    void Timer1Timer();
    void Exit1Click();
    void Ofertowanie1Click();
    void Klienci2Click();
    void N1Click();
    void XXXXX1Click();
    void XXXXX2Click();
    void XXXXX3Click();
    void Oferty1Click();
    /// The change history of the active record window's current row.
    void showRowHistory();
    /// The change history of every row.
    void showAllHistory();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildMenu();
    void buildStatusBar();
    /// Ctrl+F4 and Ctrl+W close the active record window on every platform.
    void bindCloseKeys();
    /// After a failed start: where the store was looked for and how to make one.
    void showMissingStoreHint();
    QAction* addItem(QMenu* menu, const QString& name, const QString& caption, void (TF1::*handler)());

    QMdiArea* m_area = nullptr;
    QLabel* m_panels[3] = {};
    QTimer* m_timer = nullptr;
    tarn::data::Connection* ADOConnection1 = nullptr;
    tarn::data::RecordSet* ADODataSet1 = nullptr;
    tarn::data::DataSource* DataSource1 = nullptr;
    bool m_shown = false;
};

/// The single main window.
extern QPointer<TF1> F1;

/// The contact line of the status bar.
QString contactLine();

/// The clock's text: short date, a space, long time (no time when it is exactly midnight).
QString clockText(const QDateTime& now);

} // namespace tarn::app
