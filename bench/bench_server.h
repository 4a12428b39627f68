#pragma once

#include <QString>

namespace tarn::bench {

/// Whether a server is named for the benchmarks (TARN_BENCH_PG_SERVICE, or pg_virtualenv's PGHOST/PGPORT).
bool serverConfigured();

/// The libpq service of a bench database on that server holding a copy of the file store at
/// `path` (its employees, clients, tasks and offers); copied first when missing or when its
/// `countedTable` does not hold `rows` rows.
QString serverCopyOf(const QString& database, const QString& path, const QString& countedTable, qint64 rows);

/// Reads every row of the table through the server's COPY, the fastest way it hands out a whole
/// table; returns the row count.
qint64 serverRawRead(const QString& service, const QString& table);

/// Opens the server register of `rows` tasks (made first when missing), goes to the last row,
/// reads it and prints the process's peak resident memory; returns the exit code.
int reportServerPeakMemory(int rows);

} // namespace tarn::bench
