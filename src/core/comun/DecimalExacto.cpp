/*
 * Exact decimal arithmetic: a DecimalExacto holds a signed 128-bit count of units at a decimal
 * scale. Each operation widens its operands into Amplio (a sign, a 512-bit Natural magnitude and a
 * scale), works there without loss, and passes the result to Cerrar. Cerrar cuts or rounds to the
 * asked scale and refuses anything with more than `precision` digits. Values are made only through
 * ConstructorDecimal, and every failure comes back as an empty optional. Redondear rounds the
 * magnitude half away from zero, and other modes cut toward zero.
 */
#include "comun/DecimalExacto.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>

namespace holdara {

namespace {

using u128 = unsigned __int128;

// An unsigned whole number of 512 bits: wide enough for a 38-digit value
// scaled by 10^76 (a division's numerator), which 256 bits are not.
struct Natural {
    static constexpr int kPalabras = 16;
    std::array<uint32_t, kPalabras> p{};  // least significant first

    // Spreads the 128 bits over the four lowest words.
    static Natural De(u128 v) {
        Natural n;
        for (int i = 0; i < 4; ++i) n.p[static_cast<size_t>(i)] = static_cast<uint32_t>(v >> (32 * i));
        return n;
    }
    bool Cero() const {
        for (uint32_t w : p)
            if (w) return false;
        return true;
    }
    // The value when it fits in 127 bits.
    std::optional<u128> A128() const {
        for (int i = 4; i < kPalabras; ++i)
            if (p[static_cast<size_t>(i)]) return std::nullopt;
        u128 v = 0;
        for (int i = 3; i >= 0; --i) v = (v << 32) | p[static_cast<size_t>(i)];
        // The top bit would be the sign of __int128, so values that need it are refused.
        if (v >> 127) return std::nullopt;
        return v;
    }
    // Multiplies in place. A carry out of the top word is lost, so callers must keep values within
    // 512 bits.
    void PorPequeno(uint32_t m) {
        uint64_t acarreo = 0;
        for (auto& w : p) {
            uint64_t x = static_cast<uint64_t>(w) * m + acarreo;
            w = static_cast<uint32_t>(x);
            acarreo = x >> 32;
        }
    }
    // Divides by m, returns the remainder.
    uint32_t EntrePequeno(uint32_t m) {
        uint64_t resto = 0;
        for (int i = kPalabras - 1; i >= 0; --i) {
            uint64_t x = (resto << 32) | p[static_cast<size_t>(i)];
            p[static_cast<size_t>(i)] = static_cast<uint32_t>(x / m);
            resto = x % m;
        }
        return static_cast<uint32_t>(resto);
    }
    // Works nine decimal digits at a time, since 10^9 still fits a 32-bit multiplier.
    void PorPotencia10(int k) {
        for (; k >= 9; k -= 9) PorPequeno(1000000000u);
        for (; k > 0; --k) PorPequeno(10);
    }
    // Compares from the most significant word down; the first word that differs decides.
    friend std::strong_ordering Comparar(const Natural& a, const Natural& b) {
        for (int i = kPalabras - 1; i >= 0; --i)
            if (a.p[static_cast<size_t>(i)] != b.p[static_cast<size_t>(i)])
                return a.p[static_cast<size_t>(i)] <=> b.p[static_cast<size_t>(i)];
        return std::strong_ordering::equal;
    }
    void Sumar(const Natural& b) {
        uint64_t acarreo = 0;
        for (size_t i = 0; i < kPalabras; ++i) {
            uint64_t x = static_cast<uint64_t>(p[i]) + b.p[i] + acarreo;
            p[i] = static_cast<uint32_t>(x);
            acarreo = x >> 32;
        }
    }
    // *this >= b.
    void Restar(const Natural& b) {
        // The borrow is 1 when a word went negative, and adding 2^32 back wraps that word into
        // range.
        int64_t prestamo = 0;
        for (size_t i = 0; i < kPalabras; ++i) {
            int64_t x = static_cast<int64_t>(p[i]) - b.p[i] - prestamo;
            prestamo = x < 0;
            p[i] = static_cast<uint32_t>(x + (prestamo << 32));
        }
    }
    // Schoolbook product kept to the low 512 bits; partial products past the top word are dropped,
    // and zero words of `a` are skipped.
    static Natural Producto(const Natural& a, const Natural& b) {
        Natural r;
        for (size_t i = 0; i < kPalabras; ++i) {
            uint64_t acarreo = 0;
            if (!a.p[i]) continue;
            for (size_t j = 0; i + j < kPalabras; ++j) {
                uint64_t x = static_cast<uint64_t>(a.p[i]) * b.p[j] + r.p[i + j] + acarreo;
                r.p[i + j] = static_cast<uint32_t>(x);
                acarreo = x >> 32;
            }
        }
        return r;
    }
    bool Bit(int i) const { return (p[static_cast<size_t>(i / 32)] >> (i % 32)) & 1u; }
    void Desplazar1() {
        for (int i = kPalabras - 1; i > 0; --i)
            p[static_cast<size_t>(i)] = (p[static_cast<size_t>(i)] << 1) | (p[static_cast<size_t>(i - 1)] >> 31);
        p[0] <<= 1;
    }
    // Quotient and remainder by shifting and subtracting, bit by bit (b != 0).
    static void Dividir(const Natural& a, const Natural& b, Natural& cociente, Natural& resto) {
        cociente = Natural{};
        resto = Natural{};
        // Takes 512 steps, one per bit of `a`, whatever the values are.
        for (int i = kPalabras * 32 - 1; i >= 0; --i) {
            resto.Desplazar1();
            if (a.Bit(i)) resto.p[0] |= 1u;
            if (Comparar(resto, b) >= 0) {
                resto.Restar(b);
                cociente.p[static_cast<size_t>(i / 32)] |= 1u << (i % 32);
            }
        }
    }
};

// A signed exact value of any scale the arithmetic reaches on its way.
struct Amplio {
    bool negativo = false;
    Natural magnitud;
    int escala = 0;
};

// Negates v + 1 first so that the most negative __int128 does not overflow.
u128 Magnitud(__int128 v) { return v < 0 ? static_cast<u128>(-(v + 1)) + 1 : static_cast<u128>(v); }

Amplio AAmplio(__int128 unidades, int escala) { return {unidades < 0, Natural::De(Magnitud(unidades)), escala}; }

Natural Potencia10(int k) {
    Natural n = Natural::De(1);
    n.PorPotencia10(k);
    return n;
}

// Magnitudes brought to one scale.
void Alinear(Amplio& a, Amplio& b) {
    // Only the operand with fewer decimals is multiplied: 1.5 (15, scale 1) and 2.25 (225, scale
    // 2) become 150 and 225 at scale 2.
    if (a.escala < b.escala) {
        a.magnitud.PorPotencia10(b.escala - a.escala);
        a.escala = b.escala;
    } else if (b.escala < a.escala) {
        b.magnitud.PorPotencia10(a.escala - b.escala);
        b.escala = a.escala;
    }
}

// A value cut to `escala` decimals, then as decimal(precision, escala).
std::optional<DecimalExacto> Cerrar(Amplio x, int precision, int escala, DecimalExacto::Redondeo r);

}  // namespace

// Builds from parts already checked; only this file makes one.
struct ConstructorDecimal {
    static DecimalExacto Hacer(__int128 unidades, int escala) {
        DecimalExacto d;
        d.unidades_ = unidades;
        d.escala_ = escala;
        return d;
    }
    static __int128 Unidades(const DecimalExacto& d) { return d.unidades_; }
};

namespace {

// Example: 123.456 (123456 at scale 3) to precision 5 and scale 2 is divided by 10, giving 12345
// with remainder 6. Twice 6 is at least 10, so the result is 12346, which is below 10^5 and gives
// 123.46.
std::optional<DecimalExacto> Cerrar(Amplio x, int precision, int escala, DecimalExacto::Redondeo r) {
    // The scale may equal the precision (all digits decimal) but may not exceed it.
    if (precision < 1 || precision > DecimalExacto::kMaximoDigitos || escala < 0 || escala > precision)
        return std::nullopt;
    if (x.escala < escala) {
        x.magnitud.PorPotencia10(escala - x.escala);
    } else if (x.escala > escala) {
        Natural divisor = Potencia10(x.escala - escala), cociente, resto;
        Natural::Dividir(x.magnitud, divisor, cociente, resto);
        // A remainder of half the divisor or more rounds the magnitude up, and the sign is applied
        // afterwards, so -0.125 to two places gives -0.13.
        if (r == DecimalExacto::Redondeo::Redondear) {
            Natural doble = resto;
            doble.Sumar(resto);
            if (Comparar(doble, divisor) >= 0) cociente.Sumar(Natural::De(1));
        }
        x.magnitud = cociente;
    }
    // The limit covers all digits at the final scale: the magnitude must stay below 10^precision.
    if (Comparar(x.magnitud, Potencia10(precision)) >= 0) return std::nullopt;
    auto m = x.magnitud.A128();
    if (!m) return std::nullopt;
    __int128 v = static_cast<__int128>(*m);
    return ConstructorDecimal::Hacer(x.negativo ? -v : v, escala);
}

}  // namespace

DecimalExacto DecimalExacto::DesdeEntero(int64_t n) { return ConstructorDecimal::Hacer(n, 0); }

// A Moneda is taken as ten-thousandths, at scale 4.
DecimalExacto DecimalExacto::DesdeMoneda(Moneda m) { return ConstructorDecimal::Hacer(m.Diezmilesimos(), 4); }

// Accepts optional spaces or tabs around the text, one sign, digits and at most one point. A
// second point or any other character fails, as does a text with no digits such as "." or "-".
// Example: "  -007.2500 " gives -725 at scale 2.
std::optional<DecimalExacto> DecimalExacto::DesdeTexto(std::string_view t) {
    while (!t.empty() && (t.front() == ' ' || t.front() == '\t')) t.remove_prefix(1);
    while (!t.empty() && (t.back() == ' ' || t.back() == '\t')) t.remove_suffix(1);
    bool negativo = false;
    if (!t.empty() && (t.front() == '+' || t.front() == '-')) {
        negativo = t.front() == '-';
        t.remove_prefix(1);
    }
    size_t punto = t.find('.');
    std::string_view enteros = t.substr(0, punto);
    std::string_view decimales = punto == std::string_view::npos ? std::string_view{} : t.substr(punto + 1);
    if (enteros.empty() && decimales.empty()) return std::nullopt;
    for (char c : enteros)
        if (c < '0' || c > '9') return std::nullopt;
    for (char c : decimales)
        if (c < '0' || c > '9') return std::nullopt;
    while (!enteros.empty() && enteros.front() == '0') enteros.remove_prefix(1);
    while (!decimales.empty() && decimales.back() == '0') decimales.remove_suffix(1);
    // Only the digits left after stripping count toward kMaximoDigitos.
    if (enteros.size() + decimales.size() > static_cast<size_t>(kMaximoDigitos)) return std::nullopt;
    __int128 v = 0;
    for (char c : enteros) v = v * 10 + (c - '0');
    for (char c : decimales) v = v * 10 + (c - '0');
    return ConstructorDecimal::Hacer(negativo ? -v : v, static_cast<int>(decimales.size()));
}

// to_chars without a precision writes the shortest fixed text that reads back as the same double,
// so 0.1 stays 0.1. Values that need more than kMaximoDigitos digits then fail in DesdeTexto.
std::optional<DecimalExacto> DecimalExacto::DesdeDoble(double d) {
    if (!std::isfinite(d)) return std::nullopt;
    char buf[400];
    auto [fin, ec] = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::fixed);
    if (ec != std::errc{}) return std::nullopt;
    return DesdeTexto(std::string_view(buf, static_cast<size_t>(fin - buf)));
}

