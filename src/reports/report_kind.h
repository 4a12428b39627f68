#pragma once

#include "report_template.h"

namespace tarn::reports {

/// The windows that print, each with its own template.
enum class ReportKind { Offers, Clients, TaskRegister, Realisation };

/// The window's template from the program's resources.
ReportTemplate builtInTemplate(ReportKind kind);

} // namespace tarn::reports
