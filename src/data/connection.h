#pragma once

#include <QObject>
#include <QString>
#include <memory>

namespace tarn::data {

class Engine;

/// The parts of a connection string the program uses.
struct ConnectionSettings
{
    QString provider;   ///< e.g. "Microsoft.Jet.OLEDB.4.0"
    QString dataSource; ///< file name, relative to the working directory
};

/// Parses "Provider=…;Data Source=…;…" (keys without regard to case). Throws DataError when
/// the provider is missing or unknown, or the data source is empty.
ConnectionSettings parseConnectionString(const QString& text);

/// A connection to the main store, selected by its connection string. The Jet provider means an
/// embedded SQLite database in the file named by Data Source; other engines plug in behind Engine.
class Connection : public QObject
{
    Q_OBJECT
public:
    explicit Connection(QObject* parent = nullptr);
    ~Connection() override;

    /// Only while closed; throws DataError otherwise.
    void setConnectionString(const QString& text);
    QString connectionString() const;

    /// Opens with the current string. Never creates the store: a missing file, a file that is not a
    /// store of this program (a legacy Access file included) each throw DataError naming the file.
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
    std::unique_ptr<Engine> m_engine;
};

} // namespace tarn::data
