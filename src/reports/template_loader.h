#pragma once

#include "report_template.h"

#include <QByteArray>
#include <QString>
#include <optional>

namespace tarn::reports {

/// Reads a template from its JSON form (positions in millimetres, font sizes in points). Unknown
/// keys and values of the wrong kind are refused. On failure returns nothing and puts the reason,
/// naming the template and the key, into *error.
std::optional<ReportTemplate> parseTemplate(const QByteArray& json, const QString& templateName,
                                            QString* error = nullptr);

} // namespace tarn::reports