// Counts the whole digits of the magnitude, so a value below 1 in size, or zero, gives 0.
int DecimalExacto::DigitosEnteros() const {
    u128 m = Magnitud(unidades_);
    for (int i = 0; i < escala_; ++i) m /= 10;
    int n = 0;
    for (; m; m /= 10) ++n;
    return n;
}

// Example: units -5 at scale 3 give the digits "5", padded to "0005", then "0.005" and finally
// "-0.005"; zero at scale 0 gives "0".
std::string DecimalExacto::ATexto() const {
    u128 m = Magnitud(unidades_);
    std::string digitos;
    for (; m; m /= 10) digitos.insert(digitos.begin(), static_cast<char>('0' + static_cast<int>(m % 10)));
    if (digitos.size() <= static_cast<size_t>(escala_))
        digitos.insert(digitos.begin(), static_cast<size_t>(escala_) + 1 - digitos.size(), '0');
    if (escala_ > 0) digitos.insert(digitos.end() - escala_, '.');
    return (unidades_ < 0 ? "-" : "") + digitos;
}

// Goes through the text form, so strtod turns the exact decimal into the nearest double.
double DecimalExacto::ADoble() const { return std::strtod(ATexto().c_str(), nullptr); }

// True when the trip to double and back gives an equal value. The comparison ignores scale, so
// 0.10 passes when 0.1 comes back.
bool DecimalExacto::CabeEnDoble() const {
    auto d = DesdeDoble(ADoble());
    return d && *d == *this;
}

