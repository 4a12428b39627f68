#pragma once

#include <QString>

#include <functional>

namespace tarn::localstore {

/// Asks the desktop to open a document, a file path or an address with its default program.
/// The result is not examined: what cannot be opened is the desktop's to report.
void openDocument(const QString& target);

/// Replaces the desktop call (tests record the target instead); an empty function restores it.
void setDocumentOpener(std::function<void(const QString&)> opener);

} // namespace tarn::localstore
