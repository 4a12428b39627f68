#pragma once

#include <QString>

namespace tarn::app {

/// The folder the store is looked for in: the setting `store/folder` when it is set, otherwise the
/// working folder the program was started in.
QString storeFolder();

/// Makes the configured store folder the working folder, since the connection string names the
/// store relative to it. A launcher starts the program in the home folder. False when the setting
/// names a folder that cannot be entered; the working folder then stays as it was.
bool enterStoreFolder();

/// A Polish hint for an office without a store in the store folder: where it was looked for and the
/// commands that create one or import an old one. Empty when the store file is there.
QString missingStoreHint();

} // namespace tarn::app
