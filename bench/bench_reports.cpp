// Preparing the Task register report and writing it as PDF, with a long (~50 KB) RTF description.
#include "memory_data_set.h"
#include "report.h"
#include "report_kind.h"
#include "report_output.h"

#include <QDateTime>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;

namespace {

// A service description as a rich edit stores it: code page 1250 escapes, bold and coloured words.
QString longDescriptionRtf()
{
    // Raw strings keep the backslashes for the RTF reader; \'b3 is byte B3, "ł" in code page 1250.
    const QStringList sentences = {
        uR"(Pompa obiegowa w kot\'b3owni {\b nie uruchamia si\'ea} po zaniku zasilania. )"_s,
        uR"(Sprawdzono zabezpieczenia i \cf1 wymieniono kondensator rozruchowy\cf0 . )"_s,
        uR"(Zalecany przegl\'b9d {\i co p\'f3\'b3 roku}; koszt cz\'ea\'9cci: 240 z\'b3. )"_s,
    };
    // The colour table opens with an empty entry, the automatic colour 0, so \cf1 is the red one.
    QString rtf = uR"({\rtf1\ansi\ansicpg1250\deff0{\fonttbl{\f0\fnil\fcharset238 Tahoma;}}
{\colortbl ;\red255\green0\blue0;}\viewkind4\uc1\pard\f0\fs16 )"_s;
    // The size is checked before each sentence, so the text ends just past 51,200 characters.
    for (int i = 0; rtf.size() < 50 * 1024; ++i) {
        rtf += sentences.at(i % sentences.size());
        // Four sentences to a paragraph against a cycle of three: the breaks at i = 3, 7 and 11
        // follow sentences 0, 1 and 2 in turn.
        if (i % 4 == 3)
            rtf += u"\\par\r\n"_s;
    }
    return rtf + u"\\par\r\n}\r\n"_s;
}

void BM_ReportTaskRegisterPdf(benchmark::State& state)
{
    tarn::reports::MemoryDataSet task;
    task.setValue(u"lp"_s, 1042);
    task.setValue(u"nazwa_klienta"_s, u"Hydro-Tech Sp. z o.o."_s);
    task.setValue(u"temat"_s, u"Awaria pompy obiegowej"_s);
    task.setValue(u"odpowiedzialny"_s, u"Kowalski Jan"_s);
    task.setValue(u"notatka"_s, longDescriptionRtf());
    task.setValue(u"realizacja"_s, u"Wymieniono kondensator."_s);
    const QTemporaryDir dir;
    const QString path = dir.filePath(u"rejestr.pdf"_s);
    // The report is given the address of task, which is declared earlier and so destroyed later.
    tarn::reports::Report report(tarn::reports::builtInTemplate(tarn::reports::ReportKind::TaskRegister));
    report.setDataSet(u"frxDBDataset1"_s, &task);

    for (auto _ : state) {
        // Each round writes to the same path, so the directory never holds more than one report.
        const QString error = tarn::reports::renderToPdf(report, path);
        if (!error.isEmpty()) {
            // After SkipWithError the loop has to be left by hand.
            state.SkipWithError(qPrintable(error));
            break;
        }
    }
    state.counters["pages"] = report.pageCount();
}
BENCHMARK(BM_ReportTaskRegisterPdf)->Unit(benchmark::kMillisecond);

} // namespace
