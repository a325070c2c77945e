#include "access/CreadorEmpresa.h"

#include <filesystem>

#include "access/ArchivoBases.h"
#include "access/LectorBases.h"
#include "comun/ErrorRegistro.h"
#include "db/esquema/EsquemaEmpresa.h"
#include "startup/Ajustes.h"
#include "startup/Aplicacion.h"
#include "startup/ModGlobal.h"
#include "util/Utilidades.h"

namespace holdara {

namespace {
constexpr const char* kServidorLocal = "(local)";
const char* const kDemo[] = {"DEMO_NORTE", "DEMO_CENTRO", "DEMO_SUR"};
}  // namespace

bool CreadorEmpresa::NombreValido(const std::string& Base) {
    // A database name becomes a file name: letters, digits and "_" only.
    if (Base.empty() || Base.size() > 64) return false;
    for (char c : Base)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) return false;
    return true;
}

std::string CreadorEmpresa::ArchivoBase(const std::string& Base) const {
    return g_->Config().CarpetaDatos() + Base + ".db";
}

bool CreadorEmpresa::Registrada(const std::string& Base) const {
    try {
        LectorBases lector(RutaBases(Utilidades::NormalizarRuta(g_->App().CarpetaPrograma())));
        EntradaBase e;
        while (lector.Siguiente(e)) {
            std::string servidor = e.Servidor.substr(0, e.Servidor.find(':'));
            if (Utilidades::IgualesSinMayusculas(Utilidades::Recortar(e.Base), Base) &&
                Utilidades::IgualesSinMayusculas(Utilidades::Recortar(servidor), kServidorLocal))
                return true;
        }
    } catch (const ErrorEjecucion&) {
    }
    return false;
}

void CreadorEmpresa::Registrar(const std::string& Base) {
    if (Registrada(Base)) return;
    std::string nombre = Utilidades::Mayusculas(Base) + " / " + Utilidades::Mayusculas(kServidorLocal);
    AgregarBase(g_->App(), g_->Util(), nombre, Base, Base, Base, kServidorLocal);
}

void CreadorEmpresa::CrearEmpresa(const std::string& Base) {
    if (!NombreValido(Base))
        throw ErrorEjecucion(CodigoError::ArgumentoInvalido,
                             "El nombre de la base de datos debe tener solo letras, números y \"_\": " + Base);
    EsquemaEmpresa::CrearBase(ArchivoBase(Base), EsquemaEmpresa::SqlEmpresa());
    Registrar(Base);
}

void CreadorEmpresa::CrearEstadisticas() {
    std::string archivo = ArchivoBase("QL_ESTADISTICAS");
    if (!std::filesystem::exists(archivo)) EsquemaEmpresa::CrearBase(archivo, EsquemaEmpresa::SqlEstadisticas());
}

std::vector<std::string> CreadorEmpresa::CrearGrupoDemo() {
    std::vector<std::string> nombres;
    int numero = 0;
    for (const char* base : kDemo) {
        ++numero;
        nombres.emplace_back(base);
        std::string archivo = ArchivoBase(base);
        if (!std::filesystem::exists(archivo))
            EsquemaEmpresa::CrearBase(archivo, std::string(EsquemaEmpresa::SqlEmpresa()) +
                                                   EsquemaEmpresa::SqlDemo(numero, base));
        Registrar(base);
    }
    CrearEstadisticas();
    return nombres;
}

}  // namespace holdara
