/*
 * Opens an existing SQLite file as a connection to a database, runs statement texts on it, gives
 * back rows typed as ADO types, and turns SQLite's result codes into ADO numbers and SQL Server's
 * native codes and messages. MotorSqlite keeps all of its state in an Impl: the handle, the
 * command time-out and its deadline, the running and cancel flags, and the set of tables that
 * already have length triggers. Each statement goes through Impl::Preparar, whose authorizer notes
 * the tables written, altered or dropped so that triggers are added or removed before the
 * statement is prepared again. Enlazar then binds the parameters, and rows are read whole by
 * LeerTodo or in blocks by LecturaSqlite, both through Describir, LeerValor and TiparPorValor. The
 * progress handler and Interrumpir stop a running statement, and Fallar throws the matching
 * ErrorMotor.
 */
#include "db/sqlite/MotorSqlite.h"

#include "db/sqlite/EsquemaSqlite.h"

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string_view>
#include <unordered_set>

#include "comun/Numeros.h"
#include "db/ado/Ado.h"
#include "db/ado/ConversionValor.h"
#include "db/sqlite/ColacionHoldara.h"
#include "db/sqlite/DisparadoresLongitud.h"
#include "db/sqlite/FuncionesSqlite.h"
#include "db/tsql/ErrorTsql.h"
#include "db/sqlite/TiposSqlite.h"
#include "util/Archivos.h"

