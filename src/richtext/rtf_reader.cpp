#include "rtf.h"

#include "rtf_parser.h"

#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>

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
    if (font != content.fonts.end() && !font->second.name.isEmpty())
        format.setFontFamilies({font->second.name});
    format.setFontPointSize(chars.halfPoints / 2.0);
    format.setFontWeight(chars.bold ? QFont::Bold : QFont::Normal);
    format.setFontItalic(chars.italic);
    format.setFontUnderline(chars.underline);
    format.setFontStrikeOut(chars.strike);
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
        if (m_formats.size() < 64)
            m_formats.emplace_back(chars, format);
        return format;
    }

private:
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
    for (const RtfParagraph& paragraph : content.paragraphs) {
        QTextBlockFormat block;
        block.setAlignment(toQt(paragraph.alignment));
        const QTextCharFormat mark =
            formats.get(paragraph.runs.empty() ? paragraph.mark : paragraph.runs.front().chars);
        if (first) {
            cursor.setBlockFormat(block);
            cursor.setBlockCharFormat(mark);
            first = false;
        } else {
            cursor.insertBlock(block, mark);
        }
        for (const RtfRun& run : paragraph.runs)
            cursor.insertText(run.text, formats.get(run.chars));
    }
    cursor.endEditBlock();
}

} // namespace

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
    const RtfContent content = RtfParser().parse(value);
    QString text;
    for (const RtfParagraph& paragraph : content.paragraphs) {
        if (&paragraph != &content.paragraphs.front())
            text.append(u'\n');
        for (const RtfRun& run : paragraph.runs)
            text.append(run.text);
    }
    // The same readable form as QTextDocument::toPlainText().
    for (QChar& ch : text) {
        if (ch == QChar::LineSeparator || ch == QChar::ParagraphSeparator)
            ch = u'\n';
        else if (ch == QChar::Nbsp)
            ch = u' ';
    }
    return text;
}

} // namespace tarn::richtext
