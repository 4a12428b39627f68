#include "dictionaries_window.h"
#include "employees_window.h"
#include "pending_window.h"
#include "placeholder_window.h"
#include "session.h"
#include "task_register_window.h"
#include "window_numbers.h"
#include "window_registry.h"

using namespace Qt::StringLiterals;
namespace s = tarn::session;

namespace tarn::app {

void registerWindowFactories()
{
    // Registers whose windows are not built yet open an empty child with their caption.
    const auto pending = [](const QString& caption) {
        return [caption]() -> QWidget* { return new tarn::windows::PendingWindow(caption); };
    };
    s::registry::registerWindow(kDictionaries, &s::ok02, [] { return new tarn::windows::To02(); });
    s::registry::registerWindow(kOffers, &s::ok03, pending(u"Oferty"_s));
    s::registry::registerWindow(kClients, &s::ok04, pending(u"Stałe (Klienci)"_s));
    s::registry::registerWindow(kEmployees, &s::ok05, [] { return new tarn::windows::To05(); });
    s::registry::registerWindow(kTaskRegister, &s::ok06, [] { return new tarn::windows::To06(); });
    s::registry::registerWindow(kRealisation, &s::ok07, pending(u"Realizacja"_s));
    s::registry::registerWindow(kPlaceholder, &s::ok08, [] { return new To08(); });
}

} // namespace tarn::app
