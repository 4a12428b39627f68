#include "bench_peak_memory.h"
#include "bench_stores.h"

#include "data_error.h"

#include <QTextStream>
#include <benchmark/benchmark.h>
#include <cstring>

#ifdef TARN_BENCH_GUI
#include <QApplication>
#else
#include <QCoreApplication>
#endif

int main(int argc, char** argv)
{
#ifdef TARN_BENCH_GUI
    // The rich-text and report benchmarks lay out documents: they need fonts, not a screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
#else
    QCoreApplication app(argc, argv);
#endif
    try {
        if (argc >= 2 && std::strcmp(argv[1], "--peak-memory") == 0)
            return tarn::bench::reportPeakMemory(argc >= 3 ? std::atoi(argv[2]) : 0);

        benchmark::Initialize(&argc, argv);
        if (benchmark::ReportUnrecognizedArguments(argc, argv))
            return 1;
        tarn::bench::prepareStores(benchmark::GetBenchmarkFilter());
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
    } catch (const tarn::data::DataError& e) {
        QTextStream(stderr) << "tarn-bench: " << e.message() << Qt::endl;
        return 1;
    }
    return 0;
}
