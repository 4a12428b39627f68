#pragma once

#include "connection.h"
#include "form_layout.h"

#include <QMdiSubWindow>

#include <functional>

namespace tarn::data {
class RecordSet;
}

namespace tarn::framework {

/// An MDI child that lists one table: its client widget built from a control table, its own
/// connection, and its show and close handling run through the session's guard, so that an error
/// shows the error box and the window stays open and registered.
class RecordWindow : public QMdiSubWindow
{
    Q_OBJECT
public:
    /// `designSize` is the designed client area; `font` the window's font.
    RecordWindow(const QString& caption, QSize designSize, const QFont& font, QWidget* parent = nullptr);

    /// The window's own connection to the store; its record sets work through it.
    data::Connection& connection() { return m_connection; }

    /// Opens the change history of one row. The viewer is a window of the program's own, so the
    /// program installs how it opens.
    using HistoryOpener = std::function<void(const QString& table, qint64 key)>;
    static void setHistoryOpener(HistoryOpener opener);
    /// The change history of the current row (F8, and "Historia zmian" in the main menu); a message
    /// when there is no saved row to show it for.
    void showHistory();
    /// The key that shows it: no control and no platform binding of the supported systems uses F8.
    static constexpr auto kHistoryKey = Qt::Key_F8;

protected:
    /// The record set whose current row showHistory() is for.
    void setHistoryRecords(data::RecordSet* records);

    /// Runs once, when the window first shows.
    virtual void firstShow() = 0;
    /// Runs when the window closes, before it is freed; an error it throws keeps the window open.
    virtual void closing() = 0;

    FormLayout& form() { return *m_form; }
    /// Closes the window's connection and opens it again on the session's store.
    void reconnectToSessionStore();
    /// Closes `records`, gives it `statement` and opens it again.
    static void reopen(data::RecordSet& records, const QString& statement);
    /// Brings this window to the front and puts the focus on one of its controls, as when a value
    /// another window handed over is to be worked on here.
    void activateWith(QWidget* control);
    /// For the destructors of windows: frees the controls while the window's record sets, data sources
    /// and handlers still exist, so no control's last signal reaches a freed member.
    void destroyControls();
    /// The connection string the window's connection starts with: the session's, or the built-in
    /// one before the session has one.
    static QString presetConnectionString();

    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    data::Connection m_connection;
    FormLayout* m_form;
    bool m_shown = false;
    data::RecordSet* m_historyRecords = nullptr;
};

} // namespace tarn::framework
