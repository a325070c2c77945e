/*
 * Builds each program-wide object the first time it is asked for and keeps it in a unique_ptr
 * until the ModGlobal is destroyed. Util reads Config, so the settings are always built before the
 * utilities, even when Util is asked first. The constructor binds both start-up hooks to this
 * instance.
 */
#include "startup/ModGlobal.h"

#include "access/RegistroConexion.h"
#include "db/DB_Dll.h"
#include "lookup/Lib_ClsCons3.h"
#include "startup/Ajustes.h"
#include "startup/Aplicacion.h"
#include "util/Utilidades.h"

namespace holdara {

ModGlobal::ModGlobal(Aplicacion& app) : app_(&app) {
    // Both lambdas capture this, so the hooks stay valid only while this ModGlobal lives.
    AlPrepararAcceso = [this](ModeloAcceso& modelo) { PrepararAcceso(*this, modelo); };
    AlPrepararConsultas = [this](const std::string& carpeta) { PrepararConsultas(*this, carpeta); };
}
ModGlobal::~ModGlobal() = default;

const Ajustes& ModGlobal::Config() {
    if (!ajustes_) ajustes_ = std::make_unique<Ajustes>(app_->CarpetaPrograma());
    return *ajustes_;
}

Utilidades& ModGlobal::Util() {
    if (!util_) util_ = std::make_unique<Utilidades>(app_->Ui(), Config().ArchivoClave());
    return *util_;
}

DB_Dll& ModGlobal::DB() {
    if (!db_) db_ = std::make_unique<DB_Dll>(*this);
    return *db_;
}

Lib_ClsCons3& ModGlobal::Consultas() {
    if (!consultas_) consultas_ = std::make_unique<Lib_ClsCons3>(*this);
    return *consultas_;
}

DB_Dll& ModGlobal::DBEstadisticas() {
    if (!dbEstadisticas_) dbEstadisticas_ = std::make_unique<DB_Dll>(*this);
    return *dbEstadisticas_;
}

}  // namespace holdara
