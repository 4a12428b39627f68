// The task register on the server engine, against reading every row of the same table on the same
// server with libpq itself (COPY, the fastest way the server hands out a whole table).
//
// Runs when TARN_BENCH_PG_SERVICE names a libpq service, or under pg_virtualenv (PGHOST/PGPORT).
// Each register size gets a database of its own on that server ("tarn_bench_1000000"), filled once
// from the file register of the same size, so both engines read the same rows.
#include "bench_server.h"
#include "bench_register.h"
#include "bench_stores.h"

#include "connection.h"
#include "data_error.h"
#include "postgres_connection.h"
#include "postgres_schema.h"
#include "record_set.h"
#include "sqlite_database.h"
#include "sqlite_statement.h"
#include "store_address.h"
#include "store_copy.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextStream>

#include <libpq-fe.h>

#include <memory>

using namespace Qt::StringLiterals;
using tarn::data::Connection;
using tarn::data::DataError;
using tarn::data::PostgresConnection;
using tarn::data::RecordSet;

namespace tarn::bench {

namespace {

const QString kRegister = u"select * from lista_zadan"_s;
const QString kJuly = u"select * from lista_zadan where (z_dnia>=#2024-07-01#) and (z_dnia<=#2024-07-31#)"_s;

// The server as the environment names it, and a service file of our own for its bench databases.
class BenchServer
{
public:
    static BenchServer& instance()
    {
        static BenchServer server;
        return server;
    }

    /// The service of the database holding a register of `rows` tasks; made and filled when missing.
    QString serviceFor(int rows)
    {
        return serviceForFile(u"tarn_bench_%1"_s.arg(rows), taskStorePath(rows), u"lista_zadan"_s, rows);
    }

    /// The service of an empty database of this name, made anew.
    QString emptyDatabase(const QString& database)
    {
        addService(database);
        PostgresConnection maintenance(u"tarn_bench_maintenance"_s);
        maintenance.exec(u"DROP DATABASE IF EXISTS \"%1\" WITH (FORCE)"_s.arg(database));
        maintenance.exec(u"CREATE DATABASE \"%1\" TEMPLATE template0 ENCODING 'UTF8' LOCALE_PROVIDER icu "
                         u"ICU_LOCALE 'pl-PL' LOCALE 'C'"_s.arg(database));
        m_ready.removeAll(database);
        return database;
    }

    /// The service of a database holding a copy of the file store at `path`; made and filled when
    /// missing or when its `countedTable` does not hold `rows` rows.
    QString serviceForFile(const QString& database, const QString& path, const QString& countedTable, qint64 rows)
    {
        if (m_ready.contains(database))
            return database;
        addService(database);
        PostgresConnection maintenance(u"tarn_bench_maintenance"_s);
        const bool exists =
            maintenance.exec(u"SELECT 1 FROM pg_database WHERE datname = $1"_s, {database}).rows() > 0;
        const bool filled = exists && tableRows(database, countedTable) == rows;
        if (exists && !filled)
            maintenance.exec(u"DROP DATABASE \"%1\" WITH (FORCE)"_s.arg(database));
        if (!filled) {
            maintenance.exec(u"CREATE DATABASE \"%1\" TEMPLATE template0 ENCODING 'UTF8' LOCALE_PROVIDER icu "
                             u"ICU_LOCALE 'pl-PL' LOCALE 'C'"_s.arg(database));
            fill(database, path);
        }
        m_ready << database;
        return database;
    }

private:
    BenchServer()
    {
        QString host = qEnvironmentVariable("PGHOST"), port = qEnvironmentVariable("PGPORT"),
                user = qEnvironmentVariable("PGUSER");
        const QString given = qEnvironmentVariable("TARN_BENCH_PG_SERVICE");
        if (!given.isEmpty()) {
            // Where the given service leads; the bench databases sit beside its own.
            PostgresConnection c(given);
            host = QString::fromUtf8(PQhost(c.handle()));
            port = QString::fromUtf8(PQport(c.handle()));
            user = QString::fromUtf8(PQuser(c.handle()));
        }
        QString common;
        if (!host.isEmpty())
            common += u"host=%1\n"_s.arg(host);
        if (!port.isEmpty())
            common += u"port=%1\n"_s.arg(port);
        if (!user.isEmpty())
            common += u"user=%1\n"_s.arg(user);
        m_common = common;
        m_entries = u"[tarn_bench_maintenance]\n%1dbname=postgres\n"_s.arg(common);
        writeServiceFile();
    }

    void addService(const QString& database)
    {
        const QString entry = u"[%1]\n%2dbname=%1\n"_s.arg(database, m_common);
        if (m_entries.contains(entry))
            return;
        m_entries += entry;
        writeServiceFile();
    }

