#pragma once
// Numbers and texts as SQL Server converts them, with its error numbers:
// what CAST / CONVERT, an assignment to a column and an operator between two
// types do. The writers fold literals with it; the engines' functions call it
// at run time. Failures throw ErrorTsql (245 text to int or bit, 248 int
// overflow, 8114 text to numeric or float, 8115 arithmetic overflow, 235
// money, 8134 division by zero).

#include <cstdint>
#include <string>
#include <string_view>

#include "db/tsql/TipoSql.h"

namespace holdara::tsql {

class ConversionesTsql {
public:
    // `origen` names the source type in the messages ("varchar", "nvarchar").
    static int64_t TextoAEntero(std::string_view texto, const TipoSql& destino, std::string_view origen = "varchar");
    static double TextoADecimal(std::string_view texto, const TipoSql& destino, std::string_view origen = "varchar");
    static double TextoAFlotante(std::string_view texto, std::string_view origen = "varchar");
    static double TextoAMoneda(std::string_view texto);
    static int64_t TextoABit(std::string_view texto, std::string_view origen = "varchar");

    // A number into an integer type: truncated toward zero; 8115 when it does not fit.
    static int64_t AEntero(double valor, const TipoSql& destino);
    static int64_t EnteroEnRango(int64_t valor, const TipoSql& destino);
    // A number into numeric(p,s) / money: rounded half away from zero to the scale; 8115 when too large.
    static double ADecimal(double valor, const TipoSql& destino);

    // Text forms (CONVERT to varchar with no style).
    static std::string EnteroATexto(int64_t v);
    static std::string DecimalATexto(double v, int escala);
    static std::string FlotanteATexto(double v);
    static std::string MonedaATexto(double v);

    // Rounds half away from zero at `lugares` decimals (negative: tens, hundreds ...),
    // or cuts when `truncar`; decimal-exact for values written with few digits.
    static double Redondear(double valor, int lugares, bool truncar = false);
    // STR(valor, largo, decimales).
    static std::string Str(double valor, int largo = 10, int decimales = 0);

    // Characters of a UTF-8 text (code points).
    static size_t Caracteres(std::string_view texto);
    // The first `n` characters of a UTF-8 text.
    static std::string_view PrimerosCaracteres(std::string_view texto, size_t n);
    // 'texto' quoted as SQL Server shows a value in a conversion message.
    static std::string Citado(std::string_view texto);
};

}  // namespace holdara::tsql
