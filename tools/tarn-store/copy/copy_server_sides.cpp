#include "change_history.h"
#include "copy_sides.h"

#include "data_error.h"
#include "password_hash.h"
#include "postgres_connection.h"
#include "postgres_schema.h"
#include "schema.h"
#include "sql_quoting.h"

#include <QHash>
#include <QSet>

#include <optional>

using namespace Qt::StringLiterals;

namespace tarn::storetool {

using data::PostgresConnection;
using data::PostgresResult;
using data::quotedName;
using data::TableDef;

namespace {

// Ordinary tables of the schema the connection works in, by folded name.
QHash<QString, QString> serverTables(PostgresConnection& server)
{
    const PostgresResult r =
        server.exec(u"SELECT c.relname FROM pg_class c WHERE c.relnamespace = current_schema()::regnamespace "
                    "AND c.relkind IN ('r', 'p') ORDER BY c.relname"_s,
                    {}, u"Nie udało się odczytać listy tabel na serwerze"_s);
    QHash<QString, QString> out;
    for (int i = 0; i < r.rows(); ++i) {
        const QString name = r.value(i, 0).toString();
        out.insert(name.toCaseFolded(), name);
    }
    return out;
}

QStringList serverColumns(PostgresConnection& server, const QString& table)
{
    const PostgresResult r = server.exec(
        u"SELECT attname FROM pg_attribute WHERE attrelid = to_regclass($1) AND attnum > 0 AND NOT attisdropped "
        "ORDER BY attnum"_s,
        {quotedName(table)}, u"Nie udało się odczytać kolumn tabeli %1 na serwerze"_s.arg(table));
    QStringList out;
    for (int i = 0; i < r.rows(); ++i)
        out << r.value(i, 0).toString();
    return out;
}

qint64 serverCount(PostgresConnection& server, const QString& table)
{
    return server
        .exec(u"SELECT count(*) FROM %1"_s.arg(quotedName(table)), {},
              u"Nie udało się policzyć wierszy tabeli %1 na serwerze"_s.arg(table))
        .value(0, 0)
        .toLongLong();
}

class ServerSource final : public CopySource
{
public:
    explicit ServerSource(const QString& service) : m_label(u"serwer (usługa %1)"_s.arg(service)), m_server(service)
    {
        // One snapshot for every table, while the office goes on working.
        m_server.exec(u"BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY"_s);
        QHash<QString, QString> present = serverTables(m_server);
        QStringList missing;
        for (const TableDef& table : data::storeTables()) {
            const QString name = present.take(table.name.toCaseFolded());
            // A store made before the change history has none to copy; the target gets it empty.
            if (name.isEmpty() && table.name == QLatin1StringView(data::kChangeHistoryTable))
                continue;
            if (name.isEmpty()) {
                missing << table.name;
                continue;
            }
            m_names.insert(table.name, name);
            noteColumns(table, name);
        }
        if (!missing.isEmpty())
            throw data::DataError(u"Baza na serwerze (usługa %1) nie ma tabel: %2. To nie jest baza programu Tarn; "
                                  "sprawdź nazwę usługi."_s.arg(service, missing.join(u", "_s)));
        for (const QString& name : present)
            m_remarks << u"tabela %1 (%2 wierszy) nie należy do programu i nie zostanie skopiowana"_s.arg(
                name, QString::number(serverCount(m_server, name)));
        m_remarks.sort();
    }

    QString label() const override { return m_label; }
    QStringList remarks() override { return m_remarks; }
    qint64 count(const TableDef& table) override
    {
        return m_names.contains(table.name) ? serverCount(m_server, m_names.value(table.name)) : 0;
    }

    qint64 nextKey(const TableDef& table) override
    {
        if (!m_names.contains(table.name))
            return 0;
        const QString action = u"Nie udało się odczytać numeracji lp tabeli %1 na serwerze"_s.arg(table.name);
        const QVariant sequence =
            m_server.exec(u"SELECT pg_get_serial_sequence($1, 'lp')"_s, {quotedName(m_names.value(table.name))}, action)
                .value(0, 0);
        if (sequence.isNull())
            return 0;
        // The name as the server spells it, quoted where it needs to be.
        return m_server
            .exec(u"SELECT CASE WHEN is_called THEN last_value + 1 ELSE last_value END FROM %1"_s.arg(
                      sequence.toString()),
                  {}, action)
            .value(0, 0)
            .toLongLong();
    }

