/*
 * Picks the data folder: the configured one if set, otherwise datos beside the program.
 */
#include "db/ado/OpcionesConexion.h"

#include "db/sqlite/ExtensionSqlite.h"

namespace holdara {

std::string OpcionesConexion::CarpetaDatosEfectiva() const {
    if (!CarpetaDatos.empty()) return CarpetaDatos;
    return ExtensionSqlite::CarpetaPrograma() + "/datos";
}

}  // namespace holdara