std::optional<int64_t> DecimalExacto::AEntero() const {
    auto e = AEscala(0);
    if (!e || *e != *this) return std::nullopt;
    if (e->unidades_ > INT64_MAX || e->unidades_ < INT64_MIN) return std::nullopt;
    return static_cast<int64_t>(e->unidades_);
}

// Uses the widest precision, so only the digit limit and the change of scale apply.
std::optional<DecimalExacto> DecimalExacto::AEscala(int escala, Redondeo r) const {
    return Cerrar(AAmplio(unidades_, escala_), kMaximoDigitos, escala, r);
}

std::optional<DecimalExacto> DecimalExacto::Ajustar(int precision, int escala, Redondeo r) const {
    return Cerrar(AAmplio(unidades_, escala_), precision, escala, r);
}

// Digits past the fourth decimal are handled by AEscala's default mode before the range of int64
// is checked.
std::optional<Moneda> DecimalExacto::AMoneda() const {
    auto d = AEscala(4);
    if (!d || d->unidades_ > INT64_MAX || d->unidades_ < INT64_MIN) return std::nullopt;
    return Moneda::DesdeDiezmilesimos(static_cast<int64_t>(d->unidades_));
}

std::optional<DecimalExacto> DecimalExacto::Operar(char op, const DecimalExacto& a, const DecimalExacto& b,
                                                   int precision, int escala, Redondeo r) {
    // Both operands are widened, so nothing below is held to 128 bits until Cerrar.
    Amplio x = AAmplio(a.unidades_, a.escala_), y = AAmplio(b.unidades_, b.escala_);
    switch (op) {
        case '+':
        case '-': {
            // Subtraction is done as addition of the negated right side.
            if (op == '-') y.negativo = !y.negativo;
            Alinear(x, y);
            // Equal signs add the magnitudes. Otherwise the larger magnitude keeps its sign and
            // loses the smaller one: in 2 + (-5), 5 - 2 = 3 with the sign of -5.
            if (x.negativo == y.negativo) {
                x.magnitud.Sumar(y.magnitud);
            } else if (Comparar(x.magnitud, y.magnitud) >= 0) {
                x.magnitud.Restar(y.magnitud);
            } else {
                y.magnitud.Restar(x.magnitud);
                x = y;
            }
            return Cerrar(x, precision, escala, r);
        }
        case '*': {
            // The scales add: 1.5 * 0.25 is 15 * 25 = 375 at scale 3, which is 0.375.
            Amplio p{x.negativo != y.negativo, Natural::Producto(x.magnitud, y.magnitud), x.escala + y.escala};
            return Cerrar(p, precision, escala, r);
        }
        case '/': {
            if (y.magnitud.Cero()) return std::nullopt;
            // x / y at scale escala + 1 exactly cut, so that Cerrar rounds on the
            // next digit; the numerator takes the powers of ten it needs.
            int k = escala + 1 + y.escala - x.escala;
            // Example: 1 / 3 to scale 2 gives k = 2 + 1 + 0 - 0 = 3, so 1000 / 3 = 333 at scale 3,
            // which Cerrar rounds to 0.33. A negative k scales the divisor instead.
            if (k >= 0) x.magnitud.PorPotencia10(k);
            else y.magnitud.PorPotencia10(-k);
            Natural cociente, resto;
            Natural::Dividir(x.magnitud, y.magnitud, cociente, resto);
            // The digit past the scale decides the rounding; what lies beyond it
            // cannot turn a 4 into a half or a 5 into less than one.
            return Cerrar({x.negativo != y.negativo, cociente, escala + 1}, precision, escala, r);
        }
        case '%': {
            if (y.magnitud.Cero()) return std::nullopt;
            Alinear(x, y);
            Natural cociente, resto;
            Natural::Dividir(x.magnitud, y.magnitud, cociente, resto);
            // The remainder keeps the dividend's sign at the aligned scale: for -7.5 % 2, 75 and
            // 20 at scale 1 leave remainder 15, which gives -1.5.
            return Cerrar({x.negativo, resto, x.escala}, precision, escala, r);
        }
        default: return std::nullopt;
    }
}

