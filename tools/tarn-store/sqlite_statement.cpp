/*
 * Wraps one prepared statement for repeated use: bind the values, then run it, or step through its
 * rows and read columns while step returns true.
 */
#include "sqlite_statement.h"

#include "sqlite_file.h"
#include "sqlite_values.h"

#include <sqlite3.h>

namespace tarn::storetool {

SqliteStatement::SqliteStatement(SqliteFile& file, const QString& sql) : m_file(file), m_sql(sql)
{
    // The length passed on counts UTF-8 bytes, not characters: "ł" takes two.
    const QByteArray utf8 = sql.toUtf8();
    if (sqlite3_prepare_v2(file.handle(), utf8.constData(), int(utf8.size()), &m_stmt, nullptr) != SQLITE_OK)
        file.fail(sql);
}

SqliteStatement::~SqliteStatement()
{
    sqlite3_finalize(m_stmt);
}

void SqliteStatement::bind(int index, const QVariant& value)
{
    if (data::bindValue(m_stmt, index, value) != SQLITE_OK)
        m_file.fail(m_sql);
}

bool SqliteStatement::step()
{
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc != SQLITE_DONE)
        m_file.fail(m_sql);
    return false;
}

void SqliteStatement::run()
{
    step();
    reset();
}

void SqliteStatement::reset()
{
    // Resetting alone keeps the bound values; clearing sets them to NULL, so none carries over
    // into the next row.
    sqlite3_reset(m_stmt);
    sqlite3_clear_bindings(m_stmt);
}

QVariant SqliteStatement::column(int index) const
{
    return data::columnValue(m_stmt, index);
}

} // namespace tarn::storetool
