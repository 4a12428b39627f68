/*
 * Sets up Qt, then either prints one peak-memory report or prepares the stores and runs the
 * benchmarks. The two memory modes read argv before the benchmark library does. A DataError that
 * reaches main ends as one line on stderr and exit code 1.
 */
#include "bench_peak_memory.h"
#include "bench_server.h"
#include "bench_stores.h"

#include "data_error.h"

#include <QTextStream>
#include <benchmark/benchmark.h>
#include <cstring>

#include <QApplication>

int main(int argc, char** argv)
{
    // Documents, reports and grids are laid out: they need fonts and widgets, not a screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    try {
        if (argc >= 2 && std::strcmp(argv[1], "--peak-memory") == 0)
            return tarn::bench::reportPeakMemory(argc >= 3 ? std::atoi(argv[2]) : 0);
        if (argc >= 2 && std::strcmp(argv[1], "--peak-memory-server") == 0)
            return tarn::bench::reportServerPeakMemory(argc >= 3 ? std::atoi(argv[2]) : 0);

        benchmark::Initialize(&argc, argv);
        if (benchmark::ReportUnrecognizedArguments(argc, argv))
            return 1;
        // The filter is known only once Initialize has parsed the flags, so the order matters.
        tarn::bench::prepareStores(benchmark::GetBenchmarkFilter());
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
    } catch (const tarn::data::DataError& e) {
        QTextStream(stderr) << "tarn-bench: " << e.message() << Qt::endl;
        return 1;
    }
    return 0;
}
