/*
 * Converts and combines values held in SQLite's four storage classes (null, integer, real, text)
 * using SQL Server's conversion and arithmetic rules. Convertir branches first on the target
 * type's class and then on the value's storage class and source type. Exact decimal and money
 * texts go through DecimalExacto, stored dates go through FechasTsql, and everything else goes
 * through ConversionesTsql. The anonymous helpers do three jobs: ComoTexto produces the text SQL
 * Server would show, Exacto recovers an exact decimal from a text, and DecimalGuardado stores an
 * exact result back as an integer, real or text. Operar does arithmetic on values whose types are
 * only known at run time, and Literal writes a value back as SQL.
 */
#include "db/sqlite/ValoresSqlite.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <limits>

#include "comun/DecimalExacto.h"
#include "db/tsql/ConversionesTsql.h"
#include "db/tsql/FuncionesTexto.h"
#include "db/tsql/ErrorTsql.h"

namespace holdara {

using tsql::ClaseTipo;
using tsql::ConversionesTsql;
using tsql::ErrorTsql;
using tsql::FechasTsql;
using tsql::Instante;
using tsql::TipoSql;

// Each factory sets the class tag and only the matching field. The other fields keep their
// defaults (0 or empty), and Numero relies on that.
ValorSqlite ValorSqlite::DeEntero(int64_t v) {
    ValorSqlite r;
    r.Tipo = Clase::Entero;
    r.Entero = v;
    return r;
}

ValorSqlite ValorSqlite::DeReal(double v) {
    ValorSqlite r;
    r.Tipo = Clase::Real;
    r.Real = v;
    return r;
}

// The text is taken by value and moved into the result.
ValorSqlite ValorSqlite::DeTexto(std::string v) {
    ValorSqlite r;
    r.Tipo = Clase::Texto;
    r.Texto = std::move(v);
    return r;
}

namespace {

using Clase = ValorSqlite::Clase;

// Gives an integer or a real as a double. A text or null reads the Real field, which the factories
// leave at 0.
double Numero(const ValorSqlite& v) { return v.Tipo == Clase::Entero ? static_cast<double>(v.Entero) : v.Real; }

// A decimal result: an integer when it has no fraction and fits.
ValorSqlite Decimal(double d, int escala) {
    // The 9.0e18 bound is below the int64 limit of about 9.22e18, so the cast cannot overflow. For
    // example, 42.0 at scale 0 becomes integer 42, while 42.5 at scale 2 stays a real.
    if (escala == 0 && std::fabs(d) < 9.0e18) return ValorSqlite::DeEntero(static_cast<int64_t>(d));
    return ValorSqlite::DeReal(d);
}

// An exact value stored as decimal(p,s) or money: rounded to the type's scale,
// 8115 beyond its range (`desde` names the source in the message), and
// refused when no double, which is how SQLite keeps it, gives it back.
ValorSqlite DecimalGuardado(const DecimalExacto& d, const TipoSql& destino, const std::string& desde) {
    // Money always keeps four decimals. A decimal(p,s) value is fitted to s decimals and p digits
    // by Ajustar, which yields nothing when the value does not fit.
    const bool moneda = destino.Clase == ClaseTipo::Moneda;
    std::optional<DecimalExacto> x = moneda ? d.AEscala(4) : d.Ajustar(destino.Precision, destino.Escala);
    if (x && moneda) {
        // These are smallmoney's bounds, parsed once on first use. The dereference relies on the
        // fixed literals always parsing.
        static const DecimalExacto kMaximo = *DecimalExacto::DesdeTexto("214748.3647");
        static const DecimalExacto kMinimo = *DecimalExacto::DesdeTexto("-214748.3648");
        // Money is refused when AMoneda fails. Smallmoney is also refused outside 214748.3647 and
        // -214748.3648, so 300000 into smallmoney raises the overflow error below.
        if (!x->AMoneda() || (destino.Nombre == "smallmoney" && (*x > kMaximo || *x < kMinimo))) x.reset();
    }
    if (!x)
        throw ErrorTsql(tsql::NativoTsql::Desbordamiento, "Arithmetic overflow error converting " + desde +
                                                              " to data type " + destino.Nombre + ".");
    // A scale-0 decimal is stored as an integer when it fits in int64, so decimal(10,0) 12345
    // becomes integer 12345. Otherwise it falls through to the real or text forms.
    if (!moneda && destino.Escala == 0)
        if (auto n = x->AEntero()) return ValorSqlite::DeEntero(*n);
    // What no double gives back stays the text of the number, as exact columns keep it.
    if (!x->CabeEnDoble()) return ValorSqlite::DeTexto(x->ATexto());
    // Reached only when the double reproduces the value, so the column reads back exactly what was
    // stored.
    return ValorSqlite::DeReal(x->ADoble());
}

// The exact value of a text a decimal or money expression gave (exact columns
// and results keep numbers as text).
std::optional<DecimalExacto> Exacto(const ValorSqlite& v, const TipoSql& origen) {
    // Only texts whose source is decimal or money are read exactly. A text of any other source, or
    // any non-text value, yields nothing, and callers then take their numeric or plain-text paths.
    if (v.Tipo != Clase::Texto || (origen.Clase != ClaseTipo::Decimal && origen.Clase != ClaseTipo::Moneda))
        return std::nullopt;
    if (auto d = DecimalExacto::DesdeTexto(v.Texto)) return d;
    // When the plain decimal form does not parse, an exponent form such as "1.0e+15" is tried
    // before giving up.
    return ValoresSqlite::DecimalDeTextoConExponente(v.Texto);
}

// Error messages name the source type. A source that is not a text type is reported as varchar.
std::string NombreOrigen(const TipoSql& origen) { return origen.EsTexto() ? origen.Nombre : std::string("varchar"); }

// Any other name, datetime included, is read as DateTime.
tsql::FechasTsql::TipoFecha TipoFechaDe(const TipoSql& t) {
    if (t.Nombre == "smalldatetime") return FechasTsql::TipoFecha::SmallDateTime;
    if (t.Nombre == "date") return FechasTsql::TipoFecha::Date;
    if (t.Nombre == "datetime2") return FechasTsql::TipoFecha::DateTime2;
    return FechasTsql::TipoFecha::DateTime;
}

// The text SQL Server gives a value of type `origen` (style 0 for dates).
std::string ComoTexto(const ValorSqlite& v, const TipoSql& origen, int estilo, bool& numerico) {
    // numerico tells Convertir whether the text came from a number. That decides whether a text
    // too long for its target raises overflow or is cut.
    numerico = false;
    if (auto d = Exacto(v, origen)) {
        // decimal keeps its scale; money shows two decimals (style 0), rounded.
        numerico = true;
        // A decimal keeps the larger of its declared scale and the text's own scale, so
        // decimal(10,2) text "1.5" shows as "1.50". Money shows two decimals.
        int escala = origen.Clase == ClaseTipo::Moneda ? 2 : std::max(origen.Escala, d->Escala());
        if (auto x = d->AEscala(escala)) return x->ATexto();
        // If rescaling yields nothing, the number is shown as it was parsed.
        return d->ATexto();
    }
    if (v.Tipo == Clase::Texto) {
        if (origen.EsFecha()) {
            if (auto f = ValoresSqlite::Fecha(v)) {
                // A negative style counts as style 0.
                auto t = FechasTsql::Formatear(*f, estilo < 0 ? 0 : estilo);
                if (!t)
                    throw ErrorTsql(tsql::NativoTsql::EstiloInvalido,
                                    std::to_string(estilo) +
                                        " is not a valid style number when converting from datetime to a character string.");
                return *t;
            }
        }
        // Texts that are not of a date type, and date-typed texts that do not read as dates, are
        // returned as they are.
        return v.Texto;
    }
    // From here on the value is a stored integer or real.
    numerico = true;
    switch (origen.Clase) {
        case ClaseTipo::Decimal: return ConversionesTsql::DecimalATexto(Numero(v), origen.Escala);
        case ClaseTipo::Moneda: {
            if (estilo <= 0) return ConversionesTsql::MonedaATexto(Numero(v));
            // Styles 1 (thousands separators) and 2 (four decimals) from the exact value.
            std::string exacto = ConversionesTsql::DecimalATexto(Numero(v), 4);
            size_t punto = exacto.find('.');
            std::string cifras = exacto.substr(0, punto) + (punto == std::string::npos ? "0000" : exacto.substr(punto + 1));
            auto t = tsql::FuncionesTexto::MonedaATexto(std::stoll(cifras), estilo);
            if (!t)
                throw ErrorTsql(tsql::NativoTsql::EstiloInvalido,
                                std::to_string(estilo) + " is not a valid style number when converting from money to a "
                                                         "character string.");
            return *t;
        }
        case ClaseTipo::Flotante: return ConversionesTsql::FlotanteATexto(Numero(v));
        // bit shows "1" for any nonzero number, so 2 and -0.5 both give "1".
        case ClaseTipo::Bit: return Numero(v) != 0 ? "1" : "0";
        default: break;
    }
    // A number of any other class: integers print in full.
    if (v.Tipo == Clase::Entero) return std::to_string(v.Entero);
    // A real of unknown type: as many digits as it holds.
    char buf[64];
    // %.15g keeps at most 15 significant digits, so 0.1 prints as "0.1" and not as its longer
    // binary expansion.
    std::snprintf(buf, sizeof buf, "%.15g", v.Real);
    return buf;
}

}  // namespace

// strtod reads the number, so the result is the double's value and not the digits as typed:
// "1.0e+15" gives 1000000000000000.
std::optional<DecimalExacto> ValoresSqlite::DecimalDeTextoConExponente(std::string_view texto) {
    // Without an e or E nothing is returned, which leaves plain decimals to DesdeTexto.
    if (texto.find_first_of("eE") == std::string_view::npos) return std::nullopt;
    // Copied so that strtod gets a null-terminated string.
    std::string t(texto);
    char* fin = nullptr;
    double d = std::strtod(t.c_str(), &fin);
    while (fin && (*fin == ' ' || *fin == '\t')) ++fin;
    // Refused when nothing was read, when non-blank characters remain after trailing spaces and
    // tabs, or when the value is infinite or NaN (as "1e999" gives).
    if (!fin || *fin != '\0' || fin == t.c_str() || !std::isfinite(d)) return std::nullopt;
    return DecimalExacto::DesdeDoble(d);
}

std::optional<Instante> ValoresSqlite::Fecha(const ValorSqlite& v) {
    if (v.Tipo != Clase::Texto) return std::nullopt;
    // The stored form is tried first. Otherwise the text is read as a year-month-day datetime2,
    // and a reading error gives nothing instead of propagating.
    if (auto f = FechasTsql::DesdeAlmacenada(v.Texto)) return f;
    try {
        return FechasTsql::Leer(v.Texto, tsql::OrdenFecha::AnioMesDia, FechasTsql::TipoFecha::DateTime2);
    } catch (const ErrorTsql&) {
        return std::nullopt;
    }
}

ValorSqlite ValoresSqlite::Convertir(const ValorSqlite& v, const TipoSql& destino, const TipoSql& origen, int estilo,
                                     tsql::OrdenFecha orden, bool asignacion) {
    // NULL converts to NULL whatever the target is.
    if (v.Tipo == Clase::Nulo) return v;
    // A text whose source type is a date is read as a stored date in the integer, decimal, money
    // and float cases below.
    const bool esFechaGuardada = v.Tipo == Clase::Texto && origen.EsFecha();
    switch (destino.Clase) {
        case ClaseTipo::Texto: {
            bool numerico = false;
            std::string t = ComoTexto(v, origen, estilo, numerico);
            int largo = destino.Longitud;
            // A length of 0 means none was given. CAST and CONVERT get 30, while an assignment
            // skips the checks below and leaves the length to the engine.
            if (largo == 0 && !asignacion) largo = 30;  // CAST(x AS varchar) is varchar(30)
            if (largo > 0) {
                size_t caracteres = ConversionesTsql::Caracteres(t);
                // Only CAST and CONVERT cut or refuse a text that is too long; an assignment keeps
                // it whole.
                if (caracteres > static_cast<size_t>(largo) && !asignacion) {
                    // An integer of a non-exact type that is too long shows as "*": CAST(123456 AS
                    // varchar(3)) gives "*".
                    if (numerico && v.Tipo == Clase::Entero && origen.Clase != ClaseTipo::Decimal &&
                        origen.Clase != ClaseTipo::Moneda)
                        return ValorSqlite::DeTexto("*");
                    // Float, decimal and money numbers that are too long raise overflow instead of
                    // being cut.
                    if (numerico)
                        throw ErrorTsql(tsql::NativoTsql::Desbordamiento,
                                        "Arithmetic overflow error converting " +
                                            std::string(origen.Clase == ClaseTipo::Flotante ? "float" : "numeric") +
                                            " to data type " + destino.Nombre + ".");
                    // A text that is not numeric is cut to its first largo characters.
                    t = std::string(ConversionesTsql::PrimerosCaracteres(t, static_cast<size_t>(largo)));
                } else if (caracteres < static_cast<size_t>(largo) &&
                           (destino.Nombre == "char" || destino.Nombre == "nchar")) {
                    // char and nchar are padded with spaces to their full length, so 'ab' as
                    // char(5) becomes 'ab   '.
                    t.append(static_cast<size_t>(largo) - caracteres, ' ');
                }
            }
            return ValorSqlite::DeTexto(std::move(t));
        }
        case ClaseTipo::Entero: {
            // Money rounds to 0 decimals while decimal truncates: decimal 2.9 gives 2, and money
            // 2.6 gives 3.
            if (auto d = Exacto(v, origen)) {
                // decimal to int cuts the fraction; money rounds it.
                auto r = origen.Clase == ClaseTipo::Moneda ? DecimalExacto::Redondeo::Redondear
                                                           : DecimalExacto::Redondeo::Truncar;
                auto x = d->AEscala(0, r);
                std::optional<int64_t> n = x ? x->AEntero() : std::nullopt;
                // Going beyond int64 is overflow. EnteroEnRango then checks the target's own range
                // (int, smallint and so on).
                if (!n)
                    throw ErrorTsql(tsql::NativoTsql::Desbordamiento,
                                    "Arithmetic overflow error converting expression to data type " + destino.Nombre + ".");
                return ValorSqlite::DeEntero(ConversionesTsql::EnteroEnRango(*n, destino));
            }
            if (v.Tipo == Clase::Entero) return ValorSqlite::DeEntero(ConversionesTsql::EnteroEnRango(v.Entero, destino));
            // Money rounds to an integer (half away from zero); every other number is truncated.
            if (v.Tipo == Clase::Real)
                return ValorSqlite::DeEntero(ConversionesTsql::AEntero(
                    origen.Clase == ClaseTipo::Moneda ? ConversionesTsql::Redondear(v.Real, 0) : v.Real, destino));
            // A stored date becomes its day count from FechasTsql::ADias, rounded to the nearest
            // integer by llround.
            if (esFechaGuardada) {
                if (auto f = Fecha(v))
                    return ValorSqlite::DeEntero(
                        ConversionesTsql::EnteroEnRango(std::llround(FechasTsql::ADias(*f)), destino));
            }
            // Any other text is parsed as an integer. A date-typed text that did not read as a
            // date also ends here.
            return ValorSqlite::DeEntero(ConversionesTsql::TextoAEntero(v.Texto, destino, NombreOrigen(origen)));
        }
        case ClaseTipo::Bit: {
            // An exact text gives 1 for any nonzero value, 0.5 included.
            if (auto d = Exacto(v, origen)) return ValorSqlite::DeEntero(d->EsCero() ? 0 : 1);
            if (v.Tipo == Clase::Texto) return ValorSqlite::DeEntero(ConversionesTsql::TextoABit(v.Texto, NombreOrigen(origen)));
            return ValorSqlite::DeEntero(Numero(v) != 0 ? 1 : 0);
        }
        case ClaseTipo::Decimal:
        case ClaseTipo::Moneda: {
            // escala is used only by the approximate fallbacks through Decimal() below. Money has
            // four decimals.
            int escala = destino.Clase == ClaseTipo::Moneda ? 4 : destino.Escala;
            // Numbers and plain decimal texts are converted exactly; money texts
            // with signs or separators, dates and bad texts take the paths below.
            const std::string desde = destino.Clase == ClaseTipo::Moneda ? "expression" : "numeric";
            if (v.Tipo == Clase::Entero) return DecimalGuardado(DecimalExacto::DesdeEntero(v.Entero), destino, desde);
            if (v.Tipo == Clase::Real)
                if (auto d = DecimalExacto::DesdeDoble(v.Real)) return DecimalGuardado(*d, destino, desde);
            if (v.Tipo == Clase::Texto && !esFechaGuardada)
                if (auto d = DecimalExacto::DesdeTexto(v.Texto))
                    return DecimalGuardado(*d, destino,
                                           destino.Clase == ClaseTipo::Moneda ? desde : NombreOrigen(origen));
            // Reached for a real that DesdeDoble refused. It is converted approximately, and
            // Decimal makes it an integer at scale 0.
            if (v.Tipo != Clase::Texto) return Decimal(ConversionesTsql::ADecimal(Numero(v), destino), escala);
            if (esFechaGuardada) {
                if (auto f = Fecha(v)) return Decimal(ConversionesTsql::ADecimal(FechasTsql::ADias(*f), destino), escala);
            }
            // A money text that DesdeTexto refused is parsed by TextoAMoneda and stored as a real.
            if (destino.Clase == ClaseTipo::Moneda) return ValorSqlite::DeReal(ConversionesTsql::TextoAMoneda(v.Texto));
            return Decimal(ConversionesTsql::TextoADecimal(v.Texto, destino, NombreOrigen(origen)), escala);
        }
        case ClaseTipo::Flotante: {
            // Integers and reals become reals as they are.
            if (v.Tipo != Clase::Texto) return ValorSqlite::DeReal(Numero(v));
            if (esFechaGuardada) {
                if (auto f = Fecha(v)) return ValorSqlite::DeReal(FechasTsql::ADias(*f));
            }
            // Any other text is parsed as float, and errors name the source type.
            return ValorSqlite::DeReal(ConversionesTsql::TextoAFlotante(v.Texto, NombreOrigen(origen)));
        }
        case ClaseTipo::Fecha: {
            Instante f;
            // Numbers and exact texts are read as a day count by FechasTsql::DesdeDias.
            if (auto d = Exacto(v, origen)) {
                f = FechasTsql::DesdeDias(d->ADoble());
            } else if (v.Tipo != Clase::Texto) {
                f = FechasTsql::DesdeDias(Numero(v));
            } else if (origen.EsFecha() || !origen.Conocido()) {
                // A stored date keeps its reading; an unknown text is read as a stored date first.
                auto g = Fecha(v);
                if (g) f = *g;
                else f = FechasTsql::Leer(v.Texto, orden, TipoFechaDe(destino), estilo);
            } else {
                f = FechasTsql::Leer(v.Texto, orden, TipoFechaDe(destino), estilo);
            }
            // The instant is fitted to the target. date drops the time. smalldatetime is rounded.
            // datetime is range-checked and then rounded. datetime2 keeps what was read.
            switch (TipoFechaDe(destino)) {
                case FechasTsql::TipoFecha::Date: f.Hora = f.Minuto = f.Segundo = f.Milisegundo = 0; break;
                case FechasTsql::TipoFecha::SmallDateTime: f = FechasTsql::RedondearSmallDateTime(f); break;
                case FechasTsql::TipoFecha::DateTime:
                    if (!FechasTsql::EnRangoDateTime(f))
                        throw ErrorTsql(tsql::NativoTsql::FechaFueraDeRango,
                                        "The conversion of a varchar data type to a datetime data type resulted in an "
                                        "out-of-range value.");
                    f = FechasTsql::RedondearDateTime(f);
                    break;
                default: break;
            }
            // Every date type is stored as the one text form that FechasTsql::Almacenada gives.
            return ValorSqlite::DeTexto(FechasTsql::Almacenada(f));
        }
        case ClaseTipo::Binario:
            throw ErrorTsql::NoAdmitido("A conversion to " + destino.Nombre);
        default:
            // A target of any other class gets the value unchanged.
            return v;
    }
}

ValorSqlite ValoresSqlite::Operar(char op, const ValorSqlite& a, const ValorSqlite& b) {
    // NULL on either side gives NULL, checked before texts are parsed.
    if (a.Tipo == Clase::Nulo || b.Tipo == Clase::Nulo) return ValorSqlite::Nulo();
    // Two texts: + concatenates them, and any other operator raises an error that names the
    // operator.
    if (a.Tipo == Clase::Texto && b.Tipo == Clase::Texto) {
        if (op == '+') return ValorSqlite::DeTexto(a.Texto + b.Texto);
        static const char* nombres[] = {"subtract", "multiply", "divide", "modulo"};
        // k maps -, * and / to 0, 1 and 2, and any other operator to 3 (modulo).
        int k = op == '-' ? 0 : op == '*' ? 1 : op == '/' ? 2 : 3;
        throw ErrorTsql(8117, std::string("Operand data type varchar is invalid for ") + nombres[k] + " operator.");
    }
    // A text beside a number takes the number's type.
    auto comoNumero = [](const ValorSqlite& t, const ValorSqlite& otro) {
        if (t.Tipo != Clase::Texto) return t;
        if (otro.Tipo == Clase::Entero) return ValorSqlite::DeEntero(ConversionesTsql::TextoAEntero(t.Texto, TipoSql::Entero()));
        return ValorSqlite::DeReal(ConversionesTsql::TextoAFlotante(t.Texto));
    };
    ValorSqlite x = comoNumero(a, b), y = comoNumero(b, a);
    auto cero = [] { throw ErrorTsql(tsql::NativoTsql::DivisionPorCero, "Divide by zero error encountered."); };
    // Two integers stay integers. / truncates toward zero, so 7 / 2 = 3 and -7 / 2 = -3, and %
    // keeps the dividend's sign.
    if (x.Tipo == Clase::Entero && y.Tipo == Clase::Entero) {
        int64_t p = x.Entero, q = y.Entero;
        switch (op) {
            case '+': return ValorSqlite::DeEntero(p + q);
            case '-': return ValorSqlite::DeEntero(p - q);
            case '*': return ValorSqlite::DeEntero(p * q);
            case '/':
                if (q == 0) cero();
                return ValorSqlite::DeEntero(p / q);
            default:
                if (q == 0) cero();
                return ValorSqlite::DeEntero(p % q);
        }
    }
    // Otherwise the arithmetic is done in double. % uses fmod, so 7.5 % 2 gives 1.5.
    double p = Numero(x), q = Numero(y);
    switch (op) {
        case '+': return ValorSqlite::DeReal(p + q);
        case '-': return ValorSqlite::DeReal(p - q);
        case '*': return ValorSqlite::DeReal(p * q);
        case '/':
            if (q == 0) cero();
            return ValorSqlite::DeReal(p / q);
        default:
            if (q == 0) cero();
            return ValorSqlite::DeReal(std::fmod(p, q));
    }
}

std::string ValoresSqlite::Literal(const ValorSqlite& v) {
    switch (v.Tipo) {
        case Clase::Nulo: return "NULL";
        case Clase::Entero: return std::to_string(v.Entero);
        case Clase::Real: {
            char buf[64];
            // %.17g writes enough digits for the same double to be read back.
            std::snprintf(buf, sizeof buf, "%.17g", v.Real);
            std::string s = buf;
            // A real printed with no point, exponent or 'n' (as in nan and inf) gets ".0", so 3.0
            // prints as "3.0" and SQLite reads it as a real, not an integer.
            if (s.find_first_of(".eEn") == std::string::npos) s += ".0";
            return s;
        }
        case Clase::Texto: {
            std::string r = "'";
            for (char c : v.Texto) {
                // Quotes are doubled, so it's is written as 'it''s'.
                if (c == '\'') r += '\'';
                r += c;
            }
            return r + "'";
        }
    }
    // Returned only when Tipo holds none of the enumerators.
    return "NULL";
}

std::string ValoresSqlite::TextoOrden(tsql::OrdenFecha orden) {
    switch (orden) {
        case tsql::OrdenFecha::MesDiaAnio: return "mdy";
        case tsql::OrdenFecha::AnioMesDia: return "ymd";
        // Any order other than mdy and ymd is named dmy.
        default: return "dmy";
    }
}

tsql::OrdenFecha ValoresSqlite::OrdenDeTexto(std::string_view t) {
    if (t == "mdy") return tsql::OrdenFecha::MesDiaAnio;
    if (t == "ymd") return tsql::OrdenFecha::AnioMesDia;
    // Any text other than mdy and ymd maps to day-month-year, mirroring TextoOrden.
    return tsql::OrdenFecha::DiaMesAnio;
}

}  // namespace holdara
