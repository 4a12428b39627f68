#pragma once

#include "sqlite_statement.h"

#include <QStringList>
#include <QVariantList>

namespace tarn::data {
class SqliteDatabase;
}

namespace tarn::storetool {

/// Inserts rows into one table of a store file through one prepared statement.
class RowWriter
{
public:
    enum class Names {
        Schema,  ///< names of the schema, checked without regard to case: DataError for others
        AsGiven, ///< names the file has, also of tables the schema does not know (an old file's own)
    };

    RowWriter(data::SqliteDatabase& file, const QString& table, const QStringList& columns,
              Names names = Names::Schema);

    /// Values in the order of the columns given; returns the new row's `lp`.
    qint64 insert(const QVariantList& values);

private:
    static QString insertSql(const QString& table, const QStringList& columns, Names names);

    data::SqliteDatabase& m_file;
    int m_columnCount = 0;
    data::SqliteStatement m_insert;
};

/// The schema's spelling of a table name; throws DataError for a name that is not in the schema.
QString schemaTableName(const QString& table);
/// The schema's spelling of a column; throws DataError for a column the table lacks.
QString schemaColumnName(const QString& table, const QString& column);

} // namespace tarn::storetool
