/*
 * Reads, rounds, prints and computes SQL Server dates on Instante values, throwing ErrorTsql with
 * SQL Server's native numbers. Every calculation goes through a day count since 1970-01-01
 * (DiasCiviles and CivilDeDias) and milliseconds within the day, and DesdeDiasYMs rebuilds an
 * Instante from them, carrying into the next or previous day. Leer splits a text into number, word
 * and separator pieces, tries one layout after another (ISO with T, compact digits, separated
 * numbers, a month by name, a time alone) and passes the parts to Validar, which checks the range
 * and rounds to the target type. Sumar, DesdeDias and Ahora end in datetime rounding, to its
 * 1/300-second steps.
 */
#include "db/tsql/FechasTsql.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <vector>

#include "db/tsql/ErrorTsql.h"

namespace holdara::tsql {

namespace {

// Spanish three-letter month names, used only by Formatear. Leer matches months against the
// lower-case long names instead.
constexpr const char* kMesesCortos[] = {"Ene", "Feb", "Mar", "Abr", "May", "Jun",
                                       "Jul", "Ago", "Sep", "Oct", "Nov", "Dic"};
constexpr const char* kMesesLargos[] = {"enero", "febrero", "marzo",     "abril",   "mayo",      "junio",
                                       "julio", "agosto",  "septiembre", "octubre", "noviembre", "diciembre"};

// Gregorian rule: 2024 and 2000 are leap years, 1900 is not.
bool Bisiesto(int a) { return (a % 4 == 0 && a % 100 != 0) || a % 400 == 0; }
// m must be 1..12, since it indexes the table directly.
int DiasDelMes(int a, int m) {
    static constexpr int d[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && Bisiesto(a) ? 29 : d[m - 1];
}

// Days since 1970-01-01 of a civil date (proleptic Gregorian).
int64_t DiasCiviles(int64_t y, unsigned m, unsigned d) {
    // Counts the year from March, so that February, the only short month, falls at the end of the
    // year; January and February belong to the previous year. A negative year is moved down by 399
    // before the division so that it rounds toward minus infinity. For example 1970-01-01 gives y
    // 1969, era 4, yoe 369, doy 306, doe 135080, and 4*146097 + 135080 - 719468 = 0.
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

void CivilDeDias(int64_t z, int& y, int& m, int& d) {
    // The inverse of DiasCiviles: day 0 gives era 4, doe 135080, yoe 369, doy 306 and mp 10, hence
    // d 1, m 1 and y 1969+1, which is 1970-01-01.
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t yy = static_cast<int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(yy + (m <= 2));
}

int64_t DiasDe(const Instante& i) { return DiasCiviles(i.Anio, static_cast<unsigned>(i.Mes), static_cast<unsigned>(i.Dia)); }
int64_t MsDelDia(const Instante& i) {
    // Milliseconds since midnight: 01:00:00.500 gives 3600500.
    return ((int64_t{i.Hora} * 60 + i.Minuto) * 60 + i.Segundo) * 1000 + i.Milisegundo;
}
Instante DesdeDiasYMs(int64_t dias, int64_t ms) {
    // C++ division truncates toward zero, so a negative remainder is moved into the previous day.
    // For example ms -1 gives dias-1 at 86399999, that is 23:59:59.999 of the day before.
    dias += ms / 86400000;
    ms %= 86400000;
    if (ms < 0) {
        ms += 86400000;
        --dias;
    }
    Instante r;
    CivilDeDias(dias, r.Anio, r.Mes, r.Dia);
    r.Milisegundo = static_cast<int>(ms % 1000);
    ms /= 1000;
    r.Segundo = static_cast<int>(ms % 60);
    ms /= 60;
    r.Minuto = static_cast<int>(ms % 60);
    r.Hora = static_cast<int>(ms / 60);
    return r;
}

// Error 241: the text is not a date.
[[noreturn]] void Invalida() {
    throw ErrorTsql(NativoTsql::FechaInvalida, "Conversion failed when converting date and/or time from character string.");
}
// Error 242: the text parsed, but a part is out of range.
[[noreturn]] void FueraDeRango() {
    throw ErrorTsql(NativoTsql::FechaFueraDeRango,
                    "The conversion of a varchar data type to a datetime data type resulted in an out-of-range value.");
}

char Minuscula(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

// Pieces of a date text: numbers (with their digit count), words, separators.
struct Pieza {
    enum Clase { Numero, Palabra, Separador } Tipo;
    std::string Texto;
};

// Groups each run of digits and each run of letters into one piece; every other character, a space
// included, is a piece of its own. Bytes at or above 0x80 count as letters, so a UTF-8 word stays
// whole. Only ASCII letters are lowered.
std::vector<Pieza> Piezas(std::string_view s) {
    std::vector<Pieza> r;
    size_t i = 0;
    while (i < s.size()) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        if (c >= '0' && c <= '9') {
            size_t j = i;
            while (j < s.size() && s[j] >= '0' && s[j] <= '9') ++j;
            r.push_back({Pieza::Numero, std::string(s.substr(i, j - i))});
            i = j;
        } else if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c >= 0x80) {
            size_t j = i;
            while (j < s.size()) {
                unsigned char d = static_cast<unsigned char>(s[j]);
                if (!((d >= 'A' && d <= 'Z') || (d >= 'a' && d <= 'z') || d >= 0x80)) break;
                ++j;
            }
            std::string w;
            for (char ch : s.substr(i, j - i)) w += Minuscula(ch);
            r.push_back({Pieza::Palabra, w});
            i = j;
        } else {
            r.push_back({Pieza::Separador, std::string(1, static_cast<char>(c))});
            ++i;
        }
    }
    return r;
}

int MesPorNombre(const std::string& w) {
    // Spanish names as a Spanish login reads them (full or the first three letters).
    for (int m = 0; m < 12; ++m) {
        std::string largo = kMesesLargos[m];
        std::string corto = largo.substr(0, 3);
        // Matches the full name or its first three letters, for example "dic" or "diciembre". w
        // must already be lower case, as Piezas makes it.
        if (w == largo || w == corto) return m + 1;
    }
    // "setiembre" and "set" are also taken as September.
    if (w == "setiembre" || w == "set") return 9;
    return 0;
}

struct Hora {
    int h = 0, mi = 0, s = 0, ms = 0;
};

// hh:mm[:ss[.fff | :fff]] [AM|PM], or hhAM; from piece k to the end.
bool LeerHora(const std::vector<Pieza>& p, size_t k, Hora& hora) {
    // Only a single-space piece counts as blank; a tab inside the text is a separator of its own
    // and fails the time.
    auto blanco = [&](size_t j) { return j < p.size() && p[j].Tipo == Pieza::Separador && p[j].Texto == " "; };
    while (blanco(k)) ++k;
    if (k >= p.size()) return true;
    // A time starts with one or two digits; an empty tail is a valid zero time.
    if (p[k].Tipo != Pieza::Numero || p[k].Texto.size() > 2) return false;
    hora.h = std::stoi(p[k].Texto);
    ++k;
    bool conMinutos = false;
    if (k + 1 < p.size() && p[k].Texto == ":" && p[k + 1].Tipo == Pieza::Numero && p[k + 1].Texto.size() <= 2) {
        hora.mi = std::stoi(p[k + 1].Texto);
        k += 2;
        conMinutos = true;
        if (k + 1 < p.size() && p[k].Texto == ":" && p[k + 1].Tipo == Pieza::Numero && p[k + 1].Texto.size() <= 2) {
            hora.s = std::stoi(p[k + 1].Texto);
            k += 2;
            // Fractions after "." are read as decimals and padded on the right: ".5" is 500 ms.
            // Fractions after ":" are milliseconds, padded on the left and limited to three
            // digits: ":7" is 7 ms, ":1234" fails.
            if (k + 1 < p.size() && (p[k].Texto == "." || p[k].Texto == ":") && p[k + 1].Tipo == Pieza::Numero) {
                std::string f = p[k + 1].Texto;
                if (p[k].Texto == ":" && f.size() > 3) return false;
                if (p[k].Texto == ":") f = std::string(3 - std::min<size_t>(3, f.size()), '0') + f;  // :7 is 7 ms
                f = (f + "000").substr(0, 3);
                hora.ms = std::stoi(f);
                if (p[k + 1].Texto.size() > 3 && p[k].Texto == ".") {
                    // datetime keeps three digits; the fourth rounds.
                    if (p[k + 1].Texto[3] >= '5') ++hora.ms;
                }
                k += 2;
            }
        }
    }
    while (blanco(k)) ++k;
    if (k < p.size() && p[k].Tipo == Pieza::Palabra && (p[k].Texto == "am" || p[k].Texto == "pm")) {
        // The 12-hour clock: "12am" is 0, "12pm" is 12, and "1pm" is 13; an hour above 12 with AM
        // or PM fails.
        if (hora.h > 12) return false;
        if (p[k].Texto == "am" && hora.h == 12) hora.h = 0;
        if (p[k].Texto == "pm" && hora.h != 12) hora.h += 12;
        ++k;
    } else if (!conMinutos) {
        // A bare number with neither minutes nor AM or PM is not a time.
        return false;
    }
    while (blanco(k)) ++k;
    // Anything left after the time makes the whole text invalid.
    return k == p.size();
}

// Two-digit years up to 49 fall in 2000-2049, and 50 to 99 fall in 1950-1999.
int AnioDeDosCifras(int a) { return a < 50 ? 2000 + a : 1900 + a; }

Instante Validar(int anio, int mes, int dia, const Hora& h, FechasTsql::TipoFecha tipo) {
    // Checked against the general range 1..9999 before the narrower range of each type. February
    // 29 is accepted only in leap years.
    if (mes < 1 || mes > 12 || dia < 1 || anio < 1 || anio > 9999 || dia > DiasDelMes(anio, mes)) FueraDeRango();
    if (h.h > 23 || h.mi > 59 || h.s > 59) FueraDeRango();
    Instante i{anio, mes, dia, h.h, h.mi, h.s, h.ms};
    if (i.Milisegundo >= 1000) {
        i.Milisegundo = 999;
    }
    switch (tipo) {
        case FechasTsql::TipoFecha::DateTime:
            // datetime starts in 1753. Its rounding may move the value into the next second or
            // day.
            if (anio < 1753) FueraDeRango();
            i = FechasTsql::RedondearDateTime(i);
            break;
        case FechasTsql::TipoFecha::SmallDateTime:
            // smalldatetime spans 1900-01-01 to 2079-06-06.
            if (anio < 1900 || anio > 2079 || (anio == 2079 && (mes > 6 || (mes == 6 && dia > 6)))) FueraDeRango();
            i = FechasTsql::RedondearSmallDateTime(i);
            break;
        case FechasTsql::TipoFecha::Date:
            // date keeps the day only; the time that was read is dropped.
            i.Hora = i.Minuto = i.Segundo = i.Milisegundo = 0;
            break;
        case FechasTsql::TipoFecha::DateTime2:
            break;
    }
    return i;
}

}  // namespace

Instante FechasTsql::RedondearDateTime(Instante i) {
    // datetime counts time in 1/300 s: the last digit of the milliseconds becomes 0, 3 or 7.
    int ms = i.Milisegundo;
    // Rounds the last millisecond digit to the nearest of 0, 3, 7 and the next 10. For example 996
    // gives 997, 992 gives 993, and 999 gives 1000, which carries: 23:59:59.999 becomes
    // 00:00:00.000 of the next day.
    int ultimo = ms % 10, base = ms - ultimo;
    int r = ultimo <= 1 ? 0 : ultimo <= 4 ? 3 : ultimo <= 8 ? 7 : 10;
    ms = base + r;
    // Already on a step, so no rebuild is needed.
    if (ms == i.Milisegundo) return i;
    return DesdeDiasYMs(DiasDe(i), MsDelDia(i) - i.Milisegundo + ms);
}

Instante FechasTsql::RedondearSmallDateTime(Instante i) {
    int64_t ms = MsDelDia(i);
    int64_t minutos = (ms + 29999) / 60000;  // 29.998 s and more round up
    if (ms % 60000 < 29999) minutos = ms / 60000;
    // Rounds to whole minutes, for example 10:00:45 becomes 10:01 and 10:00:10 becomes 10:00. A
    // round-up at 23:59 carries into the next day through DesdeDiasYMs.
    return DesdeDiasYMs(DiasDe(i), minutos * 60000);
}

// Checks the year only, since month and day are already valid in every Instante built here.
bool FechasTsql::EnRangoDateTime(const Instante& i) { return i.Anio >= 1753 && i.Anio <= 9999; }

Instante FechasTsql::Leer(std::string_view texto, OrdenFecha orden, TipoFecha tipo, int estilo) {
    // The style picks the order of the parts, as CONVERT does.
    if (estilo >= 0) {
        // Styles without a date order (0, 100, 9, 109 and the rest of that first group, and the
        // time styles) keep the order they were given. Any number outside the listed ones gives
        // error 281.
        switch (estilo) {
            case 0: case 100: case 9: case 109: case 13: case 113: case 6: case 106: case 7: case 107:
            case 8: case 108: case 14: case 114: case 24:
                break;
            case 1: case 101: case 10: case 110:
                orden = OrdenFecha::MesDiaAnio;
                break;
            case 3: case 103: case 4: case 104: case 5: case 105:
                orden = OrdenFecha::DiaMesAnio;
                break;
            case 2: case 102: case 11: case 111: case 12: case 112: case 20: case 120: case 21: case 121: case 23:
            case 126: case 127:
                orden = OrdenFecha::AnioMesDia;
                break;
            default:
                throw ErrorTsql(NativoTsql::EstiloInvalido,
                                std::to_string(estilo) + " is not a valid style number when converting to datetime.");
        }
    }
    size_t a = 0, b = texto.size();
    while (a < b && (texto[a] == ' ' || texto[a] == '\t')) ++a;
    while (b > a && (texto[b - 1] == ' ' || texto[b - 1] == '\t')) --b;
    std::string_view s = texto.substr(a, b - a);
    Hora h;
    // An empty or all-blank text is 1900-01-01 at midnight.
    if (s.empty()) return Validar(1900, 1, 1, h, tipo);  // '' is 1900-01-01
    std::vector<Pieza> p = Piezas(s);
    auto num = [&](size_t k) { return k < p.size() && p[k].Tipo == Pieza::Numero; };
    auto sep = [&](size_t k, std::string_view cual = {}) {
        return k < p.size() && p[k].Tipo == Pieza::Separador && (cual.empty() || p[k].Texto == cual);
    };
    auto esFecha = [&](size_t k) { return sep(k) && (p[k].Texto == "/" || p[k].Texto == "-" || p[k].Texto == "."); };

    // yyyy-mm-ddThh:mm:ss[.fff]: ISO 8601, the same under every order.
    if (num(0) && p[0].Texto.size() == 4 && sep(1, "-") && num(2) && p[2].Texto.size() == 2 && sep(3, "-") && num(4) &&
        p[4].Texto.size() == 2 && p.size() > 5 && p[5].Tipo == Pieza::Palabra && p[5].Texto.rfind('t', 0) == 0) {
        // "T12" arrives as the word "t" followed by the number 12.
        if (p[5].Texto != "t") Invalida();
        // The time after T is required; a T with nothing after it fails.
        std::vector<Pieza> resto(p.begin() + 6, p.end());
        if (!LeerHora(resto, 0, h) || resto.empty()) Invalida();
        return Validar(std::stoi(p[0].Texto), std::stoi(p[2].Texto), std::stoi(p[4].Texto), h, tipo);
    }
    // yyyymmdd / yymmdd / yyyy, then an optional time.
    if (num(0) && (p.size() == 1 || sep(1, " ")) &&
        (p[0].Texto.size() == 8 || p[0].Texto.size() == 6 || p[0].Texto.size() == 4)) {
        if (!LeerHora(p, 1, h)) Invalida();
        const std::string& t = p[0].Texto;
        if (t.size() == 4) return Validar(std::stoi(t), 1, 1, h, tipo);
        if (t.size() == 6)
            return Validar(AnioDeDosCifras(std::stoi(t.substr(0, 2))), std::stoi(t.substr(2, 2)),
                           std::stoi(t.substr(4, 2)), h, tipo);
        return Validar(std::stoi(t.substr(0, 4)), std::stoi(t.substr(4, 2)), std::stoi(t.substr(6, 2)), h, tipo);
    }
    // Numbers with separators: the order decides, a year written first is special.
    if (num(0) && esFecha(1) && num(2) && esFecha(3) && num(4) && p[1].Texto == p[3].Texto) {
        if (!LeerHora(p, 5, h)) Invalida();
        const std::string &x = p[0].Texto, &y = p[2].Texto, &z = p[4].Texto;
        // Limits the lengths: the first number has up to 4 digits, the second up to 2, the third
        // up to 4.
        if (x.size() > 4 || y.size() > 2 || z.size() > 4) Invalida();
        int nx = std::stoi(x), ny = std::stoi(y), nz = std::stoi(z);
        // A four-digit year first is read as year-month-day, except that datetime and
        // smalldatetime under day-month order read it as year-day-month. For example "2024-03-05"
        // under DiaMesAnio into datetime is May 3rd.
        if (x.size() == 4 || x.size() == 3) {
            if (x.size() == 3 || z.size() > 2) Invalida();
            bool dm = orden == OrdenFecha::DiaMesAnio &&
                      (tipo == TipoFecha::DateTime || tipo == TipoFecha::SmallDateTime);
            return dm ? Validar(nx, nz, ny, h, tipo) : Validar(nx, ny, nz, h, tipo);
        }
        // With the year last, at most one of the two outer numbers may have four digits, and a
        // three-digit year fails.
        if (z.size() == 3 || x.size() > 2) Invalida();
        int anio = z.size() == 4 ? nz : AnioDeDosCifras(nz);
        switch (orden) {
            case OrdenFecha::DiaMesAnio: return Validar(anio, ny, nx, h, tipo);
            case OrdenFecha::MesDiaAnio: return Validar(anio, nx, ny, h, tipo);
            case OrdenFecha::AnioMesDia:
                // Under year-month-day order, a four-digit last number cannot be the day, so the
                // text is rejected.
                if (z.size() == 4) Invalida();
                return Validar(AnioDeDosCifras(nx), ny, nz, h, tipo);
        }
    }
    // A month by name: "1 Dic 2024", "Dic 1 2024", "Dic 1, 2024", "1 de diciembre de 2024".
    {
        int mes = 0;
        std::vector<std::string> numeros;
        size_t fin = p.size();
        // Collects at most one month name and two numbers, skipping the word "de" and the
        // separators space, comma, point, hyphen and slash. The scan stops at the first piece that
        // is neither, or at a number followed by ':', where the time starts.
        for (size_t k = 0; k < p.size(); ++k) {
            if (p[k].Tipo == Pieza::Palabra) {
                if (p[k].Texto == "de") continue;
                int m = MesPorNombre(p[k].Texto);
                if (m == 0 || mes != 0) {
                    fin = k;
                    break;
                }
                mes = m;
            } else if (p[k].Tipo == Pieza::Numero) {
                if (numeros.size() == 2 || (sep(k + 1, ":"))) {
                    fin = k;
                    break;
                }
                numeros.push_back(p[k].Texto);
            } else if (p[k].Texto != " " && p[k].Texto != "," && p[k].Texto != "." && p[k].Texto != "-" &&
                       p[k].Texto != "/") {
                fin = k;
                break;
            }
        }
        if (mes != 0 && numeros.size() == 2) {
            if (!LeerHora(p, fin, h)) Invalida();
            int dia, anio;
            // A four-digit first number is the year: "2024 dic 1". Otherwise the first number is
            // the day: "1 dic 2024" and "dic 1, 24".
            if (numeros[0].size() == 4) {
                anio = std::stoi(numeros[0]);
                dia = std::stoi(numeros[1]);
            } else {
                dia = std::stoi(numeros[0]);
                anio = numeros[1].size() == 4 ? std::stoi(numeros[1]) : AnioDeDosCifras(std::stoi(numeros[1]));
            }
            return Validar(anio, mes, dia, h, tipo);
        }
        // A month name without exactly two numbers is never valid, even as a time.
        if (mes != 0) Invalida();
    }
    // A time alone is that time on 1900-01-01.
    if (LeerHora(p, 0, h) && num(0)) return Validar(1900, 1, 1, h, tipo);
    Invalida();
}

// Writes the shortest of three ISO forms: date alone when the time is midnight, no fraction when
// the milliseconds are 0, otherwise three fraction digits.
std::string FechasTsql::Almacenada(const Instante& i) {
    char buf[64];
    if (i.Hora == 0 && i.Minuto == 0 && i.Segundo == 0 && i.Milisegundo == 0)
        std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", i.Anio, i.Mes, i.Dia);
    else if (i.Milisegundo == 0)
        std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", i.Anio, i.Mes, i.Dia, i.Hora, i.Minuto,
                      i.Segundo);
    else
        std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d.%03d", i.Anio, i.Mes, i.Dia, i.Hora, i.Minuto,
                      i.Segundo, i.Milisegundo);
    return buf;
}

