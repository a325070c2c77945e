#pragma once
// Reads the group map: the companies registered in BASES.TXT, each opened on
// a connection of its own (never the program's shared one) with its entry's
// login, its table catalogue and its GRP_ keys read through Cfg, then the
// marks of every link (MapaGrupo::Analizar).
//
// Nothing is ever shown: each company's database object talks to a UI door
// without windows, and what it would have said becomes the company's reason.
// A company that cannot be opened within SegundosEspera (login and each
// statement) is reported as such. Companies are read several at a time, one
// connection per thread: the embedded engine's files and the ODBC drivers'
// connections are independent of each other.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "mapa/MapaGrupo.h"

namespace holdara {

class Utilidades;

// One company to read: what its BASES.TXT entry says, the password deciphered.
struct EmpresaRegistrada {
    std::string Nombre;
    std::string Base;
    std::string Usuario;
    std::string Clave;
    std::string Servidor;  // as registered; a ":" and port are kept
};

class LectorMapaGrupo {
public:
    static constexpr int SegundosEspera = 5;

    explicit LectorMapaGrupo(std::string carpetaPrograma) : carpeta_(std::move(carpetaPrograma)) {}

    // The entries of BASES.TXT with a display name, the first of each database
    // and server (port and letter case ignored), passwords deciphered with
    // `util`. Throws ErrorEjecucion when the file cannot be read (53 missing).
    std::vector<EmpresaRegistrada> Registradas(Utilidades& util) const;

    // Reads every company (in parallel) and analyses the links. The map keeps
    // the order of `empresas`.
    MapaGrupo Leer(const std::vector<EmpresaRegistrada>& empresas) const;

    // Registradas, plus `actual` first when no entry is its database and
    // server (a session typed in the access dialog). With `actual` an
    // unreadable BASES.TXT leaves it alone; without, it throws.
    std::vector<EmpresaRegistrada> Empresas(Utilidades& util,
                                            const std::optional<EmpresaRegistrada>& actual = std::nullopt) const;
    // Leer(Empresas(util, actual)).
    MapaGrupo LeerGrupo(Utilidades& util, const std::optional<EmpresaRegistrada>& actual = std::nullopt) const {
        return Leer(Empresas(util, actual));
    }

    // One company, on a connection of its own.
    EmpresaMapa LeerEmpresa(const EmpresaRegistrada& empresa) const;

    // The connection string of a company; empty (the default) lets the
    // database object build it from the entry, as the program connects.
    std::function<std::string(const EmpresaRegistrada&)> Cadena;
    // At most this many companies are read at the same time.
    size_t Hilos = 8;

    // The server as the connection takes it: "host:port" becomes SQL Server's
    // "host,port"; any other text is kept.
    static std::string ServidorConexion(const std::string& servidor);

private:
    std::string carpeta_;
};

}  // namespace holdara
