#include "sqlite_engine.h"

#include "change_history.h"
#include "data_error.h"
#include "notices.h"
#include "polish_collation.h"
#include "schema.h"
#include "sql_quoting.h"
#include "sqlite_statement.h"
#include "sqlite_values.h"

#include <sqlite3.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <limits>

using namespace Qt::StringLiterals;

namespace tarn::data {

namespace {

QString placeholders(qsizetype count)
{
    QString s;
    s.reserve(count * 2);
    for (qsizetype i = 0; i < count; ++i)
        s += i ? u",?"_s : u"?"_s;
    return s;
}

// The index query of a narrowing: its phrase in the one indexed column.
QString matchQuery(const IndexNarrowing& narrowing)
{
    QString phrase = narrowing.phrase;
    return u"{%1} : \"%2\""_s.arg(narrowing.index.column, phrase.replace(u'"', u"\"\""_s));
}

// The keys the index finds for a narrowing's `?`.
QString candidatesStatement(const IndexNarrowing& narrowing)
{
    return u"SELECT rowid FROM %1 WHERE %1 MATCH ?"_s.arg(quotedName(narrowing.index.table));
}

// A cached statement is reset when its use ends, also when an error leaves a loop early, so that it
// holds no read lock on the file.
struct ResetOnExit
{
    sqlite3_stmt* statement;
    ~ResetOnExit() { sqlite3_reset(statement); }
};

QString fileLabel(const QString& storeName, const QString& path)
{
    return u"„%1” (%2)"_s.arg(storeName, QDir::toNativeSeparators(path));
}

void checkStoreFile(const QString& path, const QString& storeName)
{
    const QFileInfo info(path);
    const QString label = fileLabel(storeName, info.absoluteFilePath());
    if (!info.exists())
        throw DataError(u"Nie znaleziono pliku bazy danych %1."_s.arg(label));
    QFile file(path);
    if (info.isDir() || !file.open(QIODevice::ReadOnly))
        throw DataError(u"Nie można odczytać pliku bazy danych %1."_s.arg(label));
    const QByteArray head = file.read(100);
    const QByteArray jet = head.mid(4, 15);
    if (jet == "Standard Jet DB" || jet == "Standard ACE DB")
        throw DataError(u"Plik %1 jest bazą danych Microsoft Access. Ten program nie otwiera takich plików "
                        u"bezpośrednio. Dane przenosi do nowej bazy polecenie tarn-store: zmień nazwę pliku (np. na "
                        u"baza_stara.mdb) i uruchom „tarn-store import baza_stara.mdb %2”."_s.arg(
                            label, QDir::toNativeSeparators(path)));
    if (!head.startsWith(QByteArrayView("SQLite format 3\0", 16)))
        throw DataError(u"Plik %1 nie jest bazą danych tego programu (bazą SQLite)."_s.arg(label));
}

} // namespace

namespace {
constexpr int kCacheKib = -16384; // negative: KiB, as SQLite reads it
} // namespace

SqliteEngine::SqliteEngine(const QString& filePath, const QString& storeName) : m_storeName(storeName)
{
    checkStoreFile(filePath, storeName);
    const QString absolute = QFileInfo(filePath).absoluteFilePath();
    const QString label = fileLabel(storeName, absolute);
    // Existing only: the store is prepared beforehand, never made here.
    m_db = std::make_unique<SqliteDatabase>(absolute, SqliteDatabase::Mode::Existing);
    // A damaged or encrypted file passes the header check but fails on the first read.
    try {
        m_db->exec(u"SELECT count(*) FROM sqlite_master"_s);
    } catch (const DataError&) {
        // A store another program is writing is still this program's store.
        if (m_db->isBusy())
            throw DataError(storeBusyMessage(u"Nie udało się otworzyć bazy danych"_s, label, false));
        const QString why = QString::fromUtf8(sqlite3_errmsg(m_db->handle()));
        throw DataError(u"Plik %1 nie jest bazą danych tego programu: %2"_s.arg(label, why));
    }
    // A search re-reads the rows it found each time it runs; SQLite's default 2 MB cache sends a
    // 100,000-client search back to the file for most of them.
    m_db->setPragma(u"cache_size"_s, kCacheKib);
    m_filePath = absolute;
    m_counts = m_db->pragma(u"journal_mode"_s).toString().compare(u"wal"_s, Qt::CaseInsensitive) != 0;
    settleTextOrder(label);
    addChangeHistory(label);
    m_statements = std::make_unique<SqliteStatementCache>(m_db->handle());
}

void SqliteEngine::addChangeHistory(const QString& label)
{
    const QString table = QString::fromLatin1(kChangeHistoryTable);
    if (sqlite3_table_column_metadata(m_db->handle(), "main", kChangeHistoryTable, nullptr, nullptr, nullptr,
                                      nullptr, nullptr, nullptr) == SQLITE_OK)
        return;
    // As the text order above: never waits for another connection, and a file that cannot be
    // written is left as it is; the next open tries again.
    sqlite3_busy_timeout(m_db->handle(), 0);
    bool added = false;
    try {
        SqliteTransaction transaction(*m_db);
        for (const QString& sql : tableStatements(createStoreStatements(), table))
            m_db->exec(sql);
        transaction.commit();
        added = true;
    } catch (const DataError&) {
    }
    sqlite3_busy_timeout(m_db->handle(), SqliteDatabase::busyTimeout());
    if (added)
        notice(NoticeKind::Information,
               u"Baza danych %1 zapisuje od teraz historię zmian: kto i kiedy dodał, zmienił lub usunął wiersz. "
               u"Historię zmian bieżącego wiersza pokazuje klawisz F8 w każdym oknie danych."_s.arg(label));
}

void SqliteEngine::settleTextOrder(const QString& label)
{
    // A collated index is in the order of the collator that built it; read under another (the
    // store carried to another machine, an ICU upgrade) its lookups miss rows. The store records
    // which collator built its indexes, and they are built again when that differs.
    const qint64 current = polishCollatorStamp();
    const qint64 recorded = m_db->pragma(u"user_version"_s).toLongLong();
    if (recorded == current)
        return;
    // Never waits for another connection's lock (a window reading a long list): the next open
    // tries again. A file that cannot be written keeps its indexes as they are.
    sqlite3_busy_timeout(m_db->handle(), 0);
    bool rebuilt = false;
    try {
        SqliteTransaction transaction(*m_db);
        m_db->exec(u"REINDEX "_s + QLatin1StringView(kPolishCollation));
        m_db->setPragma(u"user_version"_s, current);
        transaction.commit();
        rebuilt = true;
    } catch (const DataError&) {
    }
    sqlite3_busy_timeout(m_db->handle(), SqliteDatabase::busyTimeout());
    // A store that recorded nothing yet is only stamped; one that recorded another collator is
    // worth a word, since searches before this one may have missed rows.
    if (rebuilt && recorded != 0)
        notice(NoticeKind::Information,
               u"Reguły porządku tekstu zmieniły się od ostatniego otwarcia bazy danych %1 (teraz: %2). Indeksy "
               u"tekstowe zostały zbudowane ponownie, aby wyszukiwanie i sortowanie znajdowały wszystkie wiersze."_s
                   .arg(label, polishCollatorVersion()));
}

/// A key statement stepped a part at a time. Its own prepared statement (not the cache's) so that
/// the same statement text can run elsewhere meanwhile.
class SqliteKeyReader final : public KeyReader
{
public:
    SqliteKeyReader(SqliteEngine* engine, sqlite3_stmt* statement, QString action, QString table)
        : m_engine(engine), m_statement(statement), m_action(std::move(action)), m_table(std::move(table))
    {
        m_engine->m_keyReaders.push_back(this);
    }

