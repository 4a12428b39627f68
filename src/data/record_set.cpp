/*
 * Presents the rows of one statement as a list of keys with a current position, and reads field
 * values by row through the private object behind `d`. Opening translates the command text,
 * settles which columns are fields, and starts the key list or takes over the one kept from the
 * last close. Keys may arrive in parts, so moves that need rows further on ask for them first, and
 * those that need the whole list complete it. The connection and command text can change only
 * while the set is inactive. Moves, `locate` and `refresh` settle a pending add or edit before
 * they touch the position, while `close` discards it.
 */
#include "record_set.h"

#include "connection.h"
#include "data_error.h"
#include "record_set_private.h"
#include "value_conversion.h"

#include <unordered_set>

using namespace Qt::StringLiterals;

namespace tarn::data {

RecordSet::RecordSet(QObject* parent) : QObject(parent), d(std::make_unique<RecordSetPrivate>(this)) {}

RecordSet::~RecordSet() = default;

void RecordSet::setConnection(Connection* connection)
{
    if (d->state != RecordSetState::Inactive)
        throw DataError(u"Nie można zmienić połączenia otwartego zbioru danych."_s);
    if (d->connection == connection)
        return;
    // The old hook goes before the new one is made; otherwise the closing of a connection no
    // longer used would still close this set. A null connection is accepted here and refused by
    // `open`.
    QObject::disconnect(d->closeWithConnection);
    d->connection = connection;
    // As the old layer did: a set does not outlive its connection's closing.
    if (connection)
        d->closeWithConnection = QObject::connect(connection, &Connection::aboutToClose, this, &RecordSet::close);
}

Connection* RecordSet::connection() const
{
    return d->connection;
}

void RecordSet::setCommandText(const QString& text)
{
    if (d->state != RecordSetState::Inactive)
        throw DataError(u"Nie można zmienić polecenia otwartego zbioru danych."_s);
    // Kept keys answer one command text only. Setting the same text again leaves them for the next
    // `open`.
    if (d->kept && d->kept->commandText != text)
        d->kept.reset();
    d->commandText = text;
}

QString RecordSet::commandText() const
{
    return d->commandText;
}

QString RecordSet::tableName() const
{
    // `close` leaves `d->table` filled, so the state decides whether its name still counts.
    return isActive() ? d->table.name : QString();
}

void RecordSet::open()
{
    if (d->state != RecordSetState::Inactive)
        return;
    if (!d->connection)
        throw DataError(u"Zbiór danych nie ma połączenia z bazą danych."_s);
    if (!d->connection->isConnected())
        d->connection->open();
    Engine& engine = d->connection->engine();

    // Text columns compare and order as the engine's collation says; numbers and dates as they are.
    TextCollation collation{engine.textCollation(), [&engine](const QString& tableName, const QString& column) {
                                const std::optional<TableInfo> info = engine.table(tableName);
                                // One -1 covers both an unknown table and an unknown column;
                                // either is then treated as not being text.
                                const int i = info ? info->columnIndex(column) : -1;
                                // The key is ruled out here, which is why `columnKind` below can
                                // be told that the column is not one.
                                if (i < 0 || info->columns.at(i).compare(info->keyColumn, Qt::CaseInsensitive) == 0)
                                    return false;
                                const ColumnKind kind = values::columnKind(info->name, info->columns.at(i),
                                                                           info->declaredTypes.at(i), false);
                                return kind == ColumnKind::Text || kind == ColumnKind::LongText;
                            },
                            [&engine](const QString& value, const QString& pattern, bool negated) {
                                return engine.likeCondition(value, pattern, negated);
                            }};
    const SearchIndexes indexes{[&engine](const QString& tableName,
                                          const QString& column) -> std::optional<SubstringIndex> {
        const std::optional<TableInfo> info = engine.table(tableName);
        if (!info || info->searchIndex.isEmpty())
            return std::nullopt;
        // Answers with the column as the index list spells it, whatever case the statement used.
        for (const QString& c : info->searchColumns)
            if (c.compare(column, Qt::CaseInsensitive) == 0)
                return SubstringIndex{info->searchIndex, c, info->keyColumn};
        return std::nullopt;
    }};
    SelectStatement statement = translateStatement(d->commandText, collation, indexes);
    const std::optional<TableInfo> table = engine.table(statement.table);
    if (!table)
        throw DataError(u"Brak tabeli „%1” w bazie danych „%2”."_s.arg(statement.table, engine.storeName()));

    QList<FieldInfo> fields;
    QStringList pageColumns, longColumns;
    QList<int> columns;
    // A statement that names no columns gets every column, in the table's own order.
    if (statement.columns.isEmpty()) {
        for (int i = 0; i < table->columns.size(); ++i)
            columns << i;
    } else {
        for (const QString& name : std::as_const(statement.columns)) {
            const int i = table->columnIndex(name);
            if (i < 0)
                throw DataError(u"Brak kolumny „%1” w tabeli „%2”."_s.arg(name, table->name));
            columns << i;
        }
    }
    // Each field remembers its place in one of two lists, because rich text is listed apart from
    // the other columns. For example, key, text, rich text and date columns get slots 0, 1, 0 and
    // 2: the rich text is first in `longColumns`, the rest count on in `pageColumns`. The slot is
    // the list's size before the name is appended, so the two lines must keep their order.
    for (const int i : std::as_const(columns)) {
        const QString& name = table->columns.at(i);
        const bool isKey = name.compare(table->keyColumn, Qt::CaseInsensitive) == 0;
        const ColumnKind kind = values::columnKind(table->name, name, table->declaredTypes.at(i), isKey);
        const bool isLong = kind == ColumnKind::RichText;
        QStringList& slotList = isLong ? longColumns : pageColumns;
        fields << FieldInfo{name, kind, isLong, int(slotList.size())};
        slotList << name;
    }

    // The statement and table are stored before the keys are asked for, since those calls take no
    // arguments and have only `d` to work from. The state is still Inactive here, so a throw
    // leaves the set closed.
    d->statement = std::move(statement);
    d->table = *table;
    if (!d->takeKeptKeys())
        d->startKeys(); // the only step that reads the store; fields stay unset if it throws
    d->fields = std::move(fields);
    d->pageColumns = std::move(pageColumns);
    d->longColumns = std::move(longColumns);
    d->resetCaches();
    d->clearPending();
    d->current = d->keys.empty() ? -1 : 0;
    d->bof = true;
    d->eof = d->keys.empty();
    // The state changes before the signals, so whoever listens already finds an open set with its
    // position in place.
    d->setState(RecordSetState::Browse);
    emit rowsChanged();
    emit currentChanged();
}

void RecordSet::close()
{
    if (d->state == RecordSetState::Inactive)
        return;
    // A pending add or edit is discarded: closing writes nothing.
    d->clearPending();
    // A whole snapshot that still holds is kept for the same statement's next open.
    if (d->keysAtCount && !d->moreKeys && d->keysError.isEmpty())
        d->kept = RecordSetPrivate::KeptKeys{d->commandText, d->table.name, std::move(d->keys), *d->keysAtCount};
    else
        d->kept.reset();
    // Cleared only now, because the kept snapshot above takes its count from here.
    d->keysAtCount.reset();
    d->dropKeyReader();
    d->keys = {};
    d->keysError.clear();
    d->fields.clear();
    d->pageColumns.clear();
    d->longColumns.clear();
    d->resetCaches();
    d->current = -1;
    d->bof = d->eof = true;
    d->setState(RecordSetState::Inactive);
    emit rowsChanged();
    emit currentChanged();
}

bool RecordSet::isActive() const
{
    return d->state != RecordSetState::Inactive;
}

void RecordSet::setActive(bool active)
{
    if (active)
        open();
    else
        close();
}

RecordSetState RecordSet::state() const
{
    return d->state;
}

bool RecordSet::isEditing() const
{
    return d->state == RecordSetState::Edit || d->state == RecordSetState::Insert;
}

void RecordSet::first()
{
    d->checkActive();
    d->settlePending();
    d->moveTo(d->rowCount() ? 0 : -1);
    d->bof = true;
    d->eof = d->rowCount() == 0;
}

void RecordSet::next()
{
    d->checkActive();
    d->settlePending();
    // The next key is asked for before the comparison; otherwise the last key read so far would
    // pass for the end of the list. At the real end the position stays on the last row and only
    // `eof` turns true.
    d->keysUpTo(d->current + 1);
    if (d->current + 1 < d->rowCount())
        d->moveTo(d->current + 1);
    else
        d->eof = true;
}

void RecordSet::prior()
{
    d->checkActive();
    d->settlePending();
    // No keys are asked for: every row before the current one has been read already.
    if (d->current > 0)
        d->moveTo(d->current - 1);
    else
        d->bof = true;
}

void RecordSet::last()
{
    d->checkActive();
    d->settlePending();
    // Reads the list to its end, which may take long for a large result. An empty list then gives
    // position -1.
    d->completeKeys();
    d->moveTo(d->rowCount() - 1);
    d->eof = true;
    d->bof = d->rowCount() == 0;
}

bool RecordSet::eof() const
{
    return d->state == RecordSetState::Inactive || d->eof;
}

bool RecordSet::bof() const
{
    return d->state == RecordSetState::Inactive || d->bof;
}

bool RecordSet::isEmpty() const
{
    return d->rowCount() == 0;
}

int RecordSet::recordCount() const
{
    // Despite being const this may read all the remaining keys; `rowsRead` gives the count without
    // reading.
    d->completeKeys();
    return int(d->rowCount());
}

int RecordSet::rowsRead() const
{
    return int(d->rowCount());
}

int RecordSet::recNo() const
{
    // Counted from 1; 0 means there is no current row.
    return int(d->current + 1);
}

void RecordSet::setRecNo(int recNo)
{
    d->checkActive();
    d->settlePending();
    d->keysUpTo(qsizetype(recNo) - 1);
    const qsizetype count = d->rowCount();
    // `std::clamp` needs its lower bound not above the upper one, so an empty list must leave
    // before it. With 4 rows, 10 leads to the last row (index 3) and 0 to the first.
    if (count == 0)
        return;
    d->moveTo(std::clamp<qsizetype>(recNo, 1, count) - 1);
}

bool RecordSet::locate(const QString& field, const QVariant& value)
{
    const int f = d->fieldOrThrow(field);
    d->settlePending();
    // The answer is a position in the list, so all keys must be present before the search.
    d->completeKeys();
    const FieldInfo& info = d->fields.at(f);
    qsizetype found = -1;
    if (info.kind == ColumnKind::Key) {
        // The key is in the snapshot: no row is read.
        if (const auto key = values::wholeNumber(values::displayText(value).trimmed())) {
            const auto it = std::find(d->keys.begin(), d->keys.end(), *key);
            if (it != d->keys.end())
                found = it - d->keys.begin();
        }
    } else {
        QVariant stored;
        try {
            stored = values::toStored(info.kind, value, info.name);
        } catch (const DataError&) {
            return false; // a value the column cannot hold matches no row
        }
        QString where = d->engine().sameValueCondition(d->table, info.name);
        QVariantList binds = d->statement.whereBinds;
        // The brackets keep an OR in the statement's own condition together: without them `a OR b
        // AND c` would apply the new condition to `b` alone. The sought value is bound last
        // because its condition stands last.
        if (!d->statement.where.isEmpty())
            where = u"(%1) AND %2"_s.arg(d->statement.where, where);
        binds << stored;
        const std::vector<qint64> matching =
            d->engine().selectKeys(d->table, where, binds, d->statement.orderBy, d->statement.narrowings);
        // The store says which keys match and the snapshot says where they stand. With keys 7, 3,
        // 9 and matches 9 and 3, the row found is index 1, the first in list order. A matching row
        // missing from the snapshot is passed over.
        const std::unordered_set<qint64> wanted(matching.begin(), matching.end());
        for (size_t i = 0; i < d->keys.size() && found < 0; ++i)
            if (wanted.count(d->keys[i]))
                found = qsizetype(i);
    }
    // The current row stays where it was, though a pending change has been settled by now.
    if (found < 0)
        return false;
    d->moveTo(found);
    return true;
}

void RecordSet::refresh()
{
    d->checkActive();
    d->settlePending();
    const qsizetype row = d->current;
    // Taken before `startKeys` replaces the list this position refers to.
    const std::optional<qint64> key = row >= 0 ? std::optional(d->keys[size_t(row)]) : std::nullopt;
    d->startKeys();
    d->resetCaches();
    // A provisional position that fits the new list, for whoever reacts to `rowsChanged` before
    // the old row is found again.
    d->current = d->keys.empty() ? -1 : 0;
    emit rowsChanged();
    d->completeKeys(); // the current row is looked for by key
    qsizetype at = -1;
    if (key) {
        const auto it = std::find(d->keys.begin(), d->keys.end(), *key);
        // When the key is gone, the same position is kept as far as the list reaches: losing the
        // last of 6 rows moves index 5 to 4, and an empty list gives -1.
        at = it != d->keys.end() ? it - d->keys.begin() : std::min<qsizetype>(row, qsizetype(d->keys.size()) - 1);
    } else if (!d->keys.empty()) {
        at = 0;
    }
    d->current = at;
    d->bof = at <= 0;
    d->eof = d->keys.empty();
    emit currentChanged();
}

QStringList RecordSet::fieldNames() const
{
    QStringList names;
    for (const FieldInfo& f : std::as_const(d->fields))
        names << f.name;
    return names;
}

int RecordSet::fieldIndex(const QString& name) const
{
    for (int i = 0; i < d->fields.size(); ++i)
        if (d->fields.at(i).name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

ColumnKind RecordSet::fieldKind(int field) const
{
    // An index out of range counts as plain text instead of failing.
    return field >= 0 && field < d->fields.size() ? d->fields.at(field).kind : ColumnKind::Text;
}

QVariant RecordSet::fieldValue(const QString& name) const
{
    const int f = d->fieldOrThrow(name);
    return values::toCaller(d->fields.at(f).kind, d->storedValue(d->current, f));
}

QString RecordSet::fieldText(const QString& name) const
{
    return values::displayText(fieldValue(name));
}

QVariant RecordSet::valueAt(int row, int field) const
{
    if (field < 0 || field >= d->fields.size())
        return {};
    // Grids call this while painting, where an exception cannot be let through: an unreadable
    // row shows empty; the handlers that act on rows get the error from fieldValue.
    try {
        return values::toCaller(d->fields.at(field).kind, d->storedValue(row, field));
    } catch (const DataError&) {
        return {};
    }
}

bool RecordSet::isLongField(int field) const
{
    return field >= 0 && field < d->fields.size() && d->fields.at(field).isLong;
}

} // namespace tarn::data
