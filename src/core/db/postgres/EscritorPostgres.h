#pragma once
// Writes one statement of the Transact-SQL tree as PostgreSQL statements with
// SQL Server's meaning, or refuses it (tsql::ErrorTsql, 102) when it cannot be
// sure of that meaning. What it does besides spelling:
// - text compares as SQL Server's case-insensitive, accent-sensitive
//   collation with trailing blanks ignored: both sides trimmed on the right
//   under the nondeterministic ICU collation holdara.ci (comparisons, IN,
//   BETWEEN, CASE, NULLIF, ORDER BY, MIN/MAX); LIKE, CHARINDEX and REPLACE
//   through the holdara schema's functions, which follow the same rules;
// - NULLs sort first, as SQL Server sorts them;
// - text + text joins; a text literal beside a number or a date becomes that
//   type while writing (dates read with the session's DATEFORMAT);
// - IDENTITY as GENERATED ALWAYS AS IDENTITY (an explicit value is refused as
//   SQL Server refuses it); UNIQUE lets one NULL in, as SQL Server does;
// - each column's Transact-SQL type kept as its comment, so the catalogue
//   gives back the declared types;
// - names folded to lower case and quoted; a plain column keeps the spelling
//   the query gave it as the name of its result column;
// - #temporary tables in the session's temporary schema (pg_temp);
// - UPDATE / DELETE ... FROM over the FROM's joins, the rows written told
//   apart by their ctid; SELECT ... INTO as CREATE TABLE with the selected
//   columns' types, then INSERT; common table expressions (not recursive).
// What it cannot give SQL Server's answer for (DISTINCT over text with GROUP
// BY, a UNION over text mixed with UNION ALL, recursive CTEs, most conversions
// with a style, functions outside the holdara schema) it refuses, so that
// nothing answers differently.
// The holdara schema itself is InstalacionPostgres's.

#include <string>
#include <string_view>
#include <vector>

#include "db/sqlite/EscritorSqlite.h"  // ContextoSqlite: the session's values, the same for every writer
#include "db/tsql/Arbol.h"

namespace holdara {

class EscritorPostgres {
public:
    static std::vector<std::string> Escribir(const tsql::Sentencia& s, const ContextoSqlite& c);
    // "SELECT CASE WHEN <condition> THEN 1 ELSE 0 END" for an IF.
    static std::string Condicion(const tsql::Expresion& e, const ContextoSqlite& c);
    // A Transact-SQL name as PostgreSQL stores it (folded to lower case, quoted).
    static std::string Identificador(std::string_view nombre);
    // The name of an index: PostgreSQL's index names are per schema, SQL Server's per table.
    static std::string NombreIndice(std::string_view tabla, std::string_view indice);
};

}  // namespace holdara
