#include "sqlite_statement_cache.h"

#include <sqlite3.h>

namespace tarn::data {

namespace {
// Statements differ mostly by their condition; a window's filter runs make new ones, so the cache
// is emptied now and then rather than grow with every search text.
constexpr qsizetype kMaxStatements = 128;
} // namespace

SqliteStatementCache::~SqliteStatementCache()
{
    clear();
}

void SqliteStatementCache::clear()
{
    for (sqlite3_stmt* s : std::as_const(m_statements))
        sqlite3_finalize(s);
    m_statements.clear();
}

sqlite3_stmt* SqliteStatementCache::get(const QString& sql)
{
    if (sqlite3_stmt* s = m_statements.value(sql)) {
        sqlite3_reset(s);
        sqlite3_clear_bindings(s);
        return s;
    }
    if (m_statements.size() >= kMaxStatements)
        clear();
    const QByteArray utf8 = sql.toUtf8();
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v3(m_db, utf8.constData(), int(utf8.size()), SQLITE_PREPARE_PERSISTENT, &s, nullptr) !=
        SQLITE_OK) {
        sqlite3_finalize(s);
        return nullptr;
    }
    m_statements.insert(sql, s);
    return s;
}

} // namespace tarn::data
