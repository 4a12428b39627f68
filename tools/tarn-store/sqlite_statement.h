#pragma once

#include <QString>
#include <QVariant>

struct sqlite3_stmt;

namespace tarn::storetool {

class SqliteFile;

/// A prepared statement on a SqliteFile, reused for many rows.
class SqliteStatement
{
public:
    SqliteStatement(SqliteFile& file, const QString& sql);
    ~SqliteStatement();
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    /// 1-based like SQLite. Dates and date-times are stored as the schema's ISO text.
    void bind(int index, const QVariant& value);
    /// True while a result row is ready; false when done.
    bool step();
    /// Runs a statement without results and readies it for the next row.
    void run();
    void reset();
    QVariant column(int index) const;

private:
    SqliteFile& m_file;
    QString m_sql;
    sqlite3_stmt* m_stmt = nullptr;
};

} // namespace tarn::storetool
