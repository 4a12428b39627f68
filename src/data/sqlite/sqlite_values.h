#pragma once

#include <QVariant>

struct sqlite3_stmt;

namespace tarn::data {

/// Binds a value as the store keeps it: null, whole number, real, text, blob; dates as ISO text, a
/// date-time at midnight as the bare day (so a day literal compares equal to it). Returns SQLite's code.
int bindValue(sqlite3_stmt* statement, int index, const QVariant& value);

/// A column of the current result row: null, qint64, double, QString or QByteArray.
QVariant columnValue(sqlite3_stmt* statement, int index);

} // namespace tarn::data
