/*
 * Decides where the old file's tables and columns go in the new store, without opening either
 * database. The optional JSON mapping is first read and checked for shape, then its names are
 * checked against both sides, and then the old tables are sorted into those that feed a store
 * table and those carried over as they are. An explicit mapping wins over a match by name. A name
 * that leads nowhere, or two sources for one target, throws DataError, so the import can act on a
 * finished plan without meeting such conflicts halfway through writing.
 */
#include "import_plan.h"

#include "data_error.h"
#include "schema.h"
#include "store_names.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

using namespace Qt::StringLiterals;

namespace tarn::storetool {

namespace {

data::DataError mappingError(const QString& path, const QString& what)
{
    return data::DataError(u"Plik mapowania %1: %2"_s.arg(path, what));
}

// A key of a QHash looked up without regard to case.
template <typename T>
const T* findFolded(const QHash<QString, T>& hash, const QString& name, QString* key = nullptr)
{
    // A linear scan, because the hash is keyed by the names as spelled and its own lookup respects
    // case. The returned pointer leads into the hash, so it must not be kept across an insert.
    for (auto it = hash.begin(); it != hash.end(); ++it) {
        if (it.key().compare(name, Qt::CaseInsensitive) == 0) {
            if (key)
                *key = it.key();
            return &it.value();
        }
    }
    return nullptr;
}

// Gives the index of the first column with this name in any case, or -1 when there is none.
int findColumn(const QList<access::SourceColumn>& columns, const QString& name)
{
    for (int i = 0; i < columns.size(); ++i)
        if (columns[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// Builds the plan of one store table. A null source means that the old file has nothing for it,
// and a null mapping means that columns are matched by name alone.
TablePlan planStoreTable(const data::TableDef& def, const SourceTableInfo* source, const ImportMapping::Table* mapping)
{
    TablePlan plan;
    plan.target = def.name;
    plan.storeTable = true;
    // The plan's source stays empty here, which is the sign for the import to create the table and
    // copy nothing into it.
    if (!source) {
        for (const auto& c : def.columns)
            plan.missingColumns << c.name;
        return plan;
    }
    plan.source = source->name;
    plan.statedRows = source->statedRows;

    QHash<int, QString> explicitTargets; // old column → store column
    if (mapping) {
        // The mapping's names are resolved to column indexes before any matching, so a misspelled
        // column fails here instead of being silently ignored.
        for (auto it = mapping->columns.begin(); it != mapping->columns.end(); ++it) {
            const int i = findColumn(source->columns, it.key());
            if (i < 0)
                throw data::DataError(
                    u"Plik mapowania: tabela %1 starej bazy nie ma kolumny %2."_s.arg(source->name, it.key()));
            const data::ColumnDef* target = def.column(it.value());
            if (!target)
                throw data::DataError(u"Plik mapowania: tabela %1 nie ma kolumny %2."_s.arg(def.name, it.value()));
            explicitTargets.insert(i, target->name);
        }
    }

    QHash<QString, QString> takenBy; // folded store name → old column
    for (int i = 0; i < source->columns.size(); ++i) {
        const access::SourceColumn& c = source->columns[i];
        ColumnPlan column;
        column.source = i;
        column.type = c.type;
        // The mapping is asked first. If it sends A to Pelna_nazwa and the old table also has a
        // Pelna_nazwa of its own, the second one still matches by name, and the clash is caught
        // below.
        if (explicitTargets.contains(i))
            column.def = def.column(explicitTargets.value(i));
        else
            column.def = def.column(c.name);
        column.target = column.def ? column.def->name : c.name;
        // Extra columns take part in this check too: SQLite compares column names without regard
        // to case, so two that differ in case alone could not share a table.
        const QString folded = column.target.toCaseFolded();
        if (takenBy.contains(folded))
            throw data::DataError(u"Kolumna %1.%2 miałaby dwa źródła w tabeli %3 starej bazy: %4 i %5."_s.arg(
                def.name, column.target, source->name, takenBy.value(folded), c.name));
        takenBy.insert(folded, c.name);
        if (!column.def)
            plan.extraColumns << c.name;
        plan.columns.append(column);
    }
    // Filled last, when the names that the old columns have claimed are complete.
    for (const auto& c : def.columns)
        if (!takenBy.contains(c.name.toCaseFolded()))
            plan.missingColumns << c.name;
    return plan;
}

} // namespace

// Checks the shape strictly and refuses unknown keys, so a typing error in the file does not pass
// as a mapping that does nothing. Whether the named tables and columns exist is left to
// planImport, which knows both sides.
ImportMapping ImportMapping::load(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw mappingError(path, u"nie można go odczytać: %1"_s.arg(file.errorString()));
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &parseError);
    // A failed parse yields a null document; the position and reason are in parseError.
    if (doc.isNull())
        throw mappingError(path, u"błąd JSON w znaku %1: %2"_s.arg(parseError.offset).arg(parseError.errorString()));
    // "tables" must be the one and only top-level key.
    if (!doc.isObject() || doc.object().keys() != QStringList{u"tables"_s} ||
        !doc.object().value(u"tables"_s).isObject())
        throw mappingError(path, u"oczekiwano obiektu {\"tables\": {…}}."_s);
    ImportMapping mapping;
    const QJsonObject tables = doc.object().value(u"tables"_s).toObject();
    for (auto it = tables.begin(); it != tables.end(); ++it) {
        // For a value that is not an object this gives an empty one, so the lookups below can run
        // before the type is reported as wrong.
        const QJsonObject entry = it.value().toObject();
        if (!it.value().isObject() || !entry.value(u"table"_s).isString())
            throw mappingError(path,
                               u"tabela %1: oczekiwano {\"table\": \"nazwa\", \"columns\": {…}}."_s.arg(it.key()));
        for (const QString& key : entry.keys())
            if (key != u"table"_s && key != u"columns"_s)
                throw mappingError(path, u"tabela %1: nieznany klucz \"%2\"."_s.arg(it.key(), key));
        // JSON keys respect case, so "Klienci" and "KLIENCI" can both be in the file, though they
        // name the same old table.
        if (findFolded(mapping.tables, it.key()))
            throw mappingError(path, u"tabela %1 występuje dwa razy."_s.arg(it.key()));
        Table table;
        table.target = entry.value(u"table"_s).toString();
        // "columns" may be left out; the table is then redirected and its columns are matched by
        // name.
        if (entry.contains(u"columns"_s)) {
            if (!entry.value(u"columns"_s).isObject())
                throw mappingError(path, u"tabela %1: \"columns\" musi być obiektem."_s.arg(it.key()));
            const QJsonObject columns = entry.value(u"columns"_s).toObject();
            for (auto c = columns.begin(); c != columns.end(); ++c) {
                if (!c.value().isString())
                    throw mappingError(path, u"tabela %1, kolumna %2: oczekiwano nazwy."_s.arg(it.key(), c.key()));
                if (findFolded(table.columns, c.key()))
                    throw mappingError(path, u"tabela %1: kolumna %2 występuje dwa razy."_s.arg(it.key(), c.key()));
                table.columns.insert(c.key(), c.value().toString());
            }
        }
        mapping.tables.insert(it.key(), table);
    }
    return mapping;
}

// Used for extra columns and for tables that the store does not know; the store's own columns get
// their types from its schema.
QString nearestSqlType(access::ColumnType type)
{
    using T = access::ColumnType;
    switch (type) {
    case T::Boolean:
    case T::Byte:
    case T::Integer:
    case T::Long:
    case T::Complex:
        return u"INTEGER"_s;
    case T::Currency:
        return u"NUMERIC"_s;
    case T::Numeric:
        // A Decimal keeps up to 28 digits: as exact decimal text. A NUMERIC column would turn the
        // text into a binary fraction of 15 to 17 digits.
        return u"TEXT"_s;
    case T::Single:
    case T::Double:
        return u"REAL"_s;
    case T::Binary:
    case T::Ole:
        return u"BLOB"_s;
    case T::DateTime: // ISO text, as the store keeps its own dates
    case T::Text:
    case T::Memo:
    case T::Guid:
        return u"TEXT"_s;
    }
    return u"TEXT"_s;
}

// Plans in two groups: the store's tables in schema order, then the remaining old tables in the
// order of sources. The pointers kept in between lead into sources, which must stay unchanged
// during the call.
ImportPlan planImport(const QList<SourceTableInfo>& sources, const ImportMapping& mapping)
{
    const auto findSource = [&](const QString& name) -> const SourceTableInfo* {
        for (const auto& s : sources)
            if (s.name.compare(name, Qt::CaseInsensitive) == 0)
                return &s;
        return nullptr;
    };
    // Both ends of each mapped table are checked first. Otherwise an entry for a table that is not
    // in the old file would have no effect and go unnoticed.
    for (auto it = mapping.tables.begin(); it != mapping.tables.end(); ++it) {
        if (!findSource(it.key()))
            throw data::DataError(u"Plik mapowania: w starej bazie nie ma tabeli %1."_s.arg(it.key()));
        if (!data::findTable(it.value().target))
            throw data::DataError(u"Plik mapowania: %1 nie jest tabelą bazy programu."_s.arg(it.value().target));
    }

    // Which old table feeds each store table.
    QHash<QString, const SourceTableInfo*> feeds; // store table → old table
    QList<const SourceTableInfo*> others;
    for (const auto& s : sources) {
        // A mapped table does not fall back to its own name, so an old table can be sent away from
        // the store table it is named after.
        const ImportMapping::Table* m = findFolded(mapping.tables, s.name);
        const data::TableDef* target = data::findTable(m ? m->target : s.name);
        if (!target) {
            others << &s;
            continue;
        }
        // For example, Kontrahenci mapped to klienci, in a file that also has its own klienci,
        // stops here.
        if (const SourceTableInfo* earlier = feeds.value(target->name))
            throw data::DataError(
                u"Tabela %1 miałaby dwa źródła w starej bazie: %2 i %3."_s.arg(target->name, earlier->name, s.name));
        feeds.insert(target->name, &s);
    }

    ImportPlan plan;
    // Folded names of tables and indexes in the new store, the search indexes' tables among them.
    QSet<QString> taken = reservedStoreNames();
    for (const auto& def : data::storeTables()) {
        const SourceTableInfo* source = feeds.value(def.name);
        plan.tables << planStoreTable(def, source, source ? findFolded(mapping.tables, source->name) : nullptr);
    }
    for (const SourceTableInfo* s : others) {
        TablePlan table;
        table.source = s->name;
        table.target = s->name;
        // SQLite keeps "sqlite_" names for itself; other clashes are with the store's indexes and
        // search indexes.
        if (table.target.startsWith(u"sqlite_"_s, Qt::CaseInsensitive))
            table.target = u"stara_"_s + table.target;
        // Numbers are added to this fixed base, so they do not pile up: if Dane and Dane_2 are
        // both taken, the loop tries Dane_2, then settles on Dane_3.
        const QString base = table.target;
        for (int n = 2; taken.contains(table.target.toCaseFolded()); ++n)
            table.target = base + u"_"_s + QString::number(n);
        if (table.target != s->name)
            plan.notes << u"tabela %1 zapisana jako %2 (nazwa zajęta)"_s.arg(s->name, table.target);
        // Later tables must avoid this name as well; the earlier one in the old file's order keeps
        // it.
        taken << table.target.toCaseFolded();
        table.statedRows = s->statedRows;
        // The null def marks a column unknown to the store, so its values are copied without the
        // store's own rules.
        for (int i = 0; i < s->columns.size(); ++i)
            table.columns.append({i, s->columns[i].name, nullptr, s->columns[i].type});
        plan.tables << table;
    }
    return plan;
}

} // namespace tarn::storetool
