#pragma once

#include <QString>
#include <QTemporaryDir>
#include <QVariant>
#include <QMap>
#include <QVariantMap>

#include <memory>

namespace tarn::data {
class PostgresConnection;
}

namespace tarn::testsupport {

/// A fresh database on the PostgreSQL server that libpq's environment names (PGHOST, PGPORT,
/// PGUSER, PGPASSWORD, as pg_virtualenv exports them), reachable through a libpq service of its
/// own: the service file is written in a temporary folder and PGSERVICEFILE points at it, so the
/// code under test connects by service name as the program does. The database is dropped again
/// when this object goes.
///
/// Several may live at once when each is made inside the previous one's life: the newest one's
/// services are the reachable ones, and the previous one's are again when it goes.
///
/// Without a server the object is not valid and reason() says why; use TARN_REQUIRE_PG_SERVER.
class PgTestServer
{
public:
    /// `withSchema`: the main store's empty tables are made in the new database.
    explicit PgTestServer(bool withSchema = true);
    ~PgTestServer();
    PgTestServer(const PgTestServer&) = delete;
    PgTestServer& operator=(const PgTestServer&) = delete;

    bool isValid() const { return m_admin != nullptr; }
    const QString& reason() const { return m_reason; }

    /// The service name that reaches the new database.
    const QString& service() const { return m_service; }
    const QString& database() const { return m_database; }
    /// Adds another service to the same service file, e.g. one naming a port where no server
    /// listens, or defines an existing one anew. `body` holds its "key=value" lines.
    void defineService(const QString& name, const QString& body);
    /// Points service() at a port where no server listens (the server went down) and back; the
    /// test's own connection() stays as it is.
    void setServiceDown(bool down);

    /// A connection of the test's own to the new database.
    data::PostgresConnection& connection() const { return *m_admin; }

    /// Inserts one row (column → value; QDate and QDateTime as the store keeps them); returns its `lp`.
    qint64 insert(const QString& table, const QVariantMap& values) const;
    /// The stored value: whole numbers as qlonglong, dates as ISO text, Null as an invalid QVariant.
    QVariant value(const QString& table, qint64 lp, const QString& column) const;
    int count(const QString& table) const;
    /// Runs SQL; an error fails the running test.
    void exec(const QString& sql, const QVariantList& params = {}) const;
    /// First column of the first row, or an invalid QVariant; an error fails the running test.
    QVariant scalar(const QString& sql, const QVariantList& params = {}) const;

    /// Ends every other session on the new database, as a server restart or a dropped network would.
    void terminateOtherSessions() const;

private:
    void writeServiceFile() const;

    bool m_hadServiceFile;
    QByteArray m_previousServiceFile;
    QString m_reason;
    QString m_service;
    QString m_database;
    QMap<QString, QString> m_entries; ///< the service file: service name → its lines
    QString m_body;                   ///< service()'s lines
    QTemporaryDir m_dir;
    std::unique_ptr<data::PostgresConnection> m_server; ///< to the maintenance database
    std::unique_ptr<data::PostgresConnection> m_admin;  ///< to the new database
};

} // namespace tarn::testsupport

/// Skips the running test function, saying why, when there is no server to test against.
#define TARN_REQUIRE_PG_SERVER(server)                                                                                 \
    do {                                                                                                               \
        if (!(server).isValid())                                                                                       \
            QSKIP(qPrintable((server).reason()));                                                                      \
    } while (false)
