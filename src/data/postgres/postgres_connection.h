#pragma once

#include "data_error.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <memory>

struct pg_conn;
struct pg_result;

namespace tarn::data {

/// The connection to the server broke (the server restarted, the network dropped, the session was
/// ended). The statement did not reach the server or its outcome is unknown; reconnecting may help.
class ConnectionLost : public DataError
{
public:
    ConnectionLost(QString message, bool notRun) : DataError(std::move(message)), m_notRun(notRun) {}
    /// The server ended the session before the statement (or there was no session): it did not
    /// run. Otherwise it may have run and been committed before the connection broke.
    bool notRun() const noexcept { return m_notRun; }

private:
    bool m_notRun;
};

/// One result of a statement; owns the libpq result.
class PostgresResult
{
public:
    PostgresResult() = default;
    explicit PostgresResult(pg_result* result);
    ~PostgresResult();
    PostgresResult(PostgresResult&& other) noexcept;
    PostgresResult& operator=(PostgresResult&& other) noexcept;
    PostgresResult(const PostgresResult&) = delete;
    PostgresResult& operator=(const PostgresResult&) = delete;

    int rows() const;
    int columns() const;
    bool isNull(int row, int column) const;
    /// The raw bytes of a field, in the format the statement asked for.
    QByteArrayView bytes(int row, int column) const;
    /// A text-format field as a stored value: null, qint64 (whole numbers, also a whole `numeric`),
    /// double, QByteArray (bytea) or QString (text, dates as the server writes them, and a `numeric`
    /// a double or qint64 would not hold exactly, as its decimal text).
    QVariant value(int row, int column) const;
    /// Rows touched by INSERT, UPDATE or DELETE.
    qint64 affectedRows() const;

    pg_result* handle() const { return m_result; }
    /// Gives up ownership of the libpq result.
    pg_result* release();

private:
    pg_result* m_result = nullptr;
};

/// A connection to a PostgreSQL server by libpq service name. Host, port, database, user and TLS
/// mode come from libpq's service file; the password from libpq's password file or the user's own
/// authentication, never from this program, so none passes through here.
///
/// Statements carry their values as bound parameters only. Every failure throws DataError (or
/// ConnectionLost) with a Polish message; the server's own words are appended where they help.
class PostgresConnection
{
public:
    enum class Format { Text = 0, Binary = 1 };

    /// Connects; throws DataError saying whether the service is unknown, the server does not
    /// answer, or the sign-in to the server was refused.
    explicit PostgresConnection(const QString& service);
    ~PostgresConnection();
    PostgresConnection(const PostgresConnection&) = delete;
    PostgresConnection& operator=(const PostgresConnection&) = delete;

    const QString& service() const { return m_service; }
    pg_conn* handle() const { return m_conn; }

    /// Whether the last statement left the connection usable.
    bool isOk() const;
    /// Drops the connection and connects again to the same service; prepared statements are gone.
    void reconnect();

    /// Runs one statement with `params` bound to $1, $2 …: null, whole numbers, reals and text go
    /// in their text form with the type left for the server to infer from where they stand;
    /// QByteArray goes as bytea. `action` begins the message when it fails.
    PostgresResult exec(const QString& sql, const QVariantList& params = {}, const QString& action = {},
                        Format result = Format::Text);
    /// The same through a statement prepared once per connection and kept by its text.
    PostgresResult execPrepared(const QString& sql, const QVariantList& params = {}, const QString& action = {},
                                Format result = Format::Text);

    /// Appends one row to `out` in COPY's text form: a value takes the same text as when bound,
    /// null is \N, and a tab, line break or backslash inside a value is escaped.
    static void appendCopyRow(QByteArray& out, const QVariantList& row);
    /// Runs `copySql` (a `COPY … FROM STDIN` in text form) and sends it `rows`, whole lines as
    /// appendCopyRow() writes them; returns the rows the server took. For many rows: no statement
    /// text or parameters to build and parse per batch.
    qint64 copyIn(const QString& copySql, QByteArrayView rows, const QString& action = {});

    /// BEGIN on construction; ROLLBACK on destruction unless commit() ran.
    class Transaction
    {
    public:
        explicit Transaction(PostgresConnection& connection);
        ~Transaction();
        void commit();
        Transaction(const Transaction&) = delete;
        Transaction& operator=(const Transaction&) = delete;

    private:
        PostgresConnection& m_connection;
        bool m_done = false;
    };

private:
    void connect();
    PostgresResult check(pg_result* result, const QString& action);
    [[noreturn]] void failConnect();
    /// Drops a session left in a state no statement can use and connects again where it can.
    void abandonSession();

    QString m_service;
    pg_conn* m_conn = nullptr;
    QHash<QString, QByteArray> m_prepared; ///< statement text → server-side statement name
};

/// The libpq connection string naming a service, with its value quoted as libpq reads it.
QByteArray serviceConnectionString(const QString& service);

} // namespace tarn::data
