/*
 * Maps ODBC diagnostic records onto ADO error numbers. Clasificar keeps warnings (01xxx) with
 * number 0 and hands every other record to the dialect, whose default uses NumeroPorSqlState.
 * Fallo classifies the list of a failed call and stamps one number on every entry; Avisos
 * classifies each record of a call that succeeded. The overloads taking a Dialecto build a
 * DialectoOdbc through Crear for that one call. Registro fills the fields every path shares, with
 * a description cleaned by LimpiarMensaje.
 */
#include "db/odbc/ClasificadorErroresOdbc.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "db/ado/Ado.h"
#include "db/odbc/DialectoOdbc.h"

namespace holdara {

namespace {

// substr clamps to the string's size, so a state shorter than the prefix simply does not match.
bool Empieza(std::string_view s, std::string_view prefijo) { return s.substr(0, prefijo.size()) == prefijo; }

}  // namespace

// Order matters: exact states come before the class prefixes that hold them, so 42S02 gives
// TablaNoEncontrada before the 42 class would give ErrorEnComando. An unlisted state such as 22012
// falls through every test: with native 8134 it becomes ErrorEnComando, with native 0
// FalloNoEspecificado.
int32_t ClasificadorErroresOdbc::NumeroPorSqlState(std::string_view estado, int32_t nativo) {
    if (Empieza(estado, "08")) return CodigoError::FalloNoEspecificado;     // lost or refused connection
    if (Empieza(estado, "23")) return CodigoError::IntegridadViolada;
    if (estado == "42S02" || estado == "S0002") return CodigoError::TablaNoEncontrada;
    if (estado == "HYT00" || estado == "HYT01" || estado == "S1T00") return CodigoAdo::TiempoAgotado;
    if (estado == "22001" || estado == "22003") return CodigoAdo::DatosTruncados;
    if (estado == "22005" || estado == "22007" || estado == "22008" || estado == "22018")
        return CodigoErrorOdbc::ConversionFallida;
    if (Empieza(estado, "42") || Empieza(estado, "37") || Empieza(estado, "S0")) return CodigoError::ErrorEnComando;
    if (Empieza(estado, "HY") || Empieza(estado, "IM") || Empieza(estado, "28") || Empieza(estado, "40") ||
        Empieza(estado, "S1"))
        return CodigoError::FalloNoEspecificado;
    // Anything else the server itself raised is an error in the command.
    return nativo != 0 ? CodigoError::ErrorEnComando : CodigoError::FalloNoEspecificado;
}

std::string ClasificadorErroresOdbc::LimpiarMensaje(std::string_view mensaje) {
    // Drivers put "[vendor][component][data source]" in front of the server's text.
    while (!mensaje.empty() && mensaje.front() == '[') {
        size_t cierre = mensaje.find(']');
        if (cierre == std::string_view::npos) break;
        mensaje.remove_prefix(cierre + 1);
    }
    // The SQLite driver appends " (code)".
    if (!mensaje.empty() && mensaje.back() == ')') {
        // Only a final " (...)" holding digits or '-' is cut. "no such table: t (1)" gives "no
        // such table: t", while "(see docs)" is kept. The length subtracts the two characters of "
        // (" and the closing ")".
        size_t abre = mensaje.rfind(" (");
        if (abre != std::string_view::npos) {
            std::string_view dentro = mensaje.substr(abre + 2, mensaje.size() - abre - 3);
            if (!dentro.empty() && std::all_of(dentro.begin(), dentro.end(), [](char c) {
                    return std::isdigit(static_cast<unsigned char>(c)) || c == '-';
                }))
                mensaje = mensaje.substr(0, abre);
        }
    }
    return std::string(mensaje);
}

ErrorProveedor ClasificadorErroresOdbc::Registro(const DiagnosticoOdbc& d, std::string_view fuente) {
    ErrorProveedor e;
    e.SQLState = d.EstadoSql;
    e.NativeError = d.ErrorNativo;
    e.Description = LimpiarMensaje(d.Mensaje);
    e.Source = std::string(fuente);
    return e;
}

ErrorProveedor ClasificadorErroresOdbc::Clasificar(const DiagnosticoOdbc& d, const DialectoOdbc& dialecto,
                                                   std::string_view fuente) {
    // Warnings bypass the dialect and keep number 0.
    if (EsAviso(d.EstadoSql)) {
        ErrorProveedor e = Registro(d, fuente);
        e.Number = 0;
        return e;
    }
    return dialecto.Clasificar(d, fuente);
}

ErrorProveedor ClasificadorErroresOdbc::Clasificar(const DiagnosticoOdbc& d, Dialecto dialecto,
                                                   std::string_view fuente) {
    // A temporary dialect is built for each call; Crear is given no driver name, so the kind
    // passed here decides it.
    return Clasificar(d, *DialectoOdbc::Crear(dialecto), fuente);
}

ErrorMotor ClasificadorErroresOdbc::Fallo(const std::vector<DiagnosticoOdbc>& diagnosticos, Dialecto dialecto,
                                          bool alConectar, std::string_view fuente) {
    return Fallo(diagnosticos, *DialectoOdbc::Crear(dialecto), alConectar, fuente);
}

ErrorMotor ClasificadorErroresOdbc::Fallo(const std::vector<DiagnosticoOdbc>& diagnosticos,
                                          const DialectoOdbc& dialecto, bool alConectar, std::string_view fuente) {
    std::vector<ErrorProveedor> lista;
    lista.reserve(diagnosticos.size());
    int32_t numero = 0;
    for (const auto& d : diagnosticos) {
        lista.push_back(Clasificar(d, dialecto, fuente));
        // Only the first record that is not a warning sets the number; warnings before it are
        // skipped.
        if (numero == 0 && !EsAviso(d.EstadoSql)) numero = lista.back().Number;
    }
    // With no records at all a generic HY000 entry is added, so the error is never empty.
    if (lista.empty())
        lista.push_back({CodigoError::FalloNoEspecificado, "HY000", 0, "Unspecified ODBC error", std::string(fuente)});
    // While connecting, the number is always FalloNoEspecificado, and a list of only warnings
    // falls back to it too. Outside connecting, records 01000 then 23000 give IntegridadViolada.
    if (alConectar || numero == 0) numero = CodigoError::FalloNoEspecificado;
    // Every entry, warnings included, ends up with the same number.
    for (auto& e : lista) e.Number = numero;
    return ErrorMotor(std::move(lista));
}

std::vector<ErrorProveedor> ClasificadorErroresOdbc::Avisos(const std::vector<DiagnosticoOdbc>& diagnosticos,
                                                            Dialecto dialecto, std::string_view fuente) {
    return Avisos(diagnosticos, *DialectoOdbc::Crear(dialecto), fuente);
}

std::vector<ErrorProveedor> ClasificadorErroresOdbc::Avisos(const std::vector<DiagnosticoOdbc>& diagnosticos,
                                                            const DialectoOdbc& dialecto, std::string_view fuente) {
    std::vector<ErrorProveedor> lista;
    lista.reserve(diagnosticos.size());
    // Unlike in Fallo, each entry keeps its own number: 0 for warnings, the dialect's number for
    // the others.
    for (const auto& d : diagnosticos) lista.push_back(Clasificar(d, dialecto, fuente));
    return lista;
}

}  // namespace holdara
