#pragma once

#include <QString>
#include <QVariant>

namespace tarn::session {

/// The client the Clients window hands back: its number as the list shows it, and its full name as
/// stored (an empty or absent name is handed back as it is).
struct PickedClient
{
    QString number;
    QVariant fullName;
};

/// A window that asks the Clients window for a client and takes the chosen one into its own row.
class ClientPickReceiver
{
public:
    /// Whether the window can take a client now: only while its own row is being added or edited.
    virtual bool canReceiveClient() const = 0;
    /// Writes the client into the pending row (nothing is posted) and moves the window's own focus.
    /// An error stops the hand-back and the request stays.
    virtual void receiveClient(const PickedClient& client) = 0;

protected:
    ~ClientPickReceiver() = default;
};

/// The client pick. A window asks with its client button; the next close of the Clients window,
/// however that window was opened, answers every request whose window is open and can take a client
/// then. A request stays until it is answered, so one made from a window closed meanwhile is answered
/// to that window when it is open again.
namespace clientPick {

/// Asks for a client for `asking`, a window opened through the registry.
void request(ClientPickReceiver& asking);
/// Whether the window open (or once open) under registry number `window` waits for a client.
bool isRequested(int window);
/// The window that asked under `window`, when it waits and is open now; null otherwise.
ClientPickReceiver* waitingReceiver(int window);
/// Hands `client` to `receiver` (see waitingReceiver) and ends its request. When the receiver fails,
/// the error goes on to the caller and the request stays.
void answer(int window, ClientPickReceiver& receiver, const PickedClient& client);
/// Drops every request (a new session, a test).
void clear();

} // namespace clientPick
} // namespace tarn::session
