#pragma once
// Conversions between field values as ADO makes them when a value is assigned to
// a field of another type, and the text forms the embedded engine stores.

#include <optional>
#include <string>
#include <string_view>

#include "comun/Valor.h"

namespace holdara {

class ConversionValor {
public:
    // The value as a field of ADO type `tipoAdo` holds it. Vacio becomes Nulo.
    // Throws ErrorEjecucion (CodigoAdo::TipoIncorrecto) when the value has no
    // such form ("abc" for a number); the text names the field, not the value.
    static Valor ATipo(const Valor& valor, int tipoAdo, std::string_view campo = {});

    // "yyyy-mm-dd[ hh:mm:ss]" (ISO, also with "T" and fractions), "yyyymmdd",
    // "dd/mm/yyyy[ hh:mm[:ss]]" (the suite's own text form).
    static std::optional<FechaHora> FechaDesdeTexto(std::string_view texto);
    // How dates are stored as text: "yyyy-mm-dd" at midnight, else "yyyy-mm-dd hh:mm:ss",
    // so that text comparison orders them and a date literal equals a midnight value.
    static std::string FechaATexto(const FechaHora& fecha);
    // "-12.5", "12,5" (a decimal comma when there is no point), at most 4 decimals
    // kept (rounded half away from zero beyond). Blanks around are allowed.
    static std::optional<Moneda> MonedaDesdeTexto(std::string_view texto);
    static std::optional<int64_t> EnteroDesdeTexto(std::string_view texto);
    static std::optional<double> DobleDesdeTexto(std::string_view texto);
    // Money from a binary double, rounded to the nearest ten-thousandth.
    static Moneda MonedaDesdeDoble(double d);

    // Whether the ADO type holds text of a declared length (char, varchar, nchar, nvarchar).
    static bool EsTextoConLongitud(int tipoAdo);
    // Characters of a UTF-8 text (code points), as SQL Server counts a varchar.
    static size_t Caracteres(std::string_view texto);
};

}  // namespace holdara
