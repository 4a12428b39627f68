#pragma once

#include "schema.h"
#include "value_text.h"

#include <QString>
#include <QVariant>

#include <optional>

namespace tarn::data {

/// Converting between what the store holds (null, qint64, double, QString, QByteArray; dates as ISO
/// text) and what callers see (QDate, QDateTime as a wall-clock reading (dates.h), qint64, QString)
/// for each column kind.
namespace values {

/// The kind of a store column: from the schema when it knows the table and column, otherwise
/// guessed from the declared type.
ColumnKind columnKind(const QString& table, const QString& column, const QString& declaredType, bool isKey);

/// A stored value as callers see it. Text that does not read as its kind is passed on unchanged.
QVariant toCaller(ColumnKind kind, const QVariant& stored);

/// A caller's value as it is stored. Text is converted to the column's kind ("12" into a whole
/// number, "12,5" into a real, a typed day or date-time into a date); empty text into a number or
/// date column is Null. Every text that displayText() gives reads back. Throws
/// DataError naming the column when the value does not fit.
QVariant toStored(ColumnKind kind, const QVariant& value, const QString& column);

/// A whole number: a whole-number value, a real without a fraction (within ±9·10^18, where a key's
/// range ends), or the text of one as written; callers trim typed text. nullopt otherwise.
std::optional<qint64> wholeNumber(const QVariant& value);

/// Same stored value, type included: deciding which columns an edit changed.
bool sameStored(const QVariant& a, const QVariant& b);

} // namespace values

} // namespace tarn::data
