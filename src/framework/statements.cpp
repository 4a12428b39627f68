/*
 * Builds the SELECT texts behind the list windows from fixed pieces, a search text and, for tasks
 * and offers, a period. The three search functions take the same path: an empty text gives the
 * list without a search condition, otherwise `by` picks the column to search. Digits checked by
 * numberPiece() go in unquoted, other text goes in through quotedText(), and an unknown `by`
 * yields no value. The period texts are inserted unchanged, so callers should pass what
 * periodText() returns.
 */
#include "statements.h"

#include "data_error.h"
#include "dates.h"
#include "session.h"
#include "sql_quoting.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace tarn::framework {

using data::DataError;

QString periodText(const QDate& day)
{
    return data::dates::shortDate(day);
}

QString numberPiece(const QString& text)
{
    // The text goes into the statement without quotes, so signs, blanks and decimal points are
    // refused: "12" passes, "-1" and "1 2" throw, and so does an empty text.
    static const QRegularExpression digits(u"^[0-9]+$"_s);
    if (!digits.match(text).hasMatch())
        throw DataError(u"Szukana liczba porządkowa „%1” nie jest liczbą całkowitą. Wpisz same cyfry."_s.arg(text));
    return text;
}

Month monthOf(const QString& yearText, const QString& monthText)
{
    bool yearOk = false, monthOk = false;
    const int year = yearText.toInt(&yearOk);
    const int month = monthText.toInt(&monthOk);
    // The session's short date format has to accept year-month-day text, or every month is
    // refused. "2024" and "02" give "2024-02-01"; daysInMonth() is then 29, so the last day is
    // 2024-02-29.
    const QDate first = QDate::fromString(yearText + u'-' + monthText + u"-01"_s, session::shortDateFormat());
    if (!yearOk || !monthOk || !first.isValid())
        throw DataError(u"„%1-%2-01” nie jest poprawną datą."_s.arg(yearText, monthText));
    return {first, QDate(year, month, first.daysInMonth())};
}

namespace {

QString period(const QString& from, const QString& to)
{
    // Both ends belong to the period. From "2023-07-01" to "2023-07-31" gives
    // (z_dnia>=#2023-07-01#) and (z_dnia<=#2023-07-31#).
    return u"(z_dnia>=#"_s + from + u"#) and (z_dnia<=#"_s + to + u"#)"_s;
}

} // namespace

std::optional<QString> taskRegisterStatement(const QString& by, const QString& text, const QString& from,
                                             const QString& to)
{
    // Tested before `by`, so an empty search text gives a statement even when `by` is unknown.
    if (text.isEmpty())
        return u"select * from lista_zadan where "_s + period(from, to);
    if (by == u"Lp"_s)
        return u"select * from lista_zadan where (lp LIKE "_s + numberPiece(text) + u") and "_s + period(from, to);
    // The % signs are added before quoting so that they end up inside the literal, where they let
    // the text match anywhere in the column.
    if (by == u"Klient"_s)
        return u"select * from lista_zadan where nazwa_klienta  LIKE "_s + data::quotedText(u'%' + text + u'%') +
               u" and "_s + period(from, to);
    if (by == u"Temat"_s)
        return u"select * from lista_zadan where Temat  LIKE "_s + data::quotedText(u'%' + text + u'%') + u" and "_s +
               period(from, to);
    return std::nullopt;
}

std::optional<QString> offersStatement(const QString& by, const QString& text, const QString& from, const QString& to)
{
    // Same order of cases as for tasks, but `lp` is compared with = and the subject column is
    // `Temat_oferty`.
    if (text.isEmpty())
        return u"select * from oferty where "_s + period(from, to);
    if (by == u"Lp"_s)
        return u"select * from oferty where (lp ="_s + numberPiece(text) + u") and "_s + period(from, to);
    if (by == u"Klient"_s)
        return u"select * from oferty where (nazwa_klienta  LIKE "_s + data::quotedText(u'%' + text + u'%') +
               u")and "_s + period(from, to);
    if (by == u"Temat"_s)
        return u"select * from oferty where (Temat_oferty  LIKE "_s + data::quotedText(u'%' + text + u'%') +
               u")and "_s + period(from, to);
    return std::nullopt;
}

std::optional<QString> clientsStatement(const QString& by, const QString& text)
{
    // Clients have no period, so an empty search text lists the whole table.
    if (text.isEmpty())
        return u"select * from Klienci"_s;
    if (by == u"Lp"_s)
        return u"select * from Klienci where lp LIKE "_s + numberPiece(text);
    if (by == u"Pełna nazwa"_s)
        return u"select * from Klienci where pelna_nazwa LIKE "_s + data::quotedText(u'%' + text + u'%');
    if (by == u"NIP"_s)
        return u"select * from Klienci where nip LIKE "_s + data::quotedText(u'%' + text + u'%');
    return std::nullopt;
}

QString dictionaryStatement(const QString& group)
{
    // The rows found share one `grupa`, so in effect `nazwa` decides their order.
    return u"select * from Slowniki where grupa="_s + data::quotedText(group) + u" order by grupa,nazwa"_s;
}

} // namespace tarn::framework