    void read(const TableDef& table, const RowSink& sink) override
    {
        if (!m_names.contains(table.name))
            return;
        QStringList columns;
        for (const data::ColumnDef& column : table.columns) {
            const QString name = m_columns.value(table.name + u'.' + column.name);
            columns << (name.isEmpty() ? u"NULL"_s : quotedName(name));
        }
        const QString action = u"Nie udało się odczytać tabeli %1 z serwera"_s.arg(table.name);
        // Read in slices through a cursor: a million rows never sit in memory at once.
        m_server.exec(u"DECLARE tarn_copy NO SCROLL CURSOR FOR SELECT %1 FROM %2 ORDER BY %3"_s.arg(
                          columns.join(u", "_s), quotedName(m_names.value(table.name)), columns.first()),
                      {}, action);
        QVariantList row;
        for (;;) {
            const PostgresResult slice = m_server.exec(u"FETCH FORWARD 2000 FROM tarn_copy"_s, {}, action);
            if (slice.rows() == 0)
                break;
            for (int r = 0; r < slice.rows(); ++r) {
                row.clear();
                for (int c = 0; c < slice.columns(); ++c)
                    row.append(slice.value(r, c));
                sink(row);
            }
        }
        m_server.exec(u"CLOSE tarn_copy"_s, {}, action);
    }

private:
    void noteColumns(const TableDef& table, const QString& name)
    {
        QHash<QString, QString> present;
        for (const QString& column : serverColumns(m_server, name))
            present.insert(column.toCaseFolded(), column);
        for (const data::ColumnDef& column : table.columns) {
            const QString found = present.take(column.name.toCaseFolded());
            if (found.isEmpty())
                m_remarks << u"tabela %1 nie ma kolumny %2: w kopii będzie pusta"_s.arg(table.name, column.name);
            else
                m_columns.insert(table.name + u'.' + column.name, found);
        }
        for (const QString& column : present)
            m_remarks << u"kolumna %1.%2 nie należy do programu i nie zostanie skopiowana"_s.arg(name, column);
    }

    QString m_label;
    PostgresConnection m_server;
    QHash<QString, QString> m_names;
    QHash<QString, QString> m_columns;
    QStringList m_remarks;
};

// Rows go through COPY, many to a batch: a failed batch still names the rows it held.
constexpr qsizetype kMaxBatchBytes = 8 * 1024 * 1024;

// A fresh server's ordinary indexes are built once over the copied rows at the end: sorting every
// row once is far cheaper than a tree kept up row by row.
bool isIndexStatement(const QString& statement)
{
    return statement.startsWith(u"CREATE INDEX"_s);
}

class ServerTarget final : public CopyTarget
{
public:
    explicit ServerTarget(const QString& service)
        : m_label(u"serwer (usługa %1)"_s.arg(service)), m_service(service), m_server(service)
    {
        m_transaction.emplace(m_server);
        const QHash<QString, QString> present = serverTables(m_server);
        QStringList missing;
        for (const TableDef& table : data::storeTables()) {
            const QString name = present.value(table.name.toCaseFolded());
            if (name.isEmpty())
                missing << table.name;
            m_names.insert(table.name, name.isEmpty() ? table.name : name);
        }
        if (missing.size() == data::storeTables().size()) {
            checkEncoding();
            m_tablesMadeHere = true;
            // In the copy's own transaction: an interrupted copy leaves no tables either.
            for (const QString& statement : data::serverSchemaStatements()) {
                if (isIndexStatement(statement))
                    m_laterIndexes << statement;
                else
                    m_server.exec(statement, {}, u"Nie udało się utworzyć tabel na serwerze (usługa %1)"_s.arg(service));
            }
            return;
        }
        // A store made before the change history gets it here, in the copy's transaction.
        const QString history = QString::fromLatin1(data::kChangeHistoryTable);
        if (missing.removeAll(history) > 0 && missing.isEmpty())
            for (const QString& statement : data::tableStatements(data::serverSchemaStatements(), history))
                m_server.exec(statement, {}, u"Nie udało się utworzyć tabeli %1 na serwerze"_s.arg(history));
        if (!missing.isEmpty())
            throw data::DataError(
                u"Baza na serwerze (usługa %1) ma tylko część tabel programu (brak: %2). Kopia trafia do pustej bazy "
                "albo do bazy z pustymi tabelami programu: utwórz nową bazę (createdb) i powtórz kopię."_s.arg(
                    service, missing.join(u", "_s)));
        QStringList filled;
        for (const TableDef& table : data::storeTables())
            if (const qint64 rows = serverCount(m_server, m_names.value(table.name)))
                filled << u"%1: %2"_s.arg(table.name, QString::number(rows));
        if (!filled.isEmpty())
            throw data::DataError(
                u"Baza na serwerze (usługa %1) ma już dane (%2). Kopia nie dopisuje do niej wierszy ani ich nie "
                "zastępuje. Utwórz nową, pustą bazę (createdb) i wskaż ją w pliku usług, albo, jeśli te dane są "
                "zbędne, usuń je na serwerze i powtórz kopię. Na serwerze nic nie zmieniono."_s.arg(
                    service, filled.join(u", "_s)));
        // Tables made earlier, maybe by a version without the sign-in functions.
        for (const QString& statement : data::serverSignInStatements())
            m_server.exec(statement, {},
                          u"Nie udało się utworzyć funkcji logowania na serwerze (usługa %1)"_s.arg(service));
    }