namespace holdara {

namespace {

// The source named in every ErrorMotor thrown from this file.
constexpr const char* kFuente = "Holdara SQLite";

// Upper-cases ASCII letters only and leaves every other byte as it is, so UTF-8 text stays valid;
// "main" becomes "MAIN". Table names in `vigiladas` are compared in this form.
std::string Mayusculas(std::string_view s) {
    std::string r(s);
    for (auto& c : r)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return r;
}

// Only `texto` is upper-cased, so `prefijo` must already be upper case: "insert into t" matches
// "INSERT", but a lower-case "insert" prefix would match nothing.
bool EmpiezaSinCaso(std::string_view texto, std::string_view prefijo) {
    return texto.size() >= prefijo.size() && Mayusculas(texto.substr(0, prefijo.size())) == prefijo;
}

// Wraps a name in double quotes and doubles each quote inside it, so a"b becomes "a""b".
std::string Citar(std::string_view nombre) {
    std::string r = "\"";
    for (char c : nombre) {
        if (c == '"') r += '"';
        r += c;
    }
    return r + "\"";
}

// The text after "prefix: " in SQLite's messages ("no such table: X").
std::string Detalle(std::string_view mensaje, std::string_view prefijo) {
    // Uses the first occurrence of the prefix. When the prefix is absent the whole message comes
    // back, so the result is never empty merely because the message had an unexpected shape.
    size_t p = mensaje.find(prefijo);
    if (p == std::string_view::npos) return std::string(mensaje);
    std::string_view r = mensaje.substr(p + prefijo.size());
    return std::string(r);
}

// The one place where SQLite's codes become ADO numbers and SQL Server's native codes.
ErrorMotor ErrorDeSqlite(int codigo, std::string_view mensaje) {
    // Runs in two passes. The first switch matches exact extended codes, which Abrir turns on. The
    // second matches the primary code held in the low byte, for extended codes that the first
    // switch does not list.
    std::string m(mensaje);
    // Builds one error entry from an ADO number, an SQLSTATE and a native code, with the text
    // given.
    auto entrada = [&](int32_t numero, const char* estado, int32_t nativo, std::string texto) {
        return ErrorMotor(numero, std::move(texto), kFuente, estado, nativo);
    };
    switch (codigo) {
        case SQLITE_CONSTRAINT_PRIMARYKEY:
            return entrada(CodigoError::IntegridadViolada, "23000", CodigoNativo::ClaveDuplicada,
                           "Violation of PRIMARY KEY constraint. Cannot insert duplicate key (" + m + ").");
        case SQLITE_CONSTRAINT_UNIQUE:
            return entrada(CodigoError::IntegridadViolada, "23000", CodigoNativo::ClaveDuplicada,
                           "Violation of UNIQUE KEY constraint. Cannot insert duplicate key (" + m + ").");
        case SQLITE_CONSTRAINT_FOREIGNKEY:
            return entrada(CodigoError::IntegridadViolada, "23000", CodigoNativo::ConflictoRestriccion,
                           "The statement conflicted with a FOREIGN KEY constraint (" + m + ").");
        case SQLITE_CONSTRAINT_CHECK:
            return entrada(CodigoError::IntegridadViolada, "23000", CodigoNativo::ConflictoRestriccion,
                           "The statement conflicted with a CHECK constraint (" + m + ").");
        case SQLITE_CONSTRAINT_NOTNULL:
            return entrada(CodigoError::IntegridadViolada, "23000", CodigoNativo::NuloNoPermitido,
                           "Cannot insert the value NULL into column " + Detalle(m, "failed: ") +
                               "; column does not allow nulls.");
        case SQLITE_CONSTRAINT_TRIGGER:
            // The length triggers raise exactly TextoTruncado, which becomes a truncation error.
            // Any other RAISE message from a trigger is reported under the user-error number 50000
            // with its own text.
            if (m == MotorSqlite::TextoTruncado)
                return entrada(CodigoAdo::DatosTruncados, "22001", CodigoNativo::Truncado, m);
            return entrada(CodigoError::ErrorEnComando, "42000", 50000, m);  // a trigger's own RAISE
        // Reached when the progress handler stops a statement at its deadline. A cancel requested
        // by the client is caught earlier, in Fallar, before this mapping runs.
        case SQLITE_INTERRUPT:
            return entrada(CodigoAdo::TiempoAgotado, "HYT00", 0, "Query timeout expired");
        // Every busy or locked result is reported as a lock-wait time-out, with SQLite's own
        // message added in parentheses.
        case SQLITE_BUSY:
        case SQLITE_BUSY_RECOVERY:
        case SQLITE_BUSY_SNAPSHOT:
        case SQLITE_BUSY_TIMEOUT:
        case SQLITE_LOCKED:
        case SQLITE_LOCKED_SHAREDCACHE:
            return entrada(CodigoAdo::TiempoAgotado, "HYT00", CodigoNativo::EsperaBloqueo,
                           MotorSqlite::TextoBloqueada + (" (" + m + ")."));
        case SQLITE_READONLY:
        case SQLITE_READONLY_DBMOVED:
        case SQLITE_READONLY_CANTINIT:
        case SQLITE_READONLY_DIRECTORY:
        case SQLITE_AUTH:
        case SQLITE_PERM:
            return entrada(CodigoAdo::PermisoDenegado, "42000", 229, MotorSqlite::TextoSoloLectura + (" (" + m + ")."));
        default:
            break;
    }
    // `codigo & 0xFF` keeps only the primary result code. For example, any SQLITE_CONSTRAINT_*
    // extension not listed in the first switch still lands in the SQLITE_CONSTRAINT case here.
    switch (codigo & 0xFF) {
        case SQLITE_CONSTRAINT:
            return entrada(CodigoError::IntegridadViolada, "23000", CodigoNativo::ConflictoRestriccion, m);
        case SQLITE_FULL:
            // Not a lost connection: the database is there, it cannot grow.
            return entrada(CodigoError::ErrorEnComando, "HY000", CodigoNativo::SinEspacio,
                           MotorSqlite::TextoLlena + (" (" + m + ")."));
        case SQLITE_IOERR:
        case SQLITE_CORRUPT:
        case SQLITE_NOTADB:
        case SQLITE_CANTOPEN:
        case SQLITE_PROTOCOL:
        case SQLITE_NOMEM:
        case SQLITE_MISUSE:
            // The file is gone or broken: as a lost server connection.
            return entrada(CodigoError::FalloNoEspecificado, "08S01", 0, "Communication link failure (" + m + ").");
        case SQLITE_TOOBIG:
            return entrada(CodigoAdo::DatosTruncados, "22001", CodigoNativo::Truncado, m);
        case SQLITE_SCHEMA:
        case SQLITE_ERROR:
        case SQLITE_RANGE:
        default:
            // rfind(x, 0) == 0 tests whether the message starts with x. The name of the missing
            // object is taken from the text that follows the prefix.
            if (m.rfind("no such table: ", 0) == 0)
                return entrada(CodigoError::TablaNoEncontrada, "42S02", CodigoNativo::ObjetoInvalido,
                               "Invalid object name '" + Detalle(m, "no such table: ") + "'.");
            if (m.rfind("no such view: ", 0) == 0)
                return entrada(CodigoError::TablaNoEncontrada, "42S02", CodigoNativo::ObjetoInvalido,
                               "Invalid object name '" + Detalle(m, "no such view: ") + "'.");
            if (m.rfind("no such column: ", 0) == 0)
                return entrada(CodigoError::ErrorEnComando, "42S22", CodigoNativo::ColumnaInvalida,
                               "Invalid column name '" + Detalle(m, "no such column: ") + "'.");
            // Nesting deeper than SQLite's parser takes: SQL Server's refusal of such a statement.
            if (m == "parser stack overflow") {
                const tsql::ErrorTsql e = tsql::ErrorTsql::DemasiadoAnidado();
                return entrada(CodigoError::ErrorEnComando, "42000", e.Nativo, e.Descripcion);
            }
            if (m.find("syntax error") != std::string::npos || m.find("incomplete input") != std::string::npos ||
                m.find("unrecognized token") != std::string::npos)
                return entrada(CodigoError::ErrorEnComando, "42000", CodigoNativo::SintaxisIncorrecta,
                               "Incorrect syntax (" + m + ").");
            // Any other message becomes a command error with native code 0 and keeps SQLite's text
            // unchanged.
            return entrada(CodigoError::ErrorEnComando, "42000", 0, m);
    }
}

// One statement handle, finalized on every path.
class Sentencia {
public:
    Sentencia() = default;
    ~Sentencia() { sqlite3_finalize(st_); }
    Sentencia(const Sentencia&) = delete;
    Sentencia& operator=(const Sentencia&) = delete;
    Sentencia(Sentencia&& otra) noexcept : st_(otra.st_) { otra.st_ = nullptr; }
    // Gives sqlite3_prepare_v2 the slot to fill. Whatever the slot held is overwritten, so a
    // handle already in it must be released with Liberar first, as Impl::Preparar does.
    sqlite3_stmt** Direccion() { return &st_; }
    sqlite3_stmt* get() const { return st_; }
    void Liberar() {
        sqlite3_finalize(st_);
        st_ = nullptr;
    }

private:
    sqlite3_stmt* st_ = nullptr;
};

// How one column's stored values are read. Automatica is used for a column with no recognised
// declared type; its values are read as SQLite stored them.
enum class Lectura { Texto, Entero, Booleano, Doble, Decimal, Moneda, Fecha, Binario, Automatica };

// An unknown declared type gives Automatica, and the listed integer, boolean, floating, exact,
// money, date and binary ADO types map to their readings. Every other known type is read as Texto.
Lectura LecturaDe(int tipoAdo, bool conocido) {
    if (!conocido) return Lectura::Automatica;
    switch (tipoAdo) {
        case adTinyInt:
        case adUnsignedTinyInt:
        case adSmallInt:
        case adInteger:
        case adBigInt: return Lectura::Entero;
        case adBoolean: return Lectura::Booleano;
        case adSingle:
        case adDouble: return Lectura::Doble;
        case adNumeric:
        case adDecimal: return Lectura::Decimal;
        case adCurrency: return Lectura::Moneda;
        case adDBDate:
        case adDBTime:
        case adDBTimeStamp:
        case adDate: return Lectura::Fecha;
        case adBinary:
        case adVarBinary:
        case adLongVarBinary: return Lectura::Binario;
        default: return Lectura::Texto;
    }
}

// sqlite3_column_bytes is called after sqlite3_column_text, so it counts the bytes of the UTF-8
// text just produced. A NULL value gives an empty string.
std::string TextoColumna(sqlite3_stmt* st, int c) {
    auto p = reinterpret_cast<const char*>(sqlite3_column_text(st, c));
    return p ? std::string(p, static_cast<size_t>(sqlite3_column_bytes(st, c))) : std::string();
}

// The returned view points into SQLite's own buffer. It is valid only until the next step, or
// until another conversion of the same column, so callers copy it at once.
std::string_view VistaColumna(sqlite3_stmt* st, int c) {
    auto p = reinterpret_cast<const char*>(sqlite3_column_text(st, c));
    return p ? std::string_view(p, static_cast<size_t>(sqlite3_column_bytes(st, c))) : std::string_view();
}

// A stored value as the column's ADO type shows it, appended to the result
// (texts straight from SQLite's buffer into the result's arena). Values that
// do not fit the declared type (SQLite keeps whatever was written) come back
// as they are.
void LeerValor(sqlite3_stmt* st, int c, Lectura lectura, ResultadoConsulta& r) {
    // The storage class is read before any conversion call, because sqlite3_column_text or
    // sqlite3_column_double may change how the value is held.
    int tipo = sqlite3_column_type(st, c);
    if (tipo == SQLITE_NULL) return r.AgregarNulo();
    switch (lectura) {
        case Lectura::Texto:
            return r.AgregarTexto(VistaColumna(st, c));
        case Lectura::Entero:
            // A double becomes an integer only when EnteroRedondeadoPar gives one. Otherwise it
            // falls through to the fallback below and comes back as a double.
            if (tipo == SQLITE_INTEGER) return r.AgregarEntero(sqlite3_column_int64(st, c));
            if (tipo == SQLITE_FLOAT)
                if (auto n = EnteroRedondeadoPar(sqlite3_column_double(st, c))) return r.AgregarEntero(*n);
            break;
        case Lectura::Booleano:
            if (tipo == SQLITE_INTEGER) return r.AgregarBooleano(sqlite3_column_int64(st, c) != 0);
            if (tipo == SQLITE_FLOAT) return r.AgregarBooleano(sqlite3_column_double(st, c) != 0.0);
            // The texts TRUE and FALSE are accepted in any letter case. Any other text falls
            // through and comes back as text.
            if (tipo == SQLITE_TEXT) {
                std::string t = Mayusculas(VistaColumna(st, c));
                if (t == "TRUE") return r.AgregarBooleano(true);
                if (t == "FALSE") return r.AgregarBooleano(false);
            }
            break;
        case Lectura::Doble:
            if (tipo == SQLITE_INTEGER || tipo == SQLITE_FLOAT) return r.AgregarDoble(sqlite3_column_double(st, c));
            break;
        case Lectura::Decimal:
            // Exact columns keep the text of the number; older ones integers and doubles.
            if (tipo == SQLITE_INTEGER || tipo == SQLITE_FLOAT) return r.AgregarDoble(sqlite3_column_double(st, c));
            if (tipo == SQLITE_TEXT) return r.Agregar(ConversionValor::DecimalDesdeTexto(VistaColumna(st, c)));
            break;
        case Lectura::Moneda:
            // Money is kept as ten-thousandths in an int64, so the largest whole amount it can
            // hold is 9223372036854775807 / 10000 = 922337203685477. A stored integer outside
            // ±922337203685477 is reported as a money overflow.
            if (tipo == SQLITE_INTEGER) {
                int64_t n = sqlite3_column_int64(st, c);
                if (n > 922337203685477 || n < -922337203685477) ConversionValor::DesbordamientoMoneda();
                return r.AgregarMoneda(Moneda::DesdeEntero(n));
            }
            if (tipo == SQLITE_FLOAT) {
                auto m = ConversionValor::MonedaDesdeDoble(sqlite3_column_double(st, c));
                if (!m) ConversionValor::DesbordamientoMoneda();
                return r.AgregarMoneda(*m);
            }
            // Text that MonedaDesdeTexto refuses but that EsTextoDecimal accepts counts as an
            // overflow. Any other text that DobleDesdeTexto can read is converted to money through
            // a double.
            if (tipo == SQLITE_TEXT) {
                std::string_view t = VistaColumna(st, c);
                if (auto m = ConversionValor::MonedaDesdeTexto(t)) return r.AgregarMoneda(*m);
                if (ConversionValor::EsTextoDecimal(t)) ConversionValor::DesbordamientoMoneda();
                if (auto d = ConversionValor::DobleDesdeTexto(t)) {
                    auto m = ConversionValor::MonedaDesdeDoble(*d);
                    if (!m) ConversionValor::DesbordamientoMoneda();
                    return r.AgregarMoneda(*m);
                }
            }
            break;
        case Lectura::Fecha:
            if (tipo == SQLITE_TEXT)
                if (auto f = ConversionValor::FechaDesdeTexto(VistaColumna(st, c))) return r.AgregarFecha(*f);
            // An integer of eight digits, from 10000101 to 99991231, is read as a date by
            // converting its digits to text. Integers outside that range fall through unchanged.
            if (tipo == SQLITE_INTEGER) {
                int64_t n = sqlite3_column_int64(st, c);
                if (n >= 10000101 && n <= 99991231)
                    if (auto f = ConversionValor::FechaDesdeTexto(std::to_string(n))) return r.AgregarFecha(*f);
            }
            break;
        case Lectura::Binario:
        case Lectura::Automatica:
            break;
    }
    // The fallback returns the value as SQLite stored it: integers, doubles, text, and blobs whose
    // bytes are added as text.
    switch (tipo) {
        case SQLITE_INTEGER: return r.AgregarEntero(sqlite3_column_int64(st, c));
        case SQLITE_FLOAT: return r.AgregarDoble(sqlite3_column_double(st, c));
        case SQLITE_BLOB: {
            auto p = static_cast<const char*>(sqlite3_column_blob(st, c));
            return r.AgregarTexto(p ? std::string_view(p, static_cast<size_t>(sqlite3_column_bytes(st, c)))
                                    : std::string_view());
        }
        default: return r.AgregarTexto(VistaColumna(st, c));
    }
}

// SQLITE_TRANSIENT makes SQLite copy the bytes at bind time, so `t` may be a temporary that is
// destroyed right after the call.
int BindTexto(sqlite3_stmt* st, int i, const std::string& t) {
    return sqlite3_bind_text64(st, i, t.data(), t.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
}

// Leading blanks are skipped and one of four keywords is matched. A statement that begins with a
// comment or with WITH does not count as a write.
bool EsEscritura(std::string_view sql) {
    size_t i = 0;
    while (i < sql.size() && (sql[i] == ' ' || sql[i] == '\t' || sql[i] == '\r' || sql[i] == '\n')) ++i;
    std::string_view s = sql.substr(i);
    return EmpiezaSinCaso(s, "INSERT") || EmpiezaSinCaso(s, "UPDATE") || EmpiezaSinCaso(s, "DELETE") ||
           EmpiezaSinCaso(s, "REPLACE");
}

}  // namespace

// The Impl's address is handed to the authorizer, progress and rollback callbacks. It therefore
// has to stay where it is while the handle is open, which is why BaseDatosPredeterminada swaps
// whole Impls instead of copying their members.
struct MotorSqlite::Impl {
    sqlite3* db = nullptr;
    DescripcionConexion descripcion;
    // The command time-out in seconds. 0 means no deadline and an unbounded busy wait.
    int tiempoEspera = 30;
    std::chrono::steady_clock::time_point limite;
    bool conLimite = false;
    // Set from another thread by Interrumpir while a statement runs.
    std::atomic<bool> ejecutando{false};
    std::atomic<bool> cancelar{false};

