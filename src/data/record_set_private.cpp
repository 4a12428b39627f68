#include "record_set_private.h"

#include "connection.h"
#include "data_error.h"

#include <QHash>

using namespace Qt::StringLiterals;

namespace tarn::data {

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

std::vector<qint64> RecordSetPrivate::readKeys() const
{
    return engine().selectKeys(table, statement.where, statement.whereBinds, statement.orderBy);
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
    keys.erase(keys.begin() + keyPosition(row));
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
