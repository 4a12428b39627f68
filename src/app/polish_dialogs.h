#pragma once

namespace tarn::app {

/// Loads Qt's own Polish translations, so the print, page-setup and file dialogs speak Polish like
/// the windows. False when they are not installed; the dialogs then stay in English.
bool installPolishQtDialogs();

} // namespace tarn::app
