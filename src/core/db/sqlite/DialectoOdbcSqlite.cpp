#include "db/sqlite/DialectoOdbcSqlite.h"

#include "db/sqlite/EsquemaSqlite.h"

#include <sqlext.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <filesystem>
#include <optional>

#include <sqlite3.h>

#include "comun/Numeros.h"
#include "db/ado/Ado.h"
#include "db/ado/ConversionValor.h"
#include "db/odbc/CadenaOdbc.h"
#include "db/odbc/ClasificadorErroresOdbc.h"
#include "db/odbc/LectorSentencia.h"
#include "db/odbc/MotorOdbc.h"
#include "db/odbc/TiposOdbc.h"
#include "db/sql/TextoSinCaso.h"
#include "db/sqlite/DisparadoresLongitud.h"
#include "db/tsql/ErrorTsql.h"
#include "db/sqlite/MotorSqlite.h"
#include "db/sqlite/TiposSqlite.h"
#include "util/Archivos.h"

namespace holdara {

namespace {

constexpr int kTurnoEsperaMs = 250;  // one turn of the driver's wait for a lock

bool Empieza(std::string_view s, std::string_view prefijo) { return s.substr(0, prefijo.size()) == prefijo; }

std::string TextoDe(const Valor& v) {
    if (auto s = std::get_if<std::string>(&v)) return *s;
    return ValorATexto(v);
}

// The statements of an SQLite text, as SQLite itself splits them (a trigger
// body's ";" stays inside), each without the blanks and comments before it,
// and none made of blanks and comments only.
std::vector<std::string_view> DividirSqlite(std::string_view texto) {
    std::vector<std::string_view> partes;
    auto agregar = [&](std::string_view parte) {
        // Blank or comment only: nothing is left after skipping them.
        size_t i = 0;
        while (i < parte.size()) {
            if (std::isspace(static_cast<unsigned char>(parte[i])) || parte[i] == ';') {
                ++i;
            } else if (parte.compare(i, 2, "--") == 0) {
                size_t fin = parte.find('\n', i);
                i = fin == std::string_view::npos ? parte.size() : fin + 1;
            } else if (parte.compare(i, 2, "/*") == 0) {
                size_t fin = parte.find("*/", i + 2);
                i = fin == std::string_view::npos ? parte.size() : fin + 2;
            } else {
                // Leading comments left out: the driver reads a ";" in them as an end.
                partes.push_back(parte.substr(i));
                return;
            }
        }
    };
    size_t inicio = 0;
    for (size_t p = texto.find(';'); p != std::string_view::npos; p = texto.find(';', p + 1)) {
        std::string prefijo(texto.substr(inicio, p + 1 - inicio));
        if (sqlite3_complete(prefijo.c_str())) {
            agregar(texto.substr(inicio, p + 1 - inicio));
            inicio = p + 1;
        }
    }
    if (inicio < texto.size()) agregar(texto.substr(inicio));
    return partes;
}

// "?" markers of a statement, outside literals, quoted names and comments.
size_t ContarMarcadores(std::string_view s) {
    size_t n = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        if (c == '\'' || c == '"' || c == '`' || c == '[') {
            char cierra = c == '[' ? ']' : c;
            size_t fin = s.find(cierra, i + 1);
            i = fin == std::string_view::npos ? s.size() : fin;
        } else if (s.compare(i, 2, "--") == 0) {
            size_t fin = s.find('\n', i);
            i = fin == std::string_view::npos ? s.size() : fin;
        } else if (s.compare(i, 2, "/*") == 0) {
            size_t fin = s.find("*/", i + 2);
            i = fin == std::string_view::npos ? s.size() : fin + 1;
        } else if (c == '?') {
            ++n;
        }
    }
    return n;
}

// Which table of the main database a statement writes (INSERT, REPLACE,
// UPDATE) or alters (ALTER TABLE, DROP TABLE): what the native engine learns
// from SQLite's authorizer, which the ODBC driver does not offer.
struct Escritura {
    bool Escribe = false;
    bool Altera = false;
    std::string Tabla;
};

Escritura AnalizarEscritura(std::string_view sentencia) {
    LectorSentencia l(sentencia);
    Escritura e;
    std::string esquema;
    std::string w = l.Palabra();
    if (w == "INSERT" || w == "REPLACE") {
        std::string w2 = l.Palabra();
        if (w2 == "OR") {
            l.Palabra();
            w2 = l.Palabra();
        }
        if (w2 != "INTO") return e;
        e.Tabla = l.Nombre(esquema);
        e.Escribe = true;
    } else if (w == "UPDATE") {
        size_t p = l.Posicion();
        if (l.Palabra() == "OR") l.Palabra();
        else l.Volver(p);
        e.Tabla = l.Nombre(esquema);
        e.Escribe = true;
    } else if (w == "ALTER" || w == "DROP") {
        if (l.Palabra() != "TABLE") return e;
        size_t p = l.Posicion();
        if (l.Palabra() == "IF") l.Palabra();  // IF EXISTS
        else l.Volver(p);
        e.Tabla = l.Nombre(esquema);
        e.Altera = true;
    }
    if (!esquema.empty() && textosql::EnMayusculas(esquema) != "MAIN") return Escritura{};
    if (e.Tabla.empty() || textosql::EnMayusculas(e.Tabla).rfind("SQLITE_", 0) == 0) return Escritura{};
    return e;
}

// A value of an SQLite expression column, read as text: a number when it reads
// as one, text otherwise. SQLite writes a stored number without blanks, sign
// or leading zeros, so a text such as "0999" or " 500" was stored as text and
// stays text (MAX over a code column must give the code).
void AgregarSinTipo(ResultadoConsulta& r, std::string_view texto) {
    const size_t i = !texto.empty() && texto[0] == '-' ? 1 : 0;
    const bool ceroDelante = texto.size() > i + 1 && texto[i] == '0' && texto[i + 1] >= '0' && texto[i + 1] <= '9';
    if (texto.empty() || texto.front() == ' ' || texto.back() == ' ' || texto.front() == '+' || ceroDelante)
        return r.AgregarTexto(texto);
    if (auto n = TiposOdbc::EnteroDeTexto(texto))
        return std::to_string(*n) == texto ? r.AgregarEntero(*n) : r.AgregarTexto(texto);  // "-0" stays text
    // A double is taken only in the form SQLite writes one: a text such as
    // '12.30' or '1e5' is a text value (the driver no longer says which it was),
    // and the text of an exact number no double gives back stays as it is.
    std::optional<double> d;
    if (texto.find_first_of("eE") != std::string_view::npos) d = TiposOdbc::RealDeTexto(texto);
    else if (texto.find('.') != std::string_view::npos) d = ConversionValor::DobleExacto(texto);
    if (d && std::isfinite(*d)) {
        char escrito[64];
        sqlite3_snprintf(sizeof escrito, escrito, "%!.15g", *d);
        if (texto == escrito) return r.AgregarDoble(*d);
    }
    r.AgregarTexto(texto);
}

// SQLite keeps whatever was written, whatever the declared type: the driver's
// text is read back the way the native engine reads the stored value for that
// column type, and a value that does not fit stays as it is.
void AgregarSqlite(ResultadoConsulta& r, std::string_view t, int tipo, bool conocido) {
    if (!conocido) return AgregarSinTipo(r, t);
    switch (tipo) {
    case adSmallInt:
    case adInteger:
    case adTinyInt:
    case adUnsignedTinyInt:
    case adBigInt:
        if (auto n = TiposOdbc::EnteroDeTexto(t)) return r.AgregarEntero(*n);
        if (auto d = TiposOdbc::RealDeTexto(t))
            if (auto n = EnteroRedondeadoPar(*d)) return r.AgregarEntero(*n);
        break;
    case adBoolean:
        if (auto n = TiposOdbc::EnteroDeTexto(t)) return r.AgregarBooleano(*n != 0);
        if (auto d = TiposOdbc::RealDeTexto(t)) return r.AgregarBooleano(*d != 0.0);
        if (textosql::IgualesSinCaso(t, "TRUE")) return r.AgregarBooleano(true);
        if (textosql::IgualesSinCaso(t, "FALSE")) return r.AgregarBooleano(false);
        break;
    case adSingle:
    case adDouble:
        if (auto d = TiposOdbc::RealDeTexto(t)) return r.AgregarDoble(*d);
        break;
    case adNumeric:
    case adDecimal:
        // Exact columns keep the text of the number: every digit of it.
        if (TiposOdbc::RealDeTexto(t)) return r.Agregar(ConversionValor::DecimalDesdeTexto(t));
        break;
    case adCurrency:
        if (t.find_first_of("eE") != std::string_view::npos) {
            if (auto d = TiposOdbc::RealDeTexto(t)) {
                auto m = ConversionValor::MonedaDesdeDoble(*d);
                if (!m) ConversionValor::DesbordamientoMoneda();
                return r.AgregarMoneda(*m);
            }
        }
        if (auto m = ConversionValor::MonedaDesdeTexto(t)) return r.AgregarMoneda(*m);
        if (ConversionValor::EsTextoDecimal(t)) ConversionValor::DesbordamientoMoneda();
        break;
    case adDBDate:
    case adDBTime:
    case adDBTimeStamp:
    case adDate:
        if (auto f = ConversionValor::FechaDesdeTexto(t)) return r.AgregarFecha(*f);
        break;
    default:
        return r.AgregarTexto(t);
    }
    // Not of the column's type: as stored (a number stays a number).
    AgregarSinTipo(r, t);
}

// The text after "prefix" in SQLite's messages ("no such table: X").
std::string Detalle(std::string_view m, std::string_view prefijo) {
    size_t p = m.find(prefijo);
    return std::string(p == std::string_view::npos ? m : m.substr(p + prefijo.size()));
}

}  // namespace

