/*
 * Counts words and reads money amounts in text for the SQL text rules. ContarPalabras walks the
 * text once and counts where runs of non-separators start. TextoANumero splits off the sign, the
 * integer part and the fraction, then builds an exact count of ten-thousandths and rounds it half
 * to even.
 */
#include "db/sql/ApoyoUtilidades.h"

#include <cstdint>
#include <string>

#include "db/sql/TextoSinCaso.h"

namespace holdara::textosql {

namespace {
// Only these four characters separate words, so any other whitespace counts as part of a word.
bool EsSeparador(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
}  // namespace

size_t ContarPalabras(std::string_view texto) {
    size_t palabras = 0;
    bool dentro = false;
    for (char c : texto) {
        if (EsSeparador(c)) {
            dentro = false;
        } else if (!dentro) {
            dentro = true;
            // A word is counted where it starts, so "  a  b " gives 2 and an empty or all-blank
            // text gives 0.
            ++palabras;
        }
    }
    return palabras;
}

Moneda TextoANumero(std::string_view texto) {
    std::string_view t = QuitarBlancos(texto);
    bool negativo = false;
    if (!t.empty() && (t[0] == '-' || t[0] == '+')) {
        negativo = t[0] == '-';
        t.remove_prefix(1);
    }
    const size_t coma = t.rfind(','), punto = t.rfind('.');
    size_t decimal = std::string_view::npos;
    char miles = 0;
    if (coma != std::string_view::npos && punto != std::string_view::npos) {
        // With both marks, the later one is the decimal point: "1.234,5" skips the dots in the
        // integer part and gives 1234.5. With only one mark, it is always the decimal point, so
        // "1,234" is 1.234.
        decimal = coma > punto ? coma : punto;
        miles = coma > punto ? '.' : ',';
    } else if (coma != std::string_view::npos) {
        decimal = coma;
    } else {
        decimal = punto;
    }
    const std::string_view entera = decimal == std::string_view::npos ? t : t.substr(0, decimal);
    const std::string_view fraccion = decimal == std::string_view::npos ? std::string_view{} : t.substr(decimal + 1);

    constexpr uint64_t limite = static_cast<uint64_t>(INT64_MAX);
    uint64_t unidades = 0;
    bool hayDigitos = false;
    for (char c : entera) {
        if (c == miles && miles != 0) continue;
        if (c < '0' || c > '9') return Moneda{};
        hayDigitos = true;
        // Stops a long integer part before the scaled sum can leave the unsigned range; the check
        // on total below catches anything that still exceeds INT64_MAX.
        if (unidades > (limite / 10 - 9) / 10000) return Moneda{};
        unidades = unidades * 10 + static_cast<uint64_t>(c - '0');
    }
    // Four decimals kept, the rest decides the rounding.
    uint64_t diezmilesimos = 0;
    int resto = -1;           // fifth decimal, -1 when absent
    bool masAllaDelResto = false;
    for (size_t i = 0; i < fraccion.size(); ++i) {
        char c = fraccion[i];
        if (c < '0' || c > '9') return Moneda{};
        hayDigitos = true;
        if (i < 4) diezmilesimos = diezmilesimos * 10 + static_cast<uint64_t>(c - '0');
        else if (i == 4) resto = c - '0';
        else if (c != '0') masAllaDelResto = true;
    }
    if (!hayDigitos) return Moneda{};
    for (size_t i = fraccion.size(); i < 4; ++i) diezmilesimos *= 10;
    uint64_t total = unidades * 10000 + diezmilesimos;
    // Half to even at the fifth decimal: "1.23455" gives 12345, which is odd, so 12346; "1.23445"
    // stays 12344; "1.234451" rounds up because of its later nonzero digit.
    if (resto > 5 || (resto == 5 && (masAllaDelResto || total % 2 != 0))) ++total;
    if (total > limite) return Moneda{};
    const int64_t valor = static_cast<int64_t>(total);
    return Moneda::DesdeDiezmilesimos(negativo ? -valor : valor);
}

}  // namespace holdara::textosql
