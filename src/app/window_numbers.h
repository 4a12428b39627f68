#pragma once

#include "window_registry.h"

namespace tarn::app {

// Window numbers of the registry; windows open one another by them too.
using enum tarn::session::registry::WindowNumber;

/// Registers the factory of every window with the registry.
void registerWindowFactories();

} // namespace tarn::app
