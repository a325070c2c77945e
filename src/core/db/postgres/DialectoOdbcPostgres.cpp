#include "db/postgres/DialectoOdbcPostgres.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "db/ado/Ado.h"
#include "db/ado/ConversionValor.h"
#include "db/odbc/CadenaOdbc.h"
#include "db/odbc/ClasificadorErroresOdbc.h"
#include "db/odbc/MotorOdbc.h"
#include "db/postgres/ComunPostgres.h"
#include "db/sql/TextoSinCaso.h"
#include "db/sqlite/TiposSqlite.h"

namespace holdara {

namespace {

bool Empieza(std::string_view s, std::string_view prefijo) { return s.substr(0, prefijo.size()) == prefijo; }

std::string TextoDe(const Valor& v) {
    if (auto s = std::get_if<std::string>(&v)) return *s;
    return ValorATexto(v);
}

// Whether a state is one the server raised for a statement (not the driver's or
// the link's, whose later lines say what happened to the connection).
bool EsDelServidor(const std::string& estado) { return !Empieza(estado, "08") && !Empieza(estado, "HY"); }

}  // namespace

// PostgreSQL's own SQLSTATEs (psqlODBC hands them on), read as the libpq
// engine reads them once the driver's wrapping is taken off the message.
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
    return ComunPostgres::ClasificarError(s, m, d.ErrorNativo, fuente);
}

std::string DialectoOdbcPostgres::Minusculas(std::string s) {
    for (auto& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

namespace {

std::string Milisegundos(int segundos) { return std::to_string(std::min<int64_t>(int64_t{segundos} * 1000, INT32_MAX)); }

}  // namespace

void DialectoOdbcPostgres::PrepararCadena(std::string& cadena) const {
    // Said in the string, whatever a data source or the driver's defaults
    // would give (protocol 7.4, the only one the driver speaks; level 2). The
    // layer's strings for PostgreSQL (CadenaOdbc::ParaPostgres) name no level.
    for (const auto& [k, v] : CadenaOdbc::Analizar(cadena))
        if (textosql::IgualesSinCaso(k, "Protocol") || textosql::IgualesSinCaso(k, "A1")) return;
    if (!cadena.empty() && cadena.back() != ';') cadena += ';';
    cadena += "Protocol=7.4-2;";
}

bool DialectoOdbcPostgres::DeshaceSoloLaSentencia(const std::string& sentencia) const {
    return !ComunPostgres::DeTransaccion(sentencia);
}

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

std::optional<DescripcionConexion> DialectoOdbcPostgres::OtraBase(MotorOdbc& motor, const std::string& nombre) {
    if (textosql::IgualesSinCaso(nombre, motor.BaseDatosPredeterminada())) return std::nullopt;
    if (motor.EnTransaccion())
        throw ErrorMotor(CodigoError::OperacionNoPermitida, "Operation is not allowed in this context.", motor.Fuente());
    const Valor nombres[] = {Valor(nombre), Valor(nombre)};
    ResultadoEjecucion r = motor.EjecutarDirecto(ComunPostgres::ConsultaBase, nombres);
    if (!r.Filas || r.Filas->NumFilas() == 0) throw ComunPostgres::BaseInexistente(nombre, motor.Fuente());
    DescripcionConexion d = motor.Descripcion();
    d.CadenaOdbc = ComunPostgres::CadenaEnBase(d.CadenaOdbc, TextoDe(r.Filas->En(0, 0)));
    d.BaseDatos = nombre;
    d.TiempoEsperaComando = motor.TiempoEspera();
    // Tried before the session it replaces ends: a failure leaves that one as it was.
    MotorOdbc otro;
    otro.Abrir(d);
    otro.Cerrar();
    return d;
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
            ResultadoEjecucion r =
                motor.EjecutarDirecto(ComunPostgres::ConsultaColumnas, std::span<const Valor>(&nombre, 1));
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
    for (size_t c = 0; c < r.Columnas.size(); ++c)
        ComunPostgres::AplicarDeclaracion(r, c, Declarado(motor, r.Columnas[c].Tabla, r.Columnas[c].ColumnaBase));
}

void DialectoOdbcPostgres::AjustarTablas(MotorOdbc& motor, std::vector<TablaCatalogo>& tablas) {
    // The names as declared, which the layer keeps as the tables' comments.
    std::map<std::string, std::string> declarados;
    ResultadoEjecucion r = motor.EjecutarDirecto(ComunPostgres::ConsultaTablas, {});
    for (size_t i = 0; r.Filas && i < r.Filas->NumFilas(); ++i) {
        std::string nombre = TextoDe(r.Filas->En(i, 0));
        declarados[nombre] = ComunPostgres::NombreDeclarado(nombre, TextoDe(r.Filas->En(i, 1)));
    }
    for (auto& t : tablas)
        if (auto it = declarados.find(t.Nombre); it != declarados.end()) t.Nombre = it->second;
}

bool DialectoOdbcPostgres::DescribirColumnaCatalogo(MotorOdbc& motor, const std::string& tabla,
                                                    const std::string& nombreTipo, ColumnaCatalogo& c) {
    (void)nombreTipo;
    // The Transact-SQL declaration the layer kept, and the name as declared.
    if (!ComunPostgres::DescribirDeclarada(Declarado(motor, c.Tabla, c.Nombre), c)) return false;
    c.Tabla = tabla;
    return true;
}

std::string DialectoOdbcPostgres::NombreColumna(MotorOdbc& motor, const std::string& tabla, std::string columna) {
    return ComunPostgres::NombreDeDeclaracion(Declarado(motor, tabla, columna), std::move(columna));
}

std::optional<std::vector<IndiceCatalogo>> DialectoOdbcPostgres::Indices(MotorOdbc& motor, const std::string& tabla) {
    // The libpq engine's reading: the driver's SQLStatistics does not tell an
    // expression or a partial index from a plain one.
    Valor nombre = Minusculas(tabla);
    ResultadoEjecucion r = motor.EjecutarDirecto(ComunPostgres::ConsultaIndices, std::span<const Valor>(&nombre, 1));
    if (!r.Filas) return std::vector<IndiceCatalogo>{};
    return ComunPostgres::Indices(tabla, *r.Filas, [&](const std::string& columna) {
        return ComunPostgres::NombreDeDeclaracion(Declarado(motor, tabla, columna), columna);
    });
}

}  // namespace holdara
