/*
 * Turns typed or picked days into field values on top of DBEdit, which calls the overridden
 * fieldDisplay(), valueOfText() and writeField(). Typing and the calendar both end in typed(), so
 * a day takes the same path to the field whichever way it was entered. The popup is built on first
 * use and kept for later openings.
 */
#include "db_date_edit.h"

#include "data_error.h"
#include "dates.h"

#include <QAction>
#include <QCalendarWidget>
#include <QDate>
#include <QDateTime>
#include <QFrame>
#include <QKeyEvent>
#include <QRegularExpressionValidator>
#include <QStyle>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace tarn::widgets {

namespace {
// The day of a text typed in the short date format; invalid when it is not (yet) a whole one:
// "2024-03-3" may be on its way to "2024-03-30".
QDate typedDay(const QString& text)
{
    const auto typed = data::dates::fromTyped(text);
    // The day must format back to the very text typed. Were "2024-03-3" read as 3 March,
    // shortDate() would give "2024-03-03", which differs, so the text counts as unfinished.
    if (!typed || data::dates::shortDate(typed->date()) != text.trimmed())
        return {};
    return typed->date();
}
} // namespace

DBDateEdit::DBDateEdit(QWidget* parent) : DBEdit(parent)
{
    // Partial dates are allowed while typing; a whole date is written as soon as it is complete.
    setValidator(new QRegularExpressionValidator(QRegularExpression(u"^\\d{0,4}(-\\d{0,2}(-\\d{0,2})?)?$"_s), this));
    auto* drop = addAction(style()->standardIcon(QStyle::SP_ArrowDown), QLineEdit::TrailingPosition);
    connect(drop, &QAction::triggered, this, &DBDateEdit::showCalendar);
}

QCalendarWidget* DBDateEdit::calendar() const
{
    return m_calendar;
}

QString DBDateEdit::fieldDisplay() const
{
    const QVariant v = link().value();
    if (v.isNull())
        return {};
    return data::dates::shortDate(v.toDate());
}

// The two empty results differ: a null QVariant is a real value that clears the field, while
// nullopt means the text is not a date yet.
std::optional<QVariant> DBDateEdit::valueOfText(const QString& text) const
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return QVariant();
    const QDate d = typedDay(t);
    if (!d.isValid())
        return std::nullopt;
    if (link().kind() == data::ColumnKind::DateTime) {
        // Keep the time of day the field already holds.
        const QVariant old = link().value();
        // A day typed over a value at 14:20 is passed on with 14:20; over a Null field it gets
        // 00:00.
        return QVariant(data::dates::wallClock(d, old.isNull() ? QTime(0, 0) : old.toDateTime().time()));
    }
    return QVariant(d);
}

// Runs as the link's pending writer, set in the DBEdit constructor. Unfinished text can no longer
// wait at that point, so it throws instead of being dropped.
void DBDateEdit::writeField(const QString& text)
{
    const auto value = valueOfText(text);
    if (!value)
        throw data::DataError(u"Wartość „%1” nie jest datą (kolumna „%2”)."_s.arg(text.trimmed(), link().field()));
    link().write(*value);
}

void DBDateEdit::keyPressEvent(QKeyEvent* event)
{
    const bool opens =
        event->key() == Qt::Key_F4 || (event->key() == Qt::Key_Down && event->modifiers().testFlag(Qt::AltModifier));
    if (opens) {
        // This branch returns without calling DBEdit::keyPressEvent(), which normally sends
        // keyDown, so the signal has to be sent here.
        emit keyDown(event);
        showCalendar();
        return;
    }
    DBEdit::keyPressEvent(event);
}

void DBDateEdit::showCalendar()
{
    if (!canWrite())
        return;
    if (!m_popup) {
        m_popup = new QFrame(this, Qt::Popup);
        m_popup->setFrameShape(QFrame::Box);
        auto* layout = new QVBoxLayout(m_popup);
        layout->setContentsMargins(1, 1, 1, 1);
        m_calendar = new QCalendarWidget(m_popup);
        m_calendar->setGridVisible(true);
        layout->addWidget(m_calendar);
        connect(m_calendar, &QCalendarWidget::activated, this, &DBDateEdit::pick);
        connect(m_calendar, &QCalendarWidget::clicked, this, &DBDateEdit::pick);
    }
    // An empty or half-typed date opens the calendar on today.
    const QDate shown = typedDay(text());
    m_calendar->setSelectedDate(shown.isValid() ? shown : QDate::currentDate());
    m_popup->adjustSize();
    m_popup->move(mapToGlobal(QPoint(0, height())));
    m_popup->show();
    m_calendar->setFocus();
}

void DBDateEdit::pick(const QDate& date)
{
    if (m_popup)
        m_popup->hide();
    // Asked again because the record set may have stopped editing since the popup was opened.
    if (!canWrite())
        return;
    const QString t = data::dates::shortDate(date);
    // setText() does not emit textEdited, so the picked day reaches the field only through the
    // typed() call after it.
    setText(t);
    typed(t);
}

} // namespace tarn::widgets