    ~SqliteKeyReader() override
    {
        end();
    }

    bool read(std::vector<qint64>& keys, size_t count) override
    {
        if (!m_probed.empty()) {
            const size_t n = std::min(count, m_probed.size());
            keys.insert(keys.end(), m_probed.begin(), m_probed.begin() + qsizetype(n));
            m_probed.erase(m_probed.begin(), m_probed.begin() + qsizetype(n));
            count -= n;
            if (count == 0)
                return !m_probed.empty() || m_statement;
        }
        if (!m_statement)
            return false;
        for (size_t i = 0; i < count; ++i) {
            const int rc = sqlite3_step(m_statement);
            if (rc == SQLITE_ROW) {
                keys.push_back(sqlite3_column_int64(m_statement, 0));
                continue;
            }
            if (rc != SQLITE_DONE) {
                SqliteEngine* engine = m_engine;
                try {
                    engine->fail(m_action, m_table);
                } catch (...) {
                    end();
                    throw;
                }
            }
            end();
            return false;
        }
        return true;
    }

    /// Reads the first `count` keys ahead within a budget of progress checks; false when the
    /// budget ran out first (the reader is then of no further use).
    bool probe(size_t count, int budgetChecks);

    /// Finalises the statement, which ends its read snapshot.
    void end()
    {
        if (m_statement) {
            sqlite3_finalize(m_statement);
            m_statement = nullptr;
        }
        if (m_engine) {
            std::erase(m_engine->m_keyReaders, this);
            m_engine = nullptr;
        }
    }

private:
    SqliteEngine* m_engine;
    sqlite3_stmt* m_statement;
    std::vector<qint64> m_probed; ///< read ahead by probe(), handed out first
    QString m_action;
    QString m_table;
};

SqliteEngine::~SqliteEngine()
{
    while (!m_keyReaders.empty())
        m_keyReaders.back()->end();
}

QString SqliteEngine::sameValueCondition(const TableInfo& table, const QString& column) const
{
    Q_UNUSED(table);
    return quotedName(column) + u" IS ?"_s;
}

QString SqliteEngine::textCollation() const
{
    return QString::fromLatin1(kPolishCollation);
}

void SqliteEngine::fail(const QString& action, const QString& table, Doing doing) const
{
    // Another program or window holds the file's lock past the busy timeout: nothing is wrong with
    // the store or the change, which can simply be tried again.
    if (m_db->isBusy())
        throw DataError(storeBusyMessage(action, u"„%1”"_s.arg(m_storeName), doing == Doing::Saving));
    const QString why = QString::fromUtf8(sqlite3_errmsg(m_db->handle()));
    // The windows address columns and tables by name: say plainly which one the store lacks.
    static const QString noColumn = u"no such column: "_s;
    static const QString noTable = u"no such table: "_s;
    if (why.startsWith(noColumn))
        throw DataError(u"Brak kolumny „%1” w tabeli „%2”."_s.arg(why.mid(noColumn.size()), table));
    if (why.startsWith(noTable))
        throw DataError(u"Brak tabeli „%1” w bazie danych „%2”."_s.arg(why.mid(noTable.size()), m_storeName));
    throw DataError(u"%1: %2"_s.arg(action, why));
}

sqlite3_stmt* SqliteEngine::prepare(const QString& sql, const QString& action, const QString& table, Doing doing)
{
    sqlite3_stmt* s = m_statements->get(sql);
    if (!s)
        fail(action, table, doing);
    return s;
}

void SqliteEngine::step(sqlite3_stmt* statement, const QString& action, const QString& table, Doing doing)
{
    const int rc = sqlite3_step(statement);
    if (rc != SQLITE_DONE && rc != SQLITE_ROW)
        fail(action, table, doing);
}

std::optional<TableInfo> SqliteEngine::table(const QString& name)
{
    const QString id = name.toLower();
    if (auto it = m_tables.constFind(id); it != m_tables.cend())
        return *it;
    auto info = readTable(name);
    if (info)
        m_tables.insert(id, *info);
    return info;
}

std::optional<TableInfo> SqliteEngine::readTable(const QString& name)
{
    const QString action = u"Nie udało się odczytać opisu tabeli „%1” z bazy danych „%2”"_s.arg(name, m_storeName);
    TableInfo info;
    {
        sqlite3_stmt* s = prepare(u"SELECT name FROM sqlite_master WHERE type = 'table' AND name = ?1 COLLATE NOCASE"_s,
                                  action, name);
        ResetOnExit reset{s};
        bindValue(s, 1, name);
        const int rc = sqlite3_step(s);
        if (rc == SQLITE_DONE)
            return std::nullopt;
        if (rc != SQLITE_ROW)
            fail(action, name);
        info.name = columnValue(s, 0).toString();
    }
    QString integerKey;
    {
        sqlite3_stmt* s = prepare(u"SELECT name, type, pk FROM pragma_table_info(?1)"_s, action, name);
        ResetOnExit reset{s};
        bindValue(s, 1, info.name);
        int rc;
        while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
            info.columns << columnValue(s, 0).toString();
            info.declaredTypes << columnValue(s, 1).toString();
            if (sqlite3_column_int(s, 2) == 1 &&
                info.declaredTypes.last().compare(u"INTEGER"_s, Qt::CaseInsensitive) == 0)
                integerKey = info.columns.last();
        }
        if (rc != SQLITE_DONE)
            fail(action, name);
    }
    // The main store's tables are keyed by `lp`; any other table falls back to its row id.
    const int lp = info.columnIndex(u"lp");
    info.keyColumn = lp >= 0 ? info.columns.at(lp) : !integerKey.isEmpty() ? integerKey : u"rowid"_s;

