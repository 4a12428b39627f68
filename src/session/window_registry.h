#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>

class QMdiArea;
class QMdiSubWindow;

namespace tarn::session {

/// Opens each record window at most once and brings an open one back maximised in front.
/// Windows are created through factories that the program registers at start, so a window can open
/// another (the Clients window from the Task register) without knowing how it is built.
namespace registry {

/// Window numbers of the registry (flags ok02 … ok08).
enum WindowNumber {
    kDictionaries = 2,
    kOffers = 3,
    kClients = 4,
    kEmployees = 5,
    kTaskRegister = 6,
    kRealisation = 7,
    kPlaceholder = 8,
};

/// Builds the window's widget (its constructor sets its own instance reference first).
using Factory = std::function<QWidget*()>;

void setMdiArea(QMdiArea* area);
QMdiArea* mdiArea();

/// `flag` is the window's open flag (ok02 … ok08).
void registerWindow(int number, qint32* flag, Factory factory);

/// Open-or-raise: creates the window when its flag is 0 (then sets the flag to 1), and in either case
/// shows it maximised in front. Returns the window's widget.
QWidget* openOrRaise(int number);

/// The window open under `number`, or null when it is not open.
QWidget* openWindow(int number);
/// The number `window` is open under, or 0 when the registry did not open it.
int numberOf(const QWidget* window);

/// The MDI child holding a window's widget, or null.
QMdiSubWindow* subWindowOf(QWidget* window);

/// For windows: call from the close handling; clears the flag. The window frees itself.
void windowClosed(int number);

} // namespace registry
} // namespace tarn::session
