#pragma once
// Turns ODBC diagnostic records into the provider error list with ADO's numbers:
// the one place where the ODBC engine maps errors.
//
// Warnings are kept as they are; each error record is classified by the
// server's dialect (DialectoOdbc::Clasificar): servers that report real
// SQLSTATEs are classified by SQLSTATE here (NumeroPorSqlState) and keep their
// native code (2627, 547, 8152 pass through), the others map their own states
// or messages to SQL Server's.

#include <string_view>
#include <vector>

#include "db/ado/Ado.h"
#include "db/ado/Motor.h"
#include "db/odbc/DiagnosticoOdbc.h"

namespace holdara {

namespace CodigoErrorOdbc {
constexpr int32_t ConversionFallida = -2147217913;  // 80040E07, value cannot be converted
}  // namespace CodigoErrorOdbc

class DialectoOdbc;

class ClasificadorErroresOdbc {
public:
    // One record on its own: ADO number, SQLSTATE, native code and a description
    // without the drivers' "[vendor][component]" prefixes.
    static ErrorProveedor Clasificar(const DiagnosticoOdbc& diagnostico, const DialectoOdbc& dialecto,
                                     std::string_view fuente);
    static ErrorProveedor Clasificar(const DiagnosticoOdbc& diagnostico, Dialecto dialecto, std::string_view fuente);

    // A failed call: every record goes into the list (order kept), each with the
    // number of the first record that is an error (not a 01xxx warning). While
    // connecting that number is always -2147467259, as ADO's providers report a
    // failed open.
    static ErrorMotor Fallo(const std::vector<DiagnosticoOdbc>& diagnosticos, const DialectoOdbc& dialecto,
                            bool alConectar, std::string_view fuente);
    static ErrorMotor Fallo(const std::vector<DiagnosticoOdbc>& diagnosticos, Dialecto dialecto, bool alConectar,
                            std::string_view fuente);

    // Records left by a call that succeeded.
    static std::vector<ErrorProveedor> Avisos(const std::vector<DiagnosticoOdbc>& diagnosticos,
                                              const DialectoOdbc& dialecto, std::string_view fuente);
    static std::vector<ErrorProveedor> Avisos(const std::vector<DiagnosticoOdbc>& diagnosticos, Dialecto dialecto,
                                              std::string_view fuente);

    // The record with its state, native code, clean description and source; no number yet.
    static ErrorProveedor Registro(const DiagnosticoOdbc& diagnostico, std::string_view fuente);
    // ADO's number for an ISO or ODBC SQLSTATE.
    static int32_t NumeroPorSqlState(std::string_view estado, int32_t nativo);

    static std::string LimpiarMensaje(std::string_view mensaje);
    static bool EsAviso(std::string_view sqlState) { return sqlState.substr(0, 2) == "01"; }
};

}  // namespace holdara
