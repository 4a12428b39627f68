#pragma once

#include <QStringView>

namespace tarn::richtext {

/// What the reader does with a control word.
enum class RtfWord : unsigned char {
    Unknown,
    Skip, // a destination whose content is not text (pictures, objects, field codes, …)
    FontTable,
    ColorTable,
    Ansi,
    Mac,
    Pc,
    Pca,
    AnsiCodePage,
    DefaultFont,
    Font,
    FontCharset,
    FontCodePage,
    FontSize,
    Bold,
    Italic,
    Underline,
    UnderlineNone,
    Strike,
    Color,
    Highlight,
    Superscript,
    Subscript,
    NoSuperSub,
    Hidden,
    Plain,
    Paragraph,
    ParagraphDefaults,
    AlignLeft,
    AlignCenter,
    AlignRight,
    AlignJustify,
    LeftIndent,
    RightIndent,
    FirstIndent,
    SpaceBefore,
    SpaceAfter,
    LineSpacing,
    LineMultiple,
    Numbering,       // \pn: the destination describing a paragraph's bullet or number
    NumberingBullet, // \pnlvlblt
    NumberingBody,   // \pnlvlbody and the outline levels \pnlvlN
    NumberingNone,   // \pnlvlcont: a paragraph continuing an item, without its own bullet
    Character,       // a word that stands for one character (\tab, \line, \emdash, …)
    UnicodeSkip,
    Unicode,
    Red,
    Green,
    Blue,
};

struct RtfWordInfo
{
    RtfWord word = RtfWord::Unknown;
    char16_t character = 0;
};

RtfWordInfo lookupControlWord(QStringView name);

} // namespace tarn::richtext
