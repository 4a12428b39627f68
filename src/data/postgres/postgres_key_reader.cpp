#include "postgres_key_reader.h"

#include "data_error.h"
#include "postgres_connection.h"

#include <QtEndian>

#include <libpq-fe.h>

using namespace Qt::StringLiterals;

namespace tarn::data {

namespace {

// A part asked for at once may be long (a list read to its end); each answer is held in memory
// whole, so a long part is fetched in several.
constexpr size_t kMostAtOnce = size_t(1) << 16;

QString cutMessage(const QString& action, const QString& service)
{
    return u"%1: połączenie z serwerem bazy danych (usługa „%2”) zostało przerwane w trakcie odczytu listy."_s.arg(
        action, service);
}

} // namespace

/// One list's cursor, read a part at a time.
class PostgresKeyReader final : public KeyReader
{
public:
    PostgresKeyReader(std::shared_ptr<PostgresKeySession> session, QString cursor, quint64 transaction, QString action,
                      QString service)
        : m_session(std::move(session)), m_cursor(std::move(cursor)), m_transaction(transaction),
          m_action(std::move(action)), m_service(std::move(service))
    {}

    ~PostgresKeyReader() override { finish(); }

    bool read(std::vector<qint64>& keys, size_t count) override
    {
        if (m_done)
            return false;
        PostgresKeySession& session = *m_session;
        if (!session.holds(m_transaction)) {
            m_done = true;
            throw DataError(cutMessage(m_action, m_service));
        }
        while (count > 0) {
            const size_t asked = std::min(count, kMostAtOnce);
            size_t got = 0;
            try {
                const PostgresResult part =
                    session.run(u"FETCH FORWARD %1 FROM %2"_s.arg(QString::number(asked), m_cursor), {}, m_action,
                                session.m_openCursors > 1);
                got = appendKeys(part, keys);
            } catch (const ConnectionLost&) {
                finish();
                throw DataError(cutMessage(m_action, m_service));
            } catch (...) {
                finish();
                throw;
            }
            if (got < asked) {
                finish();
                return false;
            }
            count -= asked;
        }
        return true;
    }

private:
    static size_t appendKeys(const PostgresResult& part, std::vector<qint64>& keys)
    {
        const int rows = part.rows();
        keys.reserve(keys.size() + size_t(rows));
        for (int row = 0; row < rows; ++row) {
            const QByteArrayView field = part.bytes(row, 0);
            if (field.size() == 8)
                keys.push_back(qFromBigEndian<qint64>(field.data()));
            else if (field.size() == 4 && !part.isNull(row, 0))
                keys.push_back(qFromBigEndian<qint32>(field.data()));
            else
                throw DataError(u"Serwer bazy danych przysłał listę kluczy w nieoczekiwanej postaci."_s);
        }
        return size_t(rows);
    }

    void finish() noexcept
    {
        if (m_done)
            return;
        m_done = true;
        m_session->closeCursor(m_cursor, m_transaction);
    }

