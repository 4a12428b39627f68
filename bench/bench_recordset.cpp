// The task register as the windows use it, against two baselines: reading every row with SQLite
// itself, and Qt's own model fetching every row.
#include "bench_register.h"
#include "bench_stores.h"

#include "connection.h"
#include "record_set.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QUuid>
#include <memory>
#include <sqlite3.h>

using namespace Qt::StringLiterals;
using tarn::data::Connection;
using tarn::data::RecordSet;

namespace {

const QString kRegister = u"select * from lista_zadan"_s;
const QString kByClient = u"select * from lista_zadan order by nazwa_klienta"_s;
const QString kBySubject = u"select * from lista_zadan order by temat"_s;
const QString kJuly = u"select * from lista_zadan where (z_dnia>=#2024-07-01#) and (z_dnia<=#2024-07-31#)"_s;

int rowsOf(const benchmark::State& state)
{
    return int(state.range(0));
}

// A window's connection and main record set over one statement.
struct OpenRegister
{
    Connection connection;
    RecordSet records;

    OpenRegister(int rows, const QString& statement)
    {
        connection.setConnectionString(tarn::bench::jetConnectionString(tarn::bench::taskStorePath(rows)));
        records.setConnection(&connection);
        records.setCommandText(statement);
        records.open();
    }
};

// Opens the register with a statement on a fresh connection each round, as a window does.
void openEachRound(benchmark::State& state, const QString& statement, const QString& readField)
{
    const QString connectionString = tarn::bench::jetConnectionString(tarn::bench::taskStorePath(rowsOf(state)));
    for (auto _ : state) {
        Connection connection;
        connection.setConnectionString(connectionString);
        RecordSet records;
        records.setConnection(&connection);
        records.setCommandText(statement);
        records.open();
        benchmark::DoNotOptimize(records.fieldValue(readField));
        if (records.recordCount() != rowsOf(state))
            state.SkipWithError("wrong row count");
    }
}

void BM_Open(benchmark::State& state)
{
    openEachRound(state, kRegister, u"lp"_s);
}
TARN_STORE_BENCHMARK(BM_Open);

// The register listed by client name: text ordered by the Polish alphabet without regard to case.
void BM_OpenOrdered(benchmark::State& state)
{
    openEachRound(state, kByClient, u"nazwa_klienta"_s);
}
TARN_STORE_BENCHMARK(BM_OpenOrdered);

// The same by a text column without an index of its own: the store sorts with the collation.
void BM_OpenOrderedUnindexed(benchmark::State& state)
{
    openEachRound(state, kBySubject, u"temat"_s);
}
TARN_STORE_BENCHMARK(BM_OpenOrderedUnindexed);

// Every measurement starts from a freshly opened set, as when the user opens the window and
// jumps: a re-visited row would only measure the record set's cache.
void BM_Last(benchmark::State& state)
{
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
}
TARN_STORE_BENCHMARK(BM_Last);

void BM_Locate(benchmark::State& state)
{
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
}
TARN_STORE_BENCHMARK(BM_Locate);

// Confirm in the task register: Post, remember RecNo, close, reconnect, reopen, return to RecNo.
void BM_SaveReload(benchmark::State& state)
{
    OpenRegister reg(rowsOf(state), kRegister);
    reg.records.setRecNo(rowsOf(state) - 10);
    int round = 0;
    for (auto _ : state) {
        tarn::bench::confirmAndReload(reg.connection, reg.records, ++round);
    }
}
TARN_STORE_BENCHMARK(BM_SaveReload);

// The same Confirm with its change-history entry written in the same transaction.
void BM_SaveReloadWithHistory(benchmark::State& state)
{
    const tarn::bench::RecordingHistory history;
    OpenRegister reg(rowsOf(state), kRegister);
    reg.records.setRecNo(rowsOf(state) - 10);
    int round = 0;
    for (auto _ : state) {
        tarn::bench::confirmAndReload(reg.connection, reg.records, ++round);
    }
}
TARN_STORE_BENCHMARK(BM_SaveReloadWithHistory);

void BM_Period(benchmark::State& state)
{
    const QString connectionString = tarn::bench::jetConnectionString(tarn::bench::taskStorePath(rowsOf(state)));
    int count = 0;
    for (auto _ : state) {
        Connection connection;
        connection.setConnectionString(connectionString);
        RecordSet records;
        records.setConnection(&connection);
        records.setCommandText(kJuly);
        records.open();
        tarn::bench::readAllFields(records);
        count = records.recordCount();
    }
    state.counters["rows"] = count;
}
TARN_STORE_BENCHMARK(BM_Period);

void BM_RawFullRead(benchmark::State& state)
{
    const QByteArray path = tarn::bench::taskStorePath(rowsOf(state)).toUtf8();
    for (auto _ : state) {
        sqlite3* db = nullptr;
        sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(db, "select * from lista_zadan", -1, &stmt, nullptr);
        const int columns = sqlite3_column_count(stmt);
        qint64 rows = 0;
        qint64 bytes = 0;
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            ++rows;
            for (int c = 0; c < columns; ++c) {
                if (sqlite3_column_type(stmt, c) == SQLITE_INTEGER) {
                    bytes += sqlite3_column_int64(stmt, c) & 1;
                } else {
                    benchmark::DoNotOptimize(sqlite3_column_text(stmt, c));
                    bytes += sqlite3_column_bytes(stmt, c);
                }
            }
        }
        sqlite3_finalize(stmt);
        sqlite3_close(db);
        benchmark::DoNotOptimize(bytes);
        if (rows != rowsOf(state))
            state.SkipWithError("wrong row count");
    }
}
TARN_STORE_BENCHMARK(BM_RawFullRead);

// Left to the library's own iteration count: at 100,000 rows and more one round already exceeds
// the minimum time, so it runs once, and the names stay "BM_QtModelFetchAll/1000000".
void BM_QtModelFetchAll(benchmark::State& state)
{
    const QString path = tarn::bench::taskStorePath(rowsOf(state));
    for (auto _ : state) {
        const QString name = QUuid::createUuid().toString();
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, name);
            db.setDatabaseName(path);
            db.setConnectOptions(u"QSQLITE_OPEN_READONLY"_s);
            db.open();
            auto model = std::make_unique<QSqlQueryModel>();
            model->setQuery(kRegister, db);
            while (model->canFetchMore())
                model->fetchMore();
            if (model->rowCount() != rowsOf(state))
                state.SkipWithError("wrong row count");
            model.reset();
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
    }
}
TARN_STORE_BENCHMARK(BM_QtModelFetchAll);

} // namespace
