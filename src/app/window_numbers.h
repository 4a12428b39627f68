#pragma once

namespace tarn::app {

// Window numbers of the registry (flags ok02 … ok08).
enum WindowNumber {
    kDictionaries = 2,
    kOffers = 3,
    kClients = 4,
    kEmployees = 5,
    kTaskRegister = 6,
    kRealisation = 7,
    kPlaceholder = 8,
};

/// Registers the factory of every window with the registry.
void registerWindowFactories();

} // namespace tarn::app
