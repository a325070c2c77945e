/*
 * Runs SQL over one ODBC connection and turns what the driver returns into Valor rows, row counts
 * and ErrorMotor errors. Abrir logs in, asks the driver what it is and hands its peculiarities to
 * a DialectoOdbc, which most later steps consult first. EjecutarEn binds parameters, walks every
 * result of a batch and reads rows through LeerFilas. LeerFilas tries bound row blocks
 * (LeerEnBloques) and falls back to SQLGetData per value (LeerValor, LeerTexto). Transactions
 * switch autocommit unless the dialect handles them, catalogue methods wrap the ODBC catalogue
 * functions, and Interrumpir cancels the running statement from another thread under mutexActiva_.
 */
#include "db/odbc/MotorOdbc.h"

#include <sqlext.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <set>

#include "comun/Numeros.h"
#include "db/ado/Ado.h"
#include "db/ado/ConversionValor.h"
#include "db/odbc/BitacoraControlador.h"
#include "db/odbc/CadenaOdbc.h"
#include "db/odbc/ClasificadorErroresOdbc.h"
#include "db/odbc/TiposOdbc.h"
#include "db/sql/TextoSinCaso.h"

namespace holdara {

namespace {

// Error numbers thrown by the transaction methods: kSinTransaccion when confirming or undoing with
// none begun, kTransaccionActiva when a second one is begun.
constexpr int32_t kSinTransaccion = -2147168242;      // 8004D00E, no transaction is active
constexpr int32_t kTransaccionActiva = -2147168237;   // 8004D013, only one transaction per session

// Text values come back as they are; any other value goes through ValorATexto, because catalogue
// columns may arrive as numbers.
std::string TextoDe(const Valor& v) {
    if (auto s = std::get_if<std::string>(&v)) return *s;
    return ValorATexto(v);
}

// Decimal, numeric and money values that a server driver hands over as text,
// kept exact: money as money; a decimal as a double only when the double gives
// every digit back, else as money when it fits, else its text.
Valor DesdeTexto(std::string texto, int tipoAdo) {
    // Money: text that MonedaDesdeTexto accepts is exact; decimal text it refuses is out of range
    // and goes to DesbordamientoMoneda; a form with an exponent is tried as a double; anything
    // else stays text.
    if (tipoAdo == adCurrency) {
        if (auto m = ConversionValor::MonedaDesdeTexto(texto)) return *m;
        if (ConversionValor::EsTextoDecimal(texto)) ConversionValor::DesbordamientoMoneda();
        if (auto d = TiposOdbc::RealDeTexto(texto)) {  // an exponent
            if (auto m = ConversionValor::MonedaDesdeDoble(*d)) return *m;
            ConversionValor::DesbordamientoMoneda();
        }
        return texto;
    }
    // A decimal whose double prints back the same digits, such as "12.5", becomes that double.
    if (auto d = ConversionValor::DobleExacto(texto)) return *d;
    if (ConversionValor::EsTextoDecimal(texto)) {
        if (auto m = ConversionValor::MonedaDesdeTexto(texto)) {
            std::string_view t = texto;
            size_t punto = t.find('.');
            // Only when no decimal beyond the fourth is dropped.
            if (punto == std::string_view::npos || t.find_last_not_of("0 ") <= punto + 4) return *m;
        }
        return texto;
    }
    // Text that is not a plain decimal but reads as a real, for instance with an exponent, becomes
    // a double; the rest is returned as text.
    if (auto d = TiposOdbc::RealDeTexto(texto)) return *d;
    return texto;
}

}  // namespace

// Storage of one bound parameter; lives until the statement has run.
struct ParametroOdbc {
    // Length of the bound value, or SQL_NULL_DATA; the driver reads it at execution, so it lives
    // here beside the value.
    SQLLEN indicador = 0;
    // Each of these fields holds the value for one C type; only the field that matches the bound
    // type is used, and its address is what SQLBindParameter receives.
    int64_t entero = 0;
    double real = 0;
    unsigned char bit = 0;
    SQL_TIMESTAMP_STRUCT fecha{};
    std::string texto;
};

MotorOdbc::~MotorOdbc() {
    try {
        Cerrar();
    } catch (...) {
        // A destructor must not throw; the handles are freed by their owners.
    }
}

// Throws the ADO closed-object error when no connection handle is held.
void MotorOdbc::ExigirAbierto() const {
    if (!conexion_)
        throw ErrorMotor(CodigoError::ObjetoCerrado, "Operation is not allowed when the object is closed.", fuente_);
}

// Every occurrence of the connection's password in a message is replaced by ****; a password
// shorter than three characters is left as it is.
std::string MotorOdbc::Ocultar(std::string texto) const {
    // Drivers do not echo passwords, but nothing shown may hold one.
    if (clave_.size() >= 3) {
        // The search resumes four characters on, just past the inserted ****: with key "abc",
        // "xabcabc" becomes "x********".
        for (size_t p = texto.find(clave_); p != std::string::npos; p = texto.find(clave_, p + 4))
            texto.replace(p, clave_.size(), "****");
    }
    return texto;
}

// Returns nothing for SQL_SUCCESS and SQL_NO_DATA. For SQL_SUCCESS_WITH_INFO it returns the masked
// records as warnings. For a failure it throws them as classified by the dialect, passing
// alConectar on to the classifier.
std::vector<DiagnosticoOdbc> MotorOdbc::Comprobar(SQLRETURN r, SQLSMALLINT tipo, SQLHANDLE h, bool alConectar) {
    if (r == SQL_SUCCESS || r == SQL_NO_DATA) return {};
    // An invalid handle has no records to read, so the error is built here.
    if (r == SQL_INVALID_HANDLE)
        throw ErrorMotor(CodigoError::FalloNoEspecificado, "Invalid ODBC handle", fuente_, "HY000", 0);
    auto diags = DiagnosticoOdbc::Leer(tipo, h);
    for (auto& d : diags) d.Mensaje = Ocultar(std::move(d.Mensaje));
    if (!SQL_SUCCEEDED(r)) throw ClasificadorErroresOdbc::Fallo(diags, *dialecto_, alConectar, fuente_);
    return diags;
}

// Everything up to the login works on locals, so a failure leaves the motor closed and, through
// ManejadorOdbc, leaves no handle behind.
void MotorOdbc::Abrir(const DescripcionConexion& descripcion) {
    if (conexion_)
        throw ErrorMotor(CodigoError::ObjetoAbierto, "Operation is not allowed when the object is open.", fuente_);
    // Set before anything can throw, so errors from this attempt name ODBC and not the previous
    // server's name.
    fuente_ = "ODBC";
    // A first dialect built from the description alone; it is replaced once the driver names its
    // DBMS.
    dialecto_ = DialectoOdbc::AntesDeConectar(descripcion);
    clave_.clear();
    std::string cadena = descripcion.CadenaOdbc;
    // The password is taken before the login, so Ocultar can mask it in the login's own error
    // messages.
    for (const auto& [k, v] : CadenaOdbc::Analizar(cadena))
        if (textosql::IgualesSinCaso(k, "PWD") || textosql::IgualesSinCaso(k, "Password")) clave_ = v;
    // The dialect may rewrite the string or prepare the process; the Oracle dialect sets NLS_LANG
    // only when it is unset.
    dialecto_->PrepararCadena(cadena);
    const std::string sinBitacora = BitacoraControlador::SinBitacora(cadena);
    // When the helper changes the string, the changed string is used and QuitarAlSalir is called.
    if (sinBitacora != cadena) {
        cadena = sinBitacora;
        BitacoraControlador::QuitarAlSalir();
    }

    ManejadorOdbc entorno(SQL_HANDLE_ENV, SQL_NULL_HANDLE);
    // ODBC requires the version to be set on the environment before a connection handle can be
    // allocated under it; SQL_OV_ODBC3 gives ODBC 3 behaviour, including its SQLSTATEs.
    Comprobar(SQLSetEnvAttr(entorno.Get(), SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0),
              SQL_HANDLE_ENV, entorno.Get(), true);
    ManejadorOdbc conexion(SQL_HANDLE_DBC, entorno.Get());
    // Zero or less leaves the driver's own login timeout.
    if (descripcion.TiempoEsperaConexion > 0) {
        SQLRETURN r = SQLSetConnectAttr(conexion.Get(), SQL_ATTR_LOGIN_TIMEOUT,
                                        reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(descripcion.TiempoEsperaConexion)), 0);
        // A refusal only leaves records, which are read and dropped; the login goes ahead.
        if (r != SQL_SUCCESS) DiagnosticoOdbc::Leer(SQL_HANDLE_DBC, conexion.Get());  // optional for a driver
    }
    SQLRETURN r;
    {
        // One login at a time in the process: a driver may set the process's
        // locale while it logs in (psqlODBC does), which another thread's login
        // then reads freed (the group map opens its companies in parallel).
        static std::mutex conectando;
        std::lock_guard<std::mutex> turno(conectando);
        r = SQLDriverConnect(conexion.Get(), nullptr, reinterpret_cast<SQLCHAR*>(cadena.data()), SQL_NTS, nullptr, 0,
                             nullptr, SQL_DRIVER_NOPROMPT);
    }
    // Informational records of a good login ("changed database context") are not errors.
    Comprobar(r, SQL_HANDLE_DBC, conexion.Get(), true);

