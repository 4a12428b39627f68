#pragma once

#include <QDate>
#include <QString>
#include <optional>

// The statement texts of the filter bar. Each is one SELECT joined from fixed pieces and the user's
// search text; the search text is made safe first, so that it can only ever be a value.
namespace tarn::framework {

/// A day as the period texts hold it: the program's short date format, no time of day.
QString periodText(const QDate& day);

/// The search text for an unquoted "Lp" place: it must be a whole number written in digits.
/// Throws DataError with a message for the error box otherwise.
QString numberPiece(const QString& text);

/// First and last day of the month named by the session's year and month texts ("2023", "07").
/// Throws DataError when the texts do not make a date.
struct Month
{
    QDate first;
    QDate last;
};
Month monthOf(const QString& yearText, const QString& monthText);

/// The Task register's statement for search-by text `by` and search text `text` in the period
/// `from`…`to` (period texts). No value when `by` is none of "Lp", "Klient", "Temat": the previous
/// statement stays in force.
std::optional<QString> taskRegisterStatement(const QString& by, const QString& text, const QString& from,
                                             const QString& to);

/// The Offers window's statement; no value when `by` is none of its items.
std::optional<QString> offersStatement(const QString& by, const QString& text, const QString& from, const QString& to);

/// The Clients window's statement; no value when `by` is none of "Lp", "Pełna nazwa", "NIP".
std::optional<QString> clientsStatement(const QString& by, const QString& text);

/// The Dictionaries window's statement for one group, ordered by group and name.
QString dictionaryStatement(const QString& group);

} // namespace tarn::framework
