/*
 * Converts values between the Valor alternatives the way ADO does when a value is assigned to a
 * field, and reads and writes the text forms of dates, money, integers and doubles. ATipo is the
 * entry point: it switches on the ADO type and, for text input, calls the parsers. The parsers
 * return an empty optional instead of throwing. Money is built as a signed count of
 * ten-thousandths in 128-bit arithmetic, so range checks happen before the value is narrowed to
 * int64. Failures are thrown: NoConvertible for a value with no form in the type,
 * DesbordamientoMoneda for money out of range, and MasCifrasQueUnDoble for digits a double would
 * drop.
 */
#include "db/ado/ConversionValor.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "comun/ErrorRegistro.h"
#include "db/ado/Ado.h"
#include "db/ado/Motor.h"

namespace holdara {

namespace {

// Trims only spaces and tabs. Other whitespace, such as a newline, stays in place and later makes
// the digit parsers fail.
std::string_view Recortar(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// Folds case for ASCII only: adding 32 maps 'A'..'Z' to 'a'..'z'. Every other byte, including
// UTF-8 bytes, must match exactly.
bool IgualSinCaso(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x + 32);
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y + 32);
        if (x != y) return false;
    }
    return true;
}

// Reads exactly n decimal digits starting at desde. It returns false when the text is too short or
// a byte is not a digit, and valor may then hold a partial number. With n == 0 it succeeds with
// valor 0.
bool Digitos(std::string_view s, size_t desde, size_t n, int& valor) {
    if (desde + n > s.size()) return false;
    valor = 0;
    for (size_t i = desde; i < desde + n; ++i) {
        if (s[i] < '0' || s[i] > '9') return false;
        valor = valor * 10 + (s[i] - '0');
    }
    return true;
}

bool FechaValida(const FechaHora& f) {
    // February gets 29 days in this table; the leap-year test below refuses the 29th in other
    // years.
    static constexpr int dias[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (f.Anio < 1 || f.Anio > 9999 || f.Mes < 1 || f.Mes > 12 || f.Dia < 1 || f.Dia > dias[f.Mes - 1]) return false;
    // Uses the Gregorian rule: 1900 is not a leap year and 2000 is.
    bool bisiesto = (f.Anio % 4 == 0 && f.Anio % 100 != 0) || f.Anio % 400 == 0;
    if (f.Mes == 2 && f.Dia == 29 && !bisiesto) return false;
    return f.Hora >= 0 && f.Hora <= 23 && f.Minuto >= 0 && f.Minuto <= 59 && f.Segundo >= 0 && f.Segundo <= 59;
}

// "hh:mm[:ss[.fff]]" from position i to the end.
bool Hora(std::string_view s, size_t i, FechaHora& f) {
    // Requires hh, a colon and mm. The test i + 2 >= s.size() keeps s[i + 2] in range, while
    // Digitos checks its own bounds.
    if (!Digitos(s, i, 2, f.Hora) || i + 2 >= s.size() || s[i + 2] != ':' || !Digitos(s, i + 3, 2, f.Minuto))
        return false;
    i += 5;
    if (i == s.size()) return true;
    if (s[i] != ':' || !Digitos(s, i + 1, 2, f.Segundo)) return false;
    i += 3;
    if (i == s.size()) return true;
    // Fraction digits are checked but not stored in f, so hh:mm:ss.999 keeps only whole seconds. A
    // bare trailing '.' passes, because the loop runs zero times.
    if (s[i] != '.') return false;
    for (++i; i < s.size(); ++i)
        if (s[i] < '0' || s[i] > '9') return false;
    return true;
}

// Always throws ErrorEjecucion with CodigoAdo::TipoIncorrecto. The message names the field when
// one is given and never names the value.
[[noreturn]] void NoConvertible(std::string_view campo) {
    std::string texto = campo.empty() ? std::string("The value cannot be converted to the type of the field.")
                                      : "The value cannot be converted to the type of field '" + std::string(campo) + "'.";
    throw ErrorEjecucion(CodigoAdo::TipoIncorrecto, texto, "holdara");
}

// The ±9.2e18 bound keeps the rounded value inside int64 before the cast, and NaN and infinities
// are refused. Under the default rounding mode, 2.5 gives 2 and 3.5 gives 4.
int64_t EnteroRedondeado(double d, std::string_view campo) {
    if (!std::isfinite(d) || d >= 9.2e18 || d <= -9.2e18) NoConvertible(campo);
    return static_cast<int64_t>(std::nearbyint(d));  // halves to even, as VB's CLng
}

}  // namespace

