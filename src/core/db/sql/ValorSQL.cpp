#include "db/sql/ValorSQL.h"

#include <cmath>
#include <cstdint>

#include "db/sql/ApoyoUtilidades.h"

namespace holdara {

namespace {

// A number already held as one is converted directly; text goes through the
// utility library's reading of numbers.
Moneda ANumero(const Valor& v) {
    if (auto* m = std::get_if<Moneda>(&v)) return *m;
    if (auto* n = std::get_if<int64_t>(&v)) {
        constexpr int64_t limite = INT64_MAX / 10000;
        if (*n > limite || *n < -limite) return Moneda{};
        return Moneda::DesdeEntero(*n);
    }
    if (auto* d = std::get_if<double>(&v)) {
        const double diezmilesimos = std::nearbyint(*d * 10000.0);
        // Outside the money range (or not a number) the conversion gives 0.
        if (!(std::fabs(diezmilesimos) < 9.2e18)) return Moneda{};
        return Moneda::DesdeDiezmilesimos(static_cast<int64_t>(diezmilesimos));
    }
    if (auto* b = std::get_if<bool>(&v)) return Moneda::DesdeEntero(*b ? -1 : 0);
    return textosql::TextoANumero(ValorATexto(v));
}

std::string DoblarComillas(const std::string& texto) {
    std::string r;
    r.reserve(texto.size());
    for (char c : texto) {
        r += c;
        if (c == '\'') r += '\'';
    }
    return r;
}

}  // namespace

std::string SQLValue(const Valor& valor, std::string_view Tipo) {
    if (Tipo == "@") return EsNulo(valor) ? "0" : ANumero(valor).ATexto();
    if (EsNulo(valor)) return "NULL";
    if (Tipo == "'") return "'" + DoblarComillas(ValorATexto(valor)) + "'";
    return ValorATexto(valor);
}

}  // namespace holdara