ErrorProveedor DialectoOdbcSqlite::Clasificar(const DiagnosticoOdbc& d, std::string_view fuente) const {
    // The driver reports every error of SQLite's as HY000 with SQLite's basic
    // code: the message and that code decide, giving what the native engine
    // gives for the same SQLite error (number, SQLSTATE, native code, text),
    // so that a test body gets one answer on both paths.
    if (d.EstadoSql != "HY000" && d.EstadoSql != "S1000") return DialectoOdbc::Clasificar(d, fuente);
    const std::string m = ClasificadorErroresOdbc::LimpiarMensaje(d.Mensaje);
    const int codigo = d.ErrorNativo;
    auto e = [&](int32_t numero, const char* estado, int32_t nativo, std::string texto) {
        return ErrorProveedor{numero, estado, nativo, std::move(texto), std::string(fuente)};
    };
    auto tiene = [&](std::string_view t) { return textosql::Contiene(m, t); };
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
    // Nesting deeper than SQLite's parser takes: SQL Server's refusal of such a statement.
    if (tiene("parser stack overflow")) {
        const tsql::ErrorTsql d = tsql::ErrorTsql::DemasiadoAnidado();
        return e(CodigoError::ErrorEnComando, "42000", d.Nativo, d.Descripcion);
    }
    if (tiene("syntax error") || tiene("incomplete input") || tiene("unrecognized token"))
        return e(CodigoError::ErrorEnComando, "42000", 102, "Incorrect syntax (" + m + ").");
    return e(CodigoError::ErrorEnComando, "42000", 0, m);
}


