#include "db/odbc/MotorOdbc.h"

#include <sqlext.h>

#include <algorithm>
#include <chrono>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <climits>
#include <cstring>
#include <filesystem>
#include <optional>

#include <sqlite3.h>

#include "comun/Numeros.h"
#include "db/ado/Ado.h"
#include "db/ado/ConversionValor.h"
#include "db/odbc/CadenaOdbc.h"
#include "db/odbc/ClasificadorErroresOdbc.h"
#include "db/odbc/TiposOdbc.h"
#include "db/sqlite/DisparadoresLongitud.h"
#include "db/sqlite/TiposSqlite.h"

namespace holdara {

namespace {

constexpr int32_t kSinTransaccion = -2147168242;      // 8004D00E, no transaction is active
constexpr int32_t kTransaccionActiva = -2147168237;   // 8004D013, only one transaction per session
constexpr int kTurnoEsperaMs = 250;  // one turn of the SQLite driver's wait for a lock

bool ContieneSinCaso(std::string_view texto, std::string_view buscado) {
    auto it = std::search(texto.begin(), texto.end(), buscado.begin(), buscado.end(), [](char a, char b) {
        return std::toupper(static_cast<unsigned char>(a)) == std::toupper(static_cast<unsigned char>(b));
    });
    return it != texto.end();
}

bool IgualSinCaso(std::string_view a, std::string_view b) {
    return a.size() == b.size() && ContieneSinCaso(a, b);
}

std::string Mayusculas(std::string_view s) {
    std::string r(s);
    for (auto& c : r) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return r;
}

// Reads names and words of a statement, skipping blanks and comments.
class Lector {
public:
    explicit Lector(std::string_view s) : s_(s) {}

    std::string Palabra() {
        Saltar();
        std::string r;
        while (i_ < s_.size() && (std::isalnum(static_cast<unsigned char>(s_[i_])) || s_[i_] == '_'))
            r += static_cast<char>(std::toupper(static_cast<unsigned char>(s_[i_++])));
        return r;
    }
    // A table name, quoted or not, without its schema; `esquema` gets the schema.
    std::string Nombre(std::string& esquema) {
        esquema.clear();
        std::string n = Parte();
        Saltar();
        if (i_ < s_.size() && s_[i_] == '.') {
            ++i_;
            esquema = n;
            n = Parte();
        }
        return n;
    }
    size_t Posicion() const { return i_; }
    void Volver(size_t p) { i_ = p; }

private:
    void Saltar() {
        while (i_ < s_.size()) {
            if (std::isspace(static_cast<unsigned char>(s_[i_]))) {
                ++i_;
            } else if (s_.compare(i_, 2, "--") == 0) {
                size_t fin = s_.find('\n', i_);
                i_ = fin == std::string_view::npos ? s_.size() : fin + 1;
            } else if (s_.compare(i_, 2, "/*") == 0) {
                size_t fin = s_.find("*/", i_ + 2);
                i_ = fin == std::string_view::npos ? s_.size() : fin + 2;
            } else {
                break;
            }
        }
    }
    std::string Parte() {
        Saltar();
        std::string r;
        if (i_ >= s_.size()) return r;
        char abre = s_[i_];
        char cierra = abre == '"' ? '"' : abre == '[' ? ']' : abre == '`' ? '`' : 0;
        if (cierra) {
            for (++i_; i_ < s_.size(); ++i_) {
                if (s_[i_] == cierra) {
                    if (cierra != ']' && i_ + 1 < s_.size() && s_[i_ + 1] == cierra) {
                        r += cierra;
                        ++i_;
                        continue;
                    }
                    ++i_;
                    break;
                }
                r += s_[i_];
            }
            return r;
        }
        while (i_ < s_.size() && (std::isalnum(static_cast<unsigned char>(s_[i_])) || s_[i_] == '_' ||
                                  s_[i_] == '$' || static_cast<unsigned char>(s_[i_]) >= 0x80))
            r += s_[i_++];
        return r;
    }

    std::string_view s_;
    size_t i_ = 0;
};

// First word of a statement, upper case, after blanks and comments.
std::string PrimeraPalabra(std::string_view s) { return Lector(s).Palabra(); }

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
    Lector l(sentencia);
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
    if (!esquema.empty() && Mayusculas(esquema) != "MAIN") return Escritura{};
    if (e.Tabla.empty() || Mayusculas(e.Tabla).rfind("SQLITE_", 0) == 0) return Escritura{};
    return e;
}

std::string CitarNombre(std::string_view nombre) {
    std::string r = "\"";
    for (char c : nombre) {
        if (c == '"') r += '"';
        r += c;
    }
    return r + "\"";
}

std::string TextoDe(const Valor& v) {
    if (auto s = std::get_if<std::string>(&v)) return *s;
    return ValorATexto(v);
}

std::optional<int64_t> AEntero(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    int64_t n = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), n);
    if (ec != std::errc() || p != s.data() + s.size() || s.empty()) return std::nullopt;
    return n;
}

std::optional<double> AReal(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    double d = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), d);
    if (ec != std::errc() || p != s.data() + s.size() || s.empty()) return std::nullopt;
    return d;
}

