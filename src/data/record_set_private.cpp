#include "record_set_private.h"

#include "connection.h"
#include "data_error.h"
#include "notices.h"
#include "sql_quoting.h"

#include <QElapsedTimer>
#include <QHash>

using namespace Qt::StringLiterals;

namespace tarn::data {

namespace {

// The first screen of a grid needs a few dozen rows. The rest are read between the user's events,
// for up to kIdleMs at a time: short enough not to be felt, long enough that the grid is not
// re-laid and repainted for every small part. Parts are whole pages, so that no page is read short.
constexpr size_t kFirstKeys = KeyReader::kFirstPart;
static_assert(kFirstKeys % RowPageCache::kPageSize == 0);
constexpr size_t kIdleKeys = 256 * RowPageCache::kPageSize;
constexpr qint64 kIdleMs = 20;

} // namespace

RecordSetPrivate::RecordSetPrivate(RecordSet* owner) : q(owner)
{
    keyTimer = new QTimer(owner);
    keyTimer->setInterval(0);
    QObject::connect(keyTimer, &QTimer::timeout, owner, [this] {
        QElapsedTimer clock;
        clock.start();
        const qsizetype before = qsizetype(keys.size());
        bool more = true;
        while (more && clock.elapsed() < kIdleMs)
            more = readSomeKeys(kIdleKeys);
        announceKeys(before);
        noticeKeysError();
    });
}

RecordSetPrivate::~RecordSetPrivate()
{
    dropKeyReader();
}

Engine& RecordSetPrivate::engine() const
{
    if (!connection)
        throw DataError(u"Zbiór danych nie ma połączenia z bazą danych."_s);
    return connection->engine();
}

void RecordSetPrivate::checkActive() const
{
    if (state == RecordSetState::Inactive)
        throw DataError(u"Zbiór danych nie jest otwarty."_s);
}

void RecordSetPrivate::noSuchField(const QString& name) const
{
    throw DataError(u"Brak kolumny „%1” w tabeli „%2”."_s.arg(name, table.name));
}

int RecordSetPrivate::fieldOrThrow(const QString& name) const
{
    checkActive();
    const int f = q->fieldIndex(name);
    if (f < 0)
        noSuchField(name);
    return f;
}

bool RecordSetPrivate::isPendingRow(qsizetype row) const
{
    return state == RecordSetState::Insert && row == insertRow;
}

qsizetype RecordSetPrivate::keyPosition(qsizetype row) const
{
    return state == RecordSetState::Insert && row > insertRow ? row - 1 : row;
}

void RecordSetPrivate::startKeys()
{
    // The same count before the statement starts and after its first part: no commit came in
    // between, and the rest is read under the same read lock, so the snapshot is of that count.
    const std::optional<CommitCount> before = engine().commitCount();
    std::unique_ptr<KeyReader> reader =
        engine().openKeys(table, statement.where, statement.whereBinds, statement.orderBy, statement.narrowings);
    std::vector<qint64> first;
    first.reserve(kFirstKeys);
    const bool more = reader->read(first, kFirstKeys);
    const std::optional<CommitCount> after = engine().commitCount();
    dropKeyReader();
    keysAtCount = before && before == after ? before : std::nullopt;
    keys = std::move(first);
    keysError.clear();
    keysErrorHeard = false;
    if (!more)
        return;
    moreKeys = std::move(reader);
    unfinishedId = registerUnfinishedKeys([this] {
        unfinishedId = 0;
        // The write that asked goes on; a list left short stays so until it is read again.
        readAllKeys();
        noticeKeysError();
    });
    keyTimer->start();
}

bool RecordSetPrivate::takeKeptKeys()
{
    std::optional<KeptKeys> taken = std::exchange(kept, std::nullopt);
    if (!taken || taken->commandText != commandText || taken->table != table.name)
        return false;
    const std::optional<CommitCount> now = engine().commitCount();
    if (!now || *now != taken->count)
        return false;
    dropKeyReader();
    keys = std::move(taken->keys);
    keysError.clear();
    keysErrorHeard = false;
    keysAtCount = now;
    return true;
}

void RecordSetPrivate::keepSnapshotAfterUpdate(const std::optional<CommitCount>& snapshot,
                                               const std::optional<CommitCount>& before,
                                               const std::optional<CommitCount>& after, const QStringList& columns)
{
    keysAtCount.reset();
    if (!snapshot || !before || !after || *snapshot != *before || !before->onlyOneWriteUntil(*after))
        return;
    for (const QString& column : columns) {
        const QString name = quotedName(column);
        if (statement.where.contains(name, Qt::CaseInsensitive) || statement.orderBy.contains(name, Qt::CaseInsensitive))
            return;
    }
    keysAtCount = after;
}

bool RecordSetPrivate::readSomeKeys(size_t count) const
{
    if (!moreKeys)
        return false;
    bool more = false;
    try {
        more = moreKeys->read(keys, count);
    } catch (const DataError& e) {
        keysError = u"%1\nLista jest niepełna: odczytano tylko %2 pierwszych wierszy. Odśwież ją albo otwórz okno "
                    u"ponownie."_s.arg(e.message())
                        .arg(keys.size());
        keysErrorHeard = false;
    }
    if (!more)
        dropKeyReader();
    return more;
}

void RecordSetPrivate::announceKeys(qsizetype before) const
{
    // Adding a row reads every key first, so the new keys always go after the last row.
    if (qsizetype(keys.size()) > before)
        emit q->rowsAppended(int(before), int(keys.size()) - 1);
}

void RecordSetPrivate::readMoreKeys(size_t count) const
{
    const qsizetype before = qsizetype(keys.size());
    readSomeKeys(count);
    announceKeys(before);
}

void RecordSetPrivate::readAllKeys() const
{
    const qsizetype before = qsizetype(keys.size());
    while (readSomeKeys(kIdleKeys)) {
    }
    announceKeys(before);
}

void RecordSetPrivate::completeKeys() const
{
    readAllKeys();
    throwKeysError();
}

bool RecordSetPrivate::readKeysUpTo(qsizetype keyPos) const
{
    // Up to the end of that position's page: the key count stays a whole number of pages until the
    // last, so that painting a page never has to read (and announce) keys.
    const size_t page = size_t(RowPageCache::kPageSize);
    while (moreKeys && keyPos >= qsizetype(keys.size()))
        readMoreKeys((size_t(keyPos) / page + 1) * page - keys.size());
    return keyPos < qsizetype(keys.size()) || keysError.isEmpty();
}

void RecordSetPrivate::keysUpTo(qsizetype keyPos) const
{
    if (!readKeysUpTo(keyPos))
        throwKeysError();
}

void RecordSetPrivate::throwKeysError() const
{
    // Every call that needs the keys that could not be read says so, until the list is read again.
    if (keysError.isEmpty())
        return;
    keysErrorHeard = true;
    throw DataError(keysError);
}

void RecordSetPrivate::noticeKeysError() const
{
    // Found where no caller can be told (between the user's events, before a write, while
    // painting): shown once in the error box.
    if (keysError.isEmpty() || keysErrorHeard)
        return;
    keysErrorHeard = true;
    notice(NoticeKind::Error, keysError);
}

void RecordSetPrivate::dropKeyReader() const
{
    if (unfinishedId) {
        unregisterUnfinishedKeys(unfinishedId);
        unfinishedId = 0;
    }
    moreKeys.reset();
    if (keyTimer)
        keyTimer->stop();
}

void RecordSetPrivate::resetCaches() const
{
    pages.clear();
    longLoaded = false;
    longValues.clear();
}

const QVariantList& RecordSetPrivate::pageRow(qsizetype keyPos) const
{
    if (const QVariantList* row = pages.find(keyPos))
        return *row;
    const qsizetype page = keyPos / RowPageCache::kPageSize;
    const size_t begin = size_t(page * RowPageCache::kPageSize);
    // Never a page cached short, unless the list itself ended short: its page is then as long as
    // it will get, and the failure is noticed rather than thrown while painting.
    if (!readKeysUpTo(qsizetype(begin) + RowPageCache::kPageSize - 1))
        noticeKeysError();
    const size_t end = std::min(keys.size(), begin + size_t(RowPageCache::kPageSize));
    const std::span<const qint64> pageKeys(keys.data() + begin, end - begin);

    QHash<qint64, QVariantList> byKey;
    for (QVariantList& row : engine().selectRows(table, pageColumns, pageKeys))
        byKey.insert(row.first().toLongLong(), std::move(row));
    std::vector<QVariantList> rows;
    rows.reserve(pageKeys.size());
    for (const qint64 key : pageKeys) {
        // A row deleted by another connection since the snapshot shows its key and no values.
        QVariantList row = byKey.value(key);
        if (row.isEmpty()) {
            row.resize(pageColumns.size() + 1);
            row[0] = key;
        }
        rows.push_back(std::move(row));
    }
    pages.insert(page, std::move(rows));
    if (const QVariantList* row = pages.find(keyPos))
        return *row;
    return m_missingRow;
}

const QVariantList& RecordSetPrivate::longRow(qint64 key) const
{
    if (!longLoaded || longKey != key) {
        const qint64 one[] = {key};
        const QList<QVariantList> rows = engine().selectRows(table, longColumns, one);
        longValues = rows.isEmpty() ? QVariantList(longColumns.size() + 1) : rows.first();
        longKey = key;
        longLoaded = true;
    }
    return longValues;
}

QVariant RecordSetPrivate::storedValue(qsizetype row, int field) const
{
    if (row < 0 || row >= rowCount() || field < 0 || field >= fields.size())
        return {};
    if (isPendingRow(row) || (state == RecordSetState::Edit && row == current))
        return pending.at(field);
    const qint64 key = keys[size_t(keyPosition(row))];
    const FieldInfo& f = fields.at(field);
    const QVariantList& values = f.isLong ? longRow(key) : pageRow(keyPosition(row));
    return values.value(f.slot + 1);
}

QVariantList RecordSetPrivate::storedRow(qsizetype keyPos) const
{
    const qint64 key = keys[size_t(keyPos)];
    QVariantList out;
    out.reserve(fields.size());
    const QVariantList shortValues = pageRow(keyPos);
    const QVariantList longs = longColumns.isEmpty() ? QVariantList() : longRow(key);
    for (const FieldInfo& f : fields)
        out << (f.isLong ? longs : shortValues).value(f.slot + 1);
    return out;
}

bool RecordSetPrivate::rereadRow(qsizetype row)
{
    const qsizetype keyPos = keyPosition(row);
    pages.invalidate(keyPos);
    longLoaded = false;
    const qint64 key[] = {keys[size_t(keyPos)]};
    return !engine().selectRows(table, {}, key).isEmpty();
}

void RecordSetPrivate::dropRow(qsizetype row)
{
    completeKeys(); // the rows after it move up a page position
    keys.erase(keys.begin() + keyPosition(row));
    keysAtCount.reset();
    resetCaches();
    current = keys.empty() ? -1 : std::min<qsizetype>(row, qsizetype(keys.size()) - 1);
    bof = current <= 0;
    eof = keys.empty();
    emit q->rowsChanged();
    emit q->currentChanged();
}

void RecordSetPrivate::clearPending()
{
    pendingRowGone = false;
    pending.clear();
    original.clear();
    assigned.clear();
    modified = false;
    insertRow = -1;
}

void RecordSetPrivate::setState(RecordSetState s)
{
    if (state == s)
        return;
    state = s;
    emit q->stateChanged(s);
}

void RecordSetPrivate::settlePending()
{
    if (state != RecordSetState::Edit && state != RecordSetState::Insert)
        return;
    q->updateRecord(); // text still in the controls counts as a change
    if (modified)
        q->post();
    else
        q->cancel();
}

void RecordSetPrivate::moveTo(qsizetype row)
{
    bof = false;
    eof = false;
    if (row == current)
        return;
    current = row;
    emit q->currentChanged();
}

} // namespace tarn::data
