// The editing half of RecordSet: the pending row, Post with its optimistic check, Cancel, Delete.
#include "record_set.h"

#include "change_history.h"
#include "data_error.h"
#include "record_set_private.h"
#include "value_conversion.h"

#include <QScopedValueRollback>

using namespace Qt::StringLiterals;

namespace tarn::data {

namespace {
const QString kNotEditing = u"Dataset not in edit or insert mode"_s;

// A change and its history entry are kept together: the entry is written in the change's own
// transaction, so a change that fails or is refused leaves none. Tables without history are written
// as before, without a transaction of their own.
void writeWithHistory(Engine& engine, const QString& table, const std::function<void()>& write)
{
    if (recordsChanges(engine, table))
        engine.inOneTransaction(write);
    else
        write();
}

// The whole row as the store holds it before it is deleted, for the entry of its deletion.
QList<FieldChange> storedFields(Engine& engine, const TableInfo& table, qint64 key)
{
    QStringList columns;
    for (const QString& c : table.columns)
        if (c.compare(table.keyColumn, Qt::CaseInsensitive) != 0)
            columns << c;
    const qint64 keys[] = {key};
    const QList<QVariantList> rows = engine.selectRows(table, columns, keys);
    QList<FieldChange> fields;
    if (rows.isEmpty())
        return fields;
    for (int i = 0; i < columns.size(); ++i) {
        const QVariant value = rows.first().value(i + 1);
        if (value.isNull())
            continue;
        const int at = table.columnIndex(columns.at(i));
        const ColumnKind kind =
            values::columnKind(table.name, columns.at(i), table.declaredTypes.value(at), false);
        fields << FieldChange{columns.at(i), kind, value, QVariant()};
    }
    return fields;
}
} // namespace

void RecordSet::setFieldValue(const QString& name, const QVariant& value)
{
    if (!isEditing())
        throw DataError(kNotEditing);
    const int f = d->fieldOrThrow(name);
    const FieldInfo& field = d->fields.at(f);
    if (field.kind == ColumnKind::Key)
        throw DataError(u"Kolumna „%1” jest numerowana przez bazę danych i nie można jej zmienić."_s.arg(field.name));
    d->pending[f] = values::toStored(field.kind, value, field.name);
    d->assigned.setBit(f);
    d->modified = true;
    emit fieldChanged(field.name);
}

bool RecordSet::isModified() const
{
    return isEditing() && d->modified;
}

void RecordSet::startNewRow(bool atEnd)
{
    d->checkActive();
    d->settlePending();
    d->completeKeys(); // a new row at the end goes after every row
    const qsizetype before = d->current;
    d->insertRow = atEnd ? qsizetype(d->keys.size()) : std::max<qsizetype>(before, 0);
    d->currentBeforeInsert = before;
    d->pending = QVariantList(d->fields.size());
    d->assigned = QBitArray(d->fields.size());
    d->modified = false;
    d->current = d->insertRow;
    d->bof = d->eof = false;
    d->setState(RecordSetState::Insert);
    emit rowsChanged();
    emit currentChanged();
}

void RecordSet::append()
{
    startNewRow(true);
}

void RecordSet::insert()
{
    startNewRow(false);
}

void RecordSet::edit()
{
    d->checkActive();
    if (isEditing())
        return;
    if (d->current < 0) {
        append();
        return;
    }
    d->original = d->storedRow(d->current);
    d->pending = d->original;
    d->assigned = QBitArray(d->fields.size());
    d->modified = false;
    d->setState(RecordSetState::Edit);
}

void RecordSet::post()
{
    if (!isEditing())
        throw DataError(kNotEditing);
    updateRecord();
    Engine& engine = d->engine();
    const qsizetype row = d->current;

    if (d->state == RecordSetState::Insert) {
        QStringList columns;
        QVariantList values;
        QList<FieldChange> changes;
        for (int f = 0; f < d->fields.size(); ++f) {
            // Only what was set: the store fills in the key and its defaults.
            if (d->assigned.testBit(f) && d->fields.at(f).kind != ColumnKind::Key) {
                columns << d->fields.at(f).name;
                values << d->pending.at(f);
                if (!d->pending.at(f).isNull())
                    changes << FieldChange{d->fields.at(f).name, d->fields.at(f).kind, QVariant(), d->pending.at(f)};
            }
        }
        qint64 key = 0;
        d->keysAtCount.reset(); // where the new row stands in the statement's order is not known
        writeWithHistory(engine, d->table.name, [&] {
            key = engine.insertRow(d->table, columns, values);
            recordChange(engine, d->table.name, key, ChangeKind::Insert, changes);
        });
        d->keys.insert(d->keys.begin() + row, key);
        d->resetCaches(); // positions after the new row moved; the row itself is read back from the store
        d->clearPending();
        d->setState(RecordSetState::Browse);
        emit rowChanged(int(row));
        emit currentChanged();
        return;
    }

    QStringList columns;
    QVariantList values, expected;
    QList<FieldChange> changes;
    for (int f = 0; f < d->fields.size(); ++f) {
        if (!values::sameStored(d->pending.at(f), d->original.at(f))) {
            columns << d->fields.at(f).name;
            values << d->pending.at(f);
            expected << d->original.at(f);
            changes << FieldChange{d->fields.at(f).name, d->fields.at(f).kind, d->original.at(f), d->pending.at(f)};
        }
    }
    if (!columns.isEmpty()) {
        const qint64 key = d->keys[size_t(row)];
        bool updated = false;
        const std::optional<CommitCount> snapshot = std::exchange(d->keysAtCount, std::nullopt);
        const std::optional<CommitCount> before = engine.commitCount();
        // Written only where the changed columns still hold what was read: another user's change
        // in between is never overwritten.
        writeWithHistory(engine, d->table.name, [&] {
            updated = engine.updateRow(d->table, key, columns, values, expected);
            if (updated)
                recordChange(engine, d->table.name, key, ChangeKind::Update, changes);
        });
        if (updated)
            d->keepSnapshotAfterUpdate(snapshot, before, engine.commitCount(), columns);
        if (!updated) {
            // The row stays pending; what the store holds now is read again, so that Cancel shows
            // it and the next Edit starts from it instead of failing the same way again.
            if (d->rereadRow(row))
                throw DataError(u"Wiersz został zmieniony przez innego użytkownika; zmian nie zapisano. "
                                u"Anuluj zmiany, aby zobaczyć jego obecne wartości, i wprowadź je ponownie."_s);
            d->pendingRowGone = true;
            throw DataError(u"Wiersz został usunięty przez innego użytkownika; zmian nie zapisano. "
                            u"Po anulowaniu zmian zniknie z listy."_s);
        }
        d->pages.invalidate(row);
        d->longLoaded = false;
    }
    d->clearPending();
    d->setState(RecordSetState::Browse);
    emit rowChanged(int(row));
    emit currentChanged();
}

void RecordSet::cancel()
{
    if (d->state == RecordSetState::Edit) {
        const bool gone = d->pendingRowGone;
        d->clearPending();
        d->setState(RecordSetState::Browse);
        if (gone) {
            d->dropRow(d->current);
            return;
        }
        emit rowChanged(int(d->current));
        emit currentChanged();
    } else if (d->state == RecordSetState::Insert) {
        const qsizetype before = d->currentBeforeInsert;
        d->clearPending();
        d->current = d->keys.empty() ? -1 : std::clamp<qsizetype>(before, 0, qsizetype(d->keys.size()) - 1);
        d->bof = d->eof = d->keys.empty();
        d->setState(RecordSetState::Browse);
        emit rowsChanged();
        emit currentChanged();
    }
}

void RecordSet::updateBatch()
{
    // Every Post is written at once, so only the pending row can be left.
    if (isEditing())
        d->settlePending();
}

void RecordSet::cancelUpdates()
{
    cancel();
}

void RecordSet::deleteRecord()
{
    d->checkActive();
    if (d->state == RecordSetState::Insert) {
        cancel(); // the new row was never written: dropping it is its deletion
        return;
    }
    cancel();
    if (d->current < 0)
        throw DataError(u"Brak bieżącego wiersza do usunięcia w tabeli „%1”."_s.arg(d->table.name));
    const qsizetype row = d->current;
    // A row another user deleted already is gone either way; it leaves the snapshot too.
    Engine& engine = d->engine();
    const qint64 key = d->keys[size_t(row)];
    writeWithHistory(engine, d->table.name, [&] {
        const QList<FieldChange> before =
            recordsChanges(engine, d->table.name) ? storedFields(engine, d->table, key) : QList<FieldChange>();
        if (engine.deleteRow(d->table, key))
            recordChange(engine, d->table.name, key, ChangeKind::Delete, before);
    });
    d->dropRow(row);
}

int RecordSet::addRecordUpdater(std::function<void()> updater)
{
    d->updaters.emplace_back(++d->lastUpdaterId, std::move(updater));
    return d->lastUpdaterId;
}

void RecordSet::removeRecordUpdater(int id)
{
    std::erase_if(d->updaters, [id](const auto& u) { return u.first == id; });
}

void RecordSet::updateRecord()
{
    if (!isEditing() || d->updatingRecord)
        return;
    const QScopedValueRollback<bool> updating(d->updatingRecord, true);
    // A copy: an updater may bind or unbind controls while it runs.
    const auto updaters = d->updaters;
    for (const auto& [id, update] : updaters)
        update();
}

} // namespace tarn::data
