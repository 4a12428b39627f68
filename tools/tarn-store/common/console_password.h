#pragma once

#include <QString>

namespace tarn::storetool {

/// Reads one line from standard input; when it is a terminal, shows the prompt and hides the
/// typing, so a password need not appear on the command line or in the shell's history.
QString readPasswordLine(const QString& prompt);

} // namespace tarn::storetool
