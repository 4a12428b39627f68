#pragma once

#include <QSet>
#include <QString>

// Names in a store file that the program keeps for itself.
namespace tarn::storetool {

/// The search indexes of the store's tables and the tables SQLite keeps for each of them
/// ("klienci_fts", "klienci_fts_data", …), case-folded. Exact names: "klienci_fts_archiwum" is not
/// one of them.
QSet<QString> searchIndexTables();

/// Every table and index name the program makes in a new store (its tables, their indexes, the
/// search indexes with their own tables), case-folded: an imported table must not take one.
QSet<QString> reservedStoreNames();

} // namespace tarn::storetool