void DialectoOdbcSqlite::PrepararCadena(std::string& cadena) const {
    bool driverSqlite = false, noCrear = false, espera = false;
    for (const auto& [k, v] : CadenaOdbc::Analizar(cadena)) {
        if (textosql::IgualesSinCaso(k, "Driver") && textosql::Contiene(v, "sqlite")) driverSqlite = true;
        if (textosql::IgualesSinCaso(k, "NoCreat")) noCrear = true;
        if (textosql::IgualesSinCaso(k, "Timeout")) espera = true;
    }
    // An engine never creates a missing database; the driver would.
    if (driverSqlite && !noCrear) {
        if (!cadena.empty() && cadena.back() != ';') cadena += ';';
        cadena += "NoCreat=1;";
    }
    // The driver waits for another program's lock as long as its Timeout=,
    // fixed at the connection: it waits in short turns, and the command
    // time-out, which may change, is kept by the engine (EjecutarEsperando).
    if (driverSqlite && !espera) {
        if (!cadena.empty() && cadena.back() != ';') cadena += ';';
        cadena += "Timeout=" + std::to_string(kTurnoEsperaMs) + ";";
    }
}

void DialectoOdbcSqlite::Preparar(MotorOdbc& motor, const DescripcionConexion& descripcion) {
    esperaEnCadena_ = false;
    for (const auto& [k, v] : CadenaOdbc::Analizar(descripcion.CadenaOdbc))
        if (textosql::IgualesSinCaso(k, "Timeout")) esperaEnCadena_ = true;
    vigiladas_.clear();
    // As the native engine: foreign keys enforced, busy wait as long as the
    // command time-out (unless the string's Timeout= says otherwise), and
    // a file that is not a database refused at once.
    EjecutarEsperando(motor, "PRAGMA foreign_keys = ON", {});
    // As on the native engine (MotorSqlite): an automatic index misses equal
    // texts of different lengths under the collation.
    EjecutarEsperando(motor, "PRAGMA automatic_index = OFF", {});
    if (!esperaEnCadena_) AplicarEspera(motor);
    EjecutarEsperando(motor, "SELECT count(*) FROM sqlite_schema", {});
}

