#pragma once

#include "prepared_page.h"

class QPainter;

namespace tarn::reports {

/// Paints a prepared page. The painter's coordinates are layout units from the paper's top-left
/// corner; `devicePerUnit` scales them to the device (e.g. resolution / 720).
void paintPage(QPainter& painter, const PreparedPage& page, qreal devicePerUnit);

} // namespace tarn::reports