// Reads the forms Almacenada writes, also with a T before the time. Seconds are optional, extra
// fraction digits are ignored and short ones are padded (".5" is 500 ms), and trailing spaces are
// allowed. Any other text gives nullopt instead of throwing.
std::optional<Instante> FechasTsql::DesdeAlmacenada(std::string_view s) {
    auto digitos = [&](size_t desde, size_t n, int& v) {
        if (desde + n > s.size()) return false;
        v = 0;
        for (size_t k = desde; k < desde + n; ++k) {
            if (s[k] < '0' || s[k] > '9') return false;
            v = v * 10 + (s[k] - '0');
        }
        return true;
    };
    Instante i;
    if (!digitos(0, 4, i.Anio) || s.size() < 10 || s[4] != '-' || !digitos(5, 2, i.Mes) || s[7] != '-' ||
        !digitos(8, 2, i.Dia))
        return std::nullopt;
    if (i.Mes < 1 || i.Mes > 12 || i.Dia < 1 || i.Dia > DiasDelMes(i.Anio, i.Mes)) return std::nullopt;
    if (s.size() == 10) return i;
    if (s[10] != ' ' && s[10] != 'T') return std::nullopt;
    if (!digitos(11, 2, i.Hora) || s.size() < 16 || s[13] != ':' || !digitos(14, 2, i.Minuto)) return std::nullopt;
    size_t k = 16;
    if (k < s.size() && s[k] == ':') {
        if (!digitos(17, 2, i.Segundo)) return std::nullopt;
        k = 19;
        if (k < s.size() && s[k] == '.') {
            ++k;
            int ms = 0, n = 0;
            while (k < s.size() && s[k] >= '0' && s[k] <= '9') {
                if (n < 3) ms = ms * 10 + (s[k] - '0');
                ++n;
                ++k;
            }
            while (n > 0 && n < 3) {
                ms *= 10;
                ++n;
            }
            i.Milisegundo = ms;
        }
    }
    while (k < s.size() && s[k] == ' ') ++k;
    if (k != s.size() || i.Hora > 23 || i.Minuto > 59 || i.Segundo > 59) return std::nullopt;
    return i;
}