    // Length triggers: tables (upper case) that already have theirs this session.
    std::unordered_set<std::string> vigiladas;
    // True only during the first prepare inside Preparar, so the authorizer notes tables for that
    // prepare alone and ignores its own trigger and schema queries.
    bool anotando = false;
    std::vector<std::string> escritas;   // tables a statement being prepared writes
    std::vector<std::string> alteradas;  // tables it alters or drops

    // Always allows the action; its only job is to note tables. For INSERT and UPDATE, a1 is the
    // table and a3 the database: only tables of main are noted, and SQLite's internal sqlite_
    // tables are left out. For DROP TABLE, a1 is the table.
    static int Autorizador(void* p, int accion, const char* a1, const char* a2, const char* a3, const char*) {
        auto* im = static_cast<Impl*>(p);
        if (!im->anotando) return SQLITE_OK;
        bool principal = a3 && sqlite3_stricmp(a3, "main") == 0;
        switch (accion) {
            case SQLITE_INSERT:
            case SQLITE_UPDATE:
                if (principal && a1 && sqlite3_strnicmp(a1, "sqlite_", 7) != 0) im->escritas.emplace_back(a1);
                break;
            case SQLITE_ALTER_TABLE:  // a1 database, a2 table
                if (a2) im->alteradas.emplace_back(a2);
                break;
            case SQLITE_DROP_TABLE:
                if (a1) im->alteradas.emplace_back(a1);
                break;
            default:
                break;
        }
        return SQLITE_OK;
    }