    // The handles move into the motor only after a successful login; from here on Cerrar has
    // something to release.
    entorno_ = std::move(entorno);
    conexion_ = std::move(conexion);
    descripcion_ = descripcion;
    // A new session has no transaction of either kind.
    transaccionApi_ = transaccionTexto_ = false;
    // A negative command timeout is stored as 0, which NuevaSentencia treats as none.
    tiempoEspera_ = descripcion.TiempoEsperaComando < 0 ? 0 : descripcion.TiempoEsperaComando;
    // Taken from the description first, then replaced below by the final dialect's reading.
    baseDatos_ = descripcion.BaseDatos;

    char texto[256] = {};
    SQLSMALLINT largo = 0;
    // When the driver gives no name, dbms_ keeps its previous value and the records are dropped.
    if (SQLGetInfo(conexion_.Get(), SQL_DBMS_NAME, texto, sizeof texto, &largo) == SQL_SUCCESS) dbms_ = texto;
    else DiagnosticoOdbc::Leer(SQL_HANDLE_DBC, conexion_.Get());
    // What the driver says it is decides from here on.
    dialecto_ = DialectoOdbc::Crear(dialecto_->Tipo(), dbms_);
    // For a driver that reports name N, errors from here on carry the source "ODBC N".
    if (!dbms_.empty()) fuente_ = "ODBC " + dbms_;
    // The database name is read again through the final dialect, which may derive it differently
    // from the description.
    baseDatos_ = dialecto_->NombreDeBase(descripcion);

    texto[0] = 0;
    // The escape character for catalogue patterns; when it stays empty, EscaparPatron adds nothing
    // and Columnas switches to identifiers.
    if (SQLGetInfo(conexion_.Get(), SQL_SEARCH_PATTERN_ESCAPE, texto, sizeof texto, &largo) == SQL_SUCCESS)
        escapePatron_ = texto;
    else
        DiagnosticoOdbc::Leer(SQL_HANDLE_DBC, conexion_.Get());

    try {
        // A failure in the dialect's session setup closes the connection again and is rethrown
        // with every record numbered FalloNoEspecificado, so the session is not left half
        // prepared.
        dialecto_->Preparar(*this, descripcion);
    } catch (const ErrorMotor& e) {
        Cerrar();
        std::vector<ErrorProveedor> lista = e.Errores;
        for (auto& x : lista) x.Number = CodigoError::FalloNoEspecificado;
        throw ErrorMotor(std::move(lista));
    }
}

// Does nothing when already closed, so it may be called more than once. An API transaction still
// open is undone first: in the dialect's own way when it reports done, otherwise through
// SQLEndTran.
void MotorOdbc::Cerrar() {
    if (!conexion_) return;
    if (transaccionApi_) {
        // ADO rolls back what is pending when the connection closes.
        bool hecho = true;
        // An error from the dialect's rollback is dropped and hecho stays true, so SQLEndTran is
        // not tried either.
        try {
            hecho = dialecto_->Deshacer(*this);
        } catch (const ErrorMotor&) {
        }
        if (!hecho) {
            SQLRETURN r = SQLEndTran(SQL_HANDLE_DBC, conexion_.Get(), SQL_ROLLBACK);
            if (r != SQL_SUCCESS) DiagnosticoOdbc::Leer(SQL_HANDLE_DBC, conexion_.Get());
        }
    }
    // Disconnect failures are read and dropped; closing goes on and releases both handles.
    SQLRETURN r = SQLDisconnect(conexion_.Get());
    if (r != SQL_SUCCESS) DiagnosticoOdbc::Leer(SQL_HANDLE_DBC, conexion_.Get());
    // The connection is freed before the environment it was allocated under.
    conexion_.Liberar();
    entorno_.Liberar();
    transaccionApi_ = transaccionTexto_ = false;
    dbms_.clear();
    clave_.clear();
    // The dialect hears of the close last, once every handle is gone.
    dialecto_->Deshecha();
}

// Negative values count as 0. Statements already created keep their timeout and new ones from
// NuevaSentencia take this one; on an open session the dialect may also apply it in its own way.
void MotorOdbc::TiempoEsperaComando(int segundos) {
    tiempoEspera_ = segundos < 0 ? 0 : segundos;
    if (conexion_) dialecto_->TiempoEsperaCambiado(*this);
}

// Each call allocates a new statement under the connection; the caller's ManejadorOdbc owns and
// frees it.
ManejadorOdbc MotorOdbc::NuevaSentencia() {
    ManejadorOdbc st(SQL_HANDLE_STMT, conexion_.Get());
    // With a timeout of 0, or when the dialect sets the wait for the whole session, the statement
    // gets no SQL_ATTR_QUERY_TIMEOUT.
    if (tiempoEspera_ > 0 && !dialecto_->EsperaDeSesion()) {
        SQLRETURN r = SQLSetStmtAttr(st.Get(), SQL_ATTR_QUERY_TIMEOUT,
                                     reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(tiempoEspera_)), 0);
        // A driver that cannot time out says so with a warning; the statement still runs.
        if (r != SQL_SUCCESS) DiagnosticoOdbc::Leer(SQL_HANDLE_STMT, st.Get());
    }
    return st;
}

// Reads one character or binary value whole through repeated SQLGetData calls into bufer_, which
// grows as needed and is reused by later calls; nulo reports SQL NULL.
std::string MotorOdbc::LeerTexto(SQLHSTMT st, SQLUSMALLINT columna, SQLSMALLINT tipoC, bool& nulo,
                                 size_t primeraLectura) {
    // SQL_C_CHAR pieces end in a terminator written by the driver that is not part of the value;
    // binary pieces have none.
    const size_t terminador = tipoC == SQL_C_BINARY ? 0 : 1;
    if (bufer_.size() < 4096) bufer_.resize(4096);
    // The first piece is asked for with room for the declared size only: some
    // drivers fill the whole buffer they are given (strncpy), row after row.
    size_t primera = std::clamp<size_t>(primeraLectura, 64, bufer_.size());
    std::string valor;
    nulo = false;
    // primero marks the first call, the only one offered the smaller size.
    for (bool primero = true;; primero = false) {
        SQLLEN ind = 0;
        size_t ofrecido = primero ? primera : bufer_.size();
        SQLRETURN r = SQLGetData(st, columna, tipoC, bufer_.data(), static_cast<SQLLEN>(ofrecido), &ind);
        // SQL_NO_DATA on a later call means the previous piece was the last.
        if (r == SQL_NO_DATA) break;
        if (!SQL_SUCCEEDED(r)) Comprobar(r, SQL_HANDLE_STMT, st);
        if (ind == SQL_NULL_DATA) {
            nulo = true;
            return {};
        }
        // Bytes of real data this call could hold; for a 64-byte offer of char data, 63.
        size_t capacidad = ofrecido - terminador;
        if (r == SQL_SUCCESS) {
            // On SQL_SUCCESS the rest fit: ind is its length, or is unknown, in which case the
            // whole offer is taken. A first piece is returned at once without building valor.
            size_t n = ind == SQL_NO_TOTAL ? capacidad : std::min<size_t>(static_cast<size_t>(ind), capacidad);
            if (primero) return std::string(bufer_.data(), n);
            valor.append(bufer_.data(), n);
            break;
        }
        // SQL_SUCCESS_WITH_INFO: 01004, more to come. Its record is read before the next call.
        DiagnosticoOdbc::Leer(SQL_HANDLE_STMT, st);
        // ind counts what remained before this call, so a 100-byte text offered 64 bytes gives ind
        // 100: 63 bytes are kept and cortado is true.
        bool cortado = ind == SQL_NO_TOTAL || static_cast<size_t>(ind) > capacidad;
        size_t n = cortado ? capacidad : static_cast<size_t>(ind);
        valor.append(bufer_.data(), n);
        if (!cortado) break;
        if (ind != SQL_NO_TOTAL) {
            valor.reserve(static_cast<size_t>(ind) + 1);
            // Room for the rest plus the terminator: in that example 100 - 63 + 1 = 38 bytes,
            // which the 4096-byte buffer already has, so the next call finishes the value.
            size_t resto = static_cast<size_t>(ind) - n + terminador;
            if (resto > bufer_.size()) bufer_.resize(resto);
        } else if (bufer_.size() < (1u << 20)) {
            bufer_.resize(bufer_.size() * 2);
        }
    }
    return valor;
}