std::optional<std::string> FechasTsql::Formatear(const Instante& i, int estilo) {
    char b[80];
    // yy keeps the last two digits: 2005 prints as "05".
    int yy = i.Anio % 100;
    // The 12-hour form: hour 0 prints as 12 AM, hour 13 as 1 PM.
    int h12 = i.Hora % 12 == 0 ? 12 : i.Hora % 12;
    const char* ampm = i.Hora < 12 ? "AM" : "PM";
    const char* mes = kMesesCortos[i.Mes - 1];
    switch (estilo) {
        case 0: case 100:
            // The day and hour are padded with spaces, not zeros, as in "Mar  5 2024  9:07AM".
            std::snprintf(b, sizeof b, "%s %2d %04d %2d:%02d%s", mes, i.Dia, i.Anio, h12, i.Minuto, ampm);
            break;
        case 9: case 109:
            std::snprintf(b, sizeof b, "%s %2d %04d %2d:%02d:%02d:%03d%s", mes, i.Dia, i.Anio, h12, i.Minuto, i.Segundo,
                          i.Milisegundo, ampm);
            break;
        case 1: std::snprintf(b, sizeof b, "%02d/%02d/%02d", i.Mes, i.Dia, yy); break;
        case 101: std::snprintf(b, sizeof b, "%02d/%02d/%04d", i.Mes, i.Dia, i.Anio); break;
        case 2: std::snprintf(b, sizeof b, "%02d.%02d.%02d", yy, i.Mes, i.Dia); break;
        case 102: std::snprintf(b, sizeof b, "%04d.%02d.%02d", i.Anio, i.Mes, i.Dia); break;
        case 3: std::snprintf(b, sizeof b, "%02d/%02d/%02d", i.Dia, i.Mes, yy); break;
        case 103: std::snprintf(b, sizeof b, "%02d/%02d/%04d", i.Dia, i.Mes, i.Anio); break;
        case 4: std::snprintf(b, sizeof b, "%02d.%02d.%02d", i.Dia, i.Mes, yy); break;
        case 104: std::snprintf(b, sizeof b, "%02d.%02d.%04d", i.Dia, i.Mes, i.Anio); break;
        case 5: std::snprintf(b, sizeof b, "%02d-%02d-%02d", i.Dia, i.Mes, yy); break;
        case 105: std::snprintf(b, sizeof b, "%02d-%02d-%04d", i.Dia, i.Mes, i.Anio); break;
        case 6: std::snprintf(b, sizeof b, "%02d %s %02d", i.Dia, mes, yy); break;
        case 106: std::snprintf(b, sizeof b, "%02d %s %04d", i.Dia, mes, i.Anio); break;
        case 7: std::snprintf(b, sizeof b, "%s %02d, %02d", mes, i.Dia, yy); break;
        case 107: std::snprintf(b, sizeof b, "%s %02d, %04d", mes, i.Dia, i.Anio); break;
        case 8: case 108: case 24: std::snprintf(b, sizeof b, "%02d:%02d:%02d", i.Hora, i.Minuto, i.Segundo); break;
        case 10: std::snprintf(b, sizeof b, "%02d-%02d-%02d", i.Mes, i.Dia, yy); break;
        case 110: std::snprintf(b, sizeof b, "%02d-%02d-%04d", i.Mes, i.Dia, i.Anio); break;
        case 11: std::snprintf(b, sizeof b, "%02d/%02d/%02d", yy, i.Mes, i.Dia); break;
        case 111: std::snprintf(b, sizeof b, "%04d/%02d/%02d", i.Anio, i.Mes, i.Dia); break;
        case 12: std::snprintf(b, sizeof b, "%02d%02d%02d", yy, i.Mes, i.Dia); break;
        case 112: std::snprintf(b, sizeof b, "%04d%02d%02d", i.Anio, i.Mes, i.Dia); break;
        case 13: case 113:
            std::snprintf(b, sizeof b, "%02d %s %04d %02d:%02d:%02d:%03d", i.Dia, mes, i.Anio, i.Hora, i.Minuto,
                          i.Segundo, i.Milisegundo);
            break;
        case 14: case 114:
            std::snprintf(b, sizeof b, "%02d:%02d:%02d:%03d", i.Hora, i.Minuto, i.Segundo, i.Milisegundo);
            break;
        case 20: case 120:
            std::snprintf(b, sizeof b, "%04d-%02d-%02d %02d:%02d:%02d", i.Anio, i.Mes, i.Dia, i.Hora, i.Minuto,
                          i.Segundo);
            break;
        case 21: case 121: case 25:
            std::snprintf(b, sizeof b, "%04d-%02d-%02d %02d:%02d:%02d.%03d", i.Anio, i.Mes, i.Dia, i.Hora, i.Minuto,
                          i.Segundo, i.Milisegundo);
            break;
        case 23: std::snprintf(b, sizeof b, "%04d-%02d-%02d", i.Anio, i.Mes, i.Dia); break;
        // ISO 8601 prints no fraction when the milliseconds are 0.
        case 126: case 127:
            if (i.Milisegundo)
                std::snprintf(b, sizeof b, "%04d-%02d-%02dT%02d:%02d:%02d.%03d", i.Anio, i.Mes, i.Dia, i.Hora, i.Minuto,
                              i.Segundo, i.Milisegundo);
            else
                std::snprintf(b, sizeof b, "%04d-%02d-%02dT%02d:%02d:%02d", i.Anio, i.Mes, i.Dia, i.Hora, i.Minuto,
                              i.Segundo);
            break;
        default:
            // An unknown style gives nullopt; the caller decides the error.
            return std::nullopt;
    }
    return std::string(b);
}

