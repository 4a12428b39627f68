/*
 * Builds a small RTF document from lines of label and text, fixed header first. Every character
 * passes through one escaper, so the result is pure ASCII whatever letters come in.
 */
#include "rich_edit_rtf.h"

#include "code_pages.h"

using namespace Qt::StringLiterals;

namespace tarn::storetool {

namespace {

void appendEscaped(QString& out, const QString& text)
{
    for (const QChar qc : text) {
        const char16_t c = qc.unicode();
        if (c == u'\\' || c == u'{' || c == u'}') {
            out += u'\\';
            out += qc;
        } else if (c == u'\t') {
            out += u"\\tab "_s;
        } else if (c < 0x80) {
            out += qc;
        } else if (const int b = tarn::richtext::unicodeToCp1250(c); b >= 0) {
            // "ą" is 0xB9 in code page 1250 and goes out as \'b9.
            out += u"\\'"_s + QString::number(b, 16);
        } else {
            out += u"\\u%1?"_s.arg(qint16(c));
        }
    }
}

} // namespace

QString richEditRtf(const QList<RtfLine>& lines)
{
    QString out = u"{\\rtf1\\ansi\\ansicpg1250\\deff0\\deflang1045{\\fonttbl{\\f0\\fnil\\fcharset238 Tahoma;}}\r\n"
                  u"\\viewkind4\\uc1\\pard\\f0\\fs16 "_s;
    for (const RtfLine& line : lines) {
        if (!line.bold.isEmpty()) {
            out += u"\\b "_s;
            appendEscaped(out, line.bold);
            out += u"\\b0 "_s;
        }
        appendEscaped(out, line.text);
        out += u"\\par\r\n"_s;
    }
    out += u"}\r\n"_s;
    return out;
}

} // namespace tarn::storetool
