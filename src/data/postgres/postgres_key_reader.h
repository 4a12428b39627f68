#pragma once

#include "engine.h"

#include <QString>
#include <QVariantList>

#include <memory>

namespace tarn::data {

class PostgresConnection;
class PostgresResult;

/// A second connection of an engine, on which statements' keys are read a part at a time through
/// cursors. A cursor keeps the snapshot taken when it was declared, so each list is the result as
/// of its opening, however long the reading takes. Cursors live only inside a transaction: one
/// read-only transaction holds every unfinished list and ends with the last of them, so that none
/// lingers to hold back the server's clean-up. Writes never go here: they commit at once on the
/// engine's own connection and wait for no list.
///
/// Readers share the session; one that outlives it finds its cursor gone and says so.
class PostgresKeySession : public std::enable_shared_from_this<PostgresKeySession>
{
public:
    PostgresKeySession();
    ~PostgresKeySession();
    PostgresKeySession(const PostgresKeySession&) = delete;
    PostgresKeySession& operator=(const PostgresKeySession&) = delete;

    /// Whether the connection can declare the next cursor; otherwise the engine attaches another.
    bool isUsable() const;
    /// A new connection in place of the old one; lists still open on the old one are cut.
    void attach(std::unique_ptr<PostgresConnection> connection);
    /// Ends the transaction, which closes every cursor still open, and hands over the connection;
    /// null when it is broken or could not be brought back to idle.
    std::unique_ptr<PostgresConnection> detach() noexcept;
    PostgresConnection* connection() const { return m_connection.get(); }

    /// Declares a cursor for `select` (its values bound as $1, $2 …); `action` begins the message of
    /// every failure. A session the server ended since is replaced once.
    std::unique_ptr<KeyReader> open(const QString& select, const QVariantList& binds, const QString& action);

private:
    friend class PostgresKeyReader;

    std::unique_ptr<KeyReader> declare(const QString& select, const QVariantList& binds, const QString& action);
    /// Runs one statement of a list. While other lists are open it runs inside a savepoint, so that
    /// its failure cuts only its own list, not the transaction the others read in.
    PostgresResult run(const QString& sql, const QVariantList& params, const QString& action, bool othersOpen);
    bool holds(quint64 transaction) const;
    void closeCursor(const QString& name, quint64 transaction) noexcept;
    /// Gives up the transaction and every list in it.
    void abandonTransaction() noexcept;

    std::unique_ptr<PostgresConnection> m_connection;
    quint64 m_transaction = 0; ///< counts the transactions begun; a reader knows the one it reads in
    int m_openCursors = 0;     ///< in the current transaction
    quint64 m_lastCursor = 0;
};

} // namespace tarn::data
