#include "db/sqlite/FuncionesSqlite.h"

// Inside holdara_sqlite_ext every SQLite call goes through the loading
// program's API table; in the core library straight to libsqlite3.
#ifdef HOLDARA_EXTENSION_SQLITE
#include <sqlite3ext.h>
SQLITE_EXTENSION_INIT3
#else
#include <sqlite3.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <type_traits>

#include "comun/DecimalExacto.h"
#include "db/sqlite/ColacionHoldara.h"
#include "db/sqlite/NumeroTextoSqlite.h"
#include "db/sqlite/ValoresSqlite.h"
#include "db/tsql/ConversionesTsql.h"
#include "db/tsql/ErrorTsql.h"
#include "db/tsql/FechasTsql.h"
#include "db/tsql/FuncionesTexto.h"
#include "db/tsql/TipoSql.h"

namespace holdara {

using tsql::ConversionesTsql;
using tsql::ErrorTsql;
using tsql::FechasTsql;
using tsql::Instante;
using tsql::TipoSql;

namespace {

constexpr std::string_view kPrefijo = "Holdara(";

ValorSqlite Leer(sqlite3_value* v) {
    switch (sqlite3_value_type(v)) {
        case SQLITE_INTEGER: return ValorSqlite::DeEntero(sqlite3_value_int64(v));
        case SQLITE_FLOAT: return ValorSqlite::DeReal(sqlite3_value_double(v));
        case SQLITE_NULL: return ValorSqlite::Nulo();
        default: {
            auto p = reinterpret_cast<const char*>(sqlite3_value_text(v));
            return ValorSqlite::DeTexto(p ? std::string(p, static_cast<size_t>(sqlite3_value_bytes(v))) : std::string());
        }
    }
}

std::string_view Texto(sqlite3_value* v) {
    auto p = reinterpret_cast<const char*>(sqlite3_value_text(v));
    return p ? std::string_view(p, static_cast<size_t>(sqlite3_value_bytes(v))) : std::string_view();
}

bool Nulo(sqlite3_value* v) { return sqlite3_value_type(v) == SQLITE_NULL; }

bool AlgunNulo(int n, sqlite3_value** a) {
    for (int i = 0; i < n; ++i)
        if (Nulo(a[i])) return true;
    return false;
}

void Devolver(sqlite3_context* c, const ValorSqlite& v) {
    switch (v.Tipo) {
        case ValorSqlite::Clase::Nulo: sqlite3_result_null(c); break;
        case ValorSqlite::Clase::Entero: sqlite3_result_int64(c, v.Entero); break;
        case ValorSqlite::Clase::Real: sqlite3_result_double(c, v.Real); break;
        case ValorSqlite::Clase::Texto:
            sqlite3_result_text64(c, v.Texto.data(), v.Texto.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
            break;
    }
}

void DevolverTexto(sqlite3_context* c, const std::string& t) {
    sqlite3_result_text64(c, t.data(), t.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
}

void Fallar(sqlite3_context* c, const ErrorTsql& e) {
    std::string m = FuncionesSqlite::MensajeError(e.Nativo, e.Descripcion);
    sqlite3_result_error(c, m.c_str(), static_cast<int>(m.size()));
}

// Runs a function body: SQL Server's errors become the function's error.
template <class F>
void Llamar(sqlite3_context* c, F&& f) {
    try {
        f();
    } catch (const ErrorTsql& e) {
        Fallar(c, e);
    } catch (const std::bad_alloc&) {
        sqlite3_result_error_nomem(c);
    } catch (const std::exception& e) {
        sqlite3_result_error(c, e.what(), -1);
    }
}

Instante FechaDe(sqlite3_value* v) {
    ValorSqlite x = Leer(v);
    if (x.Tipo == ValorSqlite::Clase::Texto) {
        if (auto f = ValoresSqlite::Fecha(x)) return *f;
        throw ErrorTsql(tsql::NativoTsql::FechaInvalida,
                        "Conversion failed when converting date and/or time from character string.");
    }
    return FechasTsql::DesdeDias(x.Tipo == ValorSqlite::Clase::Entero ? static_cast<double>(x.Entero) : x.Real);
}

int64_t Entero(sqlite3_value* v) {
    if (sqlite3_value_type(v) == SQLITE_FLOAT)
        return ConversionesTsql::AEntero(sqlite3_value_double(v), *TipoSql::DesdeNombre("bigint", {}));
    if (sqlite3_value_type(v) == SQLITE_TEXT)
        return ConversionesTsql::TextoAEntero(Texto(v), *TipoSql::DesdeNombre("bigint", {}));
    return sqlite3_value_int64(v);
}

// A type named by a constant argument, parsed once per statement when SQLite keeps it.
TipoSql TipoArgumento(sqlite3_context* c, sqlite3_value** a, int i) {
    if (auto* t = static_cast<TipoSql*>(sqlite3_get_auxdata(c, i))) return *t;
    TipoSql t = TipoSql::Declarado(Texto(a[i]));
    sqlite3_set_auxdata(c, i, new TipoSql(t), [](void* p) { delete static_cast<TipoSql*>(p); });
    return t;
}

// ---- the functions ----

void Error(sqlite3_context* c, int, sqlite3_value** a) {
    Fallar(c, ErrorTsql(static_cast<int32_t>(sqlite3_value_int64(a[0])), std::string(Texto(a[1]))));
}

void Convertir(sqlite3_context* c, int, sqlite3_value** a) {
    if (Nulo(a[0])) return sqlite3_result_null(c);
    Llamar(c, [&] {
        TipoSql destino = TipoArgumento(c, a, 1);
        TipoSql origen = TipoArgumento(c, a, 2);
        int estilo = Nulo(a[3]) ? -1 : sqlite3_value_int(a[3]);
        tsql::OrdenFecha orden = ValoresSqlite::OrdenDeTexto(Texto(a[4]));
        bool asignacion = sqlite3_value_int(a[5]) != 0;
        Devolver(c, ValoresSqlite::Convertir(Leer(a[0]), destino, origen, estilo, orden, asignacion));
    });
}

void Operar(sqlite3_context* c, int, sqlite3_value** a) {
    Llamar(c, [&] {
        std::string_view op = Texto(a[0]);
        Devolver(c, ValoresSqlite::Operar(op.empty() ? '+' : op[0], Leer(a[1]), Leer(a[2])));
    });
}

void NoCero(sqlite3_context* c, int, sqlite3_value** a) {
    int t = sqlite3_value_type(a[0]);
    if ((t == SQLITE_INTEGER && sqlite3_value_int64(a[0]) == 0) || (t == SQLITE_FLOAT && sqlite3_value_double(a[0]) == 0))
        return Fallar(c, ErrorTsql(tsql::NativoTsql::DivisionPorCero, "Divide by zero error encountered."));
    sqlite3_result_value(c, a[0]);
}

void EnteroInt(sqlite3_context* c, int, sqlite3_value** a) {
    if (sqlite3_value_type(a[0]) == SQLITE_INTEGER) {
        int64_t v = sqlite3_value_int64(a[0]);
        if (v < INT32_MIN || v > INT32_MAX)
            return Fallar(c, ErrorTsql(tsql::NativoTsql::Desbordamiento,
                                       "Arithmetic overflow error converting expression to data type int."));
    }
    sqlite3_result_value(c, a[0]);
}

// holdara_int_cadena('+-*', a, b, c, d): ((a + b) - c) * d as int arithmetic
// (also & | ^, SQL Server's bitwise operators),
// each link checked for int's range as holdara_int((x op y)) checks it, and
// otherwise as SQLite computes x op y (a double stays a double, a NULL gives
// NULL). One call for a whole chain keeps the written text flat.
void CadenaEntera(sqlite3_context* c, int n, sqlite3_value** a) {
    const auto* ops = reinterpret_cast<const char*>(sqlite3_value_text(a[0]));
    const int eslabones = n - 1;
    if (!ops || eslabones < 1 || static_cast<int>(std::strlen(ops)) != eslabones - 1)
        return sqlite3_result_error(c, "holdara_int_cadena: wrong arguments", -1);
    struct Numero {
        bool entero = true;
        int64_t i = 0;
        double d = 0;
    };
    auto leer = [](sqlite3_value* v, Numero& x) {
        switch (sqlite3_value_numeric_type(v)) {
            case SQLITE_NULL: return false;
            case SQLITE_INTEGER: x = {true, sqlite3_value_int64(v), 0}; return true;
            case SQLITE_FLOAT: x = {false, 0, sqlite3_value_double(v)}; return true;
            default: {
                // A text that is no number counts as SQLite counts it in arithmetic.
                const double d = sqlite3_value_double(v);
                const int64_t i = sqlite3_value_int64(v);
                if (static_cast<double>(i) == d) x = {true, i, 0};
                else x = {false, 0, d};
                return true;
            }
        }
    };
    Numero acc;
    if (!leer(a[1], acc)) return sqlite3_result_null(c);
    for (int k = 2; k < n; ++k) {
        Numero y;
        if (!leer(a[k], y)) return sqlite3_result_null(c);
        const char op = ops[k - 2];
        if (op == '&' || op == '|' || op == '^') {
            // As SQLite's bitwise operators: both sides as integers.
            auto entero = [](const Numero& v) {
                if (v.entero) return v.i;
                if (!(v.d == v.d)) return int64_t{0};
                if (v.d >= 9.2233720368547758e18) return INT64_MAX;
                if (v.d <= -9.2233720368547758e18) return INT64_MIN;
                return static_cast<int64_t>(v.d);
            };
            const int64_t p = entero(acc), q = entero(y);
            acc = {true, op == '&' ? (p & q) : op == '|' ? (p | q) : (p ^ q), 0};
            continue;
        }
        if (acc.entero && y.entero) {
            int64_t r = 0;
            bool desborda = op == '+'   ? __builtin_add_overflow(acc.i, y.i, &r)
                            : op == '-' ? __builtin_sub_overflow(acc.i, y.i, &r)
                                        : __builtin_mul_overflow(acc.i, y.i, &r);
            if (desborda) {
                // SQLite gives a double when a 64-bit result overflows.
                const double da = static_cast<double>(acc.i), db = static_cast<double>(y.i);
                acc = {false, 0, op == '+' ? da + db : op == '-' ? da - db : da * db};
            } else {
                if (r < INT32_MIN || r > INT32_MAX)
                    return Fallar(c, ErrorTsql(tsql::NativoTsql::Desbordamiento,
                                               "Arithmetic overflow error converting expression to data type int."));
                acc = {true, r, 0};
            }
        } else {
            const double da = acc.entero ? static_cast<double>(acc.i) : acc.d;
            const double db = y.entero ? static_cast<double>(y.i) : y.d;
            acc = {false, 0, op == '+' ? da + db : op == '-' ? da - db : da * db};
        }
    }
    if (acc.entero) sqlite3_result_int64(c, acc.i);
    else sqlite3_result_double(c, acc.d);
}

// a ^ b as SQL Server's exclusive or: SQLite has no such operator, and a form
// built of | and & would write each operand twice.
void OExclusivo(sqlite3_context* c, int, sqlite3_value** a) {
    if (sqlite3_value_type(a[0]) == SQLITE_NULL || sqlite3_value_type(a[1]) == SQLITE_NULL) return sqlite3_result_null(c);
    sqlite3_result_int64(c, sqlite3_value_int64(a[0]) ^ sqlite3_value_int64(a[1]));
}

// SIGN(x) and SQUARE(x) as functions: written as expressions they would name
// x more than once, and the text would grow exponentially when they nest.
void Signo(sqlite3_context* c, int, sqlite3_value** a) {
    switch (sqlite3_value_type(a[0])) {
        case SQLITE_NULL: return sqlite3_result_null(c);
        case SQLITE_INTEGER: {
            const int64_t v = sqlite3_value_int64(a[0]);
            return sqlite3_result_int(c, v > 0 ? 1 : v < 0 ? -1 : 0);
        }
        default: {
            const double v = sqlite3_value_double(a[0]);
            return sqlite3_result_int(c, v > 0 ? 1 : v < 0 ? -1 : 0);
        }
    }
}

void Cuadrado(sqlite3_context* c, int, sqlite3_value** a) {
    if (sqlite3_value_type(a[0]) == SQLITE_NULL) return sqlite3_result_null(c);
    const double v = sqlite3_value_double(a[0]);
    sqlite3_result_double(c, v * v);
}

// A text for a column of `n` characters: SQL Server's 8152 when it is longer, trailing blanks aside.
void Largo(sqlite3_context* c, int, sqlite3_value** a) {
    if (sqlite3_value_type(a[0]) == SQLITE_TEXT) {
        std::string_view t = Texto(a[0]);
        size_t fin = t.find_last_not_of(' ');
        t = t.substr(0, fin == std::string_view::npos ? 0 : fin + 1);
        if (ConversionesTsql::Caracteres(t) > static_cast<size_t>(sqlite3_value_int64(a[1])))
            return Fallar(c, ErrorTsql(8152, "String or binary data would be truncated."));
    }
    sqlite3_result_value(c, a[0]);
}

void Truncar(sqlite3_context* c, int, sqlite3_value** a) {
    if (AlgunNulo(2, a)) return sqlite3_result_null(c);
    sqlite3_result_double(c, ConversionesTsql::Redondear(sqlite3_value_double(a[0]), sqlite3_value_int(a[1]), true));
}

void Como(sqlite3_context* c, int n, sqlite3_value** a) {
    if (AlgunNulo(n, a)) return sqlite3_result_null(c);
    Llamar(c, [&] {
        std::optional<uint32_t> escape;
        if (n > 2) {
            std::string_view e = Texto(a[2]);
            if (ConversionesTsql::Caracteres(e) != 1)
                throw ErrorTsql(506, "The invalid escape character \"" + std::string(e) +
                                         "\" was specified in a LIKE predicate.");
            escape = ColacionHoldara::PrimerCaracter(e);
        }
        sqlite3_result_int(c, ColacionHoldara::Como(Texto(a[0]), Texto(a[1]), escape) ? 1 : 0);
    });
}

void Mayusculas(sqlite3_context* c, int, sqlite3_value** a) {
    if (Nulo(a[0])) return sqlite3_result_null(c);
    DevolverTexto(c, ColacionHoldara::Mayusculas(Texto(a[0])));
}

void Minusculas(sqlite3_context* c, int, sqlite3_value** a) {
    if (Nulo(a[0])) return sqlite3_result_null(c);
    DevolverTexto(c, ColacionHoldara::Minusculas(Texto(a[0])));
}

// Characters [desde, hasta) of a UTF-8 text, 0-based.
std::string Tramo(std::string_view t, int64_t desde, int64_t hasta) {
    if (hasta <= desde || hasta <= 0) return {};
    if (desde < 0) desde = 0;
    std::string_view inicio = ConversionesTsql::PrimerosCaracteres(t, static_cast<size_t>(desde));
    std::string_view resto = t.substr(inicio.size());
    return std::string(ConversionesTsql::PrimerosCaracteres(resto, static_cast<size_t>(hasta - desde)));
}

void Subcadena(sqlite3_context* c, int, sqlite3_value** a) {
    if (AlgunNulo(3, a)) return sqlite3_result_null(c);
    Llamar(c, [&] {
        int64_t inicio = Entero(a[1]), largo = Entero(a[2]);
        if (largo < 0)
            throw ErrorTsql(tsql::NativoTsql::LongitudSubcadena, "Invalid length parameter passed to the substring function.");
        // Positions from `inicio` (1-based) for `largo` characters; those before 1 do not exist.
        DevolverTexto(c, Tramo(Texto(a[0]), inicio - 1, inicio - 1 + largo));
    });
}

void Izquierda(sqlite3_context* c, int, sqlite3_value** a) {
    if (AlgunNulo(2, a)) return sqlite3_result_null(c);
    Llamar(c, [&] {
        int64_t n = Entero(a[1]);
        if (n < 0) throw ErrorTsql(tsql::NativoTsql::LongitudInvalida, "Invalid length parameter passed to the left function.");
        DevolverTexto(c, Tramo(Texto(a[0]), 0, n));
    });
}

void Derecha(sqlite3_context* c, int, sqlite3_value** a) {
    if (AlgunNulo(2, a)) return sqlite3_result_null(c);
    Llamar(c, [&] {
        int64_t n = Entero(a[1]);
        if (n < 0) throw ErrorTsql(tsql::NativoTsql::LongitudInvalida, "Invalid length parameter passed to the right function.");
        std::string_view t = Texto(a[0]);
        auto total = static_cast<int64_t>(ConversionesTsql::Caracteres(t));
        DevolverTexto(c, Tramo(t, total - n, total));
    });
}

constexpr int64_t kMaximoTexto = 100000000;

void Replicar(sqlite3_context* c, int, sqlite3_value** a) {
    if (AlgunNulo(2, a)) return sqlite3_result_null(c);
    Llamar(c, [&] {
        int64_t n = Entero(a[1]);
        if (n < 0) return sqlite3_result_null(c);
        std::string_view t = Texto(a[0]);
        if (!t.empty() && n > kMaximoTexto / static_cast<int64_t>(t.size())) return sqlite3_result_error_toobig(c);
        std::string r;
        r.reserve(t.size() * static_cast<size_t>(n));
        for (int64_t i = 0; i < n; ++i) r.append(t);
        DevolverTexto(c, r);
    });
}

void Espacios(sqlite3_context* c, int, sqlite3_value** a) {
    if (Nulo(a[0])) return sqlite3_result_null(c);
    Llamar(c, [&] {
        int64_t n = Entero(a[0]);
        if (n < 0) return sqlite3_result_null(c);
        DevolverTexto(c, std::string(static_cast<size_t>(std::min<int64_t>(n, 8000)), ' '));
    });
}

void Str(sqlite3_context* c, int, sqlite3_value** a) {
    if (AlgunNulo(3, a)) return sqlite3_result_null(c);
    Llamar(c, [&] {
        int64_t largo = Entero(a[1]), decimales = Entero(a[2]);
        if (largo <= 0 || largo > 8000 || decimales < 0) return sqlite3_result_null(c);
        double v = sqlite3_value_type(a[0]) == SQLITE_TEXT ? ConversionesTsql::TextoAFlotante(Texto(a[0]))
                                                           : sqlite3_value_double(a[0]);
        DevolverTexto(c, ConversionesTsql::Str(v, static_cast<int>(largo), static_cast<int>(decimales)));
    });
}

void Reemplazar(sqlite3_context* c, int, sqlite3_value** a) {
    if (AlgunNulo(3, a)) return sqlite3_result_null(c);
    DevolverTexto(c, ColacionHoldara::Reemplazar(Texto(a[0]), Texto(a[1]), Texto(a[2])));
}

void Posicion(sqlite3_context* c, int n, sqlite3_value** a) {
    if (AlgunNulo(n, a)) return sqlite3_result_null(c);
    Llamar(c, [&] {
        int64_t inicio = n > 2 ? Entero(a[2]) : 1;
        sqlite3_result_int64(c, ColacionHoldara::Posicion(Texto(a[0]), Texto(a[1]), inicio));
    });
}

void Redondear(sqlite3_context* c, int, sqlite3_value** a) {
    if (AlgunNulo(2, a)) return sqlite3_result_null(c);
    Llamar(c, [&] {
        int lugares = static_cast<int>(Entero(a[1]));
        bool truncar = !Nulo(a[2]) && Entero(a[2]) != 0;
        if (sqlite3_value_type(a[0]) == SQLITE_INTEGER) {
            int64_t v = sqlite3_value_int64(a[0]);
            if (lugares >= 0) return sqlite3_result_int64(c, v);
            double r = ConversionesTsql::Redondear(static_cast<double>(v), lugares, truncar);
            return sqlite3_result_int64(c, ConversionesTsql::AEntero(r, *TipoSql::DesdeNombre("bigint", {})));
        }
        double v = sqlite3_value_type(a[0]) == SQLITE_TEXT ? ConversionesTsql::TextoAFlotante(Texto(a[0]))
                                                           : sqlite3_value_double(a[0]);
        sqlite3_result_double(c, ConversionesTsql::Redondear(v, lugares, truncar));
    });
}

template <double (*F)(double)>
void Entera(sqlite3_context* c, int, sqlite3_value** a) {
    if (Nulo(a[0])) return sqlite3_result_null(c);
    if (sqlite3_value_type(a[0]) == SQLITE_INTEGER) return sqlite3_result_int64(c, sqlite3_value_int64(a[0]));
    sqlite3_result_double(c, F(sqlite3_value_double(a[0])));
}

void InvalidaFlotante(sqlite3_context* c) {
    Fallar(c, ErrorTsql(3623, "An invalid floating point operation occurred."));
}

void Potencia(sqlite3_context* c, int, sqlite3_value** a) {
    if (AlgunNulo(2, a)) return sqlite3_result_null(c);
    double r = std::pow(sqlite3_value_double(a[0]), sqlite3_value_double(a[1]));
    if (!std::isfinite(r)) return InvalidaFlotante(c);
    sqlite3_result_double(c, r);
}

void Raiz(sqlite3_context* c, int, sqlite3_value** a) {
    if (Nulo(a[0])) return sqlite3_result_null(c);
    double v = sqlite3_value_double(a[0]);
    if (v < 0) return InvalidaFlotante(c);
    sqlite3_result_double(c, std::sqrt(v));
}

void Ahora(sqlite3_context* c, int, sqlite3_value**) { DevolverTexto(c, FechasTsql::Almacenada(FechasTsql::Ahora())); }

void FechaMas(sqlite3_context* c, int, sqlite3_value** a) {
    if (AlgunNulo(2, a)) return sqlite3_result_null(c);
    Llamar(c, [&] {
        Instante f = FechaDe(a[0]);
        double dias = sqlite3_value_type(a[1]) == SQLITE_TEXT ? ConversionesTsql::TextoAFlotante(Texto(a[1]))
                                                              : sqlite3_value_double(a[1]);
        DevolverTexto(c, FechasTsql::Almacenada(FechasTsql::DesdeDias(FechasTsql::ADias(f) + dias)));
    });
}

void DateAdd(sqlite3_context* c, int, sqlite3_value** a) {
    if (AlgunNulo(3, a)) return sqlite3_result_null(c);
    Llamar(c, [&] {
        DevolverTexto(c, FechasTsql::Almacenada(FechasTsql::Sumar(FechaDe(a[2]), Texto(a[0]), Entero(a[1]))));
    });
}

void DateDiff(sqlite3_context* c, int, sqlite3_value** a) {
    if (AlgunNulo(3, a)) return sqlite3_result_null(c);
    Llamar(c, [&] { sqlite3_result_int64(c, FechasTsql::Diferencia(Texto(a[0]), FechaDe(a[1]), FechaDe(a[2]))); });
}

void DatePart(sqlite3_context* c, int, sqlite3_value** a) {
    if (Nulo(a[1])) return sqlite3_result_null(c);
    Llamar(c, [&] { sqlite3_result_int(c, FechasTsql::Parte(Texto(a[0]), FechaDe(a[1]), sqlite3_value_int(a[2]))); });
}

void EsFecha(sqlite3_context* c, int, sqlite3_value** a) {
    if (Nulo(a[0])) return sqlite3_result_int(c, 0);
    try {
        FechasTsql::Leer(Texto(a[0]), ValoresSqlite::OrdenDeTexto(Texto(a[1])));
        sqlite3_result_int(c, 1);
    } catch (const ErrorTsql&) {
        sqlite3_result_int(c, 0);
    }
}

// ---- exact decimal and money arithmetic ----

// A value as an exact decimal: integers, the doubles older files and bound
// parameters keep (read as their shortest form, 0.3 as 0.3) and texts of a
// decimal number (the exact sums holdara_suma_exacta passes on).
DecimalExacto Exacto(sqlite3_value* v) {
    switch (sqlite3_value_type(v)) {
        case SQLITE_INTEGER: return DecimalExacto::DesdeEntero(sqlite3_value_int64(v));
        case SQLITE_FLOAT:
            if (auto d = DecimalExacto::DesdeDoble(sqlite3_value_double(v))) return *d;
            throw ErrorTsql(tsql::NativoTsql::Desbordamiento,
                            "Arithmetic overflow error converting float to data type numeric.");
        default:
            if (auto d = DecimalExacto::DesdeTexto(Texto(v))) return *d;
            // A double SQLite wrote as text into an exact column ("1.0e+15").
            if (auto d = ValoresSqlite::DecimalDeTextoConExponente(Texto(v))) return *d;
            throw ErrorTsql(tsql::NativoTsql::ConversionNumerica, "Error converting data type varchar to numeric.");
    }
}

// An exact value as `tipo` (decimal(p,s), money or smallmoney) cut by `r`;
// 8115 when it does not fit.
DecimalExacto AlTipo(const std::optional<DecimalExacto>& d, const TipoSql& tipo, DecimalExacto::Redondeo r) {
    const bool moneda = tipo.Clase == tsql::ClaseTipo::Moneda;
    std::optional<DecimalExacto> x;
    if (d) x = moneda ? d->AEscala(4, r) : d->Ajustar(tipo.Precision, tipo.Escala, r);
    if (x && moneda) {
        static const DecimalExacto kSmallMoney = *DecimalExacto::DesdeTexto("214748.3647");
        static const DecimalExacto kSmallMoneyMinimo = *DecimalExacto::DesdeTexto("-214748.3648");
        if (!x->AMoneda() || (tipo.Nombre == "smallmoney" && (*x > kSmallMoney || *x < kSmallMoneyMinimo)))
            x.reset();
    }
    if (!x)
        throw ErrorTsql(tsql::NativoTsql::Desbordamiento,
                        "Arithmetic overflow error converting expression to data type " +
                            std::string(moneda ? tipo.Nombre : "numeric") + ".");
    return *x;
}

// An exact result as this database keeps numbers: an integer when the type
// has no decimals, a double when it gives the value back, otherwise the text
// of the number (what the exact columns keep and every exact function reads).
void DevolverExacto(sqlite3_context* c, const DecimalExacto& d, const TipoSql& tipo) {
    if (tipo.Clase == tsql::ClaseTipo::Decimal && tipo.Escala == 0)
        if (auto n = d.AEntero()) return sqlite3_result_int64(c, *n);
    if (!d.CabeEnDoble()) return DevolverTexto(c, d.ATexto());
    sqlite3_result_double(c, d.ADoble());
}

// An operand of type `tipo`. A double in a decimal or money column may carry a
// binary tail past the column's scale (files written by older versions): the
// operand is the value the column shows, at its scale.
DecimalExacto Operando(sqlite3_value* v, const TipoSql& tipo) {
    DecimalExacto d = Exacto(v);
    if (sqlite3_value_type(v) != SQLITE_FLOAT) return d;
    int escala = tipo.Clase == tsql::ClaseTipo::Moneda ? 4 : tipo.Clase == tsql::ClaseTipo::Decimal ? tipo.Escala : -1;
    if (escala < 0 || d.Escala() <= escala) return d;
    return d.AEscala(escala).value_or(d);
}

// holdara_exacto(op, x, y, type, type of x, type of y): x op y (+ - * /)
// worked out exactly and given as the result type the writer worked out;
// division cuts toward zero.
void OperarExacto(sqlite3_context* c, int, sqlite3_value** a) {
    if (Nulo(a[1]) || Nulo(a[2])) return sqlite3_result_null(c);
    Llamar(c, [&] {
        std::string_view op = Texto(a[0]);
        TipoSql tipo = TipoArgumento(c, a, 3);
        DecimalExacto x = Operando(a[1], TipoArgumento(c, a, 4)), y = Operando(a[2], TipoArgumento(c, a, 5));
        if (op.size() != 1 || op.find_first_of("+-*/%") != 0)
            throw ErrorTsql(tsql::NativoTsql::Sintaxis, "Unknown operator " + std::string(op) + ".");
        if ((op[0] == '/' || op[0] == '%') && y.EsCero())
            throw ErrorTsql(tsql::NativoTsql::DivisionPorCero, "Divide by zero error encountered.");
        auto r = op[0] == '/' ? DecimalExacto::Redondeo::Truncar : DecimalExacto::Redondeo::Redondear;
        // The exact result at a scale that keeps every digit the type can show;
        // AlTipo then cuts it once.
        const int escala = tipo.Clase == tsql::ClaseTipo::Moneda ? 4 : tipo.Escala;
        auto v = DecimalExacto::Operar(op[0], x, y, DecimalExacto::kMaximoDigitos, escala, r);
        DevolverExacto(c, AlTipo(v, tipo, r), tipo);
    });
}

// holdara_exacto_cadena('ops', type of x, x, [result type, type of y, y]...):
// a chain of exact operations (((x op y1) op y2) ...) worked out link by link
// as holdara_exacto works each, in one call, so that a long sum of money or
// decimal columns does not nest one call per link past SQLite's parser depth.
void CadenaExacta(sqlite3_context* c, int n, sqlite3_value** a) {
    Llamar(c, [&] {
        std::string_view ops = Texto(a[0]);
        if (n < 6 || (n - 3) % 3 != 0 || ops.size() != static_cast<size_t>((n - 3) / 3))
            throw ErrorTsql(tsql::NativoTsql::Sintaxis, "Wrong arguments for holdara_exacto_cadena.");
        if (Nulo(a[2])) return sqlite3_result_null(c);
        DecimalExacto x = Operando(a[2], TipoArgumento(c, a, 1));
        TipoSql tipo;
        for (size_t k = 0; k < ops.size(); ++k) {
            const int i = 3 + 3 * static_cast<int>(k);
            if (Nulo(a[i + 2])) return sqlite3_result_null(c);
            tipo = TipoArgumento(c, a, i);
            DecimalExacto y = Operando(a[i + 2], TipoArgumento(c, a, i + 1));
            const char op = ops[k];
            if (std::string_view("+-*/%").find(op) == std::string_view::npos)
                throw ErrorTsql(tsql::NativoTsql::Sintaxis, "Unknown operator " + std::string(1, op) + ".");
            if ((op == '/' || op == '%') && y.EsCero())
                throw ErrorTsql(tsql::NativoTsql::DivisionPorCero, "Divide by zero error encountered.");
            auto r = op == '/' ? DecimalExacto::Redondeo::Truncar : DecimalExacto::Redondeo::Redondear;
            const int escala = tipo.Clase == tsql::ClaseTipo::Moneda ? 4 : tipo.Escala;
            x = AlTipo(DecimalExacto::Operar(op, x, y, DecimalExacto::kMaximoDigitos, escala, r), tipo, r);
        }
        DevolverExacto(c, x, tipo);
    });
}

// holdara_exacto_funcion(name, x, type of x, result type): ABS, FLOOR,
// CEILING and SIGN of a decimal or money value, worked out exactly.
void FuncionExacta(sqlite3_context* c, int, sqlite3_value** a) {
    if (Nulo(a[1])) return sqlite3_result_null(c);
    Llamar(c, [&] {
        std::string_view n = Texto(a[0]);
        TipoSql tipo = TipoArgumento(c, a, 3);
        DecimalExacto x = Operando(a[1], TipoArgumento(c, a, 2));
        if (n == "SIGN") return sqlite3_result_int64(c, x.EsCero() ? 0 : x.Negativo() ? -1 : 1);
        DecimalExacto v = n == "ABS" ? x.Absoluto() : n == "FLOOR" ? x.Piso() : x.Techo();
        DevolverExacto(c, AlTipo(v, tipo, DecimalExacto::Redondeo::Redondear), tipo);
    });
}

// holdara_redondear_exacto(x, places, truncate, type of x, result type):
// ROUND of a decimal or money value, half away from zero (or truncated), at
// the value's own scale; 8115 when the rounded value leaves the type.
void RedondearExacto(sqlite3_context* c, int, sqlite3_value** a) {
    if (Nulo(a[0]) || Nulo(a[1])) return sqlite3_result_null(c);
    Llamar(c, [&] {
        TipoSql tipo = TipoArgumento(c, a, 4);
        DecimalExacto x = Operando(a[0], TipoArgumento(c, a, 3));
        int64_t lugares = std::clamp<int64_t>(Entero(a[1]), -100, 100);
        bool truncar = !Nulo(a[2]) && Entero(a[2]) != 0;
        auto v = x.RedondeadoA(static_cast<int>(lugares),
                               truncar ? DecimalExacto::Redondeo::Truncar : DecimalExacto::Redondeo::Redondear);
        DevolverExacto(c, AlTipo(v, tipo, DecimalExacto::Redondeo::Redondear), tipo);
    });
}

// holdara_potencia_exacta(x, y, type of x, result type): POWER of a decimal
// or money value. A whole exponent is worked out exactly; any other goes
// through floating point, as the power itself is then no decimal.
void PotenciaExacta(sqlite3_context* c, int, sqlite3_value** a) {
    if (Nulo(a[0]) || Nulo(a[1])) return sqlite3_result_null(c);
    Llamar(c, [&] {
        TipoSql tipo = TipoArgumento(c, a, 3);
        DecimalExacto x = Operando(a[0], TipoArgumento(c, a, 2));
        DecimalExacto y = Exacto(a[1]);
        const int escala = tipo.Clase == tsql::ClaseTipo::Moneda ? 4 : tipo.Escala;
        const int precision = tipo.Clase == tsql::ClaseTipo::Moneda ? DecimalExacto::kMaximoDigitos : tipo.Precision;
        std::optional<DecimalExacto> v;
        if (auto n = y.AEntero()) {
            if (x.EsCero() && *n < 0) throw ErrorTsql(3623, "An invalid floating point operation occurred.");
            v = DecimalExacto::Potencia(x, *n, precision, escala);
        } else {
            double r = std::pow(x.ADoble(), y.ADoble());
            if (!std::isfinite(r)) throw ErrorTsql(3623, "An invalid floating point operation occurred.");
            v = DecimalExacto::DesdeDoble(r);
        }
        DevolverExacto(c, AlTipo(v, tipo, DecimalExacto::Redondeo::Redondear), tipo);
    });
}

// holdara_exacto_ajustar(x, type): an exact value (a sum) given as `type`, rounded.
void AjustarExacto(sqlite3_context* c, int, sqlite3_value** a) {
    if (Nulo(a[0])) return sqlite3_result_null(c);
    Llamar(c, [&] {
        TipoSql tipo = TipoArgumento(c, a, 1);
        DecimalExacto x = Exacto(a[0]);
        DevolverExacto(c, AlTipo(x, tipo, DecimalExacto::Redondeo::Redondear), tipo);
    });
}

// holdara_guardar(x, type): x as an exact column of `type` keeps it, the text
// of the number at the type's scale (8115 beyond its range).
void GuardarExacto(sqlite3_context* c, int, sqlite3_value** a) {
    if (Nulo(a[0])) return sqlite3_result_null(c);
    Llamar(c, [&] {
        TipoSql tipo = TipoArgumento(c, a, 1);
        DevolverTexto(c, AlTipo(Operando(a[0], tipo), tipo, DecimalExacto::Redondeo::Redondear).ATexto());
    });
}

// holdara_guardar_doble(x, type): x as a decimal or money column of an older
// file keeps it (integers and doubles). A value no double gives back is
// refused, never rounded on its way in.
void GuardarDoble(sqlite3_context* c, int, sqlite3_value** a) {
    if (Nulo(a[0])) return sqlite3_result_null(c);
    Llamar(c, [&] {
        TipoSql tipo = TipoArgumento(c, a, 1);
        DecimalExacto x = AlTipo(Operando(a[0], tipo), tipo, DecimalExacto::Redondeo::Redondear);
        if (auto n = x.AEntero()) return sqlite3_result_int64(c, *n);
        if (!x.CabeEnDoble())
            throw ErrorTsql::NoAdmitido("The number " + x.ATexto() + ", with more digits than this database keeps,");
        sqlite3_result_double(c, x.ADoble());
    });
}

// holdara_exacto_texto(x, type of x): the text of x's exact value, for the
// numeric collation of comparisons and ORDER BY.
void TextoExacto(sqlite3_context* c, int, sqlite3_value** a) {
    if (Nulo(a[0])) return sqlite3_result_null(c);
    Llamar(c, [&] { DevolverTexto(c, Operando(a[0], TipoArgumento(c, a, 1)).ATexto()); });
}

// holdara_suma_exacta(x): the exact sum of the values, as the text of the
// number (only holdara_exacto and holdara_exacto_ajustar read it). A sum that
// needs more than 38 digits is SQL Server's overflow.
struct SumaExacta {
    bool alguno;
    DecimalExacto suma;
};
// SQLite hands the aggregate zeroed memory: no sum yet, and a zero. That
// memory is only 8-byte aligned and the sum holds a 128-bit value, so the
// state is copied in and out instead of used in place.
static_assert(std::is_trivially_copyable_v<SumaExacta>);

void SumarExacto(sqlite3_context* c, int, sqlite3_value** a) {
    if (Nulo(a[0])) return;
    void* memoria = sqlite3_aggregate_context(c, sizeof(SumaExacta));
    if (!memoria) return sqlite3_result_error_nomem(c);
    Llamar(c, [&] {
        SumaExacta s;
        std::memcpy(&s, memoria, sizeof s);
        DecimalExacto x = Exacto(a[0]);
        auto v = DecimalExacto::Operar('+', s.suma, x, DecimalExacto::kMaximoDigitos,
                                       std::max(s.suma.Escala(), x.Escala()), DecimalExacto::Redondeo::Redondear);
        if (!v)
            throw ErrorTsql(tsql::NativoTsql::Desbordamiento,
                            "Arithmetic overflow error converting expression to data type numeric.");
        s.suma = *v;
        s.alguno = true;
        std::memcpy(memoria, &s, sizeof s);
    });
}

void FinSumaExacta(sqlite3_context* c) {
    void* memoria = sqlite3_aggregate_context(c, 0);
    if (!memoria) return sqlite3_result_null(c);
    SumaExacta s;
    std::memcpy(&s, memoria, sizeof s);
    if (!s.alguno) return sqlite3_result_null(c);
    DevolverTexto(c, s.suma.ATexto());
}

struct Definicion {
    const char* nombre;
    int argumentos;
    void (*funcion)(sqlite3_context*, int, sqlite3_value**);
    bool determinista = true;
};

}  // namespace

bool FuncionesSqlite::LeerError(std::string_view m, int32_t& nativo, std::string& descripcion) {
    size_t p = m.find(kPrefijo);
    if (p == std::string_view::npos) return false;
    size_t i = p + kPrefijo.size();
    int64_t n = 0;
    bool negativo = i < m.size() && m[i] == '-';
    if (negativo) ++i;
    size_t inicio = i;
    while (i < m.size() && m[i] >= '0' && m[i] <= '9' && i - inicio < 10) n = n * 10 + (m[i++] - '0');
    if (i == inicio || m.substr(i, 3) != "): ") return false;
    nativo = static_cast<int32_t>(negativo ? -n : n);
    descripcion = std::string(m.substr(i + 3));
    return true;
}

std::string FuncionesSqlite::MensajeError(int32_t nativo, std::string_view descripcion) {
    return std::string(kPrefijo) + std::to_string(nativo) + "): " + std::string(descripcion);
}

namespace {

// ---- SQL Server's text functions (FuncionesTexto) and the one-row check of a scalar subquery ----

using tsql::FuncionesTexto;

void DevolverOpcional(sqlite3_context* c, const std::optional<std::string>& t) {
    if (t) DevolverTexto(c, *t);
    else sqlite3_result_null(c);
}

void DevolverOpcional(sqlite3_context* c, const std::optional<int64_t>& n) {
    if (n) sqlite3_result_int64(c, *n);
    else sqlite3_result_null(c);
}

void Stuff(sqlite3_context* c, int, sqlite3_value** a) {
    if (AlgunNulo(3, a)) return sqlite3_result_null(c);
    Llamar(c, [&] { DevolverOpcional(c, FuncionesTexto::Stuff(Texto(a[0]), Entero(a[1]), Entero(a[2]), Texto(a[3]))); });
}

void Patindex(sqlite3_context* c, int, sqlite3_value** a) {
    if (AlgunNulo(2, a)) return sqlite3_result_null(c);
    sqlite3_result_int64(c, FuncionesTexto::Patindex(Texto(a[0]), Texto(a[1])));
}

void Reverse(sqlite3_context* c, int, sqlite3_value** a) {
    if (Nulo(a[0])) return sqlite3_result_null(c);
    DevolverTexto(c, FuncionesTexto::Reverse(Texto(a[0])));
}

void EsNumerico(sqlite3_context* c, int, sqlite3_value** a) {
    // Numbers are numeric; NULL is not.
    if (Nulo(a[0])) return sqlite3_result_int(c, 0);
    if (sqlite3_value_type(a[0]) != SQLITE_TEXT) return sqlite3_result_int(c, 1);
    sqlite3_result_int(c, FuncionesTexto::EsNumerico(Texto(a[0])) ? 1 : 0);
}

void Quotename(sqlite3_context* c, int n, sqlite3_value** a) {
    if (AlgunNulo(n, a)) return sqlite3_result_null(c);
    DevolverOpcional(c, FuncionesTexto::Quotename(Texto(a[0]), n > 1 ? Texto(a[1]) : std::string_view("[")));
}

void Unicode(sqlite3_context* c, int, sqlite3_value** a) {
    if (Nulo(a[0])) return sqlite3_result_null(c);
    DevolverOpcional(c, FuncionesTexto::Unicode(Texto(a[0])));
}

void Nchar(sqlite3_context* c, int, sqlite3_value** a) {
    if (Nulo(a[0])) return sqlite3_result_null(c);
    Llamar(c, [&] { DevolverOpcional(c, FuncionesTexto::Nchar(Entero(a[0]))); });
}

void Ascii(sqlite3_context* c, int, sqlite3_value** a) {
    if (Nulo(a[0])) return sqlite3_result_null(c);
    DevolverOpcional(c, FuncionesTexto::Ascii(Texto(a[0])));
}

void Char(sqlite3_context* c, int, sqlite3_value** a) {
    if (Nulo(a[0])) return sqlite3_result_null(c);
    Llamar(c, [&] { DevolverOpcional(c, FuncionesTexto::Char(Entero(a[0]))); });
}

// holdara_unico(v): the value of a scalar subquery's only row; a second row
// fails as SQL Server fails (512).
struct Unico {
    sqlite3_value* valor;
    int64_t filas;
};

void PasoUnico(sqlite3_context* c, int, sqlite3_value** a) {
    auto* u = static_cast<Unico*>(sqlite3_aggregate_context(c, sizeof(Unico)));
    if (!u) return sqlite3_result_error_nomem(c);
    if (++u->filas > 1)
        return Fallar(c, ErrorTsql(512, "Subquery returned more than 1 value. This is not permitted when the subquery "
                                        "follows =, !=, <, <= , >, >= or when the subquery is used as an expression."));
    u->valor = sqlite3_value_dup(a[0]);
}

void FinUnico(sqlite3_context* c) {
    auto* u = static_cast<Unico*>(sqlite3_aggregate_context(c, 0));
    if (!u || !u->valor) return sqlite3_result_null(c);
    sqlite3_result_value(c, u->valor);
    sqlite3_value_free(u->valor);
    u->valor = nullptr;
}

int RegistrarFuncionesTexto(sqlite3* db) {
    static const Definicion funciones[] = {
        {"holdara_stuff", 4, Stuff},         {"holdara_patindex", 2, Patindex}, {"holdara_reverse", 1, Reverse},
        {"holdara_isnumeric", 1, EsNumerico}, {"holdara_quotename", 1, Quotename}, {"holdara_quotename", 2, Quotename},
        {"holdara_unicode", 1, Unicode},     {"holdara_nchar", 1, Nchar},       {"holdara_ascii", 1, Ascii},
        {"holdara_char", 1, Char},
    };
    const int banderas = SQLITE_UTF8 | SQLITE_INNOCUOUS | SQLITE_DETERMINISTIC;
    for (const auto& f : funciones) {
        int rc = sqlite3_create_function_v2(db, f.nombre, f.argumentos, banderas, nullptr, f.funcion, nullptr, nullptr,
                                            nullptr);
        if (rc != SQLITE_OK) return rc;
    }
    return sqlite3_create_function_v2(db, "holdara_unico", 1, banderas, nullptr, nullptr, PasoUnico, FinUnico, nullptr);
}

}  // namespace

int FuncionesSqlite::Registrar(sqlite3* db) {
    int rc = sqlite3_create_collation_v2(db, ColacionHoldara::Nombre, SQLITE_UTF8, nullptr,
                                         &ColacionHoldara::CompararSqlite, nullptr);
    if (rc != SQLITE_OK) return rc;
    rc = sqlite3_create_collation_v2(db, ColacionHoldara::NombreLinguistico, SQLITE_UTF8, nullptr,
                                     &ColacionHoldara::CompararLinguisticoSqlite, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_create_collation_v2(db, NumeroTextoSqlite::Colacion, SQLITE_UTF8, nullptr,
                                         &NumeroTextoSqlite::CompararSqlite, nullptr);
    if (rc != SQLITE_OK) return rc;
    static const Definicion funciones[] = {
        {"holdara_error", 2, Error},
        {"holdara_convertir", 6, Convertir},
        {"holdara_operar", 3, Operar},
        {"holdara_no_cero", 1, NoCero},
        {"holdara_truncar", 2, Truncar},
        {"holdara_exacto", 6, OperarExacto},
        {"holdara_exacto_cadena", -1, CadenaExacta},
        {"holdara_exacto_ajustar", 2, AjustarExacto},
        {"holdara_exacto_funcion", 4, FuncionExacta},
        {"holdara_redondear_exacto", 5, RedondearExacto},
        {"holdara_potencia_exacta", 4, PotenciaExacta},
        {"holdara_guardar", 2, GuardarExacto},
        {"holdara_guardar_doble", 2, GuardarDoble},
        {"holdara_exacto_texto", 2, TextoExacto},
        {"holdara_int", 1, EnteroInt},
        {"holdara_int_cadena", -1, CadenaEntera},
        {"holdara_xor", 2, OExclusivo},
        {"holdara_sign", 1, Signo},
        {"holdara_square", 1, Cuadrado},
        {"holdara_largo", 2, Largo},
        {"holdara_like", 2, Como},
        {"holdara_like", 3, Como},
        {"holdara_upper", 1, Mayusculas},
        {"holdara_lower", 1, Minusculas},
        {"holdara_substring", 3, Subcadena},
        {"holdara_left", 2, Izquierda},
        {"holdara_right", 2, Derecha},
        {"holdara_replicate", 2, Replicar},
        {"holdara_space", 1, Espacios},
        {"holdara_str", 3, Str},
        {"holdara_replace", 3, Reemplazar},
        {"holdara_charindex", 2, Posicion},
        {"holdara_charindex", 3, Posicion},
        {"holdara_round", 3, Redondear},
        {"holdara_floor", 1, Entera<std::floor>},
        {"holdara_ceiling", 1, Entera<std::ceil>},
        {"holdara_power", 2, Potencia},
        {"holdara_sqrt", 1, Raiz},
        {"holdara_ahora", 0, Ahora, false},
        {"holdara_fecha_mas", 2, FechaMas},
        {"holdara_dateadd", 3, DateAdd},
        {"holdara_datediff", 3, DateDiff},
        {"holdara_datepart", 3, DatePart},
        {"holdara_esfecha", 2, EsFecha},
    };
    for (const auto& f : funciones) {
        int banderas = SQLITE_UTF8 | SQLITE_INNOCUOUS | (f.determinista ? SQLITE_DETERMINISTIC : 0);
        rc = sqlite3_create_function_v2(db, f.nombre, f.argumentos, banderas, nullptr, f.funcion, nullptr, nullptr,
                                        nullptr);
        if (rc != SQLITE_OK) return rc;
    }
    const int banderas = SQLITE_UTF8 | SQLITE_INNOCUOUS | SQLITE_DETERMINISTIC;
    rc = sqlite3_create_function_v2(db, "holdara_suma_exacta", 1, banderas, nullptr, nullptr, SumarExacto, FinSumaExacta,
                                    nullptr);
    if (rc != SQLITE_OK) return rc;
    return RegistrarFuncionesTexto(db);
}

}  // namespace holdara
