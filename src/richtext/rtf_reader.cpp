/*
 * Fills a QTextDocument from a value that is either RTF or plain text, and gives the readable text
 * of such a value. The first characters decide which it is. RTF is parsed completely before the
 * document is touched; fill() then walks the paragraphs with one cursor, while the toQt()
 * overloads translate the formats. Both ways of filling switch undo off for the change and restore
 * the setting afterwards.
 */
#include "rtf.h"

#include "rtf_parser.h"

#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>

#include <utility>

using namespace Qt::StringLiterals;

namespace tarn::richtext {

namespace {

Qt::Alignment toQt(RtfAlignment alignment)
{
    switch (alignment) {
    case RtfAlignment::Center:
        return Qt::AlignHCenter;
    case RtfAlignment::Right:
        return Qt::AlignRight;
    case RtfAlignment::Justify:
        return Qt::AlignJustify;
    case RtfAlignment::Left:
        break;
    }
    return Qt::AlignLeft;
}

QTextCharFormat toQt(const RtfCharState& chars, const RtfContent& content)
{
    QTextCharFormat format;
    const auto font = content.fonts.find(chars.font < 0 ? content.defaultFont : chars.font);
    // Without a known, named font no family is set, and the document's default font applies.
    if (font != content.fonts.end() && !font->second.name.isEmpty())
        format.setFontFamilies({font->second.name});
    format.setFontPointSize(chars.halfPoints / 2.0);
    format.setFontWeight(chars.bold ? QFont::Bold : QFont::Normal);
    format.setFontItalic(chars.italic);
    format.setFontUnderline(chars.underline);
    format.setFontStrikeOut(chars.strike);
    // Entry 0 is the automatic colour, and it, like an index outside the table, gives an invalid
    // QColor. The callers then leave the property unset.
    const auto color = [&content](int index) {
        return index > 0 && index < static_cast<int>(content.colors.size()) ? content.colors[index] : QColor();
    };
    if (const QColor c = color(chars.color); c.isValid())
        format.setForeground(c);
    if (const QColor c = color(chars.highlight); c.isValid())
        format.setBackground(c);
    if (chars.vertical == 1)
        format.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
    else if (chars.vertical == 2)
        format.setVerticalAlignment(QTextCharFormat::AlignSubScript);
    return format;
}

QTextBlockFormat toQt(const RtfParagraphFormat& paragraph)
{
    QTextBlockFormat block;
    block.setAlignment(toQt(paragraph.alignment));
    const auto pixels = [](int twips) { return twips / kTwipsPerPixel; };
    if (paragraph.leftIndent)
        block.setLeftMargin(pixels(paragraph.leftIndent));
    if (paragraph.rightIndent)
        block.setRightMargin(pixels(paragraph.rightIndent));
    // The property for lists holds twips rather than pixels, so the value is written back without
    // rounding.
    if (paragraph.list == RtfList::None) {
        if (paragraph.firstIndent)
            block.setTextIndent(pixels(paragraph.firstIndent));
    } else {
        // The bullet hangs left of the text by itself; the first-line indent is kept to be written back.
        block.setProperty(kListFirstIndentProperty, paragraph.firstIndent);
    }
    if (paragraph.spaceBefore)
        block.setTopMargin(pixels(paragraph.spaceBefore));
    if (paragraph.spaceAfter)
        block.setBottomMargin(pixels(paragraph.spaceAfter));
    // A multiple is counted in 240ths of a line, so 360 gives 150 percent. Otherwise a positive
    // value is a minimum height and a negative one an exact height, while zero sets nothing.
    if (paragraph.lineSpacing > 0 && paragraph.lineMultiple)
        block.setLineHeight(paragraph.lineSpacing * 100.0 / 240.0, QTextBlockFormat::ProportionalHeight);
    else if (paragraph.lineSpacing > 0)
        block.setLineHeight(pixels(paragraph.lineSpacing), QTextBlockFormat::MinimumHeight);
    else if (paragraph.lineSpacing < 0)
        block.setLineHeight(pixels(-paragraph.lineSpacing), QTextBlockFormat::FixedHeight);
    return block;
}

QTextListFormat listFormat(RtfList list)
{
    QTextListFormat format;
    format.setStyle(list == RtfList::Decimal ? QTextListFormat::ListDecimal : QTextListFormat::ListDisc);
    format.setIndent(0); // the paragraph's own left indent places the text, as in RTF
    return format;
}

// Formats repeat a lot (every bold word toggles between two states); a short list saves rebuilding them.
class FormatCache
{
public:
    explicit FormatCache(const RtfContent& content) : m_content(content) {}

