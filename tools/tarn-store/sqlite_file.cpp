/*
 * Opens one SQLite connection, keeps it for the object's lifetime and turns failed calls into
 * DataError.
 */
#include "sqlite_file.h"

#include "data_error.h"

#include <QDir>
#include <sqlite3.h>

using namespace Qt::StringLiterals;

namespace tarn::storetool {

SqliteFile::SqliteFile(const QString& path, Mode mode) : m_path(path)
{
    // Without the create flag a missing file is an error, so Existing mode leaves no new empty
    // database behind.
    const int flags = SQLITE_OPEN_READWRITE | (mode == Mode::CreateNew ? SQLITE_OPEN_CREATE : 0);
    const int rc = sqlite3_open_v2(QDir::toNativeSeparators(path).toUtf8().constData(), &m_db, flags, nullptr);
    if (rc != SQLITE_OK) {
        // SQLite usually hands back a handle even when opening fails, and its message says more
        // than the bare code. The handle is closed here because a constructor that throws gets no
        // destructor call.
        const QString message = m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_close(m_db);
        m_db = nullptr;
        throw data::DataError(u"Nie można otworzyć pliku %1: %2"_s.arg(path, message));
    }
    sqlite3_busy_timeout(m_db, 5000);
}

SqliteFile::~SqliteFile()
{
    sqlite3_close(m_db);
}

void SqliteFile::exec(const QString& sql)
{
    if (sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
        fail(sql);
}

qint64 SqliteFile::lastInsertId() const
{
    return sqlite3_last_insert_rowid(m_db);
}

void SqliteFile::fail(const QString& what) const
{
    throw data::DataError(u"Błąd bazy %1 (%2): %3"_s.arg(m_path, what, QString::fromUtf8(sqlite3_errmsg(m_db))));
}

} // namespace tarn::storetool