    void writeServiceFile()
    {
        const QString path = QDir(m_dir.path()).filePath(u"pg_service.conf"_s);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            throw DataError(u"Nie można zapisać %1."_s.arg(path));
        file.write(m_entries.toUtf8());
        file.close();
        qputenv("PGSERVICEFILE", QFile::encodeName(path));
    }

    // Rows of the database's table; -1 when it has none.
    static qint64 tableRows(const QString& database, const QString& table)
    {
        try {
            PostgresConnection c(database);
            return c.exec(u"SELECT count(*) FROM \"%1\""_s.arg(table)).value(0, 0).toLongLong();
        } catch (const DataError&) {
            return -1;
        }
    }

    // The file store's tables that the windows read, copied table by table in one transaction.
    static void fill(const QString& database, const QString& path)
    {
        QTextStream err(stderr);
        err << u"Kopiowanie %1 na serwer (%2)…"_s.arg(QFileInfo(path).fileName(), database) << Qt::flush;
        QElapsedTimer timer;
        timer.start();
        PostgresConnection server(database);
        data::createServerSchema(server);
        data::SqliteDatabase file(path, data::SqliteDatabase::Mode::Existing);
        PostgresConnection::Transaction transaction(server);
        for (const QString& table : {u"pracownicy"_s, u"klienci"_s, u"lista_zadan"_s, u"oferty"_s}) {
            data::SqliteStatement select(file, u"SELECT * FROM \"%1\""_s.arg(table));
            QStringList columns;
            for (int c = 0; c < select.columnCount(); ++c)
                columns << u"\"%1\""_s.arg(select.columnName(c));
            const QString copySql = u"COPY \"%1\" (%2) FROM STDIN"_s.arg(table, columns.join(u", "_s));
            const QString action = u"Kopiowanie tabeli %1 na serwer nie powiodło się"_s.arg(table);
            QByteArray chunk;
            QVariantList row;
            while (select.step()) {
                row.clear();
                for (int c = 0; c < select.columnCount(); ++c)
                    row.append(select.column(c));
                PostgresConnection::appendCopyRow(chunk, row);
                if (chunk.size() > (8 << 20)) {
                    server.copyIn(copySql, chunk, action);
                    chunk.clear();
                }
            }
            server.copyIn(copySql, chunk, action);
            server.exec(u"SELECT setval(pg_get_serial_sequence($1, 'lp'), (SELECT max(lp) FROM \"%1\"))"_s.arg(table),
                        {u"\"%1\""_s.arg(table)});
        }
        transaction.commit();
        server.exec(u"VACUUM ANALYZE"_s);
        err << u" %1 s\n"_s.arg(double(timer.elapsed()) / 1000.0, 0, 'f', 1) << Qt::flush;
    }

    QTemporaryDir m_dir;
    QString m_common;  ///< host, port and user lines every entry shares
    QString m_entries; ///< the service file's text
    QStringList m_ready;
};

int rowsOf(const benchmark::State& state)
{
    return int(state.range(0));
}

// A connection to the server register of this size, whatever the user's settings say.
void useServer(Connection& connection, int rows)
{
    connection.setConnectionString(u"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=baza_access.mdb;"_s);
    connection.setEngineSettings({u"postgresql"_s, BenchServer::instance().serviceFor(rows)});
}

struct OpenRegister
{
    Connection connection;
    RecordSet records;