// Picks the layout by fixed positions, in this order: dashes at 4 and 7 mean ISO, eight leading
// digits mean yyyymmdd, and anything else must hold two slashes. Time fields stay 0 for text that
// has only a date.
std::optional<FechaHora> ConversionValor::FechaDesdeTexto(std::string_view texto) {
    std::string_view s = Recortar(texto);
    FechaHora f;
    f.Hora = f.Minuto = f.Segundo = 0;
    if (s.size() >= 10 && s[4] == '-' && s[7] == '-') {
        if (!Digitos(s, 0, 4, f.Anio) || !Digitos(s, 5, 2, f.Mes) || !Digitos(s, 8, 2, f.Dia)) return std::nullopt;
        // Text after the tenth character must be ' ' or 'T' followed by a time that Hora accepts.
        if (s.size() > 10 && !((s[10] == ' ' || s[10] == 'T') && Hora(s, 11, f))) return std::nullopt;
    } else if (s.size() >= 8 && Digitos(s, 0, 8, f.Anio) && (s.size() == 8 || s[8] == ' ')) {
        // All eight digits are read into Anio as one number and then split: 12345678 gives Anio
        // 1234, Mes 56 and Dia 78, which FechaValida then refuses.
        int todo = f.Anio;
        f.Anio = todo / 10000;
        f.Mes = todo / 100 % 100;
        f.Dia = todo % 100;
        // A time after yyyymmdd follows exactly one space at position 8, so Hora starts at 9.
        if (s.size() > 8 && !Hora(s, 9, f)) return std::nullopt;
    } else {
        // dd/mm/yyyy with one or two digits for day and month.
        size_t b1 = s.find('/');
        // b2 stays npos when there is no first slash, so the single test below covers both cases.
        size_t b2 = b1 == std::string_view::npos ? b1 : s.find('/', b1 + 1);
        // b1 is the day's length and b2 - b1 - 1 is the month's length, and each must be 1 or 2.
        // For d/m/yyyy, b1 is 1 and b2 is 3.
        if (b2 == std::string_view::npos || b1 < 1 || b1 > 2 || b2 - b1 - 1 < 1 || b2 - b1 - 1 > 2) return std::nullopt;
        if (!Digitos(s, 0, b1, f.Dia) || !Digitos(s, b1 + 1, b2 - b1 - 1, f.Mes) || !Digitos(s, b2 + 1, 4, f.Anio))
            return std::nullopt;
        // i is the first position after the four-digit year. Digitos has already failed if fewer
        // than four characters remained.
        size_t i = b2 + 5;
        if (i < s.size()) {
            if (s[i] != ' ') return std::nullopt;
            std::string_view resto = s.substr(i + 1);
            std::string hora(resto);
            // The text is copied into a std::string so the padding can be inserted. The size >= 4
            // guard keeps hora[1] in range and needs at least h:mm.
            if (hora.size() >= 4 && hora[1] == ':') hora.insert(0, "0");  // 9:05 as 09:05
            if (!Hora(hora, 0, f)) return std::nullopt;
        }
    }
    // All three layouts end here, so ranges, month lengths and leap years are checked in one
    // place: 31/04, or 29/02 in a non-leap year, gives nullopt.
    if (!FechaValida(f)) return std::nullopt;
    return f;
}

std::string ConversionValor::FechaATexto(const FechaHora& f) {
    char buf[64];
    // Midnight prints the date alone. Any non-zero time field prints all six fields.
    if (f.Hora == 0 && f.Minuto == 0 && f.Segundo == 0)
        std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", f.Anio, f.Mes, f.Dia);
    else
        std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", f.Anio, f.Mes, f.Dia, f.Hora, f.Minuto, f.Segundo);
    return buf;
}

