#include "store_backup.h"

#include "data_error.h"
#include "sqlite_database.h"
#include "sqlite_statement.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>
#include <sqlite3.h>

#ifdef Q_OS_WIN
#include <io.h>
#include <windows.h>
#else
#include <cstdio>
#include <unistd.h>
#endif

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
        QString quoted = name;
        quoted.replace(u'"', u"\"\""_s);
        SqliteStatement count(file, u"SELECT count(*) FROM \"%1\""_s.arg(quoted));
        count.step();
        counts.append({name, count.column(0).toLongLong()});
    }
    return counts;
}

/// Puts `from` in place of `to` in one step, so a crash leaves either the old file or the new one.
bool replaceFile(const QString& from, const QString& to)
{
#ifdef Q_OS_WIN
    return MoveFileExW(reinterpret_cast<const wchar_t*>(QDir::toNativeSeparators(from).utf16()),
                       reinterpret_cast<const wchar_t*>(QDir::toNativeSeparators(to).utf16()),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
#else
    return ::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
#endif
}

/// Forces a finished file onto the disk before it is put in place.
bool flushToDisk(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        return false;
#ifdef Q_OS_WIN
    return FlushFileBuffers(reinterpret_cast<HANDLE>(_get_osfhandle(file.handle()))) != 0;
#else
    return ::fsync(file.handle()) == 0;
#endif
}

/// Removes the unfinished copy unless it was renamed into place.
struct PartialFile
{
    QString path;
    bool kept = false;
    ~PartialFile()
    {
        if (!kept) {
            QFile::remove(path);
            QFile::remove(path + u"-journal"_s);
        }
    }
};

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
    if (target.exists() && target.absoluteFilePath() == QFileInfo(source).absoluteFilePath())
        throw data::DataError(u"Kopia nie może zastąpić samej bazy %1."_s.arg(source));
    if (!target.absoluteDir().exists())
        throw data::DataError(u"Folder %1 nie istnieje."_s.arg(QDir::toNativeSeparators(target.absolutePath())));

    PartialFile partial{target.absoluteDir().filePath(
        u".%1.%2.part"_s.arg(target.fileName(), QUuid::createUuid().toString(QUuid::WithoutBraces)))};

    BackupResult result;
    {
        SqliteDatabase from(source, SqliteDatabase::Mode::Existing);
        SqliteDatabase to(partial.path, SqliteDatabase::Mode::CreateNew);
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
            throw data::DataError(u"Kopia bazy %1 nie powiodła się: %2"_s.arg(source, QString::fromUtf8(sqlite3_errstr(rc))));

        SqliteStatement check(to, u"PRAGMA integrity_check"_s);
        QStringList problems;
        while (check.step()) {
            const QString line = check.column(0).toString();
            if (line != u"ok"_s)
                problems << line;
        }
        if (!problems.isEmpty())
            throw data::DataError(u"Kopia bazy %1 nie przeszła sprawdzenia (integrity_check): %2"_s.arg(
                source, problems.mid(0, 5).join(u"; "_s)));
        result.counts = countRows(to);
    }

    if (!flushToDisk(partial.path) || !replaceFile(partial.path, destination))
        throw data::DataError(u"Nie można zapisać kopii jako %1."_s.arg(destination));
    partial.kept = true;
    result.bytes = QFileInfo(destination).size();
    return result;
}

} // namespace tarn::storetool
