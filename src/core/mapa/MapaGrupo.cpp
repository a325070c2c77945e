/*
 * Holds the group map's analysis: per-company states derived from what was read, lookups by name
 * and by server and database, and Analizar. Analizar works in two passes. First each company gets
 * marks from its own read state and its link's checks against the target's read data. Then a walk
 * over active links appends a Ciclo mark to every member of each cycle. Destino, NoRegistrada,
 * Marcas and NoRegistradas are cleared at the start, so Analizar can rerun on changed data. Server
 * comparisons drop the port and ignore case throughout.
 */
#include "mapa/MapaGrupo.h"

#include <algorithm>

#include "settings/ModeloHoldara.h"
#include "util/Utilidades.h"

namespace holdara {

namespace {

using U = Utilidades;

// The chosen tables a database lacks, in the link's order.
std::vector<std::string> Faltantes(const std::vector<std::string>& elegidas, const std::vector<std::string>& tablas) {
    // binary_search needs tablas sorted, as the catalogue read for each company is; both sides are
    // upper case. {"B","A","Z"} against {"A","B"} gives {"Z"}.
    std::vector<std::string> r;
    for (const auto& t : elegidas)
        if (!std::binary_search(tablas.begin(), tablas.end(), t)) r.push_back(t);
    return r;
}

}  // namespace

bool EmpresaMapa::TieneFallas() const {
    return std::any_of(Marcas.begin(), Marcas.end(), [](const MarcaMapa& m) { return m.EsFalla(); });
}

bool EmpresaMapa::EnCiclo() const {
    return std::any_of(Marcas.begin(), Marcas.end(), [](const MarcaMapa& m) { return m.Clase == ClaseMarca::Ciclo; });
}

std::vector<std::string> EmpresaMapa::Grupos() const {
    std::vector<std::string> r;
    if (!HayEnlace()) return r;
    // Names come from ModeloHoldara::Grupos in its order; positions missing from a short Checks
    // string read as unchecked through Digito.
    for (size_t i = 0; i < ModeloHoldara::Grupos.size(); ++i)
        if (Enlace.Check(i)) r.emplace_back(ModeloHoldara::Grupos[i].Nombre);
    return r;
}

std::string EmpresaMapa::Estado() const {
    // Checked in reading order, so the first step that failed names the state: an unopened company
    // is "sin abrir" although its keys are unread too.
    if (!Abierta) return "sin abrir";
    if (!ConfiguracionLeida) return "claves sin leer";
    if (!Enlace.HayEnlace()) return "sin enlace";
    return Enlace.Deshabilitado ? "deshabilitado" : "activo";
}

std::vector<LineaMarca> MapaGrupo::ListaMarcas() const {
    std::vector<LineaMarca> r;
    for (size_t i = 0; i < Empresas.size(); ++i) {
        const EmpresaMapa& e = Empresas[i];
        const std::string destino = NombreDestino(e);
        for (const auto& m : e.Marcas)
            r.push_back({static_cast<int>(i), e.Nombre + (destino.empty() ? "" : " → " + destino) + ": " + m.Texto,
                         m.EsFalla()});
    }
    return r;
}

std::string MapaGrupo::Unir(const std::vector<std::string>& nombres, const char* separador) {
    std::string r;
    // {"A","B"} with ", " gives "A, B"; an empty list gives "".
    for (const auto& n : nombres) r += (r.empty() ? "" : separador) + n;
    return r;
}

std::string MapaGrupo::ServidorSinPuerto(const std::string& servidor) {
    // With no ":" find gives npos and substr keeps the whole string, so the server is only
    // trimmed.
    return U::Recortar(servidor.substr(0, servidor.find(':')));
}

int MapaGrupo::Buscar(const std::string& servidor, const std::string& base) const {
    const std::string s = ServidorSinPuerto(servidor), b = U::Recortar(base);
    for (size_t i = 0; i < Empresas.size(); ++i)
        if (U::IgualesSinMayusculas(ServidorSinPuerto(Empresas[i].Servidor), s) &&
            U::IgualesSinMayusculas(U::Recortar(Empresas[i].Base), b))
            return static_cast<int>(i);
    return -1;
}

std::string MapaGrupo::NombreDestino(const EmpresaMapa& e) const {
    // A resolved target wins over an unregistered one; with neither, the raw GRP_Empresa is
    // returned when a link exists (a disabled link with no name gives "").
    if (e.Destino >= 0) return Empresas[static_cast<size_t>(e.Destino)].Nombre;
    if (e.NoRegistrada >= 0) return NoRegistradas[static_cast<size_t>(e.NoRegistrada)];
    return e.HayEnlace() ? e.Enlace.Empresa : std::string();
}

bool MapaGrupo::HayFallas() const {
    return std::any_of(Empresas.begin(), Empresas.end(), [](const EmpresaMapa& e) { return e.TieneFallas(); });
}

void MapaGrupo::Analizar() {
    // All display names are collected first, unopened companies included, so a link can resolve to
    // any company by its index.
    NoRegistradas.clear();
    std::vector<std::string> nombres;
    for (const auto& e : Empresas) nombres.push_back(e.Nombre);

    for (size_t i = 0; i < Empresas.size(); ++i) {
        EmpresaMapa& e = Empresas[i];
        e.Destino = e.NoRegistrada = -1;
        e.Marcas.clear();
        auto marcar = [&](ClaseMarca clase, std::string texto, std::vector<std::string> tablas = {}) {
            e.Marcas.push_back({clase, std::move(texto), std::move(tablas)});
        };
        // An unopened or unreadable company gets this one mark and no target, so it never enters
        // the cycle search.
        if (!e.Abierta) {
            marcar(ClaseMarca::EmpresaSinAbrir, "no se pudo abrir: " + e.Motivo);
            continue;
        }
        if (!e.ConfiguracionLeida) {
            marcar(ClaseMarca::ConfiguracionIlegible, "no se pudieron leer las claves GRP_: " + e.Motivo);
            continue;
        }
        if (!e.HayEnlace()) continue;

        // The target is resolved even for a disabled link, so its name can be shown although the
        // link is not checked.
        if (!e.Enlace.Empresa.empty()) {
            e.Destino = EnlaceGuardado::BuscarEmpresa(nombres, e.Enlace.Empresa);
            if (e.Destino < 0) {
                auto igual = [&](const std::string& n) { return U::IgualesSinMayusculas(n, e.Enlace.Empresa); };
                auto it = std::find_if(NoRegistradas.begin(), NoRegistradas.end(), igual);
                // Unregistered names are pooled ignoring case: links naming "Norte" and "NORTE"
                // share one entry, spelled as first met.
                if (it == NoRegistradas.end()) it = NoRegistradas.insert(NoRegistradas.end(), e.Enlace.Empresa);
                e.NoRegistrada = static_cast<int>(it - NoRegistradas.begin());
            }
        }
        // A link switched off replicates nothing: shown, not checked.
        if (e.Enlace.Deshabilitado) continue;

        // Past the disabled check, HayEnlace implies a named target, so a negative Destino here
        // means the name is unregistered.
        if (e.Destino < 0) {
            marcar(ClaseMarca::DestinoNoRegistrado, "el destino " + e.Enlace.Empresa + " no está registrado en BASES.TXT");
        } else {
            const EmpresaMapa& d = Empresas[static_cast<size_t>(e.Destino)];
            // Same entry, or another entry for the same server and database; in both cases the
            // link would replicate onto itself.
            const bool misma = static_cast<size_t>(e.Destino) == i ||
                               (U::IgualesSinMayusculas(ServidorSinPuerto(d.Servidor), ServidorSinPuerto(e.Servidor)) &&
                                U::IgualesSinMayusculas(U::Recortar(d.Base), U::Recortar(e.Base)));
            if (misma) {
                marcar(ClaseMarca::DestinoPropio, "el destino es la misma empresa");
            } else {
                // What the keys name for the replication must be the entry the window shows.
                const bool otraBase = !e.Enlace.Base.empty() && !U::IgualesSinMayusculas(e.Enlace.Base, U::Recortar(d.Base));
                const bool otroServidor = !e.Enlace.Servidor.empty() &&
                                          !U::IgualesSinMayusculas(ServidorSinPuerto(e.Enlace.Servidor),
                                                                   ServidorSinPuerto(d.Servidor));
                if (otraBase || otroServidor)
                    marcar(ClaseMarca::DestinoDistinto, "GRP_Base y GRP_Server (" + e.Enlace.Base + " en " +
                                                            e.Enlace.Servidor + ") no son los del destino en BASES.TXT (" +
                                                            U::Recortar(d.Base) + " en " + ServidorSinPuerto(d.Servidor) +
                                                            ")");
                // Marks accumulate: a target both named differently and unopened gets two marks.
                if (!d.Abierta) {
                    marcar(ClaseMarca::DestinoSinAbrir, "no se pudo abrir el destino: " + d.Motivo);
                } else if (auto faltan = Faltantes(e.Enlace.Tablas, d.Tablas); !faltan.empty()) {
                    marcar(ClaseMarca::FaltanEnDestino, "la base del destino no tiene: " + Unir(faltan, ", "), faltan);
                }
            }
        }
        // The own-side check runs for every enabled link, including those with an unregistered
        // target or one pointing to itself.
        if (auto faltan = Faltantes(e.Enlace.Tablas, e.Tablas); !faltan.empty())
            marcar(ClaseMarca::FaltanEnOrigen, "la base propia no tiene: " + Unir(faltan, ", "), faltan);
    }

    // Cycles of active links between different companies. Each company has
    // at most one link, so following links from any company either ends or
    // enters one cycle.
    auto siguiente = [&](size_t i) -> int {
        const EmpresaMapa& e = Empresas[i];
        // Disabled links, unregistered targets and links to the same database end a walk, so only
        // links between different databases can form a cycle.
        if (!e.Activo() || e.Destino < 0 || static_cast<size_t>(e.Destino) == i) return -1;
        for (const auto& m : e.Marcas)
            if (m.Clase == ClaseMarca::DestinoPropio) return -1;
        return e.Destino;
    };
    std::vector<int> estado(Empresas.size(), 0);  // 0 not seen, 1 on the current path, 2 done
    for (size_t inicio = 0; inicio < Empresas.size(); ++inicio) {
        std::vector<size_t> camino;
        int n = static_cast<int>(inicio);
        // Walks from inicio, flagging each company as on the path, until a dead end or an already
        // seen company.
        while (n >= 0 && estado[static_cast<size_t>(n)] == 0) {
            estado[static_cast<size_t>(n)] = 1;
            camino.push_back(static_cast<size_t>(n));
            n = siguiente(static_cast<size_t>(n));
        }
        // Stopping on a company still flagged 1 means the walk looped into its own path, and the
        // cycle is the path's tail from there. For path 0, 1, 2 with 2 → 1 the cycle is {1, 2};
        // company 0 only leads into it and gets no mark.
        if (n >= 0 && estado[static_cast<size_t>(n)] == 1) {
            auto desde = std::find(camino.begin(), camino.end(), static_cast<size_t>(n));
            std::vector<size_t> ciclo(desde, camino.end());
            for (size_t k = 0; k < ciclo.size(); ++k) {
                // Told from each member's point of view: it, its target, ..., back to it.
                std::string texto = "ciclo: ";
                // j runs up to ciclo.size() inclusive so the text returns to its start: for cycle
                // {A, B}, A reads "ciclo: A → B → A" and B reads "ciclo: B → A → B".
                for (size_t j = 0; j <= ciclo.size(); ++j)
                    texto += (j ? " → " : "") + Empresas[ciclo[(k + j) % ciclo.size()]].Nombre;
                Empresas[ciclo[k]].Marcas.push_back({ClaseMarca::Ciclo, texto, {}});
            }
        }
        // Each company is walked once; a later walk stopping on a company marked 2 finds no new
        // cycle, so no cycle is reported twice.
        for (size_t c : camino) estado[c] = 2;
    }
}

}  // namespace holdara
