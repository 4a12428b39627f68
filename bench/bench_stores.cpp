#include "bench_stores.h"

#include "demo_data.h"
#include "store_builder.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTextStream>
#include <regex>
#include <vector>

using namespace Qt::StringLiterals;

namespace tarn::bench {

namespace {

constexpr int kSizes[] = {10000, 100000, 1000000};

std::vector<std::string>& listed()
{
    static std::vector<std::string> names;
    return names;
}

QString storeDirectory()
{
    QString dir = qEnvironmentVariable("TARN_BENCH_DIR");
    if (dir.isEmpty())
        dir = QDir::home().filePath(u".cache/tarn-bench"_s);
    QDir().mkpath(dir);
    return QDir(dir).absolutePath();
}

// The filter is read as Google Benchmark reads it: an extended regular expression searched in the
// name, "all" or empty for every benchmark, a leading "-" to exclude.
bool filterSelects(const std::string& filter, const std::string& name)
{
    std::string pattern = filter.empty() || filter == "all" ? std::string(".") : filter;
    bool negative = false;
    if (pattern[0] == '-') {
        pattern.erase(0, 1);
        negative = true;
    }
    try {
        return std::regex_search(name, std::regex(pattern, std::regex_constants::extended)) != negative;
    } catch (const std::regex_error&) {
        return true; // the library reports the bad filter itself
    }
}

} // namespace

void storeSizes(benchmark::internal::Benchmark* benchmark)
{
    for (const int rows : kSizes)
        benchmark->Arg(rows);
}

bool listStoreBenchmark(const char* name)
{
    listed().emplace_back(name);
    return true;
}

void prepareStores(const std::string& filter)
{
    for (const int rows : kSizes) {
        for (const std::string& name : listed()) {
            if (filterSelects(filter, name + "/" + std::to_string(rows))) {
                taskStorePath(rows);
                break;
            }
        }
    }
}

QString taskStorePath(int rows)
{
    const QString path = QDir(storeDirectory()).filePath(u"tasks-%1.mdb"_s.arg(rows));
    if (QFile::exists(path))
        return path;
    QTextStream err(stderr);
    err << u"Budowanie rejestru %1 zadań w %2…"_s.arg(rows).arg(path) << Qt::flush;
    QElapsedTimer timer;
    timer.start();
    // Takes its name only when filled, so an interrupted build is never taken for a store.
    storetool::createStore(path, [rows](const QString& building) { storetool::fillTasks(building, rows); });
    err << u" %1 s\n"_s.arg(double(timer.elapsed()) / 1000.0, 0, 'f', 1) << Qt::flush;
    return path;
}

QString jetConnectionString(const QString& path)
{
    return u"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=%1;"_s.arg(
        QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()));
}

} // namespace tarn::bench