// Decimal text to money, exactly when it has at most four decimals.
std::optional<Moneda> AMoneda(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    bool negativo = false;
    if (!s.empty() && (s.front() == '-' || s.front() == '+')) {
        negativo = s.front() == '-';
        s.remove_prefix(1);
    }
    size_t punto = s.find('.');
    std::string_view entera = s.substr(0, punto);
    std::string_view decimales = punto == std::string_view::npos ? std::string_view{} : s.substr(punto + 1);
    auto digitos = [](std::string_view t) {
        return std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    if (!s.empty() && digitos(entera) && digitos(decimales) && entera.size() <= 14 &&
        (entera.size() + decimales.size()) > 0) {
        while (decimales.size() > 4 && decimales.back() == '0') decimales.remove_suffix(1);
        if (decimales.size() <= 4) {
            int64_t n = 0;
            for (char c : entera) n = n * 10 + (c - '0');
            int64_t f = 0;
            for (size_t i = 0; i < 4; ++i) f = f * 10 + (i < decimales.size() ? decimales[i] - '0' : 0);
            int64_t d = n * 10000 + f;
            return Moneda::DesdeDiezmilesimos(negativo ? -d : d);
        }
    }
    // Exponents or more decimals: round to four places.
    std::string copia(s);
    if (auto d = AReal(copia)) {
        double v = std::nearbyint(*d * 10000.0);
        if (std::fabs(v) < 9.2e18) return Moneda::DesdeDiezmilesimos(static_cast<int64_t>(negativo ? -v : v));
    }
    return std::nullopt;
}

// Decimal, numeric and money values that a server driver hands over as text.
Valor DesdeTexto(std::string texto, int tipoAdo) {
    if (tipoAdo == adCurrency) {
        if (auto m = AMoneda(texto)) return *m;
    } else if (auto d = AReal(texto)) {
        return *d;
    }
    return texto;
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
    if (auto n = AEntero(texto)) return r.AgregarEntero(*n);
    if (texto.find_first_of(".eE") != std::string_view::npos) {
        if (auto d = AReal(texto)) return r.AgregarDoble(*d);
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
        if (auto n = AEntero(t)) return r.AgregarEntero(*n);
        if (auto d = AReal(t))
            if (auto n = EnteroRedondeadoPar(*d)) return r.AgregarEntero(*n);
        break;
    case adBoolean:
        if (auto n = AEntero(t)) return r.AgregarBooleano(*n != 0);
        if (auto d = AReal(t)) return r.AgregarBooleano(*d != 0.0);
        if (IgualSinCaso(t, "TRUE")) return r.AgregarBooleano(true);
        if (IgualSinCaso(t, "FALSE")) return r.AgregarBooleano(false);
        break;
    case adSingle:
    case adDouble:
    case adNumeric:
    case adDecimal:
        if (auto d = AReal(t)) return r.AgregarDoble(*d);
        break;
    case adCurrency:
        if (auto n = AEntero(t)) return r.AgregarMoneda(Moneda::DesdeEntero(*n));
        if (t.find_first_of("eE") != std::string_view::npos) {
            if (auto d = AReal(t)) return r.AgregarMoneda(ConversionValor::MonedaDesdeDoble(*d));
        }
        if (auto m = ConversionValor::MonedaDesdeTexto(t)) return r.AgregarMoneda(*m);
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

}  // namespace

// Storage of one bound parameter; lives until the statement has run.
struct ParametroOdbc {
    SQLLEN indicador = 0;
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

void MotorOdbc::ExigirAbierto() const {
    if (!conexion_)
        throw ErrorMotor(CodigoError::ObjetoCerrado, "Operation is not allowed when the object is closed.", fuente_);
}

std::string MotorOdbc::Ocultar(std::string texto) const {
    // Drivers do not echo passwords, but nothing shown may hold one.
    if (clave_.size() >= 3) {
        for (size_t p = texto.find(clave_); p != std::string::npos; p = texto.find(clave_, p + 4))
            texto.replace(p, clave_.size(), "****");
    }
    return texto;
}

std::vector<DiagnosticoOdbc> MotorOdbc::Comprobar(SQLRETURN r, SQLSMALLINT tipo, SQLHANDLE h, bool alConectar) {
    if (r == SQL_SUCCESS || r == SQL_NO_DATA) return {};
    if (r == SQL_INVALID_HANDLE)
        throw ErrorMotor(CodigoError::FalloNoEspecificado, "Invalid ODBC handle", fuente_, "HY000", 0);
    auto diags = DiagnosticoOdbc::Leer(tipo, h);
    for (auto& d : diags) d.Mensaje = Ocultar(std::move(d.Mensaje));
    if (!SQL_SUCCEEDED(r)) throw ClasificadorErroresOdbc::Fallo(diags, dialecto_, alConectar, fuente_);
    return diags;
}

void MotorOdbc::Abrir(const DescripcionConexion& descripcion) {
    if (conexion_)
        throw ErrorMotor(CodigoError::ObjetoAbierto, "Operation is not allowed when the object is open.", fuente_);
    fuente_ = "ODBC";
    dialecto_ = descripcion.DialectoEsperado;
    clave_.clear();
    std::string cadena = descripcion.CadenaOdbc;
    bool driverSqlite = false, noCrear = false;
    esperaEnCadena_ = false;
    for (const auto& [k, v] : CadenaOdbc::Analizar(cadena)) {
        if (IgualSinCaso(k, "PWD") || IgualSinCaso(k, "Password")) clave_ = v;
        if (IgualSinCaso(k, "Driver") && ContieneSinCaso(v, "sqlite")) driverSqlite = true;
        if (IgualSinCaso(k, "NoCreat")) noCrear = true;
        if (IgualSinCaso(k, "Timeout")) esperaEnCadena_ = true;
    }
    // An engine never creates a missing database; the SQLite driver would.
    if (driverSqlite && !noCrear) {
        if (!cadena.empty() && cadena.back() != ';') cadena += ';';
        cadena += "NoCreat=1;";
    }
    // The driver waits for another program's lock as long as its Timeout=,
    // fixed at the connection: it waits in short turns, and the command
    // time-out, which may change, is kept here (EjecutarEsperando).
    if (driverSqlite && !esperaEnCadena_) {
        if (!cadena.empty() && cadena.back() != ';') cadena += ';';
        cadena += "Timeout=" + std::to_string(kTurnoEsperaMs) + ";";
    }

    // Oracle's client converts text to the character set NLS_LANG names;
    // UTF-8 keeps accented text as the layer holds it.
    if (descripcion.DialectoEsperado == Dialecto::Oracle && !std::getenv("NLS_LANG")) ::setenv("NLS_LANG", ".AL32UTF8", 0);

    ManejadorOdbc entorno(SQL_HANDLE_ENV, SQL_NULL_HANDLE);
    Comprobar(SQLSetEnvAttr(entorno.Get(), SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0),
              SQL_HANDLE_ENV, entorno.Get(), true);
    ManejadorOdbc conexion(SQL_HANDLE_DBC, entorno.Get());
    if (descripcion.TiempoEsperaConexion > 0) {
        SQLRETURN r = SQLSetConnectAttr(conexion.Get(), SQL_ATTR_LOGIN_TIMEOUT,
                                        reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(descripcion.TiempoEsperaConexion)), 0);
        if (r != SQL_SUCCESS) DiagnosticoOdbc::Leer(SQL_HANDLE_DBC, conexion.Get());  // optional for a driver
    }
    SQLRETURN r = SQLDriverConnect(conexion.Get(), nullptr, reinterpret_cast<SQLCHAR*>(cadena.data()), SQL_NTS,
                                   nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT);
    // Informational records of a good login ("changed database context") are not errors.
    Comprobar(r, SQL_HANDLE_DBC, conexion.Get(), true);

    entorno_ = std::move(entorno);
    conexion_ = std::move(conexion);
    descripcion_ = descripcion;
    transaccionApi_ = transaccionTexto_ = false;
    tiempoEspera_ = descripcion.TiempoEsperaComando < 0 ? 0 : descripcion.TiempoEsperaComando;
    baseDatos_ = descripcion.BaseDatos;
    vigiladas_.clear();

    char texto[256] = {};
    SQLSMALLINT largo = 0;
    if (SQLGetInfo(conexion_.Get(), SQL_DBMS_NAME, texto, sizeof texto, &largo) == SQL_SUCCESS) dbms_ = texto;
    else DiagnosticoOdbc::Leer(SQL_HANDLE_DBC, conexion_.Get());
    if (ContieneSinCaso(dbms_, "SQLite")) dialecto_ = Dialecto::Sqlite;
    else if (ContieneSinCaso(dbms_, "SQL Server")) dialecto_ = Dialecto::SqlServer;
    else if (ContieneSinCaso(dbms_, "Oracle")) dialecto_ = Dialecto::Oracle;
    else if (ContieneSinCaso(dbms_, "PostgreSQL")) dialecto_ = Dialecto::Postgres;
    if (!dbms_.empty()) fuente_ = "ODBC " + dbms_;

    texto[0] = 0;
    if (SQLGetInfo(conexion_.Get(), SQL_SEARCH_PATTERN_ESCAPE, texto, sizeof texto, &largo) == SQL_SUCCESS)
        escapePatron_ = texto;
    else
        DiagnosticoOdbc::Leer(SQL_HANDLE_DBC, conexion_.Get());

    esquemaPostgres_.clear();
    if (dialecto_ == Dialecto::Postgres) {
        try {
            ResultadoEjecucion r = EjecutarDirecto("SELECT current_schema()", {});
            if (r.Filas && r.Filas->NumFilas() == 1) esquemaPostgres_ = TextoDe(r.Filas->En(0, 0));
        } catch (const ErrorMotor& e) {
            Cerrar();
            std::vector<ErrorProveedor> lista = e.Errores;
            for (auto& x : lista) x.Number = CodigoError::FalloNoEspecificado;
            throw ErrorMotor(std::move(lista));
        }
    }
    if (dialecto_ == Dialecto::Sqlite) {
        try {
            // As the native engine: foreign keys enforced, busy wait as long as the
            // command time-out (unless the string's Timeout= says otherwise), and
            // a file that is not a database refused at once.
            EjecutarEsperando("PRAGMA foreign_keys = ON", {});
            if (!esperaEnCadena_) AplicarEsperaSqlite();
            EjecutarEsperando("SELECT count(*) FROM sqlite_schema", {});
        } catch (const ErrorMotor& e) {
            Cerrar();
            std::vector<ErrorProveedor> lista = e.Errores;
            for (auto& x : lista) x.Number = CodigoError::FalloNoEspecificado;
            throw ErrorMotor(std::move(lista));
        }
    }
}

void MotorOdbc::Cerrar() {
    if (!conexion_) return;
    if (transaccionApi_ && dialecto_ == Dialecto::Sqlite) {
        // ADO rolls back what is pending when the connection closes.
        try {
            EjecutarDirecto("ROLLBACK", {});
        } catch (const ErrorMotor&) {
        }
    } else if (transaccionApi_) {
        SQLRETURN r = SQLEndTran(SQL_HANDLE_DBC, conexion_.Get(), SQL_ROLLBACK);
        if (r != SQL_SUCCESS) DiagnosticoOdbc::Leer(SQL_HANDLE_DBC, conexion_.Get());
    }
    SQLRETURN r = SQLDisconnect(conexion_.Get());
    if (r != SQL_SUCCESS) DiagnosticoOdbc::Leer(SQL_HANDLE_DBC, conexion_.Get());
    conexion_.Liberar();
    entorno_.Liberar();
    transaccionApi_ = transaccionTexto_ = false;
    dbms_.clear();
    clave_.clear();
    vigiladas_.clear();
}

void MotorOdbc::TiempoEsperaComando(int segundos) {
    tiempoEspera_ = segundos < 0 ? 0 : segundos;
    if (conexion_ && dialecto_ == Dialecto::Sqlite) AplicarEsperaSqlite();
}

void MotorOdbc::AplicarEsperaSqlite() {
    // The SQLite driver ignores SQL_ATTR_QUERY_TIMEOUT; its only wait is the busy
    // wait, which is what the command time-out means for a file shared with others.
    int64_t ms = tiempoEspera_ > 0 ? int64_t{tiempoEspera_} * 1000 : INT_MAX;
    EjecutarDirecto("PRAGMA busy_timeout = " + std::to_string(std::min<int64_t>(ms, INT_MAX)), {});
}

ManejadorOdbc MotorOdbc::NuevaSentencia() {
    ManejadorOdbc st(SQL_HANDLE_STMT, conexion_.Get());
    if (tiempoEspera_ > 0) {
        SQLRETURN r = SQLSetStmtAttr(st.Get(), SQL_ATTR_QUERY_TIMEOUT,
                                     reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(tiempoEspera_)), 0);
        // A driver that cannot time out says so with a warning; the statement still runs.
        if (r != SQL_SUCCESS) DiagnosticoOdbc::Leer(SQL_HANDLE_STMT, st.Get());
    }
    return st;
}

std::string MotorOdbc::LeerTexto(SQLHSTMT st, SQLUSMALLINT columna, SQLSMALLINT tipoC, bool& nulo,
                                 size_t primeraLectura) {
    const size_t terminador = tipoC == SQL_C_BINARY ? 0 : 1;
    if (bufer_.size() < 4096) bufer_.resize(4096);
    // The first piece is asked for with room for the declared size only: some
    // drivers fill the whole buffer they are given (strncpy), row after row.
    size_t primera = std::clamp<size_t>(primeraLectura, 64, bufer_.size());
    std::string valor;
    nulo = false;
    for (bool primero = true;; primero = false) {
        SQLLEN ind = 0;
        size_t ofrecido = primero ? primera : bufer_.size();
        SQLRETURN r = SQLGetData(st, columna, tipoC, bufer_.data(), static_cast<SQLLEN>(ofrecido), &ind);
        if (r == SQL_NO_DATA) break;
        if (!SQL_SUCCEEDED(r)) Comprobar(r, SQL_HANDLE_STMT, st);
        if (ind == SQL_NULL_DATA) {
            nulo = true;
            return {};
        }
        size_t capacidad = ofrecido - terminador;
        if (r == SQL_SUCCESS) {
            size_t n = ind == SQL_NO_TOTAL ? capacidad : std::min<size_t>(static_cast<size_t>(ind), capacidad);
            if (primero) return std::string(bufer_.data(), n);
            valor.append(bufer_.data(), n);
            break;
        }
        // SQL_SUCCESS_WITH_INFO: 01004, more to come. Its record is read before the next call.
        DiagnosticoOdbc::Leer(SQL_HANDLE_STMT, st);
        bool cortado = ind == SQL_NO_TOTAL || static_cast<size_t>(ind) > capacidad;
        size_t n = cortado ? capacidad : static_cast<size_t>(ind);
        valor.append(bufer_.data(), n);
        if (!cortado) break;
        if (ind != SQL_NO_TOTAL) {
            valor.reserve(static_cast<size_t>(ind) + 1);
            size_t resto = static_cast<size_t>(ind) - n + terminador;
            if (resto > bufer_.size()) bufer_.resize(resto);
        } else if (bufer_.size() < (1u << 20)) {
            bufer_.resize(bufer_.size() * 2);
        }
    }
    return valor;
}

Valor MotorOdbc::LeerValor(SQLHSTMT st, SQLUSMALLINT c, const ColumnaResultado& col) {
    const int tipo = col.Tipo;
    // Declared size plus a margin, as a first piece.
    const size_t primera = TiposOdbc::EsLargo(tipo) || col.TamanoDefinido <= 0 || col.TamanoDefinido > 4000
                               ? 4096
                               : static_cast<size_t>(col.TamanoDefinido) * 4 + 1;
    bool nulo = false;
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
    switch (tipo) {
    case adSmallInt:
    case adInteger:
    case adTinyInt:
    case adUnsignedTinyInt:
    case adBigInt: {
        SQLBIGINT n = 0;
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
        return FechaHora{1899, 12, 30, t.hour, t.minute, t.second};
    }
    case adGUID: {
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

void MotorOdbc::LeerValorSqlite(SQLHSTMT st, SQLUSMALLINT c, const ColumnaResultado& col, bool conocido,
                                ResultadoConsulta& r) {
    const int tipo = col.Tipo;
    bool nulo = false;
    if (conocido && TiposOdbc::EsBinario(tipo)) {
        std::string b = LeerTexto(st, c, SQL_C_BINARY, nulo, 4096);
        if (nulo) return r.AgregarNulo();
        return r.AgregarTexto(b);
    }
    const size_t primera = conocido && TiposOdbc::EsTexto(tipo) && col.TamanoDefinido > 0 && col.TamanoDefinido <= 1000
                               ? static_cast<size_t>(col.TamanoDefinido) * 4 + 1
                               : TiposOdbc::EsLargo(tipo) ? 4096 : 64;
    std::string t = LeerTexto(st, c, SQL_C_CHAR, nulo, primera);
    if (nulo) return r.AgregarNulo();
    AgregarSqlite(r, t, tipo, conocido);
}

std::string MotorOdbc::DeclaradoSqlite(const std::string& tabla, const std::string& columna) {
    if (tabla.empty() || columna.empty()) return {};
    std::string clave = Mayusculas(tabla);
    if (clave.rfind("PRAGMA_", 0) == 0 || clave.rfind("SQLITE_", 0) == 0) return {};
    auto it = declarados_.find(clave);
    if (it == declarados_.end()) {
        std::map<std::string, std::string> columnas;
        try {
            Valor nombre = tabla;
            ResultadoEjecucion r = EjecutarDirecto("SELECT name, type FROM main.pragma_table_info(?)",
                                                   std::span<const Valor>(&nombre, 1));
            for (size_t i = 0; r.Filas && i < r.Filas->NumFilas(); ++i)
                columnas[Mayusculas(TextoDe(r.Filas->En(i, 0)))] = TextoDe(r.Filas->En(i, 1));
        } catch (const ErrorMotor&) {
            // Unknown: the driver's own description is used.
        }
        it = declarados_.emplace(clave, std::move(columnas)).first;
    }
    auto c = it->second.find(Mayusculas(columna));
    return c == it->second.end() ? std::string() : c->second;
}

std::string MotorOdbc::Minusculas(std::string s) {
    for (auto& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

std::string MotorOdbc::DeclaradoPostgres(const std::string& tabla, const std::string& columna) {
    if (tabla.empty() || columna.empty()) return {};
    std::string clave = "PG:" + Minusculas(tabla);
    if (clave.rfind("PG:pg_", 0) == 0) return {};  // the system catalogue (and this lookup's own rows)
    auto it = declarados_.find(clave);
    if (it == declarados_.end()) {
        std::map<std::string, std::string> columnas;
        try {
            Valor nombre = Minusculas(tabla);
            ResultadoEjecucion r = EjecutarDirecto(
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

void MotorOdbc::AjustarPostgres(ResultadoConsulta& r) {
    for (size_t c = 0; c < r.Columnas.size(); ++c) {
        auto& col = r.Columnas[c];
        std::string declarado = DeclaradoPostgres(col.Tabla, col.ColumnaBase);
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
            } else if (auto d = std::get_if<double>(&v)) {
                r.Fijar(f, c, Valor(Moneda::DesdeDiezmilesimos(static_cast<int64_t>(std::llround(*d * 10000.0)))));
            } else if (auto n = std::get_if<int64_t>(&v)) {
                r.Fijar(f, c, Valor(Moneda::DesdeEntero(*n)));
            } else if (auto t = std::get_if<std::string>(&v)) {
                r.Fijar(f, c, Valor(Moneda::DesdeDiezmilesimos(static_cast<int64_t>(std::llround(std::strtod(t->c_str(), nullptr) * 10000.0)))));
            }
        }
    }
}

ResultadoConsulta MotorOdbc::LeerFilas(SQLHSTMT st, const std::string* releer) {
    ResultadoConsulta res;
    SQLSMALLINT n = 0;
    Comprobar(SQLNumResultCols(st, &n), SQL_HANDLE_STMT, st);
    const size_t nc = static_cast<size_t>(n);
    res.Columnas.resize(nc);
    const bool sqlite = dialecto_ == Dialecto::Sqlite;
    std::vector<char> conocido(nc, 1);
    for (SQLUSMALLINT c = 1; c <= static_cast<SQLUSMALLINT>(n); ++c) {
        char nombre[512] = {};
        SQLSMALLINT largoNombre = 0, tipoSql = 0, decimales = 0, nulos = SQL_NULLABLE_UNKNOWN;
        SQLULEN tamano = 0;
        Comprobar(SQLDescribeCol(st, c, reinterpret_cast<SQLCHAR*>(nombre), sizeof nombre, &largoNombre, &tipoSql,
                                 &tamano, &decimales, &nulos),
                  SQL_HANDLE_STMT, st);
        auto atributo = [&](SQLUSMALLINT campo) {
            char t[512] = {};
            SQLSMALLINT l = 0;
            SQLRETURN r = SQLColAttribute(st, c, campo, t, sizeof t, &l, nullptr);
            if (r != SQL_SUCCESS) DiagnosticoOdbc::Leer(SQL_HANDLE_STMT, st);  // optional attribute
            return SQL_SUCCEEDED(r) ? std::string(t) : std::string();
        };
        std::string nombreTipo = atributo(SQL_DESC_TYPE_NAME);
        auto& col = res.Columnas[c - 1];
        col.Nombre = nombre;
        col.Tabla = atributo(SQL_DESC_BASE_TABLE_NAME);
        col.ColumnaBase = atributo(SQL_DESC_BASE_COLUMN_NAME);
        col.AdmiteNulos = nulos != SQL_NO_NULLS;
        int64_t t = static_cast<int64_t>(tamano);
        if (sqlite) {
            // The driver gives the declared type without its length ("varchar"
            // for varchar(10)), the length as column size, and nothing for an
            // expression. The table's own declaration wins when it can be found.
            std::string declarado;
            if (!col.Tabla.empty()) {
                declarado = DeclaradoSqlite(col.Tabla, col.ColumnaBase);
                if (declarado.empty() && !nombreTipo.empty()) {
                    declarado = nombreTipo;
                    TipoDeclarado sinLargo = TiposSqlite::Interpretar(nombreTipo);
                    bool conLargo = TiposOdbc::EsTexto(sinLargo.TipoAdo) || TiposOdbc::EsBinario(sinLargo.TipoAdo);
                    if (conLargo && nombreTipo.find('(') == std::string::npos && TiposOdbc::EsLargo(sinLargo.TipoAdo) &&
                        Mayusculas(nombreTipo) != "TEXT" && Mayusculas(nombreTipo) != "BLOB" && t > 0)
                        declarado += "(" + std::to_string(t) + ")";
                }
            }
            TipoDeclarado td = TiposSqlite::Interpretar(declarado);
            col.Tipo = td.TipoAdo;
            col.TamanoDefinido = td.TamanoDefinido;
            conocido[c - 1] = td.Conocido;
        } else {
            col.Tipo = TiposOdbc::TipoAdoDeSql(tipoSql, nombreTipo, t);
            col.TamanoDefinido = TiposOdbc::TamanoDefinido(col.Tipo, t);
        }
    }
    if (n == 0) return res;
    // On SQLite only a SELECT read again is read in blocks: its driver cannot
    // go back to a row of the block for a value longer than its buffer.
    LecturaBloques bloques = sqlite && !releer ? LecturaBloques::NoEnlazable
                                               : LeerEnBloques(st, res, conocido, releer != nullptr);
    if (bloques == LecturaBloques::Cortada) {
        res.Vaciar();
        Comprobar(SQLFreeStmt(st, SQL_CLOSE), SQL_HANDLE_STMT, st);
        Comprobar(SQLExecDirect(st, reinterpret_cast<SQLCHAR*>(const_cast<char*>(releer->c_str())),
                                static_cast<SQLINTEGER>(releer->size())),
                  SQL_HANDLE_STMT, st);
    }
    if (bloques != LecturaBloques::Leida) {
        // One value at a time: long columns, drivers without row arrays.
        for (;;) {
            SQLRETURN r = SQLFetch(st);
            if (r == SQL_NO_DATA) break;
            Comprobar(r, SQL_HANDLE_STMT, st);
            for (SQLUSMALLINT c = 1; c <= static_cast<SQLUSMALLINT>(n); ++c) {
                const auto& col = res.Columnas[c - 1];
                if (sqlite) LeerValorSqlite(st, c, col, conocido[c - 1], res);
                else res.Agregar(LeerValor(st, c, col));
            }
        }
    }
    if (dialecto_ == Dialecto::Postgres) AjustarPostgres(res);
    if (sqlite) {
        // An expression: its first value decides the field's type, as the
        // native engine decides it.
        const size_t filas = res.NumFilas();
        for (size_t c = 0; c < nc; ++c) {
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
    return res;
}

namespace {

// How a column is read through its bound buffer.
enum class Lectura : uint8_t { Texto, Binario, Entero, Bit, Doble, Fecha, Hora, Guid, Decimal, Sqlite, SqliteBinario };

struct ColumnaEnlazada {
    Lectura lectura = Lectura::Texto;
    SQLSMALLINT tipoC = SQL_C_CHAR;
    SQLLEN ancho = 0;  // bytes of one row's value
    std::vector<char> datos;
    std::vector<SQLLEN> indicadores;
};

// Whether and how a column can be bound; false for long columns and those of
// unknown length, which only SQLGetData reads whole.
bool Enlazable(const ColumnaResultado& col, bool sqlite, bool conocido, ColumnaEnlazada& e) {
    const int tipo = col.Tipo;
    const int64_t n = col.TamanoDefinido;
    if (TiposOdbc::EsLargo(tipo) && (!sqlite || conocido)) return false;
    if (sqlite) {
        // The driver hands every value over as text, binary values aside.
        if (conocido && TiposOdbc::EsBinario(tipo)) {
            if (n <= 0 || n > 8000) return false;
            e = {Lectura::SqliteBinario, SQL_C_BINARY, static_cast<SQLLEN>(n)};
            return true;
        }
        if (conocido && TiposOdbc::EsTexto(tipo)) {
            if (n <= 0 || n > 1000) return false;
            e = {Lectura::Sqlite, SQL_C_CHAR, static_cast<SQLLEN>(n * 4 + 1)};
            return true;
        }
        // Numbers and dates as text; an expression's text is usually short,
        // and a longer one is read again whole.
        e = {Lectura::Sqlite, SQL_C_CHAR, conocido ? 64 : 256};
        return true;
    }
    if (TiposOdbc::EsBinario(tipo)) {
        if (n <= 0 || n > 8000) return false;
        e = {Lectura::Binario, SQL_C_BINARY, static_cast<SQLLEN>(n)};
        return true;
    }
    if (TiposOdbc::EsTexto(tipo)) {
        if (n <= 0 || n > 4000) return false;
        // Room for the declared characters in UTF-8.
        e = {Lectura::Texto, SQL_C_CHAR, static_cast<SQLLEN>(n * 4 + 1)};
        return true;
    }
    switch (tipo) {
    case adSmallInt:
    case adInteger:
    case adTinyInt:
    case adUnsignedTinyInt:
    case adBigInt: e = {Lectura::Entero, SQL_C_SBIGINT, sizeof(SQLBIGINT)}; return true;
    case adBoolean: e = {Lectura::Bit, SQL_C_BIT, 1}; return true;
    case adSingle:
    case adDouble: e = {Lectura::Doble, SQL_C_DOUBLE, sizeof(double)}; return true;
    case adDBDate:
    case adDBTimeStamp:
    case adDate: e = {Lectura::Fecha, SQL_C_TYPE_TIMESTAMP, sizeof(SQL_TIMESTAMP_STRUCT)}; return true;
    case adDBTime: e = {Lectura::Hora, SQL_C_TYPE_TIME, sizeof(SQL_TIME_STRUCT)}; return true;
    case adGUID: e = {Lectura::Guid, SQL_C_CHAR, 64}; return true;
    default:
        // Decimal, numeric and money come as text so that money stays exact.
        e = {Lectura::Decimal, SQL_C_CHAR, 64};
        return true;
    }
}

// Leaves the statement as it was: nothing bound, one row per fetch.
struct Desenlazar {
    SQLHSTMT st;
    ~Desenlazar() {
        SQLFreeStmt(st, SQL_UNBIND);
        SQLSetStmtAttr(st, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(1)), 0);
        SQLSetStmtAttr(st, SQL_ATTR_ROWS_FETCHED_PTR, nullptr, 0);
        SQLSetStmtAttr(st, SQL_ATTR_ROW_STATUS_PTR, nullptr, 0);
    }
};

}  // namespace

MotorOdbc::LecturaBloques MotorOdbc::LeerEnBloques(SQLHSTMT st, ResultadoConsulta& res,
                                                   const std::vector<char>& conocido, bool releer) {
    constexpr auto kNo = LecturaBloques::NoEnlazable;
    if (filasPorBloque_ == 0) return kNo;
    const bool sqlite = dialecto_ == Dialecto::Sqlite;
    const size_t nc = res.Columnas.size();
    std::vector<ColumnaEnlazada> cols(nc);
    size_t anchoFila = 0;
    for (size_t c = 0; c < nc; ++c) {
        if (!Enlazable(res.Columnas[c], sqlite, conocido[c] != 0, cols[c])) return kNo;
        anchoFila += static_cast<size_t>(cols[c].ancho) + sizeof(SQLLEN);
    }
    // About half a megabyte of buffers, at most 1024 rows a fetch.
    SQLULEN filas = std::clamp<size_t>((size_t{512} << 10) / std::max<size_t>(anchoFila, 1), 1, 1024);
    filas = std::min<SQLULEN>(filas, filasPorBloque_);
    Desenlazar desenlazar{st};
    SQLRETURN r = SQLSetStmtAttr(st, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(filas), 0);
    if (!SQL_SUCCEEDED(r)) {
        DiagnosticoOdbc::Leer(SQL_HANDLE_STMT, st);
        return kNo;
    }
    if (r == SQL_SUCCESS_WITH_INFO) {
        // 01S02: the driver took another size; ask which.
        DiagnosticoOdbc::Leer(SQL_HANDLE_STMT, st);
        SQLULEN dado = 0;
        if (SQLGetStmtAttr(st, SQL_ATTR_ROW_ARRAY_SIZE, &dado, 0, nullptr) != SQL_SUCCESS || dado == 0) {
            DiagnosticoOdbc::Leer(SQL_HANDLE_STMT, st);
            return kNo;
        }
        filas = dado;
    }
    SQLULEN obtenidas = 0;
    std::vector<SQLUSMALLINT> estados(filas, SQL_ROW_NOROW);
    if (SQLSetStmtAttr(st, SQL_ATTR_ROWS_FETCHED_PTR, &obtenidas, 0) != SQL_SUCCESS ||
        SQLSetStmtAttr(st, SQL_ATTR_ROW_STATUS_PTR, estados.data(), 0) != SQL_SUCCESS) {
        DiagnosticoOdbc::Leer(SQL_HANDLE_STMT, st);
        return kNo;
    }
    for (size_t c = 0; c < nc; ++c) {
        auto& e = cols[c];
        e.datos.resize(static_cast<size_t>(e.ancho) * filas);
        e.indicadores.resize(filas);
        r = SQLBindCol(st, static_cast<SQLUSMALLINT>(c + 1), e.tipoC, e.datos.data(), e.ancho, e.indicadores.data());
        if (r != SQL_SUCCESS) {
            DiagnosticoOdbc::Leer(SQL_HANDLE_STMT, st);
            if (!SQL_SUCCEEDED(r)) return kNo;
        }
    }

    std::string texto;
    for (;;) {
        obtenidas = 0;
        r = SQLFetchScroll(st, SQL_FETCH_NEXT, 0);
        if (r == SQL_NO_DATA) break;
        std::vector<DiagnosticoOdbc> avisos = Comprobar(r, SQL_HANDLE_STMT, st);
        for (SQLULEN i = 0; i < obtenidas && i < filas; ++i) {
            if (estados[i] == SQL_ROW_NOROW) continue;
            if (estados[i] == SQL_ROW_ERROR) {
                if (avisos.empty()) avisos.push_back({"HY000", 0, "The row could not be fetched."});
                throw ClasificadorErroresOdbc::Fallo(avisos, dialecto_, false, fuente_);
            }
            bool posicionada = false;
            for (size_t c = 0; c < nc; ++c) {
                const auto& e = cols[c];
                const SQLLEN ind = e.indicadores[i];
                if (ind == SQL_NULL_DATA) {
                    res.AgregarNulo();
                    continue;
                }
                const char* p = e.datos.data() + static_cast<size_t>(e.ancho) * i;
                std::string_view v;
                if (e.tipoC == SQL_C_CHAR || e.tipoC == SQL_C_BINARY) {
                    const SQLLEN cabe = e.tipoC == SQL_C_CHAR ? e.ancho - 1 : e.ancho;
                    if (ind == SQL_NO_TOTAL || ind > cabe) {
                        if (releer) return LecturaBloques::Cortada;
                        // Longer than its buffer: the row is positioned and the
                        // whole value read.
                        if (!posicionada) {
                            Comprobar(SQLSetPos(st, static_cast<SQLSETPOSIROW>(i + 1), SQL_POSITION, SQL_LOCK_NO_CHANGE),
                                      SQL_HANDLE_STMT, st);
                            posicionada = true;
                        }
                        bool nulo = false;
                        texto = LeerTexto(st, static_cast<SQLUSMALLINT>(c + 1), e.tipoC, nulo,
                                          static_cast<size_t>(std::max<SQLLEN>(e.ancho, 64)));
                        v = texto;
                    } else {
                        v = std::string_view(p, static_cast<size_t>(ind));
                    }
                }
                switch (e.lectura) {
                case Lectura::Texto:
                case Lectura::Binario:
                case Lectura::SqliteBinario: res.AgregarTexto(v); break;
                case Lectura::Sqlite: AgregarSqlite(res, v, res.Columnas[c].Tipo, conocido[c] != 0); break;
                case Lectura::Entero: {
                    SQLBIGINT x = 0;
                    std::memcpy(&x, p, sizeof x);
                    res.AgregarEntero(static_cast<int64_t>(x));
                    break;
                }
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
                    res.AgregarFecha(FechaHora{1899, 12, 30, t.hour, t.minute, t.second});
                    break;
                }
                case Lectura::Guid: {
                    std::string g(v);
                    for (auto& ch : g) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
                    res.AgregarTexto("{" + g + "}");
                    break;
                }
                case Lectura::Decimal: res.Agregar(DesdeTexto(std::string(v), res.Columnas[c].Tipo)); break;
                }
            }
        }
    }
    return LecturaBloques::Leida;
}

void MotorOdbc::EnlazarParametros(SQLHSTMT h, std::span<const Valor> parametros, std::vector<ParametroOdbc>& ps) {
    ps.resize(parametros.size());
    const bool sqlite = dialecto_ == Dialecto::Sqlite;
    for (size_t i = 0; i < parametros.size(); ++i) {
        const Valor& v = parametros[i];
        ParametroOdbc& p = ps[i];
        auto numero = static_cast<SQLUSMALLINT>(i + 1);
        auto entero = [&](int64_t n) {
            p.entero = n;
            return SQLBindParameter(h, numero, SQL_PARAM_INPUT, SQL_C_SBIGINT, SQL_BIGINT, 19, 0, &p.entero, 0,
                                    &p.indicador);
        };
        auto real = [&](double d) {
            p.real = d;
            return SQLBindParameter(h, numero, SQL_PARAM_INPUT, SQL_C_DOUBLE, SQL_DOUBLE, 15, 0, &p.real, 0,
                                    &p.indicador);
        };
        auto texto = [&](SQLSMALLINT tipoSql, SQLULEN tamano, SQLSMALLINT escala) {
            p.indicador = static_cast<SQLLEN>(p.texto.size());
            return SQLBindParameter(h, numero, SQL_PARAM_INPUT, SQL_C_CHAR, tipoSql,
                                    tamano ? tamano : std::max<SQLULEN>(1, p.texto.size()), escala, p.texto.data(),
                                    static_cast<SQLLEN>(p.texto.size() + 1), &p.indicador);
        };
        SQLRETURN r;
        if (EsNulo(v) || EsVacio(v)) {
            p.indicador = SQL_NULL_DATA;
            r = SQLBindParameter(h, numero, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 1, 0, nullptr, 0, &p.indicador);
        } else if (auto b = std::get_if<bool>(&v)) {
            if (sqlite) {
                r = entero(*b ? 1 : 0);
            } else {
                p.bit = *b ? 1 : 0;
                r = SQLBindParameter(h, numero, SQL_PARAM_INPUT, SQL_C_BIT, SQL_BIT, 1, 0, &p.bit, 0, &p.indicador);
            }
        } else if (auto n = std::get_if<int64_t>(&v)) {
            r = entero(*n);
        } else if (auto d = std::get_if<double>(&v)) {
            r = real(*d);
        } else if (auto m = std::get_if<Moneda>(&v)) {
            if (sqlite) {
                // Stored as the native engine stores money: whole numbers as integers.
                r = m->Diezmilesimos() % 10000 == 0 ? entero(m->Diezmilesimos() / 10000)
                                                    : real(static_cast<double>(m->Diezmilesimos()) / 10000.0);
            } else {
                p.texto = m->ATexto();  // exact decimal text
                r = texto(SQL_DECIMAL, 19, 4);
            }
        } else if (auto f = std::get_if<FechaHora>(&v)) {
            if (sqlite) {
                p.texto = ConversionValor::FechaATexto(*f);
                r = texto(SQL_VARCHAR, 0, 0);
            } else {
                p.fecha.year = static_cast<SQLSMALLINT>(f->Anio);
                p.fecha.month = static_cast<SQLUSMALLINT>(f->Mes);
                p.fecha.day = static_cast<SQLUSMALLINT>(f->Dia);
                p.fecha.hour = static_cast<SQLUSMALLINT>(f->Hora);
                p.fecha.minute = static_cast<SQLUSMALLINT>(f->Minuto);
                p.fecha.second = static_cast<SQLUSMALLINT>(f->Segundo);
                r = SQLBindParameter(h, numero, SQL_PARAM_INPUT, SQL_C_TYPE_TIMESTAMP, SQL_TYPE_TIMESTAMP, 19, 0,
                                     &p.fecha, sizeof p.fecha, &p.indicador);
            }
        } else {
            p.texto = TextoDe(v);
            r = texto(p.texto.size() > 8000 ? SQL_LONGVARCHAR : SQL_VARCHAR, 0, 0);
        }
        Comprobar(r, SQL_HANDLE_STMT, h);
    }
}

ResultadoEjecucion MotorOdbc::Ejecutar(const std::string& sentencia, std::span<const Valor> parametros) {
    ExigirAbierto();
    declarados_.clear();  // declarations are read again for every call: the schema may change
    if (dialecto_ != Dialecto::Sqlite) return EjecutarDirecto(sentencia, parametros);
    try {
        // The SQLite driver runs one statement per call; the native engine runs
        // them all, the first result set kept and the writes' rows added up.
        std::vector<std::string_view> partes = DividirSqlite(sentencia);
        if (partes.size() <= 1) {
            std::string texto = partes.empty() ? sentencia : std::string(partes.front());
            VigilarLongitudes(texto);
            return EjecutarEsperando(texto, parametros);
        }
        ResultadoEjecucion total;
        size_t siguiente = 0;
        for (std::string_view parte : partes) {
            std::string texto(parte);
            size_t n = std::min(ContarMarcadores(texto), parametros.size() - std::min(siguiente, parametros.size()));
            std::span<const Valor> suyos = parametros.subspan(std::min(siguiente, parametros.size()), n);
            siguiente += n;
            VigilarLongitudes(texto);
            ResultadoEjecucion r = EjecutarEsperando(texto, suyos);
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
        if (EnTransaccion()) vigiladas_.clear();
        throw;
    }
}

ResultadoEjecucion MotorOdbc::EjecutarEsperando(const std::string& sentencia, std::span<const Valor> parametros) {
    if (dialecto_ != Dialecto::Sqlite || esperaEnCadena_) return EjecutarDirecto(sentencia, parametros);
    // A statement that found the database locked did nothing: it is tried
    // again until the command time-out. Not inside a transaction begun
    // without the write lock, where waiting could only keep the other
    // program waiting too; a commit is always tried again (it keeps its
    // transaction open when it cannot take the lock).
    const std::string primera = PrimeraPalabra(sentencia);
    const bool repetible = !EnTransaccion() || primera == "COMMIT" || primera == "END";
    const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(tiempoEspera_);
    for (;;) {
        try {
            return EjecutarDirecto(sentencia, parametros);
        } catch (const ErrorMotor& e) {
            const bool bloqueada = !e.Errores.empty() && e.Errores.front().NativeError == CodigoNativo::EsperaBloqueo;
            if (!bloqueada || !repetible || (tiempoEspera_ > 0 && std::chrono::steady_clock::now() >= limite)) throw;
        }
    }
}

ResultadoEjecucion MotorOdbc::EjecutarDirecto(const std::string& sentencia, std::span<const Valor> parametros) {
    ExigirAbierto();
    ManejadorOdbc st = NuevaSentencia();
    SQLHSTMT h = st.Get();
    std::vector<ParametroOdbc> ps;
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
        if (r != SQL_SUCCESS && r != SQL_NO_DATA) {
            deEstePaso = DiagnosticoOdbc::Leer(SQL_HANDLE_STMT, h);
            for (auto& d : deEstePaso) d.Mensaje = Ocultar(std::move(d.Mensaje));
            registros.insert(registros.end(), deEstePaso.begin(), deEstePaso.end());
        }
        if (r == SQL_ERROR || r == SQL_NEED_DATA) {
            fallo = true;
            // Nothing more can come from a broken link or a driver that gave no reason.
            bool sinSeguir = deEstePaso.empty() || r == SQL_NEED_DATA ||
                             std::any_of(deEstePaso.begin(), deEstePaso.end(), [](const DiagnosticoOdbc& d) {
                                 return d.EstadoSql.rfind("08", 0) == 0 || d.EstadoSql == "HY008" ||
                                        d.EstadoSql == "HYT00" || d.EstadoSql == "HY010";
                             });
            if (sinSeguir) break;
        } else if (SQL_SUCCEEDED(r)) {
            SQLSMALLINT columnas = 0;
            SQLRETURN rc = SQLNumResultCols(h, &columnas);
            if (rc != SQL_SUCCESS) DiagnosticoOdbc::Leer(SQL_HANDLE_STMT, h);
            if (columnas > 0) {
                try {
                    // A SELECT on SQLite is a statement of its own (the engine
                    // splits texts), so running it again changes nothing.
                    const bool releer = dialecto_ == Dialecto::Sqlite && paso == 0 && PrimeraPalabra(sentencia) == "SELECT";
                    ResultadoConsulta filas = LeerFilas(h, releer ? &sentencia : nullptr);
                    if (!res.Filas) res.Filas = std::move(filas);
                    else res.MasFilas.push_back(std::move(filas));
                } catch (const ErrorMotor& e) {
                    if (registros.empty()) throw;
                    // Keep the records of the earlier steps in front.
                    std::vector<ErrorProveedor> lista = ClasificadorErroresOdbc::Avisos(registros, dialecto_, fuente_);
                    lista.insert(lista.end(), e.Errores.begin(), e.Errores.end());
                    for (auto& x : lista) x.Number = e.Registro.Numero;
                    throw ErrorMotor(std::move(lista));
                }
            } else {
                SQLLEN filas = -1;
                SQLRETURN rr = SQLRowCount(h, &filas);
                if (rr != SQL_SUCCESS) DiagnosticoOdbc::Leer(SQL_HANDLE_STMT, h);
                if (filas >= 0 && res.FilasAfectadas < 0) res.FilasAfectadas = filas;
            }
        } else if (r == SQL_NO_DATA && paso == 0) {
            // A searched UPDATE or DELETE that touched no row.
            if (res.FilasAfectadas < 0) res.FilasAfectadas = 0;
        }
        if (r == SQL_NO_DATA && paso > 0) break;
        r = SQLMoreResults(h);
        if (r == SQL_NO_DATA) break;
    }

    if (dialecto_ == Dialecto::Sqlite) {
        // The driver counts changes for any statement; only writes have them.
        std::string primera = PrimeraPalabra(sentencia);
        if (primera != "INSERT" && primera != "UPDATE" && primera != "DELETE" && primera != "REPLACE")
            res.FilasAfectadas = -1;
    }

    SeguirTransaccionDeTexto(sentencia);
    if (fallo) throw ClasificadorErroresOdbc::Fallo(registros, dialecto_, false, fuente_);
    res.Avisos = ClasificadorErroresOdbc::Avisos(registros, dialecto_, fuente_);
    return res;
}

void MotorOdbc::VigilarLongitudes(const std::string& sentencia) {
    // SQLite does not hold text to VARCHAR(n); the native engine adds temporary
    // triggers that raise 8152, and so does this path, with the same triggers.
    Escritura e = AnalizarEscritura(sentencia);
    if (e.Altera) QuitarDisparadores(e.Tabla);
    else if (e.Escribe && !vigiladas_.count(Mayusculas(e.Tabla))) AsegurarDisparadores(e.Tabla);
}

void MotorOdbc::QuitarDisparadores(const std::string& tabla) {
    for (const auto& sql : DisparadoresLongitud::Quitar(tabla)) {
        try {
            EjecutarDirecto(sql, {});
        } catch (const ErrorMotor&) {
            // Nothing to drop.
        }
    }
    vigiladas_.erase(Mayusculas(tabla));
}

void MotorOdbc::AsegurarDisparadores(const std::string& tabla) {
    // Never fails the caller's statement: a table that cannot have them (a
    // view, a virtual table, one that does not exist) goes unchecked.
    vigiladas_.insert(Mayusculas(tabla));
    try {
        Valor nombre = tabla;
        ResultadoEjecucion real = EjecutarDirecto(
            "SELECT name FROM main.sqlite_schema WHERE type='table' AND name=? COLLATE NOCASE "
            "AND sql NOT LIKE 'CREATE VIRTUAL%'",
            std::span<const Valor>(&nombre, 1));
        if (!real.Filas || real.Filas->NumFilas() == 0) return;
        std::string nombreReal = TextoDe(real.Filas->En(0, 0));
        Valor nr = nombreReal;
        ResultadoEjecucion cols =
            EjecutarDirecto("SELECT name, type FROM main.pragma_table_info(?)", std::span<const Valor>(&nr, 1));
        std::vector<DisparadoresLongitud::Columna> columnas;
        for (size_t i = 0; cols.Filas && i < cols.Filas->NumFilas(); ++i)
            columnas.push_back({TextoDe(cols.Filas->En(i, 0)), TextoDe(cols.Filas->En(i, 1))});
        // The driver runs one statement per call.
        for (const auto& sql : DisparadoresLongitud::Crear(nombreReal, columnas)) EjecutarDirecto(sql, {});
    } catch (const ErrorMotor&) {
        // Unchecked, as the native engine leaves such a table.
    }
}

void MotorOdbc::SeguirTransaccionDeTexto(const std::string& sentencia) {
    if (dialecto_ == Dialecto::SqlServer) {
        // Only the server knows what a batch did with BEGIN/COMMIT TRAN.
        if (!ContieneSinCaso(sentencia, "TRAN")) return;
        try {
            ManejadorOdbc st = NuevaSentencia();
            const char* q = "SELECT @@TRANCOUNT";
            SQLRETURN r = SQLExecDirect(st.Get(), reinterpret_cast<SQLCHAR*>(const_cast<char*>(q)), SQL_NTS);
            Comprobar(r, SQL_HANDLE_STMT, st.Get());
            ResultadoConsulta f = LeerFilas(st.Get());
            if (f.NumFilas() == 1) {
                const Valor cuenta = f.En(0, 0);
                if (auto n = std::get_if<int64_t>(&cuenta)) {
                    // With autocommit off the driver's own transaction counts one.
                    transaccionTexto_ = *n > (transaccionApi_ ? 1 : 0);
                }
            }
        } catch (const ErrorMotor&) {
            // A lost link: the state is unknown, the caller sees the statement's own error.
        }
        return;
    }
    std::string p = PrimeraPalabra(sentencia);
    if (p == "BEGIN" || (p == "SET" && ContieneSinCaso(sentencia, "TRANSACTION"))) {
        transaccionTexto_ = true;
    } else if (p == "COMMIT" || p == "END") {
        transaccionTexto_ = false;
    } else if (p == "ROLLBACK" && !ContieneSinCaso(sentencia, " TO ")) {
        transaccionTexto_ = false;
        vigiladas_.clear();  // triggers made inside are gone
    }
}

void MotorOdbc::ComenzarTransaccion() {
    ExigirAbierto();
    if (transaccionApi_)
        throw ErrorMotor(kTransaccionActiva, "Only one transaction can be active on this session.", fuente_);
    if (dialecto_ == Dialecto::Sqlite) {
        // The driver's own transactions begin deferred: one that reads first and
        // writes later fails at once on the lock of another writer instead of
        // waiting for it. The write lock is taken at the start, within the busy
        // wait, as the native engine does; the driver stays in autocommit.
        try {
            EjecutarEsperando("BEGIN IMMEDIATE", {});
        } catch (const ErrorMotor&) {
            transaccionTexto_ = false;  // it did not begin
            throw;
        }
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
    if (!transaccionApi_) throw ErrorMotor(kSinTransaccion, "No transaction is active.", fuente_);
    if (dialecto_ == Dialecto::Sqlite) {
        try {
            EjecutarEsperando("COMMIT", {});
        } catch (const ErrorMotor& e) {
            // A commit that could not take its lock leaves the transaction open,
            // to be committed again or rolled back.
            transaccionApi_ = !ContieneSinCaso(e.Registro.Descripcion, "no transaction is active");
            transaccionTexto_ = false;
            throw;
        }
        transaccionApi_ = transaccionTexto_ = false;
        return;
    }
    Comprobar(SQLEndTran(SQL_HANDLE_DBC, conexion_.Get(), SQL_COMMIT), SQL_HANDLE_DBC, conexion_.Get());
    transaccionApi_ = false;
    Comprobar(SQLSetConnectAttr(conexion_.Get(), SQL_ATTR_AUTOCOMMIT,
                                reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(SQL_AUTOCOMMIT_ON)), SQL_IS_UINTEGER),
              SQL_HANDLE_DBC, conexion_.Get());
}

void MotorOdbc::DeshacerTransaccion() {
    ExigirAbierto();
    if (!transaccionApi_) throw ErrorMotor(kSinTransaccion, "No transaction is active.", fuente_);
    if (dialecto_ == Dialecto::Sqlite) {
        transaccionApi_ = transaccionTexto_ = false;
        vigiladas_.clear();
        EjecutarDirecto("ROLLBACK", {});
        return;
    }
    Comprobar(SQLEndTran(SQL_HANDLE_DBC, conexion_.Get(), SQL_ROLLBACK), SQL_HANDLE_DBC, conexion_.Get());
    transaccionApi_ = false;
    vigiladas_.clear();
    Comprobar(SQLSetConnectAttr(conexion_.Get(), SQL_ATTR_AUTOCOMMIT,
                                reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(SQL_AUTOCOMMIT_ON)), SQL_IS_UINTEGER),
              SQL_HANDLE_DBC, conexion_.Get());
}

std::string MotorOdbc::BaseDatosPredeterminada() const {
    ExigirAbierto();
    if (dialecto_ != Dialecto::SqlServer) return baseDatos_;
    char nombre[512] = {};
    SQLINTEGER largo = 0;
    SQLRETURN r = SQLGetConnectAttr(conexion_.Get(), SQL_ATTR_CURRENT_CATALOG, nombre, sizeof nombre, &largo);
    if (r != SQL_SUCCESS) DiagnosticoOdbc::Leer(SQL_HANDLE_DBC, conexion_.Get());
    return SQL_SUCCEEDED(r) && nombre[0] ? std::string(nombre) : baseDatos_;
}

void MotorOdbc::BaseDatosPredeterminada(const std::string& nombre) {
    ExigirAbierto();
    if (dialecto_ == Dialecto::SqlServer) {
        Comprobar(SQLSetConnectAttr(conexion_.Get(), SQL_ATTR_CURRENT_CATALOG,
                                    reinterpret_cast<SQLPOINTER>(const_cast<char*>(nombre.c_str())), SQL_NTS),
                  SQL_HANDLE_DBC, conexion_.Get());
        baseDatos_ = nombre;
        return;
    }
    if (dialecto_ != Dialecto::Sqlite || IgualSinCaso(nombre, baseDatos_)) {
        baseDatos_ = nombre;  // Oracle: one database per connection
        return;
    }
    // SQLite: another file of the same folder, as the native engine does (USE).
    auto noExiste = [&] {
        return ErrorMotor(CodigoError::ErrorEnComando,
                          "Database '" + nombre + "' does not exist. Make sure that the name is entered correctly.",
                          fuente_, "42000", 911);
    };
    if (nombre.empty() || nombre.find('/') != std::string::npos || nombre.find('\\') != std::string::npos ||
        nombre.front() == '.' || nombre.find(';') != std::string::npos)
        throw noExiste();
    if (EnTransaccion())
        throw ErrorMotor(CodigoError::OperacionNoPermitida, "Operation is not allowed in this context.", fuente_);
    // The driver's string names the file as Database=path (it reads no braces).
    std::string cadena = descripcion_.CadenaOdbc;
    std::string actual;
    for (const auto& [k, v] : CadenaOdbc::Analizar(cadena))
        if (IgualSinCaso(k, "Database")) actual = v;
    size_t pos = actual.empty() ? std::string::npos : cadena.find(actual);
    if (pos == std::string::npos) throw noExiste();
    std::filesystem::path archivo = std::filesystem::path(actual).parent_path() / (nombre + ".db");
    std::error_code ec;
    if (!std::filesystem::is_regular_file(archivo, ec)) throw noExiste();
    DescripcionConexion d = descripcion_;
    d.CadenaOdbc = cadena.substr(0, pos) + archivo.string() + cadena.substr(pos + actual.size());
    d.BaseDatos = nombre;
    d.TiempoEsperaComando = tiempoEspera_;
    MotorOdbc otro;
    try {
        otro.Abrir(d);
    } catch (const ErrorMotor&) {
        throw noExiste();
    }
    otro.Cerrar();
    Cerrar();
    Abrir(d);
}

std::string MotorOdbc::EscaparPatron(const std::string& nombre) const {
    // SQLTables/SQLColumns take patterns: "_" and "%" in a real name must not match other names.
    std::string r;
    for (char c : nombre) {
        if (!escapePatron_.empty() && (c == '_' || c == '%' || escapePatron_.find(c) != std::string::npos))
            r += escapePatron_;
        r += c;
    }
    return r;
}

std::vector<TablaCatalogo> MotorOdbc::Tablas() {
    ExigirAbierto();
    ManejadorOdbc st = NuevaSentencia();
    // PostgreSQL: the session's own schema, as its statements see the tables.
    std::string esquema = EscaparPatron(esquemaPostgres_);
    Comprobar(SQLTables(st.Get(), nullptr, 0, esquema.empty() ? nullptr : reinterpret_cast<SQLCHAR*>(esquema.data()),
                        static_cast<SQLSMALLINT>(esquema.size()), nullptr, 0, nullptr, 0),
              SQL_HANDLE_STMT, st.Get());
    ResultadoConsulta f = LeerFilas(st.Get());
    std::vector<TablaCatalogo> tablas;
    for (size_t i = 0; i < f.NumFilas(); ++i) tablas.push_back({TextoDe(f.En(i, 2)), TextoDe(f.En(i, 3))});
    if (dialecto_ == Dialecto::Postgres) {
        // The names as declared, which the layer keeps as the tables' comments.
        std::map<std::string, std::string> declarados;
        ResultadoEjecucion r = EjecutarDirecto(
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
    if (dialecto_ == Dialecto::Sqlite) {
        // As the native engine lists them: SQLite's own tables as system tables,
        // then by type and name, letter case aside.
        for (auto& t : tablas)
            if (Mayusculas(t.Nombre).rfind("SQLITE_", 0) == 0) t.Tipo = "SYSTEM TABLE";
        auto minusculas = [](std::string s) {
            for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            return s;
        };
        std::stable_sort(tablas.begin(), tablas.end(), [&](const TablaCatalogo& a, const TablaCatalogo& b) {
            if (a.Tipo != b.Tipo) return a.Tipo < b.Tipo;
            return minusculas(a.Nombre) < minusculas(b.Nombre);
        });
    }
    return tablas;
}

std::vector<ColumnaCatalogo> MotorOdbc::Columnas(const std::string& tabla) {
    ExigirAbierto();
    ManejadorOdbc st = NuevaSentencia();
    // PostgreSQL keeps the layer's names in lower case.
    std::string patron = EscaparPatron(dialecto_ == Dialecto::Postgres ? Minusculas(tabla) : tabla);
    if (escapePatron_.empty()) {
        // No escape character: ask for identifiers instead of patterns.
        SQLRETURN r = SQLSetStmtAttr(st.Get(), SQL_ATTR_METADATA_ID, reinterpret_cast<SQLPOINTER>(SQL_TRUE), 0);
        if (r != SQL_SUCCESS) DiagnosticoOdbc::Leer(SQL_HANDLE_STMT, st.Get());
    }
    std::string esquema = EscaparPatron(esquemaPostgres_);
    Comprobar(SQLColumns(st.Get(), nullptr, 0, esquema.empty() ? nullptr : reinterpret_cast<SQLCHAR*>(esquema.data()),
                         static_cast<SQLSMALLINT>(esquema.size()), reinterpret_cast<SQLCHAR*>(patron.data()),
                         static_cast<SQLSMALLINT>(patron.size()), nullptr, 0),
              SQL_HANDLE_STMT, st.Get());
    ResultadoConsulta f = LeerFilas(st.Get());
    auto entero = [](const Valor& v) -> std::optional<int64_t> {
        if (auto n = std::get_if<int64_t>(&v)) return *n;
        if (auto d = std::get_if<double>(&v)) return EnteroTruncado(*d);
        if (auto s = std::get_if<std::string>(&v)) return AEntero(*s);
        return std::nullopt;
    };
    std::vector<ColumnaCatalogo> columnas;
    size_t nCol = f.Columnas.size();
    for (size_t i = 0; i < f.NumFilas(); ++i) {
        ColumnaCatalogo c;
        c.Tabla = TextoDe(f.En(i, 2));
        c.Nombre = TextoDe(f.En(i, 3));
        auto tipoSql = entero(f.En(i, 4)).value_or(SQL_VARCHAR);
        std::string nombreTipo = TextoDe(f.En(i, 5));
        auto tamano = entero(f.En(i, 6));
        auto decimales = entero(f.En(i, 8));
        if (dialecto_ == Dialecto::Sqlite) {
            // The driver's TYPE_NAME is the declared type, length included.
            TipoDeclarado t = TiposSqlite::Interpretar(nombreTipo);
            c.Tabla = tabla;
            c.Tipo = t.TipoEsquema;
            c.LongitudMaxima = t.Longitud;
            c.Precision = t.Precision;
            c.Escala = t.Escala;
        } else if (std::string d = dialecto_ == Dialecto::Postgres ? DeclaradoPostgres(c.Tabla, c.Nombre) : "";
                   !d.empty() && TiposSqlite::Interpretar(d.substr(0, d.find('|'))).Conocido) {
            // The Transact-SQL declaration the layer kept, and the name as declared.
            TipoDeclarado t = TiposSqlite::Interpretar(d.substr(0, d.find('|')));
            if (d.find('|') != std::string::npos) c.Nombre = d.substr(d.find('|') + 1);
            c.Tabla = tabla;
            c.Tipo = t.TipoEsquema;
            c.LongitudMaxima = t.Longitud;
            c.Precision = t.Precision;
            c.Escala = t.Escala;
        } else {
            int tipoCampo = TiposOdbc::TipoAdoDeSql(static_cast<SQLSMALLINT>(tipoSql), nombreTipo, tamano.value_or(0));
            c.Tipo = TiposOdbc::TipoEsquema(tipoCampo);
            if (TiposOdbc::EsTexto(tipoCampo) || TiposOdbc::EsBinario(tipoCampo)) {
                c.LongitudMaxima = TiposOdbc::TamanoDefinido(tipoCampo, tamano.value_or(0));
            } else if (tipoCampo == adNumeric || tipoCampo == adDecimal) {
                if (tamano && *tamano > 0) c.Precision = static_cast<int>(*tamano);
                c.Escala = static_cast<int>(decimales.value_or(0));
            }
        }
        c.AdmiteNulos = entero(f.En(i, 10)).value_or(SQL_NULLABLE) != SQL_NO_NULLS;
        if (nCol > 12 && !EsNulo(f.En(i, 12))) c.ValorPredeterminado = TextoDe(f.En(i, 12));
        // The SQLite driver writes the word NULL for a column without a default.
        if (dialecto_ == Dialecto::Sqlite && c.ValorPredeterminado && IgualSinCaso(*c.ValorPredeterminado, "NULL"))
            c.ValorPredeterminado.reset();
        c.Posicion = static_cast<int>(nCol > 16 ? entero(f.En(i, 16)).value_or(0) : 0);
        if (c.Posicion == 0) {
            int previas = 0;
            for (const auto& o : columnas) previas += IgualSinCaso(o.Tabla, c.Tabla) ? 1 : 0;
            c.Posicion = previas + 1;
        }
        columnas.push_back(std::move(c));
    }
    return columnas;
}

std::vector<std::string> MotorOdbc::ClavePrimaria(const std::string& tabla) {
    ExigirAbierto();
    if (dialecto_ == Dialecto::Sqlite) {
        // The SQLite driver numbers key columns in table order, not key order.
        Valor nombreTabla = tabla;
        ResultadoEjecucion r = EjecutarDirecto("SELECT name FROM main.pragma_table_info(?) WHERE pk > 0 ORDER BY pk",
                                               std::span<const Valor>(&nombreTabla, 1));
        std::vector<std::string> claves;
        for (size_t i = 0; r.Filas && i < r.Filas->NumFilas(); ++i) claves.push_back(TextoDe(r.Filas->En(i, 0)));
        return claves;
    }
    ManejadorOdbc st = NuevaSentencia();
    // Not a pattern argument: the name goes as it is (PostgreSQL: as the layer stored it).
    std::string nombre = dialecto_ == Dialecto::Postgres ? Minusculas(tabla) : tabla;
    std::string esquema = esquemaPostgres_;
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
        else if (auto s = std::get_if<std::string>(&posicion)) orden = AEntero(*s).value_or(0);
        std::string columna = TextoDe(f.En(i, 3));
        if (dialecto_ == Dialecto::Postgres) {
            std::string d = DeclaradoPostgres(nombre, columna);
            if (d.find('|') != std::string::npos) columna = d.substr(d.find('|') + 1);
        }
        partes.emplace_back(orden, columna);
    }
    std::stable_sort(partes.begin(), partes.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::string> claves;
    for (auto& p : partes) claves.push_back(std::move(p.second));
    return claves;
}

Valor MotorOdbc::UltimaIdentidad() {
    if (!conexion_) return Vacio{};
    const char* consulta = dialecto_ == Dialecto::SqlServer ? "SELECT @@IDENTITY"
                           : dialecto_ == Dialecto::Sqlite  ? "SELECT last_insert_rowid()"
                           : dialecto_ == Dialecto::Postgres ? "SELECT holdara.identidad()"
                                                            : nullptr;
    if (!consulta) return Vacio{};
    ResultadoEjecucion r;
    try {
        r = EjecutarDirecto(consulta, {});
    } catch (const ErrorMotor&) {
        // PostgreSQL: the company's compatibility schema is missing.
        if (dialecto_ != Dialecto::Postgres) throw;
        return Vacio{};
    }
    if (!r.Filas || r.Filas->NumFilas() == 0) return Vacio{};
    const Valor v = r.Filas->En(0, 0);
    if (auto d = std::get_if<double>(&v))
        if (auto n = EnteroTruncado(*d)) return *n;
    return v;
}

}  // namespace holdara