    QStringList indexes;
    {
        sqlite3_stmt* s = prepare(u"SELECT name FROM pragma_index_list(?1)"_s, action, name);
        ResetOnExit reset{s};
        bindValue(s, 1, info.name);
        while (sqlite3_step(s) == SQLITE_ROW)
            indexes << columnValue(s, 0).toString();
    }
    for (const QString& index : std::as_const(indexes)) {
        sqlite3_stmt* s = prepare(u"SELECT name FROM pragma_index_info(?1)"_s, action, name);
        ResetOnExit reset{s};
        bindValue(s, 1, index);
        QStringList columns;
        while (sqlite3_step(s) == SQLITE_ROW)
            columns << columnValue(s, 0).toString();
        if (columns.size() == 1 && columns.first().compare(info.keyColumn, Qt::CaseInsensitive) == 0) {
            info.keyIndex = index;
            break;
        }
    }
    readSearchIndex(info, action);
    return info;
}

void SqliteEngine::readSearchIndex(TableInfo& info, const QString& action)
{
    // A store made before the search index existed has none; its searches scan as before.
    const TableDef* def = findTable(info.name);
    const QString fts = def ? searchIndexName(*def) : QString();
    if (fts.isEmpty() || info.keyColumn.compare(u"lp"_s, Qt::CaseInsensitive) != 0)
        return;
    sqlite3_stmt* s = prepare(u"SELECT name FROM sqlite_master WHERE type = 'table' AND name = ?1"_s, action, info.name);
    ResetOnExit reset{s};
    bindValue(s, 1, fts);
    const int rc = sqlite3_step(s);
    if (rc == SQLITE_ROW) {
        info.searchIndex = fts;
        info.searchColumns = def->searchedColumns;
    } else if (rc != SQLITE_DONE) {
        fail(action, info.name);
    }
}

