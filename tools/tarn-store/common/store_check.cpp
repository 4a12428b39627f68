#include "store_check.h"

#include "change_history.h"
#include "data_error.h"
#include "polish_collation.h"
#include "postgres_connection.h"
#include "postgres_schema.h"
#include "schema.h"
#include "sql_quoting.h"
#include "sqlite_database.h"
#include "sqlite_statement.h"
#include "store_address.h"
#include "store_backup.h"
#include "unicode_like.h"

#include <QHash>
#include <QSet>

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

using namespace Qt::StringLiterals;

namespace tarn::storetool {

using data::quotedName;
using data::SqliteDatabase;
using data::SqliteStatement;
using data::TableDef;

namespace {

/// The Polish collation through sort keys made once a distinct text. integrity_check looks every
/// row up in every index, and with the plain collation each step of each lookup converts both texts
/// and asks the collator: most of the time of a check. The order is the collator's own.
class PolishSortKeys
{
public:
    static int compare(void* self, int lengthA, const void* a, int lengthB, const void* b)
    {
        if (lengthA == lengthB && std::memcmp(a, b, size_t(lengthA)) == 0)
            return 0;
        auto& keys = *static_cast<PolishSortKeys*>(self);
        if (keys.m_keys.size() > kMaxKeys) {
            keys.m_keys.clear(); // a store of many distinct texts: bounded memory, still correct
            keys.m_recent = {};
        }
        const QCollatorSortKey& keyA = keys.key(std::string_view(static_cast<const char*>(a), size_t(lengthA)));
        const QCollatorSortKey& keyB = keys.key(std::string_view(static_cast<const char*>(b), size_t(lengthB)));
        return keyA.compare(keyB);
    }
    static void destroy(void* self) { delete static_cast<PolishSortKeys*>(self); }

private:
    static constexpr size_t kMaxKeys = 100000;

    struct Hash
    {
        using is_transparent = void;
        size_t operator()(std::string_view text) const noexcept { return std::hash<std::string_view>{}(text); }
    };

    using Keys = std::unordered_map<std::string, QCollatorSortKey, Hash, std::equal_to<>>;

    const QCollatorSortKey& key(std::string_view text)
    {
        // A lookup in an index compares one text with many: the texts of the last calls come first.
        for (const Keys::value_type* recent : m_recent)
            if (recent && recent->first == text)
                return recent->second;
        auto it = m_keys.find(text);
        if (it == m_keys.end())
            it = m_keys
                     .emplace(std::string(text),
                              data::polishSortKey(QString::fromUtf8(text.data(), qsizetype(text.size()))))
                     .first;
        m_recent[1] = m_recent[0];
        m_recent[0] = &*it;
        return it->second;
    }

    // Node-based: a key stays where it is while others are added.
    Keys m_keys;
    std::array<const Keys::value_type*, 2> m_recent = {};
};

} // namespace

// As fast as the file allows: read through memory mapping instead of copying every page, a cache
// that holds the indexes it looks up, and the Polish collation through sort keys.
QStringList integrityProblems(SqliteDatabase& file)
{
    auto* keys = new PolishSortKeys;
    if (sqlite3_create_collation_v2(file.handle(), data::kPolishCollation, SQLITE_UTF8, keys, PolishSortKeys::compare,
                                    PolishSortKeys::destroy) != SQLITE_OK) {
        delete keys;
        file.fail(u"sprawdzenie kopii"_s);
    }
    file.exec(u"PRAGMA mmap_size=4294967296; PRAGMA cache_size=-262144"_s);
    SqliteStatement check(file, u"PRAGMA integrity_check"_s);
    QStringList problems;
    while (check.step()) {
        const QString line = check.column(0).toString();
        if (line != u"ok"_s)
            problems << line;
    }
    return problems;
}

QStringList checkStore(const QString& path)
{
    SqliteDatabase file(path, SqliteDatabase::Mode::Existing);
    return integrityProblems(file);
}

namespace {

// Where the package installs the extension; the repair hint is meant to be pasted as it stands.
constexpr auto kExtensionLoad = ".load /usr/lib/tarn/libtarn_sqlite";
constexpr qsizetype kListedRows = 10;

/// "3 (lp 5, 7, 12)": a count and the first rows, for a person to look them up.
QString rowList(const QSet<qint64>& rows)
{
    QList<qint64> sorted(rows.cbegin(), rows.cend());
    std::sort(sorted.begin(), sorted.end());
    QStringList shown;
    for (qsizetype i = 0; i < std::min(sorted.size(), kListedRows); ++i)
        shown << QString::number(sorted.at(i));
    if (sorted.size() > kListedRows)
        shown << u"…"_s;
    return u"%1 (lp %2)"_s.arg(sorted.size()).arg(shown.join(u", "_s));
}

class Report
{
public:
    explicit Report(StoreCheck& out) : m_out(out) {}
    void line(const QString& text) { m_out.lines << u"  "_s + text; }
    void problem(const QString& text)
    {
        m_out.lines << u"  BŁĄD: "_s + text;
        m_out.problems << text;
    }

private:
    StoreCheck& m_out;
};

// ----- the file store -----

/// A statement read through SQLite's own calls: a search index has tens of entries a row, too many
/// for a QVariant each.
class Rows
{
public:
    Rows(SqliteDatabase& db, const QString& sql) : m_db(db)
    {
        if (sqlite3_prepare_v2(db.handle(), sql.toUtf8().constData(), -1, &m_stmt, nullptr) != SQLITE_OK) {
            sqlite3_finalize(m_stmt);
            m_stmt = nullptr;
            db.fail(sql);
        }
    }
    ~Rows() { sqlite3_finalize(m_stmt); }
    Rows(const Rows&) = delete;
    Rows& operator=(const Rows&) = delete;