DecimalExacto DecimalExacto::Absoluto() const { return ConstructorDecimal::Hacer(unidades_ < 0 ? -unidades_ : unidades_, escala_); }

namespace {
__int128 Potencia10Entera(int k) {
    __int128 p = 1;
    for (int i = 0; i < k; ++i) p *= 10;
    return p;
}
}  // namespace

// Gives the whole value at or below this one, at scale 0. C++ division truncates toward zero, so a
// negative remainder steps q down: -2.5 gives -2, then -3.
DecimalExacto DecimalExacto::Piso() const {
    __int128 p = Potencia10Entera(escala_), q = unidades_ / p;
    if (unidades_ % p < 0) --q;
    return ConstructorDecimal::Hacer(q, 0);
}

// Mirror of Piso: a positive remainder steps q up, so 2.1 gives 3 and -2.1 gives -2.
DecimalExacto DecimalExacto::Techo() const {
    __int128 p = Potencia10Entera(escala_), q = unidades_ / p;
    if (unidades_ % p > 0) ++q;
    return ConstructorDecimal::Hacer(q, 0);
}

// Rounds to `lugares` decimals but keeps the original scale, filling with zeros: 1.2345 to 2
// places gives 1.2300. Asking for as many places as the value has, or more, returns it unchanged.
std::optional<DecimalExacto> DecimalExacto::RedondeadoA(int lugares, Redondeo r) const {
    if (lugares >= escala_) return *this;
    const int k = escala_ - lugares;
    // Past 39 places every value of 38 digits rounds to zero.
    if (k > kMaximoDigitos + 1) return ConstructorDecimal::Hacer(0, escala_);
    Amplio x = AAmplio(unidades_, escala_);
    Natural divisor = Potencia10(k), cociente, resto;
    Natural::Dividir(x.magnitud, divisor, cociente, resto);
    if (r == Redondeo::Redondear) {
        Natural doble = resto;
        doble.Sumar(resto);
        if (Comparar(doble, divisor) >= 0) cociente.Sumar(Natural::De(1));
    }
    // Shifting back up restores the original scale; Cerrar then only checks that a round-up, such
    // as 9.995 to 10.000, still fits.
    cociente.PorPotencia10(k);
    return Cerrar({x.negativo, cociente, escala_}, kMaximoDigitos, escala_, r);
}

