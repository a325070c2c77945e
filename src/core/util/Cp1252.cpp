/*
 * Converts between Windows-1252 bytes and UTF-8 text. Bytes below 0x80 and from 0xA0 up keep their
 * number as the character, while 0x80..0x9F go through the kAlto table. Byte does the reverse
 * lookup for both DesdeUtf8 and Representable.
 */
#include "util/Cp1252.h"

#include "util/Utf8.h"

namespace holdara {

namespace {
// 0x80..0x9F; the rest of the code page is Latin-1.
constexpr char32_t kAlto[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
}  // namespace

namespace {
bool SoloAscii(std::string_view t) {
    for (char c : t)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}
}  // namespace

std::string Cp1252::AUtf8(std::string_view bytes) {
    std::string r;
    AUtf8(bytes, r);
    return r;
}

void Cp1252::AUtf8(std::string_view bytes, std::string& r) {
    // ASCII is the same in both encodings, so it is copied without conversion.
    if (SoloAscii(bytes)) {  // the usual case, without a new allocation
        r.assign(bytes);
        return;
    }
    r.clear();
    r.reserve(bytes.size() + bytes.size() / 8);
    for (char ch : bytes) {
        auto b = static_cast<unsigned char>(ch);
        if (b < 0x80) r += ch;
        else Utf8::Agregar(r, b < 0xA0 ? kAlto[b - 0x80] : char32_t(b));
    }
}

int Cp1252::Byte(char32_t c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<int>(c);
    // Linear search of the 32 entries; a character equal to kAlto[3] gives 0x80 + 3 = 0x83.
    for (int i = 0; i < 32; ++i)
        if (kAlto[i] == c) return 0x80 + i;
    return -1;
}

std::string Cp1252::DesdeUtf8(std::string_view texto) {
    if (SoloAscii(texto)) return std::string(texto);
    std::string r;
    r.reserve(texto.size());
    for (size_t pos = 0; pos < texto.size();) {
        auto b = static_cast<unsigned char>(texto[pos]);
        if (b < 0x80) {  // fast path for the common case
            r += texto[pos++];
            continue;
        }
        int byte = Byte(Utf8::Siguiente(texto, pos));  // malformed gives U+FFFD, no byte
        // Malformed input has no byte and becomes "?", like any character the code page lacks.
        r += byte < 0 ? '?' : static_cast<char>(byte);
    }
    return r;
}

bool Cp1252::Representable(std::string_view texto) {
    for (size_t pos = 0; pos < texto.size();) {
        // Malformed UTF-8 also gives false, since it decodes to a character with no byte.
        if (Byte(Utf8::Siguiente(texto, pos)) < 0) return false;
    }
    return true;
}

}  // namespace holdara
