#pragma once

#include "engine.h"
#include "record_set.h"
#include "row_page_cache.h"
#include "statement_translator.h"

#include <QBitArray>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <utility>
#include <vector>

namespace tarn::data {

class Connection;

/// One field of the record set: a column of the statement's table.
struct FieldInfo
{
    QString name; ///< as the store spells it
    ColumnKind kind;
    bool isLong; ///< rich text: read for one row at a time, never in pages
    int slot;    ///< position in a page row (after the key) or in the long-value row
};

/// The state behind RecordSet: the key snapshot, the page cache, the pending row.
/// Positions ("rows") count the pending new row while adding; key positions index `keys`.
class RecordSetPrivate
{
public:
    explicit RecordSetPrivate(RecordSet* owner);
    ~RecordSetPrivate();

    Engine& engine() const;
    void checkActive() const;
    int fieldOrThrow(const QString& name) const;
    [[noreturn]] void noSuchField(const QString& name) const;

    qsizetype rowCount() const { return qsizetype(keys.size()) + (state == RecordSetState::Insert ? 1 : 0); }
    bool isPendingRow(qsizetype row) const;
    /// Index into `keys` of a row that is not the pending new row.
    qsizetype keyPosition(qsizetype row) const;
    /// Stored value of a field in a row, the pending row's edits included.
    QVariant storedValue(qsizetype row, int field) const;
    /// Every field of the row at this key position, long texts included, as stored.
    QVariantList storedRow(qsizetype keyPos) const;

    /// Runs the statement and reads its first keys; the snapshot is replaced only when that
    /// succeeds. The rest are read while the program is idle, or as soon as something needs them.
    void startKeys();
    /// Reads up to `count` further keys (announcing them with rowsAppended); a failure is kept
    /// for the next call that needs every key.
    void readMoreKeys(size_t count) const;
    bool readSomeKeys(size_t count) const; ///< without announcing them; false once all are read
    void announceKeys(qsizetype before) const;
    /// Every key of the snapshot read; throws what reading them met.
    void completeKeys() const;
    /// The same without throwing: a failure stays in keysError.
    void readAllKeys() const;
    /// The key position is in the snapshot, or every key has been read; throws when reading the
    /// keys failed before that position.
    void keysUpTo(qsizetype keyPos) const;
    /// The same without throwing; false when the position lies past a failed read.
    bool readKeysUpTo(qsizetype keyPos) const;
    void throwKeysError() const;
    /// Shows a failed read in the error box, once, where no caller can be told.
    void noticeKeysError() const;
    void dropKeyReader() const;
    /// Takes the snapshot close() kept, where it is of this statement and nothing was written to
    /// the store since; false (and the kept snapshot dropped) otherwise.
    bool takeKeptKeys();
    /// After this record set updated `columns` of a row: the snapshot still holds when the store
    /// counted exactly that one commit since it was taken, and the statement neither selects nor
    /// orders by those columns, so the row kept its place in it.
    void keepSnapshotAfterUpdate(const std::optional<CommitCount>& snapshot, const std::optional<CommitCount>& before,
                                 const std::optional<CommitCount>& after, const QStringList& columns);
    void resetCaches() const;

    /// Before moving or re-reading while adding or editing: post a changed row, drop an unchanged one.
    void settlePending();
    void clearPending();
    /// Forgets the cached values of a row so they are read again; false when the store no
    /// longer has the row.
    bool rereadRow(qsizetype row);
    /// Takes a row out of the snapshot (deleted here or by another connection); the row after it
    /// becomes current.
    void dropRow(qsizetype row);
    void setState(RecordSetState s);
    void moveTo(qsizetype row);

    RecordSet* q;
    QPointer<Connection> connection;
    QMetaObject::Connection closeWithConnection;
    QString commandText;
    RecordSetState state = RecordSetState::Inactive;

    // The open statement.
    SelectStatement statement;
    TableInfo table;
    QList<FieldInfo> fields;
    QStringList pageColumns; ///< store names of the fields kept in pages
    QStringList longColumns; ///< store names of the long fields
    mutable std::vector<qint64> keys;
    mutable std::unique_ptr<KeyReader> moreKeys; ///< the keys not read yet; null once all are read
    mutable QString keysError;                   ///< why reading the rest of the keys failed; kept until re-read
    mutable bool keysErrorHeard = false;         ///< the user has been told of keysError
    mutable int unfinishedId = 0;
    QTimer* keyTimer = nullptr;
    /// The store's commit count at which `keys` are exactly the statement's result; nullopt when
    /// the engine cannot tell or the store may have changed since.
    std::optional<CommitCount> keysAtCount;

    /// A snapshot close() kept: Confirm closes and reopens the same statement after its own write,
    /// and reading a million keys again would cost more than the write itself.
    struct KeptKeys
    {
        QString commandText;
        QString table;
        std::vector<qint64> keys;
        CommitCount count;
    };
    std::optional<KeptKeys> kept;

    // The cursor.
    qsizetype current = -1;
    bool bof = true;
    bool eof = true;

    // The pending row: stored values per field.
    QVariantList pending;
    QVariantList original;
    QBitArray assigned; ///< fields set since Append/Insert/Edit
    bool modified = false;
    bool pendingRowGone = false; ///< a Post found the edited row deleted by another connection
    qsizetype insertRow = -1;
    qsizetype currentBeforeInsert = -1;

    // Writers of the bound controls' typed values (RecordSet::updateRecord).
    std::vector<std::pair<int, std::function<void()>>> updaters;
    int lastUpdaterId = 0;
    bool updatingRecord = false;

    // Row data read on demand.
    mutable RowPageCache pages;
    mutable qint64 longKey = 0;
    mutable bool longLoaded = false;
    mutable QVariantList longValues;

private:
    const QVariantList& pageRow(qsizetype keyPos) const;
    const QVariantList& longRow(qint64 key) const;
    mutable QVariantList m_missingRow;
};

} // namespace tarn::data
