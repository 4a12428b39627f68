#pragma once

#include <QString>
#include <QVariant>

struct sqlite3_stmt;

namespace tarn::data {

class SqliteDatabase;

/// A prepared statement on a SqliteDatabase, reused for many rows. Failures throw DataError.
class SqliteStatement
{
public:
    SqliteStatement(SqliteDatabase& db, const QString& sql);
    ~SqliteStatement();
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    /// 1-based like SQLite. Values are stored as the store keeps them (dates as ISO text).
    void bind(int index, const QVariant& value);
    /// True while a result row is ready; false when done.
    bool step();
    /// Runs a statement without results and readies it for the next row.
    void run();
    /// Readies the statement to run again, with no values bound.
    void reset();
    /// A column of the current row: null, qint64, double, QString or QByteArray.
    QVariant column(int index) const;
    int columnCount() const;
    QString columnName(int index) const;

private:
    SqliteDatabase& m_db;
    QString m_sql;
    sqlite3_stmt* m_stmt = nullptr;
};

} // namespace tarn::data
