#include "db/odbc/ClasificadorErroresOdbc.h"

#include <algorithm>
#include <cctype>

#include "db/ado/Ado.h"
#include "db/sqlite/MotorSqlite.h"

namespace holdara {

namespace {

bool Contiene(std::string_view texto, std::string_view buscado) {
    auto it = std::search(texto.begin(), texto.end(), buscado.begin(), buscado.end(), [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
    });
    return it != texto.end();
}

bool Empieza(std::string_view s, std::string_view prefijo) { return s.substr(0, prefijo.size()) == prefijo; }

// The text after "prefix" in SQLite's messages ("no such table: X").
std::string Detalle(std::string_view m, std::string_view prefijo) {
    size_t p = m.find(prefijo);
    return std::string(p == std::string_view::npos ? m : m.substr(p + prefijo.size()));
}

// What the SQLite ODBC driver reports (SQLite's message and basic code), as the
// native engine reports the same SQLite error: the same numbers, states, native
// codes and wording, so that a test body gets one answer on both paths.
ErrorProveedor ClasificarSqlite(const DiagnosticoOdbc& d, std::string_view fuente) {
    const std::string m = ClasificadorErroresOdbc::LimpiarMensaje(d.Mensaje);
    const int codigo = d.ErrorNativo;
    auto e = [&](int32_t numero, const char* estado, int32_t nativo, std::string texto) {
        return ErrorProveedor{numero, estado, nativo, std::move(texto), std::string(fuente)};
    };
    auto tiene = [&](std::string_view t) { return Contiene(m, t); };
    if (tiene("PRIMARY KEY constraint failed"))
        return e(CodigoError::IntegridadViolada, "23000", 2627,
                 "Violation of PRIMARY KEY constraint. Cannot insert duplicate key (" + m + ").");
    if (tiene("UNIQUE constraint failed") || tiene("is not unique") || tiene("are not unique"))
        return e(CodigoError::IntegridadViolada, "23000", 2627,
                 "Violation of UNIQUE KEY constraint. Cannot insert duplicate key (" + m + ").");
    if (tiene("FOREIGN KEY constraint failed"))
        return e(CodigoError::IntegridadViolada, "23000", 547,
                 "The statement conflicted with a FOREIGN KEY constraint (" + m + ").");
    if (tiene("CHECK constraint failed"))
        return e(CodigoError::IntegridadViolada, "23000", 547,
                 "The statement conflicted with a CHECK constraint (" + m + ").");
    if (tiene("NOT NULL constraint failed"))
        return e(CodigoError::IntegridadViolada, "23000", 515,
                 "Cannot insert the value NULL into column " + Detalle(m, "failed: ") +
                     "; column does not allow nulls.");
    if (m == "String or binary data would be truncated.")  // the length triggers' RAISE
        return e(CodigoAdo::DatosTruncados, "22001", 8152, m);
    if (codigo == 19) return e(CodigoError::IntegridadViolada, "23000", 547, m);
    if (codigo == 9 || tiene("interrupted")) return e(CodigoAdo::TiempoAgotado, "HYT00", 0, "Query timeout expired");
    if (codigo == 5 || codigo == 6 || tiene("database is locked") || tiene("table is locked"))
        return e(CodigoAdo::TiempoAgotado, "HYT00", CodigoNativo::EsperaBloqueo,
                 MotorSqlite::TextoBloqueada + (" (" + m + ")."));
    if (codigo == 8 || codigo == 23 || codigo == 3 || tiene("readonly database"))
        return e(CodigoAdo::PermisoDenegado, "42000", 229, MotorSqlite::TextoSoloLectura + (" (" + m + ")."));
    if (codigo == 13 || tiene("database or disk is full"))
        return e(CodigoError::ErrorEnComando, "HY000", CodigoNativo::SinEspacio,
                 MotorSqlite::TextoLlena + (" (" + m + ")."));
    switch (codigo) {
    case 7: case 10: case 11: case 14: case 15: case 21: case 26:
        // The file is gone or broken: as a lost server connection.
        return e(CodigoError::FalloNoEspecificado, "08S01", 0, "Communication link failure (" + m + ").");
    case 18: return e(CodigoAdo::DatosTruncados, "22001", 8152, m);
    default: break;
    }
    if (Empieza(m, "no such table: "))
        return e(CodigoError::TablaNoEncontrada, "42S02", 208, "Invalid object name '" + Detalle(m, "no such table: ") + "'.");
    if (Empieza(m, "no such view: "))
        return e(CodigoError::TablaNoEncontrada, "42S02", 208, "Invalid object name '" + Detalle(m, "no such view: ") + "'.");
    if (Empieza(m, "no such column: "))
        return e(CodigoError::ErrorEnComando, "42S22", 207, "Invalid column name '" + Detalle(m, "no such column: ") + "'.");
    if (tiene("syntax error") || tiene("incomplete input") || tiene("unrecognized token"))
        return e(CodigoError::ErrorEnComando, "42000", 102, "Incorrect syntax (" + m + ").");
    return e(CodigoError::ErrorEnComando, "42000", 0, m);
}

int32_t NumeroPorSqlState(std::string_view estado, int32_t nativo);

// The object a PostgreSQL message names in double quotes ("relation \"x\" does not exist").
std::string Citado(std::string_view m) {
    size_t a = m.find('"');
    if (a == std::string_view::npos) return std::string(m);
    size_t b = m.find('"', a + 1);
    return std::string(m.substr(a + 1, b == std::string_view::npos ? std::string_view::npos : b - a - 1));
}

// PostgreSQL's own SQLSTATEs (psqlODBC hands them on) as SQL Server reports
// the same failure: its native number, ADO number and wording, so that the
// suite's handlers (duplicate key 2627, conflict 547, too long 8152, the
// lost-connection loop, time-outs, permission denied) work unchanged.
// Whether a state is one the server raised for a statement (not the driver's or
// the link's, whose later lines say what happened to the connection).
bool EsDelServidor(const std::string& estado) { return !Empieza(estado, "08") && !Empieza(estado, "HY"); }

ErrorProveedor ClasificarPostgres(const DiagnosticoOdbc& d, std::string_view fuente) {
    const std::string& s = d.EstadoSql;
    std::string m = ClasificadorErroresOdbc::LimpiarMensaje(d.Mensaje);
    if (Empieza(m, "ERROR: ")) m.erase(0, 7);
    if (Empieza(m, "FATAL: ")) m.erase(0, 7);
    while (!m.empty() && m.front() == ' ') m.erase(0, 1);
    // The server's primary message only: its DETAIL lines and the driver's
    // "Error while executing the query" follow it.
    if (size_t fin = m.find('\n'); fin != std::string::npos && EsDelServidor(d.EstadoSql)) m.resize(fin);
    while (!m.empty() && (m.back() == ';' || m.back() == '\n' || m.back() == ' ')) m.pop_back();
    auto e = [&](int32_t numero, const char* estado, int32_t nativo, std::string texto) {
        return ErrorProveedor{numero, estado, nativo, std::move(texto), std::string(fuente)};
    };
    if (s == "23505") {
        bool primaria = Contiene(m, "_pkey\"");
        return e(CodigoError::IntegridadViolada, "23000", 2627,
                 std::string("Violation of ") + (primaria ? "PRIMARY KEY" : "UNIQUE KEY") +
                     " constraint. Cannot insert duplicate key (" + m + ").");
    }
    if (s == "23503")
        return e(CodigoError::IntegridadViolada, "23000", 547,
                 "The statement conflicted with a FOREIGN KEY constraint (" + m + ").");
    if (s == "23514")
        return e(CodigoError::IntegridadViolada, "23000", 547,
                 "The statement conflicted with a CHECK constraint (" + m + ").");
    if (s == "23502")
        return e(CodigoError::IntegridadViolada, "23000", 515,
                 "Cannot insert the value NULL into column '" + Citado(m) + "'; column does not allow nulls.");
    if (Empieza(s, "23")) return e(CodigoError::IntegridadViolada, "23000", 547, m);
    if (s == "22001") return e(CodigoAdo::DatosTruncados, "22001", 8152, "String or binary data would be truncated.");
    if (s == "22012") return e(CodigoError::ErrorEnComando, "22012", 8134, "Divide by zero error encountered.");
    if (s == "22003") return e(CodigoAdo::ValorNoConvertible, "22003", 8115, "Arithmetic overflow error (" + m + ").");
    if ((s == "22P02" || s == "22018") && Contiene(m, "type numeric"))
        return e(CodigoAdo::ValorNoConvertible, "22018", 8114, "Error converting data type varchar to numeric.");
    if (s == "22P02" || s == "22018")
        return e(CodigoAdo::ValorNoConvertible, "22018", 245, "Conversion failed (" + m + ").");
    if (s == "22007" || s == "22008")
        return e(CodigoAdo::ValorNoConvertible, "22007", 241,
                 "Conversion failed when converting date and/or time from character string (" + m + ").");
    if (s == "42501") return e(CodigoAdo::PermisoDenegado, "42000", 229, "Permission denied: " + m);
    if (s == "57014") return e(CodigoAdo::TiempoAgotado, "HYT00", 0, "Query timeout expired");
    if (s == "55P03") return e(CodigoAdo::TiempoAgotado, "HYT00", 1222, "Lock request time out period exceeded (" + m + ").");
    if (s == "40P01")
        return e(CodigoError::FalloNoEspecificado, "40001", 1205,
                 "Transaction was deadlocked on lock resources with another process and has been chosen as the "
                 "deadlock victim (" + m + ").");
    // An ended session (administrator, shutdown, crash) or a broken link: the
    // lost-connection path, as SQL Server's dropped link.
    if (Empieza(s, "08") || Empieza(s, "57P") || s == "HYT01")
        return e(CodigoError::FalloNoEspecificado, "08S01", 0, "Communication link failure (" + m + ").");
    if (s == "42P01") return e(CodigoError::TablaNoEncontrada, "42S02", 208, "Invalid object name '" + Citado(m) + "'.");
    if (s == "42703") return e(CodigoError::ErrorEnComando, "42S22", 207, "Invalid column name '" + Citado(m) + "'.");
    if (s == "42P07") return e(CodigoError::ErrorEnComando, "42S01", 2714,
                               "There is already an object named '" + Citado(m) + "' in the database.");
    if (s == "42601") return e(CodigoError::ErrorEnComando, "42000", 102, "Incorrect syntax (" + m + ").");
    if (s == "42702") return e(CodigoError::ErrorEnComando, "42000", 209, "Ambiguous column name '" + Citado(m) + "'.");
    if (s == "42803")
        return e(CodigoError::ErrorEnComando, "42000", 8120,
                 "Column is invalid in the select list because it is not contained in either an aggregate function "
                 "or the GROUP BY clause (" + m + ").");
    ErrorProveedor r = e(NumeroPorSqlState(s, d.ErrorNativo), s.c_str(), 0, m);
    return r;
}

// A permission denied, which SQL Server reports with SQLSTATE 42000 as it does
// syntax errors: its native number tells them apart. Oracle says so with
// ORA-01031; the ISO state 42501 says so on any server.
bool EsPermisoDenegado(std::string_view estado, int32_t nativo, Dialecto dialecto) {
    if (estado == "42501") return true;
    if (dialecto == Dialecto::Oracle) return nativo == 1031;  // insufficient privileges
    if (dialecto != Dialecto::SqlServer) return false;
    switch (nativo) {
        case 229:    // The %ls permission was denied on the object
        case 230:    // The %ls permission was denied on the column
        case 262:    // %ls permission denied in database
        case 297:    // The user does not have permission to perform this action
        case 300:    // %ls permission was denied on object, database
        case 916:    // The server principal is not able to access the database under the current security context
        case 1088:   // Cannot find the object because it does not exist or you do not have permissions
        case 2571:   // User does not have permission to use DBCC
        case 8189:   // You do not have permission to run
        case 15151:  // Cannot find or alter the object, because it does not exist or you do not have permission
        case 15247:  // User does not have permission to perform this action
            return true;
        default: return false;
    }
}

int32_t NumeroPorSqlState(std::string_view estado, int32_t nativo) {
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
    if (dialecto == Dialecto::Sqlite && (d.EstadoSql == "HY000" || d.EstadoSql == "S1000"))
        return ClasificarSqlite(d, fuente);
    if (dialecto == Dialecto::Postgres) return ClasificarPostgres(d, fuente);
    e.Number = EsPermisoDenegado(d.EstadoSql, d.ErrorNativo, dialecto) ? CodigoAdo::PermisoDenegado
                                                                         : NumeroPorSqlState(d.EstadoSql, d.ErrorNativo);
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