namespace {

// A search index pays when it leaves few candidates, or when nothing else narrows the statement.
// Otherwise the statement's own index (a month of offers) may find far fewer rows than the text
// (every tenth offer names "Hand"): that plan is tried first, within a budget of SQLite steps about
// what reading the candidates would cost, and given up for the search index's plan when it runs over.
constexpr int kFewCandidates = 2000;
constexpr int kCountedCandidates = 20000; // counting goes no further: the budget stops growing there
constexpr int kStepsPerRow = 20;          // SQLite steps to read one row through an index and test it
constexpr int kStepsPerCheck = 1000;
constexpr int kProbeChecks = 100; // about 5,000 rows tested by the statement's own plan
// The scan in key order is tried first, and given up sooner: a text in one row of ten fills the
// first screen within it, and a narrow period should not pay much for the try.
constexpr int kKeyOrderProbeChecks = 20;

struct StepBudget
{
    int checksLeft;
    bool spent = false;
};

int chargeSteps(void* budget)
{
    auto* b = static_cast<StepBudget*>(budget);
    if (--b->checksLeft > 0)
        return 0;
    b->spent = true;
    return 1;
}

// Steps a key statement, appending each row's key, until `count` keys or its end; with a budget
// (checks > 0) SQLite interrupts it once that many progress checks have passed. The last step's
// result (SQLITE_ROW when `count` keys were read), or nothing when the budget ran out first.
std::optional<int> stepKeys(sqlite3* db, sqlite3_stmt* statement, std::vector<qint64>& keys, size_t count,
                            int budgetChecks)
{
    StepBudget budget{budgetChecks};
    if (budgetChecks > 0)
        sqlite3_progress_handler(db, kStepsPerCheck, chargeSteps, &budget);
    int rc = SQLITE_ROW;
    for (size_t n = 0; n < count && (rc = sqlite3_step(statement)) == SQLITE_ROW; ++n)
        keys.push_back(sqlite3_column_int64(statement, 0));
    if (budgetChecks > 0)
        sqlite3_progress_handler(db, 0, nullptr, nullptr);
    if (budget.spent && rc == SQLITE_INTERRUPT)
        return std::nullopt;
    return rc;
}

} // namespace

