/*
 * Runs statements on a PostgreSQL server through libpq and returns ADO-shaped results and errors.
 * Abrir maps the psqlODBC connection string to libpq parameters. Ejecutar forgets cached column
 * declarations around possible schema changes and failures, then calls EjecutarEnSavepoint, which
 * puts a statement under a savepoint inside an open transaction so that its failure undoes only
 * itself. EjecutarDirecto sends the statement, reads every result row by row through Lectora,
 * turns server text into values, and lets Ajustar apply the Transact-SQL declarations kept in
 * column comments. Cursor readings, transactions, catalogue lookups and database switching share
 * the one connection; Interrumpir reaches it from another thread through the mutex-guarded
 * activa_, cancelar_ and cancelacion_.
 */
#include "db/postgres/MotorPostgres.h"

#include <libpq-fe.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <optional>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>

#include "db/ado/Ado.h"
#include "db/ado/ConversionValor.h"
#include "db/odbc/CadenaOdbc.h"
#include "db/odbc/TiposOdbc.h"
#include "db/postgres/ComunPostgres.h"
#include "db/sql/TextoSinCaso.h"

namespace holdara {

namespace {

constexpr int32_t kSinTransaccion = -2147168242;     // 8004D00E, no transaction is active
constexpr int32_t kTransaccionActiva = -2147168237;  // 8004D013, only one transaction per session
// Objects below this oid are the system's own (FirstNormalObjectId).
constexpr Oid kPrimerOidPropio = 16384;

// Type oids of PostgreSQL's built-in types.
enum : Oid {
    kBool = 16, kBytea = 17, kChar = 18, kName = 19, kInt8 = 20, kInt2 = 21, kInt4 = 23, kText = 25, kOid = 26,
    kFloat4 = 700, kFloat8 = 701, kUnknown = 705, kMoney = 790, kBpchar = 1042, kVarchar = 1043, kDate = 1082,
    kTime = 1083, kTimestamp = 1114, kTimestampTz = 1184, kTimeTz = 1266, kNumeric = 1700, kUuid = 2950
};

// How the values of a column are read from the server's text.
enum class Lectura : uint8_t { Texto, Binario, Entero, Booleano, Doble, Numerico, Moneda, Fecha, Hora, Guid };

// The ADO type reported for a column, its defined size, and how Lectora parses each value of it.
struct TipoColumna {
    int Ado;
    int64_t Tamano;
    Lectura Como;
};

// For bpchar and varchar, the modifier is the declared length plus 4. varchar(20) arrives as 24
// and becomes adVarWChar of 20. A column with no length arrives as −1 and becomes long text. Any
// oid not listed, text and unknown among them, is read as long text.
TipoColumna TipoDe(Oid tipo, int modificador) {
    switch (tipo) {
    case kBool: return {adBoolean, 2, Lectura::Booleano};
    case kInt2: return {adSmallInt, 2, Lectura::Entero};
    case kInt4: return {adInteger, 4, Lectura::Entero};
    case kOid:
    case kInt8: return {adBigInt, 8, Lectura::Entero};
    case kFloat4: return {adSingle, 4, Lectura::Doble};
    case kFloat8: return {adDouble, 8, Lectura::Doble};
    case kNumeric: return {adNumeric, 19, Lectura::Numerico};
    case kMoney: return {adCurrency, 8, Lectura::Moneda};
    case kDate: return {adDBDate, 6, Lectura::Fecha};
    case kTime:
    case kTimeTz: return {adDBTime, 6, Lectura::Hora};
    case kTimestamp:
    case kTimestampTz: return {adDBTimeStamp, 16, Lectura::Fecha};
    case kUuid: return {adGUID, 16, Lectura::Guid};
    case kBytea: return {adLongVarBinary, 2147483647, Lectura::Binario};
    case kBpchar:
        if (modificador > 4) return {adWChar, modificador - 4, Lectura::Texto};
        return {adLongVarWChar, 2147483647, Lectura::Texto};
    case kVarchar:
        if (modificador > 4) return {adVarWChar, modificador - 4, Lectura::Texto};
        return {adLongVarWChar, 2147483647, Lectura::Texto};
    case kName: return {adVarWChar, 64, Lectura::Texto};
    case kChar: return {adWChar, 1, Lectura::Texto};
    default: return {adLongVarWChar, 2147483647, Lectura::Texto};
    }
}

// Reads exactly `cuantos` digits starting at `desde`. It returns −1 when they run past the end or
// include a non-digit, so callers test for a negative result. Numero("12:34:56", 3, 2) gives 34.
int Numero(std::string_view t, size_t desde, size_t cuantos) {
    int n = 0;
    if (desde + cuantos > t.size()) return -1;
    for (size_t i = desde; i < desde + cuantos; ++i) {
        if (t[i] < '0' || t[i] > '9') return -1;
        n = n * 10 + (t[i] - '0');
    }
    return n;
}

// "YYYY-MM-DD[ HH:MM:SS[.ffffff]][+zz]" as the session's ISO DateStyle writes
// it; the fraction goes, as ODBC's timestamp of the other engine drops it.
bool LeerFecha(std::string_view t, FechaHora& f) {
    f.Anio = Numero(t, 0, 4);
    // A four-digit year with '-' at positions 4 and 7 is required. A bad month or day shows up as
    // −1 and is caught by the final test.
    if (f.Anio < 0 || t.size() < 10 || t[4] != '-' || t[7] != '-') return false;
    f.Mes = Numero(t, 5, 2);
    f.Dia = Numero(t, 8, 2);
    f.Hora = f.Minuto = f.Segundo = 0;
    if (t.size() > 10) {
        // A time part must be exactly " HH:MM:SS" from position 10 to 18.
        if (t.size() < 19 || t[10] != ' ' || t[13] != ':' || t[16] != ':') return false;
        f.Hora = Numero(t, 11, 2);
        f.Minuto = Numero(t, 14, 2);
        f.Segundo = Numero(t, 17, 2);
        std::string_view resto = t.substr(19);
        // Skips the fraction's digits. When only digits follow the '.', find_first_not_of returns
        // npos and min() removes the whole rest.
        if (!resto.empty() && resto.front() == '.')
            resto.remove_prefix(std::min(resto.size(), resto.find_first_not_of("0123456789", 1)));
        // A BC year or anything but a zone offset is kept as text.
        if (!resto.empty() && resto.front() != '+' && resto.front() != '-') return false;
    }
    // Any field that Numero rejected is negative here; month and day must also be above zero.
    return f.Mes > 0 && f.Dia > 0 && f.Hora >= 0 && f.Minuto >= 0 && f.Segundo >= 0;
}

int Hex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Checks only the lead-byte and continuation-byte structure, and rejects any NUL byte. A text that
// fails here is sent as bytea by EnviarConParametros.
bool Utf8Valido(std::string_view s) {
    size_t i = 0;
    while (i < s.size()) {
        auto c = static_cast<unsigned char>(s[i]);
        if (c == 0) return false;
        size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (n == 0 || i + n > s.size()) return false;
        for (size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
        i += n;
    }
    return true;
}

// A text value as it is; any other value through ValorATexto.
std::string TextoDe(const Valor& v) {
    if (auto s = std::get_if<std::string>(&v)) return *s;
    return ValorATexto(v);
}

// Lets Resultado free each PGresult with PQclear on every exit path, exceptions included.
struct LiberarResultado {
    void operator()(PGresult* r) const { PQclear(r); }
};
using Resultado = std::unique_ptr<PGresult, LiberarResultado>;

// A warning of the server kept for the statement's outcome; its notices (a
// table dropped "if exists" that was not there) are no part of it, as SQL
// Server's informational messages are none of ADO's errors.
void AlAviso(void* motor, const PGresult* r) {
    // The context pointer is the avisos_ vector that Abrir and BaseDatosPredeterminada register
    // with PQsetNoticeReceiver.
    auto* avisos = static_cast<std::vector<ErrorProveedor>*>(motor);
    const char* severidad = PQresultErrorField(r, PG_DIAG_SEVERITY_NONLOCALIZED);
    // The non-localized severity is compared, so the test works whatever language the server
    // writes its messages in. NOTICE, INFO and the other levels are dropped.
    if (!severidad || std::strcmp(severidad, "WARNING") != 0) return;
    const char* estado = PQresultErrorField(r, PG_DIAG_SQLSTATE);
    const char* texto = PQresultErrorField(r, PG_DIAG_MESSAGE_PRIMARY);
    avisos->push_back(ErrorProveedor{0, estado ? estado : "", 0, texto ? texto : "", "PostgreSQL"});
}

}  // namespace

std::unique_ptr<Motor> CrearMotorPostgres() { return std::make_unique<MotorPostgres>(); }

MotorPostgres::~MotorPostgres() {
    try {
        Cerrar();
    } catch (...) {
        // A destructor must not throw.
    }
}

// Each public operation starts here, so a closed engine fails with ADO's "object is closed" error
// and never touches a null connection.
void MotorPostgres::ExigirAbierto() const {
    if (!conexion_)
        throw ErrorMotor(CodigoError::ObjetoCerrado, "Operation is not allowed when the object is closed.", fuente_);
}

std::string MotorPostgres::Ocultar(std::string texto) const {
    // Every occurrence of the password in a message becomes "****", but only when the password has
    // three or more characters. The next search starts at p + 4, past the inserted mask.
    if (clave_.size() >= 3) {
        for (size_t p = texto.find(clave_); p != std::string::npos; p = texto.find(clave_, p + 4))
            texto.replace(p, clave_.size(), "****");
    }
    return texto;
}

ErrorMotor MotorPostgres::ErrorDeConexion(bool alConectar) const {
    // A null connection arises only when PQconnectdbParams could not allocate one, hence the fixed
    // "out of memory" text.
    std::string m = conexion_ ? Ocultar(PQerrorMessage(conexion_)) : std::string("out of memory");
    while (!m.empty() && (m.back() == '\n' || m.back() == ' ')) m.pop_back();
    // A failed connect gives FalloNoEspecificado with SQLSTATE 08001; a failure on an open link is
    // classified as the lost connection 08006.
    if (alConectar)
        return ErrorMotor(CodigoError::FalloNoEspecificado, m, fuente_, "08001", 0);
    return ErrorMotor({ComunPostgres::ClasificarError("08006", m, 0, fuente_)});
}

ErrorProveedor MotorPostgres::ErrorDe(const PGresult* r) const {
    const char* estado = PQresultErrorField(r, PG_DIAG_SQLSTATE);
    const char* primario = PQresultErrorField(r, PG_DIAG_MESSAGE_PRIMARY);
    // Prefers the primary message without libpq's severity prefix and detail lines, and falls back
    // to the whole error message.
    std::string m = Ocultar(primario ? primario : PQresultErrorMessage(r));
    while (!m.empty() && (m.back() == '\n' || m.back() == ' ')) m.pop_back();
    // An error libpq raised itself (a broken link) has no state: the link's.
    if (!estado) return ComunPostgres::ClasificarError(PQstatus(conexion_) == CONNECTION_BAD ? "08006" : "HY000", m, 0,
                                                        fuente_);
    return ComunPostgres::ClasificarError(estado, m, 1, fuente_);
}

void MotorPostgres::Abrir(const DescripcionConexion& d) {
    if (conexion_)
        throw ErrorMotor(CodigoError::ObjetoAbierto, "Operation is not allowed when the object is open.", fuente_);
    std::string host, puerto, base, usuario, ajustes;
    clave_.clear();
    // The psqlODBC string the settings build for the server.
    for (const auto& [k, v] : CadenaOdbc::Analizar(d.CadenaOdbc)) {
        if (textosql::IgualesSinCaso(k, "Servername") || textosql::IgualesSinCaso(k, "Server")) host = v;
        else if (textosql::IgualesSinCaso(k, "Port")) puerto = v;
        else if (textosql::IgualesSinCaso(k, "Database")) base = v;
        else if (textosql::IgualesSinCaso(k, "UID") || textosql::IgualesSinCaso(k, "Username")) usuario = v;
        else if (textosql::IgualesSinCaso(k, "PWD") || textosql::IgualesSinCaso(k, "Password")) clave_ = v;
        else if (textosql::IgualesSinCaso(k, "ConnSettings")) ajustes = v;
    }
    // A negative command time-out becomes 0. For statement_timeout, 0 means no limit.
    tiempoEspera_ = d.TiempoEsperaComando < 0 ? 0 : d.TiempoEsperaComando;
    const std::string espera = std::to_string(std::max(d.TiempoEsperaConexion, 0));
    // Dates as ISO text whatever the server's default, doubles with every
    // digit, and the statement time-out from the start.
    const std::string opciones = "-c DateStyle=ISO -c extra_float_digits=3 -c statement_timeout=" +
                                 std::to_string(static_cast<int64_t>(tiempoEspera_) * 1000);
    // Every value goes as a value: no name can carry more connection options.
    const char* claves[] = {"host", "port", "dbname", "user", "password", "connect_timeout",
                            "client_encoding", "options", "fallback_application_name", nullptr};
    const char* valores[] = {host.c_str(), puerto.c_str(), base.c_str(), usuario.c_str(), clave_.c_str(),
                             espera.c_str(), "UTF8", opciones.c_str(), "holdara", nullptr};
    conexion_ = PQconnectdbParams(claves, valores, 0);
    // The error is built before PQfinish because it reads PQerrorMessage from the connection.
    // PQfinish is still needed for a non-null connection that failed.
    if (!conexion_ || PQstatus(conexion_) != CONNECTION_OK) {
        ErrorMotor e = ErrorDeConexion(true);
        PQfinish(conexion_);
        conexion_ = nullptr;
        clave_.clear();
        throw e;
    }
    // The receiver writes into this object's avisos_; after a connection swap it must be
    // registered again.
    PQsetNoticeReceiver(conexion_, AlAviso, &avisos_);
    // Created once per connection, for Interrumpir to use from another thread.
    cancelacion_ = PQgetCancel(conexion_);
    // The time-out already went in the startup options, so the first statement needs no SET.
    tiempoAplicado_ = tiempoEspera_;
    tiempoEnTransaccion_ = false;
    transaccionApi_ = false;
    baseDatos_ = d.BaseDatos.empty() ? base : d.BaseDatos;
    if (!ajustes.empty()) {
        try {
            // ConnSettings run as plain SQL through the simple protocol, so they may hold several
            // statements.
            EjecutarDirecto(ajustes, {}, false);
        } catch (const ErrorMotor& e) {
            // A failing setting closes the session again. Each error's number becomes
            // FalloNoEspecificado, so the caller sees a failed open.
            Cerrar();
            std::vector<ErrorProveedor> lista = e.Errores;
            for (auto& x : lista) x.Number = CodigoError::FalloNoEspecificado;
            throw ErrorMotor(std::move(lista));
        }
    }
    // Saved only after everything succeeded; BaseDatosPredeterminada opens its next session from
    // it.
    descripcion_ = d;
}

void MotorPostgres::Cerrar() {
    if (!conexion_) return;
    OlvidarDeclaraciones();
    {
        // Freed under the mutex, so Interrumpir never calls PQcancel with a freed object.
        std::lock_guard<std::mutex> l(mutexActiva_);
        if (cancelacion_) PQfreeCancel(cancelacion_);
        cancelacion_ = nullptr;
    }
    // Ending the session rolls back what is pending, as ADO does on close.
    PQfinish(conexion_);
    conexion_ = nullptr;
    clave_.clear();
    descripcion_ = {};
    transaccionApi_ = false;
}

bool MotorPostgres::EnTransaccion() const {
    if (!conexion_) return false;
    PGTransactionStatusType t = PQtransactionStatus(conexion_);
    // INERROR counts as in a transaction because a failed transaction still has to be rolled back.
    // ACTIVE means a command is still running.
    return t == PQTRANS_INTRANS || t == PQTRANS_INERROR || t == PQTRANS_ACTIVE;
}

void MotorPostgres::TiempoEsperaComando(int segundos) { tiempoEspera_ = segundos < 0 ? 0 : segundos; }

// Issues SET statement_timeout only when the wanted value differs from the applied one. A SET made
// inside a transaction can be undone by a rollback, so once the session is idle again the applied
// value is marked unknown (−1). If 30 seconds were set inside BEGIN and the transaction was rolled
// back, the next statement sends the SET again. Nothing is sent while the transaction is in error,
// because the server would refuse it.
void MotorPostgres::AplicarTiempoEspera() {
    PGTransactionStatusType t = PQtransactionStatus(conexion_);
    // A value set inside a transaction that has ended since may have been undone with it.
    if (tiempoEnTransaccion_ && t == PQTRANS_IDLE) {
        tiempoEnTransaccion_ = false;
        tiempoAplicado_ = -1;
    }
    if (tiempoEspera_ == tiempoAplicado_ || t == PQTRANS_INERROR) return;
    const std::string sql = "SET statement_timeout = " + std::to_string(static_cast<int64_t>(tiempoEspera_) * 1000);
    Resultado r(PQexec(conexion_, sql.c_str()));
    if (PQresultStatus(r.get()) != PGRES_COMMAND_OK) throw ErrorMotor({ErrorDe(r.get())});
    tiempoAplicado_ = tiempoEspera_;
    tiempoEnTransaccion_ = t != PQTRANS_IDLE;
}

std::string MotorPostgres::NumerarParametros(const std::string& s) {
    std::string r;
    r.reserve(s.size() + 16);
    int n = 0;
    size_t i = 0;
    auto copiarHasta = [&](size_t fin) {
        fin = std::min(fin, s.size());
        r.append(s, i, fin - i);
        i = fin;
    };
    while (i < s.size()) {
        char c = s[i];
        if (c == '\'' || c == '"') {
            // A literal or a quoted name; its quote doubled inside. E'' strings
            // escape with a backslash.
            const bool barra = c == '\'' && i > 0 && (s[i - 1] == 'E' || s[i - 1] == 'e');
            size_t j = i + 1;
            while (j < s.size()) {
                if (barra && s[j] == '\\') {
                    j += 2;
                    continue;
                }
                if (s[j] == c) {
                    if (j + 1 < s.size() && s[j + 1] == c) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            // An unterminated literal ends at the text's end; copiarHasta clamps the end to the
            // size.
            copiarHasta(j + 1);
        } else if (c == '-' && i + 1 < s.size() && s[i + 1] == '-') {
            size_t fin = s.find('\n', i);
            // A -- comment runs through its newline, or to the end when none follows.
            copiarHasta(fin == std::string::npos ? s.size() : fin + 1);
        } else if (c == '/' && i + 1 < s.size() && s[i + 1] == '*') {
            // PostgreSQL's block comments nest.
            size_t j = i + 2;
            int nivel = 1;
            while (j < s.size() && nivel > 0) {
                if (s.compare(j, 2, "/*") == 0) {
                    ++nivel;
                    j += 2;
                } else if (s.compare(j, 2, "*/") == 0) {
                    --nivel;
                    j += 2;
                } else {
                    ++j;
                }
            }
            copiarHasta(j);
        } else if (c == '$' && (i == 0 || !(std::isalnum(static_cast<unsigned char>(s[i - 1])) || s[i - 1] == '_'))) {
            // $tag$ ... $tag$, unless it is a $1 already.
            size_t j = i + 1;
            // Tag characters are letters, digits and '_'. A digit right after '$' stops the scan,
            // so "$1" is not taken as a tag, and a '$' that follows a name character is left as
            // part of that name.
            while (j < s.size() && (std::isalnum(static_cast<unsigned char>(s[j])) || s[j] == '_') &&
                   !(j == i + 1 && std::isdigit(static_cast<unsigned char>(s[j]))))
                ++j;
            // "$$" or "$tag$" copies everything through the next identical marker, or to the end
            // when there is none. A lone '$' is copied as one character.
            if (j < s.size() && s[j] == '$') {
                std::string marca = s.substr(i, j - i + 1);
                size_t fin = s.find(marca, j + 1);
                copiarHasta(fin == std::string::npos ? s.size() : fin + marca.size());
            } else {
                copiarHasta(i + 1);
            }
        } else if (c == '?') {
            // Numbered by order of appearance, matching the order of the parameter span.
            r += '$';
            r += std::to_string(++n);
            ++i;
        } else {
            r += c;
            ++i;
        }
    }
    return r;
}

void MotorPostgres::Enviar(const std::string& sentencia, std::span<const Valor> parametros, bool enPunto) {
    if (enPunto) {
        // Savepoint, statement and release go out together and the server
        // answers them in order; a failure makes it skip the rest up to the
        // sync, leaving the transaction to be rolled back to the savepoint.
        auto sola = [this](const char* sql) {
            return PQsendQueryParams(conexion_, sql, 0, nullptr, nullptr, nullptr, nullptr, 0);
        };
        // The && chain stops at the first send that fails. Whatever was queued is then dropped by
        // SalirDeTuberia before the connection error is thrown.
        const bool enviado = PQenterPipelineMode(conexion_) && sola("SAVEPOINT holdara_motor") &&
                             EnviarConParametros(sentencia, parametros) && sola("RELEASE SAVEPOINT holdara_motor") &&
                             PQpipelineSync(conexion_);
        if (!enviado) {
            ErrorMotor e = ErrorDeConexion(false);
            SalirDeTuberia();
            throw e;
        }
        return;
    }
    int enviado;
    if (parametros.empty()) {
        // The simple protocol: a text of several statements gives each result.
        enviado = PQsendQuery(conexion_, sentencia.c_str());
    } else {
        enviado = EnviarConParametros(sentencia, parametros);
    }
    if (!enviado) throw ErrorDeConexion(false);
    // Rows are taken one at a time as they come, into the result store.
    PQsetSingleRowMode(conexion_);
}

void MotorPostgres::SalirDeTuberia() {
    // Returns at once when the connection is closed, not in pipeline mode, or able to leave it
    // now. PQexitPipelineMode fails while answers are pending.
    if (!conexion_ || PQpipelineStatus(conexion_) == PQ_PIPELINE_OFF || PQexitPipelineMode(conexion_)) return;
    // Answers still queued (a read cut short) are taken and dropped first.
    PQpipelineSync(conexion_);
    // Drains answers until the sync arrives and the exit succeeds. It gives up after eight empty
    // reads or on a broken link.
    for (int nulos = 0; nulos < 8 && PQstatus(conexion_) == CONNECTION_OK;) {
        PGresult* r = PQgetResult(conexion_);
        if (!r) {
            ++nulos;
            continue;
        }
        const bool sincronizado = PQresultStatus(r) == PGRES_PIPELINE_SYNC;
        PQclear(r);
        if (sincronizado && PQexitPipelineMode(conexion_)) return;
    }
}

int MotorPostgres::EnviarConParametros(const std::string& sentencia, std::span<const Valor> parametros) {
    {
        // textos is sized once and never grows, so the pointers stored in valores stay valid until
        // PQsendQueryParams has used them. An unset entry is type 0 (left to the server) and a
        // null pointer (SQL NULL).
        const size_t n = parametros.size();
        std::vector<std::string> textos(n);
        std::vector<Oid> tipos(n, 0);
        std::vector<const char*> valores(n, nullptr);
        std::vector<int> largos(n, 0), formatos(n, 0);
        char buf[64];
        for (size_t i = 0; i < n; ++i) {
            const Valor& v = parametros[i];
            std::string& t = textos[i];
            // NULL and Empty both go as SQL NULL.
            if (EsNulo(v) || EsVacio(v)) continue;
            if (auto b = std::get_if<bool>(&v)) {
                // BIT columns are smallints here.
                t = *b ? "1" : "0";
                // A boolean goes as the integer 1 or 0.
                tipos[i] = kInt4;
            } else if (auto e = std::get_if<int64_t>(&v)) {
                t.assign(buf, std::to_chars(buf, buf + sizeof buf, *e).ptr);
                tipos[i] = kInt8;
            } else if (auto d = std::get_if<double>(&v)) {
                // The shortest text that gives the same double back.
                if (std::isnan(*d)) t = "NaN";
                else if (std::isinf(*d)) t = *d > 0 ? "Infinity" : "-Infinity";
                else t.assign(buf, std::to_chars(buf, buf + sizeof buf, *d).ptr);
                tipos[i] = kFloat8;
            } else if (auto m = std::get_if<Moneda>(&v)) {
                // Money goes as numeric text, so no session currency format is involved.
                t = m->ATexto();
                tipos[i] = kNumeric;
            } else if (auto f = std::get_if<FechaHora>(&v)) {
                // A date goes as a timestamp with whole seconds, since FechaHora carries no
                // fraction.
                std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", f->Anio, f->Mes, f->Dia, f->Hora,
                              f->Minuto, f->Segundo);
                t = buf;
                tipos[i] = kTimestamp;
            } else {
                // Any other value goes as text of unknown type, so the server infers its type from
                // where it is used.
                t = TextoDe(v);
                if (!Utf8Valido(t)) {
                    // Bytes that are no text go as they are, as bytea.
                    tipos[i] = kBytea;
                    // Binary format with an explicit length, because text format ends at the first
                    // NUL and the server rejects bytes that are not UTF-8.
                    formatos[i] = 1;
                    largos[i] = static_cast<int>(t.size());
                }
            }
            valores[i] = t.c_str();
        }
        const std::string numerada = NumerarParametros(sentencia);
        return PQsendQueryParams(conexion_, numerada.c_str(), static_cast<int>(n), tipos.data(), valores.data(),
                                 largos.data(), formatos.data(), 0);
    }
}

namespace {

// A numeric value exactly: a double only when it gives back every digit,
// money when no decimal beyond the fourth is dropped, the text otherwise.
Valor ValorNumerico(std::string_view t) {
    // Returns a double only when it gives back every digit. Otherwise a decimal text becomes money
    // when no nonzero digit lies past the fourth decimal, and anything else stays text.
    if (auto d = ConversionValor::DobleExacto(t)) return *d;
    if (ConversionValor::EsTextoDecimal(t)) {
        if (auto m = ConversionValor::MonedaDesdeTexto(t)) {
            size_t punto = t.find('.');
            // Trailing zeros and blanks are ignored. "1.23450000" has its last significant digit
            // at punto + 4 and becomes money; "1.234567" goes further and stays text.
            if (punto == std::string_view::npos || t.find_last_not_of("0 ") <= punto + 4) return *m;
        }
    }
    return std::string(t);
}

// A numeric column kept as text while it was read: money read straight from
// the text when its declaration says money, the exact reading otherwise.
void Resolver(ResultadoConsulta& r, size_t c, bool moneda) {
    // Only cells still held as text are reconverted, since Lectora leaves deferred numeric cells
    // as the server's text. With `moneda`, a money reading is tried first.
    for (size_t f = 0; f < r.NumFilas(); ++f) {
        if (r.ClaseEn(f, c) != ResultadoConsulta::Clase::Texto) continue;
        const std::string_view t = r.TextoEn(f, c);
        if (moneda) {
            if (auto m = ConversionValor::MonedaDesdeTexto(t)) {
                r.Fijar(f, c, Valor(*m));
                continue;
            }
        }
        Valor v = ValorNumerico(t);
        // A cell whose exact reading is still text is left as it is.
        if (!std::holds_alternative<std::string>(v)) r.Fijar(f, c, v);
    }
}

// A result set being read: its columns' readings and where they come from.
struct Lectora {
    ResultadoConsulta r;
    std::vector<Lectura> como;
    // Table oid and attribute number of each column; a computed column has InvalidOid here.
    std::vector<std::pair<Oid, int>> origen;  // table oid and column number
    // Numeric columns of tables, kept as the server's text until the
    // declarations say whether they are money (Resolver).
    std::vector<char> diferida;
    // A scratch buffer reused for money, uuid and bytea conversions.
    std::string bytes;

    // Called once per result. It sizes every per-column vector to PQnfields, so Fila can index
    // them by column.
    void Describir(const PGresult* p) {
        const int n = PQnfields(p);
        r.Columnas.resize(static_cast<size_t>(n));
        como.resize(static_cast<size_t>(n));
        origen.resize(static_cast<size_t>(n));
        diferida.assign(static_cast<size_t>(n), 0);
        for (int c = 0; c < n; ++c) {
            auto& col = r.Columnas[static_cast<size_t>(c)];
            TipoColumna t = TipoDe(PQftype(p, c), PQfmod(p, c));
            col.Nombre = PQfname(p, c);
            col.Tipo = t.Ado;
            col.TamanoDefinido = t.Tamano;
            como[static_cast<size_t>(c)] = t.Como;
            origen[static_cast<size_t>(c)] = {PQftable(p, c), PQftablecol(p, c)};
            // Only numeric columns that come from a table column are deferred, because only those
            // can have a money declaration. Computed numeric values are converted at once.
            if (t.Como == Lectura::Numerico && PQftable(p, c) != InvalidOid) diferida[static_cast<size_t>(c)] = 1;
        }
    }

    void Numerico(std::string_view t) { r.Agregar(ValorNumerico(t)); }

    void Fila(const PGresult* p, int fila) {
        const int n = PQnfields(p);
        for (int c = 0; c < n; ++c) {
            // A NULL keeps its slot in the row as a null value.
            if (PQgetisnull(p, fila, c)) {
                r.AgregarNulo();
                continue;
            }
            const std::string_view t(PQgetvalue(p, fila, c), static_cast<size_t>(PQgetlength(p, fila, c)));
            switch (como[static_cast<size_t>(c)]) {
            case Lectura::Texto: r.AgregarTexto(t); break;
            case Lectura::Entero: {
                int64_t x = 0;
                // The whole text must parse. An integer that does not fit in int64 stays text.
                auto [fin, ec] = std::from_chars(t.data(), t.data() + t.size(), x);
                if (ec == std::errc() && fin == t.data() + t.size()) r.AgregarEntero(x);
                else r.AgregarTexto(t);
                break;
            }
            // The server's text form of a boolean is "t" or "f".
            case Lectura::Booleano: r.AgregarBooleano(!t.empty() && t[0] == 't'); break;
            case Lectura::Doble: {
                double x = 0;
                auto [fin, ec] = std::from_chars(t.data(), t.data() + t.size(), x);
                if (ec == std::errc() && fin == t.data() + t.size()) r.AgregarDoble(x);
                else if (t == "NaN") r.AgregarDoble(std::nan(""));
                else if (t == "Infinity") r.AgregarDoble(HUGE_VAL);
                else if (t == "-Infinity") r.AgregarDoble(-HUGE_VAL);
                else r.AgregarTexto(t);
                break;
            }
            case Lectura::Numerico:
                if (diferida[static_cast<size_t>(c)]) r.AgregarTexto(t);
                else Numerico(t);
                break;
            case Lectura::Moneda: {
                // money's text carries the session's currency marks.
                bytes.clear();
                for (char ch : t)
                    if ((ch >= '0' && ch <= '9') || ch == '.' || ch == '-') bytes += ch;
                if (auto m = ConversionValor::MonedaDesdeTexto(bytes)) r.AgregarMoneda(*m);
                else r.AgregarTexto(t);
                break;
            }
            case Lectura::Fecha: {
                FechaHora f;
                if (LeerFecha(t, f)) r.AgregarFecha(f);
                else r.AgregarTexto(t);
                break;
            }
            case Lectura::Hora: {
                // Reads "HH:MM:SS" only; any fraction or zone after it is ignored. The time is put
                // on the fixed day given there.
                int h = Numero(t, 0, 2), m = Numero(t, 3, 2), s = Numero(t, 6, 2);
                if (h >= 0 && m >= 0 && s >= 0) r.AgregarFecha(FechaHora{1899, 12, 30, h, m, s});
                else r.AgregarTexto(t);
                break;
            }
            case Lectura::Guid: {
                // A uuid becomes upper-case text in braces, the form ADO uses for a GUID.
                bytes.assign(1, '{');
                for (char ch : t) bytes += static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
                bytes += '}';
                r.AgregarTexto(bytes);
                break;
            }
            case Lectura::Binario: {
                // bytea's hex output: \x then two digits a byte.
                if (t.size() >= 2 && t[0] == '\\' && t[1] == 'x') {
                    bytes.resize((t.size() - 2) / 2);
                    for (size_t i = 0; i < bytes.size(); ++i)
                        bytes[i] = static_cast<char>(Hex(t[2 + 2 * i]) * 16 + Hex(t[3 + 2 * i]));
                    r.AgregarTexto(bytes);
                } else {
                    r.AgregarTexto(t);
                }
                break;
            }
            }
        }
    }
};

}  // namespace

bool MotorPostgres::DeshaceSoloLaSentencia(const std::string& sentencia) const {
    // What EjecutarEnSavepoint puts under its savepoint.
    return conexion_ && PQtransactionStatus(conexion_) == PQTRANS_INTRANS && !ComunPostgres::DeTransaccion(sentencia);
}

ResultadoEjecucion MotorPostgres::Ejecutar(const std::string& sentencia, std::span<const Valor> parametros) {
    ExigirAbierto();
    // Cached declarations are dropped before a statement that may change a schema and after any
    // failure, because a failure can undo DDL together with its savepoint.
    if (textosql::PuedeCambiarEsquema(sentencia)) OlvidarDeclaraciones();
    try {
        return EjecutarEnSavepoint(sentencia, parametros);
    } catch (const ErrorMotor&) {
        OlvidarDeclaraciones();
        throw;
    }
}

class MotorPostgres::LecturaCursor final : public LecturaMotor {
public:
    LecturaCursor(MotorPostgres& m, std::string cursor, bool propia)
        : m_(m), cursor_(std::move(cursor)), propia_(propia) {}

    // With the caller's transaction, the cursor is closed under the savepoint. With its own
    // transaction, that transaction is ended: COMMIT when usable, ROLLBACK when a failed FETCH
    // left it in error. Ending the transaction also ends the cursor.
    ~LecturaCursor() override {
        if (!m_.conexion_) return;
        try {
            // Its own transaction wrote nothing of the reading's: a commit, or
            // a rollback when a failed block left it unusable.
            if (!propia_) m_.EjecutarEnSavepoint("CLOSE " + cursor_, {});
            else if (PQtransactionStatus(m_.conexion_) == PQTRANS_INERROR) m_.EjecutarDirecto("ROLLBACK", {}, false);
            else if (PQtransactionStatus(m_.conexion_) == PQTRANS_INTRANS) m_.EjecutarDirecto("COMMIT", {}, false);
        } catch (...) {
            // A destructor must not throw; a lost link has ended the cursor anyway.
        }
    }

    bool Leer(ResultadoConsulta& bloque, size_t filas) override {
        // Fetches at least one row. A block with fewer rows than asked marks the end, so the next
        // call returns false without a FETCH: asking 100 and getting 37 ends the reading.
        filas = std::max<size_t>(filas, 1);
        if (fin_) {
            bloque.Vaciar();
            return false;
        }
        m_.ExigirAbierto();
        const std::string sql = "FETCH FORWARD " + std::to_string(filas) + " FROM " + cursor_;
        ResultadoEjecucion r;
        try {
            // Inside the caller's transaction a failed block undoes only itself.
            r = propia_ ? m_.EjecutarDirecto(sql, {}, true, false, &bloque) : m_.EjecutarEnSavepoint(sql, {});
        } catch (...) {
            // After any failure the reading is over; the cursor may no longer exist.
            fin_ = true;
            throw;
        }
        if (!r.Filas) {
            fin_ = true;
            bloque.Vaciar();
            return false;
        }
        bloque = std::move(*r.Filas);
        if (bloque.NumFilas() < filas) fin_ = true;
        return bloque.NumFilas() > 0;
    }

private:
    MotorPostgres& m_;
    std::string cursor_;
    bool propia_;
    bool fin_ = false;
};

std::unique_ptr<LecturaMotor> MotorPostgres::AbrirLectura(const std::string& sentencia) {
    ExigirAbierto();
    // A cursor needs a transaction, so an idle session gets its own BEGIN and the reader commits
    // it when it is destroyed.
    const bool propia = PQtransactionStatus(conexion_) == PQTRANS_IDLE;
    // The counter makes each cursor name unique within this engine.
    const std::string cursor = "holdara_lectura_" + std::to_string(++lecturas_);
    const std::string sql = "DECLARE " + cursor + " NO SCROLL CURSOR FOR " + sentencia;
    if (!propia) {
        EjecutarEnSavepoint(sql, {});
    } else {
        EjecutarDirecto("BEGIN", {}, false);
        try {
            EjecutarDirecto(sql, {}, false);
        } catch (...) {
            // A DECLARE that fails rolls back the BEGIN just sent, so no transaction is left open.
            // A failing rollback is ignored so that the DECLARE's error is the one rethrown.
            try {
                if (conexion_) EjecutarDirecto("ROLLBACK", {}, false);
            } catch (...) {
            }
            throw;
        }
    }
    return std::make_unique<LecturaCursor>(*this, cursor, propia);
}

void MotorPostgres::OlvidarDeclaraciones() {
    declaradas_.clear();
    tablasLeidas_.clear();
}

ResultadoEjecucion MotorPostgres::EjecutarEnSavepoint(const std::string& sentencia, std::span<const Valor> parametros) {
    // Outside a transaction, in a transaction already in error, or for BEGIN, COMMIT and the like,
    // the statement runs on its own.
    if (PQtransactionStatus(conexion_) != PQTRANS_INTRANS || ComunPostgres::DeTransaccion(sentencia))
        return EjecutarDirecto(sentencia, parametros, true);
    // Inside a transaction a failed statement undoes only itself, as on SQL
    // Server (and as psqlODBC does by default): PostgreSQL would otherwise
    // refuse every later statement of the transaction.
    try {
        // One round trip either way: one text of three statements, or the
        // three in a pipeline when the statement has parameters.
        if (parametros.empty())
            return EjecutarDirecto("SAVEPOINT holdara_motor;" + sentencia + "\n;RELEASE SAVEPOINT holdara_motor", {},
                                   true);
        // Parameters cannot travel in a multi-statement text, so the three statements go as a
        // pipeline (see Enviar).
        return EjecutarDirecto(sentencia, parametros, true, true);
    } catch (const ErrorMotor&) {
        // The savepoint is rolled back only when the failure left the transaction in error. The
        // answer is discarded, since the original error is what is rethrown.
        if (conexion_ && PQtransactionStatus(conexion_) == PQTRANS_INERROR) {
            Resultado r(PQexec(conexion_, "ROLLBACK TO SAVEPOINT holdara_motor; RELEASE SAVEPOINT holdara_motor"));
        }
        throw;
    }
}

ResultadoEjecucion MotorPostgres::EjecutarDirecto(const std::string& sentencia, std::span<const Valor> parametros,
                                                  bool ajustar, bool enPunto, ResultadoConsulta* reusar) {
    ExigirAbierto();
    AplicarTiempoEspera();
    // Cleared so that the notice receiver collects only this statement's warnings.
    avisos_.clear();
    ResultadoEjecucion res;
    std::vector<std::vector<std::pair<Oid, int>>> origenes;
    std::vector<std::vector<char>> diferidas;
    std::optional<ErrorProveedor> error;
    {
        // Interrumpir cancels only while the statement runs.
        struct Activa {
            MotorPostgres& m;
            explicit Activa(MotorPostgres& motor) : m(motor) {
                std::lock_guard<std::mutex> l(m.mutexActiva_);
                m.activa_ = true;
                m.cancelar_ = false;
            }
            ~Activa() {
                std::lock_guard<std::mutex> l(m.mutexActiva_);
                m.activa_ = false;
            }
        } activa(*this);
        // The Activa guard sets activa_ from before the send until reading ends and resets
        // cancelar_. Interrumpir therefore acts only while a statement runs, and only on this one.
        Enviar(sentencia, parametros, enPunto);
        // Out of the pipeline however the reading ends.
        struct Tuberia {
            MotorPostgres& m;
            bool usada;
            ~Tuberia() {
                if (usada) m.SalirDeTuberia();
            }
        } tuberia{*this, enPunto};
        // In the pipeline each statement's answers end with a null: the
        // savepoint's, the statement's, the release's, then the sync.
        int terminadas = 0;
        Lectora lectora;
        // Takes over the caller's block to reuse its storage, emptied of rows and columns.
        if (reusar) {
            lectora.r = std::move(*reusar);
            lectora.r.Vaciar();
            lectora.r.Columnas.clear();
        }
        bool enCurso = false;
        // The first result becomes Filas and each later one goes to MasFilas. origenes and
        // diferidas grow alongside, so index i of each refers to the same result.
        auto terminar = [&] {
            origenes.push_back(std::move(lectora.origen));
            diferidas.push_back(std::move(lectora.diferida));
            if (!res.Filas) res.Filas = std::move(lectora.r);
            else res.MasFilas.push_back(std::move(lectora.r));
            lectora = Lectora{};
            enCurso = false;
        };
        for (;;) {
            PGresult* crudo = PQgetResult(conexion_);
            if (!crudo) {
                // Outside the pipeline, the first null ends the reading. Inside it, a null follows
                // each of the three statements, and normally the sync arrives after the third.
                // After the savepoint's null, single-row mode is set for the statement's own
                // answers.
                if (!enPunto || ++terminadas > 3 || PQstatus(conexion_) == CONNECTION_BAD) break;
                // The statement's rows one at a time, as outside the pipeline.
                if (terminadas == 1) PQsetSingleRowMode(conexion_);
                continue;
            }
            Resultado p(crudo);
            if (PQresultStatus(p.get()) == PGRES_PIPELINE_SYNC) break;
            switch (PQresultStatus(p.get())) {
            case PGRES_SINGLE_TUPLE:
                // In single-row mode a result is described only on its first row. The zero-row
                // TUPLES_OK that closes it then goes to terminar().
                if (!enCurso) {
                    lectora.Describir(p.get());
                    enCurso = true;
                }
                lectora.Fila(p.get(), 0);
                break;
            case PGRES_TUPLES_OK:
                // Without single-row mode, or for a result that had no rows, all rows arrive here
                // at once.
                if (!enCurso) lectora.Describir(p.get());
                for (int f = 0; f < PQntuples(p.get()); ++f) lectora.Fila(p.get(), f);
                terminar();
                break;
            case PGRES_COMMAND_OK: {
                const char* filas = PQcmdTuples(p.get());
                // Only the first count is kept. SAVEPOINT and RELEASE report an empty count, so in
                // the wrapped form the count of the statement in the middle is the one kept.
                if (filas && *filas && res.FilasAfectadas < 0) res.FilasAfectadas = std::strtoll(filas, nullptr, 10);
                break;
            }
            case PGRES_COPY_IN:
                // COPY from the client is refused with this message, and the server then reports
                // the failure.
                PQputCopyEnd(conexion_, "COPY from the client is not supported");
                break;
            case PGRES_COPY_OUT: {
                char* fila = nullptr;
                while (PQgetCopyData(conexion_, &fila, 0) > 0) PQfreemem(fila);
                break;
            }
            case PGRES_FATAL_ERROR:
                // The rows of a statement that failed half-way are not its result.
                if (!error) error = ErrorDe(p.get());
                // Only the first error is kept, and rows read before it are dropped.
                lectora = Lectora{};
                enCurso = false;
                break;
            default: break;
            }
            // A broken link ends the reading at once; no further answers can come.
            if (PQstatus(conexion_) == CONNECTION_BAD) {
                if (!error) error = ComunPostgres::ClasificarError("08006", Ocultar(PQerrorMessage(conexion_)), 0, fuente_);
                break;
            }
        }
        if (PQstatus(conexion_) == CONNECTION_BAD && !error)
            error = ComunPostgres::ClasificarError("08006", Ocultar(PQerrorMessage(conexion_)), 0, fuente_);
    }
    // Moved out first, because Ajustar runs its own EjecutarDirecto, which clears avisos_.
    std::vector<ErrorProveedor> avisos = std::move(avisos_);  // the lookups below have their own
    avisos_.clear();
    std::vector<ResultadoConsulta*> todos;
    if (res.Filas) todos.push_back(&*res.Filas);
    for (auto& m : res.MasFilas) todos.push_back(&m);
    if (ajustar && !error)
        for (size_t i = 0; i < todos.size() && i < origenes.size(); ++i) Ajustar(*todos[i], origenes[i], diferidas[i]);
    for (size_t i = 0; i < todos.size() && i < diferidas.size(); ++i)
        for (size_t c = 0; c < diferidas[i].size(); ++c)
            if (diferidas[i][c]) Resolver(*todos[i], c, false);
    if (error) {
        // cancelar_ is set by Interrumpir, so a cancelled statement reports ADO's cancel error
        // instead of the server's text.
        if (cancelar_) throw ErrorMotor(CodigoAdo::Cancelada, CodigoAdo::TextoCancelada, fuente_, "HY008", 0);
        std::vector<ErrorProveedor> lista{*error};
        for (auto& a : avisos) {
            // Warnings are appended after the error and carry its number.
            a.Number = error->Number;
            lista.push_back(std::move(a));
        }
        ErrorMotor e(std::move(lista));
        // Rows read before the failure go with the exception.
        if (res.Filas) e.Resultados = std::make_shared<ResultadoEjecucion>(std::move(res));
        throw e;
    }
    res.Avisos = std::move(avisos);
    return res;
}

void MotorPostgres::Ajustar(ResultadoConsulta& r, const std::vector<std::pair<Oid, int>>& origen,
                            std::vector<char>& diferida) {
    // The tables the columns come from that this session has not read yet, each once.
    std::string oids;
    std::vector<Oid> nuevas;
    for (const auto& [tabla, columna] : origen) {
        // System-catalogue tables (oids below 16384), system or computed columns, and tables
        // already read are skipped. Each new table oid is listed once, so columns from tables
        // 16400 and 16410 give "{16400,16410}".
        if (tabla < kPrimerOidPropio || columna <= 0 || tablasLeidas_.count(tabla)) continue;
        if (std::find(nuevas.begin(), nuevas.end(), tabla) != nuevas.end()) continue;
        nuevas.push_back(tabla);
        oids += (oids.empty() ? "" : ",") + std::to_string(tabla);
    }
    if (!oids.empty()) try {
        Valor lista = "{" + oids + "}";
        // One query per batch of new tables, with the oid list bound as one array parameter. It
        // runs without ajustar, so it does not recurse into itself.
        ResultadoEjecucion d = EjecutarDirecto(
            "SELECT a.attrelid, a.attnum, c.relname, a.attname, col_description(a.attrelid, a.attnum) "
            "FROM pg_attribute a JOIN pg_class c ON c.oid = a.attrelid "
            "WHERE a.attrelid = ANY (CAST(? AS oid[])) AND a.attnum > 0",
            std::span<const Valor>(&lista, 1), false);
        for (size_t i = 0; d.Filas && i < d.Filas->NumFilas(); ++i) {
            const Valor tabla = d.Filas->En(i, 0), columna = d.Filas->En(i, 1);
            if (!std::holds_alternative<int64_t>(tabla) || !std::holds_alternative<int64_t>(columna)) continue;
            std::pair<Oid, int> clave{static_cast<Oid>(std::get<int64_t>(tabla)), static_cast<int>(std::get<int64_t>(columna))};
            declaradas_[clave] = {TextoDe(d.Filas->En(i, 2)), TextoDe(d.Filas->En(i, 3)), TextoDe(d.Filas->En(i, 4))};
        }
        // Tables are marked read only after a successful query. A table whose columns have no
        // comments still counts as read, and is not queried again until OlvidarDeclaraciones.
        tablasLeidas_.insert(nuevas.begin(), nuevas.end());
    } catch (const ErrorMotor&) {
        // On failure nothing is cached. The deferred columns stay marked and are resolved by
        // EjecutarDirecto's plain reading.
        return;  // unknown: the server's types stay
    }
    for (size_t c = 0; c < r.Columnas.size() && c < origen.size(); ++c) {
        auto it = declaradas_.find(origen[c]);
        if (it == declaradas_.end()) continue;
        r.Columnas[c].Tabla = it->second.tabla;
        r.Columnas[c].ColumnaBase = it->second.columna;
        const std::string& declarado = it->second.declaracion;
        // Whether a deferred numeric column is money becomes known only now, from its declaration.
        // The mark is then cleared so the caller does not resolve it a second time.
        if (c < diferida.size() && diferida[c]) {
            Resolver(r, c, ComunPostgres::DeclaradoMoneda(declarado));
            diferida[c] = 0;
        }
        ComunPostgres::AplicarDeclaracion(r, c, declarado);
    }
}

void MotorPostgres::ComenzarTransaccion() {
    ExigirAbierto();
    // A second API begin is refused. A transaction opened by a BEGIN sent as SQL is adopted
    // without sending another.
    if (transaccionApi_ && EnTransaccion())
        throw ErrorMotor(kTransaccionActiva, "Only one transaction can be active on this session.", fuente_);
    if (!EnTransaccion()) EjecutarDirecto("BEGIN", {}, false);
    transaccionApi_ = true;
}

void MotorPostgres::ConfirmarTransaccion() {
    ExigirAbierto();
    // Accepts either the API's transaction or one the server reports. COMMIT is sent only when the
    // server still has one.
    if (!transaccionApi_ && !EnTransaccion()) throw ErrorMotor(kSinTransaccion, "No transaction is active.", fuente_);
    transaccionApi_ = false;
    if (EnTransaccion()) EjecutarDirecto("COMMIT", {}, false);
}

void MotorPostgres::DeshacerTransaccion() {
    ExigirAbierto();
    if (!transaccionApi_ && !EnTransaccion()) throw ErrorMotor(kSinTransaccion, "No transaction is active.", fuente_);
    transaccionApi_ = false;
    // Declarations are forgotten because the rollback can undo DDL seen since.
    OlvidarDeclaraciones();
    if (EnTransaccion()) EjecutarDirecto("ROLLBACK", {}, false);
}

std::string MotorPostgres::BaseDatosPredeterminada() const {
    ExigirAbierto();
    return baseDatos_;
}

void MotorPostgres::BaseDatosPredeterminada(const std::string& nombre) {
    ExigirAbierto();
    if (textosql::IgualesSinCaso(nombre, baseDatos_)) return;
    // A session of the server stays in its database: another one is a new
    // session there, opened before this one ends so that a failure leaves it.
    if (EnTransaccion())
        throw ErrorMotor(CodigoError::OperacionNoPermitida, "Operation is not allowed in this context.", fuente_);
    const Valor nombres[] = {Valor(nombre), Valor(nombre)};
    // ConsultaBase takes the name in two parameters. Only a database found by it is opened.
    ResultadoEjecucion r = EjecutarDirecto(ComunPostgres::ConsultaBase, nombres, false);
    if (!r.Filas || r.Filas->NumFilas() == 0) throw ComunPostgres::BaseInexistente(nombre, fuente_);
    DescripcionConexion d = descripcion_;
    d.CadenaOdbc = ComunPostgres::CadenaEnBase(d.CadenaOdbc, TextoDe(r.Filas->En(0, 0)));
    d.BaseDatos = nombre;
    d.TiempoEsperaComando = tiempoEspera_;
    MotorPostgres otro;
    // The new session is opened before the old one is touched, so a failure here leaves the
    // current session as it was.
    otro.Abrir(d);
    OlvidarDeclaraciones();  // another database numbers its tables anew
    {
        std::lock_guard<std::mutex> l(mutexActiva_);
        // The cancel objects are swapped under the mutex, so Interrumpir never holds one that
        // belongs to the closing session.
        std::swap(cancelacion_, otro.cancelacion_);
    }
    // The old connection and cancel object now belong to `otro`, whose destructor closes them.
    std::swap(conexion_, otro.conexion_);  // `otro` ends the old session
    // Registered again: the new connection's receiver still points at otro's avisos_.
    PQsetNoticeReceiver(conexion_, AlAviso, &avisos_);
    baseDatos_ = otro.baseDatos_;
    descripcion_ = otro.descripcion_;
    tiempoAplicado_ = otro.tiempoAplicado_;
    tiempoEnTransaccion_ = false;
    transaccionApi_ = false;
}

std::vector<TablaCatalogo> MotorPostgres::Tablas() {
    ExigirAbierto();
    ResultadoEjecucion r = EjecutarDirecto(ComunPostgres::ConsultaTablas, {}, false);
    std::vector<TablaCatalogo> tablas;
    for (size_t i = 0; r.Filas && i < r.Filas->NumFilas(); ++i) {
        tablas.push_back({ComunPostgres::NombreDeclarado(TextoDe(r.Filas->En(i, 0)), TextoDe(r.Filas->En(i, 1))),
                          TextoDe(r.Filas->En(i, 2)) == "v" ? "VIEW" : "TABLE"});
    }
    return tablas;
}

std::vector<ColumnaCatalogo> MotorPostgres::Columnas(const std::string& tabla) {
    ExigirAbierto();
    // Catalogue names are looked up lower-cased, as EscritorPostgres stores them.
    Valor nombre = ComunPostgres::Minusculas(tabla);
    ResultadoEjecucion r =
        EjecutarDirecto(ComunPostgres::ConsultaColumnas, std::span<const Valor>(&nombre, 1), false);
    std::vector<ColumnaCatalogo> columnas;
    for (size_t i = 0; r.Filas && i < r.Filas->NumFilas(); ++i) {
        const ResultadoConsulta& f = *r.Filas;
        ColumnaCatalogo c;
        c.Tabla = TextoDe(nombre);
        c.Nombre = TextoDe(f.En(i, 0));
        c.Posicion = static_cast<int>(i + 1);
        const Valor noNulo = f.En(i, 3);
        c.AdmiteNulos = !(std::holds_alternative<bool>(noNulo) && std::get<bool>(noNulo));
        if (!f.EsNuloEn(i, 5)) c.ValorPredeterminado = TextoDe(f.En(i, 5));
        // A column whose declaration describes it keeps the caller's spelling of the table. Any
        // other column is described from its oid and type modifier.
        if (ComunPostgres::DescribirDeclarada(TextoDe(f.En(i, 1)), c)) {
            c.Tabla = tabla;
        } else {
            const Valor tipo = f.En(i, 6), modificador = f.En(i, 7);
            const int mod = std::holds_alternative<int64_t>(modificador) ? static_cast<int>(std::get<int64_t>(modificador)) : -1;
            TipoColumna t = TipoDe(std::holds_alternative<int64_t>(tipo) ? static_cast<Oid>(std::get<int64_t>(tipo)) : 0, mod);
            c.Tipo = TiposOdbc::TipoEsquema(t.Ado);
            if (TiposOdbc::EsTexto(t.Ado) || TiposOdbc::EsBinario(t.Ado)) c.LongitudMaxima = t.Tamano;
            else if (t.Ado == adNumeric && mod >= 4) {
                // numeric's modifier is (precision << 16 | scale) + 4. numeric(18,4) arrives as
                // 1179656; minus 4 gives 1179652, whose high half is 18 and low half is 4.
                c.Precision = ((mod - 4) >> 16) & 0xFFFF;
                c.Escala = (mod - 4) & 0xFFFF;
            }
        }
        columnas.push_back(std::move(c));
    }
    return columnas;
}

std::vector<std::string> MotorPostgres::ClavePrimaria(const std::string& tabla) {
    ExigirAbierto();
    Valor nombre = ComunPostgres::Minusculas(tabla);
    ResultadoEjecucion r =
        EjecutarDirecto(ComunPostgres::ConsultaClavePrimaria, std::span<const Valor>(&nombre, 1), false);
    std::vector<std::string> claves;
    // A table without a primary key returns an empty list and skips the second query.
    if (!r.Filas || r.Filas->NumFilas() == 0) return claves;
    // The names as declared.
    std::map<std::string, std::string> declarados;
    ResultadoEjecucion d = EjecutarDirecto(ComunPostgres::ConsultaColumnas, std::span<const Valor>(&nombre, 1), false);
    for (size_t i = 0; d.Filas && i < d.Filas->NumFilas(); ++i)
        declarados[TextoDe(d.Filas->En(i, 0))] = TextoDe(d.Filas->En(i, 1));
    for (size_t i = 0; i < r.Filas->NumFilas(); ++i) {
        std::string columna = TextoDe(r.Filas->En(i, 0));
        // Each key column's name is given back as declared, read from the columns query's second
        // field.
        claves.push_back(ComunPostgres::NombreDeDeclaracion(declarados[columna], columna));
    }
    return claves;
}

std::vector<IndiceCatalogo> MotorPostgres::Indices(const std::string& tabla) {
    ExigirAbierto();
    Valor nombre = ComunPostgres::Minusculas(tabla);
    ResultadoEjecucion r = EjecutarDirecto(ComunPostgres::ConsultaIndices, std::span<const Valor>(&nombre, 1), false);
    if (!r.Filas || r.Filas->NumFilas() == 0) return {};
    std::map<std::string, std::string> declarados;
    ResultadoEjecucion d = EjecutarDirecto(ComunPostgres::ConsultaColumnas, std::span<const Valor>(&nombre, 1), false);
    for (size_t i = 0; d.Filas && i < d.Filas->NumFilas(); ++i)
        declarados[TextoDe(d.Filas->En(i, 0))] = TextoDe(d.Filas->En(i, 1));
    // Index columns are named as declared too, through the same lookup.
    return ComunPostgres::Indices(tabla, *r.Filas, [&](const std::string& columna) {
        return ComunPostgres::NombreDeDeclaracion(declarados[columna], columna);
    });
}

Valor MotorPostgres::UltimaIdentidad() {
    if (!conexion_) return Vacio{};
    ResultadoEjecucion r;
    try {
        // Under the engine's savepoint: a company without the schema must not
        // lose its transaction to the question.
        r = Ejecutar("SELECT holdara.identidad()");
    } catch (const ErrorMotor&) {
        return Vacio{};  // the company's compatibility schema may be missing
    }
    if (!r.Filas || r.Filas->NumFilas() == 0) return Vacio{};
    const Valor v = r.Filas->En(0, 0);
    if (auto d = std::get_if<double>(&v))
        if (std::trunc(*d) == *d && std::fabs(*d) < 9.2e18) return static_cast<int64_t>(*d);
    return v;
}

void MotorPostgres::Interrumpir() {
    std::lock_guard<std::mutex> l(mutexActiva_);
    // Acts only while EjecutarDirecto has a statement running. The failure text from PQcancel is
    // ignored; the cancellation surfaces there as an error with cancelar_ set.
    if (!activa_ || !cancelacion_) return;
    cancelar_ = true;
    char error[256];
    PQcancel(cancelacion_, error, sizeof error);
}

}  // namespace holdara
