#include "db/postgres/DialectoOdbcPostgres.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "db/ado/Ado.h"
#include "db/ado/ConversionValor.h"
#include "db/odbc/ClasificadorErroresOdbc.h"
#include "db/odbc/MotorOdbc.h"
#include "db/sql/TextoSinCaso.h"
#include "db/sqlite/TiposSqlite.h"

namespace holdara {

namespace {

bool Empieza(std::string_view s, std::string_view prefijo) { return s.substr(0, prefijo.size()) == prefijo; }

std::string TextoDe(const Valor& v) {
    if (auto s = std::get_if<std::string>(&v)) return *s;
    return ValorATexto(v);
}

// The object a PostgreSQL message names in double quotes ("relation \"x\" does not exist").
std::string Citado(std::string_view m) {
    size_t a = m.find('"');
    if (a == std::string_view::npos) return std::string(m);
    size_t b = m.find('"', a + 1);
    return std::string(m.substr(a + 1, b == std::string_view::npos ? std::string_view::npos : b - a - 1));
}

// Whether a state is one the server raised for a statement (not the driver's or
// the link's, whose later lines say what happened to the connection).
bool EsDelServidor(const std::string& estado) { return !Empieza(estado, "08") && !Empieza(estado, "HY"); }

}  // namespace

// PostgreSQL's own SQLSTATEs (psqlODBC hands them on) as SQL Server reports
// the same failure: its native number, ADO number and wording, so that the
// suite's handlers (duplicate key 2627, conflict 547, too long 8152, the
// lost-connection loop, time-outs, permission denied) work unchanged.
ErrorProveedor DialectoOdbcPostgres::Clasificar(const DiagnosticoOdbc& d, std::string_view fuente) const {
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
        bool primaria = textosql::Contiene(m, "_pkey\"");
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
    if ((s == "22P02" || s == "22018") && textosql::Contiene(m, "type numeric"))
        return e(CodigoAdo::ValorNoConvertible, "22018", 8114, "Error converting data type varchar to numeric.");
    if (s == "22P02" || s == "22018")
        return e(CodigoAdo::ValorNoConvertible, "22018", 245, "Conversion failed (" + m + ").");
    if (s == "22007" || s == "22008")
        return e(CodigoAdo::ValorNoConvertible, "22007", 241,
                 "Conversion failed when converting date and/or time from character string (" + m + ").");
    if (s == "42501") return e(CodigoAdo::PermisoDenegado, "42000", 229, "Permission denied: " + m);
    if (s == "57014") return e(CodigoAdo::TiempoAgotado, "HYT00", 0, "Query timeout expired");
    if (s == "55P03") return e(CodigoAdo::TiempoAgotado, "HYT00", 1222, "Lock request time out period exceeded (" + m + ").");
    // A serialization failure ends the transaction as a deadlock victim's does.
    if (s == "40P01" || s == "40001")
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
    ErrorProveedor r = e(ClasificadorErroresOdbc::NumeroPorSqlState(s, d.ErrorNativo), s.c_str(), 0, m);
    return r;
}


std::string DialectoOdbcPostgres::Minusculas(std::string s) {
    for (auto& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

namespace {

std::string Milisegundos(int segundos) { return std::to_string(std::min<int64_t>(int64_t{segundos} * 1000, INT32_MAX)); }

}  // namespace

void DialectoOdbcPostgres::Preparar(MotorOdbc& motor, const DescripcionConexion& descripcion) {
    (void)descripcion;
    esquema_.clear();
    declarados_.clear();
    // The session's schema and its time-out in one round trip.
    const int espera = motor.TiempoEspera();
    ResultadoEjecucion r = motor.EjecutarDirecto(
        "SELECT current_schema(), set_config('statement_timeout', '" + Milisegundos(espera) + "', false)", {});
    if (r.Filas && r.Filas->NumFilas() == 1) esquema_ = TextoDe(r.Filas->En(0, 0));
    esperaAplicada_ = espera;
    esperaEnTransaccion_ = false;
}

void DialectoOdbcPostgres::AplicarEspera(MotorOdbc& motor) {
    const int espera = motor.TiempoEspera();
    if (espera == esperaAplicada_) return;
    motor.EjecutarDirecto("SET statement_timeout = " + Milisegundos(espera), {});
    esperaAplicada_ = espera;
    esperaEnTransaccion_ = esperaEnTransaccion_ || motor.EnTransaccion();
}

ResultadoEjecucion DialectoOdbcPostgres::Ejecutar(MotorOdbc& motor, const std::string& sentencia,
                                                  std::span<const Valor> parametros) {
    AplicarEspera(motor);
    return motor.EjecutarDirecto(sentencia, parametros);
}

void DialectoOdbcPostgres::SeguirTransaccion(MotorOdbc& motor, const std::string& sentencia) {
    DialectoOdbc::SeguirTransaccion(motor, sentencia);
    // A rollback to a savepoint takes back a setting made after it too.
    if (esperaEnTransaccion_ && textosql::Contiene(sentencia, "ROLLBACK")) esperaAplicada_ = -1;
    if (!motor.EnTransaccion() && esperaAplicada_ >= 0) esperaEnTransaccion_ = false;
}

void DialectoOdbcPostgres::Deshecha() {
    if (esperaEnTransaccion_) esperaAplicada_ = -1;
    esperaEnTransaccion_ = false;
}

std::string DialectoOdbcPostgres::Declarado(MotorOdbc& motor, const std::string& tabla, const std::string& columna) {
    if (tabla.empty() || columna.empty()) return {};
    std::string clave = Minusculas(tabla);
    if (clave.rfind("pg_", 0) == 0) return {};  // the system catalogue (and this lookup's own rows)
    auto it = declarados_.find(clave);
    if (it == declarados_.end()) {
        std::map<std::string, std::string> columnas;
        try {
            Valor nombre = Minusculas(tabla);
            ResultadoEjecucion r = motor.EjecutarDirecto(
                "SELECT a.attname, col_description(a.attrelid, a.attnum) FROM pg_attribute a "
                "JOIN pg_class c ON c.oid = a.attrelid JOIN pg_namespace n ON n.oid = c.relnamespace "
                "WHERE n.nspname = current_schema() AND c.relname = ? AND a.attnum > 0 AND NOT a.attisdropped",
                std::span<const Valor>(&nombre, 1));
            for (size_t i = 0; r.Filas && i < r.Filas->NumFilas(); ++i)
                columnas[Minusculas(TextoDe(r.Filas->En(i, 0)))] = TextoDe(r.Filas->En(i, 1));
        } catch (const ErrorMotor&) {
            // Unknown: the driver's own description is used.
        }
        it = declarados_.emplace(clave, std::move(columnas)).first;
    }
    auto c = it->second.find(Minusculas(columna));
    return c == it->second.end() ? std::string() : c->second;
}

void DialectoOdbcPostgres::AjustarResultado(MotorOdbc& motor, ResultadoConsulta& r, const std::vector<char>& conocido) {
    (void)conocido;
    // Result columns of tables made by the layer read with their declared types
    // (bit as Boolean, money as Currency, lengths as declared) and names.
    for (size_t c = 0; c < r.Columnas.size(); ++c) {
        auto& col = r.Columnas[c];
        std::string declarado = Declarado(motor, col.Tabla, col.ColumnaBase);
        std::string tipo = declarado.substr(0, declarado.find('|'));
        if (tipo.empty()) continue;
        TipoDeclarado td = TiposSqlite::Interpretar(tipo);
        if (!td.Conocido) continue;
        col.Tipo = td.TipoAdo;
        col.TamanoDefinido = td.TamanoDefinido;
        if (col.Tipo != adBoolean && col.Tipo != adCurrency) continue;
        for (size_t f = 0; f < r.NumFilas(); ++f) {
            const Valor v = r.En(f, c);
            if (col.Tipo == adBoolean) {
                if (auto n = std::get_if<int64_t>(&v)) r.Fijar(f, c, Valor(*n != 0));
            } else if (std::holds_alternative<Moneda>(v) || EsNulo(v)) {
                // exact already
            } else {
                // A double here gave back every digit of the server's text (the
                // engine keeps the text otherwise): its exact value is the number.
                r.Fijar(f, c, ConversionValor::ATipo(v, adCurrency, col.Nombre));
            }
        }
    }
}

void DialectoOdbcPostgres::AjustarTablas(MotorOdbc& motor, std::vector<TablaCatalogo>& tablas) {
    // The names as declared, which the layer keeps as the tables' comments.
    std::map<std::string, std::string> declarados;
    ResultadoEjecucion r = motor.EjecutarDirecto(
        "SELECT c.relname, obj_description(c.oid, 'pg_class') FROM pg_class c "
        "JOIN pg_namespace n ON n.oid = c.relnamespace WHERE n.nspname = current_schema() "
        "AND c.relkind IN ('r', 'v', 'p')",
        {});
    for (size_t i = 0; r.Filas && i < r.Filas->NumFilas(); ++i) {
        std::string d = TextoDe(r.Filas->En(i, 1));
        if (!d.empty() && Minusculas(d) == TextoDe(r.Filas->En(i, 0))) declarados[Minusculas(d)] = d;
    }
    for (auto& t : tablas)
        if (auto it = declarados.find(t.Nombre); it != declarados.end()) t.Nombre = it->second;
}

bool DialectoOdbcPostgres::DescribirColumnaCatalogo(MotorOdbc& motor, const std::string& tabla,
                                                    const std::string& nombreTipo, ColumnaCatalogo& c) {
    (void)nombreTipo;
    // The Transact-SQL declaration the layer kept, and the name as declared.
    std::string d = Declarado(motor, c.Tabla, c.Nombre);
    if (d.empty()) return false;
    TipoDeclarado t = TiposSqlite::Interpretar(d.substr(0, d.find('|')));
    if (!t.Conocido) return false;
    if (d.find('|') != std::string::npos) c.Nombre = d.substr(d.find('|') + 1);
    c.Tabla = tabla;
    c.Tipo = t.TipoEsquema;
    c.LongitudMaxima = t.Longitud;
    c.Precision = t.Precision;
    c.Escala = t.Escala;
    return true;
}

std::string DialectoOdbcPostgres::NombreColumna(MotorOdbc& motor, const std::string& tabla, std::string columna) {
    std::string d = Declarado(motor, tabla, columna);
    if (d.find('|') != std::string::npos) columna = d.substr(d.find('|') + 1);
    return columna;
}

}  // namespace holdara