void DialectoOdbcSqlite::AplicarEspera(MotorOdbc& motor) {
    // The driver ignores SQL_ATTR_QUERY_TIMEOUT; its only wait is the busy
    // wait, which is what the command time-out means for a file shared with others.
    const int tiempo = motor.TiempoEspera();
    int64_t ms = tiempo > 0 ? int64_t{tiempo} * 1000 : INT_MAX;
    motor.EjecutarDirecto("PRAGMA busy_timeout = " + std::to_string(std::min<int64_t>(ms, INT_MAX)), {});
}

std::string DialectoOdbcSqlite::NombreDeBase(const DescripcionConexion& descripcion) const {
    const std::string& b = descripcion.BaseDatos;
    const bool ruta = b.find('/') != std::string::npos || b.find('\\') != std::string::npos ||
                      (b.size() > 3 && textosql::IgualesSinCaso(b.substr(b.size() - 3), ".db"));
    return ruta ? std::filesystem::path(b).stem().string() : b;
}

std::optional<DescripcionConexion> DialectoOdbcSqlite::OtraBase(MotorOdbc& motor, const std::string& nombre) {
    if (textosql::IgualesSinCaso(nombre, motor.BaseDatosPredeterminada())) return std::nullopt;
    // Another file of the same folder, as the native engine does (USE).
    auto noExiste = [&] {
        return ErrorMotor(CodigoError::ErrorEnComando,
                          "Database '" + nombre + "' does not exist. Make sure that the name is entered correctly.",
                          motor.Fuente(), "42000", 911);
    };
    if (nombre.empty() || nombre.find('/') != std::string::npos || nombre.find('\\') != std::string::npos ||
        nombre.front() == '.' || nombre.find(';') != std::string::npos)
        throw noExiste();
    if (motor.EnTransaccion())
        throw ErrorMotor(CodigoError::OperacionNoPermitida, "Operation is not allowed in this context.", motor.Fuente());
    // The driver's string names the file as Database=path (it reads no braces).
    std::string cadena = motor.Descripcion().CadenaOdbc;
    std::string actual;
    for (const auto& [k, v] : CadenaOdbc::Analizar(cadena))
        if (textosql::IgualesSinCaso(k, "Database")) actual = v;
    size_t pos = actual.empty() ? std::string::npos : cadena.find(actual);
    if (pos == std::string::npos) throw noExiste();
    std::filesystem::path archivo =
        Archivos::ResolverSinMayusculas((std::filesystem::path(actual).parent_path() / (nombre + ".db")).string());
    std::error_code ec;
    if (!std::filesystem::is_regular_file(archivo, ec)) throw noExiste();
    DescripcionConexion d = motor.Descripcion();
    d.CadenaOdbc = cadena.substr(0, pos) + archivo.string() + cadena.substr(pos + actual.size());
    d.BaseDatos = nombre;
    d.TiempoEsperaComando = motor.TiempoEspera();
    MotorOdbc otro;
    try {
        otro.Abrir(d);
    } catch (const ErrorMotor&) {
        throw noExiste();
    }
    otro.Cerrar();
    return d;
}