// The integer digits accumulate in 128 bits and the first four decimals in fraccion. The fifth
// decimal decides rounding, and later decimals are ignored.
std::optional<Moneda> ConversionValor::MonedaDesdeTexto(std::string_view texto) {
    std::string_view s = Recortar(texto);
    bool negativo = false;
    if (!s.empty() && (s.front() == '-' || s.front() == '+')) {
        negativo = s.front() == '-';
        s.remove_prefix(1);
    }
    // The separator is '.' whenever the text holds a point, else ','. So '1,5' reads as 1.5, but
    // '1,234.5' fails because its comma is then not a digit.
    char separador = s.find('.') != std::string_view::npos ? '.' : ',';
    // Ten-thousandths in 128 bits: no digit of money's range is lost on the way.
    unsigned __int128 entero = 0;
    int64_t fraccion = 0;
    int decimales = 0;
    bool enFraccion = false, alguno = false, redondearArriba = false;
    // Stopping at 2^64 keeps entero * 10 + 9 far below 128 bits. The exact range test comes after
    // the value is scaled to ten-thousandths.
    constexpr unsigned __int128 kTope = static_cast<unsigned __int128>(1) << 64;
    for (size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        if (c == separador && !enFraccion) { enFraccion = true; continue; }
        if (c < '0' || c > '9') return std::nullopt;
        alguno = true;
        if (!enFraccion) {
            entero = entero * 10 + static_cast<unsigned>(c - '0');
            if (entero > kTope) return std::nullopt;
        } else if (decimales < 4) {
            fraccion = fraccion * 10 + (c - '0');
            ++decimales;
        } else if (decimales == 4) {
            // Example: 0.12345 rounds up to 0.1235, while 0.123449 stays 0.1234 because its fifth
            // decimal is 4. Rounding acts on the magnitude, so it goes away from zero.
            redondearArriba = c >= '5';
            ++decimales;
        }
    }
    // A bare sign or separator has no digits and is refused, while '.5' and '5.' are accepted.
    if (!alguno) return std::nullopt;
    // Pads the fraction to four places: '1.5' gives fraccion 5, then 5000, and total 15000.
    for (int d = decimales; d < 4; ++d) fraccion *= 10;
    unsigned __int128 total = entero * 10000 + static_cast<unsigned>(fraccion) + (redondearArriba ? 1 : 0);
    constexpr unsigned __int128 kMaximo = static_cast<unsigned __int128>(INT64_MAX);
    // A negative value may reach one past INT64_MAX, which is INT64_MIN in ten-thousandths. The
    // negation is done in uint64 so that this limit does not overflow a signed value.
    if (total > kMaximo + (negativo ? 1 : 0)) return std::nullopt;
    int64_t d = negativo ? static_cast<int64_t>(0 - static_cast<uint64_t>(total)) : static_cast<int64_t>(total);
    return Moneda::DesdeDiezmilesimos(d);
}

// Accepts an optional sign, digits and at most one '.', with at least one digit. A comma or an
// exponent makes it false, so '1,5' and '1e3' are not decimal text here.
bool ConversionValor::EsTextoDecimal(std::string_view texto) {
    std::string_view s = Recortar(texto);
    if (!s.empty() && (s.front() == '-' || s.front() == '+')) s.remove_prefix(1);
    bool punto = false, digito = false;
    for (char c : s) {
        if (c == '.' && !punto) punto = true;
        else if (c >= '0' && c <= '9') digito = true;
        else return false;
    }
    return digito;
}

std::optional<double> ConversionValor::DobleExacto(std::string_view texto) {
    auto d = DobleDesdeTexto(texto);
    // Text that is not plain decimal, such as a comma, an exponent or an empty string, returns
    // DobleDesdeTexto's result unchecked. Only plain decimal text is compared digit for digit.
    if (!d || !EsTextoDecimal(texto)) return d;
    // The same digits, leading zeros and trailing fraction zeros aside.
    auto normal = [](std::string_view t) {
        t = Recortar(t);
        bool negativo = false;
        if (!t.empty() && (t.front() == '-' || t.front() == '+')) {
            negativo = t.front() == '-';
            t.remove_prefix(1);
        }
        std::string r(t);
        if (r.find('.') != std::string::npos) {
            while (!r.empty() && r.back() == '0') r.pop_back();
            if (!r.empty() && r.back() == '.') r.pop_back();
        }
        // The loop stops at a zero that comes just before the point, keeping '0.5' rather than
        // '.5'.
        size_t i = 0;
        while (i + 1 < r.size() && r[i] == '0' && r[i + 1] != '.') ++i;
        r.erase(0, i);
        if (r.empty() || r == "0") return std::string("0");
        return negativo ? "-" + r : r;
    };
    char buf[64];
    // Fixed format writes the shortest digits that read back as the same double. Example:
    // '0.10000000000000001' parses to 0.1, which prints as '0.1', so the normal forms differ and
    // the text is refused.
    auto res = std::to_chars(buf, buf + sizeof buf, *d, std::chars_format::fixed);
    // to_chars fails when 64 bytes cannot hold the fixed form of a very large magnitude, and that
    // counts as not exact.
    if (res.ec != std::errc()) return std::nullopt;
    if (normal(std::string_view(buf, static_cast<size_t>(res.ptr - buf))) != normal(texto)) return std::nullopt;
    return d;
}

