#pragma once
// The loadable SQLite extension holdara_sqlite_ext.so, which gives any SQLite
// connection (the SQLite ODBC driver's, the sqlite3 shell's) the HOLDARA_CI
// collation: without it such tools refuse the company databases' text keys
// instead of comparing them differently. The ODBC path passes LoadExt=<Ruta()>.

#include <string>

namespace holdara {

class ExtensionSqlite {
public:
    static constexpr const char* NombreArchivo = "holdara_sqlite_ext.so";

    // Next to the running program when it is there (an installation), else where
    // the build put it.
    static std::string Ruta();
    // Folder of the running program, without a trailing "/".
    static std::string CarpetaPrograma();
};

}  // namespace holdara