ResultadoEjecucion DialectoOdbcSqlite::Ejecutar(MotorOdbc& motor, const std::string& sentencia,
                                                std::span<const Valor> parametros) {
    try {
        // The driver runs one statement per call; the native engine runs them
        // all, the first result set kept and the writes' rows added up.
        std::vector<std::string_view> partes = DividirSqlite(sentencia);
        if (partes.size() <= 1) {
            std::string texto = partes.empty() ? sentencia : std::string(partes.front());
            VigilarLongitudes(motor, texto);
            return EjecutarEsperando(motor, texto, parametros);
        }
        ResultadoEjecucion total;
        size_t siguiente = 0;
        for (std::string_view parte : partes) {
            std::string texto(parte);
            size_t n = std::min(ContarMarcadores(texto), parametros.size() - std::min(siguiente, parametros.size()));
            std::span<const Valor> suyos = parametros.subspan(std::min(siguiente, parametros.size()), n);
            siguiente += n;
            VigilarLongitudes(motor, texto);
            ResultadoEjecucion r = EjecutarEsperando(motor, texto, suyos);
            if (r.Filas) {
                if (!total.Filas) total.Filas = std::move(r.Filas);
                else total.MasFilas.push_back(std::move(*r.Filas));
            }
            for (auto& f : r.MasFilas) total.MasFilas.push_back(std::move(f));
            if (r.FilasAfectadas >= 0) total.FilasAfectadas = std::max<int64_t>(total.FilasAfectadas, 0) + r.FilasAfectadas;
            total.Avisos.insert(total.Avisos.end(), r.Avisos.begin(), r.Avisos.end());
        }
        return total;
    } catch (const ErrorMotor&) {
        // SQLite may have rolled back on its own, taking triggers made inside with it.
        if (motor.EnTransaccion()) vigiladas_.clear();
        throw;
    }
}

ResultadoEjecucion DialectoOdbcSqlite::EjecutarEsperando(MotorOdbc& motor, const std::string& sentencia,
                                                         std::span<const Valor> parametros) {
    if (esperaEnCadena_) return motor.EjecutarDirecto(sentencia, parametros);
    // A statement that found the database locked did nothing: it is tried
    // again until the command time-out. Not inside a transaction begun
    // without the write lock, where waiting could only keep the other
    // program waiting too; a commit is always tried again (it keeps its
    // transaction open when it cannot take the lock).
    const std::string primera = LectorSentencia::PrimeraPalabra(sentencia);
    const bool repetible = !motor.EnTransaccion() || primera == "COMMIT" || primera == "END";
    const int tiempo = motor.TiempoEspera();
    const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(tiempo);
    for (;;) {
        try {
            return motor.EjecutarDirecto(sentencia, parametros);
        } catch (const ErrorMotor& e) {
            const bool bloqueada = !e.Errores.empty() && e.Errores.front().NativeError == CodigoNativo::EsperaBloqueo;
            if (!bloqueada || !repetible || (tiempo > 0 && std::chrono::steady_clock::now() >= limite)) throw;
        }
    }
}

std::optional<Valor> DialectoOdbcSqlite::Parametro(const Valor& v) const {
    if (auto b = std::get_if<bool>(&v)) return Valor(int64_t{*b ? 1 : 0});
    if (auto m = std::get_if<Moneda>(&v)) {
        // Stored as the native engine stores money: whole numbers as integers.
        if (m->Diezmilesimos() % 10000 == 0) return Valor(int64_t{m->Diezmilesimos() / 10000});
        return Valor(ValorATexto(v));
    }
    // A double that needs more than 15 digits goes as its text (see MotorSqlite).
    if (auto d = std::get_if<double>(&v))
        if (auto t = ConversionValor::TextoDeDobleLargo(*d)) return Valor(*t);
    if (auto f = std::get_if<FechaHora>(&v)) return Valor(ConversionValor::FechaATexto(*f));
    return std::nullopt;
}

bool DialectoOdbcSqlite::Releible(const std::string& sentencia) const {
    // A SELECT is a statement of its own (texts are split), so running it
    // again changes nothing.
    return LectorSentencia::PrimeraPalabra(sentencia) == "SELECT";
}

void DialectoOdbcSqlite::Ejecutada(MotorOdbc& motor, const std::string& sentencia, ResultadoEjecucion& resultado) {
    (void)motor;
    // The driver counts changes for any statement; only writes have them.
    std::string primera = LectorSentencia::PrimeraPalabra(sentencia);
    if (primera != "INSERT" && primera != "UPDATE" && primera != "DELETE" && primera != "REPLACE")
        resultado.FilasAfectadas = -1;
}

bool DialectoOdbcSqlite::Comenzar(MotorOdbc& motor) {
    // The driver's own transactions begin deferred: one that reads first and
    // writes later fails at once on the lock of another writer instead of
    // waiting for it. The write lock is taken at the start, within the busy
    // wait, as the native engine does; the driver stays in autocommit.
    try {
        EjecutarEsperando(motor, "BEGIN IMMEDIATE", {});
    } catch (const ErrorMotor&) {
        motor.TransaccionDeTexto(false);  // it did not begin
        throw;
    }
    return true;
}

