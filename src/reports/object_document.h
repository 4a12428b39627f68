#pragma once

#include "placeholder_context.h"
#include "report_object.h"

#include <QList>
#include <QStringList>
#include <memory>

class QPaintDevice;
class QTextDocument;

namespace tarn::reports {

/// The content of an object as a text document laid out in layout units at the given text width,
/// its placeholders filled. Errors of the placeholders are appended to *errors.
std::shared_ptr<QTextDocument> buildObjectDocument(const ReportObject& object, qreal textWidth,
                                                   const PlaceholderContext& context, QStringList* errors);

/// The bottom of every line of the document, from the top down: the places where its content may be
/// cut without cutting a line.
QList<qreal> lineBottoms(const QTextDocument& document);

/// The device documents are laid out for: 720 dots per inch, one dot per layout unit.
QPaintDevice* layoutDevice();

} // namespace tarn::reports
