#pragma once
// A money value with four decimals, held exactly as ten-thousandths (as the
// suite's Currency type), never as binary floating point.

#include <cstdint>
#include <string>

namespace holdara {

class Moneda {
public:
    constexpr Moneda() = default;
    static constexpr Moneda DesdeDiezmilesimos(int64_t d) { Moneda m; m.d_ = d; return m; }
    static constexpr Moneda DesdeEntero(int64_t n) { return DesdeDiezmilesimos(n * 10000); }

    constexpr int64_t Diezmilesimos() const { return d_; }
    // Rounds to a whole number, halves to even (as the suite's conversions do).
    int64_t RedondearEntero() const;
    // Plain text with "." as decimal point and no trailing zeros ("12.5", "-3", "0.0001").
    std::string ATexto() const;

    friend constexpr bool operator==(Moneda a, Moneda b) { return a.d_ == b.d_; }
    friend constexpr auto operator<=>(Moneda a, Moneda b) { return a.d_ <=> b.d_; }

private:
    int64_t d_ = 0;
};

}  // namespace holdara
