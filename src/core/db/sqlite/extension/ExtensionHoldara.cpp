// Entry point of holdara_sqlite_ext.so: registers the collations and the
// holdara_* functions on the connection that loads it. Built apart from the
// core library (sqlite3ext.h routes every SQLite call through the loading
// program's API table).
#include <sqlite3ext.h>
SQLITE_EXTENSION_INIT1

#include "db/sqlite/FuncionesSqlite.h"

namespace {

int Registrar(sqlite3* db, const sqlite3_api_routines* api) {
    SQLITE_EXTENSION_INIT2(api);
    return holdara::FuncionesSqlite::Registrar(db);
}

}  // namespace

// SQLite looks for the generic name first, then the one derived from the file name.
extern "C" __attribute__((visibility("default"))) int sqlite3_extension_init(sqlite3* db, char**,
                                                                             const sqlite3_api_routines* api) {
    return Registrar(db, api);
}

extern "C" __attribute__((visibility("default"))) int sqlite3_holdarasqliteext_init(sqlite3* db, char**,
                                                                                    const sqlite3_api_routines* api) {
    return Registrar(db, api);
}
