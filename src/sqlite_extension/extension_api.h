#pragma once

// Put before every source of the extension (a forced include): SQLite's functions then go through
// the table the loading program hands over, so the program's own sources work unchanged with
// whichever SQLite the shell or DB Browser carries, and never with a second copy of it.
#include <sqlite3ext.h>

SQLITE_EXTENSION_INIT3
