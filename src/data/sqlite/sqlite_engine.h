#pragma once

#include "engine.h"
#include "sqlite_database.h"
#include "sqlite_statement_cache.h"

#include <QHash>

#include <memory>

struct sqlite3;
struct sqlite3_stmt;

namespace tarn::data {

class SqliteKeyReader;

/// The main store as an embedded SQLite database file, shared with other connections and
/// processes (rollback journal, busy timeout).
class SqliteEngine final : public Engine
{
public:
    /// Opens an existing store; never creates one. Throws DataError naming the file when it is
    /// missing, is not an SQLite database (a legacy Access file gets its own message) or fails to open.
    SqliteEngine(const QString& filePath, const QString& storeName);
    ~SqliteEngine() override;
    SqliteEngine(const SqliteEngine&) = delete;
    SqliteEngine& operator=(const SqliteEngine&) = delete;

    QString storeName() const override { return m_storeName; }
    std::optional<TableInfo> table(const QString& name) override;
    std::vector<qint64> selectKeys(const TableInfo& table, const QString& where, const QVariantList& binds,
                                   const QString& orderBy, const QList<IndexNarrowing>& narrowings = {}) override;
    /// Keys in the statement's order read a part at a time through a statement of their own, which
    /// keeps one read snapshot until the last key. A condition the search index narrows is read so
    /// too when a plan without the index finds the first keys within a small budget (a common
    /// text); otherwise every key is read at once through the index.
    std::unique_ptr<KeyReader> openKeys(const TableInfo& table, const QString& where, const QVariantList& binds,
                                        const QString& orderBy, const QList<IndexNarrowing>& narrowings = {}) override;
    QList<QVariantList> selectRows(const TableInfo& table, const QStringList& columns,
                                   std::span<const qint64> keys) override;
    qint64 insertRow(const TableInfo& table, const QStringList& columns, const QVariantList& values) override;
    bool updateRow(const TableInfo& table, qint64 key, const QStringList& columns, const QVariantList& values,
                   const QVariantList& expected) override;
    bool deleteRow(const TableInfo& table, qint64 key) override;
    void inOneTransaction(const std::function<void()>& work) override;
    /// The file's change counter. In the store's rollback-journal mode every commit, from any
    /// connection or process, adds one to it; in WAL mode it stands still, so nothing is told there.
    std::optional<CommitCount> commitCount() override;

    /// Text compares and orders by the Polish alphabet without regard to case.
    QString textCollation() const override;
    QString sameValueCondition(const TableInfo& table, const QString& column) const override;

    /// `where` restricted to each narrowing's index candidates, as the search index's plan runs it:
    /// `(where) AND key IN (SELECT rowid FROM index WHERE index MATCH ?)`, each index query bound last.
    static void restrictToCandidates(QString& where, QVariantList& binds, const QList<IndexNarrowing>& narrowings);

    /// The SQLite connection, for tools and tests that need it directly.
    sqlite3* handle() const { return m_db->handle(); }

private:
    friend class SqliteKeyReader;
    /// The statement of the keys; `keyOrderScan` reads the table in key order without an index.
    QString keysStatement(const TableInfo& table, const QString& where, const QString& orderBy,
                          bool keyOrderScan = false) const;
    /// The key statement as a reader.
    std::unique_ptr<SqliteKeyReader> keyStatementReader(const TableInfo& table, const QString& where,
                                                        const QVariantList& binds, const QString& orderBy,
                                                        bool keyOrderScan);
    /// What a failed call was doing, for the words of a busy store's message.
    enum class Doing { Reading, Saving, Deleting };
    /// Rebuilds the collated indexes when the store records another collator than this one.
    void settleTextOrder(const QString& label);
    /// Adds the change history to a store made before it.
    void addChangeHistory(const QString& label);
    sqlite3_stmt* prepare(const QString& sql, const QString& action, const QString& table,
                          Doing doing = Doing::Reading);
    void step(sqlite3_stmt* statement, const QString& action, const QString& table, Doing doing = Doing::Reading);
    [[noreturn]] void fail(const QString& action, const QString& table, Doing doing = Doing::Reading) const;
    std::optional<TableInfo> readTable(const QString& name);
    void readSearchIndex(TableInfo& info, const QString& action);
    /// Progress checks the statement's own plan may take before the search index's plan is used
    /// instead; 0: use that plan at once.
    int plainPlanBudget(const TableInfo& table, const QString& where, const QVariantList& binds,
                        const QList<IndexNarrowing>& narrowings);
    /// The keys, or nothing when a budget of progress checks was given and ran out.
    std::optional<std::vector<qint64>> readKeys(const TableInfo& table, const QString& where,
                                                const QVariantList& binds, const QString& orderBy, int budgetChecks);

    QString m_storeName;
    QString m_filePath;     ///< absolute
    bool m_counts = false;  ///< the file's change counter follows every commit
    std::unique_ptr<SqliteDatabase> m_db;
    std::unique_ptr<SqliteStatementCache> m_statements; ///< after m_db: finalised before it closes
    QHash<QString, TableInfo> m_tables;                 ///< by lower-case name; the schema does not change while open
    std::vector<SqliteKeyReader*> m_keyReaders;         ///< still open; their statements end before m_db closes
};

} // namespace tarn::data
