#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringView>
#include <QTime>

#include <optional>

// Every date text of the program in one place: what the store holds, the #…# literals of the window
// statements, what a person types, and how dates are shown.
//
// Date-times are the office's wall-clock readings, as the store has always kept them, and are
// never converted through UTC or seconds since the epoch. They travel as a QDateTime whose time kind
// is Qt::UTC, used only as a carrier of the (day, time of day) pair: a local-time QDateTime would
// move 2023-03-26 02:30 (inside the spring clock change) to 03:30 and could not hold both 02:30s of
// the autumn change apart. Build them with wallClock(); a local-time value (the clock's "now") is
// read through its date() and time() only, so it may be given wherever a date-time is taken.
namespace tarn::data::dates {

/// The stored day, and the stored date-time with a time of day.
inline constexpr auto kDayFormat = "yyyy-MM-dd";
inline constexpr auto kDateTimeFormat = "yyyy-MM-dd HH:mm:ss";

/// The date-time carrier for a wall-clock reading; invalid when the day or time is invalid.
QDateTime wallClock(const QDate& day, const QTime& time = QTime(0, 0));
/// The same reading (its date() and time()) on the carrier, whatever the given time kind.
QDateTime wallClock(const QDateTime& reading);

/// The program's short date format: dates are shown, typed and put into statements this way.
QString shortDateFormat();
/// A day in the short date format; empty for an invalid date.
QString shortDate(const QDate& day);
/// A day as a statement's date literal: "#2023-07-01#".
QString literal(const QDate& day);

/// The stored text of a day: "2023-07-01"; empty for an invalid date.
QString storedText(const QDate& day);
/// The stored text of a date-time: "2023-07-01 08:30:00", and the bare day at midnight, so that a
/// stored day, a date-time at midnight and a day literal all compare equal. Empty when invalid.
QString storedText(const QDateTime& reading);
/// Reads a stored date or date-time: "yyyy-MM-dd", optionally with " HH:mm[:ss[.zzz]]" (or "T" in
/// place of the space, as other tools write it). A bare day reads as midnight.
std::optional<QDateTime> fromStored(QStringView text);

/// Reads the text between the "#" signs of a literal: yyyy-M-d, d.M.yyyy or M/d/yyyy, each
/// optionally followed by a time of day H:mm or H:mm:ss.
std::optional<QDateTime> fromLiteral(QStringView text);

/// Reads what a person types into a date or date-time field: the short date format (yyyy-MM-dd) or
/// the Polish dd.MM.yyyy, optionally followed by a time of day H:mm or H:mm:ss; a stored text reads
/// too. A bare day reads as midnight.
std::optional<QDateTime> fromTyped(QStringView text);

/// A date-time as a person reads it: the short date, then the time without seconds unless it has
/// any; the bare day at midnight, as the store keeps it.
QString displayText(const QDateTime& reading);

} // namespace tarn::data::dates
