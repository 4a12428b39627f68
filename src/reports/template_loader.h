#pragma once

#include "report_template.h"

#include <QByteArray>
#include <QString>
#include <optional>

namespace tarn::reports {

/// Reads a template from its JSON form (positions in millimetres, font sizes in points).
/// On failure returns nothing and puts the reason into *error.
std::optional<ReportTemplate> parseTemplate(const QByteArray& json, QString* error = nullptr);

} // namespace tarn::reports