    OpenRegister(int rows, const QString& statement)
    {
        useServer(connection, rows);
        records.setConnection(&connection);
        records.setCommandText(statement);
        records.open();
    }
};

template <typename Body>
void guarded(benchmark::State& state, Body body)
{
    try {
        body();
    } catch (const DataError& e) {
        state.SkipWithError(e.what());
    }
}

void serverOpen(benchmark::State& state)
{
    guarded(state, [&] {
        BenchServer::instance().serviceFor(rowsOf(state));
        for (auto _ : state) {
            Connection connection;
            useServer(connection, rowsOf(state));
            RecordSet records;
            records.setConnection(&connection);
            records.setCommandText(kRegister);
            records.open();
            benchmark::DoNotOptimize(records.fieldValue(u"lp"_s));
            if (records.recordCount() != rowsOf(state))
                state.SkipWithError("wrong row count");
        }
    });
}

void serverLast(benchmark::State& state)
{
    guarded(state, [&] {
        OpenRegister reg(rowsOf(state), kRegister);
        for (auto _ : state) {
            state.PauseTiming();
            reg.records.close();
            reg.records.open();
            state.ResumeTiming();
            reg.records.last();
            tarn::bench::readAllFields(reg.records);
        }
        if (reg.records.recNo() != rowsOf(state))
            state.SkipWithError("not on the last row");
    });
}

void serverLocate(benchmark::State& state)
{
    guarded(state, [&] {
        OpenRegister reg(rowsOf(state), kRegister);
        reg.records.last();
        const qint64 target = reg.records.fieldValue(u"lp"_s).toLongLong() - 10;
        for (auto _ : state) {
            state.PauseTiming();
            reg.records.close();
            reg.records.open();
            state.ResumeTiming();
            if (!reg.records.locate(u"lp"_s, QString::number(target)))
                state.SkipWithError("row not found");
            benchmark::DoNotOptimize(reg.records.fieldValue(u"temat"_s));
        }
    });
}

void serverSaveReload(benchmark::State& state)
{
    guarded(state, [&] {
        OpenRegister reg(rowsOf(state), kRegister);
        reg.records.setRecNo(rowsOf(state) - 10);
        int round = 0;
        for (auto _ : state) {
            tarn::bench::confirmAndReload(reg.connection, reg.records, ++round);
        }
    });
}

void serverSaveReloadWithHistory(benchmark::State& state)
{
    const tarn::bench::RecordingHistory history;
    serverSaveReload(state);
}

void serverPeriod(benchmark::State& state)
{
    guarded(state, [&] {
        BenchServer::instance().serviceFor(rowsOf(state));
        int count = 0;
        for (auto _ : state) {
            Connection connection;
            useServer(connection, rowsOf(state));
            RecordSet records;
            records.setConnection(&connection);
            records.setCommandText(kJuly);
            records.open();
            tarn::bench::readAllFields(records);
            count = records.recordCount();
        }
        state.counters["rows"] = count;
    });
}

void serverRawFullRead(benchmark::State& state)
{
    guarded(state, [&] {
        const QString service = BenchServer::instance().serviceFor(rowsOf(state));
        for (auto _ : state) {
            if (serverRawRead(service, u"lista_zadan"_s) != rowsOf(state))
                state.SkipWithError("wrong row count");
        }
    });
}

// The tables a task register holds, read whole: the source side of a copy's baseline.
double rawReadAllMs(const QString& service)
{
    QElapsedTimer clock;
    clock.start();
    for (const QString& table : {u"pracownicy"_s, u"klienci"_s, u"lista_zadan"_s, u"oferty"_s})
        serverRawRead(service, table);
    return double(clock.nsecsElapsed()) / 1e6;
}

double fileCopyMs(const QString& path)
{
    const QString copy = path + u".plain-copy"_s;
    QFile::remove(copy);
    QElapsedTimer clock;
    clock.start();
    if (!QFile::copy(path, copy))
        throw DataError(u"Nie udało się skopiować %1."_s.arg(path));
    const double ms = double(clock.nsecsElapsed()) / 1e6;
    QFile::remove(copy);
    return ms;
}

/// `tarn-store copy FILE server:…`: the register of this size into an empty database. Baseline: a
/// raw read of the file's tables and a plain copy of the file.
void copyFileToServer(benchmark::State& state)
{
    guarded(state, [&] {
        const QString path = taskStorePath(rowsOf(state));
        double baseline = 0;
        for (const QString& table : {u"pracownicy"_s, u"klienci"_s, u"lista_zadan"_s, u"oferty"_s}) {
            QElapsedTimer clock;
            clock.start();
            fileRawRead(path, u"select * from \"%1\""_s.arg(table));
            baseline += double(clock.nsecsElapsed()) / 1e6;
        }
        baseline += fileCopyMs(path);
        double total = 0;
        for (auto _ : state) {
            const QString target = BenchServer::instance().emptyDatabase(u"tarn_bench_copy_target"_s);
            QElapsedTimer clock;
            clock.start();
            storetool::copyStore(storetool::StoreAddress::parse(path),
                                 storetool::StoreAddress::parse(u"server:"_s + target));
            const double seconds = double(clock.nsecsElapsed()) / 1e9;
            state.SetIterationTime(seconds);
            total += seconds;
        }
        state.counters["baseline_ms"] = baseline;
        state.counters["ratio"] = total * 1000.0 / double(state.iterations()) / baseline;
    });
}

/// `tarn-store copy server:… FILE`: the server register of this size into a new file. Baseline: a
/// COPY of the server's tables and a plain copy of the file made.
void copyServerToFile(benchmark::State& state)
{
    guarded(state, [&] {
        const QString service = BenchServer::instance().serviceFor(rowsOf(state));
        const QString target = QFileInfo(taskStorePath(rowsOf(state))).dir().filePath(u"copy-target.mdb"_s);
        double total = 0;
        for (auto _ : state) {
            QFile::remove(target);
            QElapsedTimer clock;
            clock.start();
            storetool::copyStore(storetool::StoreAddress::parse(u"server:"_s + service),
                                 storetool::StoreAddress::parse(target));
            const double seconds = double(clock.nsecsElapsed()) / 1e9;
            state.SetIterationTime(seconds);
            total += seconds;
        }
        const double baseline = rawReadAllMs(service) + fileCopyMs(target);
        QFile::remove(target);
        state.counters["baseline_ms"] = baseline;
        state.counters["ratio"] = total * 1000.0 / double(state.iterations()) / baseline;
    });
}

bool registerServerBenchmarks()
{
    if (!serverConfigured())
        return false;
    const std::pair<const char*, void (*)(benchmark::State&)> cases[] = {
        {"BM_Open/postgresql", serverOpen},         {"BM_Last/postgresql", serverLast},
        {"BM_Locate/postgresql", serverLocate},     {"BM_SaveReload/postgresql", serverSaveReload},
        {"BM_SaveReloadWithHistory/postgresql", serverSaveReloadWithHistory},
        {"BM_Period/postgresql", serverPeriod},     {"BM_RawFullRead/postgresql", serverRawFullRead},
    };
    // Last and Locate time a few milliseconds after an untimed open of about a second at a
    // million rows: left to the library they would repeat that open a thousand times.
    // A copy of a million tasks takes minutes: once is enough.
    const std::pair<const char*, void (*)(benchmark::State&)> copies[] = {
        {"BM_CopyFileToServer/postgresql", copyFileToServer}, {"BM_CopyServerToFile/postgresql", copyServerToFile}};
    for (const auto& [name, fn] : copies)
        benchmark::RegisterBenchmark(name, fn)->Apply(storeSizes)->Iterations(1)->UseManualTime()->Unit(
            benchmark::kMillisecond);
    for (const auto& [name, fn] : cases) {
        auto* b = benchmark::RegisterBenchmark(name, fn)->Apply(storeSizes)->Unit(benchmark::kMillisecond);
        if (fn == serverLast || fn == serverLocate)
            b->Iterations(20);
    }
    return true;
}

[[maybe_unused]] const bool registered = registerServerBenchmarks();

} // namespace

bool serverConfigured()
{
    return qEnvironmentVariableIsSet("TARN_BENCH_PG_SERVICE") || qEnvironmentVariableIsSet("PGHOST") ||
           qEnvironmentVariableIsSet("PGPORT");
}

QString serverCopyOf(const QString& database, const QString& path, const QString& countedTable, qint64 rows)
{
    return BenchServer::instance().serviceForFile(database, path, countedTable, rows);
}

qint64 serverRawRead(const QString& service, const QString& table)
{
    PostgresConnection c(service);
    const QByteArray copy = u"COPY (SELECT * FROM \"%1\") TO STDOUT"_s.arg(table).toUtf8();
    PQclear(PQexec(c.handle(), copy.constData()));
    qint64 rows = 0, bytes = 0;
    char* line = nullptr;
    int length;
    while ((length = PQgetCopyData(c.handle(), &line, 0)) > 0) {
        ++rows;
        bytes += length;
        PQfreemem(line);
    }
    while (PGresult* r = PQgetResult(c.handle()))
        PQclear(r);
    benchmark::DoNotOptimize(bytes);
    return rows;
}

int reportServerPeakMemory(int rows)
{
    QTextStream out(stdout);
    if (rows < 1) {
        out << u"Użycie: tarn-bench --peak-memory-server LICZBA_WIERSZY\n"_s;
        return 1;
    }
    BenchServer::instance().serviceFor(rows);
    Connection connection;
    useServer(connection, rows);
    RecordSet records;
    records.setConnection(&connection);
    records.setCommandText(kRegister);
    records.open();
    records.last();
    tarn::bench::readAllFields(records);
    QFile status(u"/proc/self/status"_s);
    double peak = -1;
    if (status.open(QIODevice::ReadOnly))
        for (const QByteArray& line : status.readAll().split('\n'))
            if (line.startsWith("VmHWM:"))
                peak = line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    out << u"lista_zadan na serwerze: %1 wierszy, ostatni lp %2\n"_s.arg(records.recordCount())
               .arg(records.fieldText(u"lp"_s));
    out << u"Szczytowa pamięć procesu (VmHWM): %1 MB\n"_s.arg(peak, 0, 'f', 1);
    return 0;
}

} // namespace tarn::bench
