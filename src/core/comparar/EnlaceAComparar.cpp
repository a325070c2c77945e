/*
 * Works out which two registered companies a comparison joins and can open a connection to the
 * second. Preparar names the source company from the current connection and picks the target from
 * BASES.TXT, either by the given destination or by the group link saved in configuration. It keeps
 * a copy of the chosen entry and the program folder. AbrirDestino uses both, so Preparar must
 * succeed first. CnnDestino is usable only once AbrirDestino has succeeded.
 */
#include "comparar/EnlaceAComparar.h"

#include "access/ConexionEmpresa.h"
#include "db/DB_Dll.h"
#include "db/ado/Connection.h"
#include "mapa/LectorMapaGrupo.h"
#include "mapa/MapaGrupo.h"
#include "settings/EnlaceGuardado.h"
#include "startup/AlmacenConfiguracion.h"
#include "startup/Aplicacion.h"
#include "startup/ModGlobal.h"
#include "util/Utilidades.h"

namespace holdara {

namespace {

using U = Utilidades;

// Servers match without their port and ignoring case, and base names match trimmed and ignoring
// case.
bool MismaBase(const EmpresaRegistrada& e, const std::string& servidor, const std::string& base) {
    return U::IgualesSinMayusculas(MapaGrupo::ServidorSinPuerto(e.Servidor), MapaGrupo::ServidorSinPuerto(servidor)) &&
           U::IgualesSinMayusculas(U::Recortar(e.Base), U::Recortar(base));
}

}  // namespace

EnlaceAComparar::EnlaceAComparar() = default;
EnlaceAComparar::~EnlaceAComparar() = default;

Connection& EnlaceAComparar::CnnDestino() { return destino_->Global().DB().gCnn(); }

bool EnlaceAComparar::Preparar(ModGlobal& g, const std::string& destino, std::string& error, bool abrir) {
    DB_Dll& db = g.DB();
    const std::string carpeta = g.App().CarpetaPrograma();
    AlmacenConfiguracion almacen(g);
    const EnlaceGuardado enlace = EnlaceGuardado::Leer(almacen, true);
    Tipos = enlace.Tipos;
    Tablas = enlace.Tablas;

    std::vector<EmpresaRegistrada> empresas;
    try {
        empresas = LectorMapaGrupo(carpeta).Registradas(g.Util());
    } catch (const std::exception& e) {
        error = "No se pudo leer BASES.TXT: " + RegistroDeExcepcion(e).Descripcion;
        return false;
    }
    // The source is shown as "BASE / SERVER" unless a registered entry matches the current server
    // and base; if several match, the last one's name wins.
    Origen = U::Mayusculas(U::Recortar(db.gDBName)) + " / " + U::Mayusculas(U::Recortar(db.gServidor));
    for (const auto& e : empresas)
        if (MismaBase(e, db.gServidor, db.gDBName)) Origen = e.Nombre;

    const EmpresaRegistrada* elegida = nullptr;
    // An explicit destination is matched first against every company name, and only then against
    // base names, so a name match beats an earlier base match.
    if (!U::Recortar(destino).empty()) {
        for (const auto& e : empresas)
            if (!elegida && U::IgualesSinMayusculas(e.Nombre, U::Recortar(destino))) elegida = &e;
        for (const auto& e : empresas)
            if (!elegida && U::IgualesSinMayusculas(e.Base, U::Recortar(destino))) elegida = &e;
        if (!elegida) {
            error = "La empresa " + U::Recortar(destino) + " no está registrada en BASES.TXT";
            return false;
        }
    } else {
        if (enlace.Deshabilitado || enlace.Empresa.empty()) {
            error = enlace.Deshabilitado ? "El enlace del grupo de esta empresa está deshabilitado; indique --destino"
                                         : "Esta empresa no tiene empresa de destino (GRP_Empresa); indique --destino";
            return false;
        }
        std::vector<std::string> nombres;
        for (const auto& e : empresas) nombres.push_back(e.Nombre);
        // A negative index means the saved company name was not found; the saved server and base
        // are then tried, but only if the link holds a base.
        const int i = EnlaceGuardado::BuscarEmpresa(nombres, enlace.Empresa);
        if (i >= 0) elegida = &empresas[static_cast<size_t>(i)];
        for (const auto& e : empresas)
            if (!elegida && !enlace.Base.empty() && MismaBase(e, enlace.Servidor, enlace.Base)) elegida = &e;
        if (!elegida) {
            error = "La empresa de destino " + enlace.Empresa + " no está registrada en BASES.TXT";
            return false;
        }
    }
    Destino = elegida->Nombre;
    // The entry is copied because `elegida` points into the local `empresas` vector, which is gone
    // when Preparar returns.
    entrada_ = std::make_unique<EmpresaRegistrada>(*elegida);
    carpeta_ = carpeta;
    // With `abrir` false the target stays closed and AbrirDestino can open it later.
    return !abrir || AbrirDestino(error);
}

bool EnlaceAComparar::AbrirDestino(std::string& error) {
    // Replaces any connection opened earlier.
    destino_ = std::make_unique<ConexionEmpresa>(carpeta_);
    if (!destino_->Abrir(LectorMapaGrupo::ServidorConexion(entrada_->Servidor), entrada_->Base, entrada_->Usuario,
                         entrada_->Clave, {}, 15)) {
        error = "No se pudo abrir " + Destino + ": " + destino_->Motivo();
        return false;
    }
    // Each page is one short statement; a large table compared as a set of
    // rows is one long one.
    CnnDestino().CommandTimeout(0);
    return true;
}

}  // namespace holdara