// Reads column c of the current row as the Valor its ADO type calls for; NULL becomes Nulo in
// every branch.
Valor MotorOdbc::LeerValor(SQLHSTMT st, SQLUSMALLINT c, const ColumnaResultado& col) {
    const int tipo = col.Tipo;
    // Declared size plus a margin, as a first piece.
    const size_t primera = TiposOdbc::EsLargo(tipo) || col.TamanoDefinido <= 0 || col.TamanoDefinido > 4000
                               ? 4096
                               : static_cast<size_t>(col.TamanoDefinido) * 4 + 1;
    bool nulo = false;
    // Binary and text columns, long ones included, are read piece by piece through LeerTexto.
    if (TiposOdbc::EsBinario(tipo)) {
        std::string b = LeerTexto(st, c, SQL_C_BINARY, nulo, primera);
        if (nulo) return Nulo{};
        return b;
    }
    if (TiposOdbc::EsTexto(tipo)) {
        std::string t = LeerTexto(st, c, SQL_C_CHAR, nulo, primera);
        if (nulo) return Nulo{};
        return t;
    }
    SQLLEN ind = 0;
    SQLRETURN r;
    // Every integer width is read as a signed 64-bit value and returned as int64_t.
    switch (tipo) {
    case adSmallInt:
    case adInteger:
    case adTinyInt:
    case adUnsignedTinyInt:
    case adBigInt: {
        SQLBIGINT n = 0;
        // Comprobar throws on failure; a warning only leaves its records, which are returned and
        // dropped.
        r = SQLGetData(st, c, SQL_C_SBIGINT, &n, sizeof n, &ind);
        Comprobar(r, SQL_HANDLE_STMT, st);
        if (ind == SQL_NULL_DATA) return Nulo{};
        return static_cast<int64_t>(n);
    }
    case adBoolean: {
        unsigned char b = 0;
        r = SQLGetData(st, c, SQL_C_BIT, &b, sizeof b, &ind);
        Comprobar(r, SQL_HANDLE_STMT, st);
        if (ind == SQL_NULL_DATA) return Nulo{};
        return b != 0;
    }
    case adSingle:
    case adDouble: {
        double d = 0;
        r = SQLGetData(st, c, SQL_C_DOUBLE, &d, sizeof d, &ind);
        Comprobar(r, SQL_HANDLE_STMT, st);
        if (ind == SQL_NULL_DATA) return Nulo{};
        return d;
    }
    case adDBDate:
    case adDBTimeStamp:
    case adDate: {
        // Fractions of a second in the timestamp are not carried into FechaHora.
        SQL_TIMESTAMP_STRUCT ts{};
        r = SQLGetData(st, c, SQL_C_TYPE_TIMESTAMP, &ts, sizeof ts, &ind);
        Comprobar(r, SQL_HANDLE_STMT, st);
        if (ind == SQL_NULL_DATA) return Nulo{};
        return FechaHora{ts.year, ts.month, ts.day, ts.hour, ts.minute, ts.second};
    }
    case adDBTime: {
        SQL_TIME_STRUCT t{};
        r = SQLGetData(st, c, SQL_C_TYPE_TIME, &t, sizeof t, &ind);
        Comprobar(r, SQL_HANDLE_STMT, st);
        if (ind == SQL_NULL_DATA) return Nulo{};
        // A time alone is placed on 30 December 1899, the day the ADO date type counts from.
        return FechaHora{1899, 12, 30, t.hour, t.minute, t.second};
    }
    case adGUID: {
        // A GUID comes as text, is upper-cased and is put in braces.
        std::string t = LeerTexto(st, c, SQL_C_CHAR, nulo, 64);
        if (nulo) return Nulo{};
        for (auto& ch : t) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        return "{" + t + "}";
    }
    default: {
        // Decimal, numeric and money come as text so that money stays exact.
        std::string t = LeerTexto(st, c, SQL_C_CHAR, nulo, 64);
        if (nulo) return Nulo{};
        return DesdeTexto(std::move(t), tipo);
    }
    }
}

// Describes every column, then reads all rows of the current result into a ResultadoConsulta;
// releer, when given, is the statement text that may be run again if block reading has to start
// over.
ResultadoConsulta MotorOdbc::LeerFilas(SQLHSTMT st, const std::string* releer) {
    ResultadoConsulta res;
    SQLSMALLINT n = 0;
    // The column count comes first; zero means the step produced no result set.
    Comprobar(SQLNumResultCols(st, &n), SQL_HANDLE_STMT, st);
    const size_t nc = static_cast<size_t>(n);
    res.Columnas.resize(nc);
    // The dialect's answer from DescribirColumna for each column, passed on to every later read of
    // that column.
    std::vector<char> conocido(nc, 1);
    for (SQLUSMALLINT c = 1; c <= static_cast<SQLUSMALLINT>(n); ++c) {
        char nombre[512] = {};
        SQLSMALLINT largoNombre = 0, tipoSql = 0, decimales = 0, nulos = SQL_NULLABLE_UNKNOWN;
        SQLULEN tamano = 0;
        Comprobar(SQLDescribeCol(st, c, reinterpret_cast<SQLCHAR*>(nombre), sizeof nombre, &largoNombre, &tipoSql,
                                 &tamano, &decimales, &nulos),
                  SQL_HANDLE_STMT, st);
        // Optional column attributes: on any failure the attribute is an empty string and the
        // records are dropped.
        auto atributo = [&](SQLUSMALLINT campo) {
            char t[512] = {};
            SQLSMALLINT l = 0;
            SQLRETURN r = SQLColAttribute(st, c, campo, t, sizeof t, &l, nullptr);
            if (r != SQL_SUCCESS) DiagnosticoOdbc::Leer(SQL_HANDLE_STMT, st);  // optional attribute
            return SQL_SUCCEEDED(r) ? std::string(t) : std::string();
        };
        std::string nombreTipo = atributo(SQL_DESC_TYPE_NAME);
        // Columns are 1-based for ODBC and 0-based in res.
        auto& col = res.Columnas[c - 1];
        col.Nombre = nombre;
        col.Tabla = atributo(SQL_DESC_BASE_TABLE_NAME);
        col.ColumnaBase = atributo(SQL_DESC_BASE_COLUMN_NAME);
        col.AdmiteNulos = nulos != SQL_NO_NULLS;
        int64_t t = static_cast<int64_t>(tamano);
        // The dialect fills in the rest of col from the SQL type, its name and size; its answer is
        // kept in conocido.
        conocido[c - 1] = dialecto_->DescribirColumna(*this, col, tipoSql, nombreTipo, t);
    }
    // Nothing to fetch.
    if (n == 0) return res;
    // A driver that cannot go back to a row of the block for a value longer
    // than its buffer reads in blocks only a text it can run again.
    LecturaBloques bloques = !dialecto_->PosicionaEnBloque() && !releer
                                 ? LecturaBloques::NoEnlazable
                                 : LeerEnBloques(st, res, conocido, releer != nullptr);
    // A value was too long for its bound buffer and the text can be run again: the rows read so
    // far are discarded, the cursor is closed and the whole text runs again, to be read value by
    // value below. The statement therefore executes twice.
    if (bloques == LecturaBloques::Cortada) {
        res.Vaciar();
        Comprobar(SQLFreeStmt(st, SQL_CLOSE), SQL_HANDLE_STMT, st);
        // The text runs again on the same handle after SQL_CLOSE, with its length given instead of
        // relying on a terminator.
        Comprobar(SQLExecDirect(st, reinterpret_cast<SQLCHAR*>(const_cast<char*>(releer->c_str())),
                                static_cast<SQLINTEGER>(releer->size())),
                  SQL_HANDLE_STMT, st);
    }
    // NoEnlazable and Cortada both end up here; Leida already has all the rows.
    if (bloques != LecturaBloques::Leida) {
        // One value at a time: long columns, drivers without row arrays.
        for (;;) {
            SQLRETURN r = SQLFetch(st);
            if (r == SQL_NO_DATA) break;
            Comprobar(r, SQL_HANDLE_STMT, st);
            for (SQLUSMALLINT c = 1; c <= static_cast<SQLUSMALLINT>(n); ++c) {
                const auto& col = res.Columnas[c - 1];
                // The dialect may read a value itself and return true; otherwise LeerValor reads
                // it. Values are added in column order, row after row.
                if (!dialecto_->LeerValor(*this, st, c, col, conocido[c - 1] != 0, res))
                    res.Agregar(LeerValor(st, c, col));
            }
        }
    }
    // Runs once every row is in, whichever way the rows were read.
    dialecto_->AjustarResultado(*this, res, conocido);
    return res;
}

