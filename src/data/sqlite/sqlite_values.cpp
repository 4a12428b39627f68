/*
 * Converts values between QVariant and SQLite in both directions. Binding chooses by the variant's
 * type and reading by the type of the cell, so the round trip is not symmetric: a bool comes back
 * as qint64 and a date as QString.
 */
#include "sqlite_values.h"

#include "dates.h"

#include <sqlite3.h>

using namespace Qt::StringLiterals;

namespace tarn::data {

namespace {

int bindText(sqlite3_stmt* s, int i, const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    // The length counts bytes, so "Łódź" passes 7. SQLITE_TRANSIENT makes SQLite take its own
    // copy, needed because utf8 is gone once this returns.
    return sqlite3_bind_text(s, i, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

} // namespace

int bindValue(sqlite3_stmt* s, int i, const QVariant& v)
{
    // Comes before the switch because a typed null, such as a null Int, would otherwise be bound
    // as 0.
    if (v.isNull())
        return sqlite3_bind_null(s, i);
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
        return sqlite3_bind_int64(s, i, v.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return sqlite3_bind_double(s, i, v.toDouble());
    case QMetaType::QByteArray: {
        const QByteArray b = v.toByteArray();
        return sqlite3_bind_blob(s, i, b.constData(), int(b.size()), SQLITE_TRANSIENT);
    }
    case QMetaType::QDate:
        return bindText(s, i, dates::storedText(v.toDate()));
    case QMetaType::QDateTime:
        return bindText(s, i, dates::storedText(v.toDateTime()));
    default:
        return bindText(s, i, v.toString());
    }
}

QVariant columnValue(sqlite3_stmt* s, int i)
{
    switch (sqlite3_column_type(s, i)) {
    case SQLITE_INTEGER:
        return qint64(sqlite3_column_int64(s, i));
    case SQLITE_FLOAT:
        return sqlite3_column_double(s, i);
    case SQLITE_TEXT:
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, i)), sqlite3_column_bytes(s, i));
    case SQLITE_BLOB:
        // An empty blob gives an empty QByteArray, distinct from the invalid QVariant that stands
        // for SQL NULL.
        return QByteArray(static_cast<const char*>(sqlite3_column_blob(s, i)), sqlite3_column_bytes(s, i));
    default:
        return {};
    }
}

} // namespace tarn::data