Instante FechasTsql::Sumar(const Instante& i, std::string_view parte, int64_t n) {
    Instante r = i;
    auto desborda = [] {
        // Error 517: the result left datetime's range.
        throw ErrorTsql(517, "Adding a value to a 'datetime' column caused an overflow.");
    };
    if (parte == "year" || parte == "quarter" || parte == "month") {
        int64_t meses = parte == "year" ? n * 12 : parte == "quarter" ? n * 3 : n;
        // Counts months from year 0, so carries and borrows across years come from one division.
        // For example 2024-01-31 plus 1 month is month total 2024*12+1, that is February 2024, and
        // the day is clamped to 29.
        int64_t total = int64_t{i.Anio} * 12 + (i.Mes - 1) + meses;
        if (total < 0 || total / 12 > 9999) desborda();
        r.Anio = static_cast<int>(total / 12);
        r.Mes = static_cast<int>(total % 12) + 1;
        r.Dia = std::min(i.Dia, DiasDelMes(r.Anio, r.Mes));
    } else {
        int64_t ms;
        if (parte == "day" || parte == "dayofyear" || parte == "weekday") ms = n * 86400000;
        else if (parte == "week") ms = n * 7 * 86400000;
        else if (parte == "hour") ms = n * 3600000;
        else if (parte == "minute") ms = n * 60000;
        else if (parte == "second") ms = n * 1000;
        else if (parte == "millisecond") ms = n;
        else throw ErrorTsql::NoAdmitido("The date part " + std::string(parte));
        if (std::llabs(n) > int64_t{4000000000000}) desborda();
        // All time-based parts add a fixed number of milliseconds, so "day" adds 24 hours and
        // keeps the time of day.
        r = DesdeDiasYMs(DiasDe(i), MsDelDia(i) + ms);
    }
    if (!EnRangoDateTime(r)) desborda();
    // The result is rounded as datetime, to 0, 3 or 7 in the last millisecond digit.
    return RedondearDateTime(r);
}

