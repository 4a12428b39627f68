#pragma once

#include "engine.h"

#include <QHash>

#include <memory>

namespace tarn::data {

class PostgresConnection;
class PostgresKeySession;

/// The main store as a database on a PostgreSQL server, reached by a libpq service name, shared by
/// the office's PCs. Every statement is prepared once per connection and carries its values as
/// bound parameters. A connection that broke since the last action is made again once before an
/// action fails.
class PostgresEngine final : public Engine
{
public:
    /// Connects; throws DataError saying why it could not (unknown service, server down, refused
    /// sign-in to the server).
    PostgresEngine(const QString& service, const QString& storeName);
    ~PostgresEngine() override;
    PostgresEngine(const PostgresEngine&) = delete;
    PostgresEngine& operator=(const PostgresEngine&) = delete;

    QString storeName() const override { return m_storeName; }
    QString textCollation() const override;
    QString sameValueCondition(const TableInfo& table, const QString& column) const override;
    QString likeCondition(const QString& value, const QString& pattern, bool negated) const override;
    std::optional<TableInfo> table(const QString& name) override;
    /// The server's search indexes serve LIKE itself (likeCondition), so narrowings are not needed.
    std::vector<qint64> selectKeys(const TableInfo& table, const QString& where, const QVariantList& binds,
                                   const QString& orderBy, const QList<IndexNarrowing>& narrowings = {}) override;
    /// Reads through a cursor on a second connection of the engine's own, so that the first part
    /// comes before the server has found every row, and no write waits for a list being read.
    std::unique_ptr<KeyReader> openKeys(const TableInfo& table, const QString& where, const QVariantList& binds,
                                        const QString& orderBy, const QList<IndexNarrowing>& narrowings = {}) override;
    QList<QVariantList> selectRows(const TableInfo& table, const QStringList& columns,
                                   std::span<const qint64> keys) override;
    qint64 insertRow(const TableInfo& table, const QStringList& columns, const QVariantList& values) override;
    bool updateRow(const TableInfo& table, qint64 key, const QStringList& columns, const QVariantList& values,
                   const QVariantList& expected) override;
    bool deleteRow(const TableInfo& table, qint64 key) override;
    void inOneTransaction(const std::function<void()>& work) override;
    /// From the server's current snapshot: the next transaction number (numbers are given to
    /// transactions as they start writing, anywhere on the server) and the writing transactions
    /// still running. Read-only work takes no number, so reading never changes it.
    std::optional<CommitCount> commitCount() override;

    /// The server connection, for tools and tests that need it directly.
    PostgresConnection& connection() const { return *m_connection; }
    /// The connection key lists are read on; null before the first list.
    PostgresConnection* keyConnection() const;

private:
    /// Runs the action; when the session is gone, connects again and runs it once more. An
    /// action that is not safe to repeat (an insert) is repeated only when it surely did not run.
    template <typename Action>
    auto reconnectingOnce(Action action, bool repeatable = true) -> decltype(action());
    std::optional<TableInfo> readTable(const QString& name);
    /// Adds the change history to a store made before it, where this login may.
    void addChangeHistory();
    /// The row holds exactly these values, compared as the optimistic check compares them.
    bool holdsValues(const TableInfo& table, qint64 key, const QStringList& columns, const QVariantList& values);

    QString m_storeName;
    std::unique_ptr<PostgresConnection> m_connection;
    QHash<QString, TableInfo> m_tables; ///< by lower-case name; the schema does not change while open
    bool m_inTransaction = false; ///< a new session would not continue the open transaction
    std::shared_ptr<PostgresKeySession> m_keys; ///< taken at the first openKeys
};

/// Turns the translator's SQL (double-quoted names as the window wrote them, `?` for each value)
/// into the server's: each name spelled as `table` spells it, found without regard to case, and
/// `?` numbered from $`firstParameter`. Throws DataError naming a column the table lacks.
QString serverFragment(const TableInfo& table, const QString& fragment, int firstParameter = 1);

} // namespace tarn::data
