#pragma once

#include "sqlite_statement.h"

#include <QStringList>
#include <QVariantList>

namespace tarn::data {
class SqliteDatabase;
}

namespace tarn::storetool {

/// Inserts rows into one table of the store through one prepared statement. Table and column
/// names must be those of the schema (checked without regard to case).
class RowWriter
{
public:
    RowWriter(data::SqliteDatabase& file, const QString& table, const QStringList& columns);

    /// Values in the order of the columns given; returns the new row's `lp`.
    qint64 insert(const QVariantList& values);

private:
    static QString insertSql(const QString& table, const QStringList& columns);

    data::SqliteDatabase& m_file;
    int m_columnCount = 0;
    data::SqliteStatement m_insert;
};

/// The schema's spelling of a table name; throws DataError for a name that is not in the schema.
QString schemaTableName(const QString& table);
/// The schema's spelling of a column; throws DataError for a column the table lacks.
QString schemaColumnName(const QString& table, const QString& column);

} // namespace tarn::storetool