namespace {

// How a column is read through its bound buffer.
enum class Lectura : uint8_t { Texto, Binario, Entero, Bit, Doble, Fecha, Hora, Guid, Decimal, DelDialecto };

// Buffers of one bound column: datos holds filas slots of ancho bytes, one per row of the block,
// and indicadores holds the matching lengths or SQL_NULL_DATA.
struct ColumnaEnlazada {
    Lectura lectura = Lectura::Texto;
    SQLSMALLINT tipoC = SQL_C_CHAR;
    SQLLEN ancho = 0;  // bytes of one row's value
    std::vector<char> datos;
    std::vector<SQLLEN> indicadores;
};

ColumnaEnlazada Enlace(Lectura lectura, SQLSMALLINT tipoC, SQLLEN ancho) {
    ColumnaEnlazada e;
    e.lectura = lectura;
    e.tipoC = tipoC;
    e.ancho = ancho;
    return e;
}

// Whether and how a column can be bound; false for long columns and those of
// unknown length, which only SQLGetData reads whole.
bool Enlazable(const ColumnaResultado& col, const DialectoOdbc& dialecto, bool conocido, ColumnaEnlazada& e) {
    const int tipo = col.Tipo;
    const int64_t n = col.TamanoDefinido;
    // The dialect's own binding comes first; a width of zero or less means the column must be read
    // through SQLGetData.
    if (auto propio = dialecto.EnlaceTexto(col, conocido)) {
        if (propio->Ancho <= 0) return false;
        e = Enlace(Lectura::DelDialecto, propio->TipoC, propio->Ancho);
        return true;
    }
    if (TiposOdbc::EsLargo(tipo)) return false;
    if (TiposOdbc::EsBinario(tipo)) {
        // Binary columns bind at their declared size, up to 8000 bytes.
        if (n <= 0 || n > 8000) return false;
        e = Enlace(Lectura::Binario, SQL_C_BINARY, static_cast<SQLLEN>(n));
        return true;
    }
    if (TiposOdbc::EsTexto(tipo)) {
        if (n <= 0 || n > 4000) return false;
        // Room for the declared characters in UTF-8.
        e = Enlace(Lectura::Texto, SQL_C_CHAR, static_cast<SQLLEN>(n * 4 + 1));
        return true;
    }
    switch (tipo) {
    case adSmallInt:
    case adInteger:
    case adTinyInt:
    case adUnsignedTinyInt:
    // Fixed-size types always bind; their width is the size of the C type.
    case adBigInt: e = Enlace(Lectura::Entero, SQL_C_SBIGINT, sizeof(SQLBIGINT)); return true;
    case adBoolean: e = Enlace(Lectura::Bit, SQL_C_BIT, 1); return true;
    case adSingle:
    case adDouble: e = Enlace(Lectura::Doble, SQL_C_DOUBLE, sizeof(double)); return true;
    case adDBDate:
    case adDBTimeStamp:
    case adDate: e = Enlace(Lectura::Fecha, SQL_C_TYPE_TIMESTAMP, sizeof(SQL_TIMESTAMP_STRUCT)); return true;
    case adDBTime: e = Enlace(Lectura::Hora, SQL_C_TYPE_TIME, sizeof(SQL_TIME_STRUCT)); return true;
    // GUID and decimal text get 64 bytes; a longer value takes the path for overlong values in
    // LeerEnBloques.
    case adGUID: e = Enlace(Lectura::Guid, SQL_C_CHAR, 64); return true;
    default:
        // Decimal, numeric and money come as text so that money stays exact.
        e = Enlace(Lectura::Decimal, SQL_C_CHAR, 64);
        return true;
    }
}

// Leaves the statement as it was: nothing bound, one row per fetch.
struct Desenlazar {
    SQLHSTMT st;
    // Runs however LeerEnBloques ends, so a fallback to SQLFetch and any later use of the
    // statement see one row per fetch, no bound buffers and no pointers into LeerEnBloques'
    // locals.
    ~Desenlazar() {
        SQLFreeStmt(st, SQL_UNBIND);
        SQLSetStmtAttr(st, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(1)), 0);
        SQLSetStmtAttr(st, SQL_ATTR_ROWS_FETCHED_PTR, nullptr, 0);
        SQLSetStmtAttr(st, SQL_ATTR_ROW_STATUS_PTR, nullptr, 0);
    }
};

}  // namespace

// Reads every row through bound row arrays. Returns NoEnlazable before fetching anything when a
// column or the driver does not allow it, Cortada when a value was too long and releer is set, and
// Leida when all rows are in res.
MotorOdbc::LecturaBloques MotorOdbc::LeerEnBloques(SQLHSTMT st, ResultadoConsulta& res,
                                                   const std::vector<char>& conocido, bool releer) {
    constexpr auto kNo = LecturaBloques::NoEnlazable;
    // A block size of 0 turns block reading off.
    if (filasPorBloque_ == 0) return kNo;
    const size_t nc = res.Columnas.size();
    // One binding per column; a single column that cannot bind makes the whole result fall back.
    std::vector<ColumnaEnlazada> cols(nc);
    size_t anchoFila = 0;
    for (size_t c = 0; c < nc; ++c) {
        if (!Enlazable(res.Columnas[c], *dialecto_, conocido[c] != 0, cols[c])) return kNo;
        // Each row costs its bound width plus one length indicator per column.
        anchoFila += static_cast<size_t>(cols[c].ancho) + sizeof(SQLLEN);
    }
    // About half a megabyte of buffers, at most 1024 rows a fetch.
    SQLULEN filas = std::clamp<size_t>((size_t{512} << 10) / std::max<size_t>(anchoFila, 1), 1, 1024);
    // filasPorBloque_ can lower it further.
    filas = std::min<SQLULEN>(filas, filasPorBloque_);
    Desenlazar desenlazar{st};
    // Desenlazar is in place before the first attribute changes, so every return from here on
    // restores the statement.
    SQLRETURN r = SQLSetStmtAttr(st, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(filas), 0);
    if (!SQL_SUCCEEDED(r)) {
        DiagnosticoOdbc::Leer(SQL_HANDLE_STMT, st);
        return kNo;
    }
    // The driver may settle on another array size; every buffer below then uses that size.
    if (r == SQL_SUCCESS_WITH_INFO) {
        // 01S02: the driver took another size; ask which.
        DiagnosticoOdbc::Leer(SQL_HANDLE_STMT, st);
        SQLULEN dado = 0;
        // A size the driver cannot report, or reports as 0, means no block reading.
        if (SQLGetStmtAttr(st, SQL_ATTR_ROW_ARRAY_SIZE, &dado, 0, nullptr) != SQL_SUCCESS || dado == 0) {
            DiagnosticoOdbc::Leer(SQL_HANDLE_STMT, st);
            return kNo;
        }
        filas = dado;
    }
    SQLULEN obtenidas = 0;
    // Row status array; rows the driver leaves as SQL_ROW_NOROW are skipped.
    std::vector<SQLUSMALLINT> estados(filas, SQL_ROW_NOROW);
    if (SQLSetStmtAttr(st, SQL_ATTR_ROWS_FETCHED_PTR, &obtenidas, 0) != SQL_SUCCESS ||
        SQLSetStmtAttr(st, SQL_ATTR_ROW_STATUS_PTR, estados.data(), 0) != SQL_SUCCESS) {
        DiagnosticoOdbc::Leer(SQL_HANDLE_STMT, st);
        return kNo;
    }
    // The buffers go back to bloques_ however the reading ends.
    struct Devolver {
        std::vector<ColumnaEnlazada>& cols;
        std::vector<std::vector<char>>& bloques;
        // Declared after cols and before any buffer is taken, so it runs before cols is destroyed;
        // up to 64 buffers are kept in bloques_ for the next block read.
        ~Devolver() {
            for (auto& e : cols)
                if (e.datos.capacity() > 0 && bloques.size() < 64) bloques.push_back(std::move(e.datos));
        }
    } devolver{cols, bloques_};
    for (size_t c = 0; c < nc; ++c) {
        auto& e = cols[c];
        // A pooled buffer is reused and only grown, never shrunk, to filas times ancho bytes.
        if (!bloques_.empty()) {
            e.datos = std::move(bloques_.back());
            bloques_.pop_back();
        }
        if (e.datos.size() < static_cast<size_t>(e.ancho) * filas) e.datos.resize(static_cast<size_t>(e.ancho) * filas);
        e.indicadores.resize(filas);
        r = SQLBindCol(st, static_cast<SQLUSMALLINT>(c + 1), e.tipoC, e.datos.data(), e.ancho, e.indicadores.data());
        // A warning while binding is accepted; a failure falls back to reading value by value, and
        // Desenlazar undoes the columns already bound.
        if (r != SQL_SUCCESS) {
            DiagnosticoOdbc::Leer(SQL_HANDLE_STMT, st);
            if (!SQL_SUCCEEDED(r)) return kNo;
        }
    }

    std::string texto;
    for (;;) {
        // Reset before each fetch so that the row loop is bounded by what this fetch reports.
        obtenidas = 0;
        r = SQLFetchScroll(st, SQL_FETCH_NEXT, 0);
        if (r == SQL_NO_DATA) break;
        // Warnings from this fetch are kept; they explain a row marked SQL_ROW_ERROR.
        std::vector<DiagnosticoOdbc> avisos = Comprobar(r, SQL_HANDLE_STMT, st);
        // Only the rows this fetch filled are looked at, and never more than the array holds.
        for (SQLULEN i = 0; i < obtenidas && i < filas; ++i) {
            if (estados[i] == SQL_ROW_NOROW) continue;
            if (estados[i] == SQL_ROW_ERROR) {
                if (avisos.empty()) avisos.push_back({"HY000", 0, "The row could not be fetched."});
                // One failed row fails the whole read, with a generic record when the driver gave
                // none.
                throw ClasificadorErroresOdbc::Fallo(avisos, *dialecto_, false, fuente_);
            }
            bool posicionada = false;
            // Values go in column order for each row, the same order in which res is filled value
            // by value.
            for (size_t c = 0; c < nc; ++c) {
                const auto& e = cols[c];
                const SQLLEN ind = e.indicadores[i];
                if (ind == SQL_NULL_DATA) {
                    res.AgregarNulo();
                    continue;
                }
                // Slot i of a column starts i times ancho bytes into datos.
                const char* p = e.datos.data() + static_cast<size_t>(e.ancho) * i;
                std::string_view v;
                // Only text and binary slots have a length to check; fixed-size slots are read
                // straight from p.
                if (e.tipoC == SQL_C_CHAR || e.tipoC == SQL_C_BINARY) {
                    const SQLLEN cabe = e.tipoC == SQL_C_CHAR ? e.ancho - 1 : e.ancho;
                    // SQL_NO_TOTAL, or a length beyond the slot, means the slot holds a cut piece.
                    if (ind == SQL_NO_TOTAL || ind > cabe) {
                        // With a text that can be run again, the whole read starts over in
                        // LeerFilas.
                        if (releer) return LecturaBloques::Cortada;
                        // Longer than its buffer: the row is positioned and the
                        // whole value read.
                        if (!posicionada) {
                            // SQLSetPos counts rows within the block from 1, so slot i is row i +
                            // 1; it is done once per row, and LeerTexto then reads the value
                            // whole.
                            Comprobar(SQLSetPos(st, static_cast<SQLSETPOSIROW>(i + 1), SQL_POSITION, SQL_LOCK_NO_CHANGE),
                                      SQL_HANDLE_STMT, st);
                            posicionada = true;
                        }
                        bool nulo = false;
                        texto = LeerTexto(st, static_cast<SQLUSMALLINT>(c + 1), e.tipoC, nulo,
                                          static_cast<size_t>(std::max<SQLLEN>(e.ancho, 64)));
                        // texto is reused for each overlong value; v is consumed by the switch
                        // below before the next such value overwrites it.
                        v = texto;
                    } else {
                        // A value that fits is viewed in place, ind bytes long, without the
                        // terminator.
                        v = std::string_view(p, static_cast<size_t>(ind));
                    }
                }
                switch (e.lectura) {
                case Lectura::Texto:
                case Lectura::Binario: res.AgregarTexto(v); break;
                // Columns the dialect bound itself are turned into values by its AgregarTexto.
                case Lectura::DelDialecto: dialecto_->AgregarTexto(res, v, res.Columnas[c], conocido[c] != 0); break;
                case Lectura::Entero: {
                    SQLBIGINT x = 0;
                    // memcpy reads the slot whatever its alignment.
                    std::memcpy(&x, p, sizeof x);
                    res.AgregarEntero(static_cast<int64_t>(x));
                    break;
                }
                // SQL_C_BIT is one byte, nonzero for true.
                case Lectura::Bit: res.AgregarBooleano(*p != 0); break;
                case Lectura::Doble: {
                    double d = 0;
                    std::memcpy(&d, p, sizeof d);
                    res.AgregarDoble(d);
                    break;
                }
                case Lectura::Fecha: {
                    SQL_TIMESTAMP_STRUCT ts{};
                    std::memcpy(&ts, p, sizeof ts);
                    res.AgregarFecha(FechaHora{ts.year, ts.month, ts.day, ts.hour, ts.minute, ts.second});
                    break;
                }
                case Lectura::Hora: {
                    SQL_TIME_STRUCT t{};
                    std::memcpy(&t, p, sizeof t);
                    // A time alone is placed on the same day as in LeerValor.
                    res.AgregarFecha(FechaHora{1899, 12, 30, t.hour, t.minute, t.second});
                    break;
                }
                case Lectura::Guid: {
                    std::string g(v);
                    for (auto& ch : g) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
                    res.AgregarTexto("{" + g + "}");
                    break;
                }
                // Decimal text goes through DesdeTexto, as in LeerValor, so both paths give the
                // same Valor.
                case Lectura::Decimal: res.Agregar(DesdeTexto(std::string(v), res.Columnas[c].Tipo)); break;
                }
            }
        }
    }
    return LecturaBloques::Leida;
}

