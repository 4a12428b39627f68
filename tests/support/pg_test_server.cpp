/*
 * Gives each object a throwaway PostgreSQL database and lets code reach it by service name. The
 * constructor builds service entries from the environment, creates the database over a maintenance
 * connection, then opens a second connection to it, which the row and SQL helpers use. Every
 * change to the entries rewrites the whole service file and points PGSERVICEFILE at it. The
 * destructor closes the second connection, drops the database over the first and restores the
 * variable last.
 */
#include "pg_test_server.h"

#include "data_error.h"
#include "postgres_connection.h"
#include "postgres_schema.h"
#include "schema.h"
#include "value_conversion.h"

#include <QCoreApplication>
#include <QScopeGuard>
#include <QDir>
#include <QFile>
#include <QTest>

#include <atomic>

using namespace Qt::StringLiterals;

namespace tarn::testsupport {

namespace {

// Keeps the databases of one process apart, while the process id in the name keeps parallel test
// programs apart: the second one in process 4711 is tarn_t_4711_2.
std::atomic<int> databaseCounter{0};

QString environment(const char* name)
{
    return QString::fromLocal8Bit(qgetenv(name));
}

// Names cannot be passed as query parameters, so they go into the SQL text quoted, with inner
// quotes doubled: a"b becomes "a""b".
QString quotedIdentifier(const QString& name)
{
    QString s = name;
    return u'"' + s.replace(u'"', u"\"\""_s) + u'"';
}

} // namespace

PgTestServer::PgTestServer(bool withSchema)
    : m_hadServiceFile(qEnvironmentVariableIsSet("PGSERVICEFILE")), m_previousServiceFile(qgetenv("PGSERVICEFILE"))
{
    // One of the two is enough, as libpq falls back to its default for the other.
    if (environment("PGHOST").isEmpty() && environment("PGPORT").isEmpty()) {
        m_reason = u"no PostgreSQL server: PGHOST/PGPORT are not set (the test command runs these suites under "
                   u"pg_virtualenv)"_s;
        return;
    }
    if (!m_dir.isValid()) {
        m_reason = u"no temporary folder for the service file"_s;
        return;
    }
    m_database = u"tarn_t_%1_%2"_s.arg(QCoreApplication::applicationPid()).arg(++databaseCounter);
    m_service = m_database;
    QString common;
    if (const QString host = environment("PGHOST"); !host.isEmpty())
        common += u"host=%1\n"_s.arg(host);
    if (const QString port = environment("PGPORT"); !port.isEmpty())
        common += u"port=%1\n"_s.arg(port);
    if (const QString user = environment("PGUSER"); !user.isEmpty())
        common += u"user=%1\n"_s.arg(user);
    // A database can be neither created nor dropped from a session inside it, so a second service
    // leads to one that already exists.
    const QString maintenance = environment("PGDATABASE").isEmpty() ? u"postgres"_s : environment("PGDATABASE");
    defineService(m_service + u"_admin"_s, common + u"dbname=%1\n"_s.arg(maintenance));
    m_body = common + u"dbname=%1\n"_s.arg(m_database);
    defineService(m_service, m_body);
    try {
        m_server = std::make_unique<data::PostgresConnection>(m_service + u"_admin"_s);
        // template0 is the template PostgreSQL accepts with an encoding or locale that differs
        // from the template's own.
        const QString name = quotedIdentifier(m_database);
        // Polish ICU rules as the database's own, as the store tool makes it; the plain C locale
        // for the rest exists on every server.
        m_server->exec(u"CREATE DATABASE %1 TEMPLATE template0 ENCODING 'UTF8' LOCALE_PROVIDER icu "
                       u"ICU_LOCALE 'pl-PL' LOCALE 'C'"_s.arg(name));
        m_admin = std::make_unique<data::PostgresConnection>(m_service);
        if (withSchema)
            data::createServerSchema(*m_admin);
    } catch (const data::DataError& e) {
        // The connection may already be open when making the schema fails; without it isValid() is
        // false. m_server is kept, so the destructor still drops the half-made database.
        m_admin.reset();
        m_reason = u"no usable PostgreSQL server: "_s + e.message();
    }
}

PgTestServer::~PgTestServer()
{
    // A server made inside another one's life hands the service file back, so the outer one's
    // services are reachable again.
    const auto restore = qScopeGuard([this] {
        if (m_hadServiceFile)
            qputenv("PGSERVICEFILE", m_previousServiceFile);
        else
            qunsetenv("PGSERVICEFILE");
    });
    // PostgreSQL will not drop a database in use: the test's own session ends here, and FORCE ends
    // those the tested code left open.
    m_admin.reset();
    // Null when no server was reached, so there is nothing to drop; the guard still restores the
    // variable.
    if (!m_server)
        return;
    try {
        m_server->exec(u"DROP DATABASE IF EXISTS %1 WITH (FORCE)"_s.arg(quotedIdentifier(m_database)));
    } catch (const data::DataError& e) {
        // An exception leaving a destructor would end the whole test program, so a failed drop is
        // only logged.
        qWarning("PgTestServer: %s", e.what());
    }
}

void PgTestServer::defineService(const QString& name, const QString& body)
{
    // Replaces an entry of the same name, which is how setServiceDown() swaps the address.
    m_entries.insert(name, body);
    writeServiceFile();
}

void PgTestServer::setServiceDown(bool down)
{
    if (!down) {
        defineService(m_service, m_body);
        return;
    }
    // The same database at a port where nothing listens (port 1 is reserved).
    QStringList lines = m_body.split(u'\n', Qt::SkipEmptyParts);
    // The old address lines are removed so that host and port each stand once in the entry; the
    // database and user lines stay.
    lines.removeIf([](const QString& line) { return line.startsWith(u"host="_s) || line.startsWith(u"port="_s); });
    defineService(m_service, lines.join(u'\n') + u"\nhost=127.0.0.1\nport=1\n"_s);
}

void PgTestServer::writeServiceFile() const
{
    const QString path = QDir(m_dir.path()).filePath(u"pg_service.conf"_s);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("PgTestServer: cannot write %s", qPrintable(path));
    QString text;
    for (auto it = m_entries.cbegin(); it != m_entries.cend(); ++it)
        text += u"[%1]\n%2\n"_s.arg(it.key(), it.value());
    file.write(text.toUtf8());
    file.close();
    // libpq reads the service file when it connects, so a changed entry affects new connections
    // and leaves open ones alone.
    qputenv("PGSERVICEFILE", QFile::encodeName(path));
}

// The table and column names are looked up in the program's schema first and throw a DataError
// when unknown; the values travel as parameters, converted to the form the column's kind is stored
// in.
qint64 PgTestServer::insert(const QString& table, const QVariantMap& values) const
{
    const data::TableDef* def = data::findTable(table);
    if (!def)
        throw data::DataError(u"Nieznana tabela %1."_s.arg(table));
    QStringList names, marks;
    QVariantList params;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        const data::ColumnDef* column = def->column(it.key());
        if (!column)
            throw data::DataError(u"Nieznana kolumna %1.%2."_s.arg(table, it.key()));
        names << quotedIdentifier(column->name);
        // Counted before the value is appended, so the first column gets $1.
        marks << u"$%1"_s.arg(params.size() + 1);
        params << data::values::toStored(column->kind, it.value(), column->name);
    }
    // An empty column list is not valid SQL in PostgreSQL, so a row without values needs its own
    // form.
    const QString sql = names.isEmpty()
                            ? u"INSERT INTO %1 DEFAULT VALUES RETURNING lp"_s.arg(quotedIdentifier(def->name))
                            : u"INSERT INTO %1 (%2) VALUES (%3) RETURNING lp"_s.arg(
                                  quotedIdentifier(def->name), names.join(u", "_s), marks.join(u", "_s));
    return m_admin->exec(sql, params).value(0, 0).toLongLong();
}