    bool step()
    {
        const int rc = sqlite3_step(m_stmt);
        if (rc == SQLITE_ROW)
            return true;
        if (rc != SQLITE_DONE)
            m_db.fail(QString::fromUtf8(sqlite3_sql(m_stmt)));
        return false;
    }
    sqlite3_stmt* get() const { return m_stmt; }

private:
    SqliteDatabase& m_db;
    sqlite3_stmt* m_stmt = nullptr;
};

/// The entries of a search index as fts5vocab lists them: by term, then row, then column and
/// position, the order both indexes compared below share.
class Entries
{
public:
    Entries(SqliteDatabase& db, const QString& vocabulary, const QStringList& columns)
        : m_rows(db, u"SELECT term, doc, col, offset FROM temp.%1"_s.arg(vocabulary))
    {
        for (const QString& c : columns)
            m_columns.push_back(c.toUtf8().toStdString());
        next();
    }
    bool atEnd() const { return m_atEnd; }
    qint64 row() const { return m_row; }
    void next()
    {
        m_atEnd = !m_rows.step();
        if (m_atEnd)
            return;
        sqlite3_stmt* s = m_rows.get();
        m_term = sqlite3_column_blob(s, 0);
        m_termBytes = sqlite3_column_bytes(s, 0);
        m_row = sqlite3_column_int64(s, 1);
        const auto* column = reinterpret_cast<const char*>(sqlite3_column_text(s, 2));
        m_column = -1;
        for (size_t i = 0; column && i < m_columns.size(); ++i)
            if (m_columns[i] == column)
                m_column = int(i);
        m_offset = sqlite3_column_int(s, 3);
    }
    /// Negative, zero or positive as this entry comes before, with or after the other's.
    int compare(const Entries& o) const
    {
        const int shared = std::min(m_termBytes, o.m_termBytes);
        if (shared > 0)
            if (const int c = std::memcmp(m_term, o.m_term, size_t(shared)))
                return c;
        if (m_termBytes != o.m_termBytes)
            return m_termBytes < o.m_termBytes ? -1 : 1;
        if (m_row != o.m_row)
            return m_row < o.m_row ? -1 : 1;
        if (m_column != o.m_column)
            return m_column < o.m_column ? -1 : 1;
        return m_offset == o.m_offset ? 0 : (m_offset < o.m_offset ? -1 : 1);
    }

private:
    Rows m_rows;
    std::vector<std::string> m_columns;
    bool m_atEnd = true;
    const void* m_term = nullptr;
    int m_termBytes = 0;
    qint64 m_row = 0;
    int m_column = -1;
    int m_offset = 0;
};

struct IndexDifference
{
    QSet<qint64> absent;    ///< rows of the table the index lacks
    QSet<qint64> stale;     ///< rows the index holds that the table no longer has
    QSet<qint64> different; ///< rows indexed with other text than the table's
};

constexpr auto kExpected = "tarn_check_expected";

/// The index as the triggers would have written it for the table's rows now: an index of the
/// store's own declaration, filled from the table with the same fold. Both are then read entry by
/// entry, so the comparison needs no rule of the tokenizer of its own.
void buildExpectedIndex(SqliteDatabase& db, const TableDef& table, const QString& declaration)
{
    const qsizetype using_ = declaration.indexOf(u" USING "_s, 0, Qt::CaseInsensitive);
    if (using_ < 0)
        throw data::DataError(u"nieoczekiwana definicja indeksu: %1"_s.arg(declaration));
    db.exec(u"CREATE VIRTUAL TABLE temp.%1%2"_s.arg(QLatin1StringView(kExpected), declaration.mid(using_)));
    QStringList columns, folded;
    for (const QString& c : table.searchedColumns) {
        columns << quotedName(c);
        folded << u"%1(%2)"_s.arg(QLatin1StringView(data::kSearchFoldFunction), quotedName(c));
    }
    db.exec(u"INSERT INTO temp.%1 (rowid, %2) SELECT \"lp\", %3 FROM main.%4"_s.arg(
        QLatin1StringView(kExpected), columns.join(u", "_s), folded.join(u", "_s), quotedName(table.name)));
}

/// Rows present in one index and not the other, or with other column sizes, from the indexes'
/// lists of rows (fts5's docsize: one row each, with its number of entries per column).
void compareRowLists(SqliteDatabase& db, const QString& index, IndexDifference& diff)
{
    Rows store(db, u"SELECT id, sz FROM main.%1 ORDER BY id"_s.arg(quotedName(index + u"_docsize"_s)));
    Rows expected(db, u"SELECT id, sz FROM temp.%1_docsize ORDER BY id"_s.arg(QLatin1StringView(kExpected)));
    bool inStore = store.step(), inExpected = expected.step();
    while (inStore || inExpected) {
        const qint64 a = inStore ? sqlite3_column_int64(store.get(), 0) : 0;
        const qint64 b = inExpected ? sqlite3_column_int64(expected.get(), 0) : 0;
        if (inStore && (!inExpected || a < b)) {
            diff.stale.insert(a);
            inStore = store.step();
        } else if (inExpected && (!inStore || b < a)) {
            diff.absent.insert(b);
            inExpected = expected.step();
        } else {
            const int bytes = sqlite3_column_bytes(store.get(), 1);
            if (bytes != sqlite3_column_bytes(expected.get(), 1) ||
                std::memcmp(sqlite3_column_blob(store.get(), 1), sqlite3_column_blob(expected.get(), 1),
                            size_t(bytes)) != 0)
                diff.different.insert(a);
            inStore = store.step();
            inExpected = expected.step();
        }
    }
}

/// Rows whose entries differ: every term at every position, in both directions.
QSet<qint64> compareEntries(SqliteDatabase& db, const TableDef& table, const QString& index)
{
    db.exec(u"CREATE VIRTUAL TABLE temp.tarn_check_store_terms USING fts5vocab(main, %1, instance)"_s.arg(
        quotedName(index)));
    db.exec(u"CREATE VIRTUAL TABLE temp.tarn_check_expected_terms USING fts5vocab(temp, %1, instance)"_s.arg(
        QLatin1StringView(kExpected)));
    Entries store(db, u"tarn_check_store_terms"_s, table.searchedColumns);
    Entries expected(db, u"tarn_check_expected_terms"_s, table.searchedColumns);
    QSet<qint64> rows;
    while (!store.atEnd() || !expected.atEnd()) {
        const int c = store.atEnd() ? 1 : expected.atEnd() ? -1 : store.compare(expected);
        if (c < 0) {
            rows.insert(store.row());
            store.next();
        } else if (c > 0) {
            rows.insert(expected.row());
            expected.next();
        } else {
            store.next();
            expected.next();
        }
    }
    return rows;
}

void dropCheckTables(SqliteDatabase& db)
{
    db.exec(u"DROP TABLE IF EXISTS temp.tarn_check_store_terms; DROP TABLE IF EXISTS temp.tarn_check_expected_terms; "
            "DROP TABLE IF EXISTS temp.%1"_s.arg(QLatin1StringView(kExpected)));
}

QString repairHint(const TableDef& table, const QString& index)
{
    QStringList columns, folded;
    for (const QString& c : table.searchedColumns) {
        columns << quotedName(c);
        folded << u"%1(%2)"_s.arg(QLatin1StringView(data::kSearchFoldFunction), quotedName(c));
    }
    return u"Indeks odbudujesz, gdy nikt nie pracuje na bazie, w powłoce sqlite3 z rozszerzeniem programu "
           "(sqlite3 BAZA -cmd '%1'):\n"
           "      INSERT INTO %2(%2) VALUES('delete-all'); INSERT INTO %2(rowid, %3) SELECT \"lp\", %4 FROM %5;"_s.arg(
               QLatin1StringView(kExtensionLoad), quotedName(index), columns.join(u", "_s), folded.join(u", "_s),
               quotedName(table.name));
}

/// The triggers that keep the index in step must be exactly the program's own.
/// A store made before the change history is whole without it: the program adds it on first open.
void missingTable(Report& report, const QString& table)
{
    if (table == QLatin1StringView(data::kChangeHistoryTable))
        report.line(u"%1: brak (program doda tę tabelę przy pierwszym otwarciu bazy)"_s.arg(table));
    else
        report.problem(u"brak tabeli %1."_s.arg(table));
}

void checkTriggers(SqliteDatabase& db, const TableDef& table, const QString& index, Report& report)
{
    const QString prefix = u"CREATE TRIGGER \"%1_"_s.arg(index);
    for (const QString& own : data::createStoreStatements()) {
        if (!own.startsWith(prefix))
            continue;
        const QString name = own.section(u'"', 1, 1);
        SqliteStatement select(db, u"SELECT sql FROM main.sqlite_master WHERE type = 'trigger' AND name = ?1"_s);
        select.bind(1, name);
        const bool found = select.step();
        const QString stored = found ? select.column(0).toString() : QString();
        const QString restore =
            u"Wyzwalacz programu przywrócisz w powłoce sqlite3 z rozszerzeniem programu (sqlite3 BAZA -cmd '%1'):\n"
            "      %2%3;"_s.arg(QLatin1StringView(kExtensionLoad),
                                found ? u"DROP TRIGGER %1; "_s.arg(quotedName(name)) : QString(), own);
        if (!found)
            report.problem(u"brak wyzwalacza %1: zmiany w tabeli %2 nie trafiają do indeksu wyszukiwania.\n    %3"_s.arg(
                name, table.name, restore));
        else if (stored != own)
            report.problem(u"wyzwalacz %1 różni się od wyzwalacza programu: %2\n    %3"_s.arg(name, stored, restore));
    }
}

void checkSearchIndex(SqliteDatabase& db, const TableDef& table, Report& report)
{
    const QString index = data::searchIndexName(table);
    QString declaration;
    {
        // Closed before the tables of the comparison are made: no statement may stay open over them.
        SqliteStatement declared(db, u"SELECT sql FROM main.sqlite_master WHERE type = 'table' AND name = ?1"_s);
        declared.bind(1, index);
        if (declared.step())
            declaration = declared.column(0).toString();
    }
    if (declaration.isEmpty()) {
        report.problem(u"brak indeksu wyszukiwania %1 tabeli %2."_s.arg(index, table.name));
        return;
    }
    checkTriggers(db, table, index, report);
    IndexDifference diff;
    try {
        dropCheckTables(db);
        buildExpectedIndex(db, table, declaration);
        compareRowLists(db, index, diff);
        for (const qint64 row : compareEntries(db, table, index))
            if (!diff.absent.contains(row) && !diff.stale.contains(row))
                diff.different.insert(row);
        dropCheckTables(db);
    } catch (const data::DataError& e) {
        report.problem(u"indeksu wyszukiwania %1 nie udało się porównać z tabelą %2: %3"_s.arg(index, table.name,
                                                                                              e.message()));
        return;
    }
    // Entries of a row left behind by a wrong delete, when the row is gone from both lists.
    SqliteStatement exists(db, u"SELECT 1 FROM main.%1 WHERE \"lp\" = ?1"_s.arg(quotedName(table.name)));
    for (auto it = diff.different.begin(); it != diff.different.end();) {
        exists.reset();
        exists.bind(1, *it);
        if (exists.step()) {
            ++it;
        } else {
            diff.stale.insert(*it);
            it = diff.different.erase(it);
        }
    }
    if (diff.absent.isEmpty() && diff.stale.isEmpty() && diff.different.isEmpty()) {
        report.line(u"indeks wyszukiwania %1: zgodny z tabelą %2"_s.arg(index, table.name));
        return;
    }
    QStringList found;
    if (!diff.absent.isEmpty())
        found << u"wiersze tabeli, których brak w indeksie: %1"_s.arg(rowList(diff.absent));
    if (!diff.stale.isEmpty())
        found << u"wiersze usunięte z tabeli, a wciąż w indeksie: %1"_s.arg(rowList(diff.stale));
    if (!diff.different.isEmpty())
        found << u"wiersze zapisane w indeksie z innym tekstem niż w tabeli: %1"_s.arg(rowList(diff.different));
    report.problem(u"indeks wyszukiwania %1 nie zgadza się z tabelą %2 (wyszukiwanie w oknie pominie albo pokaże "
                   "nie te wiersze):\n    %3\n    %4"_s.arg(index, table.name, found.join(u"\n    "_s),
                                                            repairHint(table, index)));
}

void inspectFile(const QString& path, Report& report)
{
    // One statement, so a snapshot of its own; read through sort keys of the program's collation.
    const QStringList integrity = checkStore(path);
    if (integrity.isEmpty())
        report.line(u"integrity_check: ok"_s);
    constexpr qsizetype kListedFaults = 20;
    for (const QString& line : integrity.mid(0, kListedFaults))
        report.problem(u"integrity_check: "_s + line);
    if (integrity.size() > kListedFaults)
        report.line(u"integrity_check: … i %1 dalszych"_s.arg(integrity.size() - kListedFaults));

    SqliteDatabase db(path, SqliteDatabase::Mode::Existing);
    // The rest from one snapshot: a row saved meanwhile would look like an index out of step.
    db.exec(u"BEGIN"_s);
    try {
        QHash<QString, QString> present; // folded name → type
        {
            SqliteStatement schema(db, u"SELECT name, type FROM main.sqlite_master"_s);
            while (schema.step())
                present.insert(schema.column(0).toString().toCaseFolded(), schema.column(1).toString());
        }
        for (const TableDef& table : data::storeTables()) {
            if (present.value(table.name.toCaseFolded()) != u"table"_s) {
                missingTable(report, table.name);
                continue;
            }
            SqliteStatement count(db, u"SELECT count(*) FROM main.%1"_s.arg(quotedName(table.name)));
            count.step();
            report.line(u"%1: %2"_s.arg(table.name).arg(count.column(0).toLongLong()));
            for (const data::IndexDef& ix : table.indexes)
                if (present.value(ix.name.toCaseFolded()) != u"index"_s)
                    report.problem(u"brak indeksu %1 tabeli %2."_s.arg(ix.name, table.name));
        }
        for (const TableDef& table : data::storeTables())
            if (!table.searchedColumns.isEmpty() && present.value(table.name.toCaseFolded()) == u"table"_s)
                checkSearchIndex(db, table, report);
    } catch (...) {
        db.rollback();
        throw;
    }
    db.rollback(); // read only: nothing to keep
}

// ----- the server -----

void inspectServer(const QString& service, Report& report)
{
    data::PostgresConnection server(service);
    const QString action = u"Nie udało się sprawdzić bazy na serwerze (usługa %1)"_s.arg(service);
    server.exec(u"BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY"_s, {}, action);
    QHash<QString, QString> tables; // folded name → name on the server
    {
        const data::PostgresResult r =
            server.exec(u"SELECT c.relname FROM pg_class c WHERE c.relnamespace = current_schema()::regnamespace "
                        "AND c.relkind IN ('r', 'p')"_s,
                        {}, action);
        for (int i = 0; i < r.rows(); ++i)
            tables.insert(r.value(i, 0).toString().toCaseFolded(), r.value(i, 0).toString());
    }
    QStringList checked;
    for (const TableDef& table : data::storeTables()) {
        const QString name = tables.value(table.name.toCaseFolded());
        if (name.isEmpty()) {
            missingTable(report, table.name);
            continue;
        }
        checked << name;
        const qint64 rows =
            server.exec(u"SELECT count(*) FROM %1"_s.arg(quotedName(name)), {}, action).value(0, 0).toLongLong();
        report.line(u"%1: %2"_s.arg(table.name).arg(rows));
    }
    // Every index of the program's tables, its own and any an administrator added: an index left
    // invalid (a failed CREATE INDEX CONCURRENTLY or REINDEX) is not used and must be made again.
    const data::PostgresResult indexes = server.exec(
        u"SELECT i.relname, t.relname, CASE WHEN x.indisvalid AND x.indisready THEN 1 ELSE 0 END FROM pg_index x "
        "JOIN pg_class i ON i.oid = x.indexrelid JOIN pg_class t ON t.oid = x.indrelid "
        "WHERE t.relnamespace = current_schema()::regnamespace AND t.relname = ANY ($1::text[]) ORDER BY 1"_s,
        {u"{"_s + checked.join(u","_s) + u"}"_s}, action);
    QSet<QString> present;
    int valid = 0;
    for (int i = 0; i < indexes.rows(); ++i) {
        const QString name = indexes.value(i, 0).toString();
        present.insert(name.toCaseFolded());
        if (indexes.value(i, 2).toLongLong() == 1)
            ++valid;
        else
            report.problem(u"indeks %1 tabeli %2 jest nieważny; odbuduje go: REINDEX INDEX %3"_s.arg(
                name, indexes.value(i, 1).toString(), quotedName(name)));
    }
    for (const TableDef& table : data::storeTables())
        if (tables.contains(table.name.toCaseFolded()))
            for (const data::IndexDef& ix : table.indexes)
                if (!present.contains(ix.name.toCaseFolded()))
                    report.problem(u"brak indeksu %1 tabeli %2."_s.arg(ix.name, table.name));
    // The search indexes need pg_trgm, which a server may lack: without them the program works and
    // its searches read the whole table, so their absence is told, not counted as a fault.
    QStringList missingSearch;
    for (const TableDef& table : data::storeTables())
        if (tables.contains(table.name.toCaseFolded()))
            for (const QString& column : table.searchedColumns)
                if (!present.contains(data::serverSearchIndexName(table.name, column).toCaseFolded()))
                    missingSearch << data::serverSearchIndexName(table.name, column);
    if (!missingSearch.isEmpty())
        report.line(u"brak indeksów wyszukiwania (%1): wyszukiwanie przegląda całe tabele. Doda je właściciel bazy "
                    "(rozszerzenie pg_trgm dodaje właściciel albo administrator serwera):\n      "
                    "CREATE EXTENSION IF NOT EXISTS pg_trgm;\n      %2;"_s.arg(
                        missingSearch.join(u", "_s), data::serverSearchIndexStatements().join(u";\n      "_s)));
    // Made with the store since these indexes came; an older store works without them, but a list
    // over a period reads every row's day, so that is told too.
    QStringList missingKeyPeriod;
    QStringList addKeyPeriod;
    const QStringList keyPeriodNames = data::serverKeyPeriodIndexNames();
    for (qsizetype i = 0; i < keyPeriodNames.size(); ++i)
        if (!present.contains(keyPeriodNames.at(i).toCaseFolded())) {
            missingKeyPeriod << keyPeriodNames.at(i);
            addKeyPeriod << data::serverKeyPeriodIndexStatements().at(i);
        }
    if (!missingKeyPeriod.isEmpty())
        report.line(u"brak indeksów listy według okresu (%1): skok na koniec długiej listy czeka na odczyt każdego "
                    "wiersza. Doda je właściciel bazy:\n      %2;"_s.arg(missingKeyPeriod.join(u", "_s),
                                                                       addKeyPeriod.join(u";\n      "_s)));
    report.line(u"indeksy ważne: %1 z %2"_s.arg(valid).arg(indexes.rows()));
    server.exec(u"COMMIT"_s, {}, action);
}

} // namespace

StoreCheck inspectStore(const StoreAddress& store)
{
    StoreCheck out;
    Report report(out);
    if (store.isServer())
        inspectServer(store.service, report);
    else
        inspectFile(store.path, report);
    return out;
}

} // namespace tarn::storetool