    // Registered in Abrir to run every 4000 virtual-machine steps. A nonzero return stops the
    // statement with SQLITE_INTERRUPT, which happens on a cancel or once the deadline has passed.
    static int Progreso(void* p) {
        auto* im = static_cast<Impl*>(p);
        if (im->cancelar.load(std::memory_order_relaxed)) return 1;
        return im->conLimite && std::chrono::steady_clock::now() > im->limite ? 1 : 0;
    }

    // Clearing the whole set makes the next write to each table check for its triggers again and
    // re-create them if needed.
    static void AlDeshacer(void* p) {
        // Triggers made inside a rolled-back transaction are gone with it.
        static_cast<Impl*>(p)->vigiladas.clear();
    }

    // An interrupt seen while `cancelar` is set means the client asked for a cancel, reported with
    // SQLSTATE HY008. Any other interrupt is the time-out that ErrorDeSqlite maps.
    [[noreturn]] void Fallar(int codigo) const {
        // An interruption the client asked for is SQL Server's cancel, not its time-out.
        if ((codigo & 0xff) == SQLITE_INTERRUPT && cancelar.load())
            throw ErrorMotor(CodigoAdo::Cancelada, CodigoAdo::TextoCancelada, kFuente, "HY008", 0);
        throw ErrorDeSqlite(codigo, db ? sqlite3_errmsg(db) : "closed");
    }

    void ExigirAbierta() const {
        if (!db)
            throw ErrorMotor(CodigoError::ObjetoCerrado, "Operation is not allowed when the object is closed.", kFuente);
    }

    // The error text from sqlite3_exec is freed and ignored. Fallar reads the message again from
    // sqlite3_errmsg, together with the extended code.
    void Exec(const std::string& sql) {
        char* error = nullptr;
        int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
        sqlite3_free(error);
        if (rc != SQLITE_OK) Fallar(sqlite3_extended_errcode(db));
    }

    // With a 30-second time-out the deadline is 30 s from now; with 0, conLimite is false and
    // Progreso never stops on time.
    void EmpezarReloj() {
        conLimite = tiempoEspera > 0;
        if (conLimite) limite = std::chrono::steady_clock::now() + std::chrono::seconds(tiempoEspera);
    }

    // Errors while dropping triggers are ignored. The table is also removed from `vigiladas`, so a
    // later write will create its triggers again.
    void QuitarDisparadores(const std::string& tabla) {
        for (const auto& sql : DisparadoresLongitud::Quitar(tabla)) sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
        vigiladas.erase(Mayusculas(tabla));
    }

    // Gives a table its length triggers. Never fails the caller's statement:
    // a table that cannot have them (a view, a virtual table) goes unchecked.
    void AsegurarDisparadores(const std::string& tabla) {
        // The name is marked before any check. A table that cannot have triggers is then not
        // looked up again on every statement that writes it.
        vigiladas.insert(Mayusculas(tabla));
        std::string nombreReal;
        {
            Sentencia st;
            // Finds the stored name in any letter case and excludes virtual tables; views are
            // excluded by type='table'. No row means nothing is created.
            const char* sql =
                "SELECT name FROM main.sqlite_schema WHERE type='table' AND name=?1 COLLATE NOCASE "
                "AND sql NOT LIKE 'CREATE VIRTUAL%'";
            if (sqlite3_prepare_v2(db, sql, -1, st.Direccion(), nullptr) != SQLITE_OK) return;
            sqlite3_bind_text(st.get(), 1, tabla.c_str(), static_cast<int>(tabla.size()), SQLITE_TRANSIENT);
            if (sqlite3_step(st.get()) != SQLITE_ROW) return;
            nombreReal = TextoColumna(st.get(), 0);
        }
        // Each column's name and declared type, in the table's order, are passed to
        // DisparadoresLongitud::Crear.
        std::vector<DisparadoresLongitud::Columna> columnas;
        {
            Sentencia st;
            if (sqlite3_prepare_v2(db, "SELECT name, type FROM main.pragma_table_info(?1)", -1, st.Direccion(),
                                   nullptr) != SQLITE_OK)
                return;
            sqlite3_bind_text(st.get(), 1, nombreReal.c_str(), static_cast<int>(nombreReal.size()), SQLITE_TRANSIENT);
            while (sqlite3_step(st.get()) == SQLITE_ROW)
                columnas.push_back({TextoColumna(st.get(), 0), TextoColumna(st.get(), 1)});
        }
        // The result of each CREATE is ignored, so a failure here never reaches the caller's
        // statement.
        for (const auto& sql : DisparadoresLongitud::Crear(nombreReal, columnas))
            sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
    }

    // Prepares the next statement of `texto`; the tables it writes get their
    // triggers first (which means preparing it again once they exist).
    void Preparar(Sentencia& st, const char* texto, int largo, const char** resto) {
        // The steps run in a fixed order: note the tables while preparing, drop the triggers of
        // altered or dropped tables, or else add triggers to written tables that lack them, and
        // finally prepare again. The second prepare is needed because the first handle was
        // compiled before those trigger changes. When a table is altered or dropped, the written
        // tables are not checked in the same call.
        escritas.clear();
        alteradas.clear();
        anotando = true;
        int rc = sqlite3_prepare_v2(db, texto, largo, st.Direccion(), resto);
        anotando = false;
        if (rc != SQLITE_OK) Fallar(sqlite3_extended_errcode(db));
        bool repetir = false;
        for (const auto& t : alteradas) {
            QuitarDisparadores(t);
            repetir = true;
        }
        if (alteradas.empty())
            for (const auto& t : escritas)
                if (!vigiladas.count(Mayusculas(t))) {
                    AsegurarDisparadores(t);
                    repetir = true;
                }
        if (!repetir) return;
        st.Liberar();
        // `anotando` is already false here, so this prepare notes nothing and no trigger work runs
        // again.
        rc = sqlite3_prepare_v2(db, texto, largo, st.Direccion(), resto);
        if (rc != SQLITE_OK) Fallar(sqlite3_extended_errcode(db));
    }

