#pragma once

#include "code_page_decoder.h"
#include "rtf_content.h"
#include "rtf_control_words.h"
#include "rtf_tokenizer.h"

#include <QByteArray>

#include <vector>

namespace tarn::richtext {

/// Reads RTF into paragraphs of formatted runs. Any input is accepted: unknown words are ignored,
/// missing braces close at the end, and groups nested deeper than a fixed limit share one state,
/// so the stack of group states stays small and nothing recurses. One parser may read many documents;
/// each starts from a clean state.
class RtfParser
{
public:
    RtfContent parse(QStringView rtf);
    /// Only the readable text, paragraphs on lines of their own, as a document filled by parse()
    /// gives it, without building the formatted runs: what an export of thousands of values needs.
    QString plainText(QStringView rtf);

    static constexpr int kMaxDepth = 256;

private:
    enum class Destination : unsigned char { Text, Skip, FontTable, ColorTable, Numbering };

    struct Group
    {
        RtfCharState chars;
        RtfParagraphFormat paragraph;
        int unicodeSkip = 1; // \ucN: fallback characters after each \uN
        Destination destination = Destination::Text;
    };

    Group& group() { return m_groups.back(); }
    void read(QStringView rtf);
    void openGroup();
    void closeGroup();
    void controlWord(const RtfToken& token);
    void formatWord(RtfWord word, const RtfToken& token);
    void numberingWord(RtfWord word);
    void controlSymbol(char16_t symbol);
    void hexByte(unsigned char byte);
    void flushBytes();
    void text(QStringView text);
    void deliver(QStringView text);
    void appendRun(QStringView text);
    void paragraph();
    int codePage() const;
    void commitFont();
    void commitColor();

    bool m_plainOnly = false; // plainText(): text goes to m_plain, paragraphs are not kept
    QString m_plain;          // its first m_plainSize characters are the text so far
    qsizetype m_plainSize = 0;

    std::vector<Group> m_groups;
    int m_overflowDepth = 0;
    RtfContent m_content;
    bool m_paragraphPending = false;
    int m_ansiCodePage = 1250; // the office's system code page, for RTF that names none
    bool m_ignorable = false;  // \* seen: the next destination may be skipped
    int m_skipCount = 0;       // fallback characters still to skip after \uN

    QByteArray m_bytes; // \'xx bytes not yet decoded, so double-byte pairs stay together
    int m_bytesCodePage = 0;
    QString m_decoded; // reused for every run of \'xx bytes
    CodePageDecoder m_decoder;

    bool m_fontOpen = false; // a font table entry is being read
    int m_fontIndex = 0;
    int m_fontCharsetPage = 0;
    int m_fontCodePage = 0;
    QString m_fontName;

    int m_red = 0, m_green = 0, m_blue = 0;
    bool m_colorSet = false;
};

} // namespace tarn::richtext
