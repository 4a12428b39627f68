/*
 * Maps each registered number to a factory and a guarded pointer to the window built by it.
 * openOrRaise() calls the factory when that pointer is null and then brings the window to the
 * front. windowClosed() or the widget's destruction empties the pointer, while the factory stays
 * for the next opening.
 */
#include "window_registry.h"

#include <QHash>
#include <QMdiArea>
#include <QMdiSubWindow>

namespace tarn::session::registry {

namespace {

struct Entry
{
    Factory factory;
    QPointer<QWidget> window; ///< null while the window is not open
};

QPointer<QMdiArea> g_area;

QHash<int, Entry>& entries()
{
    static QHash<int, Entry> e;
    return e;
}

} // namespace

void setMdiArea(QMdiArea* area)
{
    g_area = area;
}

QMdiArea* mdiArea()
{
    return g_area;
}

void registerWindow(int number, Factory factory)
{
    entries().insert(number, Entry{std::move(factory), {}});
}

QWidget* openWindow(int number)
{
    const auto it = entries().constFind(number);
    return it == entries().cend() ? nullptr : it->window.data();
}

bool isOpen(int number)
{
    return openWindow(number) != nullptr;
}

QMdiSubWindow* subWindowOf(QWidget* window)
{
    if (!window)
        return nullptr;
    if (auto* sub = qobject_cast<QMdiSubWindow*>(window))
        return sub;
    // An MDI child becomes the parent of the widget it wraps, so one step up is enough.
    return qobject_cast<QMdiSubWindow*>(window->parentWidget());
}

int numberOf(const QWidget* window)
{
    // Entries of closed windows hold null, so without this test a null argument would match one of
    // them.
    if (!window)
        return 0;
    for (auto it = entries().cbegin(); it != entries().cend(); ++it) {
        if (it->window.data() == window)
            return it.key();
    }
    return 0;
}

QWidget* openOrRaise(int number)
{
    auto it = entries().find(number);
    if (it == entries().end())
        return nullptr;
    // This reference points into the hash, so a factory must not register windows while it runs.
    Entry& e = it.value();
    if (!e.window) {
        QWidget* w = e.factory();
        if (g_area)
            g_area->addSubWindow(w); // wraps a plain widget; takes a ready child as it is
        if (auto* sub = subWindowOf(w)) {
            // Closing then destroys the child with its widget instead of hiding it, which also
            // empties the guarded pointer.
            sub->setAttribute(Qt::WA_DeleteOnClose);
            sub->show();
        } else {
            w->show();
        }
        e.window = w;
    }
    if (auto* sub = subWindowOf(e.window)) {
        sub->showMaximized();
        sub->raise();
        if (g_area)
            g_area->setActiveSubWindow(sub);
    } else if (e.window) {
        e.window->showMaximized();
        e.window->raise();
    }
    return e.window;
}

void windowClosed(int number)
{
    auto it = entries().find(number);
    if (it != entries().end())
        it->window.clear();
}

} // namespace tarn::session::registry