    QTextCharFormat get(const RtfCharState& chars)
    {
        for (const auto& [state, format] : m_formats) {
            if (state == chars)
                return format;
        }
        QTextCharFormat format = toQt(chars, m_content);
        // After 64 states new ones are built at each request and not stored, which bounds both the
        // memory and the linear search above.
        if (m_formats.size() < 64)
            m_formats.emplace_back(chars, format);
        return format;
    }

private:
    // Held by reference, so the content must outlive the cache.
    const RtfContent& m_content;
    std::vector<std::pair<RtfCharState, QTextCharFormat>> m_formats;
};

void fill(QTextDocument* document, const RtfContent& content)
{
    FormatCache formats(content);
    QTextCursor cursor(document);
    // One edit block: an editor showing the document lays it out once, not after every run.
    cursor.beginEditBlock();
    bool first = true;
    QTextList* list = nullptr; // the list the previous paragraph belongs to
    for (const RtfParagraph& paragraph : content.paragraphs) {
        const QTextBlockFormat block = toQt(paragraph.format);
        // The block's character format comes from its first run. An empty paragraph takes it from
        // its mark, which sets the height of the empty line.
        const QTextCharFormat mark =
            formats.get(paragraph.runs.empty() ? paragraph.mark : paragraph.runs.front().chars);
        // A cleared document still has one block. The first paragraph takes it over, since
        // inserting another would leave an empty line at the top.
        if (first) {
            cursor.setBlockFormat(block);
            cursor.setBlockCharFormat(mark);
            first = false;
        } else {
            cursor.insertBlock(block, mark);
        }
        // Neighbouring paragraphs of one list kind join the same QTextList, so their numbers run
        // on. A plain paragraph or a change of kind in between starts a new list, counted from 1.
        if (paragraph.format.list == RtfList::None)
            list = nullptr;
        else if (list && list->format().style() == listFormat(paragraph.format.list).style())
            list->add(cursor.block());
        else
            list = cursor.createList(listFormat(paragraph.format.list));
        for (const RtfRun& run : paragraph.runs)
            cursor.insertText(run.text, formats.get(run.chars));
    }
    cursor.endEditBlock();
}

} // namespace

// The match is exact and at the very start, so a value with a space before the brace is plain
// text.
bool isRtf(QStringView value)
{
    return value.startsWith(u"{\\rtf");
}

void readRtf(const QString& rtf, QTextDocument* document)
{
    if (!document)
        return;
    const RtfContent content = RtfParser().parse(rtf);
    // Filling is not a user's edit: keep it out of the undo history.
    const bool undo = document->isUndoRedoEnabled();
    // Switching undo off also clears the undo stack, so steps recorded for the old content cannot
    // be applied to the new.
    document->setUndoRedoEnabled(false);
    document->clear();
    fill(document, content);
    document->setUndoRedoEnabled(undo);
}

void setDocumentValue(QTextDocument* document, const QString& value)
{
    if (!document)
        return;
    if (isRtf(value)) {
        readRtf(value, document);
        return;
    }
    const bool undo = document->isUndoRedoEnabled();
    document->setUndoRedoEnabled(false);
    document->setPlainText(value);
    document->setUndoRedoEnabled(undo);
}

QString toPlainText(const QString& value)
{
    if (!isRtf(value))
        return value;
    // One parser a thread keeps its code-page tables and buffers from value to value.
    thread_local RtfParser parser;
    // Each thread has its own parser, so calls on different threads share no buffers.
    return parser.plainText(value);
}

} // namespace tarn::richtext
