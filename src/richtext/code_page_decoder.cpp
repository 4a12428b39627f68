/*
 * Turns bytes of a Windows code page into UTF-16 text. Both decode calls fetch an entry through
 * page(), which builds it with makePage() on a miss and keeps the entries in order of use.
 * Double-byte pages run the bytes through a converter, while the others look up one character per
 * byte in a table. Decoding reorders the shared cache, so one object must not serve two threads at
 * once.
 */
#include "code_page_decoder.h"

#include "code_pages.h"

#include <QByteArray>
#include <QByteArrayList>

#include <algorithm>

namespace tarn::richtext {

namespace {

// Converter names to try for a Windows code page; ICU knows most of them under one of these.
QStringDecoder openDecoder(int codePage)
{
    const QByteArray n = QByteArray::number(codePage);
    QByteArrayList names;
    switch (codePage) {
    case 932:
        names << "Shift_JIS";
        break;
    case 936:
        names << "GBK";
        break;
    case 949:
        names << "windows-949"
              << "EUC-KR";
        break;
    case 950:
        names << "Big5";
        break;
    case 10000:
        names << "macintosh";
        break;
    case 65001:
        names << "UTF-8";
        break;
    default:
        break;
    }
    names << "windows-" + n << "cp" + n << "IBM" + n;
    for (const QByteArray& name : names) {
        // Stateless means nothing carries over between decode() calls, so both bytes of a
        // character have to arrive in the same call.
        QStringDecoder d(name.constData(), QStringDecoder::Flag::Stateless);
        if (d.isValid())
            return d;
    }
    return {};
}

} // namespace

CodePageDecoder::Page& CodePageDecoder::page(int codePage)
{
    const auto it =
        std::find_if(m_pages.begin(), m_pages.end(), [codePage](const auto& p) { return p->codePage == codePage; });
    // In an empty cache begin() equals end(), and the second test keeps that from passing as a
    // hit.
    if (it == m_pages.begin() && it != m_pages.end())
        return **it;
    std::unique_ptr<Page> found;
    if (it != m_pages.end()) {
        // Taking the entry out first leaves erase() a null pointer; otherwise it would destroy the
        // page.
        found = std::move(*it);
        m_pages.erase(it);
    } else {
        found = makePage(codePage);
        if (m_pages.size() >= kMaxPages)
            m_pages.pop_back(); // the one used longest ago
    }
    m_pages.insert(m_pages.begin(), std::move(found));
    return *m_pages.front();
}

std::unique_ptr<CodePageDecoder::Page> CodePageDecoder::makePage(int codePage)
{
    auto page = std::make_unique<Page>();
    Page& p = *page;
    p.codePage = codePage;
    p.doubleByte = isDoubleByteCodePage(codePage);
    QStringDecoder decoder = codePage == 1250 || codePage == 1252 ? QStringDecoder() : openDecoder(codePage);
    // A double-byte page without a converter falls through and is read byte by byte.
    if (p.doubleByte && decoder.isValid()) {
        p.decoder = std::move(decoder);
        return page;
    }
    p.doubleByte = false;
    p.high.resize(128);
    for (int b = 0x80; b < 0x100; ++b) {
        char16_t ch = 0;
        if (codePage == 1250) {
            ch = cp1250ToUnicode(static_cast<unsigned char>(b));
        } else if (decoder.isValid()) {
            const char byte = static_cast<char>(b);
            const QString s = decoder.decode(QByteArrayView(&byte, 1));
            ch = s.size() == 1 ? s.at(0).unicode() : char16_t(0xFFFD);
        } else {
            // An unknown page reads as Western rather than dropping the letters.
            ch = cp1252ToUnicode(static_cast<unsigned char>(b));
        }
        // Byte 0xE9 lands at index 0xE9 - 0x80 = 105, the same offset decodeAppend() subtracts.
        p.high[b - 0x80] = QChar(ch);
    }
    return page;
}

QString CodePageDecoder::decode(QByteArrayView bytes, int codePage)
{
    QString out;
    decodeAppend(bytes, codePage, out);
    return out;
}

void CodePageDecoder::decodeAppend(QByteArrayView bytes, int codePage, QString& out)
{
    Page& p = page(codePage);
    if (p.doubleByte) {
        out.append(p.decoder.decode(bytes));
        return;
    }
    // Each byte gives exactly one QChar here, so a single resize makes all the room and the text
    // already in out stays in front.
    const qsizetype start = out.size();
    out.resize(start + bytes.size());
    QChar* to = out.data() + start;
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        *to++ = b < 0x80 ? QChar(char16_t(b)) : p.high.at(b - 0x80);
    }
}

} // namespace tarn::richtext
