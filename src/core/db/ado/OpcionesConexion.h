#pragma once
// Where Connection finds its databases: the data folder of the embedded engine
// and the ODBC drivers for the servers. Filled from the program's settings.

#include <string>

#include "db/odbc/AjustesOdbc.h"

namespace holdara {

struct OpcionesConexion {
    // Folder of the embedded databases ("Server=(local);Database =D" is D.db in
    // it, and a relative Jet "Data Source" is taken from it). Empty: the datos/
    // folder next to the running program.
    std::string CarpetaDatos;
    // ODBC drivers for SQL Server and Oracle connection strings.
    AjustesOdbc Odbc;

    // The folder actually used: CarpetaDatos, or <program folder>/datos.
    std::string CarpetaDatosEfectiva() const;
};

}  // namespace holdara
