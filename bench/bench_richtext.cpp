// Reading and writing the RTF of a long service description (~50 KB, as rich edits store it).
#include "rtf.h"

#include <QTextDocument>

#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;

namespace {

// Polish sentences in code page 1250 escapes, with bold words and coloured phrases, like WordPad writes.
const QString& descriptionRtf()
{
    // Built on the first call and shared by the three cases, so they work on identical text.
    static const QString rtf = [] {
        const QStringList sentences = {
            uR"(Klient zg\'b3asza, \'bfe drukarka w pokoju {\b nr 12} nie pobiera papieru. )"_s,
            uR"(Wymieniono rolk\'ea pobieraj\'b9c\'b9 i \cf1 oczyszczono \'9ccie\'bfk\'ea papieru\cf0 . )"_s,
            uR"(Zaleca si\'ea przegl\'b9d {\b\i co p\'f3\'b3 roku}; koszt cz\'ea\'9cci: 120 z\'b3. )"_s,
            uR"(\'a3\'f3d\'9f, ul. \'8cwi\'eatokrzyska 5 \endash  termin realizacji \cf2 pi\'b9tek\cf0 . )"_s,
        };
        // Colour 0 is the empty automatic entry, which makes \cf1 red and \cf2 green.
        QString out = uR"({\rtf1\ansi\ansicpg1250\deff0\nouicompat\deflang1045{\fonttbl{\f0\fnil\fcharset238 Tahoma;}
{\f1\fswiss\fcharset238 Arial;}}
{\colortbl ;\red255\green0\blue0;\red0\green128\blue0;}
{\*\generator Riched20 10.0.19041}\viewkind4\uc1 
\pard\qc\b\f1\fs24 Opis zlecenia\b0\f0\fs16\par
\pard )"_s;
        // Five sentences to a paragraph against a cycle of four: the breaks at i = 4, 9, 14 and 19
        // follow sentences 0, 1, 2 and 3.
        for (int i = 0; out.size() < 50 * 1024; ++i) {
            out += sentences.at(i % sentences.size());
            if (i % 5 == 4)
                out += u"\\par\r\n"_s;
        }
        out += u"\\par\r\n}\r\n"_s;
        return out;
    }();
    return rtf;
}

void BM_RtfRead(benchmark::State& state)
{
    // Fetched before the loop, so building the text is not timed whichever case runs first.
    const QString& rtf = descriptionRtf();
    for (auto _ : state) {
        // A new document each round keeps earlier text out of the result; creating and destroying
        // it is part of the time.
        QTextDocument document;
        tarn::richtext::readRtf(rtf, &document);
        benchmark::DoNotOptimize(document.characterCount());
    }
    // The RTF is pure ASCII, with Polish letters as escapes, so its character count equals its
    // byte count.
    state.SetBytesProcessed(state.iterations() * rtf.size());
}
BENCHMARK(BM_RtfRead)->Unit(benchmark::kMillisecond);

void BM_RtfWrite(benchmark::State& state)
{
    QTextDocument document;
    // Parsed once, outside the loop: only the writing is timed.
    tarn::richtext::readRtf(descriptionRtf(), &document);
    qsizetype written = 0;
    for (auto _ : state) {
        const QString rtf = tarn::richtext::writeRtf(document);
        written = rtf.size();
        benchmark::DoNotOptimize(rtf.constData());
    }
    // The rate is based on the length of the RTF written, not of the source the document was read
    // from.
    state.SetBytesProcessed(state.iterations() * written);
}
BENCHMARK(BM_RtfWrite)->Unit(benchmark::kMillisecond);

// The grid and the reports need only the text; this path builds no document.
void BM_RtfToPlainText(benchmark::State& state)
{
    const QString& rtf = descriptionRtf();
    for (auto _ : state)
        benchmark::DoNotOptimize(tarn::richtext::toPlainText(rtf).size());
    // Counts the RTF read, not the shorter plain text, so the rate compares directly with
    // BM_RtfRead.
    state.SetBytesProcessed(state.iterations() * rtf.size());
}
BENCHMARK(BM_RtfToPlainText)->Unit(benchmark::kMillisecond);

} // namespace
