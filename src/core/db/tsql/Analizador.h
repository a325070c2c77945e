#pragma once
// Reads a Transact-SQL batch into its tree (Arbol.h), the whole batch before
// any of it runs, as SQL Server compiles a batch: a syntax error, or a
// construct this layer does not run (DECLARE, WHILE, MERGE, OUTPUT, CROSS
// APPLY, EXEC, cursors, TRY...CATCH, ...), throws ErrorTsql and nothing runs.
//
// The subset read: SELECT (DISTINCT, TOP, INTO, joins, derived tables, GROUP
// BY, HAVING, UNION/EXCEPT/INTERSECT, ORDER BY, OFFSET/FETCH, common table
// expressions), INSERT, UPDATE and DELETE (with FROM and joins), CREATE/ALTER/
// DROP TABLE, CREATE/DROP VIEW and INDEX, TRUNCATE TABLE, transactions, SET
// options, IF [NOT] EXISTS (...) and IF conditions with BEGIN...END blocks.
// Table hints and the dbo owner are read and dropped.

#include <string_view>

#include "db/tsql/Arbol.h"

namespace holdara::tsql {

class Analizador {
public:
    static Lote Analizar(std::string_view texto);
    // Whether a word is one of SQL Server's reserved keywords (upper case or not).
    static bool EsReservada(std::string_view palabra);
    // The part named in DATEADD/DATEDIFF/DATEPART as one name ("yy" -> "year"); "" if none.
    static std::string ParteDeFecha(std::string_view palabra);
};

}  // namespace holdara::tsql
