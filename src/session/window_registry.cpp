#include "window_registry.h"

#include <QHash>
#include <QMdiArea>
#include <QMdiSubWindow>

namespace tarn::session::registry {

namespace {

struct Entry
{
    qint32* flag = nullptr;
    Factory factory;
    QPointer<QWidget> window;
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

void registerWindow(int number, qint32* flag, Factory factory)
{
    entries().insert(number, Entry{flag, std::move(factory), {}});
}

QMdiSubWindow* subWindowOf(QWidget* window)
{
    if (!window)
        return nullptr;
    if (auto* sub = qobject_cast<QMdiSubWindow*>(window))
        return sub;
    return qobject_cast<QMdiSubWindow*>(window->parentWidget());
}

QWidget* openWindow(int number)
{
    auto it = entries().constFind(number);
    if (it == entries().cend() || *it->flag == 0)
        return nullptr;
    return it->window;
}

int numberOf(const QWidget* window)
{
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
    Entry& e = it.value();
    if (*e.flag == 0 || !e.window) {
        QWidget* w = e.factory();
        e.window = w;
        qint32* flag = e.flag;
        // The flag follows the window's life: it drops to 0 however the window goes away.
        QObject::connect(w, &QObject::destroyed, [flag] { *flag = 0; });
        if (g_area)
            g_area->addSubWindow(w); // wraps a plain widget; takes a ready child as it is
        if (auto* sub = subWindowOf(w)) {
            sub->setAttribute(Qt::WA_DeleteOnClose);
            sub->show();
        } else {
            w->show();
        }
        *e.flag = 1;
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
        *it->flag = 0;
}

} // namespace tarn::session::registry