// from_chars accepts '-' but not '+', so a leading '+' is stripped first. Trailing text, a lone
// sign or a value outside int64 gives nullopt.
std::optional<int64_t> ConversionValor::EnteroDesdeTexto(std::string_view texto) {
    std::string_view s = Recortar(texto);
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    int64_t v = 0;
    auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    if (r.ec != std::errc() || r.ptr != s.data() + s.size() || s.empty()) return std::nullopt;
    return v;
}

// A comma becomes the point only when the text has no point, and every comma is replaced: '12,5'
// gives 12.5, while '1,2,3' fails at its second point. from_chars also accepts exponents, 'inf'
// and 'nan'.
std::optional<double> ConversionValor::DobleDesdeTexto(std::string_view texto) {
    std::string_view s = Recortar(texto);
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    std::string copia(s);
    if (copia.find('.') == std::string::npos)
        for (auto& c : copia)
            if (c == ',') c = '.';
    double v = 0;
    auto r = std::from_chars(copia.data(), copia.data() + copia.size(), v);
    if (r.ec != std::errc() || r.ptr != copia.data() + copia.size() || copia.empty()) return std::nullopt;
    return v;
}

std::optional<Moneda> ConversionValor::MonedaDesdeDoble(double d) {
    if (!std::isfinite(d)) return std::nullopt;
    // d = m * 2^e exactly; m * 10000 fits in 128 bits, so the rounding is exact.
    int e = 0;
    // frexp gives d = f * 2^e with 0.5 <= |f| < 1. Scaling f by 2^53 yields the integer mantissa m
    // exactly, so d = m * 2^(e - 53).
    double f = std::frexp(d, &e);
    auto m = static_cast<int64_t>(std::ldexp(f, 53));
    e -= 53;
    bool negativo = m < 0;
    // |m| < 2^53, so |m| * 10000 stays below 2^67.
    unsigned __int128 a = static_cast<unsigned __int128>(negativo ? -m : m) * 10000u;
    if (e >= 0) {
        // A left shift is refused when it would push set bits out of 128. For any non-zero
        // mantissa, e >= 64 is already far beyond money's range.
        if (a != 0 && (e >= 64 || (a >> (127 - e)) != 0)) return std::nullopt;
        a <<= e;
    } else if (-e >= 127) {
        a = 0;  // less than half a ten-thousandth
    } else {
        // resto holds the bits shifted out, and comparing it with half of 2^-e rounds to nearest,
        // with ties going up in magnitude. Example: a = 3 with -e = 1 gives a = 1 and resto 1,
        // which rounds up to 2.
        unsigned __int128 resto = a & ((static_cast<unsigned __int128>(1) << -e) - 1);
        a >>= -e;
        if (resto >= (static_cast<unsigned __int128>(1) << (-e - 1))) ++a;
    }
    constexpr unsigned __int128 kMaximo = static_cast<unsigned __int128>(INT64_MAX);
    if (a > kMaximo + (negativo ? 1 : 0)) return std::nullopt;
    return Moneda::DesdeDiezmilesimos(negativo ? static_cast<int64_t>(0 - static_cast<uint64_t>(a))
                                               : static_cast<int64_t>(a));
}

double ConversionValor::DobleDeMoneda(Moneda m) {
    std::string texto = m.ATexto();
    // The value goes through the money's text, so the double is accepted only when its shortest
    // digits equal that text. MasCifrasQueUnDoble throws, so *d is read only when d is set.
    auto d = DobleExacto(texto);
    if (!d) MasCifrasQueUnDoble(texto);
    return *d;
}

