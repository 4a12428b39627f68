#pragma once

#include <QString>
#include <QVariant>

struct sqlite3;

namespace tarn::data {

/// One SQLite database file held open, set up the same way for every user of SQLite in the
/// program: the path in UTF-8 on every platform, a busy timeout for the other connections sharing
/// the file, the defensive settings, the Unicode LIKE and the Polish case-insensitive collation.
/// Every failure throws DataError naming the file.
/// A connection belongs to one thread at a time (threads open their own), so SQLite does not lock
/// it around every call.
class SqliteDatabase
{
public:
    enum class Mode {
        CreateNew,    ///< a new file; an existing one is refused, never overwritten
        Existing,     ///< the file must exist
        OpenOrCreate, ///< opened when there, created otherwise
    };

    SqliteDatabase(const QString& path, Mode mode);
    ~SqliteDatabase();
    SqliteDatabase(const SqliteDatabase&) = delete;
    SqliteDatabase& operator=(const SqliteDatabase&) = delete;

    /// Runs statements without results; several may be separated by ";". Only for text the
    /// caller owns: nothing typed by a user may reach it.
    void exec(const QString& script);
    /// Lets the file's triggers run (they keep the search indexes) when all of them are this
    /// program's own. Done on opening; call again after creating the store's tables.
    void trustOwnTriggers();
    qint64 lastInsertId() const;
    /// Rows changed by the last INSERT, UPDATE or DELETE.
    int changes() const;
    sqlite3* handle() const { return m_db; }
    const QString& path() const { return m_path; }

    /// Throws DataError with SQLite's message for the last failed call; `what` says what was tried.
    [[noreturn]] void fail(const QString& what) const;
    /// The last failed call met another connection's lock on the file (its busy timeout ran out).
    bool isBusy() const;

    /// How long every connection opened from now on waits for another's lock; 5 s unless set.
    /// Tests shorten it so as not to hold a lock for seconds.
    static void setBusyTimeout(int milliseconds);
    static int busyTimeout();

    /// The value of a setting ("journal_mode", "user_version"…); null when it gives none.
    QVariant pragma(const QString& name);
    /// Numbers are written as numbers, anything else as quoted text.
    void setPragma(const QString& name, const QVariant& value);

    /// BEGIN IMMEDIATE: the write lock is taken at once, so a busy file is waited for here and
    /// not found half-way through the transaction.
    void begin();
    void commit();
    void rollback();

private:
    QString m_path;
    sqlite3* m_db = nullptr;
};

/// What the user reads when a store file is locked by another program or window: `doing` begins
/// it ("Nie udało się zapisać zmian w tabeli „x”"), `store` names the file, `pendingChange` adds that
/// the change waits in the window to be confirmed again.
QString storeBusyMessage(const QString& doing, const QString& store, bool pendingChange);

/// A transaction that is rolled back unless commit() was called, also when an exception leaves
/// the scope.
class SqliteTransaction
{
public:
    explicit SqliteTransaction(SqliteDatabase& db);
    ~SqliteTransaction();
    SqliteTransaction(const SqliteTransaction&) = delete;
    SqliteTransaction& operator=(const SqliteTransaction&) = delete;

    void commit();

private:
    SqliteDatabase& m_db;
    bool m_done = false;
};

} // namespace tarn::data