bool DialectoOdbcSqlite::Confirmar(MotorOdbc& motor) {
    try {
        EjecutarEsperando(motor, "COMMIT", {});
    } catch (const ErrorMotor& e) {
        // A commit that could not take its lock leaves the transaction open,
        // to be committed again or rolled back.
        motor.EstadoTransaccion(!textosql::Contiene(e.Registro.Descripcion, "no transaction is active"), false);
        throw;
    }
    motor.EstadoTransaccion(false, false);
    return true;
}

bool DialectoOdbcSqlite::Deshacer(MotorOdbc& motor) {
    motor.EstadoTransaccion(false, false);
    vigiladas_.clear();
    motor.EjecutarDirecto("ROLLBACK", {});
    return true;
}

std::string DialectoOdbcSqlite::Declarado(MotorOdbc& motor, const std::string& tabla, const std::string& columna) {
    if (tabla.empty() || columna.empty()) return {};
    std::string clave = textosql::EnMayusculas(tabla);
    if (clave.rfind("PRAGMA_", 0) == 0 || clave.rfind("SQLITE_", 0) == 0) return {};
    auto it = declarados_.find(clave);
    if (it == declarados_.end()) {
        std::map<std::string, std::string> columnas;
        try {
            Valor nombre = tabla;
            ResultadoEjecucion r = motor.EjecutarDirecto("SELECT name, type FROM main.pragma_table_info(?)",
                                                         std::span<const Valor>(&nombre, 1));
            for (size_t i = 0; r.Filas && i < r.Filas->NumFilas(); ++i)
                columnas[textosql::EnMayusculas(TextoDe(r.Filas->En(i, 0)))] = TextoDe(r.Filas->En(i, 1));
        } catch (const ErrorMotor&) {
            // Unknown: the driver's own description is used.
        }
        it = declarados_.emplace(clave, std::move(columnas)).first;
    }
    auto c = it->second.find(textosql::EnMayusculas(columna));
    return c == it->second.end() ? std::string() : c->second;
}

bool DialectoOdbcSqlite::DescribirColumna(MotorOdbc& motor, ColumnaResultado& col, SQLSMALLINT tipoSql,
                                          const std::string& nombreTipo, int64_t t) {
    (void)tipoSql;
    // The driver gives the declared type without its length ("varchar" for
    // varchar(10)), the length as column size, and nothing for an
    // expression. The table's own declaration wins when it can be found.
    std::string declarado;
    if (!col.Tabla.empty()) {
        declarado = Declarado(motor, col.Tabla, col.ColumnaBase);
        if (declarado.empty() && !nombreTipo.empty()) {
            declarado = nombreTipo;
            TipoDeclarado sinLargo = TiposSqlite::Interpretar(nombreTipo);
            bool conLargo = TiposOdbc::EsTexto(sinLargo.TipoAdo) || TiposOdbc::EsBinario(sinLargo.TipoAdo);
            if (conLargo && nombreTipo.find('(') == std::string::npos && TiposOdbc::EsLargo(sinLargo.TipoAdo) &&
                textosql::EnMayusculas(nombreTipo) != "TEXT" && textosql::EnMayusculas(nombreTipo) != "BLOB" && t > 0)
                declarado += "(" + std::to_string(t) + ")";
        }
    }
    TipoDeclarado td = TiposSqlite::Interpretar(declarado);
    col.Tipo = td.TipoAdo;
    col.TamanoDefinido = td.TamanoDefinido;
    col.GuardaDobles = td.GuardaDobles;
    return td.Conocido;
}

std::optional<DialectoOdbc::Enlace> DialectoOdbcSqlite::EnlaceTexto(const ColumnaResultado& col, bool conocido) const {
    const int tipo = col.Tipo;
    const int64_t n = col.TamanoDefinido;
    if (TiposOdbc::EsLargo(tipo) && conocido) return Enlace{};
    // The driver hands every value over as text, binary values aside.
    if (conocido && TiposOdbc::EsBinario(tipo)) {
        if (n <= 0 || n > 8000) return Enlace{};
        return Enlace{SQL_C_BINARY, static_cast<SQLLEN>(n)};
    }
    if (conocido && TiposOdbc::EsTexto(tipo)) {
        if (n <= 0 || n > 1000) return Enlace{};
        return Enlace{SQL_C_CHAR, static_cast<SQLLEN>(n * 4 + 1)};
    }
    // Numbers and dates as text; an expression's text is usually short,
    // and a longer one is read again whole.
    return Enlace{SQL_C_CHAR, conocido ? 64 : 256};
}

