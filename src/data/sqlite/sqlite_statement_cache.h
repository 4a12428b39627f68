#pragma once

#include <QHash>
#include <QString>

struct sqlite3;
struct sqlite3_stmt;

namespace tarn::data {

/// Prepared statements of one SQLite connection, kept by their SQL text: the record set runs the
/// same few statements (a page of rows, one row's long texts, an update) over and over.
class SqliteStatementCache
{
public:
    explicit SqliteStatementCache(sqlite3* db) : m_db(db) {}
    ~SqliteStatementCache();
    SqliteStatementCache(const SqliteStatementCache&) = delete;
    SqliteStatementCache& operator=(const SqliteStatementCache&) = delete;

    /// The prepared statement, reset and with no bindings; nullptr when it does not prepare
    /// (sqlite3_errmsg of the connection says why).
    sqlite3_stmt* get(const QString& sql);

private:
    void clear();

    sqlite3* m_db;
    QHash<QString, sqlite3_stmt*> m_statements;
};

} // namespace tarn::data
