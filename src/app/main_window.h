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
class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    QMdiArea* mdiArea() const { return m_area; }

    /// Copies a screen area into `bm` (nothing when the width or height is 0).
    void screenShot(int x, int y, int width, int height, QPixmap& bm);

    /// The status bar: the clock, the signed-in employee, the contact line.
    void showStatus();
    void exitProgram();
    void openTaskRegister();
    void openClients();
    void openDictionaries();
    void openEmployees();
    void openRealisation();
    void openPlaceholder();
    void openOffers();
    /// The change history of the active record window's current row.
    void showRowHistory();
    /// The change history of every row.
    void showAllHistory();

protected:
    void showEvent(QShowEvent* event) override;

private:
    /// Runs once, when the window first shows: the session's day and store, then the sign-in.
    void signIn();
    void buildMenu();
    void buildStatusBar();
    /// Ctrl+F4 and Ctrl+W close the active record window on every platform.
    void bindCloseKeys();
    /// After a failed start: where the store was looked for and how to make one.
    void showMissingStoreHint();
    QAction* addItem(QMenu* menu, const QString& name, const QString& caption, void (MainWindow::*handler)());

    QMdiArea* m_area = nullptr;
    QLabel* m_panels[3] = {};
    QTimer* m_timer = nullptr;
    tarn::data::Connection* m_store = nullptr;
    tarn::data::RecordSet* m_accounts = nullptr;
    tarn::data::DataSource* m_accountsSource = nullptr;
    bool m_shown = false;
};

/// The single main window.
extern QPointer<MainWindow> mainWindow;

/// The contact line of the status bar.
QString contactLine();

/// The clock's text: short date, a space, long time (no time when it is exactly midnight).
QString clockText(const QDateTime& now);

} // namespace tarn::app
