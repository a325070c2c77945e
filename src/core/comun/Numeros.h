#pragma once
// Whole numbers from floating-point values that come from outside (a file's
// column, a literal, a driver's text). Casting a double beyond int64's range
// is undefined behaviour, so every such conversion asks here first.

#include <cmath>
#include <cstdint>
#include <optional>

namespace holdara {

// The value truncated toward zero, or nothing when it is not finite or does
// not fit in 64 bits.
inline std::optional<int64_t> EnteroTruncado(double d) {
    // ±2^63 are exact as doubles; NaN fails both comparisons.
    if (!(d >= -9223372036854775808.0 && d < 9223372036854775808.0)) return std::nullopt;
    return static_cast<int64_t>(d);
}

// The value rounded half to even, or nothing when out of range.
inline std::optional<int64_t> EnteroRedondeadoPar(double d) {
    if (!std::isfinite(d)) return std::nullopt;
    return EnteroTruncado(std::nearbyint(d));
}

}  // namespace holdara