// Binds each parameter as an input, numbered from 1, with ps holding the bound storage; ps must
// outlive the execution, because the driver reads from those addresses when the statement runs.
void MotorOdbc::EnlazarParametros(SQLHSTMT h, std::span<const Valor> parametros, std::vector<ParametroOdbc>& ps) {
    // Sized once before any binding, so no element moves after its address has been handed to the
    // driver.
    ps.resize(parametros.size());
    for (size_t i = 0; i < parametros.size(); ++i) {
        // As the server stores it (SQLite: numbers and text only).
        const std::optional<Valor> propio = dialecto_->Parametro(parametros[i]);
        // The dialect's replacement, when it gives one, is bound in place of the caller's value.
        const Valor& v = propio ? *propio : parametros[i];
        ParametroOdbc& p = ps[i];
        auto numero = static_cast<SQLUSMALLINT>(i + 1);
        // Integers bind as SQL_BIGINT with 19 digits.
        auto entero = [&](int64_t n) {
            p.entero = n;
            return SQLBindParameter(h, numero, SQL_PARAM_INPUT, SQL_C_SBIGINT, SQL_BIGINT, 19, 0, &p.entero, 0,
                                    &p.indicador);
        };
        auto real = [&](double d) {
            // Only for Postgres and finite values: the double is sent as its shortest text, typed
            // SQL_DOUBLE.
            if (dialecto_->Tipo() == Dialecto::Postgres && std::isfinite(d)) {
                // psqlODBC writes a double with more digits than it has (0.1 as
                // 0.10000000000000001), which a numeric column then keeps: its
                // shortest text is the number.
                char buf[64];
                // to_chars with no precision writes the shortest text that reads back as d, so 0.1
                // goes as "0.1"; infinities and NaN take the plain double binding below.
                auto fin = std::to_chars(buf, buf + sizeof buf, d).ptr;
                p.texto.assign(buf, fin);
                p.indicador = static_cast<SQLLEN>(p.texto.size());
                return SQLBindParameter(h, numero, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_DOUBLE, 15, 0, p.texto.data(),
                                        static_cast<SQLLEN>(p.texto.size() + 1), &p.indicador);
            }
            p.real = d;
            return SQLBindParameter(h, numero, SQL_PARAM_INPUT, SQL_C_DOUBLE, SQL_DOUBLE, 15, 0, &p.real, 0,
                                    &p.indicador);
        };
        auto texto = [&](SQLSMALLINT tipoSql, SQLULEN tamano, SQLSMALLINT escala) {
            p.indicador = static_cast<SQLLEN>(p.texto.size());
            // The column size is the one given, or else the text's length with a minimum of 1; the
            // buffer length also counts the terminator that std::string keeps after its data.
            return SQLBindParameter(h, numero, SQL_PARAM_INPUT, SQL_C_CHAR, tipoSql,
                                    tamano ? tamano : std::max<SQLULEN>(1, p.texto.size()), escala, p.texto.data(),
                                    static_cast<SQLLEN>(p.texto.size() + 1), &p.indicador);
        };
        SQLRETURN r;
        // NULL and empty values both bind as a NULL VARCHAR with no buffer.
        if (EsNulo(v) || EsVacio(v)) {
            p.indicador = SQL_NULL_DATA;
            r = SQLBindParameter(h, numero, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 1, 0, nullptr, 0, &p.indicador);
        } else if (auto b = std::get_if<bool>(&v)) {
            p.bit = *b ? 1 : 0;
            r = SQLBindParameter(h, numero, SQL_PARAM_INPUT, SQL_C_BIT, SQL_BIT, 1, 0, &p.bit, 0, &p.indicador);
        } else if (auto n = std::get_if<int64_t>(&v)) {
            r = entero(*n);
        } else if (auto d = std::get_if<double>(&v)) {
            r = real(*d);
        } else if (auto m = std::get_if<Moneda>(&v)) {
            // Money goes as exact decimal text into DECIMAL(19,4), so no digit passes through a
            // double.
            p.texto = m->ATexto();  // exact decimal text
            r = texto(SQL_DECIMAL, 19, 4);
        } else if (auto f = std::get_if<FechaHora>(&v)) {
            p.fecha.year = static_cast<SQLSMALLINT>(f->Anio);
            p.fecha.month = static_cast<SQLUSMALLINT>(f->Mes);
            p.fecha.day = static_cast<SQLUSMALLINT>(f->Dia);
            p.fecha.hour = static_cast<SQLUSMALLINT>(f->Hora);
            p.fecha.minute = static_cast<SQLUSMALLINT>(f->Minuto);
            p.fecha.second = static_cast<SQLUSMALLINT>(f->Segundo);
            // Only whole seconds are bound; the fraction field stays 0.
            r = SQLBindParameter(h, numero, SQL_PARAM_INPUT, SQL_C_TYPE_TIMESTAMP, SQL_TYPE_TIMESTAMP, 19, 0,
                                 &p.fecha, sizeof p.fecha, &p.indicador);
        } else {
            p.texto = TextoDe(v);
            // Any other value binds as its text, as SQL_LONGVARCHAR beyond 8000 bytes.
            r = texto(p.texto.size() > 8000 ? SQL_LONGVARCHAR : SQL_VARCHAR, 0, 0);
        }
        // A failed binding throws before the statement is executed.
        Comprobar(r, SQL_HANDLE_STMT, h);
    }
}

// Hands the statement to the dialect. The schema cache is dropped before a text that may change
// the schema and again after any failure, and the error then goes on unchanged.
ResultadoEjecucion MotorOdbc::Ejecutar(const std::string& sentencia, std::span<const Valor> parametros) {
    ExigirAbierto();
    // What was read of the schema is kept for the session, and read again
    // after a text of this session that may change it, or one that failed.
    if (textosql::PuedeCambiarEsquema(sentencia)) dialecto_->Olvidar();
    try {
        return dialecto_->Ejecutar(*this, sentencia, parametros);
    } catch (const ErrorMotor&) {
        dialecto_->Olvidar();
        throw;
    }
}

