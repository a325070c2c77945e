#pragma once
// Turns ODBC diagnostic records into the provider error list with ADO's numbers:
// the one place where the ODBC engine maps errors.
//
// Servers that report real SQLSTATEs (SQL Server, Oracle) are classified by
// SQLSTATE and keep their native code (2627, 547, 8152 pass through); a
// permission denied, which SQL Server reports under the syntax errors' 42000,
// is told apart by its native number and gets ADO's permission number. The SQLite
// ODBC driver reports every error as HY000 with SQLite's basic code, so on that
// path the message and that code decide, giving what the native engine gives
// for the same SQLite error (number, SQLSTATE, SQL Server's native code, text).

#include <string_view>
#include <vector>

#include "db/ado/Ado.h"
#include "db/ado/Motor.h"
#include "db/odbc/DiagnosticoOdbc.h"

namespace holdara {

namespace CodigoErrorOdbc {
constexpr int32_t ConversionFallida = -2147217913;  // 80040E07, value cannot be converted
}  // namespace CodigoErrorOdbc

class ClasificadorErroresOdbc {
public:
    // One record on its own: ADO number, SQLSTATE, native code and a description
    // without the drivers' "[vendor][component]" prefixes.
    static ErrorProveedor Clasificar(const DiagnosticoOdbc& diagnostico, Dialecto dialecto, std::string_view fuente);

    // A failed call: every record goes into the list (order kept), each with the
    // number of the first record that is an error (not a 01xxx warning). While
    // connecting that number is always -2147467259, as ADO's providers report a
    // failed open.
    static ErrorMotor Fallo(const std::vector<DiagnosticoOdbc>& diagnosticos, Dialecto dialecto, bool alConectar,
                            std::string_view fuente);

    // Records left by a call that succeeded.
    static std::vector<ErrorProveedor> Avisos(const std::vector<DiagnosticoOdbc>& diagnosticos, Dialecto dialecto,
                                              std::string_view fuente);

    static std::string LimpiarMensaje(std::string_view mensaje);
    static bool EsAviso(std::string_view sqlState) { return sqlState.substr(0, 2) == "01"; }
};

}  // namespace holdara
