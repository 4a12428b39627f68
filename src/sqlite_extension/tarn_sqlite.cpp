// The store's text rules for other SQLite programs: the Polish collation its indexes are built
// with, the search fold its triggers call and the LIKE the windows search with. Loaded into the
// sqlite3 shell or DB Browser for SQLite, they let those check and write the store.

#include "polish_collation.h"
#include "unicode_like.h"

#include <QtGlobal>

#include <sqlite3ext.h>

SQLITE_EXTENSION_INIT1

// The name SQLite looks for in libtarn_sqlite (tarn_sqlite.dll): sqlite3_ + the file name's
// letters + _init.
extern "C" Q_DECL_EXPORT int sqlite3_tarnsqlite_init(sqlite3* db, char** error, const sqlite3_api_routines* api)
{
    SQLITE_EXTENSION_INIT2(api);
    int rc = tarn::data::registerPolishCollation(db);
    if (rc == SQLITE_OK)
        rc = tarn::data::registerUnicodeLike(db);
    if (rc != SQLITE_OK && error)
        *error = sqlite3_mprintf("tarn_sqlite: %s", sqlite3_errstr(rc));
    return rc;
}

// The entry point of a file loaded under another name.
extern "C" Q_DECL_EXPORT int sqlite3_extension_init(sqlite3* db, char** error, const sqlite3_api_routines* api)
{
    return sqlite3_tarnsqlite_init(db, error, api);
}
