#pragma once
// A field or argument value as the suite's Variant: empty, null, or a typed value.

#include <cstdint>
#include <string>
#include <variant>

#include "comun/Moneda.h"

namespace holdara {

struct Vacio { friend bool operator==(Vacio, Vacio) { return true; } };   // never assigned
struct Nulo { friend bool operator==(Nulo, Nulo) { return true; } };      // SQL NULL

struct FechaHora {
    int Anio = 1899, Mes = 12, Dia = 30, Hora = 0, Minuto = 0, Segundo = 0;
    friend bool operator==(const FechaHora&, const FechaHora&) = default;
};

using Valor = std::variant<Vacio, Nulo, bool, int64_t, double, Moneda, FechaHora, std::string>;

inline bool EsNulo(const Valor& v) { return std::holds_alternative<Nulo>(v); }
inline bool EsVacio(const Valor& v) { return std::holds_alternative<Vacio>(v); }

// Text of a value as VB's CStr would give it (null and empty give empty text;
// booleans "Verdadero"/"Falso" are not used by the suite: they give "True"/"False";
// dates "dd/mm/yyyy hh:mm:ss", the time part left out at midnight).
std::string ValorATexto(const Valor& v);

}  // namespace holdara
