/*
 * Builds an INSERT with one placeholder per column, prepares it once in the constructor and binds
 * it anew for each row; names cannot be bound, so they go into the text quoted, by default after a
 * lookup in the schema.
 */
#include "row_writer.h"

#include "data_error.h"
#include "schema.h"
#include "sql_quoting.h"
#include "sqlite_database.h"

using namespace Qt::StringLiterals;

namespace tarn::storetool {

QString schemaTableName(const QString& table)
{
    const data::TableDef* def = data::findTable(table);
    if (!def)
        throw data::DataError(u"Magazyn nie ma tabeli %1."_s.arg(table));
    return def->name;
}

QString schemaColumnName(const QString& table, const QString& column)
{
    // schemaTableName throws for an unknown table, so column() is not called on a null table.
    const data::ColumnDef* def = data::findTable(schemaTableName(table))->column(column);
    if (!def)
        throw data::DataError(u"Tabela %1 nie ma kolumny %2."_s.arg(table, column));
    return def->name;
}

QString RowWriter::insertSql(const QString& table, const QStringList& columns, Names names)
{
    const bool schema = names == Names::Schema;
    const QString into = data::quotedName(schema ? schemaTableName(table) : table);
    // SQLite does not accept an empty column list, so a row of defaults needs its own form.
    if (columns.isEmpty())
        return u"INSERT INTO %1 DEFAULT VALUES"_s.arg(into);
    QStringList quoted;
    QStringList marks;
    for (const QString& c : columns) {
        quoted << data::quotedName(schema ? schemaColumnName(table, c) : c);
        marks << u"?"_s;
    }
    return u"INSERT INTO %1 (%2) VALUES (%3)"_s.arg(into, quoted.join(u", "_s), marks.join(u", "_s));
}

RowWriter::RowWriter(data::SqliteDatabase& file, const QString& table, const QStringList& columns, Names names)
    : m_file(file), m_columnCount(int(columns.size())), m_insert(file, insertSql(table, columns, names))
{}

qint64 RowWriter::insert(const QVariantList& values)
{
    Q_ASSERT(values.size() == m_columnCount);
    for (int i = 0; i < m_columnCount; ++i)
        m_insert.bind(i + 1, values[i]);
    m_insert.run();
    // The id belongs to the connection, so it is read before another insert can change it.
    return m_file.lastInsertId();
}

} // namespace tarn::storetool
