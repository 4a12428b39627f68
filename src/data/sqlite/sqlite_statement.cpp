/*
 * Owns one prepared SQLite statement from constructor to destructor and turns SQLite's error codes
 * into calls of the database's fail. The usual round is bind, then step with the columns read
 * while it returns true, then reset before the next values; run does the stepping and the reset
 * itself.
 */
#include "sqlite_statement.h"

#include "sqlite_database.h"
#include "sqlite_values.h"

#include <sqlite3.h>

namespace tarn::data {

SqliteStatement::SqliteStatement(SqliteDatabase& db, const QString& sql) : m_db(db), m_sql(sql)
{
    const QByteArray utf8 = sql.toUtf8();
    if (sqlite3_prepare_v2(db.handle(), utf8.constData(), int(utf8.size()), &m_stmt, nullptr) != SQLITE_OK) {
        // A constructor that throws gets no destructor call, so any handle is released here;
        // finalising null does nothing.
        sqlite3_finalize(m_stmt);
        m_stmt = nullptr;
        db.fail(sql);
    }
}

SqliteStatement::~SqliteStatement()
{
    sqlite3_finalize(m_stmt);
}

void SqliteStatement::bind(int index, const QVariant& value)
{
    if (bindValue(m_stmt, index, value) != SQLITE_OK)
        m_db.fail(m_sql);
}

bool SqliteStatement::step()
{
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc != SQLITE_DONE)
        m_db.fail(m_sql);
    return false;
}

void SqliteStatement::run()
{
    // Reset also when the step fails, so the statement holds no lock on the file.
    struct ResetOnExit
    {
        SqliteStatement* s;
        ~ResetOnExit() { s->reset(); }
    } resetOnExit{this};
    while (step()) {
    }
}

void SqliteStatement::reset()
{
    // sqlite3_reset rewinds the statement but keeps its bindings; without the second call a
    // parameter left unbound would repeat the previous row's value.
    sqlite3_reset(m_stmt);
    sqlite3_clear_bindings(m_stmt);
}

QVariant SqliteStatement::column(int index) const
{
    return columnValue(m_stmt, index);
}

int SqliteStatement::columnCount() const
{
    return sqlite3_column_count(m_stmt);
}

QString SqliteStatement::columnName(int index) const
{
    return QString::fromUtf8(sqlite3_column_name(m_stmt, index));
}

} // namespace tarn::data