void ConversionValor::MasCifrasQueUnDoble(const std::string& texto) {
    throw ErrorMotor(CodigoError::ErrorEnComando,
                     "The number " + texto +
                         ", with more digits than this database keeps, is not supported on this database; the "
                         "statement was not run.",
                     "holdara", "42000", 102);
}

std::optional<std::string> ConversionValor::TextoDeDobleLargo(double d) {
    if (!std::isfinite(d)) return std::nullopt;
    char buf[64];
    // A return of nullopt means that 15 significant digits read back to d. Example: 0.1 prints as
    // '0.1' and reads back, giving nullopt, whereas 0.1 + 0.2 prints as '0.3' and gets its
    // 17-digit shortest form.
    std::snprintf(buf, sizeof buf, "%.15g", d);
    if (std::strtod(buf, nullptr) == d) return std::nullopt;
    auto fin = std::to_chars(buf, buf + sizeof buf, d).ptr;
    return std::string(buf, fin);
}

Valor ConversionValor::DecimalDesdeTexto(std::string_view texto) {
    if (auto d = DobleExacto(texto)) return *d;
    if (EsTextoDecimal(texto)) {
        if (auto m = MonedaDesdeTexto(texto)) {
            size_t punto = texto.find('.');
            // Only when no decimal beyond the fourth is dropped.
            if (punto == std::string_view::npos || texto.find_last_not_of("0 ") <= punto + 4) return *m;
        }
        // Decimal text that neither a double nor money keeps exactly is returned as the text
        // itself.
        return std::string(texto);
    }
    // Non-decimal text, such as an exponent or a comma, falls back to an ordinary double.
    if (auto d = DobleDesdeTexto(texto)) return *d;
    return std::string(texto);
}

void ConversionValor::DesbordamientoMoneda() {
    throw ErrorMotor(CodigoError::ErrorEnComando, "Arithmetic overflow error converting expression to data type money.",
                     "holdara", "22003", 8115);
}

bool ConversionValor::EsTextoConLongitud(int tipoAdo) {
    return tipoAdo == adChar || tipoAdo == adWChar || tipoAdo == adVarChar || tipoAdo == adVarWChar;
}

