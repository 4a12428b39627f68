#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace tarn::storetool {

struct TableCount
{
    QString table;
    qint64 rows = 0;
};

struct BackupResult
{
    qint64 bytes = 0;
    QList<TableCount> counts; ///< every table of the copy, in name order
};

/// Copies a store to `destination` as one consistent snapshot while other connections keep working
/// on it (SQLite's online backup), checks the copy with integrity_check and counts its rows.
/// The copy is written beside `destination` and renamed into place only when it checks out, so a
/// failed or interrupted backup leaves no half file. An existing `destination` is replaced only with
/// `overwrite`. Throws DataError with a message that says what to do.
BackupResult backupStore(const QString& source, const QString& destination, bool overwrite);

/// The tables of a store with their row counts, in name order.
QList<TableCount> countRows(const QString& path);

} // namespace tarn::storetool
