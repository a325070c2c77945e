#include "startup/ModGlobal.h"

#include "db/DB_Dll.h"
#include "startup/Ajustes.h"
#include "startup/Aplicacion.h"
#include "util/Utilidades.h"

namespace holdara {

ModGlobal::ModGlobal(Aplicacion& app) : app_(&app) {}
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

DB_Dll& ModGlobal::DBEstadisticas() {
    if (!dbEstadisticas_) dbEstadisticas_ = std::make_unique<DB_Dll>(*this);
    return *dbEstadisticas_;
}

}  // namespace holdara
