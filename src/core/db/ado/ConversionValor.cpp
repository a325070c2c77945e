#include "db/ado/ConversionValor.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "comun/ErrorRegistro.h"
#include "db/ado/Ado.h"

namespace holdara {

namespace {

std::string_view Recortar(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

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
    static constexpr int dias[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (f.Anio < 1 || f.Anio > 9999 || f.Mes < 1 || f.Mes > 12 || f.Dia < 1 || f.Dia > dias[f.Mes - 1]) return false;
    bool bisiesto = (f.Anio % 4 == 0 && f.Anio % 100 != 0) || f.Anio % 400 == 0;
    if (f.Mes == 2 && f.Dia == 29 && !bisiesto) return false;
    return f.Hora >= 0 && f.Hora <= 23 && f.Minuto >= 0 && f.Minuto <= 59 && f.Segundo >= 0 && f.Segundo <= 59;
}

// "hh:mm[:ss[.fff]]" from position i to the end.
bool Hora(std::string_view s, size_t i, FechaHora& f) {
    if (!Digitos(s, i, 2, f.Hora) || i + 2 >= s.size() || s[i + 2] != ':' || !Digitos(s, i + 3, 2, f.Minuto))
        return false;
    i += 5;
    if (i == s.size()) return true;
    if (s[i] != ':' || !Digitos(s, i + 1, 2, f.Segundo)) return false;
    i += 3;
    if (i == s.size()) return true;
    if (s[i] != '.') return false;
    for (++i; i < s.size(); ++i)
        if (s[i] < '0' || s[i] > '9') return false;
    return true;
}

[[noreturn]] void NoConvertible(std::string_view campo) {
    std::string texto = campo.empty() ? std::string("The value cannot be converted to the type of the field.")
                                      : "The value cannot be converted to the type of field '" + std::string(campo) + "'.";
    throw ErrorEjecucion(CodigoAdo::TipoIncorrecto, texto, "holdara");
}

int64_t EnteroRedondeado(double d, std::string_view campo) {
    if (!std::isfinite(d) || d >= 9.2e18 || d <= -9.2e18) NoConvertible(campo);
    return static_cast<int64_t>(std::nearbyint(d));  // halves to even, as VB's CLng
}

}  // namespace

std::optional<FechaHora> ConversionValor::FechaDesdeTexto(std::string_view texto) {
    std::string_view s = Recortar(texto);
    FechaHora f;
    f.Hora = f.Minuto = f.Segundo = 0;
    if (s.size() >= 10 && s[4] == '-' && s[7] == '-') {
        if (!Digitos(s, 0, 4, f.Anio) || !Digitos(s, 5, 2, f.Mes) || !Digitos(s, 8, 2, f.Dia)) return std::nullopt;
        if (s.size() > 10 && !((s[10] == ' ' || s[10] == 'T') && Hora(s, 11, f))) return std::nullopt;
    } else if (s.size() >= 8 && Digitos(s, 0, 8, f.Anio) && (s.size() == 8 || s[8] == ' ')) {
        int todo = f.Anio;
        f.Anio = todo / 10000;
        f.Mes = todo / 100 % 100;
        f.Dia = todo % 100;
        if (s.size() > 8 && !Hora(s, 9, f)) return std::nullopt;
    } else {
        // dd/mm/yyyy with one or two digits for day and month.
        size_t b1 = s.find('/');
        size_t b2 = b1 == std::string_view::npos ? b1 : s.find('/', b1 + 1);
        if (b2 == std::string_view::npos || b1 < 1 || b1 > 2 || b2 - b1 - 1 < 1 || b2 - b1 - 1 > 2) return std::nullopt;
        if (!Digitos(s, 0, b1, f.Dia) || !Digitos(s, b1 + 1, b2 - b1 - 1, f.Mes) || !Digitos(s, b2 + 1, 4, f.Anio))
            return std::nullopt;
        size_t i = b2 + 5;
        if (i < s.size()) {
            if (s[i] != ' ') return std::nullopt;
            std::string_view resto = s.substr(i + 1);
            std::string hora(resto);
            if (hora.size() >= 4 && hora[1] == ':') hora.insert(0, "0");  // 9:05 as 09:05
            if (!Hora(hora, 0, f)) return std::nullopt;
        }
    }
    if (!FechaValida(f)) return std::nullopt;
    return f;
}

std::string ConversionValor::FechaATexto(const FechaHora& f) {
    char buf[64];
    if (f.Hora == 0 && f.Minuto == 0 && f.Segundo == 0)
        std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", f.Anio, f.Mes, f.Dia);
    else
        std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", f.Anio, f.Mes, f.Dia, f.Hora, f.Minuto, f.Segundo);
    return buf;
}

std::optional<Moneda> ConversionValor::MonedaDesdeTexto(std::string_view texto) {
    std::string_view s = Recortar(texto);
    bool negativo = false;
    if (!s.empty() && (s.front() == '-' || s.front() == '+')) {
        negativo = s.front() == '-';
        s.remove_prefix(1);
    }
    char separador = s.find('.') != std::string_view::npos ? '.' : ',';
    int64_t entero = 0, fraccion = 0;
    int decimales = 0;
    bool enFraccion = false, alguno = false, redondearArriba = false;
    for (size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        if (c == separador && !enFraccion) { enFraccion = true; continue; }
        if (c < '0' || c > '9') return std::nullopt;
        alguno = true;
        if (!enFraccion) {
            if (entero > 922337203685476) return std::nullopt;  // beyond Currency's range
            entero = entero * 10 + (c - '0');
        } else if (decimales < 4) {
            fraccion = fraccion * 10 + (c - '0');
            ++decimales;
        } else if (decimales == 4) {
            redondearArriba = c >= '5';
            ++decimales;
        }
    }
    if (!alguno) return std::nullopt;
    for (int d = decimales; d < 4; ++d) fraccion *= 10;
    int64_t total = entero * 10000 + fraccion + (redondearArriba ? 1 : 0);
    return Moneda::DesdeDiezmilesimos(negativo ? -total : total);
}

std::optional<int64_t> ConversionValor::EnteroDesdeTexto(std::string_view texto) {
    std::string_view s = Recortar(texto);
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    int64_t v = 0;
    auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    if (r.ec != std::errc() || r.ptr != s.data() + s.size() || s.empty()) return std::nullopt;
    return v;
}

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

Moneda ConversionValor::MonedaDesdeDoble(double d) {
    return Moneda::DesdeDiezmilesimos(static_cast<int64_t>(std::llround(d * 10000.0)));
}

bool ConversionValor::EsTextoConLongitud(int tipoAdo) {
    return tipoAdo == adChar || tipoAdo == adWChar || tipoAdo == adVarChar || tipoAdo == adVarWChar;
}

size_t ConversionValor::Caracteres(std::string_view texto) {
    size_t n = 0;
    for (unsigned char c : texto)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

Valor ConversionValor::ATipo(const Valor& v, int tipo, std::string_view campo) {
    if (EsVacio(v) || EsNulo(v)) return Nulo{};
    switch (tipo) {
        case adBoolean:
            if (auto b = std::get_if<bool>(&v)) return *b;
            if (auto n = std::get_if<int64_t>(&v)) return *n != 0;
            if (auto d = std::get_if<double>(&v)) return *d != 0.0;
            if (auto m = std::get_if<Moneda>(&v)) return m->Diezmilesimos() != 0;
            if (auto s = std::get_if<std::string>(&v)) {
                std::string_view t = Recortar(*s);
                if (IgualSinCaso(t, "true") || IgualSinCaso(t, "verdadero")) return true;
                if (IgualSinCaso(t, "false") || IgualSinCaso(t, "falso")) return false;
                if (auto d = DobleDesdeTexto(t)) return *d != 0.0;
            }
            NoConvertible(campo);
        case adTinyInt:
        case adUnsignedTinyInt:
        case adSmallInt:
        case adInteger:
        case adBigInt: {
            int64_t n = 0;
            if (auto b = std::get_if<bool>(&v)) n = *b ? -1 : 0;  // VB's True is -1
            else if (auto i = std::get_if<int64_t>(&v)) n = *i;
            else if (auto d = std::get_if<double>(&v)) n = EnteroRedondeado(*d, campo);
            else if (auto m = std::get_if<Moneda>(&v)) n = m->RedondearEntero();
            else if (auto s = std::get_if<std::string>(&v)) {
                if (auto e = EnteroDesdeTexto(*s)) n = *e;
                else if (auto d = DobleDesdeTexto(*s)) n = EnteroRedondeado(*d, campo);
                else NoConvertible(campo);
            } else NoConvertible(campo);
            return n;
        }
        case adSingle:
        case adDouble:
        case adNumeric:
        case adDecimal:
            if (auto b = std::get_if<bool>(&v)) return *b ? -1.0 : 0.0;
            if (auto i = std::get_if<int64_t>(&v)) return static_cast<double>(*i);
            if (auto d = std::get_if<double>(&v)) return *d;
            if (auto m = std::get_if<Moneda>(&v)) return static_cast<double>(m->Diezmilesimos()) / 10000.0;
            if (auto s = std::get_if<std::string>(&v))
                if (auto d = DobleDesdeTexto(*s)) return *d;
            NoConvertible(campo);
        case adCurrency:
            if (auto b = std::get_if<bool>(&v)) return Moneda::DesdeEntero(*b ? -1 : 0);
            if (auto i = std::get_if<int64_t>(&v)) return Moneda::DesdeEntero(*i);
            if (auto d = std::get_if<double>(&v)) return MonedaDesdeDoble(*d);
            if (auto m = std::get_if<Moneda>(&v)) return *m;
            if (auto s = std::get_if<std::string>(&v))
                if (auto m = MonedaDesdeTexto(*s)) return *m;
            NoConvertible(campo);
        case adDate:
        case adDBDate:
        case adDBTime:
        case adDBTimeStamp:
            if (auto f = std::get_if<FechaHora>(&v)) return *f;
            if (auto s = std::get_if<std::string>(&v))
                if (auto f = FechaDesdeTexto(*s)) return *f;
            NoConvertible(campo);
        default:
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
