/*
 * Converts values between the form the store keeps and the form callers work with, steered by the
 * column kind that columnKind works out. Writing is strict: toStored hands the value to a helper
 * for its kind, and one that does not fit ends in refuse, which throws. Reading is lenient:
 * toCaller returns what it cannot convert as it came. Both directions share wholeNumber as the one
 * test for what counts as a whole number.
 */
#include "value_conversion.h"

#include "data_error.h"
#include "dates.h"

#include <QDateTime>
#include <QRegularExpression>

#include <cmath>
#include <optional>

using namespace Qt::StringLiterals;

namespace tarn::data::values {

namespace {

bool isNull(const QVariant& v)
{
    return !v.isValid() || v.isNull();
}

// Bool counts as whole, so true is stored as 1 and false as 0.
bool isWholeNumberType(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return true;
    default:
        return false;
    }
}

bool isRealType(const QVariant& v)
{
    return v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float;
}

// Always throws; being noreturn, it lets the converters end on it without a return value.
[[noreturn]] void refuse(const QVariant& value, const QString& what, const QString& column)
{
    throw DataError(u"Wartość „%1” nie jest %2 (kolumna „%3”)."_s.arg(value.toString(), what, column));
}

QVariant storedWholeNumber(const QVariant& value, const QString& column)
{
    if (isWholeNumberType(value))
        return value.toLongLong();
    // A real is settled here and is never rounded: 12.0 gives 12, while 12.5 is refused.
    if (isRealType(value)) {
        if (auto n = wholeNumber(value))
            return *n;
        refuse(value, u"liczbą całkowitą"_s, column);
    }
    const QString text = value.toString().trimmed();
    if (text.isEmpty())
        return {};
    if (auto n = wholeNumber(text))
        return *n;
    refuse(value, u"liczbą całkowitą"_s, column);
}

QVariant storedNumber(const QVariant& value, const QString& column)
{
    if (isWholeNumberType(value))
        return value.toLongLong();
    if (isRealType(value))
        return value.toDouble();
    QString text = value.toString().trimmed();
    if (text.isEmpty())
        return {};
    bool ok = false;
    // Tried before the double, which would lose digits of a large whole number: 9007199254740993
    // has no exact double.
    if (const qint64 n = text.toLongLong(&ok); ok)
        return n;
    // A decimal comma is what Polish users type.
    text.replace(u',', u'.');
    if (const double d = text.toDouble(&ok); ok) {
        // More digits than a double holds (a server's exact numeric, as it was read or typed)
        // stay the decimal text, which the server reads as exactly that number.
        static const QRegularExpression decimal(u"^[+-]?[0-9]*\\.?[0-9]*$"_s);
        // Stays 0 for text such as "1e3", which the pattern rejects, so that becomes a double.
        qsizetype significant = 0;
        if (decimal.match(text).hasMatch()) {
            QString digits = text;
            digits.remove(u'+').remove(u'-').remove(u'.');
            while (digits.startsWith(u'0'))
                digits.remove(0, 1);
            // Zeros at the end carry no precision only after a decimal point: "0.0120" counts as 2
            // digits, "1200" would count as 4.
            if (text.contains(u'.'))
                while (digits.endsWith(u'0'))
                    digits.chop(1);
            significant = digits.size();
        }
        // A double keeps any decimal of up to 15 significant digits. "1234567890123,4567" has 17,
        // so it is returned as text, already with the point in place of the comma.
        if (significant > 15)
            return text;
        return d;
    }
    refuse(value, u"liczbą"_s, column);
}

QVariant storedDate(const QVariant& value, const QString& column)
{
    // An invalid date or date-time value becomes Null, whereas text that cannot be read as a date
    // is refused.
    if (value.typeId() == QMetaType::QDate) {
        const QDate d = value.toDate();
        return d.isValid() ? QVariant(dates::storedText(d)) : QVariant();
    }
    if (value.typeId() == QMetaType::QDateTime) {
        const QDateTime dt = value.toDateTime();
        return dt.isValid() ? QVariant(dates::storedText(dt)) : QVariant();
    }
    const QString text = value.toString().trimmed();
    if (text.isEmpty())
        return {};
    const auto parsed = dates::fromTyped(text);
    if (!parsed)
        refuse(value, u"datą"_s, column);
    return dates::storedText(*parsed);
}

} // namespace

