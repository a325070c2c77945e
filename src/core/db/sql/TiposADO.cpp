/*
 * Classifies a type code by matching it against fixed code lists. Codigo first turns the value
 * into a number, and a value it cannot read as one matches no list, so every classifier returns
 * false for it.
 */
#include "db/sql/TiposADO.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <span>

#include "db/sql/TextoSinCaso.h"

namespace holdara {

namespace {

// The value as a number, when it is one or is numeric text.
std::optional<double> Codigo(const Valor& v) {
    if (auto* n = std::get_if<int64_t>(&v)) return static_cast<double>(*n);
    if (auto* d = std::get_if<double>(&v)) return *d;
    // Money is held in ten-thousandths, so 70000 gives 7.0.
    if (auto* m = std::get_if<Moneda>(&v)) return static_cast<double>(m->Diezmilesimos()) / 10000.0;
    if (auto* s = std::get_if<std::string>(&v)) {
        const std::string t(textosql::QuitarBlancos(*s));
        if (t.empty()) return std::nullopt;
        // Digits, an optional sign and one decimal point; no hexadecimal,
        // exponent, infinity or NaN forms.
        const size_t inicio = (t[0] == '-' || t[0] == '+') ? 1 : 0;
        // Rejected: a lone sign, text without any digit such as ".", a second point, or any other
        // character. So "0x7" fails, while " 7 " and "7.0" both give 7.
        if (inicio == t.size() || t.find_first_not_of("0123456789.", inicio) != std::string::npos ||
            std::count(t.begin(), t.end(), '.') > 1 || t.find_first_of("0123456789") == std::string::npos)
            return std::nullopt;
        return std::strtod(t.c_str(), nullptr);
    }
    return std::nullopt;
}

bool EsUnoDe(const Valor& v, std::span<const int> codigos) {
    const auto c = Codigo(v);
    if (!c) return false;
    // The comparison is exact, so 7.5 matches no code.
    return std::any_of(codigos.begin(), codigos.end(), [&](int k) { return *c == k; });
}

constexpr int kFechas[] = {7, 133, 137, 134, 135, 64};
constexpr int kTextos[] = {8, 201, 203, 200, 202, 130, 129};
constexpr int kNumeros[] = {20, 14, 5, 3, 131, 4, 2, 16, 21, 19, 18, 17};
constexpr int kMoneda[] = {6};
constexpr int kLogico[] = {11};

}  // namespace

bool adodate(const Valor& Qtype) { return EsUnoDe(Qtype, kFechas); }
bool ADOText(const Valor& Qtype) { return EsUnoDe(Qtype, kTextos); }
bool ADONumeric(const Valor& Qtype) { return EsUnoDe(Qtype, kNumeros); }
bool ADOCurrency(const Valor& Qtype) { return EsUnoDe(Qtype, kMoneda); }
bool ADOBoolean(const Valor& Qtype) { return EsUnoDe(Qtype, kLogico); }
std::string ADOComilla(const Valor& Qtype) { return adodate(Qtype) || ADOText(Qtype) ? "'" : ""; }

}  // namespace holdara
