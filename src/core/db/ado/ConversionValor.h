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
    // kept (rounded half away from zero beyond). Blanks around are allowed. The
    // whole range of money, -922337203685477.5808 to 922337203685477.5807, is read
    // digit by digit; beyond it, or not a number, nothing.
    static std::optional<Moneda> MonedaDesdeTexto(std::string_view texto);
    // Whether a decimal text is a number at all (digits, one point, a sign).
    static bool EsTextoDecimal(std::string_view texto);
    static std::optional<int64_t> EnteroDesdeTexto(std::string_view texto);
    static std::optional<double> DobleDesdeTexto(std::string_view texto);
    // Money from a binary double: its exact value rounded to the nearest
    // ten-thousandth (half away from zero); nothing when it lies beyond money's range.
    static std::optional<Moneda> MonedaDesdeDoble(double d);
    // A decimal text as a double only when the double gives back the same number
    // (its shortest form has the same digits); nothing when digits would be lost.
    static std::optional<double> DobleExacto(std::string_view texto);
    // A decimal that an engine handed over as text, kept exact as the ODBC engine
    // keeps it: a double when the double gives every digit back, else money when
    // no digit is lost, else the text. An exponent ("1.0e+15") gives the double.
    static Valor DecimalDesdeTexto(std::string_view texto);
    // The shortest text of a double that 15 significant digits (how SQLite
    // writes a double into a text column) do not give back; nothing otherwise.
    static std::optional<std::string> TextoDeDobleLargo(double d);
    // Money as a double, for an engine that keeps numbers as doubles (SQLite).
    // A value the double cannot give back digit for digit is refused (ErrorMotor),
    // never rounded.
    static double DobleDeMoneda(Moneda m);
    // The refusal of a number that the storage at hand (doubles) cannot keep.
    [[noreturn]] static void MasCifrasQueUnDoble(const std::string& texto);
    // What SQL Server raises for a value beyond money's range (8115, through
    // ADO as a command error).
    [[noreturn]] static void DesbordamientoMoneda();

    // Whether the ADO type holds text of a declared length (char, varchar, nchar, nvarchar).
    static bool EsTextoConLongitud(int tipoAdo);
    // Characters of a UTF-8 text (code points), as SQL Server counts a varchar.
    static size_t Caracteres(std::string_view texto);
};

}  // namespace holdara
