#pragma once

#include "store_address.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace tarn::storetool {

/// Hears of the rows of a table copied so far now and then, and once when the table is done.
using CopyProgress = std::function<void(const QString& table, qint64 done, qint64 total)>;

struct CopyOptions
{
    /// A file target may take the place of an existing file (a backup with --force).
    bool replaceFile = false;
    /// A file target is checked with integrity_check before it takes its name.
    bool checkIntegrity = false;
    CopyProgress progress = {};
};

struct CopiedTable
{
    QString table;
    qint64 rows = 0;
};

struct CopyResult
{
    QList<CopiedTable> tables; ///< every table of the store, rows as counted in the target
    QStringList remarks;       ///< what was left behind or filled with Null, one remark a line
    qint64 bytes = 0;          ///< size of a file target
};

/// Copies a whole store, every table and every `lp`, from one engine to another (a file, or a
/// database server) or between two files. The copy is one transaction on the target: a server
/// target gets the tables (unless it already has them, empty) and the rows, and the key numbering
/// goes on past the largest `lp`; a file target is written beside its name and renamed into place.
/// The row counts of the target are checked against the source before the end. Any failure, an
/// interruption included, leaves the target as it was. A server holding rows and an existing file
/// are refused. Throws DataError with a message that says what to do.
CopyResult copyStore(const StoreAddress& from, const StoreAddress& to, const CopyOptions& options = {});

} // namespace tarn::storetool
