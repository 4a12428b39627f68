// libFuzzer target for the RTF reader: any bytes, read as Latin-1 text, must neither crash nor leak,
// the plain-text reading must agree with the document, and what the writer makes of the document
// must read back to the same text.
#include "rtf.h"

#include <QGuiApplication>
#include <QTextDocument>

#include <cstdint>
#include <cstdlib>
#include <memory>

using namespace Qt::StringLiterals;

namespace {
int g_argc = 1;
char g_name[] = "fuzz_rtf_reader";
char* g_argv[] = {g_name, nullptr};
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // QTextDocument needs the font database of a GUI application.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(g_argc, g_argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString input = QString::fromLatin1(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    // Half the inputs get the RTF signature, so the plain-text reading takes the RTF path too.
    const QString value = (size % 2) ? u"{\\rtf1"_s + input : input;

    QTextDocument document;
    tarn::richtext::readRtf(value, &document);
    if (tarn::richtext::isRtf(value) && tarn::richtext::toPlainText(value) != document.toPlainText())
        std::abort();

    QTextDocument copy;
    tarn::richtext::readRtf(tarn::richtext::writeRtf(document), &copy);
    if (copy.toPlainText() != document.toPlainText())
        std::abort();
    return 0;
}
