#pragma once
// The schema of a company database and of the statistics database on the
// embedded engine, and the rows of the demo company group. Text keys carry
// the engine's case-insensitive collation, as the suite's SQL Server
// databases compare them.

#include <string>
#include <string_view>
#include <vector>

namespace holdara {

class EsquemaEmpresa {
public:
    // Tables, views and the rows every company database starts with.
    static std::string_view SqlEmpresa();
    // The statistics database QL_ESTADISTICAS (its configuration table).
    static std::string_view SqlEstadisticas();
    // A few realistic rows for demo company number 1..3, named `nombre`.
    static std::string SqlDemo(int numero, std::string_view nombre);

    // The same script for a database server, in Transact-SQL, one statement
    // per element (a server wants CREATE VIEW alone in its batch): identity
    // columns as IDENTITY, text ordered by the server's own collation, dates
    // read as year-month-day whatever the login's language.
    static std::vector<std::string> SentenciasServidor(std::string_view script);

    // Creates a new SQLite database file with the given script. Fails (throws
    // ErrorEjecucion) when the file already exists or cannot be written; a
    // half-made file is removed.
    static void CrearBase(const std::string& archivo, std::string_view script);
};

}  // namespace holdara