// Exponent zero gives 1 even for a zero base, and a zero base with a negative exponent fails.
std::optional<DecimalExacto> DecimalExacto::Potencia(const DecimalExacto& base, int64_t n, int precision, int escala) {
    if (n == 0) return DesdeEntero(1).Ajustar(precision, escala);
    if (base.EsCero()) return n < 0 ? std::nullopt : DesdeEntero(0).Ajustar(precision, escala);
    const uint64_t e = n < 0 ? 0 - static_cast<uint64_t>(n) : static_cast<uint64_t>(n);
    // Intermediate products keep at most this many decimals, 39 past the asked scale capped at 76,
    // and are cut beyond that rather than rounded.
    const int guarda = std::min(escala + 39, 76);
    // Whether a magnitude at `escala_` decimals has more than 38 whole digits.
    auto excede = [](const Amplio& x) {
        Natural limite = Potencia10(kMaximoDigitos + x.escala);
        return Comparar(x.magnitud, limite) >= 0;
    };
    auto recortar = [&](Amplio& x) {
        if (x.escala <= guarda) return;
        Natural cociente, resto;
        Natural::Dividir(x.magnitud, Potencia10(x.escala - guarda), cociente, resto);
        x.magnitud = cociente;
        x.escala = guarda;
    };
    auto producto = [&](const Amplio& a, const Amplio& b) -> std::optional<Amplio> {
        Amplio p{a.negativo != b.negativo, Natural::Producto(a.magnitud, b.magnitud), a.escala + b.escala};
        recortar(p);
        // A positive power past 38 whole digits only grows; a negative one
        // that large divides down to nothing the type shows.
        if (excede(p)) return std::nullopt;
        return p;
    };
    Amplio b = AAmplio(base.unidades_, base.escala_);
    Amplio acumulado{false, Natural::De(1), 0};
    bool grande = false;
    // Square-and-multiply over the bits of |n|, with the squaring skipped on the last bit, where
    // its result would go unused. For n = 5: acc = b and b = b^2, then b = b^4, then acc = b * b^4
    // = b^5.
    for (uint64_t k = e; k; k >>= 1) {
        if (k & 1) {
            auto p = producto(acumulado, b);
            if (!p) {
                grande = true;
                break;
            }
            acumulado = *p;
        }
        if (k > 1) {
            auto c = producto(b, b);
            if (!c) {
                grande = true;
                break;
            }
            b = *c;
        }
    }
    // A positive power too large for the type fails outright.
    if (n > 0) {
        if (grande) return std::nullopt;
        return Cerrar(acumulado, precision, escala, Redondeo::Redondear);
    }
    // For a negative exponent, a base power too large gives zero, since its reciprocal is below
    // anything the scale shows.
    if (grande) return DesdeEntero(0).Ajustar(precision, escala);
    if (acumulado.magnitud.Cero()) return std::nullopt;
    // 1 / base^-n at one digit past the scale, cut, so that Cerrar rounds on it.
    Natural uno = Potencia10(escala + 1 + acumulado.escala), cociente, resto;
    // Example: 2^-3 at scale 2 has acumulado 8 at scale 0, so 10^3 / 8 = 125 at scale 3, which
    // Cerrar rounds to 0.13.
    Natural::Dividir(uno, acumulado.magnitud, cociente, resto);
    return Cerrar({acumulado.negativo, cociente, escala + 1}, precision, escala, Redondeo::Redondear);
}

// Different Negativo() results decide at once. Otherwise the magnitudes are compared at a common
// scale, and the order is reversed for two negatives, so -3 < -2 and 1.50 equals 1.5.
std::strong_ordering operator<=>(const DecimalExacto& a, const DecimalExacto& b) {
    if (a.Negativo() != b.Negativo()) return a.Negativo() ? std::strong_ordering::less : std::strong_ordering::greater;
    Amplio x = AAmplio(ConstructorDecimal::Unidades(a), a.Escala());
    Amplio y = AAmplio(ConstructorDecimal::Unidades(b), b.Escala());
    Alinear(x, y);
    auto c = Comparar(x.magnitud, y.magnitud);
    return a.Negativo() ? 0 <=> c : c;
}

}  // namespace holdara
