#pragma once

#include "connection.h"
#include "form_layout.h"

#include <QMdiSubWindow>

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

    data::Connection ADOConnection1;

protected:
    /// Runs once, when the window first shows.
    virtual void FormShow() = 0;
    /// Runs when the window closes, before it is freed.
    virtual void FormClose() = 0;

    FormLayout& form() { return *m_form; }
    /// For the destructors of windows: frees the controls while the window's record sets, data sources
    /// and handlers still exist, so no control's last signal reaches a freed member.
    void destroyControls();
    /// The connection string the window's connection starts with: the session's, or the built-in
    /// one before the session has one.
    static QString presetConnectionString();

    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    FormLayout* m_form;
    bool m_shown = false;
};

} // namespace tarn::framework
