/*
 * Builds a MapaGrupo from BASES.TXT. The registered entries are deduplicated, and the session's
 * company is put first when no entry matches it. Each company is then opened on its own
 * ConexionEmpresa across a pool of threads to collect its table catalogue and GRP_ keys, and
 * MapaGrupo::Analizar runs once all are read. A failing company never aborts the read: its reason,
 * with passwords hidden, goes to Motivo, and Abierta and ConfiguracionLeida record how far it got.
 * Threads share only an atomic counter and write separate slots of the result.
 */
#include "mapa/LectorMapaGrupo.h"

#include <algorithm>
#include <atomic>
#include <thread>

#include "access/ArchivoBases.h"
#include "access/ConexionEmpresa.h"
#include "access/LectorBases.h"
#include "db/DB_Dll.h"
#include "db/ado/Ado.h"
#include "db/ado/Connection.h"
#include "db/ado/Recordset.h"
#include "startup/AlmacenConfiguracion.h"
#include "startup/Aplicacion.h"
#include "util/Utilidades.h"

namespace holdara {

namespace {

using U = Utilidades;

// The first line of what the company's silent UI door was told.
std::string PrimeraLinea(const std::string& texto) { return U::Recortar(texto.substr(0, texto.find('\n'))); }

// A failure after the connection opened leaves the keys unread; before, the
// company unopened.
void Fallo(EmpresaMapa& e, const std::string& motivo) {
    // Abierta is set only after the catalogue is read, so a later failure drops any partially read
    // link and flags the keys unread, while the table list stays.
    if (e.Abierta) {
        e.ConfiguracionLeida = false;
        e.Enlace = EnlaceGuardado{};
    }
    e.Motivo = U::OcultarClaves(motivo);
}

}  // namespace

// Traces: "SRV:1433" gives "SRV,1433"; "SRV:abc" and "SRV:" give "SRV"; "(local):1433" gives
// "(local)"; a host containing "#" keeps no port; text without ":" is only trimmed.
std::string LectorMapaGrupo::ServidorConexion(const std::string& servidor) {
    const std::string s = U::Recortar(servidor);
    const size_t dosPuntos = s.find(':');
    if (dosPuntos == std::string::npos) return s;
    const std::string host = U::Recortar(s.substr(0, dosPuntos));
    const std::string puerto = U::Recortar(s.substr(dosPuntos + 1));
    const bool numerico = !puerto.empty() && puerto.find_first_not_of("0123456789") == std::string::npos;
    if (!numerico || host.find('#') != std::string::npos || U::IgualesSinMayusculas(host, "(local)")) return host;
    return host + "," + puerto;
}

std::vector<EmpresaRegistrada> LectorMapaGrupo::Registradas(Utilidades& util) const {
    std::vector<EmpresaRegistrada> r;
    LectorBases lector(RutaBases(U::NormalizarRuta(carpeta_)));
    EntradaBase e;
    while (lector.Siguiente(e)) {
        if (U::Recortar(e.Nombre).empty()) continue;
        const std::string servidor = MapaGrupo::ServidorSinPuerto(e.Servidor);
        // Duplicates match on server without port and trimmed base, ignoring case, so
        // "SRV:1433"/"Ventas" and "srv"/"VENTAS " keep only the first. Blank names were skipped
        // before this check.
        const bool repetida = std::any_of(r.begin(), r.end(), [&](const EmpresaRegistrada& x) {
            return U::IgualesSinMayusculas(MapaGrupo::ServidorSinPuerto(x.Servidor), servidor) &&
                   U::IgualesSinMayusculas(U::Recortar(x.Base), U::Recortar(e.Base));
        });
        if (repetida) continue;
        r.push_back({U::Recortar(e.Nombre), U::Recortar(e.Base), U::Recortar(e.Usuario),
                     util.Desencriptar(U::Recortar(e.ClaveCifrada)), U::Recortar(e.Servidor)});
    }
    return r;
}

EmpresaMapa LectorMapaGrupo::LeerEmpresa(const EmpresaRegistrada& empresa) const {
    EmpresaMapa e;
    e.Nombre = empresa.Nombre;
    e.Base = empresa.Base;
    e.Servidor = empresa.Servidor;

    // A connection object per call, rooted at the program folder, so parallel reads never share
    // one.
    ConexionEmpresa conexion(carpeta_);
    try {
        // A false return means the login failed; its reason is kept and Abierta stays false, so
        // Analizar marks the company unopened.
        if (!conexion.Abrir(ServidorConexion(empresa.Servidor), empresa.Base, empresa.Usuario, empresa.Clave,
                            Cadena ? Cadena(empresa) : std::string(), SegundosEspera)) {
            e.Motivo = conexion.Motivo();
            return e;
        }
        Connection& cnn = conexion.Global().DB().gCnn();
        Recordset rs = cnn.OpenSchema(adSchemaTables);
        // A closed recordset yields no tables. Only TABLE_TYPE "TABLE" rows are kept, so views are
        // left out; names are trimmed and upper-cased.
        for (; rs.State() != adStateClosed && !rs.Eof(); rs.MoveNext()) {
            if (U::NuloATexto(rs.Fields("TABLE_TYPE").Value()) != "TABLE") continue;
            std::string nombre = U::Mayusculas(U::Recortar(U::NuloATexto(rs.Fields("TABLE_NAME").Value())));
            if (!nombre.empty()) e.Tablas.push_back(std::move(nombre));
        }
        // Sorted because MapaGrupo's table check binary-searches this list.
        std::sort(e.Tablas.begin(), e.Tablas.end());
        e.Abierta = true;

        AlmacenConfiguracion almacen(conexion.Global());
        // true also reads GRP_Server and GRP_Base, which Analizar compares with the target's
        // entry.
        e.Enlace = EnlaceGuardado::Leer(almacen, true);
        // Cfg reports a failed read through the UI door and goes on: anything
        // said means some key is not what the table holds.
        e.ConfiguracionLeida = conexion.Avisos().empty();
        if (!e.ConfiguracionLeida) Fallo(e, PrimeraLinea(conexion.Avisos()));
        cnn.Close();
    } catch (const ProgramaTerminado&) {
        // The lost-connection question, answered "No" by the silent door.
        const std::string dicho = PrimeraLinea(conexion.Avisos());
        Fallo(e, dicho.empty() ? "se perdió la conexión" : dicho);
    } catch (const std::exception& ex) {
        Fallo(e, RegistroDeExcepcion(ex).Descripcion);
    }
    return e;
}

MapaGrupo LectorMapaGrupo::Leer(const std::vector<EmpresaRegistrada>& empresas) const {
    MapaGrupo mapa;
    mapa.Empresas.resize(empresas.size());
    // Each thread claims the next index from proxima and stops past the end. Every index is
    // claimed once, so each slot is written by one thread; the resize above keeps slots from
    // moving.
    std::atomic<size_t> proxima{0};
    auto trabajar = [&] {
        for (size_t i = proxima++; i < empresas.size(); i = proxima++) mapa.Empresas[i] = LeerEmpresa(empresas[i]);
    };
    // Clamped to between 1 and the company count, the calling thread included: Hilos 8 with 3
    // companies uses 3 threads. With no companies it is 0 and trabajar returns at once.
    const size_t hilos = std::min(std::max<size_t>(Hilos, 1), empresas.size());
    std::vector<std::thread> trabajadores;
    for (size_t h = 1; h < hilos; ++h) trabajadores.emplace_back(trabajar);
    trabajar();
    for (auto& t : trabajadores) t.join();
    // Analizar runs only after every join, when all slots are filled.
    mapa.Analizar();
    return mapa;
}

std::vector<EmpresaRegistrada> LectorMapaGrupo::Empresas(Utilidades& util,
                                                         const std::optional<EmpresaRegistrada>& actual) const {
    std::vector<EmpresaRegistrada> empresas;
    try {
        // The exception is rethrown only without actual; otherwise the list stays empty and actual
        // alone is read.
        empresas = Registradas(util);
    } catch (const ErrorEjecucion&) {
        // With the session's company to show, a missing list leaves it alone
        // on the map, as the window's company box stays empty.
        if (!actual) throw;
    }
    if (actual) {
        const bool registrada = std::any_of(empresas.begin(), empresas.end(), [&](const EmpresaRegistrada& x) {
            return U::IgualesSinMayusculas(MapaGrupo::ServidorSinPuerto(x.Servidor),
                                           MapaGrupo::ServidorSinPuerto(actual->Servidor)) &&
                   U::IgualesSinMayusculas(U::Recortar(x.Base), U::Recortar(actual->Base));
        });
        // Inserted at the front so the session's company is listed first.
        if (!registrada) empresas.insert(empresas.begin(), *actual);
    }
    return empresas;
}

}  // namespace holdara