// Runs on a fresh statement handle, freed when the call returns, and marks it as the one
// Interrumpir may cancel.
ResultadoEjecucion MotorOdbc::EjecutarDirecto(const std::string& sentencia, std::span<const Valor> parametros) {
    ExigirAbierto();
    ManejadorOdbc st = NuevaSentencia();
    // The handle Interrumpir cancels, known only while it runs.
    struct Activa {
        MotorOdbc& m;
        // Registration happens under mutexActiva_ and resets cancelar_, so a cancel meant for an
        // earlier statement does not mark this one.
        Activa(MotorOdbc& motor, SQLHSTMT h) : m(motor) {
            std::lock_guard<std::mutex> l(m.mutexActiva_);
            m.activa_ = h;
            m.cancelar_ = false;
        }
        // activa is declared after st and is destroyed first, so the handle is unregistered before
        // ManejadorOdbc frees it.
        ~Activa() {
            std::lock_guard<std::mutex> l(m.mutexActiva_);
            m.activa_ = SQL_NULL_HSTMT;
        }
    } activa(*this, st.Get());
    try {
        return EjecutarEn(st.Get(), sentencia, parametros);
    } catch (const ErrorMotor&) {
        // Whatever the driver made of it (HY008, PostgreSQL's 57014, a broken
        // fetch), a statement the client cancelled fails as SQL Server's cancel.
        if (cancelar_) throw ErrorMotor(CodigoAdo::Cancelada, CodigoAdo::TextoCancelada, fuente_, "HY008", 0);
        throw;
    }
}

// Can be called from another thread while EjecutarDirecto runs; the mutex keeps the handle
// registered, and so not yet freed, during SQLCancel. With nothing running it does nothing.
void MotorOdbc::Interrumpir() {
    std::lock_guard<std::mutex> l(mutexActiva_);
    if (activa_ == SQL_NULL_HSTMT) return;
    cancelar_ = true;
    SQLCancel(activa_);
}

// Executes one text with its parameters and gathers every result of a batch into a
// ResultadoEjecucion; if any step failed, it throws once all steps have been walked.
ResultadoEjecucion MotorOdbc::EjecutarEn(SQLHSTMT h, const std::string& sentencia, std::span<const Valor> parametros) {
    std::vector<ParametroOdbc> ps;
    // Parameters are bound before SQLExecDirect, and ps stays alive until this function returns,
    // after the last result has been read.
    EnlazarParametros(h, parametros, ps);

    ResultadoEjecucion res;
    std::vector<DiagnosticoOdbc> registros;
    bool fallo = false;
    SQLRETURN r = SQLExecDirect(h, reinterpret_cast<SQLCHAR*>(const_cast<char*>(sentencia.c_str())),
                                static_cast<SQLINTEGER>(sentencia.size()));
    // Every result of a batch is walked, and the records of each step read
    // before the next call: SQL Server reports a later statement's error only there.
    for (int paso = 0; paso < 100000; ++paso) {
        if (r == SQL_INVALID_HANDLE)
            throw ErrorMotor(CodigoError::FalloNoEspecificado, "Invalid ODBC handle", fuente_, "HY000", 0);
        std::vector<DiagnosticoOdbc> deEstePaso;
        // The records of every step that was not a plain success are read right away, masked and
        // kept in order.
        if (r != SQL_SUCCESS && r != SQL_NO_DATA) {
            deEstePaso = DiagnosticoOdbc::Leer(SQL_HANDLE_STMT, h);
            for (auto& d : deEstePaso) d.Mensaje = Ocultar(std::move(d.Mensaje));
            registros.insert(registros.end(), deEstePaso.begin(), deEstePaso.end());
        }
        // SQL_NEED_DATA counts as a failure, since no parameter is bound for data at execution.
        if (r == SQL_ERROR || r == SQL_NEED_DATA) {
            fallo = true;
            // Nothing more can come from a broken link or a driver that gave no reason.
            bool sinSeguir = deEstePaso.empty() || r == SQL_NEED_DATA ||
                             std::any_of(deEstePaso.begin(), deEstePaso.end(), [](const DiagnosticoOdbc& d) {
                                 // SQLSTATE class 08 is a lost connection, HY008 a cancel, HYT00 a
                                 // timeout and HY010 a call out of sequence. After a failure
                                 // without any of these, the loop goes on, so later results and
                                 // their errors are read too.
                                 return d.EstadoSql.rfind("08", 0) == 0 || d.EstadoSql == "HY008" ||
                                        d.EstadoSql == "HYT00" || d.EstadoSql == "HY010";
                             });
            if (sinSeguir) break;
        } else if (SQL_SUCCEEDED(r)) {
            // A successful step produced either columns, read as a result set, or a row count.
            SQLSMALLINT columnas = 0;
            SQLRETURN rc = SQLNumResultCols(h, &columnas);
            if (rc != SQL_SUCCESS) DiagnosticoOdbc::Leer(SQL_HANDLE_STMT, h);
            if (columnas > 0) {
                try {
                    // Only the first result may be read again, because running the text again
                    // repeats the whole batch, and only when the dialect allows it.
                    const bool releer = paso == 0 && dialecto_->Releible(sentencia);
                    ResultadoConsulta filas = LeerFilas(h, releer ? &sentencia : nullptr);
                    // The first row set becomes Filas, and the following ones go to MasFilas in
                    // order.
                    if (!res.Filas) res.Filas = std::move(filas);
                    else res.MasFilas.push_back(std::move(filas));
                } catch (const ErrorMotor& e) {
                    // With no earlier records the read error passes on unchanged; otherwise the
                    // earlier warnings come first and every entry takes the read error's number.
                    if (registros.empty()) throw;
                    // Keep the records of the earlier steps in front.
                    std::vector<ErrorProveedor> lista = ClasificadorErroresOdbc::Avisos(registros, *dialecto_, fuente_);
                    lista.insert(lista.end(), e.Errores.begin(), e.Errores.end());
                    for (auto& x : lista) x.Number = e.Registro.Numero;
                    throw ErrorMotor(std::move(lista));
                }
            } else {
                SQLLEN filas = -1;
                // SQLRowCount may give -1 when the driver does not know, which leaves
                // FilasAfectadas unset.
                SQLRETURN rr = SQLRowCount(h, &filas);
                if (rr != SQL_SUCCESS) DiagnosticoOdbc::Leer(SQL_HANDLE_STMT, h);
                // Only the first non-negative count of the batch is kept.
                if (filas >= 0 && res.FilasAfectadas < 0) res.FilasAfectadas = filas;
            }
        } else if (r == SQL_NO_DATA && paso == 0) {
            // A searched UPDATE or DELETE that touched no row.
            if (res.FilasAfectadas < 0) res.FilasAfectadas = 0;
        }
        // SQL_NO_DATA after the first step ends the walk; on the first step it only means that no
        // row was touched.
        if (r == SQL_NO_DATA && paso > 0) break;
        // Moves to the next result; SQL_NO_DATA means the batch has none left.
        r = SQLMoreResults(h);
        if (r == SQL_NO_DATA) break;
    }

    // Both hooks run even after a failure, so the SQL Server dialect can read @@TRANCOUNT after a
    // batch that broke off partway.
    dialecto_->Ejecutada(*this, sentencia, res);
    dialecto_->SeguirTransaccion(*this, sentencia);
    if (fallo) {
        // The error is built from every record of every step, in the order the records came.
        ErrorMotor e = ClasificadorErroresOdbc::Fallo(registros, *dialecto_, false, fuente_);
        // Rows read before the failure travel with the error.
        if (res.Filas) e.Resultados = std::make_shared<ResultadoEjecucion>(std::move(res));
        throw e;
    }
    // On success every record becomes a warning on the result.
    res.Avisos = ClasificadorErroresOdbc::Avisos(registros, *dialecto_, fuente_);
    return res;
}

// A bare query: no open check, no parameters, no cancel registration and no schema-cache handling;
// the SQL Server dialect uses it for @@TRANCOUNT.
ResultadoConsulta MotorOdbc::ConsultaSuelta(const char* consulta) {
    ManejadorOdbc st = NuevaSentencia();
    SQLRETURN r = SQLExecDirect(st.Get(), reinterpret_cast<SQLCHAR*>(const_cast<char*>(consulta)), SQL_NTS);
    Comprobar(r, SQL_HANDLE_STMT, st.Get());
    return LeerFilas(st.Get());
}

void MotorOdbc::ComenzarTransaccion() {
    ExigirAbierto();
    // A second begin throws. The dialect may start the transaction itself; otherwise autocommit
    // goes off and the driver opens a transaction with the next statement.
    if (transaccionApi_)
        throw ErrorMotor(kTransaccionActiva, "Only one transaction can be active on this session.", fuente_);
    if (dialecto_->Comenzar(*this)) {
        transaccionApi_ = true;
        return;
    }
    Comprobar(SQLSetConnectAttr(conexion_.Get(), SQL_ATTR_AUTOCOMMIT,
                                reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(SQL_AUTOCOMMIT_OFF)), SQL_IS_UINTEGER),
              SQL_HANDLE_DBC, conexion_.Get());
    transaccionApi_ = true;
}