// Counts each byte that is not a UTF-8 continuation byte (10xxxxxx), so a two-byte 'é' counts
// once.
size_t ConversionValor::Caracteres(std::string_view texto) {
    size_t n = 0;
    for (unsigned char c : texto)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

Valor ConversionValor::ATipo(const Valor& v, int tipo, std::string_view campo) {
    // Vacio and Nulo become Nulo for every type before the switch. NoConvertible and
    // DesbordamientoMoneda never return, so no case falls into the next one.
    if (EsVacio(v) || EsNulo(v)) return Nulo{};
    switch (tipo) {
        case adBoolean:
            if (auto b = std::get_if<bool>(&v)) return *b;
            if (auto n = std::get_if<int64_t>(&v)) return *n != 0;
            if (auto d = std::get_if<double>(&v)) return *d != 0.0;
            if (auto m = std::get_if<Moneda>(&v)) return m->Diezmilesimos() != 0;
            if (auto s = std::get_if<std::string>(&v)) {
                std::string_view t = Recortar(*s);
                // Accepts English and Spanish words for true and false in any case. Any other text
                // must be a number, where non-zero means true.
                if (IgualSinCaso(t, "true") || IgualSinCaso(t, "verdadero")) return true;
                if (IgualSinCaso(t, "false") || IgualSinCaso(t, "falso")) return false;
                if (auto d = DobleDesdeTexto(t)) return *d != 0.0;
            }
            NoConvertible(campo);
        case adTinyInt:
        case adUnsignedTinyInt:
        case adSmallInt:
        case adInteger:
        // All integer ADO types share one int64 path. Doubles and numeric text round half to even
        // through EnteroRedondeado, and money goes through RedondearEntero.
        case adBigInt: {
            int64_t n = 0;
            if (auto b = std::get_if<bool>(&v)) n = *b ? -1 : 0;  // VB's True is -1
            else if (auto i = std::get_if<int64_t>(&v)) n = *i;
            else if (auto d = std::get_if<double>(&v)) n = EnteroRedondeado(*d, campo);
            else if (auto m = std::get_if<Moneda>(&v)) n = m->RedondearEntero();
            else if (auto s = std::get_if<std::string>(&v)) {
                // Integer text is tried first so that values beyond a double's 53 bits keep every
                // digit. '2.5' fails that parse and goes through the double to 2.
                if (auto e = EnteroDesdeTexto(*s)) n = *e;
                else if (auto d = DobleDesdeTexto(*s)) n = EnteroRedondeado(*d, campo);
                else NoConvertible(campo);
            } else NoConvertible(campo);
            return n;
        }
        case adSingle:
        case adDouble:
        case adNumeric:
        case adDecimal: {
            // adNumeric and adDecimal keep integers as int64 and money as money. adSingle and
            // adDouble turn both into doubles.
            const bool exacto = tipo == adNumeric || tipo == adDecimal;
            if (auto b = std::get_if<bool>(&v)) return *b ? -1.0 : 0.0;
            if (auto i = std::get_if<int64_t>(&v)) return exacto ? Valor(*i) : Valor(static_cast<double>(*i));
            if (auto d = std::get_if<double>(&v)) return *d;
            // A decimal keeps every digit: money and long numbers are not made binary.
            if (auto m = std::get_if<Moneda>(&v)) {
                if (exacto) return *m;
                // Divides ten-thousandths by 10000, so 12345 gives the nearest double to 1.2345.
                return static_cast<double>(m->Diezmilesimos()) / 10000.0;
            }
            if (auto s = std::get_if<std::string>(&v)) {
                // Exact types try, in order, a double that gives its digits back, then money when
                // the text is plain decimal, then the text itself.
                if (exacto) {
                    if (auto d = DobleExacto(*s)) return *d;
                    if (auto m = MonedaDesdeTexto(*s); m && EsTextoDecimal(*s)) return *m;
                    if (EsTextoDecimal(*s)) return *s;  // more digits than a double or money hold
                }
                // Non-exact types, and exact ones given text with a comma or an exponent, fall
                // back to DobleDesdeTexto.
                if (auto d = DobleDesdeTexto(*s)) return *d;
            }
            NoConvertible(campo);
        }
        case adCurrency:
            if (auto b = std::get_if<bool>(&v)) return Moneda::DesdeEntero(*b ? -1 : 0);
            if (auto i = std::get_if<int64_t>(&v)) {
                // 922337203685477 is the largest whole number money holds. Beyond it, SQL Server's
                // overflow error is raised rather than TipoIncorrecto.
                if (*i > 922337203685477 || *i < -922337203685477) DesbordamientoMoneda();
                return Moneda::DesdeEntero(*i);
            }
            if (auto d = std::get_if<double>(&v)) {
                // A finite double out of range raises overflow, while NaN and infinities are not
                // convertible at all.
                if (auto m = MonedaDesdeDoble(*d)) return *m;
                if (std::isfinite(*d)) DesbordamientoMoneda();
                NoConvertible(campo);
            }
            if (auto m = std::get_if<Moneda>(&v)) return *m;
            if (auto s = std::get_if<std::string>(&v)) {
                if (auto m = MonedaDesdeTexto(*s)) return *m;
                // EsTextoDecimal accepts only forms that MonedaDesdeTexto parses, so a refusal
                // here means the value is out of range. Other text is not convertible.
                if (EsTextoDecimal(*s)) DesbordamientoMoneda();
            }
            NoConvertible(campo);
        case adDate:
        case adDBDate:
        case adDBTime:
        case adDBTimeStamp:
            // Only FechaHora values and text in one of FechaDesdeTexto's layouts become dates;
            // numbers do not.
            if (auto f = std::get_if<FechaHora>(&v)) return *f;
            if (auto s = std::get_if<std::string>(&v))
                if (auto f = FechaDesdeTexto(*s)) return *f;
            NoConvertible(campo);
        default:
            // For any other ADO type, text passes through unchanged. A date becomes text unless
            // the field is adVariant, which keeps any value as it is.
            if (auto s = std::get_if<std::string>(&v)) return *s;
            if (auto f = std::get_if<FechaHora>(&v)) {
                if (tipo == adVariant) return *f;
                return ValorATexto(*f);
            }
            if (tipo == adVariant) return v;
            return ValorATexto(v);
    }
}

}  // namespace holdara
