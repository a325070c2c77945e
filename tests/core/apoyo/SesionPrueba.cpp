/*
 * Builds the session's company database and reads its error log. The constructor creates the data
 * folder and EMPRESA.db before any test reaches DB(), and LineasRegistro splits QLERR.LOG on CR
 * LF.
 */
#include "apoyo/SesionPrueba.h"

#include <filesystem>

#include "apoyo/FormaDeConexion.h"
#include "db/DB_Dll.h"
#include "db/esquema/EsquemaEmpresa.h"

namespace holdara::pruebas {

namespace {

constexpr const char* kUsuarios =
    "INSERT INTO ta_usuarios (Nombre, NombreCompleto, Administrador, UNegocio, verproforma) VALUES "
    "('ana', 'Ana', 0, '   1', 0), ('nulo', 'Sin dato', NULL, '   1', 0);";

}  // namespace

SesionPrueba::SesionPrueba()
    : sinAjustes_("HOLDARA_AJUSTES", nullptr), app(ui, carpeta.Ruta()), global(app) {
    std::filesystem::create_directory(CarpetaDatos());
    EsquemaEmpresa::CrearBase(Archivo("EMPRESA"), std::string(EsquemaEmpresa::SqlEmpresa()) + kUsuarios);
}

void SesionPrueba::CrearBase(const std::string& base, const std::string& script) const {
    CrearBaseSqlite(Archivo(base), script);
}

std::vector<std::string> SesionPrueba::LineasRegistro() const {
    std::string bytes = carpeta.Leer("QLERR.LOG");
    std::vector<std::string> lineas;
    for (size_t desde = 0; desde < bytes.size();) {
        size_t fin = bytes.find("\r\n", desde);
        if (fin == std::string::npos) fin = bytes.size();
        lineas.push_back(bytes.substr(desde, fin - desde));
        // Steps over the two bytes of CR LF. With "a\r\nb\r\n", the lines are "a" and "b", and the
        // final CR LF adds no empty line. A last line with no CR LF ends at the file's end.
        desde = fin + 2;
    }
    return lineas;
}

}  // namespace holdara::pruebas
