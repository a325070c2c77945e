/*
 * Converts texts and doubles into SQL Server's integer, decimal, money, float and bit values, and
 * turns numbers back into text, throwing ErrorTsql with the native number and message SQL Server
 * gives. The text readers trim spaces and check the syntax one character at a time. They then pass
 * the number to EnteroEnRango or ADecimal, which apply the target type's range. ADecimal, Str and
 * the text writers round through Redondear, which works on the decimal digits of the double rather
 * than its binary value. Every method is static and keeps no state between calls.
 */
#include "db/tsql/ConversionesTsql.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "comun/DecimalExacto.h"
#include "db/tsql/ErrorTsql.h"

namespace holdara::tsql {

namespace {

// Trims only the space character; tabs and other blanks stay and then fail the digit checks of the
// callers.
std::string_view SinBlancos(std::string_view s) {
    size_t a = 0, b = s.size();
    while (a < b && s[a] == ' ') ++a;
    while (b > a && s[b - 1] == ' ') --b;
    return s.substr(a, b - a);
}

bool EsDigito(char c) { return c >= '0' && c <= '9'; }

// Builds error 245 ("Conversion failed...") with the text quoted as the user wrote it, before
// trimming.
[[noreturn]] void Falla245(std::string_view texto, std::string_view origen, const std::string& destino) {
    throw ErrorTsql(NativoTsql::ConversionFallida, "Conversion failed when converting the " + std::string(origen) +
                                                       " value " + ConversionesTsql::Citado(texto) +
                                                       " to data type " + destino + ".");
}

[[noreturn]] void Desborda(const std::string& desde, const std::string& destino) {
    throw ErrorTsql(NativoTsql::Desbordamiento,
                    "Arithmetic overflow error converting " + desde + " to data type " + destino + ".");
}

// Digits of |v| with 15 significant figures: v = 0.d1d2...d15 * 10^exponente.
struct Decimales {
    std::string digitos;
    int exponente = 0;
    bool negativo = false;
};

// Prints |v| with "%.14e", which gives one digit before the point and 14 after, so 15 significant
// digits. For example 123.456 prints as "1.23456000000000e+02", giving digitos "123456000000000"
// and exponente 2+1 = 3, that is 0.123456...e3.
Decimales Descomponer(double v) {
    Decimales d;
    d.negativo = std::signbit(v);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.14e", std::fabs(v));
    // "d.dddddddddddddde+XX"
    d.digitos += buf[0];
    // Skips the leading digit and the point so that digitos holds only the 15 digits.
    const char* p = buf + 2;
    while (*p && *p != 'e') d.digitos += *p++;
    d.exponente = std::atoi(p + 1) + 1;
    return d;
}

double Componer(const Decimales& d) {
    // Writes the digits back as text such as "-0.235e1" and lets strtod choose the nearest double,
    // so the rounded decimal is read rather than computed in binary.
    std::string t = std::string(d.negativo ? "-" : "") + "0." + d.digitos + "e" + std::to_string(d.exponente);
    return std::strtod(t.c_str(), nullptr);
}

}  // namespace

std::string ConversionesTsql::Citado(std::string_view texto) { return "'" + std::string(texto) + "'"; }

// Counts every byte that is not a UTF-8 continuation byte (10xxxxxx), which means one per code
// point.
size_t ConversionesTsql::Caracteres(std::string_view t) {
    size_t n = 0;
    for (unsigned char c : t)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

// Stops on the lead byte of character n+1, so a multi-byte character is never cut. n = 0 gives "",
// and an n at or past the length gives the whole text.
std::string_view ConversionesTsql::PrimerosCaracteres(std::string_view t, size_t n) {
    size_t i = 0, cuenta = 0;
    while (i < t.size()) {
        if ((static_cast<unsigned char>(t[i]) & 0xC0) != 0x80) {
            if (cuenta == n) break;
            ++cuenta;
        }
        ++i;
    }
    return t.substr(0, i);
}

int64_t ConversionesTsql::TextoAEntero(std::string_view texto, const TipoSql& destino, std::string_view origen) {
    std::string_view s = SinBlancos(texto);
    size_t i = 0;
    bool negativo = false;
    // An optional sign comes first; any other sign later in the text fails the digit check.
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negativo = s[i++] == '-';
    // Digits only: '' and a lone sign are 0, as SQL Server reads them.
    __int128 v = 0;
    bool grande = false;
    for (; i < s.size(); ++i) {
        if (!EsDigito(s[i])) Falla245(texto, origen, destino.Nombre);
        if (grande) continue;  // the rest is only checked to be digits
        v = v * 10 + (s[i] - '0');
        // Once past 2^64 the value can fit no type, so accumulation stops while the remaining
        // characters are still checked, which keeps '99...9x' a 245 rather than an overflow.
        if (v > (__int128{1} << 64)) grande = true;
    }
    if (negativo) v = -v;
    // '-9223372036854775808' fits here because the negation is done in 128 bits.
    bool cabe = !grande && v <= std::numeric_limits<int64_t>::max() && v >= std::numeric_limits<int64_t>::min();
    if (cabe) {
        // EnteroEnRango reports 8115, but a text source must report 248, so its error is dropped
        // and replaced below. For example '300' into tinyint gives 248.
        try {
            return EnteroEnRango(static_cast<int64_t>(v), destino);
        } catch (const ErrorTsql&) {
        }
    }
    throw ErrorTsql(NativoTsql::DesbordamientoEntero, "The conversion of the " + std::string(origen) + " value " +
                                                          Citado(texto) + " overflowed an " + destino.Nombre + " column.");
}

// The range comes only from the type name: int, smallint and tinyint narrow it, and any other
// name, bigint among them, keeps the full int64 range.
int64_t ConversionesTsql::EnteroEnRango(int64_t v, const TipoSql& destino) {
    int64_t minimo = std::numeric_limits<int64_t>::min(), maximo = std::numeric_limits<int64_t>::max();
    if (destino.Nombre == "int") {
        minimo = INT32_MIN;
        maximo = INT32_MAX;
    } else if (destino.Nombre == "smallint") {
        minimo = INT16_MIN;
        maximo = INT16_MAX;
    } else if (destino.Nombre == "tinyint") {
        minimo = 0;
        maximo = 255;
    }
    if (v < minimo || v > maximo) Desborda("expression", destino.Nombre);
    return v;
}

int64_t ConversionesTsql::AEntero(double v, const TipoSql& destino) {
    // Both bounds are 2^63. A double at or beyond them cannot be cast to int64, so it must fail
    // before the cast, as must NaN and infinity.
    if (!std::isfinite(v) || v >= 9.2233720368547758e18 || v <= -9.2233720368547758e18)
        Desborda("expression", destino.Nombre);
    // trunc goes toward zero: -2.7 becomes -2, and 2.9 becomes 2.
    return EnteroEnRango(static_cast<int64_t>(std::trunc(v)), destino);
}

double ConversionesTsql::ADecimal(double v, const TipoSql& destino) {
    // Money always keeps four decimals, whatever Escala holds.
    int escala = destino.Clase == ClaseTipo::Moneda ? 4 : destino.Escala;
    double r = Redondear(v, escala);
    if (destino.Clase == ClaseTipo::Moneda) {
        // The limit is checked after rounding, so a value that rounds up to just past it also
        // overflows.
        double limite = destino.Nombre == "smallmoney" ? 214748.3648 : 922337203685477.5807;
        if (std::fabs(r) > limite) Desborda("expression", destino.Nombre);
        return r;
    }
    // Overflow is judged on the rounded value. For numeric(5,2) the limit is 10^3, and 999.995
    // rounds to 1000.00, which is rejected.
    int enteros = destino.Precision - destino.Escala;
    if (std::fabs(r) >= std::pow(10.0, enteros)) Desborda("numeric", "numeric");
    return r;
}

double ConversionesTsql::TextoADecimal(std::string_view texto, const TipoSql& destino, std::string_view origen) {
    std::string_view s = SinBlancos(texto);
    size_t i = 0;
    // Accepts an optional sign, digits and at most one point: '5.', '.5' and '-3' pass, while ''
    // and '.' fail because no digit was seen.
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    bool digitos = false, punto = false, valido = true;
    for (; i < s.size() && valido; ++i) {
        if (EsDigito(s[i])) digitos = true;
        else if (s[i] == '.' && !punto) punto = true;
        else valido = false;
    }
    if (!digitos || !valido)
        throw ErrorTsql(NativoTsql::ConversionNumerica, "Error converting data type " + std::string(origen) + " to " +
                                                            (destino.Clase == ClaseTipo::Decimal ? destino.Nombre
                                                                                                 : std::string("numeric")) +
                                                            ".");
    // strtod gets a copy ending in '\0', since a string_view may not end in one.
    double v = std::strtod(std::string(s).c_str(), nullptr);
    try {
        return ADecimal(v, destino);
    } catch (const ErrorTsql&) {
        // Desborda never returns, so control never leaves the catch without a throw. The message
        // names the text type as the source, for example "converting varchar to data type
        // numeric".
        Desborda(std::string(origen), destino.Nombre);
    }
}

double ConversionesTsql::TextoAFlotante(std::string_view texto, std::string_view origen) {
    std::string_view s = SinBlancos(texto);
    // An empty or all-space text reads as 0, unlike TextoADecimal.
    if (s.empty()) return 0;
    std::string t(s);
    char* fin = nullptr;
    double v = std::strtod(t.c_str(), &fin);
    // strtod must consume the whole trimmed text, so '1.5x' and '1 2' fail.
    bool valido = fin && *fin == 0;
    // strtod also reads "inf", "nan" and hex: SQL Server does not.
    for (char c : t)
        if (!(EsDigito(c) || c == '.' || c == '+' || c == '-' || c == 'e' || c == 'E')) valido = false;
    // An in-syntax value that overflows the double, such as '1e999', comes back as infinity and is
    // reported as 8114.
    if (!valido || !std::isfinite(v))
        throw ErrorTsql(NativoTsql::ConversionNumerica, "Error converting data type " + std::string(origen) + " to float.");
    return v;
}

double ConversionesTsql::TextoAMoneda(std::string_view texto) {
    std::string_view s = SinBlancos(texto);
    // Every syntax failure gives error 235 with one fixed message.
    auto falla = [] {
        throw ErrorTsql(NativoTsql::Moneda, "Cannot convert a char value to money. The char value has incorrect syntax.");
    };
    std::string limpio;
    size_t i = 0;
    bool negativo = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negativo = s[i++] == '-';
    // A currency sign in front: $, or the UTF-8 €, £, ¥.
    if (i < s.size() && s[i] == '$') ++i;
    else if (s.substr(i, 3) == "\xE2\x82\xAC") i += 3;
    else if (s.substr(i, 2) == "\xC2\xA3" || s.substr(i, 2) == "\xC2\xA5") i += 2;
    // A sign may also follow the currency sign, as in '$-5'.
    if (i < s.size() && (s[i] == '+' || s[i] == '-') && limpio.empty()) negativo = s[i++] == '-';
    bool punto = false, digitos = false;
    for (; i < s.size(); ++i) {
        char c = s[i];
        if (EsDigito(c)) {
            limpio += c;
            digitos = true;
        } else if (c == ',' && !punto) {
            continue;
        } else if (c == '.' && !punto) {
            punto = true;
            limpio += c;
        } else {
            falla();
        }
    }
    if (!digitos) {
        // A text of only signs, currency signs or commas, or a lone point, is 0.
        if (limpio.empty() || limpio == ".") return 0;
        falla();
    }
    double v = std::strtod(limpio.c_str(), nullptr);
    TipoSql money = *TipoSql::DesdeNombre("money", {});
    // Goes through ADecimal with money, so the result is rounded to four decimals and checked
    // against the money range.
    return ADecimal(negativo ? -v : v, money);
}

int64_t ConversionesTsql::TextoABit(std::string_view texto, std::string_view origen) {
    std::string_view s = SinBlancos(texto);
    std::string m;
    // Upper-cases ASCII letters only, so 'true', 'True' and 'TRUE' all match.
    for (char c : s) m += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
    if (m == "TRUE") return 1;
    if (m == "FALSE") return 0;
    try {
        // Any integer text is accepted through bigint, and every non-zero value is 1. For example
        // '-7' gives 1 and '00' gives 0.
        return TextoAEntero(s, *TipoSql::DesdeNombre("bigint", {}), origen) != 0 ? 1 : 0;
    } catch (const ErrorTsql&) {
        // Any failure of the integer read, bad syntax or overflow alike, is reported as 245 to
        // bit.
        Falla245(texto, origen, "bit");
    }
}

std::string ConversionesTsql::EnteroATexto(int64_t v) { return std::to_string(v); }

std::string ConversionesTsql::DecimalATexto(double v, int escala) {
    // The decimal the double stands for (its shortest form), rounded exactly:
    // printing the double itself would show its binary tail (…0.0996 for …0.1).
    if (auto d = DecimalExacto::DesdeDoble(v))
        if (auto e = d->AEscala(escala)) return e->ATexto();
    // Used only when DecimalExacto returns no value: rounds the double itself and prints it with a
    // fixed number of decimals.
    double r = Redondear(v, escala);
    if (r == 0) r = 0;  // no "-0.00"
    char buf[128];
    std::snprintf(buf, sizeof buf, "%.*f", escala, r);
    return buf;
}

std::string ConversionesTsql::MonedaATexto(double v) { return DecimalATexto(v, 2); }

std::string ConversionesTsql::FlotanteATexto(double v) {
    // Both 0 and -0 print as "0".
    if (v == 0) return "0";
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.6g", v);
    std::string s = buf;
    // SQL Server writes the exponent with three digits: 1.23457e+006.
    size_t e = s.find('e');
    // With "%.6g" the exponent is "e+" or "e-" and then at least two digits. For example
    // "1.23457e+06" splits into "1.23457e+" and "06", which is padded to "006".
    if (e != std::string::npos && e + 2 < s.size()) {
        std::string mantisa = s.substr(0, e + 2);
        std::string exponente = s.substr(e + 2);
        while (exponente.size() < 3) exponente = "0" + exponente;
        s = mantisa + exponente;
    }
    return s;
}

double ConversionesTsql::Redondear(double v, int lugares, bool truncar) {
    // NaN, infinities and zeros (including -0) come back unchanged.
    if (!std::isfinite(v) || v == 0) return v;
    Decimales d = Descomponer(v);
    // Digits kept: those before the point and `lugares` after it.
    int conservar = d.exponente + lugares;
    // The double already has no more than 15 significant digits at that place, so there is nothing
    // to cut.
    if (conservar >= static_cast<int>(d.digitos.size())) return v;
    // The first kept digit would lie left of the leading digit. For example 0.004 at 0 places has
    // exponente -2, so conservar is -2 and the result is 0.
    if (conservar < 0) return 0;
    // Half away from zero: the sign is kept apart, so only the magnitude's digit is tested. For
    // example 2.345 at 2 places gives digits "2345...", conservar 3, digit '5' rounds up, and the
    // result is 2.35.
    bool sube = !truncar && d.digitos[static_cast<size_t>(conservar)] >= '5';
    d.digitos.resize(static_cast<size_t>(conservar));
    if (sube) {
        int k = conservar - 1;
        while (k >= 0 && d.digitos[static_cast<size_t>(k)] == '9') d.digitos[static_cast<size_t>(k--)] = '0';
        if (k < 0) {
            d.digitos.insert(d.digitos.begin(), '1');
            ++d.exponente;
        } else {
            ++d.digitos[static_cast<size_t>(k)];
        }
    }
    // Reached when conservar is 0 and nothing rounds up, as with 0.4 at 0 places; 0.6 instead
    // becomes "1" with exponente 1, which is 1.
    if (d.digitos.empty()) return 0;
    double r = Componer(d);
    // Turns -0 into 0.
    return r == 0 ? 0.0 : r;
}

std::string ConversionesTsql::Str(double valor, int largo, int decimales) {
    // A length outside 1..8000 or a negative number of decimals gives an empty string.
    if (largo <= 0 || largo > 8000 || decimales < 0) return {};
    decimales = std::min(decimales, 16);
    auto formato = [&](int dec) {
        double r = Redondear(valor, dec);
        if (r == 0) r = 0;
        char buf[400];
        std::snprintf(buf, sizeof buf, "%.*f", dec, r);
        return std::string(buf);
    };
    std::string s = formato(decimales);
    // When the text is too wide, as many decimals as fit are kept. For example STR(123.456, 5, 2):
    // "123.46" has 6 characters, the integer form "123" has 3, caben = 5-3-1 = 1, and the result
    // is "123.5".
    if (static_cast<int>(s.size()) > largo) {
        std::string entero = formato(0);
        // Even the integer form is too wide, for example STR(12345.6, 3), so the result is largo
        // asterisks: "***".
        if (static_cast<int>(entero.size()) > largo) return std::string(static_cast<size_t>(largo), '*');
        int caben = largo - static_cast<int>(entero.size()) - 1;
        s = caben > 0 ? formato(std::min(caben, decimales)) : entero;
        // Rounding to fewer decimals can carry into one more integer digit, so the integer form is
        // used when the text still does not fit.
        if (static_cast<int>(s.size()) > largo) s = entero;
    }
    // Right-aligned: spaces on the left fill the text out to exactly largo.
    return std::string(static_cast<size_t>(largo) - s.size(), ' ') + s;
}

}  // namespace holdara::tsql