void SqliteEngine::restrictToCandidates(QString& where, QVariantList& binds, const QList<IndexNarrowing>& narrowings)
{
    if (narrowings.isEmpty())
        return;
    where = u'(' + where + u')';
    for (const IndexNarrowing& n : narrowings) {
        where += u" AND %1 IN (%2)"_s.arg(quotedName(n.index.keyColumn), candidatesStatement(n));
        binds << matchQuery(n);
    }
}

std::vector<qint64> SqliteEngine::selectKeys(const TableInfo& table, const QString& where, const QVariantList& binds,
                                             const QString& orderBy, const QList<IndexNarrowing>& narrowings)
{
    if (narrowings.isEmpty())
        return *readKeys(table, where, binds, orderBy, 0);
    if (const int budget = plainPlanBudget(table, where, binds, narrowings); budget > 0) {
        if (auto keys = readKeys(table, where, binds, orderBy, budget))
            return *std::move(keys);
    }
    QString indexedWhere = where;
    QVariantList indexedBinds = binds;
    restrictToCandidates(indexedWhere, indexedBinds, narrowings);
    return *readKeys(table, indexedWhere, indexedBinds, orderBy, 0);
}

int SqliteEngine::plainPlanBudget(const TableInfo& table, const QString& where, const QVariantList& binds,
                                  const QList<IndexNarrowing>& narrowings)
{
    qint64 fewest = kCountedCandidates;
    for (const IndexNarrowing& n : narrowings) {
        SqliteStatement probe(
            *m_db, u"SELECT count(*) FROM (%1 LIMIT %2)"_s.arg(candidatesStatement(n)).arg(kCountedCandidates));
        probe.bind(1, matchQuery(n));
        if (!probe.step())
            return 0;
        fewest = std::min(fewest, probe.column(0).toLongLong());
    }
    if (fewest < kFewCandidates)
        return 0;
    // Only a plan that searches the table through an index can beat the candidates.
    SqliteStatement plan(*m_db, u"EXPLAIN QUERY PLAN SELECT 1 FROM %1 WHERE %2"_s.arg(quotedName(table.name), where));
    for (int i = 0; i < binds.size(); ++i)
        plan.bind(i + 1, binds.at(i));
    while (plan.step()) {
        if (plan.column(3).toString().startsWith(u"SEARCH "_s))
            return int(fewest * kStepsPerRow / kStepsPerCheck);
    }
    return 0;
}

bool SqliteKeyReader::probe(size_t count, int budgetChecks)
{
    const std::optional<int> stepped = stepKeys(m_engine->handle(), m_statement, m_probed, count, budgetChecks);
    if (!stepped) {
        end();
        return false;
    }
    const int rc = *stepped;
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
        SqliteEngine* engine = m_engine;
        end();
        engine->fail(m_action, m_table);
    }
    if (rc == SQLITE_DONE)
        end();
    return true;
}

