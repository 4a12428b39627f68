#pragma once

#include <QColor>
#include <QString>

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

struct RtfParagraph
{
    RtfAlignment alignment = RtfAlignment::Left;
    RtfCharState mark; // the format at the paragraph mark, which sets an empty line's height
    std::vector<RtfRun> runs;
};

struct RtfFont
{
    QString name;
    int codePage = 0; // 0: the document's \ansicpg
};

/// What the reader keeps of an RTF document: its paragraphs and the tables their runs refer to.
struct RtfContent
{
    std::vector<RtfParagraph> paragraphs;
    std::map<int, RtfFont> fonts;
    std::vector<QColor> colors; // invalid entries are the automatic colour
    int defaultFont = 0;
};

} // namespace tarn::richtext
