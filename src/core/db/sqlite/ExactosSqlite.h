#pragma once
// What the SQLite writer does for decimal and money values so that none
// passes through a double: the declaration of exact columns (see
// NumeroTextoSqlite), the value stored into them, and the operands of a
// comparison or an ORDER BY brought to the numeric collation. Kept apart from
// the writer's walk, which only calls these.

#include <optional>
#include <string>
#include <string_view>

#include "db/tsql/Arbol.h"
#include "db/tsql/EsquemaTsql.h"
#include "db/tsql/TipoSql.h"

namespace holdara {

class ExactosSqlite {
public:
    // decimal, numeric, money, smallmoney.
    static bool TipoExacto(const tsql::TipoSql& t);
    // A column that keeps its values as the text of the exact number.
    static bool Columna(const tsql::ColumnaEsquema* c);
    // A numeric literal ("98765432109876.5432", or its negative) that no double gives back.
    static bool LiteralLargo(const tsql::Expresion* e);
    // The literal as the text of its number, quoted: "'98765432109876.5432'".
    static std::string TextoLiteral(std::string_view numero);

    // Column type and collation of a new decimal or money column.
    static std::string Declaracion(const tsql::TipoSql& t);
    // A value (already of type `destino`) as an exact column of that type keeps it.
    static std::string Guardar(const std::string& valor, const tsql::TipoSql& destino);
    // A value for a decimal or money column of an older file (numeric
    // affinity): refused when no double gives it back.
    static std::string GuardarEnDoble(const std::string& valor, const tsql::TipoSql& destino);
    // An operand of a comparison under the numeric collation: an exact column
    // as it is (its index serves), a literal as the quoted text of its number,
    // anything else as the text of its exact value.
    static std::string Comparable(const std::string& sql, const tsql::TipoSql& tipo, const tsql::ColumnaEsquema* columna,
                                  const tsql::Expresion* nodo);
    // -x of a decimal or money expression, worked out exactly.
    static std::string Negativo(const std::string& sql, const tsql::TipoSql& tipo);
};

}  // namespace holdara
