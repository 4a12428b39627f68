#pragma once

#include <QString>
#include <QStringList>

namespace tarn::data {
class SqliteDatabase;
}

namespace tarn::storetool {

struct StoreAddress;

/// What integrity_check finds wrong with a store file that nothing else is using, its text
/// compared by the program's collation; empty when the file is sound. The connection keeps the
/// check's collation and cache: it is meant for a file about to be closed.
QStringList integrityProblems(data::SqliteDatabase& file);

/// The same for the file at `path`.
QStringList checkStore(const QString& path);

/// What `check` found: a line for each thing checked (counts, indexes), and the problems among
/// them, each saying what is wrong and, where it can, how to mend it.
struct StoreCheck
{
    QStringList lines;
    QStringList problems;
};

/// Checks a store in place, read only:
/// - a file: integrity_check with the Polish collation; the program's tables and indexes present,
///   their row counts; every search index compared entry by entry with its table's folded text
///   (missing rows, rows no longer in the table, rows indexed with other text) and its triggers
///   being the program's own;
/// - a server: the program's tables and indexes present, the row counts, and every index of those
///   tables valid.
/// Counts and comparisons come from one snapshot; while a file is read, saves in the program wait.
/// Throws DataError only when the store cannot be read at all.
StoreCheck inspectStore(const StoreAddress& store);

} // namespace tarn::storetool