std::optional<qint64> wholeNumber(const QVariant& value)
{
    if (isWholeNumberType(value))
        return value.toLongLong();
    if (isRealType(value)) {
        const double d = value.toDouble();
        // The size limit keeps the cast defined, since qint64 ends near 9.22e18; infinities and
        // NaN are ruled out first.
        if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 9.0e18)
            return qint64(d);
        return std::nullopt;
    }
    bool ok = false;
    // Text must be plain digits with an optional sign: "5.0" gives nullopt, although the real 5.0
    // gives 5.
    const qint64 n = value.toString().toLongLong(&ok);
    return ok ? std::optional<qint64>(n) : std::nullopt;
}

ColumnKind columnKind(const QString& table, const QString& column, const QString& declaredType, bool isKey)
{
    // Being a key outranks both the schema and the declared type.
    if (isKey)
        return ColumnKind::Key;
    if (const TableDef* t = findTable(table))
        if (const ColumnDef* c = t->column(column))
            return c->kind;
    const QString type = declaredType.toUpper();
    if (type.contains(u"INT"_s))
        return ColumnKind::Integer;
    // Must come before the DATE test, because "DATETIME" contains "DATE" and would lose its time
    // of day as a plain Date.
    if (type.contains(u"DATETIME"_s) || type.contains(u"TIMESTAMP"_s))
        return ColumnKind::DateTime;
    if (type.contains(u"DATE"_s))
        return ColumnKind::Date;
    if (type.contains(u"REAL"_s) || type.contains(u"FLOA"_s) || type.contains(u"DOUB"_s) || type.contains(u"NUM"_s) ||
        type.contains(u"DEC"_s))
        return ColumnKind::Number;
    return ColumnKind::Text;
}

QVariant toCaller(ColumnKind kind, const QVariant& stored)
{
    if (isNull(stored))
        return {};
    switch (kind) {
    case ColumnKind::Key:
    case ColumnKind::Integer:
        // A whole number held as text or as a real is normalised, "12" to 12; 12.5 stays as it is.
        if (isRealType(stored) || stored.typeId() == QMetaType::QString)
            if (auto n = wholeNumber(stored))
                return *n;
        return stored;
    case ColumnKind::Number:
        return stored;
    case ColumnKind::Text:
    case ColumnKind::LongText:
    case ColumnKind::RichText:
        // Callers of a text column get a string even when the store holds a number there.
        if (isWholeNumberType(stored) || isRealType(stored))
            return stored.toString();
        return stored;
    case ColumnKind::Date:
    case ColumnKind::DateTime:
        if (stored.typeId() == QMetaType::QString) {
            if (const auto parsed = dates::fromStored(stored.toString()))
                return kind == ColumnKind::Date ? QVariant(parsed->date()) : QVariant(*parsed);
        }
        return stored;
    }
    return stored;
}

QVariant toStored(ColumnKind kind, const QVariant& value, const QString& column)
{
    if (isNull(value))
        return {};
    switch (kind) {
    case ColumnKind::Key:
    case ColumnKind::Integer:
        return storedWholeNumber(value, column);
    case ColumnKind::Number:
        return storedNumber(value, column);
    case ColumnKind::Date:
    case ColumnKind::DateTime:
        return storedDate(value, column);
    case ColumnKind::Text:
    case ColumnKind::LongText:
    case ColumnKind::RichText:
        // A date put into a text column is written in the same form as in a date column, not in
        // QVariant's own.
        if (value.typeId() == QMetaType::QDate || value.typeId() == QMetaType::QDateTime)
            return storedDate(value, column);
        // Bytes stay bytes, because toString would decode them as text.
        if (value.typeId() == QMetaType::QByteArray)
            return value;
        return value.toString();
    }
    return value;
}

// Null equals Null here, unlike in SQL. The types are compared first because QVariant's ==
// converts between numeric types, so a whole 1 and a real 1.0 would otherwise pass as unchanged.
bool sameStored(const QVariant& a, const QVariant& b)
{
    if (isNull(a) || isNull(b))
        return isNull(a) && isNull(b);
    return a.typeId() == b.typeId() && a == b;
}

} // namespace tarn::data::values
