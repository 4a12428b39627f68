#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringDecoder>

#include <cstddef>
#include <memory>
#include <vector>

namespace tarn::richtext {

/// Decodes \'xx bytes of RTF in a Windows code page. Single-byte pages are turned into a 128-entry
/// table on first use, so the converter is opened once per page and not per escape. Only the pages
/// used last are kept: a document may name any number of code pages.
class CodePageDecoder
{
public:
    QString decode(QByteArrayView bytes, int codePage);
    /// Appends the decoded bytes to `out`, which keeps its room between calls.
    void decodeAppend(QByteArrayView bytes, int codePage, QString& out);

    /// Pages kept at most; a document uses one or two, rarely more than a handful.
    static constexpr std::size_t kMaxPages = 8;
    std::size_t cachedPages() const { return m_pages.size(); }

private:
    struct Page
    {
        int codePage = 0;
        bool doubleByte = false;
        QString high;           // characters of bytes 0x80-0xFF for single-byte pages
        QStringDecoder decoder; // converter of double-byte pages
    };
    Page& page(int codePage);
    static std::unique_ptr<Page> makePage(int codePage);

    std::vector<std::unique_ptr<Page>> m_pages; // the most recently used first
};

} // namespace tarn::richtext
