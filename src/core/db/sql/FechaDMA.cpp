/*
 * Parses dates written by hand, day first or year first, into a FechaHora, and prints one back as
 * DD/MM/YYYY. InterpretarFechaDMA reads three digit runs with LeerNumero, picks the order from how
 * many digits the first run has, and leaves the range and calendar checks to Validar.
 */
#include "db/sql/FechaDMA.h"

#include <cstdio>
#include <string>

namespace holdara {

namespace {

// Reads 1 to maxDigitos digits at pos; the count read goes to digitos.
bool LeerNumero(std::string_view t, size_t& pos, size_t maxDigitos, int& valor, size_t& digitos) {
    valor = 0;
    digitos = 0;
    while (pos < t.size() && t[pos] >= '0' && t[pos] <= '9' && digitos < maxDigitos) {
        valor = valor * 10 + (t[pos] - '0');
        ++pos;
        ++digitos;
    }
    // Fails when the run is longer than maxDigitos, because the next character is still a digit:
    // "12345" read with a maximum of 4 gives false.
    return digitos > 0 && (pos == t.size() || t[pos] < '0' || t[pos] > '9');
}

bool Bisiesto(int anio) { return (anio % 4 == 0 && anio % 100 != 0) || anio % 400 == 0; }

int DiasDelMes(int anio, int mes) {
    static constexpr int dias[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return mes == 2 && Bisiesto(anio) ? 29 : dias[mes - 1];
}

std::optional<FechaHora> Validar(int anio, int mes, int dia) {
    // The month is checked before DiasDelMes indexes its table, so the month is always 1 to 12
    // there.
    if (anio < 100 || anio > 9999 || mes < 1 || mes > 12 || dia < 1 || dia > DiasDelMes(anio, mes))
        return std::nullopt;
    FechaHora f;
    f.Anio = anio;
    f.Mes = mes;
    f.Dia = dia;
    return f;
}

}  // namespace

std::optional<FechaHora> InterpretarFechaDMA(std::string_view t) {
    size_t pos = 0, digitos = 0;
    int primero = 0, segundo = 0, tercero = 0;
    if (!LeerNumero(t, pos, 4, primero, digitos) || pos >= t.size()) return std::nullopt;
    const size_t digitosPrimero = digitos;
    const char separador = t[pos++];
    if (separador != '/' && separador != '-' && separador != '.') return std::nullopt;
    if (!LeerNumero(t, pos, 2, segundo, digitos) || pos >= t.size() || t[pos++] != separador)
        return std::nullopt;

    if (digitosPrimero == 4) {  // year first
        // The "." separator is accepted only in day-first dates, so "2024.03.05" gives no value.
        if (separador == '.') return std::nullopt;
        if (!LeerNumero(t, pos, 2, tercero, digitos) || pos != t.size()) return std::nullopt;
        return Validar(primero, segundo, tercero);
    }
    if (digitosPrimero > 2) return std::nullopt;
    if (!LeerNumero(t, pos, 4, tercero, digitos) || pos != t.size()) return std::nullopt;
    // Example: "5.3.24" reads day 5, month 3 and a two-digit year 24, which becomes 2024; a
    // three-digit year is refused.
    if (digitos == 2) tercero += tercero < 30 ? 2000 : 1900;
    else if (digitos != 4) return std::nullopt;
    return Validar(tercero, segundo, primero);
}

std::string FechaDDMMYYYY(const FechaHora& f) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d/%02d/%04d", f.Dia, f.Mes, f.Anio);
    return buf;
}

}  // namespace holdara