    // `siguiente` carries over between the statements of one text, so parameters are used in order
    // across all of them. With two statements of two placeholders each, the first takes values 0
    // and 1 and the second takes 2 and 3. Placeholders beyond the list are left unbound, which
    // SQLite treats as NULL.
    void Enlazar(sqlite3_stmt* st, std::span<const Valor> parametros, size_t& siguiente) {
        int n = sqlite3_bind_parameter_count(st);
        for (int i = 1; i <= n && siguiente < parametros.size(); ++i, ++siguiente) {
            const Valor& v = parametros[siguiente];
            int rc = SQLITE_OK;
            // A boolean is bound as the integer 1 or 0.
            if (auto b = std::get_if<bool>(&v)) rc = sqlite3_bind_int(st, i, *b ? 1 : 0);
            else if (auto e = std::get_if<int64_t>(&v)) rc = sqlite3_bind_int64(st, i, *e);
            else if (auto d = std::get_if<double>(&v)) {
                // SQLite writes a double into a text column with 15 digits: one
                // that needs more goes as its shortest text, which numeric
                // columns read back as the same double.
                if (auto t = ConversionValor::TextoDeDobleLargo(*d)) rc = BindTexto(st, i, *t);
                else rc = sqlite3_bind_double(st, i, *d);
            }
            else if (auto m = std::get_if<Moneda>(&v)) {
                // Whole amounts as integers; others as the text of the number,
                // which exact columns keep and numeric ones read as their double.
                if (m->Diezmilesimos() % 10000 == 0) rc = sqlite3_bind_int64(st, i, m->Diezmilesimos() / 10000);
                else rc = BindTexto(st, i, ValorATexto(v));
            } else if (auto f = std::get_if<FechaHora>(&v)) {
                // Dates are bound as the text FechaATexto makes, which LeerValor's Fecha reading
                // parses back.
                std::string t = ConversionValor::FechaATexto(*f);
                rc = sqlite3_bind_text(st, i, t.c_str(), static_cast<int>(t.size()), SQLITE_TRANSIENT);
            } else if (auto s = std::get_if<std::string>(&v)) {
                rc = sqlite3_bind_text64(st, i, s->data(), s->size(), SQLITE_TRANSIENT, SQLITE_UTF8);
            } else {
                // Every other kind of value is bound as NULL.
                rc = sqlite3_bind_null(st, i);
            }
            if (rc != SQLITE_OK) Fallar(rc);
        }
    }

    // Declares the columns, reads every row, and types the expression columns only once all rows
    // are in, so the first non-null value anywhere in the result decides.
    ResultadoConsulta LeerTodo(sqlite3_stmt* st) {
        ResultadoConsulta r;
        std::vector<Lectura> lecturas;
        std::vector<bool> porValor;
        Describir(st, r, lecturas, porValor);
        const int n = sqlite3_column_count(st);
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW)
            for (int c = 0; c < n; ++c) LeerValor(st, c, lecturas[static_cast<size_t>(c)], r);
        if (rc != SQLITE_DONE) Fallar(sqlite3_extended_errcode(db));
        TiparPorValor(r, porValor);
        return r;
    }

    // The result's columns as the statement declares them, and how each is read.
    static void Describir(sqlite3_stmt* st, ResultadoConsulta& r, std::vector<Lectura>& lecturas,
                          std::vector<bool>& porValor) {
        // sqlite3_column_decltype gives null for an expression, which is read as an empty declared
        // type; the column then gets Automatica and is marked to be typed by its values. The table
        // and origin names are set only when SQLite gives them.
        const int n = sqlite3_column_count(st);
        lecturas.assign(static_cast<size_t>(n), Lectura::Automatica);
        porValor.assign(static_cast<size_t>(n), false);
        r.Columnas.resize(static_cast<size_t>(n));
        for (int c = 0; c < n; ++c) {
            ColumnaResultado& col = r.Columnas[static_cast<size_t>(c)];
            const char* nombre = sqlite3_column_name(st, c);
            col.Nombre = nombre ? nombre : "";
            const char* decl = sqlite3_column_decltype(st, c);
            TipoDeclarado t = TiposSqlite::Interpretar(decl ? decl : "");
            col.Tipo = t.TipoAdo;
            col.TamanoDefinido = t.TamanoDefinido;
            col.GuardaDobles = t.GuardaDobles;
            if (const char* tabla = sqlite3_column_table_name(st, c)) col.Tabla = tabla;
            if (const char* origen = sqlite3_column_origin_name(st, c)) col.ColumnaBase = origen;
            lecturas[static_cast<size_t>(c)] = LecturaDe(t.TipoAdo, t.Conocido);
            porValor[static_cast<size_t>(c)] = !t.Conocido;
        }
    }

    // Expressions have no declared type: the first value decides, as a provider
    // would describe the expression's type.
    static void TiparPorValor(ResultadoConsulta& r, const std::vector<bool>& porValor) {
        // An expression column starts as adVarChar 255. Its first non-null value decides: an
        // integer within int32 gives adInteger of 4 bytes, a larger one gives adBigInt of 8
        // (3000000000 is larger than 2147483647), and a double gives adDouble. Text leaves it
        // varchar, and so does a column with no non-null value.
        const int n = static_cast<int>(porValor.size());
        size_t filas = r.NumFilas();
        for (int c = 0; c < n; ++c) {
            if (!porValor[static_cast<size_t>(c)]) continue;
            ColumnaResultado& col = r.Columnas[static_cast<size_t>(c)];
            col.Tipo = adVarChar;
            col.TamanoDefinido = 255;
            for (size_t f = 0; f < filas; ++f) {
                const auto clase = r.ClaseEn(f, static_cast<size_t>(c));
                if (clase == ResultadoConsulta::Clase::Nulo) continue;
                if (clase == ResultadoConsulta::Clase::Entero) {
                    const Valor v = r.En(f, static_cast<size_t>(c));
                    const int64_t e = std::get<int64_t>(v);
                    bool cabe = e >= INT32_MIN && e <= INT32_MAX;
                    col.Tipo = cabe ? adInteger : adBigInt;
                    col.TamanoDefinido = cabe ? 4 : 8;
                } else if (clase == ResultadoConsulta::Clase::Doble) {
                    col.Tipo = adDouble;
                    col.TamanoDefinido = 8;
                }
                break;
            }
        }
    }
};

namespace {

// A query stepped a block at a time: the statement stays prepared between
// blocks, each block's rows go into the caller's result (its memory reused).
// An expression column takes its type from the first block's first value.
class LecturaSqlite final : public LecturaMotor {
public:
    // Takes the prepared statement and holds a reference to the engine's Impl, whose handle and
    // clock it uses.
    LecturaSqlite(MotorSqlite::Impl& im, Sentencia st) : im_(im), st_(std::move(st)) {}

