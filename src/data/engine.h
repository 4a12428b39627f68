#pragma once

#include "statement_plan.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace tarn::data {

/// A table as the store has it. Names are spelled as the store spells them.
struct TableInfo
{
    QString name;
    QStringList columns;
    QStringList declaredTypes; ///< parallel to columns; "" when the store declares none
    QString keyColumn;         ///< the auto-numbered key that identifies a row ("lp")
    QString keyIndex;          ///< a narrow index on the key alone; empty when there is none
    QString searchIndex;       ///< trigram index over searchColumns; empty when the store has none
    QStringList searchColumns; ///< columns that index holds, as it names them

    /// Position of a column, without regard to case; -1 when absent.
    int columnIndex(QStringView column) const
    {
        for (int i = 0; i < columns.size(); ++i)
            if (columns.at(i).compare(column, Qt::CaseInsensitive) == 0)
                return i;
        return -1;
    }
};

/// A statement's keys read a part at a time, so that a window shows its first rows before a long
/// result has been read to its end.
class KeyReader
{
public:
    /// Keys read first: a grid's first screen, with room to spare.
    static constexpr size_t kFirstPart = 128;

    virtual ~KeyReader() = default;
    /// Appends up to `count` further keys; false once the last key has been read (fewer than
    /// `count` keys appended always means that).
    virtual bool read(std::vector<qint64>& keys, size_t count) = 0;
};

/// How far the writing to one store has gone, as the store itself counts it: equal counts read at
/// two moments mean nothing was written in between, by any connection.
struct CommitCount
{
    QString store; ///< counts of different stores never compare equal
    /// Goes up by one for each transaction that writes: on the file store at its commit, on the
    /// server when it starts writing.
    quint64 count = 0;
    QString unfinished; ///< on the server, the writing transactions not finished yet
    bool operator==(const CommitCount&) const = default;

    /// `after` was read after one transaction of our own wrote and finished, and no other wrote
    /// or finished between this count and `after`.
    bool onlyOneWriteUntil(const CommitCount& after) const
    {
        return after.store == store && after.count == count + 1 && after.unfinished == unfinished;
    }
};

/// A partly read key list holds a read lock on a shared store file, and a write from this process
/// would wait for that lock until its busy timeout. So each unfinished list registers how to read
/// itself to the end, and every write first runs them all.
int registerUnfinishedKeys(std::function<void()> finish);
void unregisterUnfinishedKeys(int id);
void finishUnfinishedKeys();

/// What a record set needs from a database: rows of one table addressed by key. Values crossing
/// this interface are stored values: null, qint64, double, QString or QByteArray. SQL fragments
/// (conditions and order lists) are the translator's output: double-quoted identifiers and `?` for
/// every bound value. Every failure throws DataError naming what failed.
///
/// The record set talks to nothing else, so another database (a server) is one more subclass
/// chosen by the connection string.
class Engine
{
public:
    virtual ~Engine() = default;

    /// The store's name for messages, as the connection string gives it (e.g. "baza_access.mdb").
    virtual QString storeName() const = 0;

    /// The collation that text comparisons and text orderings of the translated statements use,
    /// as the engine's SQL names it after COLLATE; empty for the engine's own comparison.
    virtual QString textCollation() const { return {}; }

    /// SQL of `value LIKE pattern` (NOT LIKE when negated), both given as SQL: `%` and `_` as
    /// wildcards, no escape character, letters without regard to case. Empty when the engine's own
    /// LIKE does exactly that.
    virtual QString likeCondition(const QString& value, const QString& pattern, bool negated) const
    {
        Q_UNUSED(value);
        Q_UNUSED(pattern);
        Q_UNUSED(negated);
        return {};
    }

    /// SQL of "the column holds exactly the bound value `?`", where a null matches a null and text
    /// matches letter for letter.
    virtual QString sameValueCondition(const TableInfo& table, const QString& column) const = 0;

    /// The table named so, without regard to case; nullopt when the store has no such table.
    virtual std::optional<TableInfo> table(const QString& name) = 0;

    /// Keys of the rows matching `where` (all rows when empty), ordered by `orderBy` and then by
    /// key, so that reading the same rows again gives the same order. `narrowings` hold for every
    /// row `where` finds: the engine may use them to find those rows faster, or ignore them.
    virtual std::vector<qint64> selectKeys(const TableInfo& table, const QString& where, const QVariantList& binds,
                                           const QString& orderBy, const QList<IndexNarrowing>& narrowings = {}) = 0;

    /// The same keys as selectKeys(), read a part at a time where the engine can; the reader must
    /// not outlive the engine's connection being closed.
    virtual std::unique_ptr<KeyReader> openKeys(const TableInfo& table, const QString& where, const QVariantList& binds,
                                                const QString& orderBy, const QList<IndexNarrowing>& narrowings = {});

    /// The rows with these keys, in no particular order; each row is its key followed by the
    /// values of `columns`. Keys of rows that no longer exist are left out.
    virtual QList<QVariantList> selectRows(const TableInfo& table, const QStringList& columns,
                                           std::span<const qint64> keys) = 0;

    /// Adds a row with these column values (the others take their defaults); returns its new key.
    virtual qint64 insertRow(const TableInfo& table, const QStringList& columns, const QVariantList& values) = 0;

    /// Sets `columns` to `values` in the row with this key, but only while each of those columns
    /// still holds its value in `expected`. False when no row matched: the row was changed or
    /// deleted meanwhile, and nothing was written.
    virtual bool updateRow(const TableInfo& table, qint64 key, const QStringList& columns, const QVariantList& values,
                           const QVariantList& expected) = 0;

    /// Deletes the row with this key; false when there was no such row.
    virtual bool deleteRow(const TableInfo& table, qint64 key) = 0;

    /// The store's commit count now; nullopt where the engine cannot tell.
    virtual std::optional<CommitCount> commitCount() { return std::nullopt; }

    /// Runs `work` as one transaction: what it writes is kept together, or nothing of it when it
    /// throws. A lost server session is not replaced inside it: the work fails as a whole.
    virtual void inOneTransaction(const std::function<void()>& work) = 0;
};

} // namespace tarn::data
