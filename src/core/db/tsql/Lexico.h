#pragma once
// Splits Transact-SQL text into tokens: words (keywords, names, #temporary
// names, @variables, @@functions), quoted names ([x], "x"), string literals
// ('...' and N'...'), numbers, the suite's #m/d/yyyy# date literals and
// operators. Blanks and comments are dropped. An unclosed quotation mark or
// comment is SQL Server's error 105 / 113, raised as ErrorTsql.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace holdara::tsql {

enum class ClaseToken { Palabra, Nombre, Cadena, Numero, FechaVB, Simbolo, Fin };

struct Token {
    ClaseToken Clase = ClaseToken::Fin;
    std::string Texto;     // words as written; names and strings without quotes and unescaped;
                           // FechaVB as "yyyy-mm-dd[ hh:mm:ss]"
    bool Unicode = false;  // N'...'
    size_t Posicion = 0;   // byte offset in the text
    size_t Fin = 0;        // byte offset just after the token as written (quotes included)

    bool Es(std::string_view palabraMayuscula) const;  // a word, ignoring case
    bool EsSimbolo(std::string_view s) const { return Clase == ClaseToken::Simbolo && Texto == s; }
};

class Lexico {
public:
    static std::vector<Token> Tokenizar(std::string_view texto);
};

}  // namespace holdara::tsql
