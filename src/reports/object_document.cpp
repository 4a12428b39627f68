/*
 * Turns one report object into a laid-out text document and finds the heights at which that
 * document may be cut. buildObjectDocument prepares an empty document with device, font and
 * wrapping, fills it paragraph by paragraph for rich text or as one string for other kinds, and
 * sets the width last. Both ways send the text through expandPlaceholders and check the
 * substituted values for stored RTF. Positions and sizes are in layout units, one per dot of
 * layoutDevice(), so the results of lineBottoms can be used as page distances.
 */
#include "object_document.h"

#include "placeholder_text.h"
#include "report_units.h"
#include "rtf.h"

#include <QAbstractTextDocumentLayout>
#include <QImage>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextLayout>

using namespace Qt::StringLiterals;

namespace tarn::reports {
namespace {

std::shared_ptr<QTextDocument> emptyDocument(const ReportObject& object)
{
    auto document = std::make_shared<QTextDocument>();
    // Set before any text goes in: Qt takes font metrics from this device, so line breaks do not
    // depend on the screen or printer that shows the document later.
    document->documentLayout()->setPaintDevice(layoutDevice());
    document->setUndoRedoEnabled(false);
    // Qt's default margin would shift the text and take away part of the width given to it.
    document->setDocumentMargin(0);
    document->setDefaultFont(object.font.layoutFont());
    // Only the horizontal flags belong in a text option. This is a default: the paragraph
    // alignments set in fillRichText override it.
    QTextOption option(object.alignment & Qt::AlignHorizontal_Mask);
    // With wrapping on, a word wider than the object is broken inside the word instead of running
    // past the edge.
    option.setWrapMode(object.wordWrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    // Half an inch, as rich-edit controls place their default tab stops.
    option.setTabStopDistance(units::kPerInch / 2);
    document->setDefaultTextOption(option);
    return document;
}

// Stored rich text names Windows fonts in points; bring them to installed families and layout units.
// (The template's own formats are made that way already.)
bool normaliseFormat(QTextCharFormat& format)
{
    bool changed = false;
    const QStringList families = format.fontFamilies().toStringList();
    if (!families.isEmpty()) {
        // Only the first family counts; when it has to be replaced, the whole list shrinks to the
        // one installed family.
        const QString installed = installedFamily(families.first());
        if (installed != families.first()) {
            format.setFontFamilies({installed});
            changed = true;
        }
    }
    if (format.hasProperty(QTextFormat::FontPointSize)) {
        const qreal points = format.fontPointSize();
        // The point size is removed so that the format does not carry two sizes. With 10 units to
        // a point, 12 pt becomes 120 pixels; a tiny size still gives at least 1, as a pixel size
        // must be positive.
        format.clearProperty(QTextFormat::FontPointSize);
        format.setProperty(QTextFormat::FontPixelSize, qMax(1, qRound(units::fromPoints(points))));
        changed = true;
    }
    return changed;
}

// Collects the changes first and applies them afterwards, because setting formats can split or
// merge the fragments being iterated. The stored positions stay right, since a format change moves
// no characters.
void normaliseFonts(QTextDocument& document)
{
    struct Change
    {
        int from;
        int to;
        QTextCharFormat format;
    };
    QList<Change> changes;
    QList<std::pair<int, QTextCharFormat>> blockChanges;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        // The block's own character format is kept apart from its fragments. An empty paragraph
        // has no fragments and takes its line height from here.
        QTextCharFormat blockFormat = block.charFormat();
        if (normaliseFormat(blockFormat))
            blockChanges.append({block.position(), blockFormat});
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            QTextCharFormat format = fragment.charFormat();
            if (normaliseFormat(format))
                changes.append({fragment.position(), fragment.position() + fragment.length(), format});
        }
    }
    QTextCursor cursor(&document);
    // One edit block: the document is laid out once, not after every change.
    cursor.beginEditBlock();
    for (const Change& change : changes) {
        cursor.setPosition(change.from);
        cursor.setPosition(change.to, QTextCursor::KeepAnchor);
        // This replaces the whole format, which is why a full copy of the fragment's format was
        // stored: bold, colour and the rest survive.
        cursor.setCharFormat(change.format);
    }
    for (const auto& [position, format] : blockChanges) {
        cursor.setPosition(position);
        cursor.setBlockCharFormat(format);
    }
    cursor.endEditBlock();
}

// Only a substituted value is read as RTF; template text that looks like RTF is printed as it
// stands. RTF keeps its own formats, while a plain value takes the format of the run around it.
void insertValue(QTextCursor& cursor, const TextPiece& piece, const QTextCharFormat& format)
{
    if (piece.isValue && richtext::isRtf(piece.text)) {
        QTextDocument source;
        richtext::readRtf(piece.text, &source);
        // Must come before the fragment is made, as the fragment copies the formats it finds.
        normaliseFonts(source);
        cursor.insertFragment(QTextDocumentFragment(&source));
    } else {
        cursor.insertText(piece.text, format);
    }
}

void fillRichText(QTextDocument& document, const ReportObject& object, const PlaceholderContext& context,
                  QStringList* errors)
{
    QTextCursor cursor(&document);
    cursor.beginEditBlock();
    bool first = true;
    for (const ReportObject::Paragraph& paragraph : object.paragraphs) {
        QTextBlockFormat blockFormat;
        blockFormat.setAlignment(paragraph.alignment);
        // A new document already holds one empty block. The first paragraph reuses it; inserting a
        // block there would leave a blank line on top.
        if (first)
            cursor.setBlockFormat(blockFormat);
        else
            cursor.insertBlock(blockFormat);
        // Gives a paragraph without runs its line height.
        cursor.setBlockCharFormat(paragraph.markFont.charFormat());
        first = false;
        for (const ReportObject::Run& run : paragraph.runs) {
            const QTextCharFormat format = run.font.charFormat();
            for (const TextPiece& piece : expandPlaceholders(run.text, context, object.name, errors))
                insertValue(cursor, piece, format);
        }
    }
    cursor.endEditBlock();
}

void fillText(QTextDocument& document, const ReportObject& object, const PlaceholderContext& context,
              QStringList* errors)
{
    QString text;
    for (const TextPiece& piece : expandPlaceholders(object.text, context, object.name, errors)) {
        // A text object shows stored rich text as what it reads, not as its markup.
        text += piece.isValue && richtext::isRtf(piece.text) ? richtext::toPlainText(piece.text) : piece.text;
    }
    QTextCursor cursor(&document);
    // Empty text still leaves one block, and this keeps its line at the height of the object's
    // font.
    cursor.setBlockCharFormat(object.font.charFormat());
    cursor.insertText(text, object.font.charFormat());
}

} // namespace

