#pragma once
// The keys of the lookups' default order of texts (see OrdenDeTextos.h):
// compared byte by byte, keys order their texts.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace holdara {

class ClavesOrdenTexto {
public:
    // The key of one text.
    static std::string De(std::string_view texto);

    // A text of plain ASCII has for key each byte's weight, then a 0 byte: it
    // can be compared where it lies, a byte at a time.
    static bool EsAscii(std::string_view texto) {
        for (char ch : texto)
            if (static_cast<unsigned char>(ch) >= 0x80) return false;
        return true;
    }
    static unsigned char PesoAscii(unsigned char c) { return kPesosAscii[c & 0x7F]; }

private:
    static const std::array<unsigned char, 128> kPesosAscii;
};

}  // namespace holdara
