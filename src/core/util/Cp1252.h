#pragma once
// Windows-1252 <-> UTF-8. Every file of the program (BASES.TXT, QLERR.LOG, the
// INI files, the lookup files) is single-byte Windows-1252 on disk, as the
// suite's other programs write it; text is UTF-8 in memory.

#include <string>
#include <string_view>

namespace holdara {

class Cp1252 {
public:
    // Every byte maps to one character (the five unassigned bytes to the C1
    // controls of the same number, as Windows does), so nothing is lost.
    static std::string AUtf8(std::string_view bytes);
    // The same into an existing string, reusing its storage (readers of big files).
    static void AUtf8(std::string_view bytes, std::string& destino);

    // Characters outside the code page, and malformed UTF-8, become "?".
    static std::string DesdeUtf8(std::string_view texto);

    // True when every character of the text has a byte in the code page.
    static bool Representable(std::string_view texto);

    // The byte of one character, or -1 when the code page has none.
    static int Byte(char32_t c);
};

}  // namespace holdara
