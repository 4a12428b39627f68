#include "store_backup.h"

#include "data_error.h"
#include "sql_quoting.h"
#include "sqlite_database.h"
#include "sqlite_statement.h"
#include "store_address.h"
#include "store_check.h"
#include "store_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sqlite3.h>

using namespace Qt::StringLiterals;

namespace tarn::storetool {

using data::SqliteDatabase;
using data::SqliteStatement;

namespace {

QList<TableCount> countRows(SqliteDatabase& file)
{
    QStringList names;
    SqliteStatement tables(
        file, u"SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY name"_s);
    while (tables.step())
        names << tables.column(0).toString();
    QList<TableCount> counts;
    for (const QString& name : names) {
        SqliteStatement count(file, u"SELECT count(*) FROM "_s + data::quotedName(name));
        count.step();
        counts.append({name, count.column(0).toLongLong()});
    }
    return counts;
}

void onlineBackup(SqliteDatabase& from, const QString& copy)
{
    SqliteDatabase to(copy, SqliteDatabase::Mode::Existing);
    // The copy is not in place until it checks out, so it needs no journal; one flush at the end.
    to.exec(u"PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF"_s);
    // One step over all pages copies a single snapshot: the read lock is held for the whole copy,
    // and writers wait for it within their busy timeout instead of restarting the copy.
    sqlite3_backup* backup = sqlite3_backup_init(to.handle(), "main", from.handle(), "main");
    if (!backup)
        to.fail(u"kopia zapasowa"_s);
    int rc = SQLITE_OK;
    do {
        rc = sqlite3_backup_step(backup, -1);
        if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED)
            sqlite3_sleep(50);
    } while (rc == SQLITE_OK || rc == SQLITE_BUSY || rc == SQLITE_LOCKED);
    sqlite3_backup_finish(backup);
    if (rc != SQLITE_DONE)
        throw data::DataError(
            u"Kopia bazy %1 nie powiodła się: %2"_s.arg(from.path(), QString::fromUtf8(sqlite3_errstr(rc))));
}

/// Copies the store into the file `copy` as one snapshot. With a rollback journal (the store's own
/// mode) nothing writes to the file while a reader holds its read lock, so the file copied inside a
/// read transaction is that snapshot, at the speed of the file system. A store in WAL mode keeps
/// committed pages outside the file; it, and any store the plain copy fails for, goes through
/// SQLite's online backup.
void takeSnapshot(SqliteDatabase& from, const QString& copy)
{
    // Opened before the lock and closed after it: on POSIX closing any handle of a file drops all
    // the locks this process holds on it, the read lock included.
    QFile file(from.path());
    bool copied = false;
    if (file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        from.exec(u"BEGIN"_s);
        try {
            // The first read takes the lock, and rolls back what a crashed writer left half done.
            from.exec(u"SELECT count(*) FROM sqlite_master"_s);
            copied = from.pragma(u"journal_mode"_s).toString().compare(u"wal"_s, Qt::CaseInsensitive) != 0 &&
                     copyFileContents(file, copy, nullptr);
        } catch (...) {
            from.rollback();
            throw;
        }
        from.rollback(); // a read: nothing to keep
    }
    file.close();
    if (!copied) {
        QFile::resize(copy, 0); // what a failed copy left would be taken for the target's pages
        onlineBackup(from, copy);
    }
}

} // namespace

QList<TableCount> countRows(const QString& path)
{
    SqliteDatabase file(path, SqliteDatabase::Mode::Existing);
    return countRows(file);
}

BackupResult backupStore(const QString& source, const QString& destination, bool overwrite)
{
    if (!QFileInfo(source).isFile())
        throw data::DataError(u"Nie ma bazy danych %1."_s.arg(source));
    const QFileInfo target(destination);
    if (target.exists() && !overwrite)
        throw data::DataError(
            u"Plik %1 już istnieje. Podaj inną nazwę kopii albo dodaj --force, aby go zastąpić."_s.arg(destination));
    // The same file by any way of naming it (a symbolic link to the file or to its folder): putting
    // the copy in its place would delete the live store under the windows still writing to it.
    if (target.exists() && StoreAddress::parse(destination).sameAs(StoreAddress::parse(source)))
        throw data::DataError(u"Plik %1 to sama baza %2, a nie jej kopia; kopia nie może jej zastąpić. Podaj "
                              u"inny plik kopii; nic nie zmieniono."_s.arg(destination, source));
    if (!target.absoluteDir().exists())
        throw data::DataError(u"Folder %1 nie istnieje."_s.arg(QDir::toNativeSeparators(target.absolutePath())));

    removeLeftovers(destination, u"backup"_s);
    TemporaryStore partial(destination, u"backup"_s);

    BackupResult result;
    {
        SqliteDatabase from(source, SqliteDatabase::Mode::Existing);
        takeSnapshot(from, partial.path());
        SqliteDatabase to(partial.path(), SqliteDatabase::Mode::Existing);
        const QStringList problems = integrityProblems(to);
        if (!problems.isEmpty())
            throw data::DataError(u"Kopia bazy %1 nie przeszła sprawdzenia (integrity_check): %2"_s.arg(
                source, problems.mid(0, 5).join(u"; "_s)));
        result.counts = countRows(to);
    }

    partial.putInPlace(overwrite);
    result.bytes = QFileInfo(destination).size();
    return result;
}

} // namespace tarn::storetool
