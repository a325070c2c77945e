#pragma once
// The type SQL Server gives an expression: literals, arithmetic between two
// types (with the precision and scale rules of decimal arithmetic) and the
// built-in functions the suite uses. Unknown operands give an unknown type.

#include <string_view>
#include <vector>

#include "db/tsql/TipoSql.h"

namespace holdara::tsql {

class ReglasTipo {
public:
    static TipoSql DeNumero(std::string_view literal);
    static TipoSql DeCadena(std::string_view valor, bool unicode);
    // `op` one of + - * / %. Text and text under + is text; a date with a number
    // is a date; otherwise the type of higher precedence, decimal scale per
    // SQL Server's rules.
    static TipoSql Aritmetica(char op, const TipoSql& a, const TipoSql& b);
    // An exact number as decimal(p,s) (int as decimal(10,0), money as decimal(19,4)).
    static TipoSql ComoDecimal(const TipoSql& t);
    // Result of a built-in function or aggregate (upper-case name).
    static TipoSql Funcion(std::string_view nombre, const std::vector<TipoSql>& argumentos);
    // The type a CASE / COALESCE / UNION column takes from its branches.
    static TipoSql Comun(const std::vector<TipoSql>& tipos);
    // DATALENGTH of a value of a type of fixed size (int 4, money 8, datetime 8 ...); 0 for texts and unknown types.
    static int BytesFijos(const TipoSql& t);
};

}  // namespace holdara::tsql
