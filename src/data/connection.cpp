/*
 * Turns a connection string and the store settings into an open engine, and holds that engine for
 * the record sets. open() parses the string, lets createEngine() choose SQLite or PostgreSQL, and
 * then announces the connection. A non-null m_engine is the one mark of being open: it blocks a
 * change of the string, makes a second open() do nothing and lets engine() hand out its reference.
 */
#include "connection.h"

#include "data_error.h"
#include "postgres_engine.h"
#include "sqlite_engine.h"

#include <QSettings>

using namespace Qt::StringLiterals;

namespace tarn::data {

namespace {

// The Jet and ACE OLE DB providers of the connection string select the embedded store.
bool isEmbeddedProvider(const QString& provider)
{
    return provider.compare(u"Microsoft.Jet.OLEDB.4.0"_s, Qt::CaseInsensitive) == 0 ||
           provider.startsWith(u"Microsoft.ACE.OLEDB."_s, Qt::CaseInsensitive);
}

QString unquoted(QString value)
{
    value = value.trimmed();
    // The size test keeps a lone quote from serving as both ends. "a.mdb" in quotes becomes a.mdb,
    // while unlike quotes at the ends stay.
    if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') && value.back() == value.front())
        value = value.mid(1, value.size() - 2);
    return value;
}

std::unique_ptr<Engine> createEngine(const ConnectionSettings& settings, const StoreEngineSettings& where)
{
    if (isEmbeddedProvider(settings.provider)) {
        // On the server the service name takes both places that the file name takes for SQLite;
        // Data Source is not used here, though parsing still demands one.
        if (where.engine == u"postgresql"_s)
            return std::make_unique<PostgresEngine>(where.service, where.service);
        if (where.engine != u"sqlite"_s)
            throw DataError(u"Nieznany rodzaj bazy danych „%1” w ustawieniu store/engine (dozwolone: sqlite, "
                            u"postgresql)."_s.arg(where.engine));
        return std::make_unique<SqliteEngine>(settings.dataSource, settings.dataSource);
    }
    // parseConnectionString lets through only providers handled above.
    throw DataError(u"Nieznany dostawca bazy danych „%1”."_s.arg(settings.provider));
}

} // namespace

StoreEngineSettings storeEngineSettings()
{
    const QSettings settings;
    StoreEngineSettings where;
    where.engine = settings.value(u"store/engine"_s, u"sqlite"_s).toString().trimmed().toLower();
    // The default given to value() covers a missing key only; a key that is present but blank is
    // caught here.
    if (where.engine.isEmpty())
        where.engine = u"sqlite"_s;
    where.service = settings.value(u"store/service"_s, u"tarn"_s).toString().trimmed();
    if (where.service.isEmpty())
        where.service = u"tarn"_s;
    return where;
}

ConnectionSettings parseConnectionString(const QString& text)
{
    ConnectionSettings settings;
    for (const QString& part : text.split(u';', Qt::SkipEmptyParts)) {
        const qsizetype eq = part.indexOf(u'=');
        if (eq < 0) {
            if (part.trimmed().isEmpty())
                continue;
            throw DataError(u"Niepoprawny ciąg połączenia: brak znaku „=” w „%1”."_s.arg(part.trimmed()));
        }
        // Runs of spaces inside the key shrink to one, so "Data   Source" matches too.
        const QString key = part.left(eq).simplified();
        // The cut is at the first "=", so a value may contain further ones. When a key is
        // repeated, the last value wins.
        const QString value = unquoted(part.mid(eq + 1));
        if (key.compare(u"Provider"_s, Qt::CaseInsensitive) == 0)
            settings.provider = value;
        else if (key.compare(u"Data Source"_s, Qt::CaseInsensitive) == 0)
            settings.dataSource = value;
        // Other keys (Persist Security Info, Mode, User ID…) mean nothing to the embedded store.
    }
    if (settings.provider.isEmpty())
        throw DataError(u"Ciąg połączenia nie podaje dostawcy bazy danych (Provider)."_s);
    if (!isEmbeddedProvider(settings.provider))
        throw DataError(u"Nieznany dostawca bazy danych „%1” w ciągu połączenia."_s.arg(settings.provider));
    if (settings.dataSource.isEmpty())
        throw DataError(u"Ciąg połączenia nie podaje pliku bazy danych (Data Source)."_s);
    return settings;
}

Connection::Connection(QObject* parent) : QObject(parent) {}

Connection::~Connection()
{
    close(); // record sets still on it must not keep using an engine that is gone
}

void Connection::setConnectionString(const QString& text)
{
    if (m_engine)
        throw DataError(u"Nie można zmienić ciągu połączenia, gdy połączenie jest otwarte."_s);
    m_connectionString = text;
}

void Connection::setEngineSettings(const StoreEngineSettings& where)
{
    m_engineSettings = where;
}

QString Connection::connectionString() const
{
    return m_connectionString;
}

void Connection::open()
{
    if (m_engine)
        return;
    // Parsing and creation may both throw, and m_engine is assigned only after them, so a failed
    // open leaves the connection closed and emits nothing.
    const ConnectionSettings settings = parseConnectionString(m_connectionString);
    m_engine = createEngine(settings, m_engineSettings ? *m_engineSettings : storeEngineSettings());
    emit connectedChanged(true);
}

void Connection::close()
{
    if (!m_engine)
        return;
    // Must come before the reset: record sets close themselves on this signal and may still need
    // the engine. By the time connectedChanged(false) goes out, isConnected() is already false.
    emit aboutToClose();
    m_engine.reset();
    emit connectedChanged(false);
}

bool Connection::isConnected() const
{
    return m_engine != nullptr;
}

void Connection::setConnected(bool connected)
{
    if (connected)
        open();
    else
        close();
}

// The reference is good only until close() destroys the engine, so callers should not keep it
// beyond that.
Engine& Connection::engine() const
{
    if (!m_engine)
        throw DataError(u"Połączenie z bazą danych nie jest otwarte."_s);
    return *m_engine;
}

} // namespace tarn::data
