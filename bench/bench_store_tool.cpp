// The store tool's jobs on the task registers: CSV export against the raw full read, and the backup
// (and its check step alone) against a plain file copy of the same store.
#include "bench_stores.h"

#include "store_backup.h"
#include "store_check.h"
#include "store_export.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

/// Counts what would be written without keeping it, so the disk does not time the export.
class CountingDevice final : public QIODevice
{
public:
    qint64 written = 0;

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char*, qint64 size) override
    {
        written += size;
        return size;
    }
};

void setBytes(benchmark::State& state, qint64 bytes)
{
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes);
    state.counters["MB"] = double(bytes) / (1024.0 * 1024.0);
}

void BM_ExportTasks(benchmark::State& state)
{
    const QString path = tarn::bench::taskStorePath(int(state.range(0)));
    qint64 bytes = 0;
    for (auto _ : state) {
        CountingDevice out;
        out.open(QIODevice::WriteOnly);
        const qint64 rows = tarn::storetool::exportTable(path, u"lista_zadan"_s, {}, out);
        if (rows != state.range(0))
            state.SkipWithError("wrong row count");
        bytes = out.written;
    }
    setBytes(state, bytes);
}
TARN_STORE_BENCHMARK(BM_ExportTasks);

void BM_BackupStore(benchmark::State& state)
{
    const QString path = tarn::bench::taskStorePath(int(state.range(0)));
    QTemporaryDir dir(QFileInfo(path).absolutePath() + u"/backup-XXXXXX"_s);
    const QString copy = QDir(dir.path()).filePath(u"kopia.mdb"_s);
    for (auto _ : state)
        tarn::storetool::backupStore(path, copy, true);
    setBytes(state, QFileInfo(path).size());
}
TARN_STORE_BENCHMARK(BM_BackupStore);

// The check step of the backup alone, on a copy made before the timing.
void BM_BackupCheck(benchmark::State& state)
{
    const QString path = tarn::bench::taskStorePath(int(state.range(0)));
    QTemporaryDir dir(QFileInfo(path).absolutePath() + u"/check-XXXXXX"_s);
    const QString copy = QDir(dir.path()).filePath(u"kopia.mdb"_s);
    if (!QFile::copy(path, copy))
        state.SkipWithError("copy failed");
    for (auto _ : state) {
        if (!tarn::storetool::checkStore(copy).isEmpty())
            state.SkipWithError("the copy does not check out");
    }
    setBytes(state, QFileInfo(path).size());
}
TARN_STORE_BENCHMARK(BM_BackupCheck);

void BM_PlainFileCopy(benchmark::State& state)
{
    const QString path = tarn::bench::taskStorePath(int(state.range(0)));
    QTemporaryDir dir(QFileInfo(path).absolutePath() + u"/copy-XXXXXX"_s);
    const QString copy = QDir(dir.path()).filePath(u"kopia.mdb"_s);
    for (auto _ : state) {
        QFile::remove(copy);
        if (!QFile::copy(path, copy))
            state.SkipWithError("copy failed");
    }
    setBytes(state, QFileInfo(path).size());
}
TARN_STORE_BENCHMARK(BM_PlainFileCopy);

} // namespace
