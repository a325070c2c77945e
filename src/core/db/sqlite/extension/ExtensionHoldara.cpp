// Entry point of holdara_sqlite_ext.so: registers HOLDARA_CI on the connection
// that loads it. Built apart from the core library (sqlite3ext.h routes every
// SQLite call through the loading program's API table).
#include <sqlite3ext.h>
SQLITE_EXTENSION_INIT1

#include "db/sqlite/ColacionHoldara.h"

namespace {

int Registrar(sqlite3* db, const sqlite3_api_routines* api) {
    SQLITE_EXTENSION_INIT2(api);
    return sqlite3_create_collation_v2(db, holdara::ColacionHoldara::Nombre, SQLITE_UTF8, nullptr,
                                       &holdara::ColacionHoldara::CompararSqlite, nullptr);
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
