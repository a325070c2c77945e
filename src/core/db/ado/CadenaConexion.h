#pragma once
// Which engine an ADO connection string asks for, and how to reach it:
//   PROVIDER=SQLOLEDB;Server=(local);Database =D;...  -> SQLite file D.db in the data folder
//   PROVIDER=SQLOLEDB;Server=S;...                    -> ODBC, SQL Server driver of the settings
//   Provider=OraOLEDB.Oracle.1;Data Source=D;...      -> ODBC, Oracle driver of the settings
//   PROVIDER=Microsoft.Jet.OLEDB.4.0;Data Source =F;  -> SQLite file F (3.51 and ACE alike)
//   DRIVER=... / DSN=... (or no provider at all)      -> ODBC, the string unchanged
// Keys are matched ignoring case and blanks around "=". A string that begins
// with DRIVER=, DSN= or FILEDSN= is read by the ODBC rules ({} quoting). User and password given
// to Open take the place of those in the string. Values put into an ODBC string
// are quoted with {} so that none can add attributes.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "db/ado/Motor.h"
#include "db/ado/OpcionesConexion.h"

namespace holdara {

class CadenaConexion {
public:
    using Atributo = std::pair<std::string, std::string>;

    // Throws ErrorMotor: 3706 for an unknown provider, -2147467259 for an empty
    // string or a database name that cannot be a file of the data folder.
    static DescripcionConexion Interpretar(std::string_view cadena, const std::string& usuario,
                                           const std::string& clave, const OpcionesConexion& opciones);

    // The attributes of an OLE DB connection string: key trimmed, value trimmed,
    // a value in double or single quotes may hold ";".
    static std::vector<Atributo> Analizar(std::string_view cadena);

    // The provider named in the string ("" when none).
    static std::string Proveedor(std::string_view cadena);

    // Analizar, or CadenaOdbc::Analizar for a string in the ODBC form.
    static std::vector<Atributo> Leer(std::string_view cadena);

    // A value as it goes into an OLE DB connection string so that Analizar
    // reads it back whole: as it is when it can, otherwise in double quotes
    // with its quotes doubled (";", a quote first, blanks around it).
    static std::string Valor(std::string_view valor);
};

}  // namespace holdara
