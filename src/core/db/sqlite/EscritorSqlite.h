#pragma once
// Writes one statement of the Transact-SQL tree as SQLite statements with
// SQL Server's meaning, or refuses it (tsql::ErrorTsql) when SQLite cannot
// give that meaning. What it does besides spelling:
// - text compares under the HOLDARA_CI_AS collation (or HOLDARA_CI, the same
//   equality, on columns declared with it, so their indexes still serve):
//   every comparison, IN, BETWEEN, CASE, ORDER BY, GROUP BY, DISTINCT, UNION,
//   MIN/MAX of text; LIKE, UPPER/LOWER, CHARINDEX, REPLACE through the
//   holdara_* functions that follow the collation;
// - types as SQL Server sees them, from the catalogue (EsquemaTsql): text +
//   text joins, numbers add, a text beside a number or a date is converted
//   (literals while writing, columns at run time with SQL Server's errors);
//   unknown types are decided at run time by holdara_operar;
// - dates kept in one stored form (FechasTsql::Almacenada); date literals
//   read with the session's DATEFORMAT;
// - IDENTITY as an AUTOINCREMENT rowid; @@IDENTITY, @@ROWCOUNT, @@TRANCOUNT,
//   @@ERROR as the session's current values;
// - UPDATE/DELETE ... FROM with joins through the target's rowid; SELECT ...
//   INTO as CREATE TABLE with the selected columns' types and INSERT; #t as a
//   TEMP table; TOP, OFFSET/FETCH as LIMIT; names quoted with backticks.
// Transactions, SET, IF and blocks belong to the runner (LoteSqlite).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/tsql/Arbol.h"
#include "db/tsql/EsquemaTsql.h"
#include "db/tsql/FechasTsql.h"

namespace holdara {

struct ContextoSqlite {
    tsql::EsquemaTsql* Esquema = nullptr;  // nullptr: every table unknown
    tsql::OrdenFecha Orden = tsql::OrdenFecha::DiaMesAnio;
    int PrimerDia = 1;                     // DATEFIRST
    std::optional<int64_t> Identidad;      // @@IDENTITY / SCOPE_IDENTITY()
    int64_t FilasUltima = 0;               // @@ROWCOUNT
    int Transacciones = 0;                 // @@TRANCOUNT
    int UltimoError = 0;                   // @@ERROR
    // When given, a query's output columns with the types SQL Server gives
    // them (tsql::ReglasTipo), for the runner to type the result set by.
    std::vector<tsql::ColumnaEsquema>* Salida = nullptr;
};

class EscritorSqlite {
public:
    // The SQLite statements, in order, that do what `s` does. Several for
    // SELECT ... INTO, ALTER TABLE with several columns, a CREATE TABLE with an
    // identity seed, TRUNCATE of a table with an identity: the runner makes
    // them one unit.
    static std::vector<std::string> Escribir(const tsql::Sentencia& s, const ContextoSqlite& c);
    // "SELECT CASE WHEN <condition> THEN 1 ELSE 0 END" for an IF.
    static std::string Condicion(const tsql::Expresion& e, const ContextoSqlite& c);
    // `name` quoted as SQLite never mistakes for a string.
    static std::string Identificador(std::string_view nombre);
};

}  // namespace holdara
