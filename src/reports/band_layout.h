#pragma once

#include "laid_band.h"
#include "placeholder_context.h"
#include "report_object.h"

#include <QList>
#include <QStringList>

namespace tarn::reports {

/// Fills and stretches a band's objects. An object that grows or shrinks moves the objects below it
/// by as much; the band grows to hold them all and never gets lower than designHeight.
/// `containerWidth` is the width centred objects are placed in. Lengths in layout units.
LaidBand layoutBand(const QList<const ReportObject*>& objects, qreal designHeight, qreal containerWidth,
                    const PlaceholderContext& context, QStringList* errors);

} // namespace tarn::reports