int64_t FechasTsql::Diferencia(std::string_view parte, const Instante& a, const Instante& b) {
    auto trimestre = [](const Instante& x) { return int64_t{x.Anio} * 4 + (x.Mes - 1) / 3; };
    // Counts boundaries crossed, not time elapsed: 2023-12-31 to 2024-01-01 is 1 year.
    if (parte == "year") return int64_t{b.Anio} - a.Anio;
    if (parte == "quarter") return trimestre(b) - trimestre(a);
    if (parte == "month") return (int64_t{b.Anio} * 12 + b.Mes) - (int64_t{a.Anio} * 12 + a.Mes);
    if (parte == "day" || parte == "dayofyear" || parte == "weekday") return DiasDe(b) - DiasDe(a);
    if (parte == "week") {
        // Sundays crossed: 1970-01-04 was a Sunday.
        auto semana = [](int64_t dias) {
            // Day 3 is a Sunday, so this floors (dias-3)/7 and each week runs Sunday to Saturday,
            // whatever DATEFIRST is.
            int64_t d = dias - 3;
            return d >= 0 ? d / 7 : (d - 6) / 7;
        };
        return semana(DiasDe(b)) - semana(DiasDe(a));
    }
    int64_t msA = DiasDe(a) * 86400000 + MsDelDia(a), msB = DiasDe(b) * 86400000 + MsDelDia(b);
    // Floors instead of truncating so that instants before 1970 count boundaries the same way: -1
    // ms is unit -1, not 0.
    auto unidades = [](int64_t ms, int64_t u) { return ms >= 0 ? ms / u : (ms - u + 1) / u; };
    if (parte == "hour") return unidades(msB, 3600000) - unidades(msA, 3600000);
    if (parte == "minute") return unidades(msB, 60000) - unidades(msA, 60000);
    if (parte == "second") return unidades(msB, 1000) - unidades(msA, 1000);
    if (parte == "millisecond") {
        int64_t d = msB - msA;
        // The millisecond difference must fit in int32, about 24.8 days, or error 535 is raised.
        if (d > INT32_MAX || d < INT32_MIN)
            throw ErrorTsql(535, "The datediff function resulted in an overflow. The number of dateparts separating "
                                 "two date/time instances is too large.");
        return d;
    }
    throw ErrorTsql::NoAdmitido("The date part " + std::string(parte));
}

