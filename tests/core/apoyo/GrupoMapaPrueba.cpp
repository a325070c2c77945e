#include "apoyo/GrupoMapaPrueba.h"

#include "access/ArchivoBases.h"
#include "access/CreadorEmpresa.h"
#include "apoyo/FormaDeConexion.h"
#include "apoyo/SesionPrueba.h"
#include "db/sql/ValorSQL.h"
#include "startup/Aplicacion.h"
#include "startup/ModGlobal.h"
#include "util/Utilidades.h"

namespace holdara::pruebas {

GrupoMapaPrueba::GrupoMapaPrueba(const std::string& carpetaPrograma)
    : sinAjustes_("HOLDARA_AJUSTES", nullptr),
      carpeta_(carpetaPrograma),
      ui_(std::make_unique<InterfazPrueba>()),
      app_(std::make_unique<Aplicacion>(*ui_, carpetaPrograma)),
      global_(std::make_unique<ModGlobal>(*app_)) {}

GrupoMapaPrueba::~GrupoMapaPrueba() = default;

std::string GrupoMapaPrueba::Nombre(const std::string& base) {
    return Utilidades::Mayusculas(base) + " / (LOCAL)";
}

std::string GrupoMapaPrueba::Archivo(const std::string& base) const { return carpeta_ + "datos/" + base + ".db"; }

void GrupoMapaPrueba::Empresa(const std::string& base) { CreadorEmpresa(*global_).CrearEmpresa(base); }

void GrupoMapaPrueba::Sql(const std::string& base, const std::string& script) { CrearBaseSqlite(Archivo(base), script); }

void GrupoMapaPrueba::Enlace(const std::string& base, const std::string& destino, const std::string& tablas,
                             bool deshabilitado, const std::string& tipos, const std::string& checks) {
    std::string baseDestino, servidor, usuario;
    const std::string sufijo = " / (LOCAL)";
    if (destino.size() > sufijo.size() &&
        destino.compare(destino.size() - sufijo.size(), sufijo.size(), sufijo) == 0) {
        baseDestino = destino.substr(0, destino.size() - sufijo.size());
        servidor = "(local)";
        usuario = "dbo";
    }
    auto fila = [](const char* clave, const std::string& valor, const std::string& aux = {}) {
        return "INSERT INTO TA_CONFIGURACION (Clave, Valor, ValorAux, Grupo, PoliticaNegocio) VALUES ('" +
               std::string(clave) + "', " + LiteralSQL(valor) + ", " + (aux.empty() ? "NULL" : LiteralSQL(aux)) +
               ", 'DATOS', 0);";
    };
    Sql(base, "DELETE FROM TA_CONFIGURACION WHERE Clave LIKE 'GRP%';" +
                  fila("GRP_EMPRESA", destino) + fila("GRP_DESHABILITADO", deshabilitado ? "1" : "0") +
                  fila("GRP_TIPOS", tipos) + fila("GRP_SERVER", servidor) + fila("GRP_BASE", baseDestino) +
                  fila("GRP_USER", usuario) + fila("GRP_CHECKS", checks) + fila("GRP_TABLAS", "", tablas));
}

void GrupoMapaPrueba::QuitarTabla(const std::string& base, const std::string& tabla) {
    Sql(base, "DROP TABLE " + tabla);
}

void GrupoMapaPrueba::Registrar(const std::string& nombre, const std::string& base, const std::string& servidor) {
    AgregarBase(*app_, global_->Util(), nombre, base, base, base, servidor);
}

}  // namespace holdara::pruebas