void DialectoOdbcSqlite::AgregarTexto(ResultadoConsulta& r, std::string_view texto, const ColumnaResultado& col,
                                      bool conocido) const {
    AgregarSqlite(r, texto, col.Tipo, conocido);
}

bool DialectoOdbcSqlite::LeerValor(MotorOdbc& motor, SQLHSTMT st, SQLUSMALLINT c, const ColumnaResultado& col,
                                   bool conocido, ResultadoConsulta& r) {
    const int tipo = col.Tipo;
    bool nulo = false;
    if (conocido && TiposOdbc::EsBinario(tipo)) {
        std::string b = motor.LeerTexto(st, c, SQL_C_BINARY, nulo, 4096);
        if (nulo) r.AgregarNulo();
        else r.AgregarTexto(b);
        return true;
    }
    const size_t primera = conocido && TiposOdbc::EsTexto(tipo) && col.TamanoDefinido > 0 && col.TamanoDefinido <= 1000
                               ? static_cast<size_t>(col.TamanoDefinido) * 4 + 1
                               : TiposOdbc::EsLargo(tipo) ? 4096 : 64;
    std::string t = motor.LeerTexto(st, c, SQL_C_CHAR, nulo, primera);
    if (nulo) r.AgregarNulo();
    else AgregarSqlite(r, t, tipo, conocido);
    return true;
}

void DialectoOdbcSqlite::AjustarResultado(MotorOdbc& motor, ResultadoConsulta& res, const std::vector<char>& conocido) {
    (void)motor;
    // An expression: its first value decides the field's type, as the
    // native engine decides it.
    const size_t filas = res.NumFilas();
    for (size_t c = 0; c < res.Columnas.size(); ++c) {
        if (conocido[c]) continue;
        auto& col = res.Columnas[c];
        col.Tipo = adVarChar;
        col.TamanoDefinido = 255;
        size_t f = 0;
        while (f < filas && res.ClaseEn(f, c) == ResultadoConsulta::Clase::Nulo) ++f;
        if (f == filas) {
            // Nothing but nulls: text, as the native engine says.
        } else if (res.ClaseEn(f, c) == ResultadoConsulta::Clase::Entero) {
            const int64_t e = std::get<int64_t>(res.En(f, c));
            bool cabe = e >= INT32_MIN && e <= INT32_MAX;
            col.Tipo = cabe ? adInteger : adBigInt;
            col.TamanoDefinido = cabe ? 4 : 8;
        } else if (res.ClaseEn(f, c) == ResultadoConsulta::Clase::Doble) {
            col.Tipo = adDouble;
            col.TamanoDefinido = 8;
        }
    }
}

void DialectoOdbcSqlite::AjustarTablas(MotorOdbc& motor, std::vector<TablaCatalogo>& tablas) {
    (void)motor;
    // As the native engine lists them: SQLite's own tables as system tables,
    // then by type and name, letter case aside.
    for (auto& t : tablas)
        if (textosql::EnMayusculas(t.Nombre).rfind("SQLITE_", 0) == 0) t.Tipo = "SYSTEM TABLE";
    auto minusculas = [](std::string s) {
        for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return s;
    };
    std::stable_sort(tablas.begin(), tablas.end(), [&](const TablaCatalogo& a, const TablaCatalogo& b) {
        if (a.Tipo != b.Tipo) return a.Tipo < b.Tipo;
        return minusculas(a.Nombre) < minusculas(b.Nombre);
    });
}

bool DialectoOdbcSqlite::DescribirColumnaCatalogo(MotorOdbc& motor, const std::string& tabla,
                                                  const std::string& nombreTipo, ColumnaCatalogo& c) {
    (void)motor;
    // The driver's TYPE_NAME is the declared type, length included.
    TipoDeclarado t = TiposSqlite::Interpretar(nombreTipo);
    c.Tabla = tabla;
    c.Tipo = t.TipoEsquema;
    c.LongitudMaxima = t.Longitud;
    c.Precision = t.Precision;
    c.Escala = t.Escala;
    // The driver writes the word NULL for a column without a default.
    if (c.ValorPredeterminado && textosql::IgualesSinCaso(*c.ValorPredeterminado, "NULL")) c.ValorPredeterminado.reset();
    return true;
}

