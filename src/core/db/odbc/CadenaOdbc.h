#pragma once
// ODBC connection strings: building them with every outside value quoted, reading
// them by the ODBC rules, and hiding the password before any text is shown.
//
// Quoting: {value} with each "}" doubled, so that ";" or "}" inside a server, user
// or password cannot end the value and add attributes. FreeTDS ends a braced value
// at the first "};" whatever comes before it, so a value holding "};" is refused
// instead of being sent (no quoting can carry it through that parser).

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "db/odbc/AjustesOdbc.h"

namespace holdara {

class CadenaOdbc {
public:
    using Atributo = std::pair<std::string, std::string>;

    // Adds KEY={value}. Throws ErrorMotor (-2147467259) for a value that cannot be
    // quoted safely; the error text names the key, never the value.
    CadenaOdbc& Agregar(std::string_view clave, std::string_view valor);
    // Adds KEY=value without braces, for drivers that keep braces as part of
    // the value or read none (psqlODBC but for PWD, the SQLite driver); a value
    // they cannot carry (";", a "{" first, blanks around it, NUL) is refused
    // as Citar refuses.
    CadenaOdbc& AgregarSinLlaves(std::string_view clave, std::string_view valor);
    // Adds KEY=value unquoted: only for values of the program's own (port, versions).
    CadenaOdbc& AgregarLiteral(std::string_view clave, std::string_view valor);
    const std::string& Texto() const { return texto_; }

    static std::string Citar(std::string_view valor, std::string_view clave = {});
    // KEY=value; with the value braced only when the ODBC rules would read it
    // otherwise (";", braces, blanks around it); refused as Citar refuses, and
    // a name the ODBC rules would not read back as it is.
    static std::string Par(std::string_view clave, std::string_view valor);
    // The value of Par alone.
    static std::string Valor(std::string_view valor, std::string_view clave = {});

    // The attributes of a connection string by the ODBC rules: key trimmed,
    // {value} with "}}" standing for "}", unbraced value up to the next ";".
    static std::vector<Atributo> Analizar(std::string_view cadena);

    // The string with the values of PWD and Password replaced by "****", for
    // anything that may be shown or logged.
    static std::string Ocultar(std::string_view cadena);

    // SQL Server through the driver of the settings. For FreeTDS:
    // Driver={FreeTDS};Server={host};Port=1433;Database={db};UID={u};PWD={p};TDS_Version=7.4;ClientCharset=UTF-8;
    // "host\instance" keeps the instance in Server and sends no port; "host,port"
    // becomes Server={host};Port=port. Other drivers get Server, Database, UID, PWD.
    static std::string ParaSqlServer(std::string_view servidor, std::string_view baseDatos,
                                     std::string_view usuario, std::string_view clave,
                                     const AjustesOdbc& ajustes = {});
    // PostgreSQL through psqlODBC: Driver={...};Servername={host};Port=p;Database={db};UID={u};PWD={p};
    // (the libpq engine reads the same string). `esquemas`, names separated by
    // ",", become the session's search path (ConnSettings, each name quoted).
    static std::string ParaPostgres(std::string_view servidor, std::string_view puerto, std::string_view baseDatos,
                                    std::string_view usuario, std::string_view clave, const AjustesOdbc& ajustes = {},
                                    std::string_view esquemas = {});
    // Oracle through the driver of the settings: data source as DBQ.
    static std::string ParaOracle(std::string_view origenDatos, std::string_view usuario, std::string_view clave,
                                  const AjustesOdbc& ajustes = {});

private:
    std::string texto_;
};

}  // namespace holdara