QVariant PgTestServer::value(const QString& table, qint64 lp, const QString& column) const
{
    const data::TableDef* def = data::findTable(table);
    // An unknown table leaves this null as well, so both mistakes end in the same error below.
    const data::ColumnDef* c = def ? def->column(column) : nullptr;
    if (!c)
        throw data::DataError(u"Nieznana kolumna %1.%2."_s.arg(table, column));
    const data::PostgresResult r = m_admin->exec(
        u"SELECT %1 FROM %2 WHERE lp = $1"_s.arg(quotedIdentifier(c->name), quotedIdentifier(def->name)), {lp});
    if (r.rows() == 0)
        throw data::DataError(u"Tabela %1 nie ma wiersza lp = %2."_s.arg(table, QString::number(lp)));
    return r.value(0, 0);
}

int PgTestServer::count(const QString& table) const
{
    // A table outside the program's schema is counted under the name as given.
    const data::TableDef* def = data::findTable(table);
    return m_admin->exec(u"SELECT count(*) FROM %1"_s.arg(quotedIdentifier(def ? def->name : table)))
        .value(0, 0)
        .toInt();
}

// The failure is recorded but does not stop the test function: the caller carries on after this
// returns.
void PgTestServer::exec(const QString& sql, const QVariantList& params) const
{
    try {
        m_admin->exec(sql, params);
    } catch (const data::DataError& e) {
        QTest::qFail(qPrintable(e.message()), __FILE__, __LINE__);
    }
}

QVariant PgTestServer::scalar(const QString& sql, const QVariantList& params) const
{
    try {
        const data::PostgresResult r = m_admin->exec(sql, params);
        return r.rows() > 0 && r.columns() > 0 ? r.value(0, 0) : QVariant();
    } catch (const data::DataError& e) {
        QTest::qFail(qPrintable(e.message()), __FILE__, __LINE__);
        return {};
    }
}

void PgTestServer::terminateOtherSessions() const
{
    // Leaving out its own backend keeps the test's connection alive; the maintenance connection is
    // on another database and is not touched.
    m_admin->exec(u"SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = $1 AND pid <> "
                  u"pg_backend_pid()"_s,
                  {m_database});
}

} // namespace tarn::testsupport
