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

/// Window numbers of the registry.
enum WindowNumber {
    kDictionaries = 2,
    kOffers = 3,
    kClients = 4,
    kEmployees = 5,
    kTaskRegister = 6,
    kRealisation = 7,
    kPlaceholder = 8,
};

/// Builds the window's widget.
using Factory = std::function<QWidget*()>;

void setMdiArea(QMdiArea* area);
QMdiArea* mdiArea();

void registerWindow(int number, Factory factory);

/// Open-or-raise: creates the window when it is not open, and in either case shows it maximised in
/// front. Returns the window's widget.
QWidget* openOrRaise(int number);

/// The window while it is open, or null: from its creation until its close handling has run or it
/// is freed, whichever comes first.
QWidget* openWindow(int number);
bool isOpen(int number);
/// The open window as its own class, or null.
template <typename T>
T* openWindow(int number)
{
    return qobject_cast<T*>(openWindow(number));
}
/// The number `window` is open under, or 0 when it is not open.
int numberOf(const QWidget* window);

/// The MDI child holding a window's widget, or null.
QMdiSubWindow* subWindowOf(QWidget* window);

/// For windows: call from the close handling once nothing can stop the close any more; from then on
/// the window counts as closed (a new one opens in its place). The window frees itself.
void windowClosed(int number);

} // namespace registry
} // namespace tarn::session
