/*
 * Turns a count of ten-thousandths into a whole number, rounding halves to even, or into plain
 * text with no trailing zeros.
 */
#include "comun/Moneda.h"

#include <cstdlib>

namespace holdara {

int64_t Moneda::RedondearEntero() const {
    int64_t q = d_ / 10000, r = d_ % 10000;
    int64_t absr = r < 0 ? -r : r;
    // C++ division truncates toward zero, so 35000 gives q=3, r=5000; q is odd, so the result is
    // 4, while 25000 stays 2.
    if (absr > 5000 || (absr == 5000 && (q % 2 != 0))) q += (d_ < 0 ? -1 : 1);
    return q;
}

std::string Moneda::ATexto() const {
    bool negativo = d_ < 0;
    uint64_t v = negativo ? 0 - static_cast<uint64_t>(d_) : static_cast<uint64_t>(d_);
    std::string s = std::to_string(v / 10000);
    uint64_t frac = v % 10000;
    if (frac) {
        std::string f = std::to_string(frac);
        f.insert(0, 4 - f.size(), '0');
        while (!f.empty() && f.back() == '0') f.pop_back();
        s += "." + f;
    }
    return negativo ? "-" + s : s;
}

}  // namespace holdara
