#pragma once

#include <QObject>
#include <QString>
#include <memory>
#include <optional>

namespace tarn::data {

class Engine;

/// The parts of a connection string the program uses.
struct ConnectionSettings
{
    QString provider;   ///< e.g. "Microsoft.Jet.OLEDB.4.0"
    QString dataSource; ///< file name, relative to the working directory
};

/// Where the store that the connection string names lives, from the program's settings:
/// `store/engine` is "sqlite" (the default: the file named by Data Source) or "postgresql" (a
/// database on a server, reached by the libpq service `store/service`, "tarn" unless set). The
/// connection string itself stays as the windows write it.
struct StoreEngineSettings
{
    QString engine;  ///< "sqlite" or "postgresql"
    QString service; ///< libpq service name; host, port, database, user and TLS are in its file
};
StoreEngineSettings storeEngineSettings();

/// Parses "Provider=…;Data Source=…;…" (keys without regard to case). Throws DataError when
/// the provider is missing or unknown, or the data source is empty.
ConnectionSettings parseConnectionString(const QString& text);

/// A connection to the main store, selected by its connection string. The Jet provider means the
/// store named by Data Source: an embedded SQLite database in that file, or, when the settings say
/// so (storeEngineSettings), the office's database on a PostgreSQL server.
class Connection : public QObject
{
    Q_OBJECT
public:
    explicit Connection(QObject* parent = nullptr);
    ~Connection() override;

    /// Only while closed; throws DataError otherwise.
    void setConnectionString(const QString& text);
    /// Where this connection's store lives, in place of the settings: for tools and benchmarks that
    /// must not depend on, or write, the user's settings. Takes effect at the next open.
    void setEngineSettings(const StoreEngineSettings& where);
    QString connectionString() const;

    /// Opens with the current string. Never creates the store: a missing file, a file that is not a
    /// store of this program (a legacy Access file included) each throw DataError naming the file;
    /// a server that cannot be reached throws DataError saying why.
    void open();
    /// Closes every record set on this connection first (a pending row is dropped, as their own
    /// Close does), then the store.
    void close();
    bool isConnected() const;
    void setConnected(bool connected);

    /// The open engine; throws DataError when closed.
    Engine& engine() const;

signals:
    void connectedChanged(bool connected);
    /// Closing has begun; the engine is still there. Record sets close themselves on it.
    void aboutToClose();

private:
    QString m_connectionString;
    std::optional<StoreEngineSettings> m_engineSettings;
    std::unique_ptr<Engine> m_engine;
};

} // namespace tarn::data
