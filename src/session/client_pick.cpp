/*
 * Remembers which windows wait for a client as a set of registry numbers held for the whole
 * process. request() stores a number, waitingReceiver() turns it back into a live window, and
 * answer() delivers the client.
 */
#include "client_pick.h"

#include "window_registry.h"

#include <QSet>
#include <QWidget>

namespace tarn::session::clientPick {

namespace {
// Kept by registry number, not by window: a request outlives the asking window.
QSet<int>& requests()
{
    static QSet<int> r;
    return r;
}
} // namespace

void request(ClientPickReceiver& asking)
{
    // The cast goes sideways from the interface to the widget; a null result or an unregistered
    // window gives 0, which is never stored.
    const int number = registry::numberOf(dynamic_cast<QWidget*>(&asking));
    if (number != 0)
        requests().insert(number);
}

bool isRequested(int window)
{
    return requests().contains(window);
}

ClientPickReceiver* waitingReceiver(int window)
{
    if (!isRequested(window))
        return nullptr;
    return dynamic_cast<ClientPickReceiver*>(registry::openWindow(window));
}

void answer(int window, ClientPickReceiver& receiver, const PickedClient& client)
{
    receiver.receiveClient(client);
    requests().remove(window);
}

void clear()
{
    requests().clear();
}

} // namespace tarn::session::clientPick
