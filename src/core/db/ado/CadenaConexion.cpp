#include "db/ado/CadenaConexion.h"

#include <algorithm>
#include <filesystem>
#include <initializer_list>

#include "db/ado/Ado.h"
#include "db/odbc/CadenaOdbc.h"
#include "db/sqlite/ExtensionSqlite.h"
#include "util/Archivos.h"

namespace holdara {

namespace {

std::string Recortar(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r' || s.front() == '\n'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
        s.remove_suffix(1);
    return std::string(s);
}

std::string Mayusculas(std::string_view s) {
    std::string r(s);
    for (auto& c : r)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return r;
}

// The value of the first of `claves` present (keys compared ignoring case and blanks).
std::string Buscar(const std::vector<CadenaConexion::Atributo>& atributos, std::initializer_list<std::string_view> claves) {
    for (auto clave : claves)
        for (const auto& [k, v] : atributos)
            if (Mayusculas(k) == clave) return v;
    return {};
}

bool EmpiezaCon(std::string_view texto, std::string_view prefijo) {
    return texto.size() >= prefijo.size() && Mayusculas(texto.substr(0, prefijo.size())) == prefijo;
}

ErrorMotor NoHayBase(const std::string& nombre, const std::string& causa) {
    return ErrorMotor(CodigoError::FalloNoEspecificado,
                      "Cannot open database \"" + nombre + "\" requested by the login. The login failed. (" + causa + ")",
                      "holdara", "42000", CodigoNativo::BaseNoAbierta);
}

}  // namespace

std::vector<CadenaConexion::Atributo> CadenaConexion::Analizar(std::string_view cadena) {
    std::vector<Atributo> r;
    size_t i = 0;
    while (i < cadena.size()) {
        size_t igual = cadena.find('=', i);
        size_t pc = cadena.find(';', i);
        if (igual == std::string_view::npos || (pc != std::string_view::npos && pc < igual)) {
            // A piece without "=": nothing to take from it.
            if (pc == std::string_view::npos) break;
            i = pc + 1;
            continue;
        }
        std::string clave = Recortar(cadena.substr(i, igual - i));
        size_t j = igual + 1;
        while (j < cadena.size() && (cadena[j] == ' ' || cadena[j] == '\t')) ++j;
        std::string valor;
        if (j < cadena.size() && (cadena[j] == '"' || cadena[j] == '\'')) {
            // Quoted value: the quote doubled stands for itself.
            char q = cadena[j++];
            while (j < cadena.size()) {
                if (cadena[j] == q) {
                    if (j + 1 < cadena.size() && cadena[j + 1] == q) { valor += q; j += 2; continue; }
                    ++j;
                    break;
                }
                valor += cadena[j++];
            }
            size_t fin = cadena.find(';', j);
            i = fin == std::string_view::npos ? cadena.size() : fin + 1;
        } else {
            size_t fin = cadena.find(';', j);
            valor = Recortar(cadena.substr(j, (fin == std::string_view::npos ? cadena.size() : fin) - j));
            i = fin == std::string_view::npos ? cadena.size() : fin + 1;
        }
        if (!clave.empty()) r.emplace_back(std::move(clave), std::move(valor));
    }
    return r;
}

std::string CadenaConexion::Proveedor(std::string_view cadena) { return Buscar(Leer(cadena), {"PROVIDER"}); }

std::string CadenaConexion::Valor(std::string_view valor) {
    const bool citar = valor.find(';') != std::string_view::npos || Recortar(valor).size() != valor.size() ||
                       (!valor.empty() && (valor.front() == '"' || valor.front() == '\''));
    if (!citar) return std::string(valor);
    std::string r = "\"";
    for (char c : valor) {
        if (c == '"') r += '"';
        r += c;
    }
    return r + "\"";
}

std::vector<CadenaConexion::Atributo> CadenaConexion::Leer(std::string_view cadena) {
    // An ODBC string quotes with braces: read by the OLE DB rules, a braced
    // password holding "Provider=..." would be taken for an attribute. A string
    // that names a provider is an OLE DB string whatever comes first, and its
    // quotes are OLE DB's.
    auto atributos = CadenaOdbc::Analizar(cadena);
    if (!atributos.empty()) {
        const std::string primera = Mayusculas(atributos.front().first);
        const bool nombraProveedor = std::any_of(atributos.begin(), atributos.end(),
                                                 [](const Atributo& a) { return Mayusculas(a.first) == "PROVIDER"; });
        if ((primera == "DRIVER" || primera == "DSN" || primera == "FILEDSN") && !nombraProveedor) return atributos;
    }
    return Analizar(cadena);
}

DescripcionConexion CadenaConexion::Interpretar(std::string_view cadena, const std::string& usuario,
                                                 const std::string& clave, const OpcionesConexion& opciones) {
    std::string texto = Recortar(cadena);
    if (texto.empty())
        throw ErrorMotor(CodigoError::FalloNoEspecificado, "Data source name not found and no default driver specified",
                         "holdara", "IM002", 0);
    auto atributos = Leer(texto);
    std::string proveedor = Mayusculas(Recortar(Buscar(atributos, {"PROVIDER"})));
    std::string u = usuario.empty() ? Buscar(atributos, {"UID", "USER ID", "USERID", "USER"}) : usuario;
    std::string p = clave.empty() ? Buscar(atributos, {"PWD", "PASSWORD"}) : clave;
    std::string carpeta = opciones.CarpetaDatosEfectiva();

    DescripcionConexion d;
    std::string espera = Buscar(atributos, {"CONNECT TIMEOUT", "CONNECTION TIMEOUT"});
    if (!espera.empty() && espera.find_first_not_of("0123456789") == std::string::npos && espera.size() < 6)
        d.TiempoEsperaConexion = std::stoi(espera);

    auto odbcSinCambios = [&] {
        d.Tipo = DescripcionConexion::TipoMotor::Odbc;
        d.DialectoEsperado = Mayusculas(texto).find("SQLITE") != std::string::npos ? Dialecto::Sqlite : Dialecto::SqlServer;
        d.CadenaOdbc = texto;
        bool tieneUsuario = !Buscar(atributos, {"UID", "USER ID", "USERID", "USER"}).empty();
        // Open's own user and password join a string that lacks them. The
        // SQLite driver reads no braces: a value that would need them is refused.
        if (!usuario.empty() && !tieneUsuario) {
            CadenaOdbc c;
            if (d.DialectoEsperado == Dialecto::Sqlite)
                c.AgregarSinLlaves("UID", usuario).AgregarSinLlaves("PWD", clave);
            else
                c.Agregar("UID", usuario).Agregar("PWD", clave);
            if (d.CadenaOdbc.back() != ';') d.CadenaOdbc += ';';
            d.CadenaOdbc += c.Texto();
        }
        d.BaseDatos = Buscar(atributos, {"DATABASE", "INITIAL CATALOG"});
        return d;
    };

    if (proveedor.empty()) return odbcSinCambios();  // DRIVER=, DSN=, FILEDSN= or ADO's ODBC default

    if (EmpiezaCon(proveedor, "SQLOLEDB") || EmpiezaCon(proveedor, "SQLNCLI") || EmpiezaCon(proveedor, "MSOLEDBSQL")) {
        std::string servidor = Recortar(Buscar(atributos, {"SERVER", "DATA SOURCE", "ADDRESS", "ADDR", "NETWORK ADDRESS"}));
        std::string base = Recortar(Buscar(atributos, {"DATABASE", "INITIAL CATALOG"}));
        d.BaseDatos = base;
        if (Mayusculas(servidor) == "(LOCAL)") {
            // The embedded server: one file per database in the data folder. A name
            // is a name, never a path.
            if (base.empty()) throw NoHayBase(base, "no database name");
            if (base.find('/') != std::string::npos || base.find('\\') != std::string::npos || base.front() == '.' ||
                base.find('\0') != std::string::npos)
                throw NoHayBase(base, "not a database name");
            std::string archivo = base;
            if (!(archivo.size() > 3 && Mayusculas(archivo.substr(archivo.size() - 3)) == ".DB")) archivo += ".db";
            d.Tipo = DescripcionConexion::TipoMotor::Sqlite;
            d.DialectoEsperado = Dialecto::Sqlite;
            // Names of databases ignore letter case, as on SQL Server: Demo_Norte is DEMO_NORTE.db.
            d.Archivo = Archivos::ResolverSinMayusculas((std::filesystem::path(carpeta) / archivo).string());
            return d;
        }
        d.Tipo = DescripcionConexion::TipoMotor::Odbc;
        // A server the settings name as PostgreSQL; any other is SQL Server.
        if (auto pg = opciones.Odbc.ServidoresPostgres.find(Mayusculas(servidor));
            pg != opciones.Odbc.ServidoresPostgres.end()) {
            d.Tipo = opciones.Odbc.PostgresPorOdbc ? DescripcionConexion::TipoMotor::Odbc
                                                   : DescripcionConexion::TipoMotor::Postgres;
            d.DialectoEsperado = Dialecto::Postgres;
            d.CadenaOdbc = CadenaOdbc::ParaPostgres(servidor, pg->second, base, u, p, opciones.Odbc);
            return d;
        }
        d.DialectoEsperado = Dialecto::SqlServer;
        d.CadenaOdbc = CadenaOdbc::ParaSqlServer(servidor, base, u, p, opciones.Odbc);
        return d;
    }
    if (EmpiezaCon(proveedor, "POSTGRESQL")) {
        // A PostgreSQL server named by the string itself, whatever the settings
        // list: Server (a host or a socket folder), Port, Database, the login
        // and the schemas of the session ("Search Path"), each schema quoted as a name.
        std::string servidor = Recortar(Buscar(atributos, {"SERVER", "DATA SOURCE", "HOST"}));
        std::string base = Recortar(Buscar(atributos, {"DATABASE", "INITIAL CATALOG", "LOCATION"}));
        d.Tipo = opciones.Odbc.PostgresPorOdbc ? DescripcionConexion::TipoMotor::Odbc
                                               : DescripcionConexion::TipoMotor::Postgres;
        d.DialectoEsperado = Dialecto::Postgres;
        d.BaseDatos = base;
        // The string's own login, when it has one, as an ODBC string's: Open's
        // user and password only complete it.
        std::string propio = Buscar(atributos, {"UID", "USER ID", "USERID", "USER"});
        if (!propio.empty()) {
            u = propio;
            p = Buscar(atributos, {"PWD", "PASSWORD"});
        }
        d.CadenaOdbc = CadenaOdbc::ParaPostgres(servidor, Recortar(Buscar(atributos, {"PORT"})), base, u, p,
                                                opciones.Odbc, Recortar(Buscar(atributos, {"SEARCH PATH"})));
        return d;
    }
    if (EmpiezaCon(proveedor, "ORAOLEDB") || EmpiezaCon(proveedor, "MSDAORA")) {
        std::string origen = Recortar(Buscar(atributos, {"DATA SOURCE"}));
        d.Tipo = DescripcionConexion::TipoMotor::Odbc;
        d.DialectoEsperado = Dialecto::Oracle;
        d.BaseDatos = origen;
        d.CadenaOdbc = CadenaOdbc::ParaOracle(origen, u, p, opciones.Odbc);
        return d;
    }
    if (EmpiezaCon(proveedor, "MICROSOFT.JET.OLEDB") || EmpiezaCon(proveedor, "MICROSOFT.ACE.OLEDB")) {
        std::string origen = Recortar(Buscar(atributos, {"DATA SOURCE"}));
        if (origen.empty()) throw NoHayBase(origen, "no database file");
        std::filesystem::path ruta(origen);
        if (ruta.is_relative()) ruta = std::filesystem::path(carpeta) / ruta;
        d.Tipo = DescripcionConexion::TipoMotor::Sqlite;
        d.DialectoEsperado = Dialecto::Sqlite;
        d.Archivo = ruta.string();
        d.BaseDatos = ruta.stem().string();
        d.ArchivoJet = true;
        return d;
    }
    if (EmpiezaCon(proveedor, "MSDASQL")) {
        // OLE DB's bridge to ODBC: the other attributes are the ODBC string,
        // each value written so that the ODBC rules read it back whole (a
        // quoted "a;b" would otherwise end early and add an attribute).
        std::string resto;
        std::vector<Atributo> pasados;
        for (const auto& [k, v] : atributos)
            if (Mayusculas(k) != "PROVIDER") {
                resto += CadenaOdbc::Par(k, v);
                pasados.emplace_back(k, v);
            }
        texto = resto;
        atributos = std::move(pasados);
        if (texto.empty())
            throw ErrorMotor(CodigoError::FalloNoEspecificado,
                             "Data source name not found and no default driver specified", "holdara", "IM002", 0);
        return odbcSinCambios();
    }
    throw ErrorMotor(CodigoAdo::ProveedorNoEncontrado, "Provider cannot be found. It may not be properly installed.",
                     "holdara");
}

}  // namespace holdara