std::optional<std::vector<std::string>> DialectoOdbcSqlite::ClavePrimaria(MotorOdbc& motor, const std::string& tabla) {
    // The driver numbers key columns in table order, not key order.
    Valor nombreTabla = tabla;
    ResultadoEjecucion r = motor.EjecutarDirecto("SELECT name FROM main.pragma_table_info(?) WHERE pk > 0 ORDER BY pk",
                                                 std::span<const Valor>(&nombreTabla, 1));
    std::vector<std::string> claves;
    for (size_t i = 0; r.Filas && i < r.Filas->NumFilas(); ++i) claves.push_back(TextoDe(r.Filas->En(i, 0)));
    return claves;
}

std::optional<std::vector<IndiceCatalogo>> DialectoOdbcSqlite::Indices(MotorOdbc& motor, const std::string& tabla) {
    // The same reading as the native engine's: the driver's SQLStatistics
    // does not tell an expression from a column.
    Valor nombreTabla = tabla;
    ResultadoEjecucion r = motor.EjecutarDirecto(EsquemaSqlite::ConsultaIndices, std::span<const Valor>(&nombreTabla, 1));
    std::vector<std::vector<Valor>> filas;
    for (size_t i = 0; r.Filas && i < r.Filas->NumFilas(); ++i) filas.push_back(r.Filas->Fila(i));
    return EsquemaSqlite::Indices(filas);
}

void DialectoOdbcSqlite::VigilarLongitudes(MotorOdbc& motor, const std::string& sentencia) {
    // SQLite does not hold text to VARCHAR(n); the native engine adds temporary
    // triggers that raise 8152, and so does this path, with the same triggers.
    Escritura e = AnalizarEscritura(sentencia);
    if (e.Altera) QuitarDisparadores(motor, e.Tabla);
    else if (e.Escribe && !vigiladas_.count(textosql::EnMayusculas(e.Tabla))) AsegurarDisparadores(motor, e.Tabla);
}

void DialectoOdbcSqlite::QuitarDisparadores(MotorOdbc& motor, const std::string& tabla) {
    for (const auto& sql : DisparadoresLongitud::Quitar(tabla)) {
        try {
            motor.EjecutarDirecto(sql, {});
        } catch (const ErrorMotor&) {
            // Nothing to drop.
        }
    }
    vigiladas_.erase(textosql::EnMayusculas(tabla));
}

void DialectoOdbcSqlite::AsegurarDisparadores(MotorOdbc& motor, const std::string& tabla) {
    // Never fails the caller's statement: a table that cannot have them (a
    // view, a virtual table, one that does not exist) goes unchecked.
    vigiladas_.insert(textosql::EnMayusculas(tabla));
    try {
        Valor nombre = tabla;
        ResultadoEjecucion real = motor.EjecutarDirecto(
            "SELECT name FROM main.sqlite_schema WHERE type='table' AND name=? COLLATE NOCASE "
            "AND sql NOT LIKE 'CREATE VIRTUAL%'",
            std::span<const Valor>(&nombre, 1));
        if (!real.Filas || real.Filas->NumFilas() == 0) return;
        std::string nombreReal = TextoDe(real.Filas->En(0, 0));
        Valor nr = nombreReal;
        ResultadoEjecucion cols =
            motor.EjecutarDirecto("SELECT name, type FROM main.pragma_table_info(?)", std::span<const Valor>(&nr, 1));
        std::vector<DisparadoresLongitud::Columna> columnas;
        for (size_t i = 0; cols.Filas && i < cols.Filas->NumFilas(); ++i)
            columnas.push_back({TextoDe(cols.Filas->En(i, 0)), TextoDe(cols.Filas->En(i, 1))});
        // The driver runs one statement per call.
        for (const auto& sql : DisparadoresLongitud::Crear(nombreReal, columnas)) motor.EjecutarDirecto(sql, {});
    } catch (const ErrorMotor&) {
        // Unchecked, as the native engine leaves such a table.
    }
}

}  // namespace holdara