std::shared_ptr<QTextDocument> buildObjectDocument(const ReportObject& object, qreal textWidth,
                                                   const PlaceholderContext& context, QStringList* errors)
{
    std::shared_ptr<QTextDocument> document = emptyDocument(object);
    if (object.kind == ObjectKind::RichText)
        fillRichText(*document, object, context, errors);
    else
        fillText(*document, object, context, errors);
    // Qt takes a text width of -1 as unlimited, so zero and negative widths are raised to 1.
    document->setTextWidth(qMax<qreal>(1, textWidth));
    return document;
}

QList<qreal> lineBottoms(const QTextDocument& document)
{
    QList<qreal> bottoms;
    QAbstractTextDocumentLayout* layout = document.documentLayout();
    layout->documentSize(); // lays the document out if it is not yet
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const QTextLayout* textLayout = block.layout();
        if (!textLayout)
            continue;
        // Line positions are relative to their block, so the block's top is added. A block at 100
        // with lines at 0 and 140, each 140 high, gives 240 and 380.
        const qreal top = layout->blockBoundingRect(block).top();
        for (int i = 0; i < textLayout->lineCount(); ++i) {
            const QTextLine line = textLayout->lineAt(i);
            bottoms.append(top + line.y() + line.height());
        }
    }
    // Blocks standing side by side, such as table cells, give their bottoms out of order.
    std::sort(bottoms.begin(), bottoms.end());
    return bottoms;
}

QPaintDevice* layoutDevice()
{
    // Static because document layouts keep the bare pointer: the device has to outlive them.
    // Images state resolution per metre, so 720 dots per inch become 28346.
    static QImage device = [] {
        QImage image(1, 1, QImage::Format_ARGB32_Premultiplied);
        const int dotsPerMeter = qRound(units::kPerInch / 0.0254);
        image.setDotsPerMeterX(dotsPerMeter);
        image.setDotsPerMeterY(dotsPerMeter);
        return image;
    }();
    return &device;
}

} // namespace tarn::reports
