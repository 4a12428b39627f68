#pragma once

#include "report_object.h"

#include <QList>
#include <QPointF>
#include <QRectF>
#include <memory>

class QTextDocument;

namespace tarn::reports {

/// A band (or the objects lying on a page) after its objects have been filled and stretched.
/// All lengths in layout units, from the band's top-left corner.
struct LaidBand
{
    struct Object
    {
        const ReportObject* source = nullptr;
        QRectF rect;
        std::shared_ptr<QTextDocument> document;
        /// Where the document's origin lies, from the object's top-left corner (gaps, vertical alignment).
        QPointF documentOffset;
        /// From the object's top: 0 and the bottom of every line; the content may be cut there.
        QList<qreal> breaks;
        qreal contentBottom = 0; ///< from the object's top

        /// The lowest break at or above the given height (from the object's top).
        qreal breakAtOrAbove(qreal height) const;
    };

    qreal height = 0;
    QList<Object> objects;
};

} // namespace tarn::reports