std::optional<CommitCount> SqliteEngine::commitCount()
{
    if (!m_counts)
        return std::nullopt;
    // Read through SQLite's own file handle: opening and closing another handle on the file would
    // drop the locks SQLite holds on it.
    sqlite3_file* file = nullptr;
    if (sqlite3_file_control(m_db->handle(), "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file ||
        !file->pMethods)
        return std::nullopt;
    unsigned char counter[4];
    if (file->pMethods->xRead(file, counter, sizeof counter, 24) != SQLITE_OK)
        return std::nullopt;
    return CommitCount{m_filePath, qFromBigEndian<quint32>(counter), {}};
}

std::unique_ptr<KeyReader> SqliteEngine::openKeys(const TableInfo& table, const QString& where,
                                                  const QVariantList& binds, const QString& orderBy,
                                                  const QList<IndexNarrowing>& narrowings)
{
    if (narrowings.isEmpty())
        return keyStatementReader(table, where, binds, orderBy, false);
    // A text found in many rows: a scan in key order (the table's own order, no sort) finds the
    // first screen's rows within a few thousand rows and reads on while the program is idle. It is
    // tried first because the statement's own plan may sort, or spend tens of milliseconds in an
    // index range before its budget is checked (a million tasks over a period of every day). Where
    // the statement orders its rows, or the text is rare in key order, the own plan is next (a
    // month of offers through its date index). A rare text runs out of both budgets: the search
    // index then finds every row at once.
    for (const bool keyOrderScan : {true, false}) {
        if (keyOrderScan && !orderBy.isEmpty())
            continue;
        auto reader = keyStatementReader(table, where, binds, orderBy, keyOrderScan);
        if (reader->probe(KeyReader::kFirstPart, keyOrderScan ? kKeyOrderProbeChecks : kProbeChecks))
            return reader;
    }
    return Engine::openKeys(table, where, binds, orderBy, narrowings);
}

std::unique_ptr<SqliteKeyReader> SqliteEngine::keyStatementReader(const TableInfo& table, const QString& where,
                                                                  const QVariantList& binds, const QString& orderBy,
                                                                  bool keyOrderScan)
{
    const QString action = u"Nie udało się odczytać tabeli „%1” z bazy danych „%2”"_s.arg(table.name, m_storeName);
    const QByteArray sql = keysStatement(table, where, orderBy, keyOrderScan).toUtf8();
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(m_db->handle(), sql.constData(), int(sql.size()), &s, nullptr) != SQLITE_OK) {
        sqlite3_finalize(s);
        fail(action, table.name);
    }
    auto reader = std::make_unique<SqliteKeyReader>(this, s, action, table.name);
    for (int i = 0; i < binds.size(); ++i)
        bindValue(s, i + 1, binds.at(i));
    return reader;
}

QString SqliteEngine::keysStatement(const TableInfo& table, const QString& where, const QString& orderBy,
                                    bool keyOrderScan) const
{
    const QString key = quotedName(table.keyColumn);
    QString sql = u"SELECT %1 FROM %2"_s.arg(key, quotedName(table.name));
    // Without a condition or an order of its own, read the keys from the narrow index on the key:
    // scanning the table itself would read every wide row. A key order scan uses no index: the
    // table itself is in key order.
    if (keyOrderScan)
        sql += u" NOT INDEXED"_s;
    else if (where.isEmpty() && orderBy.isEmpty() && !table.keyIndex.isEmpty())
        sql += u" INDEXED BY "_s + quotedName(table.keyIndex);
    if (!where.isEmpty())
        sql += u" WHERE "_s + where;
    // Ties broken by key: the same statement always lists the rows in the same order.
    sql += u" ORDER BY "_s + (orderBy.isEmpty() ? key : orderBy + u", "_s + key);
    return sql;
}

std::optional<std::vector<qint64>> SqliteEngine::readKeys(const TableInfo& table, const QString& where,
                                                          const QVariantList& binds, const QString& orderBy,
                                                          int budgetChecks)
{
    const QString action = u"Nie udało się odczytać tabeli „%1” z bazy danych „%2”"_s.arg(table.name, m_storeName);
    sqlite3_stmt* s = prepare(keysStatement(table, where, orderBy), action, table.name);
    ResetOnExit reset{s};
    for (int i = 0; i < binds.size(); ++i)
        bindValue(s, i + 1, binds.at(i));
    std::vector<qint64> keys;
    const std::optional<int> rc = stepKeys(m_db->handle(), s, keys, std::numeric_limits<size_t>::max(), budgetChecks);
    if (!rc)
        return std::nullopt;
    if (*rc != SQLITE_DONE)
        fail(action, table.name);
    return keys;
}

