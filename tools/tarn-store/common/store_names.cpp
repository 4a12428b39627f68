#include "store_names.h"

#include "schema.h"

using namespace Qt::StringLiterals;

namespace tarn::storetool {

QSet<QString> searchIndexTables()
{
    // The tables FTS5 makes beside each of its indexes (some only with other options, kept anyway,
    // so that an index made with them one day finds its names free).
    static const QStringList kShadowSuffixes{u"_data"_s, u"_idx"_s, u"_content"_s, u"_docsize"_s, u"_config"_s};
    QSet<QString> names;
    for (const data::TableDef& table : data::storeTables()) {
        const QString index = data::searchIndexName(table);
        if (index.isEmpty())
            continue;
        names << index.toCaseFolded();
        for (const QString& suffix : kShadowSuffixes)
            names << (index + suffix).toCaseFolded();
    }
    return names;
}

QSet<QString> reservedStoreNames()
{
    QSet<QString> names = searchIndexTables();
    for (const data::TableDef& table : data::storeTables()) {
        names << table.name.toCaseFolded();
        for (const auto& index : table.indexes)
            names << index.name.toCaseFolded();
    }
    return names;
}

} // namespace tarn::storetool