void MotorOdbc::ConfirmarTransaccion() {
    ExigirAbierto();
    // Needs an API transaction. The dialect may commit itself; otherwise SQLEndTran commits, the
    // flag clears and autocommit comes back on.
    if (!transaccionApi_) throw ErrorMotor(kSinTransaccion, "No transaction is active.", fuente_);
    if (dialecto_->Confirmar(*this)) return;
    Comprobar(SQLEndTran(SQL_HANDLE_DBC, conexion_.Get(), SQL_COMMIT), SQL_HANDLE_DBC, conexion_.Get());
    // Cleared before autocommit is restored, so a failure there still leaves no transaction
    // recorded.
    transaccionApi_ = false;
    Comprobar(SQLSetConnectAttr(conexion_.Get(), SQL_ATTR_AUTOCOMMIT,
                                reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(SQL_AUTOCOMMIT_ON)), SQL_IS_UINTEGER),
              SQL_HANDLE_DBC, conexion_.Get());
}

void MotorOdbc::DeshacerTransaccion() {
    ExigirAbierto();
    if (!transaccionApi_) throw ErrorMotor(kSinTransaccion, "No transaction is active.", fuente_);
    dialecto_->Olvidar();  // a rolled-back DDL leaves the schema as it was
    // A rollback the dialect performs returns here; otherwise SQLEndTran undoes the work, the
    // dialect hears of it through Deshecha, and autocommit comes back on.
    if (dialecto_->Deshacer(*this)) return;
    Comprobar(SQLEndTran(SQL_HANDLE_DBC, conexion_.Get(), SQL_ROLLBACK), SQL_HANDLE_DBC, conexion_.Get());
    transaccionApi_ = false;
    dialecto_->Deshecha();
    Comprobar(SQLSetConnectAttr(conexion_.Get(), SQL_ATTR_AUTOCOMMIT,
                                reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(SQL_AUTOCOMMIT_ON)), SQL_IS_UINTEGER),
              SQL_HANDLE_DBC, conexion_.Get());
}

std::string MotorOdbc::BaseDatosPredeterminada() const {
    ExigirAbierto();
    // Where the dialect does not use the connection's catalogue, the stored name is the answer.
    if (!dialecto_->CatalogoDeLaConexion()) return baseDatos_;
    char nombre[512] = {};
    SQLINTEGER largo = 0;
    SQLRETURN r = SQLGetConnectAttr(conexion_.Get(), SQL_ATTR_CURRENT_CATALOG, nombre, sizeof nombre, &largo);
    if (r != SQL_SUCCESS) DiagnosticoOdbc::Leer(SQL_HANDLE_DBC, conexion_.Get());
    // A failed or empty answer from the driver falls back to baseDatos_.
    return SQL_SUCCEEDED(r) && nombre[0] ? std::string(nombre) : baseDatos_;
}

void MotorOdbc::BaseDatosPredeterminada(const std::string& nombre) {
    ExigirAbierto();
    // A database kept as the connection's catalogue is switched on the same connection; otherwise
    // the dialect may give a description for a new connection.
    if (dialecto_->CatalogoDeLaConexion()) {
        Comprobar(SQLSetConnectAttr(conexion_.Get(), SQL_ATTR_CURRENT_CATALOG,
                                    reinterpret_cast<SQLPOINTER>(const_cast<char*>(nombre.c_str())), SQL_NTS),
                  SQL_HANDLE_DBC, conexion_.Get());
        baseDatos_ = nombre;
        return;
    }
    std::optional<DescripcionConexion> otra = dialecto_->OtraBase(*this, nombre);
    if (!otra) {
        baseDatos_ = nombre;  // one database per connection
        return;
    }
    // Closing first undoes a pending API transaction; the new connection starts with none.
    Cerrar();
    Abrir(*otra);
}

std::string MotorOdbc::EscaparPatron(const std::string& nombre) const {
    // SQLTables/SQLColumns take patterns: "_" and "%" in a real name must not match other names.
    std::string r;
    for (char c : nombre) {
        // Underscore and percent are the ODBC pattern wildcards; the escape itself is escaped too,
        // so it is read literally.
        if (!escapePatron_.empty() && (c == '_' || c == '%' || escapePatron_.find(c) != std::string::npos))
            r += escapePatron_;
        r += c;
    }
    return r;
}

std::vector<TablaCatalogo> MotorOdbc::Tablas() {
    ExigirAbierto();
    ManejadorOdbc st = NuevaSentencia();
    // The session's own schema where the server has one, as its statements see the tables.
    std::string esquema = EscaparPatron(dialecto_->EsquemaCatalogo());
    // No catalogue and no table pattern: every table of the schema, or of every schema when the
    // dialect gives none.
    Comprobar(SQLTables(st.Get(), nullptr, 0, esquema.empty() ? nullptr : reinterpret_cast<SQLCHAR*>(esquema.data()),
                        static_cast<SQLSMALLINT>(esquema.size()), nullptr, 0, nullptr, 0),
              SQL_HANDLE_STMT, st.Get());
    ResultadoConsulta f = LeerFilas(st.Get());
    std::vector<TablaCatalogo> tablas;
    // SQLTables returns the table name in its third column and the type in its fourth, indexes 2
    // and 3 here.
    for (size_t i = 0; i < f.NumFilas(); ++i) tablas.push_back({TextoDe(f.En(i, 2)), TextoDe(f.En(i, 3))});
    dialecto_->AjustarTablas(*this, tablas);
    return tablas;
}

std::vector<ColumnaCatalogo> MotorOdbc::Columnas(const std::string& tabla) {
    ExigirAbierto();
    ManejadorOdbc st = NuevaSentencia();
    std::string patron = EscaparPatron(dialecto_->NombreEnCatalogo(tabla));
    // With no escape character the name could match other names as a pattern, so
    // SQL_ATTR_METADATA_ID asks the driver to take it literally; a refusal is read and ignored.
    if (escapePatron_.empty()) {
        // No escape character: ask for identifiers instead of patterns.
        SQLRETURN r = SQLSetStmtAttr(st.Get(), SQL_ATTR_METADATA_ID, reinterpret_cast<SQLPOINTER>(SQL_TRUE), 0);
        if (r != SQL_SUCCESS) DiagnosticoOdbc::Leer(SQL_HANDLE_STMT, st.Get());
    }
    std::string esquema = EscaparPatron(dialecto_->EsquemaCatalogo());
    // The escaped schema and table go as patterns; an empty schema sends a null pointer, which
    // matches any schema.
    Comprobar(SQLColumns(st.Get(), nullptr, 0, esquema.empty() ? nullptr : reinterpret_cast<SQLCHAR*>(esquema.data()),
                         static_cast<SQLSMALLINT>(esquema.size()), reinterpret_cast<SQLCHAR*>(patron.data()),
                         static_cast<SQLSMALLINT>(patron.size()), nullptr, 0),
              SQL_HANDLE_STMT, st.Get());
    ResultadoConsulta f = LeerFilas(st.Get());
    // Drivers give numeric catalogue columns as integers, doubles or text; a double is truncated.
    auto entero = [](const Valor& v) -> std::optional<int64_t> {
        if (auto n = std::get_if<int64_t>(&v)) return *n;
        if (auto d = std::get_if<double>(&v)) return EnteroTruncado(*d);
        if (auto s = std::get_if<std::string>(&v)) return TiposOdbc::EnteroDeTexto(*s);
        return std::nullopt;
    };
    std::vector<ColumnaCatalogo> columnas;
    size_t nCol = f.Columnas.size();
    for (size_t i = 0; i < f.NumFilas(); ++i) {
        ColumnaCatalogo c;
        c.Tabla = TextoDe(f.En(i, 2));
        c.Nombre = TextoDe(f.En(i, 3));
        // Indexes follow SQLColumns: 4 DATA_TYPE, 5 TYPE_NAME, 6 COLUMN_SIZE, 8 DECIMAL_DIGITS, 10
        // NULLABLE, 12 COLUMN_DEF, 16 ORDINAL_POSITION; a missing type counts as SQL_VARCHAR.
        auto tipoSql = entero(f.En(i, 4)).value_or(SQL_VARCHAR);
        std::string nombreTipo = TextoDe(f.En(i, 5));
        auto tamano = entero(f.En(i, 6));
        auto decimales = entero(f.En(i, 8));
        c.AdmiteNulos = entero(f.En(i, 10)).value_or(SQL_NULLABLE) != SQL_NO_NULLS;
        if (nCol > 12 && !EsNulo(f.En(i, 12))) c.ValorPredeterminado = TextoDe(f.En(i, 12));
        // The dialect may describe the column itself. Otherwise the ODBC type, type name and size
        // pick an ADO type, and length, or precision and scale, are filled only for the kinds that
        // have them.
        if (!dialecto_->DescribirColumnaCatalogo(*this, tabla, nombreTipo, c)) {
            int tipoCampo = TiposOdbc::TipoAdoDeSql(static_cast<SQLSMALLINT>(tipoSql), nombreTipo, tamano.value_or(0));
            c.Tipo = TiposOdbc::TipoEsquema(tipoCampo);
            // Text and binary keep their maximum length; numeric and decimal keep their precision,
            // when positive, and their scale.
            if (TiposOdbc::EsTexto(tipoCampo) || TiposOdbc::EsBinario(tipoCampo)) {
                c.LongitudMaxima = TiposOdbc::TamanoDefinido(tipoCampo, tamano.value_or(0));
            } else if (tipoCampo == adNumeric || tipoCampo == adDecimal) {
                if (tamano && *tamano > 0) c.Precision = static_cast<int>(*tamano);
                c.Escala = static_cast<int>(decimales.value_or(0));
            }
        }
        c.Posicion = static_cast<int>(nCol > 16 ? entero(f.En(i, 16)).value_or(0) : 0);
        // Without ORDINAL_POSITION, the position counts the rows of the same table so far: the
        // third such row gets 3.
        if (c.Posicion == 0) {
            int previas = 0;
            for (const auto& o : columnas) previas += textosql::IgualesSinCaso(o.Tabla, c.Tabla) ? 1 : 0;
            c.Posicion = previas + 1;
        }
        columnas.push_back(std::move(c));
    }
    return columnas;
}

