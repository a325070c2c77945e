#pragma once
// Rewrites the suite's Transact-SQL into statements SQLite runs. Pure text work,
// no database: the same rules apply on the native engine and on SQLite behind
// ODBC. What it rewrites:
//   - table hints "with(nolock)" (any hint list, any case and blanks) and "(nolock)"
//   - SELECT TOP n / TOP (n) -> LIMIT n at the end of that SELECT; TOP 100 PERCENT dropped
//   - [bracketed] names -> "quoted"; dbo. / [dbo]. owner prefixes dropped
//   - LEN(x) -> LENGTH(RTRIM(x)), ISNULL -> IFNULL, SUBSTRING -> SUBSTR,
//     CHARINDEX(a,b[,n]) -> INSTR(b,a) (start position emulated), DATALENGTH -> LENGTH,
//     GETDATE() -> datetime('now','localtime'), @@IDENTITY / SCOPE_IDENTITY() ->
//     last_insert_rowid(), @@ROWCOUNT -> changes(), CONVERT(type, x) -> CAST(x AS type),
//     CONVERT(NVARCHAR, d, 103) and the other date styles -> strftime('%d/%m/%Y', d)
//   - + next to a string literal -> || (T-SQL joins texts with +; a + between two
//     columns cannot be told from a sum and is left alone)
//   - #mm/dd/yyyy [hh:mm[:ss] [AM|PM]]# date literals -> 'yyyy-mm-dd[ hh:mm:ss]'
//   - N'...' -> '...'
//   - a string literal compared with =, <>, != or listed in IN (...) loses its trailing
//     blanks (SQL Server ignores them when it compares); assignments keep them
//   - batches: statements separated by ";" or written one after another on new lines
//     (CR, LF or CR LF) become separate statements; "GO" lines, session SET options
//     and bare BEGIN/END block markers are dropped; BEGIN/COMMIT/ROLLBACK TRAN[SACTION]
//     [name] become BEGIN/COMMIT/ROLLBACK TRANSACTION; TRUNCATE TABLE -> DELETE FROM;
//     ALTER TABLE t ADD a ..., b ... -> one ALTER TABLE per column
// String literals are never changed otherwise. Any input gives an answer: no
// exception for malformed text (SQLite reports the error when it runs it).

#include <string>
#include <string_view>
#include <vector>

namespace holdara {

class TraductorSqlite {
public:
    // The statements to run, in order, without trailing semicolons.
    static std::vector<std::string> Traducir(std::string_view transactSql);
    // The same statements joined by ";\n" (text to text).
    static std::string TraducirTexto(std::string_view transactSql);
};

}  // namespace holdara
