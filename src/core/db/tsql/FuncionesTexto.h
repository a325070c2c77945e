#pragma once
// SQL Server's text functions with their edge cases (NULL aside, which the
// callers handle): the embedded engine's functions call these, and the
// writers take their result types from ReglasTipo. Texts are UTF-8; positions
// and lengths count characters, as SQL Server counts them in a varchar of a
// single-byte code page.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace holdara::tsql {

class FuncionesTexto {
public:
    // STUFF(texto, inicio, largo, nuevo): nothing when inicio < 1, inicio past
    // the last character or largo < 0.
    static std::optional<std::string> Stuff(std::string_view texto, int64_t inicio, int64_t largo,
                                            std::string_view nuevo);
    // PATINDEX(patron, texto): the position where the LIKE pattern first
    // matches (1-based), 0 when it does not; the case-insensitive collation's
    // rules, as LIKE.
    static int64_t Patindex(std::string_view patron, std::string_view texto);
    static std::string Reverse(std::string_view texto);
    // ISNUMERIC: whether the text converts to int, numeric, money or float
    // ('$', '+', '.', '1e5', '1,000' do; '' does not).
    static bool EsNumerico(std::string_view texto);
    // QUOTENAME(texto, comilla): nothing beyond 128 characters or for another quote.
    static std::optional<std::string> Quotename(std::string_view texto, std::string_view comilla = "[");
    // UNICODE: the first character's code point; nothing for ''.
    static std::optional<int64_t> Unicode(std::string_view texto);
    // NCHAR(n): nothing outside 1..65535 or for a surrogate.
    static std::optional<std::string> Nchar(int64_t n);
    // ASCII: the first character's byte in Windows-1252 ('?', 63, when it has
    // none); nothing for ''.
    static std::optional<int64_t> Ascii(std::string_view texto);
    // CHAR(n): the Windows-1252 character of byte n; nothing outside 0..255
    // and for the five bytes the code page leaves unassigned.
    static std::optional<std::string> Char(int64_t n);
    // CONVERT(varchar, money, estilo): 0 two decimals, 1 two decimals with
    // thousands separators, 2 and 126 four decimals. `diezmilesimos` is the
    // value times 10000. Nothing for another style.
    static std::optional<std::string> MonedaATexto(int64_t diezmilesimos, int estilo);

    // The functions above as the writers call them: each engine has one named
    // `nombre` after its dialect's prefix (holdara_stuff, holdara.stuff).
    struct Firma {
        const char* nombre;
        size_t minimo, maximo;
        unsigned enteros;  // bit i: argument i is an integer
    };
    // SQL Server's function name in upper case; nothing when it is not one of them.
    static const Firma* Buscar(std::string_view funcion);
};

}  // namespace holdara::tsql
