#include "db/sql/ValorSQL.h"

#include <cmath>
#include <cstdint>

#include "comun/ErrorRegistro.h"
#include "util/Utilidades.h"

namespace holdara {

namespace {

// Beyond the money range, as the library's reading of numbers.
[[noreturn]] void Desbordamiento() { throw ErrorEjecucion(CodigoError::Desbordamiento, "Desbordamiento"); }

// The suite's regional settings write the decimal comma: "1234,5" and
// "1.234,5" are 1234.5. When both separators occur the last one is the
// decimal one; the text then goes to the library's reading of numbers.
std::string SeparadorDecimalAPunto(const std::string& texto) {
    const size_t coma = texto.rfind(',');
    if (coma == std::string::npos) return texto;
    const size_t punto = texto.rfind('.');
    const char miles = punto != std::string::npos && punto > coma ? ',' : '.';
    std::string r;
    r.reserve(texto.size());
    for (char c : texto) {
        if (c == miles) continue;
        r += c == ',' ? '.' : c;
    }
    return r;
}

// A number already held as one is converted directly; text goes through the
// utility library's reading of numbers.
Moneda ANumero(const Valor& v) {
    if (auto* m = std::get_if<Moneda>(&v)) return *m;
    if (auto* n = std::get_if<int64_t>(&v)) {
        constexpr int64_t limite = INT64_MAX / 10000;
        if (*n > limite || *n < -limite) Desbordamiento();
        return Moneda::DesdeEntero(*n);
    }
    if (auto* d = std::get_if<double>(&v)) {
        const double diezmilesimos = std::nearbyint(*d * 10000.0);
        if (!(std::fabs(diezmilesimos) < 9.2e18)) Desbordamiento();
        return Moneda::DesdeDiezmilesimos(static_cast<int64_t>(diezmilesimos));
    }
    if (auto* b = std::get_if<bool>(&v)) return Moneda::DesdeEntero(*b ? -1 : 0);
    return Utilidades::TextoANumero(SeparadorDecimalAPunto(ValorATexto(v)));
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

std::string LiteralSQL(std::string_view texto) {
    std::string r;
    r.reserve(texto.size() + 2);
    r += '\'';
    for (char c : texto) {
        if (c == '\'') r += '\'';
        r += c;
    }
    r += '\'';
    return r;
}

}  // namespace holdara