    // Each call empties the block and then reads up to `filas` rows; a request for 0 rows is read
    // as 1. Once the end is reached or a step fails, every later call returns false.
    bool Leer(ResultadoConsulta& bloque, size_t filas) override {
        bloque.Vaciar();
        if (fin_) return false;
        sqlite3_stmt* st = st_.get();
        // Columns are declared only on the first call that has them, so the first block fixes
        // every column's type and reading for all later blocks.
        const bool primero = lecturas_.empty() && sqlite3_column_count(st) > 0;
        if (primero) MotorSqlite::Impl::Describir(st, bloque, lecturas_, porValor_);
        const int n = static_cast<int>(lecturas_.size());
        // The deadline is restarted for each block, so the time-out limits one block's reading and
        // not the whole query.
        im_.EmpezarReloj();
        im_.cancelar = false;
        im_.ejecutando = true;
        // Clears the deadline and the running flag on every return and on every throw.
        struct Reloj {
            MotorSqlite::Impl& im;
            ~Reloj() {
                im.conLimite = false;
                im.ejecutando = false;
            }
        } reloj{im_};
        size_t leidas = 0;
        while (leidas < std::max<size_t>(filas, 1)) {
            const int rc = sqlite3_step(st);
            if (rc == SQLITE_DONE) {
                fin_ = true;
                break;
            }
            // `fin_` is set before the throw, so a caller that reads again after an error gets
            // false and does not step a failed statement.
            if (rc != SQLITE_ROW) {
                fin_ = true;
                im_.Fallar(sqlite3_extended_errcode(im_.db));
            }
            for (int c = 0; c < n; ++c) LeerValor(st, c, lecturas_[static_cast<size_t>(c)], bloque);
            ++leidas;
        }
        // Expression columns take their type from the first block's values only; later blocks keep
        // that type.
        if (primero) MotorSqlite::Impl::TiparPorValor(bloque, porValor_);
        return leidas > 0;
    }

private:
    MotorSqlite::Impl& im_;
    Sentencia st_;
    std::vector<Lectura> lecturas_;
    std::vector<bool> porValor_;
    bool fin_ = false;
};

}  // namespace

MotorSqlite::MotorSqlite() : p_(std::make_unique<Impl>()) {}

// Closes the handle if it is still open.
MotorSqlite::~MotorSqlite() { Cerrar(); }

void MotorSqlite::RegistrarColacion(sqlite3* db) { FuncionesSqlite::Registrar(db); }

// The database name is BaseDatos, or else the file's stem: "data/sales.db" gives "sales". Each
// refusal is reported as a failed login to that database.
void MotorSqlite::Abrir(const DescripcionConexion& d) {
    if (p_->db)
        throw ErrorMotor(CodigoError::ObjetoAbierto, "Operation is not allowed when the object is open.", kFuente);
    std::string nombre = d.BaseDatos.empty() ? std::filesystem::path(d.Archivo).stem().string() : d.BaseDatos;
    auto noAbre = [&](const std::string& causa) {
        // As a server refuses a database it does not have: the file is never created.
        return ErrorMotor(CodigoError::FalloNoEspecificado,
                          "Cannot open database \"" + nombre + "\" requested by the login. The login failed. (" + causa +
                              ")",
                          kFuente, "42000", CodigoNativo::BaseNoAbierta);
    };
    std::error_code ec;
    // With ArchivoJet set, a missing folder or a missing file gets its own message under SQLSTATE
    // 3044 or 3024 before the general check runs.
    if (d.ArchivoJet && !d.Archivo.empty()) {
        // What Jet says, so that the caller can let the operator look for the file.
        std::filesystem::path ruta(d.Archivo);
        if (!std::filesystem::is_directory(ruta.parent_path(), ec))
            throw ErrorMotor(CodigoError::FalloNoEspecificado,
                             "'" + ruta.parent_path().string() + "' is not a valid path.", kFuente, "3044", 0);
        if (!std::filesystem::exists(ruta, ec))
            throw ErrorMotor(CodigoError::FalloNoEspecificado, "Could not find file '" + ruta.string() + "'.",
                             kFuente, "3024", 0);
    }
    // The file must already exist as a regular file. It is opened read-write without
    // SQLITE_OPEN_CREATE, so a wrong path never makes a new file.
    if (d.Archivo.empty() || !std::filesystem::is_regular_file(d.Archivo, ec)) throw noAbre("no such database file");
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(d.Archivo.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        std::string causa = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        sqlite3_close(db);
        throw noAbre(causa);
    }
    // Turns on extended result codes, which the first switch of ErrorDeSqlite relies on.
    sqlite3_extended_result_codes(db, 1);
    p_->db = db;
    p_->descripcion = d;
    p_->tiempoEspera = d.TiempoEsperaComando;
    // A newly opened file starts with no tables marked, so triggers are checked again on first
    // write.
    p_->vigiladas.clear();
    RegistrarColacion(db);
    // All three callbacks get this Impl's address; it has to stay valid until the handle is
    // closed.
    sqlite3_set_authorizer(db, &Impl::Autorizador, p_.get());
    sqlite3_progress_handler(db, 4000, &Impl::Progreso, p_.get());
    sqlite3_rollback_hook(db, &Impl::AlDeshacer, p_.get());
    // Applies the time-out to SQLite's busy wait now that a handle exists.
    TiempoEsperaComando(d.TiempoEsperaComando);
    try {
        p_->Exec("PRAGMA foreign_keys=ON");
        // An automatic index misses equal texts of different lengths under the
        // collation ('abc' and 'abc  ' in a join on an unindexed column).
        p_->Exec("PRAGMA automatic_index=OFF");
        // Reading the schema proves the file is a database (and not, say, an .mdb).
        p_->Exec("SELECT count(*) FROM sqlite_schema");
    } catch (const ErrorMotor& e) {
        // On any set-up failure the handle is closed and cleared, and the first error's text
        // becomes the cause shown in the login message.
        sqlite3_close(db);
        p_->db = nullptr;
        throw noAbre(e.Errores.front().Description);
    }
}

// sqlite3_close_v2 defers the actual close while statements are still unfinalized, such as one
// still held by a LecturaSqlite. The handle pointer is cleared at once.
void MotorSqlite::Cerrar() {
    if (!p_->db) return;
    sqlite3_close_v2(p_->db);
    p_->db = nullptr;
    p_->vigiladas.clear();
}

// Does nothing unless a statement or block is running. `cancelar` is set before the interrupt so
// that Fallar reports a cancel and not a time-out.
void MotorSqlite::Interrumpir() {
    if (!p_->ejecutando.load()) return;
    p_->cancelar = true;
    if (sqlite3* db = p_->db) sqlite3_interrupt(db);
}

bool MotorSqlite::Abierto() const { return p_->db != nullptr; }

sqlite3* MotorSqlite::Manejador() const { return p_->db; }

// Runs every statement of the text in order. Only the first statement that returns columns has its
// rows kept; later ones are stepped and their rows dropped. FilasAfectadas adds up the changes of
// write statements: inserts of 1 and 3 rows give 4. The `max` with 0 starts that sum at 0 from any
// lower starting value.
ResultadoEjecucion MotorSqlite::Ejecutar(const std::string& sentencia, std::span<const Valor> parametros) {
    p_->ExigirAbierta();
    ResultadoEjecucion r;
    const char* texto = sentencia.c_str();
    const char* fin = texto + sentencia.size();
    size_t siguienteParametro = 0;
    p_->EmpezarReloj();
    p_->cancelar = false;
    p_->ejecutando = true;
    struct Reloj {
        Impl* im;
        ~Reloj() {
            im->conLimite = false;
            im->ejecutando = false;
        }
    } reloj{p_.get()};
    while (texto < fin) {
        Sentencia st;
        const char* resto = nullptr;
        p_->Preparar(st, texto, static_cast<int>(fin - texto), &resto);
        // If SQLite consumed nothing, the loop stops instead of preparing the same text forever.
        if (resto <= texto) break;  // nothing consumed: never loop
        texto = resto;
        // A stretch of only blanks or comments yields no handle; the loop moves past it.
        if (!st.get()) continue;  // only blanks or comments
        p_->Enlazar(st.get(), parametros, siguienteParametro);
        // Declared columns alone decide here, so an INSERT ... RETURNING that comes first also
        // supplies the rows.
        if (sqlite3_column_count(st.get()) > 0 && !r.Filas) {
            r.Filas = p_->LeerTodo(st.get());
            continue;
        }
        int rc;
        while ((rc = sqlite3_step(st.get())) == SQLITE_ROW) {
        }
        if (rc != SQLITE_DONE) p_->Fallar(sqlite3_extended_errcode(p_->db));
        // sqlite3_changes64 keeps the count of the last INSERT, UPDATE or DELETE. Checking
        // EsEscritura first stops DDL and other statements from adding that previous count a
        // second time.
        if (EsEscritura(sqlite3_sql(st.get()))) r.FilasAfectadas = std::max<int64_t>(r.FilasAfectadas, 0) + sqlite3_changes64(p_->db);
    }
    return r;
}

// Only the first statement of the text is prepared. It must return columns and be read-only, and
// anything after it other than blanks and semicolons (a comment included) gives nullptr.
std::unique_ptr<LecturaMotor> MotorSqlite::AbrirLectura(const std::string& sentencia) {
    p_->ExigirAbierta();
    Sentencia st;
    const char* resto = nullptr;
    p_->Preparar(st, sentencia.c_str(), static_cast<int>(sentencia.size()), &resto);
    // One statement that returns rows; anything else is read by Ejecutar.
    if (!st.get() || sqlite3_column_count(st.get()) == 0 || !sqlite3_stmt_readonly(st.get())) return nullptr;
    for (const char* p = resto; p && *p; ++p)
        if (*p != ' ' && *p != '\t' && *p != '\r' && *p != '\n' && *p != ';') return nullptr;
    return std::make_unique<LecturaSqlite>(*p_, std::move(st));
}

// Fails, like any Exec, if a transaction is already open on the handle.
void MotorSqlite::ComenzarTransaccion() {
    p_->ExigirAbierta();
    // IMMEDIATE takes the write lock at once: a writer that waits, waits at the
    // start (busy time-out) instead of failing halfway through.
    p_->Exec("BEGIN IMMEDIATE");
}

void MotorSqlite::ConfirmarTransaccion() {
    p_->ExigirAbierta();
    p_->Exec("COMMIT");
}

void MotorSqlite::DeshacerTransaccion() {
    p_->ExigirAbierta();
    p_->Exec("ROLLBACK");
}

// Autocommit 0 means a transaction is open on the handle, whether it began here or through SQL
// text.
bool MotorSqlite::EnTransaccion() const { return p_->db && sqlite3_get_autocommit(p_->db) == 0; }

// Negative values count as 0. 30 seconds becomes a 30000 ms busy wait, while 0 becomes INT_MAX ms,
// about 24.8 days, which serves as a wait without limit.
void MotorSqlite::TiempoEsperaComando(int segundos) {
    p_->tiempoEspera = segundos < 0 ? 0 : segundos;
    if (p_->db) sqlite3_busy_timeout(p_->db, p_->tiempoEspera > 0 ? p_->tiempoEspera * 1000 : INT_MAX);
}

// The same naming rule as Abrir: BaseDatos, or else the file's stem.
std::string MotorSqlite::BaseDatosPredeterminada() const {
    const auto& d = p_->descripcion;
    return d.BaseDatos.empty() ? std::filesystem::path(d.Archivo).stem().string() : d.BaseDatos;
}

// The current name in any case, or the current file path, changes nothing. An empty name is tested
// before `front()` is read. A name with a path separator or a leading dot is refused as not
// existing.
void MotorSqlite::BaseDatosPredeterminada(const std::string& nombre) {
    p_->ExigirAbierta();
    std::string actual = BaseDatosPredeterminada();
    if (Mayusculas(nombre) == Mayusculas(actual) || nombre == p_->descripcion.Archivo) return;
    // Another database of the same data folder, as USE on a server.
    if (nombre.empty() || nombre.find('/') != std::string::npos || nombre.find('\\') != std::string::npos ||
        nombre.front() == '.')
        throw ErrorMotor(CodigoError::ErrorEnComando,
                         "Database '" + nombre + "' does not exist. Make sure that the name is entered correctly.",
                         kFuente, "42000", 911);
    // Refused inside a transaction, since the open transaction belongs to the handle that is about
    // to close.
    if (EnTransaccion())
        throw ErrorMotor(CodigoError::OperacionNoPermitida, "Operation is not allowed in this context.", kFuente);
    DescripcionConexion d = p_->descripcion;
    d.BaseDatos = nombre;
    // Names of databases ignore letter case, as on SQL Server.
    d.Archivo = Archivos::ResolverSinMayusculas((std::filesystem::path(d.Archivo).parent_path() / (nombre + ".db")).string());
    // The new file is opened before the current one is closed. A name that cannot be opened
    // therefore leaves the current connection as it was.
    MotorSqlite otro;
    try {
        otro.Abrir(d);
    } catch (const ErrorMotor&) {
        throw ErrorMotor(CodigoError::ErrorEnComando,
                         "Database '" + nombre + "' does not exist. Make sure that the name is entered correctly.",
                         kFuente, "42000", 911);
    }
    // After the swap, `otro` holds the old, already closed Impl, so its destructor's Cerrar
    // returns at once.
    Cerrar();
    std::swap(p_, otro.p_);
    // The callbacks point at the Impl they were registered with, which moved along.
}

// Tables and views of main, ordered by kind and then by name in any case. ESCAPE makes the
// underscore in 'sqlite\_%' literal, so only names that begin with "sqlite_" count as system
// tables.
std::vector<TablaCatalogo> MotorSqlite::Tablas() {
    p_->ExigirAbierta();
    std::vector<TablaCatalogo> r;
    Sentencia st;
    const char* sql =
        "SELECT name, CASE WHEN name LIKE 'sqlite\\_%' ESCAPE '\\' THEN 'SYSTEM TABLE' "
        "WHEN type='view' THEN 'VIEW' ELSE 'TABLE' END AS tipo FROM main.sqlite_schema "
        "WHERE type IN ('table','view') ORDER BY tipo, name COLLATE NOCASE";
    if (sqlite3_prepare_v2(p_->db, sql, -1, st.Direccion(), nullptr) != SQLITE_OK)
        p_->Fallar(sqlite3_extended_errcode(p_->db));
    int rc;
    while ((rc = sqlite3_step(st.get())) == SQLITE_ROW) r.push_back({TextoColumna(st.get(), 0), TextoColumna(st.get(), 1)});
    if (rc != SQLITE_DONE) p_->Fallar(sqlite3_extended_errcode(p_->db));
    return r;
}

std::vector<ColumnaCatalogo> MotorSqlite::Columnas(const std::string& tabla) {
    p_->ExigirAbierta();
    std::vector<ColumnaCatalogo> r;
    Sentencia st;
    const char* sql = "SELECT cid, name, type, \"notnull\", dflt_value FROM main.pragma_table_info(?1) ORDER BY cid";
    if (sqlite3_prepare_v2(p_->db, sql, -1, st.Direccion(), nullptr) != SQLITE_OK)
        p_->Fallar(sqlite3_extended_errcode(p_->db));
    sqlite3_bind_text(st.get(), 1, tabla.c_str(), static_cast<int>(tabla.size()), SQLITE_TRANSIENT);
    int rc;
    while ((rc = sqlite3_step(st.get())) == SQLITE_ROW) {
        ColumnaCatalogo c;
        c.Tabla = tabla;
        c.Posicion = sqlite3_column_int(st.get(), 0) + 1;
        c.Nombre = TextoColumna(st.get(), 1);
        TipoDeclarado t = TiposSqlite::Interpretar(TextoColumna(st.get(), 2));
        c.Tipo = t.TipoEsquema;
        c.LongitudMaxima = t.Longitud;
        c.Precision = t.Precision;
        c.Escala = t.Escala;
        c.AdmiteNulos = sqlite3_column_int(st.get(), 3) == 0;
        if (sqlite3_column_type(st.get(), 4) != SQLITE_NULL) c.ValorPredeterminado = TextoColumna(st.get(), 4);
        r.push_back(std::move(c));
    }
    if (rc != SQLITE_DONE) p_->Fallar(sqlite3_extended_errcode(p_->db));
    return r;
}

// `pk` is a column's place in the primary key, from 1 upward, so ordering by it gives the key's
// order. A table without a declared key gives an empty list.
std::vector<std::string> MotorSqlite::ClavePrimaria(const std::string& tabla) {
    p_->ExigirAbierta();
    std::vector<std::string> r;
    Sentencia st;
    const char* sql = "SELECT name FROM main.pragma_table_info(?1) WHERE pk > 0 ORDER BY pk";
    if (sqlite3_prepare_v2(p_->db, sql, -1, st.Direccion(), nullptr) != SQLITE_OK)
        p_->Fallar(sqlite3_extended_errcode(p_->db));
    sqlite3_bind_text(st.get(), 1, tabla.c_str(), static_cast<int>(tabla.size()), SQLITE_TRANSIENT);
    while (sqlite3_step(st.get()) == SQLITE_ROW) r.push_back(TextoColumna(st.get(), 0));
    return r;
}

// Reads the seven columns of ConsultaIndices: columns 0 and 5 as text, the others as integers, and
// NULL as Nulo. EsquemaSqlite::Indices then builds the catalogue entries from those rows.
std::vector<IndiceCatalogo> MotorSqlite::Indices(const std::string& tabla) {
    p_->ExigirAbierta();
    Sentencia st;
    if (sqlite3_prepare_v2(p_->db, EsquemaSqlite::ConsultaIndices, -1, st.Direccion(), nullptr) != SQLITE_OK)
        p_->Fallar(sqlite3_extended_errcode(p_->db));
    sqlite3_bind_text(st.get(), 1, tabla.c_str(), static_cast<int>(tabla.size()), SQLITE_TRANSIENT);
    std::vector<std::vector<Valor>> filas;
    while (sqlite3_step(st.get()) == SQLITE_ROW) {
        std::vector<Valor> f;
        for (int c = 0; c < 7; ++c) {
            if (sqlite3_column_type(st.get(), c) == SQLITE_NULL) f.emplace_back(Nulo{});
            else if (c == 0 || c == 5) f.emplace_back(TextoColumna(st.get(), c));
            else f.emplace_back(static_cast<int64_t>(sqlite3_column_int64(st.get(), c)));
        }
        filas.push_back(std::move(f));
    }
    return EsquemaSqlite::Indices(filas);
}

// Gives Vacio when the connection is closed. Otherwise it returns the rowid of the connection's
// latest successful insert, which SQLite reports as 0 when there has been none.
Valor MotorSqlite::UltimaIdentidad() {
    if (!p_->db) return Vacio{};
    return static_cast<int64_t>(sqlite3_last_insert_rowid(p_->db));
}

// Gives a closed engine; Abrir must be called before it can run anything.
std::unique_ptr<Motor> CrearMotorSqlite() { return std::make_unique<MotorSqlite>(); }

}  // namespace holdara
