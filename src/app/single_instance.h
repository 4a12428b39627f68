#pragma once

namespace tarn::app {

/// Takes the per-user single-instance guard "Tarn". False when another copy holds it.
/// The guard is held until the process ends, however it ends (the system releases it).
bool acquireSingleInstance();

} // namespace tarn::app
