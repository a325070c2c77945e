#include "db/sqlite/ColacionHoldara.h"

#include <cstdint>

namespace holdara {

namespace {

std::string_view SinBlancosFinales(std::string_view s) {
    size_t n = s.size();
    while (n > 0 && s[n - 1] == ' ') --n;
    return s.substr(0, n);
}

// Next code point, case folded. Bytes that are not valid UTF-8 are compared as
// themselves, mapped above every real code point so the order stays total.
uint32_t Siguiente(std::string_view s, size_t& i) {
    auto b0 = static_cast<unsigned char>(s[i]);
    if (b0 < 0x80) {
        ++i;
        return (b0 >= 'A' && b0 <= 'Z') ? b0 + 32u : b0;
    }
    uint32_t cp = 0;
    size_t largo = 0;
    if ((b0 & 0xE0) == 0xC0) { cp = b0 & 0x1F; largo = 2; }
    else if ((b0 & 0xF0) == 0xE0) { cp = b0 & 0x0F; largo = 3; }
    else if ((b0 & 0xF8) == 0xF0) { cp = b0 & 0x07; largo = 4; }
    bool valido = largo != 0 && i + largo <= s.size();
    for (size_t k = 1; valido && k < largo; ++k) {
        auto b = static_cast<unsigned char>(s[i + k]);
        if ((b & 0xC0) != 0x80) valido = false;
        else cp = (cp << 6) | (b & 0x3F);
    }
    if (!valido) {
        ++i;
        return 0x110000u + b0;
    }
    i += largo;
    // Latin-1 capitals À..Þ except ×, and the Windows-1252 letters beyond Latin-1.
    if (cp >= 0xC0 && cp <= 0xDE && cp != 0xD7) return cp + 0x20;
    switch (cp) {
        case 0x152: return 0x153;  // Œ
        case 0x160: return 0x161;  // Š
        case 0x17D: return 0x17E;  // Ž
        case 0x178: return 0xFF;   // Ÿ
        default: return cp;
    }
}

}  // namespace

int ColacionHoldara::Comparar(std::string_view a, std::string_view b) {
    a = SinBlancosFinales(a);
    b = SinBlancosFinales(b);
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        // Fast path: plain ASCII bytes that need no folding.
        auto ca = static_cast<unsigned char>(a[i]);
        auto cb = static_cast<unsigned char>(b[j]);
        if (ca == cb && ca < 0x80) {
            ++i;
            ++j;
            continue;
        }
        uint32_t x = Siguiente(a, i);
        uint32_t y = Siguiente(b, j);
        if (x != y) return x < y ? -1 : 1;
    }
    if (i < a.size()) return 1;
    if (j < b.size()) return -1;
    return 0;
}

int ColacionHoldara::CompararSqlite(void*, int longitudA, const void* a, int longitudB, const void* b) {
    return Comparar(std::string_view(static_cast<const char*>(a), static_cast<size_t>(longitudA)),
                    std::string_view(static_cast<const char*>(b), static_cast<size_t>(longitudB)));
}

}  // namespace holdara
