#include "startup/Ajustes.h"

#include "util/ArchivoIni.h"
#include "util/Archivos.h"
#include "util/InfoSistema.h"
#include "util/Utilidades.h"

namespace holdara {

namespace {

enum class Clase {
    Texto,    // taken as written, an empty value included
    Nombre,   // an empty value means the default
    Carpeta,  // relative to the program folder, ending in "/"; empty means the default
    Archivo   // relative to the program folder; empty means the default
};

struct Definicion {
    const char* Nombre;
    Clase Tipo;
    // Default; "{carpeta}" at its start stands for the program folder.
    const char* PorDefecto;
};

constexpr Definicion kAjustes[] = {
    {"UsuarioRespaldo", Clase::Texto, "KavRune"},
    {"ClaveRespaldo", Clase::Texto, "tolmeca"},
    {"UsuarioEstadisticas", Clase::Texto, "QL_ESTADISTICAS"},
    {"ClaveEstadisticas", Clase::Texto, "QL_ESTADISTICAS"},
    // Login the company-creation commands use on a database server.
    {"UsuarioServidor", Clase::Texto, ""},
    {"ClaveServidor", Clase::Texto, ""},
    {"CarpetaDatos", Clase::Carpeta, "{carpeta}datos/"},
    {"ControladorSqlServer", Clase::Nombre, "FreeTDS"},
    {"ControladorOracle", Clase::Nombre, "Oracle"},
    // How PostgreSQL servers are reached: "libpq" (the native engine) or
    // "ODBC" (psqlODBC, the driver named by the ODBC settings).
    {"MotorPostgreSQL", Clase::Nombre, "libpq"},
    {"ArchivoClave", Clase::Archivo, "{carpeta}holdara.key"},
    // Programs that keep the plain V_TA_DEPOSITO / V_TA_FAMILIAS views for
    // confidential users: names separated by ",".
    {"ProgramasExentosDeposito", Clase::Texto, ""},
    {"ProgramasExentosFamilias", Clase::Texto, ""},
};

std::string Expandir(std::string_view texto, const std::string& carpeta) {
    constexpr std::string_view marca = "{carpeta}";
    if (texto.substr(0, marca.size()) == marca) return carpeta + std::string(texto.substr(marca.size()));
    return std::string(texto);
}

}  // namespace

Ajustes::Ajustes(std::string carpetaPrograma) : carpeta_(Utilidades::NormalizarRuta(carpetaPrograma)) {
    std::string entorno = InfoSistema::Entorno(std::string(VariableEntorno));
    archivo_ = entorno.empty() ? carpeta_ + std::string(NombreArchivo) : entorno;
    Leer();
}

Ajustes::Ajustes(std::string carpetaPrograma, std::string archivo)
    : carpeta_(Utilidades::NormalizarRuta(carpetaPrograma)), archivo_(std::move(archivo)) {
    Leer();
}

void Ajustes::Leer() {
    // One read of the file for all settings. A relative HOLDARA_AJUSTES is
    // relative to the working folder, as any path given to a command is.
    std::string texto;
    if (auto bytes = Archivos::LeerTodo(Archivos::ResolverSinMayusculas(archivo_)))
        texto = ArchivoIni::DecodificarArchivo(*bytes);
    valores_.clear();
    for (const auto& d : kAjustes) {
        std::optional<std::string> leido = ArchivoIni::BuscarEnTexto(texto, Seccion, d.Nombre);
        std::string valor;
        if (d.Tipo == Clase::Texto) {
            valor = leido ? *leido : Expandir(d.PorDefecto, carpeta_);
        } else if (!leido || leido->empty()) {
            valor = Expandir(d.PorDefecto, carpeta_);
        } else {
            valor = *leido;
            if (d.Tipo == Clase::Carpeta || d.Tipo == Clase::Archivo) {
                valor = Utilidades::RutaLocal(valor);
                if (valor.front() != '/') valor = carpeta_ + valor;
                if (d.Tipo == Clase::Carpeta) valor = Utilidades::NormalizarRuta(valor);
            }
        }
        valores_[Utilidades::Mayusculas(d.Nombre)] = std::move(valor);
    }
    servidoresPostgres_.clear();
    for (const auto& [nombre, valor] : ArchivoIni::ClavesDeSeccion(texto, "Servidores")) {
        std::string v = Utilidades::Recortar(valor);
        std::string motor = v.substr(0, v.find(','));
        if (Utilidades::Mayusculas(Utilidades::Recortar(motor)) != "POSTGRESQL") continue;
        std::string puerto = v.find(',') == std::string::npos ? "" : Utilidades::Recortar(v.substr(v.find(',') + 1));
        servidoresPostgres_[Utilidades::Mayusculas(Utilidades::Recortar(nombre))] = puerto;
    }
}

bool Ajustes::PostgresPorOdbc() const {
    return Utilidades::Mayusculas(Utilidades::Recortar(Valor("MotorPostgreSQL"))) == "ODBC";
}

std::string Ajustes::Valor(std::string_view nombre) const {
    auto it = valores_.find(Utilidades::Mayusculas(nombre));
    return it == valores_.end() ? std::string() : it->second;
}

std::vector<std::string> Ajustes::Lista(std::string_view nombre) const {
    std::vector<std::string> r;
    std::string texto = Valor(nombre);
    size_t desde = 0;
    while (desde <= texto.size()) {
        size_t coma = texto.find(',', desde);
        if (coma == std::string::npos) coma = texto.size();
        std::string item = Utilidades::Recortar(texto.substr(desde, coma - desde));
        if (!item.empty()) r.push_back(item);
        desde = coma + 1;
    }
    return r;
}

std::vector<std::string> Ajustes::Nombres() {
    std::vector<std::string> r;
    for (const auto& d : kAjustes) r.emplace_back(d.Nombre);
    return r;
}

}  // namespace holdara