int FechasTsql::Parte(std::string_view parte, const Instante& i, int primerDia) {
    // Day of the week with Monday 1 ... Sunday 7 (1970-01-01 was a Thursday).
    auto diaSemana = [](int64_t dias) {
        // Day 0 is a Thursday: (0+3)%7+1 = 4. Negative days are moved into 1..7 by the correction
        // below.
        int64_t d = (dias + 3) % 7;
        if (d < 0) d += 7;
        return static_cast<int>(d) + 1;
    };
    if (parte == "year") return i.Anio;
    if (parte == "quarter") return (i.Mes - 1) / 3 + 1;
    if (parte == "month") return i.Mes;
    if (parte == "day") return i.Dia;
    if (parte == "dayofyear") return static_cast<int>(DiasDe(i) - DiasCiviles(i.Anio, 1, 1)) + 1;
    // primerDia is DATEFIRST, 1 to 7 with Monday 1. With primerDia 7, Sunday gives (7-7+7)%7+1 =
    // 1.
    if (parte == "weekday") return (diaSemana(DiasDe(i)) - primerDia + 7) % 7 + 1;
    if (parte == "week") {
        // Week 1 holds January 1st; weeks begin on DATEFIRST.
        int64_t enero = DiasCiviles(i.Anio, 1, 1);
        int desplazamiento = (diaSemana(enero) - primerDia + 7) % 7;
        // The offset moves January 1st back to the start of its week, so days in that first week
        // give 1. For example, when January 1st falls on the last day of a DATEFIRST week, January
        // 2nd is already week 2.
        return static_cast<int>((DiasDe(i) - enero + desplazamiento) / 7) + 1;
    }
    if (parte == "hour") return i.Hora;
    if (parte == "minute") return i.Minuto;
    if (parte == "second") return i.Segundo;
    if (parte == "millisecond") return i.Milisegundo;
    throw ErrorTsql::NoAdmitido("The date part " + std::string(parte));
}

