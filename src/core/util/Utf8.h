#pragma once
// Walking UTF-8 text by characters. Text is UTF-8 in memory; lengths, cuts and
// case rules of the program count characters, as the single-byte original did.

#include <cstddef>
#include <string>
#include <string_view>

namespace holdara {

class Utf8 {
public:
    static constexpr char32_t Invalido = 0xFFFD;

    // Decodes the character at pos and advances pos past it. A malformed
    // sequence yields Invalido and advances one byte, so any input ends.
    static char32_t Siguiente(std::string_view texto, size_t& pos);
    static void Agregar(std::string& destino, char32_t c);
    static size_t Longitud(std::string_view texto);
    // The first n characters.
    static std::string_view Izquierda(std::string_view texto, size_t n);
};

}  // namespace holdara