    QString label() const override { return m_label; }

    void startTable(const TableDef& table) override
    {
        m_table = &table;
        m_batch.clear();
        m_batchRows = 0;
        QStringList names;
        for (const data::ColumnDef& column : table.columns)
            names << quotedName(column.name);
        m_copySql = u"COPY %1 (%2) FROM STDIN"_s.arg(quotedName(m_names.value(table.name)), names.join(u", "_s));
        // Rows written frozen into tables this transaction made are visible to all at commit
        // without the server's later pass over every page, and lists read their keys from an index
        // alone from the first day.
        if (m_tablesMadeHere)
            m_copySql += u" WITH (FREEZE)"_s;
    }

    void insert(const QVariantList& row) override
    {
        if (m_batchRows == 0)
            m_batchFirstKey = row.value(0).toString();
        m_batchLastKey = row.value(0).toString();
        PostgresConnection::appendCopyRow(m_batch, row);
        ++m_batchRows;
        if (m_batch.size() >= kMaxBatchBytes)
            flush();
    }

    void finishTable(qint64 nextKey) override
    {
        flush();
        // New rows are numbered past the largest copied lp (from 1 in an empty table), or further on
        // where the source had numbered further.
        const QString name = quotedName(m_names.value(m_table->name));
        m_server.exec(u"SELECT setval(pg_get_serial_sequence($1, 'lp'), greatest(coalesce(max(lp), 0) + 1, $2), "
                      "false) FROM %1"_s.arg(name),
                      {name, std::max<qint64>(nextKey, 1)},
                      u"Nie udało się ustawić numeracji lp tabeli %1"_s.arg(m_table->name));
    }

    qint64 count(const TableDef& table) override { return serverCount(m_server, m_names.value(table.name)); }

    void commit() override
    {
        for (const QString& statement : std::as_const(m_laterIndexes))
            m_server.exec(statement, {}, u"Nie udało się utworzyć indeksów na serwerze (usługa %1)"_s.arg(m_service));
        // Built once over all the rows, far faster than kept up row by row during the copy.
        const QString missing = data::addServerSearchIndexes(m_server);
        if (!missing.isEmpty())
            m_remarks << u"bez indeksów wyszukiwania (pg_trgm): wyszukiwanie w oknach przegląda całe tabele. "
                         "Polecenia, które je dodadzą, poda tarn-store check na tej bazie. Powód: %1"_s.arg(missing.trimmed());
        // The planner's figures of the new rows, so that the first lists are planned on them (an
        // index alone for a period's keys) and not on an empty table's until the server gets to it.
        QStringList tables;
        for (const TableDef& table : data::storeTables())
            tables << quotedName(m_names.value(table.name));
        m_server.exec(u"ANALYZE "_s + tables.join(u", "_s), {},
                      u"Nie udało się zebrać statystyk tabel na serwerze (usługa %1)"_s.arg(m_service));
        m_transaction->commit();
        m_transaction.reset();
    }

    QStringList remarks() const override { return m_remarks; }

private:
    void checkEncoding()
    {
        const QString encoding =
            m_server.exec(u"SELECT pg_encoding_to_char(encoding) FROM pg_database WHERE datname = current_database()"_s)
                .value(0, 0)
                .toString();
        if (encoding != u"UTF8"_s)
            throw data::DataError(u"Baza na serwerze (usługa %1) ma kodowanie %2, które nie pomieści polskiego tekstu. "
                                  "Utwórz ją z kodowaniem UTF8: createdb -E UTF8 --locale-provider=icu "
                                  "--icu-locale=pl-PL --template=template0 NAZWA."_s.arg(m_service, encoding));
    }

    void flush()
    {
        if (m_batchRows == 0)
            return;
        m_server.copyIn(m_copySql, m_batch,
                        u"Nie udało się zapisać wierszy tabeli %1 (lp %2–%3) na serwerze; na serwerze nic "
                        "nie zmieniono"_s.arg(m_table->name, m_batchFirstKey, m_batchLastKey));
        m_batch.clear();
        m_batchRows = 0;
    }

    QString m_label;
    QString m_service;
    QStringList m_remarks;
    PostgresConnection m_server;
    std::optional<PostgresConnection::Transaction> m_transaction;
    QHash<QString, QString> m_names; // schema table → the server's name
    bool m_tablesMadeHere = false;
    QStringList m_laterIndexes;
    const TableDef* m_table = nullptr;
    QString m_copySql;
    QByteArray m_batch; // rows in COPY's text form
    int m_batchRows = 0;
    QString m_batchFirstKey;
    QString m_batchLastKey;
};

} // namespace

std::unique_ptr<CopySource> openServerSource(const QString& service)
{
    return std::make_unique<ServerSource>(service);
}

std::unique_ptr<CopyTarget> openServerTarget(const QString& service)
{
    return std::make_unique<ServerTarget>(service);
}

} // namespace tarn::storetool