QList<QVariantList> SqliteEngine::selectRows(const TableInfo& table, const QStringList& columns,
                                             std::span<const qint64> keys)
{
    QList<QVariantList> rows;
    if (keys.empty())
        return rows;
    QString list = quotedName(table.keyColumn);
    for (const QString& c : columns)
        list += u", "_s + quotedName(c);
    const QString sql = u"SELECT %1 FROM %2 WHERE %3 IN (%4)"_s.arg(
        list, quotedName(table.name), quotedName(table.keyColumn), placeholders(qsizetype(keys.size())));
    const QString action =
        u"Nie udało się odczytać wierszy tabeli „%1” z bazy danych „%2”"_s.arg(table.name, m_storeName);
    sqlite3_stmt* s = prepare(sql, action, table.name);
    ResetOnExit reset{s};
    for (size_t i = 0; i < keys.size(); ++i)
        sqlite3_bind_int64(s, int(i + 1), keys[i]);
    const int width = int(columns.size()) + 1;
    rows.reserve(qsizetype(keys.size()));
    int rc;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
        QVariantList row;
        row.reserve(width);
        for (int i = 0; i < width; ++i)
            row << columnValue(s, i);
        rows << row;
    }
    if (rc != SQLITE_DONE)
        fail(action, table.name);
    return rows;
}

qint64 SqliteEngine::insertRow(const TableInfo& table, const QStringList& columns, const QVariantList& values)
{
    finishUnfinishedKeys();
    QString sql = u"INSERT INTO "_s + quotedName(table.name);
    if (columns.isEmpty()) {
        sql += u" DEFAULT VALUES"_s;
    } else {
        QStringList names;
        for (const QString& c : columns)
            names << quotedName(c);
        sql += u" (%1) VALUES (%2)"_s.arg(names.join(u", "_s), placeholders(columns.size()));
    }
    sql += u" RETURNING "_s + quotedName(table.keyColumn);
    const QString action = u"Nie udało się zapisać nowego wiersza w tabeli „%1”"_s.arg(table.name);
    sqlite3_stmt* s = prepare(sql, action, table.name, Doing::Saving);
    ResetOnExit reset{s};
    for (int i = 0; i < values.size(); ++i)
        bindValue(s, i + 1, values.at(i));
    if (sqlite3_step(s) != SQLITE_ROW)
        fail(action, table.name, Doing::Saving);
    const qint64 key = sqlite3_column_int64(s, 0);
    step(s, action, table.name, Doing::Saving); // finishes the statement, which commits the row
    return key;
}

bool SqliteEngine::updateRow(const TableInfo& table, qint64 key, const QStringList& columns, const QVariantList& values,
                             const QVariantList& expected)
{
    finishUnfinishedKeys();
    QStringList set, check;
    for (const QString& c : columns) {
        set << quotedName(c) + u" = ?"_s;
        check << sameValueCondition(table, c);
    }
    const QString sql = u"UPDATE %1 SET %2 WHERE %3 = ? AND %4"_s.arg(
        quotedName(table.name), set.join(u", "_s), quotedName(table.keyColumn), check.join(u" AND "_s));
    const QString action = u"Nie udało się zapisać zmian w tabeli „%1”"_s.arg(table.name);
    sqlite3_stmt* s = prepare(sql, action, table.name, Doing::Saving);
    ResetOnExit reset{s};
    int n = 0;
    for (const QVariant& v : values)
        bindValue(s, ++n, v);
    sqlite3_bind_int64(s, ++n, key);
    for (const QVariant& v : expected)
        bindValue(s, ++n, v);
    step(s, action, table.name, Doing::Saving);
    return m_db->changes() > 0;
}

bool SqliteEngine::deleteRow(const TableInfo& table, qint64 key)
{
    finishUnfinishedKeys();
    const QString sql = u"DELETE FROM %1 WHERE %2 = ?"_s.arg(quotedName(table.name), quotedName(table.keyColumn));
    const QString action = u"Nie udało się usunąć wiersza z tabeli „%1”"_s.arg(table.name);
    sqlite3_stmt* s = prepare(sql, action, table.name, Doing::Deleting);
    ResetOnExit reset{s};
    sqlite3_bind_int64(s, 1, key);
    step(s, action, table.name, Doing::Deleting);
    return m_db->changes() > 0;
}

void SqliteEngine::inOneTransaction(const std::function<void()>& work)
{
    // A partly read list of this process would hold the read lock the transaction waits for.
    finishUnfinishedKeys();
    std::optional<SqliteTransaction> transaction;
    try {
        transaction.emplace(*m_db);
    } catch (const DataError&) {
        if (m_db->isBusy())
            throw DataError(storeBusyMessage(u"Nie udało się zapisać zmian"_s, m_storeName, true));
        throw;
    }
    work();
    transaction->commit();
}

} // namespace tarn::data
