// Importing the three public Access files, next to reading every row of them with libmdb alone.
#include "access_file.h"
#include "import_writer.h"
#include "store_import.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <glib.h>
#include <mdbtools.h>

#include <vector>

using namespace Qt::StringLiterals;
using namespace tarn::storetool;

namespace {

struct LegacyFile
{
    const char* name;
    int codePage;
};

const LegacyFile kFiles[] = {
    {"jackcess-test2V2000.mdb", 1250},
    {"jackcess-testUnicodeCompV2003.mdb", 1250},
    {"ucanaccess-charsetGBK.mdb", 936},
};

QString legacyPath(int file)
{
    return QString::fromUtf8(TARN_LEGACY_DIR) + u"/"_s + QString::fromLatin1(kFiles[file].name);
}

qint64 rowsOf(int file)
{
    access::AccessFile access(legacyPath(file), kFiles[file].codePage);
    qint64 rows = 0;
    for (const QString& name : access.tableNames())
        rows += access.openTable(name)->statedRows();
    return rows;
}

void report(benchmark::State& state, int file, qint64 rows)
{
    state.SetLabel(kFiles[file].name);
    state.SetBytesProcessed(state.iterations() * QFileInfo(legacyPath(file)).size());
    state.counters["rows/s"] = benchmark::Counter(double(state.iterations() * rows), benchmark::Counter::kIsRate);
}

// The whole command: read, convert, write the new store in one transaction, sync, rename.
void BM_ImportAccess(benchmark::State& state)
{
    const int file = int(state.range(0));
    const qint64 rows = rowsOf(file);
    QTemporaryDir dir;
    int n = 0;
    ImportOptions options;
    options.codePage = kFiles[file].codePage;
    for (auto _ : state) {
        const QString target = dir.filePath(u"nowa%1.db"_s.arg(++n));
        importAccessStore(legacyPath(file), target, options);
        state.PauseTiming();
        QFile::remove(target);
        state.ResumeTiming();
    }
    report(state, file, rows);
}
BENCHMARK(BM_ImportAccess)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime();

// What every import pays whatever the old file holds: the empty store's tables and indexes, the
// commit with its sync to disk. The import's time less this is what the data costs.
void BM_ImportEmptyStore(benchmark::State& state)
{
    QTemporaryDir dir;
    int n = 0;
    for (auto _ : state) {
        const QString target = dir.filePath(u"pusta%1.db"_s.arg(++n));
        QFile(target).open(QIODevice::WriteOnly);
        {
            ImportWriter writer(target);
            writer.createStoreTables();
            writer.finish();
        }
        state.PauseTiming();
        QFile::remove(target);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ImportEmptyStore)->Unit(benchmark::kMillisecond)->UseRealTime();

// The reading half of the import: every value decoded from the row bytes, nothing written.
void BM_ImportReadOnly(benchmark::State& state)
{
    const int file = int(state.range(0));
    const qint64 rows = rowsOf(file);
    for (auto _ : state) {
        access::AccessFile access(legacyPath(file), kFiles[file].codePage);
        for (const QString& name : access.tableNames()) {
            const auto table = access.openTable(name);
            while (table->next())
                benchmark::DoNotOptimize(table->values().constData());
        }
    }
    report(state, file, rows);
}
BENCHMARK(BM_ImportReadOnly)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime();

// The baseline: libmdb alone, as its own export does it: every column bound as text, long
// values read whole.
void BM_LibmdbReadAll(benchmark::State& state)
{
    const int file = int(state.range(0));
    const qint64 rows = rowsOf(file);
    const QByteArray path = QFile::encodeName(legacyPath(file));
    for (auto _ : state) {
        MdbHandle* mdb = mdb_open(path.constData(), MDB_NOFLAGS);
        mdb_read_catalog(mdb, MDB_TABLE);
        for (unsigned i = 0; i < mdb->num_catalog; ++i) {
            auto* entry = static_cast<MdbCatalogEntry*>(g_ptr_array_index(mdb->catalog, i));
            if (!mdb_is_user_table(entry))
                continue;
            MdbTableDef* table = mdb_read_table(entry);
            mdb_read_columns(table);
            std::vector<std::vector<char>> buffers(table->num_cols, std::vector<char>(mdb->bind_size));
            std::vector<int> lengths(table->num_cols);
            for (unsigned c = 0; c < table->num_cols; ++c)
                mdb_bind_column(table, int(c) + 1, buffers[c].data(), &lengths[c]);
            mdb_rewind_table(table);
            while (mdb_fetch_row(table)) {
                for (unsigned c = 0; c < table->num_cols; ++c) {
                    auto* col = static_cast<MdbColumn*>(g_ptr_array_index(table->columns, c));
                    if (col->col_type == MDB_OLE && col->cur_value_len) {
                        size_t size = 0;
                        void* ole = mdb_ole_read_full(mdb, col, &size);
                        benchmark::DoNotOptimize(ole);
                        free(ole);
                    }
                }
                benchmark::DoNotOptimize(buffers.front().data());
            }
            mdb_free_tabledef(table);
        }
        mdb_close(mdb);
    }
    report(state, file, rows);
}
BENCHMARK(BM_LibmdbReadAll)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
