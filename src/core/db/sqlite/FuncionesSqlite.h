#pragma once
// The collations (HOLDARA_CI, HOLDARA_CI_AS) and the holdara_* functions the
// SQLite writer's statements call, registered on a connection: by the native
// engine at every open, and by the loadable extension holdara_sqlite_ext for
// the SQLite ODBC driver (and any SQLite tool). One source for both: the
// extension build compiles this file against sqlite3ext.h.
//
// A function that fails as SQL Server would (a conversion, a division by
// zero) raises an SQLite error whose message is "Holdara(<native>): <text>";
// the batch runner turns it back into SQL Server's native number.

#include <cstdint>
#include <string>
#include <string_view>

struct sqlite3;

namespace holdara {

class FuncionesSqlite {
public:
    // SQLITE_OK, or SQLite's code when a registration failed.
    static int Registrar(sqlite3* db);

    // The native number and text carried by an error a function raised.
    static bool LeerError(std::string_view mensaje, int32_t& nativo, std::string& descripcion);
    static std::string MensajeError(int32_t nativo, std::string_view descripcion);
};

}  // namespace holdara
