/*
 * Decodes and encodes UTF-8 one code point at a time. Longitud and Izquierda count with Siguiente,
 * so a malformed byte counts as one character. A cut made by Izquierda lands only on a boundary
 * that Siguiente reached.
 */
#include "util/Utf8.h"

namespace holdara {

char32_t Utf8::Siguiente(std::string_view t, size_t& pos) {
    auto b = [&](size_t i) { return static_cast<unsigned char>(t[i]); };
    unsigned char c0 = b(pos);
    if (c0 < 0x80) {
        ++pos;
        return c0;
    }
    size_t n;
    char32_t c, minimo;
    // The lead byte fixes how many continuation bytes follow and the smallest value allowed. That
    // minimum rejects overlong forms such as C0 80 for 0.
    if ((c0 & 0xE0) == 0xC0) n = 1, c = c0 & 0x1F, minimo = 0x80;
    else if ((c0 & 0xF0) == 0xE0) n = 2, c = c0 & 0x0F, minimo = 0x800;
    else if ((c0 & 0xF8) == 0xF0) n = 3, c = c0 & 0x07, minimo = 0x10000;
    else {
        ++pos;
        return Invalido;
    }
    // The last continuation byte is at pos + n and must lie inside the text.
    if (pos + n >= t.size()) {
        ++pos;
        return Invalido;
    }
    for (size_t i = 1; i <= n; ++i) {
        if ((b(pos + i) & 0xC0) != 0x80) {
            ++pos;
            return Invalido;
        }
        c = (c << 6) | (b(pos + i) & 0x3F);
    }
    // Values above U+10FFFF and the surrogate range D800–DFFF are malformed too.
    if (c < minimo || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
        ++pos;
        return Invalido;
    }
    pos += n + 1;
    return c;
}

// The byte count comes from the value's range: 0xE9 gives 0xC0|(0xE9>>6) = C3 and 0x80|(0xE9&0x3F)
// = A9.
void Utf8::Agregar(std::string& d, char32_t c) {
    if (c < 0x80) {
        d += static_cast<char>(c);
    } else if (c < 0x800) {
        d += static_cast<char>(0xC0 | (c >> 6));
        d += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        d += static_cast<char>(0xE0 | (c >> 12));
        d += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        d += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        d += static_cast<char>(0xF0 | (c >> 18));
        d += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        d += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        d += static_cast<char>(0x80 | (c & 0x3F));
    }
}

size_t Utf8::Longitud(std::string_view t) {
    size_t n = 0;
    for (size_t pos = 0; pos < t.size(); ++n) Siguiente(t, pos);
    return n;
}

std::string_view Utf8::Izquierda(std::string_view t, size_t n) {
    size_t pos = 0;
    for (size_t i = 0; i < n && pos < t.size(); ++i) Siguiente(t, pos);
    return t.substr(0, pos);
}

}  // namespace holdara
