#pragma once

#include <QString>

struct sqlite3;

namespace tarn::storetool {

/// One SQLite database file held open for the store tool's own writes and reads. Every failure
/// throws tarn::data::DataError naming the file.
class SqliteFile
{
public:
    enum class Mode { CreateNew, Existing };

    SqliteFile(const QString& path, Mode mode);
    ~SqliteFile();
    SqliteFile(const SqliteFile&) = delete;
    SqliteFile& operator=(const SqliteFile&) = delete;

    /// Runs statements without results (several may be separated by ";").
    void exec(const QString& sql);
    qint64 lastInsertId() const;
    sqlite3* handle() const { return m_db; }
    const QString& path() const { return m_path; }

    /// Throws with the engine's message for the last failed call.
    [[noreturn]] void fail(const QString& what) const;

private:
    QString m_path;
    sqlite3* m_db = nullptr;
};

} // namespace tarn::storetool
