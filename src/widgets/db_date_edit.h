#pragma once

#include "db_edit.h"

#include <QPointer>

class QCalendarWidget;
class QFrame;

namespace tarn::widgets {

/// A date edit that may be left empty: shows nothing for Null, takes a day typed in the short date
/// format (yyyy-MM-dd), offers a calendar popup (the button, F4 or Alt+Down), and clearing it
/// writes Null.
class DBDateEdit : public DBEdit
{
    Q_OBJECT
public:
    explicit DBDateEdit(QWidget* parent = nullptr);

    /// Opens the calendar under the edit; nothing happens while typing is refused.
    void showCalendar();
    QCalendarWidget* calendar() const; ///< null until first shown

protected:
    void keyPressEvent(QKeyEvent* event) override;
    QString fieldDisplay() const override;
    std::optional<QVariant> valueOfText(const QString& text) const override;
    void writeField(const QString& text) override;

private:
    void pick(const QDate& date);

    QPointer<QFrame> m_popup;
    QCalendarWidget* m_calendar = nullptr;
};

} // namespace tarn::widgets
