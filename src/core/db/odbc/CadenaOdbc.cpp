/*
 * Builds, parses and masks ODBC connection strings. A CadenaOdbc accumulates KEY=value; pairs in
 * texto_ through Agregar (always braced through Citar), AgregarSinLlaves (bare but checked) and
 * AgregarLiteral (bare, unchecked). ParaSqlServer, ParaPostgres and ParaOracle chain these calls
 * in each driver's order and return Texto. Analizar reads a string back into trimmed key/value
 * pairs, undoing braces and doubled "}", and Ocultar rebuilds a string from those pairs with
 * password values masked. Values that no quoting can carry throw ErrorMotor with state HY024
 * instead of being sent.
 */
#include "db/odbc/CadenaOdbc.h"

#include <algorithm>
#include <cctype>

#include "db/ado/Motor.h"

namespace holdara {

namespace {

// Each byte is cast to unsigned char so that bytes above 127 are valid arguments to isspace. The
// result is a view into the caller's storage.
std::string_view Recortar(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

// Sizes are compared first, so std::equal never reads past the end of b.
bool IgualSinCaso(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// Matched ignoring case, so "pwd" and "PASSWORD" are masked too.
bool EsClave(std::string_view clave) {
    return IgualSinCaso(clave, "PWD") || IgualSinCaso(clave, "Password");
}

// Only "}" can end a braced value, so only it is doubled; ";" and "{" stay as they are. For
// example, a}b becomes {a}}b}.
std::string Llaves(std::string_view valor) {
    std::string r = "{";
    for (char c : valor) {
        r += c;
        if (c == '}') r += '}';
    }
    return r + "}";
}

// Looks for either name anywhere in the lowercased driver text, so "{FreeTDS}" and a library path
// containing "libtdsodbc" both count.
bool EsFreeTds(std::string_view driver) {
    std::string d(driver);
    std::transform(d.begin(), d.end(), d.begin(), [](unsigned char c) { return std::tolower(c); });
    return d.find("freetds") != std::string::npos || d.find("tdsodbc") != std::string::npos;
}

}  // namespace

std::string CadenaOdbc::Citar(std::string_view valor, std::string_view clave) {
    // A "};" would end a FreeTDS braced value early, and a NUL ends the text at the C API. Both
    // are refused with a message that names only the key, never the value.
    if (valor.find("};") != std::string_view::npos || valor.find('\0') != std::string_view::npos) {
        std::string cual = clave.empty() ? std::string("a connection value") : "the value of " + std::string(clave);
        throw ErrorMotor(CodigoError::FalloNoEspecificado,
                         "Cannot connect: " + cual + " holds characters that cannot be passed to the ODBC driver",
                         "ODBC", "HY024", 0);
    }
    return Llaves(valor);
}

std::string CadenaOdbc::Par(std::string_view clave, std::string_view valor) {
    // The key must be non-empty, have no surrounding blanks (Analizar would trim them) and hold
    // none of "=;{}" or NUL. The explicit length 5 is what makes the view include the NUL.
    if (clave.empty() || clave != Recortar(clave) || clave.find_first_of(std::string_view("=;{}\0", 5)) != std::string_view::npos)
        throw ErrorMotor(CodigoError::FalloNoEspecificado,
                         "Cannot connect: a connection attribute name holds characters that cannot be passed to the "
                         "ODBC driver",
                         "ODBC", "HY024", 0);
    // For example, Par("UID", "sa") gives "UID=sa;", while Par("PWD", "a;b") gives "PWD={a;b};".
    return std::string(clave) + "=" + Valor(valor, clave) + ";";
}

std::string CadenaOdbc::Valor(std::string_view valor, std::string_view clave) {
    // Braces are used only when the bare value would not read back the same. A NUL also takes this
    // path, so that Citar throws.
    bool llaves = valor.find_first_of(";{}") != std::string_view::npos || valor != Recortar(valor) ||
                  valor.find('\0') != std::string_view::npos;  // Citar refuses it
    return llaves ? Citar(valor, clave) : std::string(valor);
}

CadenaOdbc& CadenaOdbc::Agregar(std::string_view clave, std::string_view valor) {
    // Plain values are braced too, so "Database" with "x" becomes "Database={x};".
    texto_.append(clave).append("=").append(Citar(valor, clave)).append(";");
    return *this;
}

CadenaOdbc& CadenaOdbc::AgregarSinLlaves(std::string_view clave, std::string_view valor) {
    // Such a driver ends a value at its first ";", takes a "{" first for
    // quoting it does not finish, and may drop blanks around the value.
    if (valor.find_first_of(std::string_view(";\0", 2)) != std::string_view::npos || valor != Recortar(valor) ||
        (!valor.empty() && valor.front() == '{'))
        throw ErrorMotor(CodigoError::FalloNoEspecificado,
                         "Cannot connect: the value of " + std::string(clave) +
                             " holds characters that cannot be passed to the ODBC driver",
                         "ODBC", "HY024", 0);
    // A value that passes the checks stays bare; an empty value gives "KEY=;".
    return AgregarLiteral(clave, valor);
}

CadenaOdbc& CadenaOdbc::AgregarLiteral(std::string_view clave, std::string_view valor) {
    // Nothing is checked here, so a ";" in valor would start a new attribute.
    texto_.append(clave).append("=").append(valor).append(";");
    return *this;
}

// i always points at the start of the next piece; each pass consumes one attribute up to and
// including its ";".
std::vector<CadenaOdbc::Atributo> CadenaOdbc::Analizar(std::string_view cadena) {
    std::vector<Atributo> atributos;
    size_t i = 0;
    while (i < cadena.size()) {
        size_t igual = cadena.find('=', i);
        size_t puntoComa = cadena.find(';', i);
        if (igual == std::string_view::npos || (puntoComa != std::string_view::npos && puntoComa < igual)) {
            // A piece without "=": nothing to take, go past it.
            if (puntoComa == std::string_view::npos) break;
            i = puntoComa + 1;
            continue;
        }
        // The key is trimmed on both sides, but only plain spaces are skipped before the value.
        std::string clave(Recortar(cadena.substr(i, igual - i)));
        size_t j = igual + 1;
        while (j < cadena.size() && cadena[j] == ' ') ++j;
        std::string valor;
        // In a braced value, "}}" adds one "}" and a lone "}" closes it; text after the closing
        // brace up to ";" is dropped. "PWD={a}}b;c};X=1" gives PWD as a}b;c, then X as 1. An
        // unclosed brace takes the rest of the string.
        if (j < cadena.size() && cadena[j] == '{') {
            ++j;
            while (j < cadena.size()) {
                if (cadena[j] == '}') {
                    if (j + 1 < cadena.size() && cadena[j + 1] == '}') {
                        valor += '}';
                        j += 2;
                        continue;
                    }
                    ++j;
                    break;
                }
                valor += cadena[j++];
            }
            size_t fin = cadena.find(';', j);
            i = fin == std::string_view::npos ? cadena.size() : fin + 1;
        } else {
            // An unbraced value runs up to the next ";" or the end of the string, and is trimmed.
            size_t fin = cadena.find(';', j);
            size_t hasta = fin == std::string_view::npos ? cadena.size() : fin;
            valor = std::string(Recortar(cadena.substr(j, hasta - j)));
            i = fin == std::string_view::npos ? cadena.size() : fin + 1;
        }
        // A piece such as "=x" with an empty key is dropped. Repeated keys are all kept, in order.
        if (!clave.empty()) atributos.emplace_back(std::move(clave), std::move(valor));
    }
    return atributos;
}

std::string CadenaOdbc::Ocultar(std::string_view cadena) {
    // Rebuilt from the parsed attributes so that a braced password with ";"
    // inside is hidden whole.
    std::string r;
    for (const auto& [clave, valor] : Analizar(cadena)) {
        r.append(clave).append("=");
        // The mask is always four stars, so its length says nothing about the password.
        if (EsClave(clave))
            r.append("****");
        else if (valor.find_first_of(";{}") != std::string::npos || valor != Recortar(valor))
            r.append(Llaves(valor));
        else
            r.append(valor);
        r.append(";");
    }
    return r;
}

std::string CadenaOdbc::ParaSqlServer(std::string_view servidor, std::string_view baseDatos,
                                      std::string_view usuario, std::string_view clave,
                                      const AjustesOdbc& ajustes) {
    std::string_view host = Recortar(servidor);
    CadenaOdbc c;
    c.Agregar("Driver", ajustes.DriverSqlServer);
    if (EsFreeTds(ajustes.DriverSqlServer)) {
        std::string puerto = std::to_string(ajustes.PuertoSqlServer);
        // SQL Server's own "host,port" form: FreeTDS wants the port apart.
        if (size_t coma = host.rfind(','); coma != std::string_view::npos) {
            std::string_view p = Recortar(host.substr(coma + 1));
            if (!p.empty() && std::all_of(p.begin(), p.end(), [](char ch) { return ch >= '0' && ch <= '9'; })) {
                puerto = std::string(p);
                host = Recortar(host.substr(0, coma));
            }
        }
        c.Agregar("Server", host);
        // A named instance is found through the server's browser service; a
        // port would override it.
        if (host.find('\\') == std::string_view::npos) c.AgregarLiteral("Port", puerto);
    } else {
        // Other drivers read "host\instance" and "host,port" in Server themselves.
        c.Agregar("Server", host);
    }
    // Database, user and password are braced for every driver.
    c.Agregar("Database", baseDatos).Agregar("UID", usuario).Agregar("PWD", clave);
    if (EsFreeTds(ajustes.DriverSqlServer)) {
        // TDS_Version is sent only when set; ClientCharset is always UTF-8 for FreeTDS.
        if (!ajustes.VersionTds.empty()) c.AgregarLiteral("TDS_Version", ajustes.VersionTds);
        c.AgregarLiteral("ClientCharset", "UTF-8");
    }
    return c.Texto();
}

std::string CadenaOdbc::ParaPostgres(std::string_view servidor, std::string_view puerto, std::string_view baseDatos,
                                     std::string_view usuario, std::string_view clave, const AjustesOdbc& ajustes,
                                     std::string_view esquemas) {
    // psqlODBC reads braces as part of every value but the driver's and the
    // password's: the others go bare, and one that would need braces is refused.
    CadenaOdbc c;
    // The server name is trimmed first, so AgregarSinLlaves can only refuse it for a ";", a NUL or
    // a leading "{".
    c.Agregar("Driver", ajustes.DriverPostgres).AgregarSinLlaves("Servername", Recortar(servidor));
    std::string_view p = Recortar(puerto);
    // A port that is empty or holds anything but ASCII digits is replaced by 5432, so "54a2"
    // becomes 5432; a digits-only port is sent as given.
    c.AgregarLiteral("Port", !p.empty() && std::all_of(p.begin(), p.end(), [](char ch) { return ch >= '0' && ch <= '9'; })
                                 ? p
                                 : std::string_view("5432"));
    // Database and UID go bare and are checked, while PWD is braced.
    c.AgregarSinLlaves("Database", baseDatos).AgregarSinLlaves("UID", usuario).Agregar("PWD", clave);
    if (!Recortar(esquemas).empty()) {
        // Each name as a quoted identifier: a name cannot end the statement.
        std::string ruta;
        // For example, the list ` a, ,b"c ` gives names a and b"c, so the statement is SET
        // search_path TO "a", "b""c"; empty names between commas are skipped.
        while (!esquemas.empty()) {
            size_t coma = esquemas.find(',');
            std::string_view nombre = Recortar(esquemas.substr(0, coma));
            esquemas = coma == std::string_view::npos ? std::string_view() : esquemas.substr(coma + 1);
            if (nombre.empty()) continue;
            ruta += ruta.empty() ? "\"" : ", \"";
            for (char ch : nombre) ruta += ch == '"' ? std::string("\"\"") : std::string(1, ch);
            ruta += '"';
        }
        // A list of only commas and blanks passes the earlier check but leaves ruta empty, so
        // nothing is added. Otherwise the statement is braced by Agregar.
        if (!ruta.empty()) c.Agregar("ConnSettings", "SET search_path TO " + ruta);
    }
    return c.Texto();
}

std::string CadenaOdbc::ParaOracle(std::string_view origenDatos, std::string_view usuario, std::string_view clave,
                                   const AjustesOdbc& ajustes) {
    CadenaOdbc c;
    // Every value here goes through Agregar, so all are braced; only the data source is trimmed.
    c.Agregar("Driver", ajustes.DriverOracle).Agregar("DBQ", Recortar(origenDatos));
    c.Agregar("UID", usuario).Agregar("PWD", clave);
    return c.Texto();
}

}  // namespace holdara