std::vector<std::string> MotorOdbc::ClavePrimaria(const std::string& tabla) {
    ExigirAbierto();
    // The dialect may answer with its own query.
    if (auto propia = dialecto_->ClavePrimaria(*this, tabla)) return *propia;
    ManejadorOdbc st = NuevaSentencia();
    // Not a pattern argument: the name goes as the catalogue keeps it.
    std::string nombre = dialecto_->NombreEnCatalogo(tabla);
    std::string esquema = dialecto_->EsquemaCatalogo();
    Comprobar(SQLPrimaryKeys(st.Get(), nullptr, 0, esquema.empty() ? nullptr : reinterpret_cast<SQLCHAR*>(esquema.data()),
                             static_cast<SQLSMALLINT>(esquema.size()), reinterpret_cast<SQLCHAR*>(nombre.data()),
                             static_cast<SQLSMALLINT>(nombre.size())),
              SQL_HANDLE_STMT, st.Get());
    ResultadoConsulta f = LeerFilas(st.Get());
    std::vector<std::pair<int64_t, std::string>> partes;
    for (size_t i = 0; i < f.NumFilas(); ++i) {
        int64_t orden = 0;
        const Valor posicion = f.En(i, 4);
        if (auto n = std::get_if<int64_t>(&posicion)) orden = *n;
        else if (auto s = std::get_if<std::string>(&posicion)) orden = TiposOdbc::EnteroDeTexto(*s).value_or(0);
        // KEY_SEQ (index 4) orders the parts and may come as text; index 3 holds COLUMN_NAME,
        // which the dialect turns into the name it reports.
        partes.emplace_back(orden, dialecto_->NombreColumna(*this, nombre, TextoDe(f.En(i, 3))));
    }
    // A stable sort keeps the driver's order where KEY_SEQ is equal or missing.
    std::stable_sort(partes.begin(), partes.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::string> claves;
    for (auto& p : partes) claves.push_back(std::move(p.second));
    return claves;
}

// Builds indexes from SQLStatistics rows and marks the one named like the primary key. It leaves
// out every index that has a filter or a term that is not a plain column of the table.
std::vector<IndiceCatalogo> MotorOdbc::Indices(const std::string& tabla) {
    ExigirAbierto();
    if (auto propios = dialecto_->Indices(*this, tabla)) return *propios;
    std::string nombre = dialecto_->NombreEnCatalogo(tabla);
    std::string esquema = dialecto_->EsquemaCatalogo();
    // The primary key's name tells its index apart.
    std::string nombreClave;
    {
        ManejadorOdbc st = NuevaSentencia();
        Comprobar(SQLPrimaryKeys(st.Get(), nullptr, 0,
                                 esquema.empty() ? nullptr : reinterpret_cast<SQLCHAR*>(esquema.data()),
                                 static_cast<SQLSMALLINT>(esquema.size()), reinterpret_cast<SQLCHAR*>(nombre.data()),
                                 static_cast<SQLSMALLINT>(nombre.size())),
                  SQL_HANDLE_STMT, st.Get());
        ResultadoConsulta f = LeerFilas(st.Get());
        // PK_NAME, index 5 of SQLPrimaryKeys, taken from its first row; empty when the table has
        // no key or the driver names none.
        if (f.NumFilas() > 0) nombreClave = TextoDe(f.En(0, 5));
    }
    ManejadorOdbc st = NuevaSentencia();
    // SQL_INDEX_ALL lists unique and non-unique indexes; SQL_QUICK lets the driver skip
    // recomputing statistics.
    Comprobar(SQLStatistics(st.Get(), nullptr, 0, esquema.empty() ? nullptr : reinterpret_cast<SQLCHAR*>(esquema.data()),
                            static_cast<SQLSMALLINT>(esquema.size()), reinterpret_cast<SQLCHAR*>(nombre.data()),
                            static_cast<SQLSMALLINT>(nombre.size()), SQL_INDEX_ALL, SQL_QUICK),
              SQL_HANDLE_STMT, st.Get());
    ResultadoConsulta f = LeerFilas(st.Get());
    auto entero = [](const Valor& v) -> int64_t {
        if (auto n = std::get_if<int64_t>(&v)) return *n;
        if (auto b = std::get_if<bool>(&v)) return *b ? 1 : 0;
        if (auto s = std::get_if<std::string>(&v)) return TiposOdbc::EnteroDeTexto(*s).value_or(0);
        return 0;
    };
    // Columns of the table: a term that is none of them is an expression.
    std::vector<std::string> columnas;
    // Columnas runs its own catalogue call; names are compared upper-cased.
    for (const auto& c : Columnas(tabla)) columnas.push_back(textosql::EnMayusculas(c.Nombre));
    struct Termino {
        int64_t orden;
        std::string columna;
        bool descendente;
    };
    // Keyed by the driver's index name, so the result comes out in the order of those names.
    std::map<std::string, std::pair<IndiceCatalogo, std::vector<Termino>>> indices;
    std::set<std::string> descartados;
    for (size_t i = 0; i < f.NumFilas(); ++i) {
        // SQL_TABLE_STAT rows carry table statistics, not an index.
        if (entero(f.En(i, 6)) == SQL_TABLE_STAT) continue;
        const std::string indice = TextoDe(f.En(i, 5));
        // Rows with no index name, and rows of an index already dropped, add nothing.
        if (indice.empty() || descartados.count(indice)) continue;
        std::string columna = TextoDe(f.En(i, 8));
        const bool esColumna = std::find(columnas.begin(), columnas.end(), textosql::EnMayusculas(columna)) != columnas.end();
        // Indexes 8 and 12 are COLUMN_NAME and FILTER_CONDITION. One expression or filter drops
        // the whole index, including terms gathered earlier, and its later rows are skipped.
        if (!esColumna || !EsNulo(f.En(i, 12))) {
            descartados.insert(indice);
            indices.erase(indice);
            continue;
        }
        auto& [ind, terminos] = indices[indice];
        // Every row of an index writes the same name, uniqueness and key mark; the last row's
        // values stand.
        ind.Nombre = dialecto_->NombreIndice(tabla, indice);
        // NON_UNIQUE (index 3) is 0 for a unique index; it may also come as a bool.
        ind.Unico = entero(f.En(i, 3)) == 0;
        ind.Primario = !nombreClave.empty() && indice == nombreClave;
        // ORDINAL_POSITION (index 7) orders the terms; an ASC_OR_DESC (index 9) of "D" marks a
        // descending term.
        terminos.push_back({entero(f.En(i, 7)), dialecto_->NombreColumna(*this, nombre, columna), TextoDe(f.En(i, 9)) == "D"});
    }
    std::vector<IndiceCatalogo> r;
    for (auto& [nombreIndice, par] : indices) {
        auto& [ind, terminos] = par;
        std::stable_sort(terminos.begin(), terminos.end(), [](const auto& a, const auto& b) { return a.orden < b.orden; });
        for (auto& t : terminos) {
            ind.Columnas.push_back(std::move(t.columna));
            ind.Descendente.push_back(t.descendente);
        }
        r.push_back(std::move(ind));
    }
    return r;
}

// Returns Vacio when closed, when the dialect has no identity query, or when the query fails and
// the dialect says it may. Otherwise it returns the first value of the result.
Valor MotorOdbc::UltimaIdentidad() {
    if (!conexion_) return Vacio{};
    const char* consulta = dialecto_->ConsultaIdentidad();
    if (!consulta) return Vacio{};
    ResultadoEjecucion r;
    try {
        // Runs through EjecutarDirecto, so it can be cancelled like any other statement.
        r = EjecutarDirecto(consulta, {});
    } catch (const ErrorMotor&) {
        if (!dialecto_->IdentidadPuedeFaltar()) throw;
        return Vacio{};
    }
    if (!r.Filas || r.Filas->NumFilas() == 0) return Vacio{};
    const Valor v = r.Filas->En(0, 0);
    // A whole number that came as a double, such as 42.0 from a decimal identity, is returned as
    // the integer 42.
    if (auto d = std::get_if<double>(&v))
        if (auto n = EnteroTruncado(*d)) return *n;
    return v;
}

}  // namespace holdara
