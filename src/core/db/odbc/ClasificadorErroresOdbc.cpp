#include "db/odbc/ClasificadorErroresOdbc.h"

#include <algorithm>
#include <cctype>

namespace holdara {

namespace {

bool Contiene(std::string_view texto, std::string_view buscado) {
    auto it = std::search(texto.begin(), texto.end(), buscado.begin(), buscado.end(), [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
    });
    return it != texto.end();
}

bool Empieza(std::string_view s, std::string_view prefijo) { return s.substr(0, prefijo.size()) == prefijo; }

// What the SQLite ODBC driver's message stands for, in SQL Server's terms.
struct ReglaSqlite {
    std::string_view Texto;
    int32_t Numero;
    const char* SqlState;
    int32_t Nativo;
};

constexpr ReglaSqlite kReglasSqlite[] = {
    {"UNIQUE constraint failed", CodigoError::IntegridadViolada, "23000", 2627},
    {"PRIMARY KEY constraint failed", CodigoError::IntegridadViolada, "23000", 2627},
    {"is not unique", CodigoError::IntegridadViolada, "23000", 2627},
    {"are not unique", CodigoError::IntegridadViolada, "23000", 2627},
    {"FOREIGN KEY constraint failed", CodigoError::IntegridadViolada, "23000", 547},
    {"CHECK constraint failed", CodigoError::IntegridadViolada, "23000", 547},
    {"NOT NULL constraint failed", CodigoError::IntegridadViolada, "23000", 515},
    {"may not be NULL", CodigoError::IntegridadViolada, "23000", 515},
    {"no such table", CodigoError::TablaNoEncontrada, "42S02", 208},
    {"no such view", CodigoError::TablaNoEncontrada, "42S02", 208},
    {"no such column", CodigoError::ErrorEnComando, "42S22", 207},
    {"already exists", CodigoError::ErrorEnComando, "42S01", 2714},
    {"syntax error", CodigoError::ErrorEnComando, "42000", 102},
    {"unrecognized token", CodigoError::ErrorEnComando, "42000", 102},
    {"incomplete input", CodigoError::ErrorEnComando, "42000", 102},
    {"no such function", CodigoError::ErrorEnComando, "42000", 195},
    {"database is locked", CodigoErrorOdbc::TiempoAgotado, "HYT00", 0},
    {"database table is locked", CodigoErrorOdbc::TiempoAgotado, "HYT00", 0},
    {"interrupted", CodigoErrorOdbc::TiempoAgotado, "HYT00", 0},
    {"string or blob too big", CodigoErrorOdbc::DatoDesbordado, "22001", 8152},
    {"String or binary data would be truncated", CodigoErrorOdbc::DatoDesbordado, "22001", 8152},
};

int32_t NumeroPorSqlState(std::string_view estado, int32_t nativo) {
    if (Empieza(estado, "08")) return CodigoError::FalloNoEspecificado;     // lost or refused connection
    if (Empieza(estado, "23")) return CodigoError::IntegridadViolada;
    if (estado == "42S02" || estado == "S0002") return CodigoError::TablaNoEncontrada;
    if (estado == "HYT00" || estado == "HYT01" || estado == "S1T00") return CodigoErrorOdbc::TiempoAgotado;
    if (estado == "22001" || estado == "22003") return CodigoErrorOdbc::DatoDesbordado;
    if (estado == "22005" || estado == "22007" || estado == "22008" || estado == "22018")
        return CodigoErrorOdbc::ConversionFallida;
    if (Empieza(estado, "42") || Empieza(estado, "37") || Empieza(estado, "S0")) return CodigoError::ErrorEnComando;
    if (Empieza(estado, "HY") || Empieza(estado, "IM") || Empieza(estado, "28") || Empieza(estado, "40") ||
        Empieza(estado, "S1"))
        return CodigoError::FalloNoEspecificado;
    // Anything else the server itself raised is an error in the command.
    return nativo != 0 ? CodigoError::ErrorEnComando : CodigoError::FalloNoEspecificado;
}

}  // namespace

std::string ClasificadorErroresOdbc::LimpiarMensaje(std::string_view mensaje) {
    // Drivers put "[vendor][component][data source]" in front of the server's text.
    while (!mensaje.empty() && mensaje.front() == '[') {
        size_t cierre = mensaje.find(']');
        if (cierre == std::string_view::npos) break;
        mensaje.remove_prefix(cierre + 1);
    }
    // The SQLite driver appends " (code)".
    if (!mensaje.empty() && mensaje.back() == ')') {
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

ErrorProveedor ClasificadorErroresOdbc::Clasificar(const DiagnosticoOdbc& d, Dialecto dialecto,
                                                   std::string_view fuente) {
    ErrorProveedor e;
    e.SQLState = d.EstadoSql;
    e.NativeError = d.ErrorNativo;
    e.Description = LimpiarMensaje(d.Mensaje);
    e.Source = std::string(fuente);
    if (EsAviso(d.EstadoSql)) {
        e.Number = 0;
        return e;
    }
    if (dialecto == Dialecto::Sqlite && (d.EstadoSql == "HY000" || d.EstadoSql == "S1000")) {
        for (const auto& regla : kReglasSqlite) {
            if (Contiene(d.Mensaje, regla.Texto)) {
                e.Number = regla.Numero;
                e.SQLState = regla.SqlState;
                e.NativeError = regla.Nativo;
                return e;
            }
        }
        // SQLITE_ERROR (1) is a fault in the statement; other codes are the file's or the engine's.
        e.Number = d.ErrorNativo == 1 ? CodigoError::ErrorEnComando : CodigoError::FalloNoEspecificado;
        return e;
    }
    e.Number = NumeroPorSqlState(d.EstadoSql, d.ErrorNativo);
    return e;
}

ErrorMotor ClasificadorErroresOdbc::Fallo(const std::vector<DiagnosticoOdbc>& diagnosticos, Dialecto dialecto,
                                          bool alConectar, std::string_view fuente) {
    std::vector<ErrorProveedor> lista;
    lista.reserve(diagnosticos.size());
    int32_t numero = 0;
    for (const auto& d : diagnosticos) {
        lista.push_back(Clasificar(d, dialecto, fuente));
        if (numero == 0 && !EsAviso(d.EstadoSql)) numero = lista.back().Number;
    }
    if (lista.empty())
        lista.push_back({CodigoError::FalloNoEspecificado, "HY000", 0, "Unspecified ODBC error", std::string(fuente)});
    if (alConectar || numero == 0) numero = CodigoError::FalloNoEspecificado;
    for (auto& e : lista) e.Number = numero;
    return ErrorMotor(std::move(lista));
}

std::vector<ErrorProveedor> ClasificadorErroresOdbc::Avisos(const std::vector<DiagnosticoOdbc>& diagnosticos,
                                                            Dialecto dialecto, std::string_view fuente) {
    std::vector<ErrorProveedor> lista;
    lista.reserve(diagnosticos.size());
    for (const auto& d : diagnosticos) lista.push_back(Clasificar(d, dialecto, fuente));
    return lista;
}

}  // namespace holdara
