#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringDecoder>

#include <map>
#include <memory>

namespace tarn::richtext {

/// Decodes \'xx bytes of RTF in a Windows code page. Single-byte pages are turned into a 128-entry
/// table on first use, so the converter is opened once per page and not per escape.
class CodePageDecoder
{
public:
    QString decode(QByteArrayView bytes, int codePage);

private:
    struct Page
    {
        bool doubleByte = false;
        QString high;           // characters of bytes 0x80-0xFF for single-byte pages
        QStringDecoder decoder; // converter of double-byte pages
    };
    Page& page(int codePage);

    std::map<int, std::unique_ptr<Page>> m_pages;
};

} // namespace tarn::richtext
