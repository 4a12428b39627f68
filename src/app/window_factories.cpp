/*
 * Ties window numbers to the classes behind them, so a window can be asked for by number without
 * its caller including the other window's header. Each factory captures nothing and makes a new
 * window per call.
 */
#include "change_history_window.h"
#include "clients_window.h"
#include "dictionaries_window.h"
#include "employees_window.h"
#include "offers_window.h"
#include "placeholder_window.h"
#include "realisation_window.h"
#include "task_register_window.h"
#include "window_numbers.h"
#include "window_registry.h"

namespace s = tarn::session;

namespace tarn::app {

void registerWindowFactories()
{
    s::registry::registerWindow(kDictionaries, [] { return new tarn::windows::DictionariesWindow(); });
    s::registry::registerWindow(kOffers, [] { return new tarn::windows::OffersWindow(); });
    s::registry::registerWindow(kClients, [] { return new tarn::windows::ClientsWindow(); });
    s::registry::registerWindow(kEmployees, [] { return new tarn::windows::EmployeesWindow(); });
    s::registry::registerWindow(kTaskRegister, [] { return new tarn::windows::TaskRegisterWindow(); });
    s::registry::registerWindow(kRealisation, [] { return new tarn::windows::RealisationWindow(); });
    s::registry::registerWindow(kPlaceholder, [] { return new PlaceholderWindow(); });
    // The hook is static, so setting it once serves every record window. It passes on the table
    // name and row key, the pair recordChange() stores with an entry.
    tarn::framework::RecordWindow::setHistoryOpener([](const QString& table, qint64 key) {
        tarn::windows::ChangeHistoryWindow::open(tarn::windows::ChangeHistoryWindow::Row{table, key});
    });
}

} // namespace tarn::app
