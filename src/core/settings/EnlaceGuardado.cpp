/*
 * Interprets GRP_ configuration keys: Leer reads them from the store, and the other methods work
 * on strings only. Those methods read digit strings, split the pipe-separated table list and
 * render the kinds as letters. BuscarEmpresa looks up a saved target name and still matches a
 * registered name whose first 100 characters equal it.
 */
#include "settings/EnlaceGuardado.h"

#include <algorithm>

#include "startup/AlmacenConfiguracion.h"
#include "util/Utilidades.h"

namespace holdara {

namespace {
using U = Utilidades;
constexpr size_t kAnchoNombre = 100;
}  // namespace

int EnlaceGuardado::Digito(const std::string& texto, size_t posicion) {
    // Any non-digit reads as 0, so Tipos "1x1" leaves Insert and Delete on and Update off.
    if (posicion >= texto.size()) return 0;
    char c = texto[posicion];
    return (c >= '0' && c <= '9') ? c - '0' : 0;
}

std::vector<std::string> EnlaceGuardado::TablasDe(const std::string& valorAux) {
    std::vector<std::string> r;
    size_t desde = 0;
    // " a| B |a||c" gives {"A","B","C"}; a trailing "|" moves desde past the end and stops the
    // loop.
    while (desde < valorAux.size()) {
        size_t barra = valorAux.find('|', desde);
        if (barra == std::string::npos) barra = valorAux.size();
        std::string nombre = U::Mayusculas(U::Recortar(valorAux.substr(desde, barra - desde)));
        if (!nombre.empty() && std::find(r.begin(), r.end(), nombre) == r.end()) r.push_back(std::move(nombre));
        desde = barra + 1;
    }
    return r;
}

int EnlaceGuardado::BuscarEmpresa(const std::vector<std::string>& nombres, const std::string& guardada) {
    const std::string buscada = U::Recortar(guardada);
    if (buscada.empty()) return -1;
    for (size_t i = 0; i < nombres.size(); ++i)
        if (U::IgualesSinMayusculas(U::Recortar(nombres[i]), buscada)) return static_cast<int>(i);
    // Runs only when no exact match exists, so a later exact match beats an earlier truncated one.
    for (size_t i = 0; i < nombres.size(); ++i)
        if (U::IgualesSinMayusculas(U::Recortar(U::AjustarLargo(nombres[i], kAnchoNombre)), buscada))
            return static_cast<int>(i);
    return -1;
}

EnlaceGuardado EnlaceGuardado::Leer(AlmacenConfiguracion& almacen, bool conDestino) {
    EnlaceGuardado e;
    std::string aux;
    e.Empresa = U::Recortar(almacen.Cfg("GRP_Empresa"));
    // Only exactly "1" after trimming disables; "0", "true" or an empty value leave the link
    // enabled.
    e.Deshabilitado = U::Recortar(almacen.Cfg("GRP_Deshabilitado")) == "1";
    std::string tipos = U::Recortar(almacen.Cfg("GRP_Tipos"));
    std::string checks = U::Recortar(almacen.Cfg("GRP_Checks"));
    e.Tipos = tipos.empty() ? "111" : tipos;
    e.Checks = checks.empty() ? "000000" : checks;
    // This form fills aux with the key's auxiliary value, where the table names are held.
    almacen.Cfg("GRP_Tablas", aux);
    e.Tablas = TablasDe(aux);
    if (conDestino) {
        e.Servidor = U::Recortar(almacen.Cfg("GRP_Server"));
        e.Base = U::Recortar(almacen.Cfg("GRP_Base"));
    }
    return e;
}

std::string EnlaceGuardado::LetrasTipos() const {
    static const char* const kLetras[] = {"I", "U", "D"};
    std::string r;
    for (size_t i = 0; i < 3; ++i)
        if (Tipo(i)) r += (r.empty() ? "" : " ") + std::string(kLetras[i]);
    return r;
}

}  // namespace holdara
