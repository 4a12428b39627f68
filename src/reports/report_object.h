#pragma once

#include "template_font.h"

#include <QColor>
#include <QList>
#include <QRectF>
#include <QString>

namespace tarn::reports {

enum class ObjectKind { Text, SystemText, RichText };

/// How an object's height follows its content.
enum class StretchMode {
    None,          ///< the stored height; content that does not fit is cut at a whole line
    ActualHeight,  ///< the height of the content
    MaximumHeight, ///< down to the bottom of its band (and at least its content)
};

/// One object of a template: a text, a system text or a rich text, placed in millimetres from the
/// top-left corner of its band (or of the printable area for objects lying on the page).
struct ReportObject
{
    struct Frame
    {
        bool left = false;
        bool top = false;
        bool right = false;
        bool bottom = false;
        QColor color = Qt::black;
        qreal widthPt = 0.75; ///< one pixel of the reference engine

        bool any() const { return left || top || right || bottom; }
    };

    struct Run
    {
        QString text;
        TemplateFont font;
    };

    /// A paragraph of a rich-text object; the paragraph mark carries its own font, which sets the
    /// height of an empty paragraph.
    struct Paragraph
    {
        Qt::Alignment alignment = Qt::AlignLeft;
        QList<Run> runs;
        TemplateFont markFont;
    };

    QString name;
    ObjectKind kind = ObjectKind::Text;
    QRectF geometryMm;
    /// Placed in the middle of its band or page, whatever the stored left position.
    bool centred = false;
    QString text;                ///< text and system-text objects
    QList<Paragraph> paragraphs; ///< rich-text objects
    TemplateFont font;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignTop;
    bool wordWrap = true;
    StretchMode stretch = StretchMode::None;
    Frame frame;
    QColor fill; ///< invalid: transparent
    /// Printed at its stored position on every page, outside the flow (dates, page numbers).
    bool everyPage = false;
    /// Inner gaps in 1/96 inch.
    qreal gapX = 2;
    qreal gapY = 1;
};

} // namespace tarn::reports