    std::shared_ptr<PostgresKeySession> m_session;
    QString m_cursor;
    quint64 m_transaction;
    QString m_action;
    QString m_service;
    bool m_done = false;
};

PostgresKeySession::PostgresKeySession() = default;

PostgresKeySession::~PostgresKeySession() = default;

bool PostgresKeySession::isUsable() const
{
    if (!m_connection || !m_connection->isOk())
        return false;
    const PGTransactionStatusType status = PQtransactionStatus(m_connection->handle());
    return m_openCursors > 0 ? status == PQTRANS_INTRANS : status == PQTRANS_IDLE;
}

void PostgresKeySession::attach(std::unique_ptr<PostgresConnection> connection)
{
    abandonTransaction();
    m_connection = std::move(connection);
}

std::unique_ptr<PostgresConnection> PostgresKeySession::detach() noexcept
{
    std::unique_ptr<PostgresConnection> connection = std::move(m_connection);
    // A reader still alive (it must not be) finds its list cut rather than another engine's session.
    ++m_transaction;
    m_openCursors = 0;
    if (!connection || !connection->isOk())
        return nullptr;
    if (PQtransactionStatus(connection->handle()) != PQTRANS_IDLE) {
        // The end of the transaction closes every cursor still open.
        try {
            connection->exec(u"COMMIT"_s);
        } catch (const DataError&) {
            return nullptr;
        }
    }
    if (!connection->isOk() || PQtransactionStatus(connection->handle()) != PQTRANS_IDLE)
        return nullptr;
    return connection;
}

std::unique_ptr<KeyReader> PostgresKeySession::open(const QString& select, const QVariantList& binds,
                                                    const QString& action)
{
    try {
        return declare(select, binds, action);
    } catch (const ConnectionLost&) {
        // A pooled session the server ended meanwhile, or a server restarted since the last list:
        // one new session and the list once more. Lists open on the old session are cut anyway.
        abandonTransaction();
        m_connection->reconnect();
        return declare(select, binds, action);
    }
}

std::unique_ptr<KeyReader> PostgresKeySession::declare(const QString& select, const QVariantList& binds,
                                                       const QString& action)
{
    const bool othersOpen = m_openCursors > 0;
    if (!othersOpen) {
        // Read committed: each cursor takes its own snapshot when declared, so a list opened later
        // sees what was written since the lists before it were opened.
        m_connection->exec(u"BEGIN ISOLATION LEVEL READ COMMITTED, READ ONLY"_s, {}, action);
        ++m_transaction;
        // Compiling a plan pays off for reading a whole large result, never for a list read a
        // screen at a time: at a million rows it cost 60-80 ms before the first part came.
        try {
            m_connection->exec(u"SET LOCAL jit = off"_s, {}, action);
        } catch (const ConnectionLost&) {
            throw;
        } catch (const DataError&) {
            abandonTransaction();
            throw;
        }
    }
    const QString name = u"tarn_keys_%1"_s.arg(++m_lastCursor);
    try {
        run(u"DECLARE %1 NO SCROLL CURSOR FOR %2"_s.arg(name, select), binds, action, othersOpen);
    } catch (const ConnectionLost&) {
        throw;
    } catch (const DataError&) {
        if (!othersOpen)
            abandonTransaction();
        throw;
    }
    ++m_openCursors;
    return std::make_unique<PostgresKeyReader>(shared_from_this(), name, m_transaction, action,
                                               m_connection->service());
}

PostgresResult PostgresKeySession::run(const QString& sql, const QVariantList& params, const QString& action,
                                       bool othersOpen)
{
    PostgresConnection& connection = *m_connection;
    if (!othersOpen)
        return connection.exec(sql, params, action, PostgresConnection::Format::Binary);
    try {
        connection.exec(u"SAVEPOINT tarn_keys"_s, {}, action);
        PostgresResult result = connection.exec(sql, params, action, PostgresConnection::Format::Binary);
        connection.exec(u"RELEASE SAVEPOINT tarn_keys"_s, {}, action);
        return result;
    } catch (const ConnectionLost&) {
        throw;
    } catch (const DataError&) {
        try {
            connection.exec(u"ROLLBACK TO SAVEPOINT tarn_keys"_s);
            connection.exec(u"RELEASE SAVEPOINT tarn_keys"_s);
        } catch (const DataError&) {
            abandonTransaction();
        }
        throw;
    }
}

bool PostgresKeySession::holds(quint64 transaction) const
{
    return m_connection && transaction == m_transaction;
}

void PostgresKeySession::closeCursor(const QString& name, quint64 transaction) noexcept
{
    if (!holds(transaction))
        return;
    --m_openCursors;
    if (!m_connection->isOk())
        return; // the next list takes another session
    try {
        // The last list ends the transaction: no snapshot is held once every list has been read.
        if (m_openCursors == 0)
            m_connection->exec(u"COMMIT"_s);
        else
            m_connection->exec(u"CLOSE "_s + name);
    } catch (const DataError&) {
        abandonTransaction();
    }
}

void PostgresKeySession::abandonTransaction() noexcept
{
    ++m_transaction;
    m_openCursors = 0;
    if (m_connection && m_connection->isOk() && PQtransactionStatus(m_connection->handle()) != PQTRANS_IDLE)
        PQclear(PQexec(m_connection->handle(), "ROLLBACK"));
}

} // namespace tarn::data
