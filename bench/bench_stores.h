#pragma once

#include <QString>
#include <benchmark/benchmark.h>
#include <string>

// The task registers the benchmarks run on: built by the benchmark itself, kept outside the
// repository (under $TARN_BENCH_DIR, by default ~/.cache/tarn-bench) and reused between runs.
namespace tarn::bench {

/// Adds the register sizes (10,000, 100,000 and 1,000,000 tasks) as a benchmark's argument.
void storeSizes(benchmark::internal::Benchmark* benchmark);

/// Notes a benchmark that runs on the registers, so that main() can build, before any timing,
/// the registers its filter selects. Returns true, for use in a static initialiser.
bool listStoreBenchmark(const char* name);

/// Builds the registers the listed benchmarks need under the filter (a --benchmark_filter value).
void prepareStores(const std::string& filter);

/// The register of this many tasks; built first when missing.
QString taskStorePath(int rows);

constexpr int kOffers = 1'000'000;
constexpr int kClients = 100'000;

/// A store of kOffers offers, or of kClients clients, built once beside the task registers.
QString partiesStorePath(bool offers);

/// Reads every row and column of the statement straight through SQLite; returns the bytes read.
qint64 fileRawRead(const QString& path, const QString& statement);

/// The connection string the program uses, with the file's absolute path as Data Source.
QString jetConnectionString(const QString& path);

} // namespace tarn::bench

/// Registers a benchmark on the task registers, timed in milliseconds, with the row count as its
/// argument ("BM_Open/1000000").
#define TARN_STORE_BENCHMARK(fn)                                                                                       \
    BENCHMARK(fn)->Apply(tarn::bench::storeSizes)->Unit(benchmark::kMillisecond);                                      \
    [[maybe_unused]] static const bool fn##_listed = tarn::bench::listStoreBenchmark(#fn)
