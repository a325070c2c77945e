/*
 * Holds one reading of the configuration table, tagged with the session and table it came from.
 * Comenzar starts it empty, Agregar fills it, and Terminar lets Buscar answer. Olvidar,
 * OlvidarSiNombra or a new Comenzar drop it.
 */
#include "startup/ConfiguracionEnMemoria.h"

#include "db/sql/TextoSinCaso.h"
#include "db/sqlite/ColacionHoldara.h"

namespace holdara {

// Keys are ordered by the layer's collation, so two keys it compares as equal collide in the map.
bool ConfiguracionEnMemoria::Menor::operator()(std::string_view a, std::string_view b) const {
    return ColacionHoldara::Comparar(a, b) < 0;
}

ConfiguracionEnMemoria::Estado ConfiguracionEnMemoria::EstadoPara(uint64_t sesion, const std::string& tabla) const {
    // Session 0 never matches, so a caller without a session always gets SinLeer.
    if (estado_ == Estado::SinLeer || sesion == 0 || sesion != sesion_ || !textosql::IgualesSinCaso(tabla, tabla_))
        return Estado::SinLeer;
    return estado_;
}

void ConfiguracionEnMemoria::Comenzar(uint64_t sesion, const std::string& tabla) {
    Olvidar();
    sesion_ = sesion;
    tabla_ = tabla;
}

bool ConfiguracionEnMemoria::Agregar(const std::string& clave, Fila fila) {
    return filas_.emplace(clave, std::move(fila)).second;
}

void ConfiguracionEnMemoria::MarcarIlegible(uint64_t sesion, const std::string& tabla) {
    Olvidar();
    sesion_ = sesion;
    tabla_ = tabla;
    estado_ = Estado::Ilegible;
}

const ConfiguracionEnMemoria::Fila* ConfiguracionEnMemoria::Buscar(std::string_view clave) const {
    // Between Comenzar and Terminar the state is SinLeer, so a half-read table answers nothing.
    if (estado_ != Estado::Leida) return nullptr;
    auto it = filas_.find(clave);
    return it == filas_.end() ? nullptr : &it->second;
}

void ConfiguracionEnMemoria::Olvidar() {
    estado_ = Estado::SinLeer;
    sesion_ = 0;
    tabla_.clear();
    filas_.clear();
}

void ConfiguracionEnMemoria::OlvidarSiNombra(std::string_view texto) {
    // An empty table name is contained in every text, so it is not checked.
    if (estado_ != Estado::SinLeer && !tabla_.empty() && textosql::Contiene(texto, tabla_)) Olvidar();
}

}  // namespace holdara
