#pragma once

#include <QColor>
#include <QString>
#include <QTextFormat>

#include <map>
#include <vector>

namespace tarn::richtext {

/// Character properties of RTF text, as indexes into the document's tables.
struct RtfCharState
{
    int font = -1;       // -1: the document's default font (\deff)
    int halfPoints = 24; // \fs, RTF's default 12 pt
    int color = 0;       // \cf; 0 is the automatic colour
    int highlight = 0;   // \highlight or \cb; 0 is none
    int vertical = 0;    // 1 superscript, 2 subscript
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    bool hidden = false; // \v: text the reader leaves out

    bool operator==(const RtfCharState&) const = default;
};

enum class RtfAlignment { Left, Center, Right, Justify };

struct RtfRun
{
    QString text;
    RtfCharState chars;
};

enum class RtfList { None, Bullet, Decimal };

/// Paragraph properties; distances in twips, as RTF gives them.
struct RtfParagraphFormat
{
    RtfAlignment alignment = RtfAlignment::Left;
    int leftIndent = 0;           // \li
    int rightIndent = 0;          // \ri
    int firstIndent = 0;          // \fi, relative to the left indent
    int spaceBefore = 0;          // \sb
    int spaceAfter = 0;           // \sa
    int lineSpacing = 0;          // \sl: 0 single; with lineMultiple 240ths of a line, else at least (> 0) or
                                  // exactly (< 0) that many twips
    bool lineMultiple = false;    // \slmult1
    RtfList list = RtfList::None; // from the paragraph's {\*\pn ...} numbering

    bool operator==(const RtfParagraphFormat&) const = default;
};

struct RtfParagraph
{
    RtfParagraphFormat format;
    RtfCharState mark; // the format at the paragraph mark, which sets an empty line's height
    std::vector<RtfRun> runs;
};

struct RtfFont
{
    QString name;
    int codePage = 0; // 0: the document's \ansicpg
};

/// The document's block distances are pixels at 96 dots per inch, as the editors lay text out.
inline constexpr double kTwipsPerPixel = 15.0;
/// Block property of a list paragraph: its RTF first-line indent (how far the bullet hangs), in twips,
/// which the document does not use for drawing but the writer gives back.
inline constexpr int kListFirstIndentProperty = QTextFormat::UserProperty + 1;

/// What the reader keeps of an RTF document: its paragraphs and the tables their runs refer to.
struct RtfContent
{
    std::vector<RtfParagraph> paragraphs;
    std::map<int, RtfFont> fonts;
    std::vector<QColor> colors; // invalid entries are the automatic colour
    int defaultFont = 0;
};

} // namespace tarn::richtext
