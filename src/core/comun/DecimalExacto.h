#pragma once
// An exact decimal number of up to 38 digits, as SQL Server's decimal, numeric
// and money hold them: a whole count of units of 10^-escala. Arithmetic works
// out the exact result first and only then rounds (or truncates) it to the
// scale asked for; nothing passes through binary floating point.

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "comun/Moneda.h"

namespace holdara {

class DecimalExacto {
public:
    static constexpr int kMaximoDigitos = 38;

    // How a result with more decimals than its scale is cut: half away from zero
    // (conversions, + - *) or toward zero (decimal and money division, AVG).
    enum class Redondeo { Redondear, Truncar };

    DecimalExacto() = default;
    static DecimalExacto DesdeEntero(int64_t n);
    static DecimalExacto DesdeMoneda(Moneda m);
    // "[+-]digits[.digits]", blanks around allowed; nothing when the text is no
    // such number or needs more than 38 digits (trailing zeros after the point
    // are dropped first).
    static std::optional<DecimalExacto> DesdeTexto(std::string_view texto);
    // The decimal a double shows in its shortest exact form (0.3 is 0.3, not
    // 0.299999...): how older files and bound parameters keep a value.
    static std::optional<DecimalExacto> DesdeDoble(double d);

    int Escala() const { return escala_; }
    bool EsCero() const { return unidades_ == 0; }
    bool Negativo() const { return unidades_ < 0; }
    // Digits before the point (0 for |x| < 1).
    int DigitosEnteros() const;

    // The value with exactly Escala() decimals: "-12.50", "0.0001", "7".
    std::string ATexto() const;
    // The double nearest to the value.
    double ADoble() const;
    // Whether a double gives this value back exactly (its shortest form is this number).
    bool CabeEnDoble() const;
    // The value when it is whole and fits in 64 bits.
    std::optional<int64_t> AEntero() const;

    // The value at `escala` decimals; nothing when it then needs more than 38 digits.
    std::optional<DecimalExacto> AEscala(int escala, Redondeo r = Redondeo::Redondear) const;
    // The value as decimal(precision, escala): nothing on overflow.
    std::optional<DecimalExacto> Ajustar(int precision, int escala, Redondeo r = Redondeo::Redondear) const;
    // The value as money (four decimals, rounded): nothing beyond money's range.
    std::optional<Moneda> AMoneda() const;

    // a op b (one of + - * / %; % keeps the dividend's sign) worked out exactly, then given as decimal(precision,
    // escala) cut by `r`. Nothing when the result does not fit; dividing by zero
    // is the caller's to refuse first.
    static std::optional<DecimalExacto> Operar(char op, const DecimalExacto& a, const DecimalExacto& b, int precision,
                                               int escala, Redondeo r);

    // |x|, at its scale.
    DecimalExacto Absoluto() const;
    // The largest whole number not above the value / the smallest not below it, at scale 0.
    DecimalExacto Piso() const;
    DecimalExacto Techo() const;
    // The value rounded (half away from zero) or truncated at `lugares`
    // decimals (negative: tens, hundreds...), kept at its own scale; nothing
    // when it then needs more than 38 digits.
    std::optional<DecimalExacto> RedondeadoA(int lugares, Redondeo r) const;
    // base^n for a whole n, given as decimal(precision, escala) rounded. Exact
    // while the power has at most 77 digits; past that the digits beyond
    // escala + 39 decimals are dropped on the way. Nothing on overflow or for
    // 0 to a negative power.
    static std::optional<DecimalExacto> Potencia(const DecimalExacto& base, int64_t n, int precision, int escala);

    friend std::strong_ordering operator<=>(const DecimalExacto& a, const DecimalExacto& b);
    friend bool operator==(const DecimalExacto& a, const DecimalExacto& b) { return (a <=> b) == 0; }

private:
    friend struct ConstructorDecimal;
    __int128 unidades_ = 0;  // |unidades_| < 10^38
    int escala_ = 0;         // 0..38
};

}  // namespace holdara
