#pragma once

#include "report_object.h"

#include <QColor>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <memory>

class QTextDocument;

namespace tarn::reports {

/// One object (or the part of one that fell on this page) as it is printed, in layout units from the
/// paper's top-left corner.
struct PageItem
{
    QString objectName;
    QRectF rect; ///< frame and fill
    QRectF clip; ///< the part of the content shown: whole lines only
    std::shared_ptr<const QTextDocument> document;
    QPointF documentOrigin;
    ReportObject::Frame frame;
    QColor fill;
};

} // namespace tarn::reports
