#include "change_history_window.h"
#include "clients_window.h"
#include "dictionaries_window.h"
#include "employees_window.h"
#include "offers_window.h"
#include "placeholder_window.h"
#include "realisation_window.h"
#include "session.h"
#include "task_register_window.h"
#include "window_numbers.h"
#include "window_registry.h"

namespace s = tarn::session;

namespace tarn::app {

void registerWindowFactories()
{
    s::registry::registerWindow(kDictionaries, &s::ok02, [] { return new tarn::windows::To02(); });
    s::registry::registerWindow(kOffers, &s::ok03, [] { return new tarn::windows::To03(); });
    s::registry::registerWindow(kClients, &s::ok04, [] { return new tarn::windows::To04(); });
    s::registry::registerWindow(kEmployees, &s::ok05, [] { return new tarn::windows::To05(); });
    s::registry::registerWindow(kTaskRegister, &s::ok06, [] { return new tarn::windows::TaskRegisterWindow(); });
    s::registry::registerWindow(kRealisation, &s::ok07, [] { return new tarn::windows::To07(); });
    s::registry::registerWindow(kPlaceholder, &s::ok08, [] { return new To08(); });
    tarn::framework::RecordWindow::setHistoryOpener([](const QString& table, qint64 key) {
        tarn::windows::ChangeHistoryWindow::open(tarn::windows::ChangeHistoryWindow::Row{table, key});
    });
}

} // namespace tarn::app