double FechasTsql::ADias(const Instante& i) {
    // Days since 1900-01-01 as datetime counts them, with the time as a fraction: 1900-01-02 12:00
    // gives 1.5.
    return static_cast<double>(DiasDe(i) - DiasCiviles(1900, 1, 1)) + static_cast<double>(MsDelDia(i)) / 86400000.0;
}

Instante FechasTsql::DesdeDias(double dias) {
    // datetime spans 1753-01-01 (-53690) to 9999-12-31 (2958463); anything far
    // beyond must fail here, before it reaches whole-number arithmetic.
    if (!(dias > -60000.0 && dias < 3000000.0))
        throw ErrorTsql(NativoTsql::Desbordamiento, "Arithmetic overflow error converting expression to data type datetime.");
    // floor keeps negative values correct: -0.25 gives the day -1 plus 0.75 of a day, that is
    // 1899-12-31 18:00.
    double entero = std::floor(dias);
    // The fraction is rounded to whole milliseconds; a fraction that rounds up to 86400000 is
    // carried into the next day by DesdeDiasYMs.
    auto ms = static_cast<int64_t>(std::llround((dias - entero) * 86400000.0));
    Instante r = DesdeDiasYMs(DiasCiviles(1900, 1, 1) + static_cast<int64_t>(entero), ms);
    if (!EnRangoDateTime(r))
        throw ErrorTsql(NativoTsql::Desbordamiento, "Arithmetic overflow error converting expression to data type datetime.");
    return RedondearDateTime(r);
}

Instante FechasTsql::Ahora() {
    auto ahora = std::chrono::system_clock::now();
    std::time_t t = std::chrono::system_clock::to_time_t(ahora);
    std::tm tm{};
    // localtime_r gives local wall-clock time, down to the second only.
    localtime_r(&t, &tm);
    // The milliseconds come from the same clock reading as the seconds, so they stay in step.
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(ahora.time_since_epoch()).count() % 1000;
    Instante i{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<int>(ms)};
    return RedondearDateTime(i);
}

}  // namespace holdara::tsql
