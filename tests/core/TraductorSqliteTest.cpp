// The Transact-SQL -> SQLite rewriting as text: one row per statement shape the
// suite writes, then the properties that must hold for any input.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "db/sqlite/TraductorSqlite.h"

using holdara::TraductorSqlite;

namespace {

// One row of the table: a label streamed on failure, a Transact-SQL input, and the exact
// statements Traducir must return for it, in order. An empty list means the input leaves nothing
// to run, as in the last row, which holds only comments and blanks.
struct Caso {
    const char* nombre;
    // Raw input, which may hold several statements split by semicolons, GO lines, CR, LF, or a new
    // statement keyword at the start of a line.
    const char* entrada;
    // Compared as exact text, so blanks count. For example, in the first row "with(nolock)"
    // becomes one blank, so the one blank before it and the two after it give the four blanks
    // before WHERE.
    std::vector<std::string> salida;
};

// Each row covers one rewrite or splitting rule. Some rows also check the limits of a rule. "TOP
// 100 PERCENT" is dropped because it means every row, but "TOP 10 PERCENT" passes through
// unchanged so that SQLite reports it. Text inside quotes is never touched, even where it looks
// like a hint, a bracket or TOP.
const std::vector<Caso> kCasos = {
    {"hint in lower case", "SELECT VALOR FROM TA_CONFIGURACION with(nolock)  WHERE CLAVE = 'X'",
     {"SELECT VALOR FROM TA_CONFIGURACION    WHERE CLAVE = 'X'"}},
    {"hint with blanks and a list", "SELECT * FROM T WITH ( NOLOCK , INDEX(ix_1) ) WHERE a=1",
     {"SELECT * FROM T   WHERE a=1"}},
    {"old hint without WITH", "SELECT * FROM T (NoLock) ORDER BY a", {"SELECT * FROM T   ORDER BY a"}},
    {"a CTE's WITH is not a hint", "WITH x AS (SELECT 1 AS a) SELECT a FROM x",
     {"WITH x AS (SELECT 1 AS a) SELECT a FROM x"}},
    {"TOP n", "select  top 1 * from AUX_ERR  with(nolock) ", {"select    * from AUX_ERR LIMIT 1"}},
    {"TOP (n) after DISTINCT", "SELECT DISTINCT TOP (5) a FROM T ORDER BY a", {"SELECT DISTINCT   a FROM T ORDER BY a LIMIT 5"}},
    {"TOP 100 PERCENT is all rows", "SELECT TOP 100 PERCENT * FROM T ORDER BY a", {"SELECT   * FROM T ORDER BY a"}},
    {"TOP in a subquery closes there", "SELECT a FROM (SELECT TOP 3 a FROM T ORDER BY a) x",
     {"SELECT a FROM (SELECT   a FROM T ORDER BY a LIMIT 3) x"}},
    {"LIMIT goes before a trailing comment", "SELECT TOP 2 * FROM T -- last two", {"SELECT   * FROM T LIMIT 2 -- last two"}},
    {"TOP n PERCENT is left to fail", "SELECT TOP 10 PERCENT a FROM T", {"SELECT TOP 10 PERCENT a FROM T"}},
    {"brackets", "SELECT [Nombre Largo], [a\"b], [x]]y] FROM [MA_CUENTAS]",
     {"SELECT \"Nombre Largo\", \"a\"\"b\", \"x]y\" FROM \"MA_CUENTAS\""}},
    {"owner prefixes", "SELECT * FROM dbo.T1 JOIN [dbo].[T2] ON T1.a = T2.a JOIN DBO.T3 ON 1=1",
     {"SELECT * FROM T1 JOIN \"T2\" ON T1.a = T2.a JOIN T3 ON 1=1"}},
    {"LEN ignores trailing blanks", "SELECT LEN(Nombre) FROM T", {"SELECT LENGTH(RTRIM(Nombre)) FROM T"}},
    {"LEN nested", "SELECT LEN(LEN(a) + LEN(b)) FROM T",
     {"SELECT LENGTH(RTRIM(LENGTH(RTRIM(a)) + LENGTH(RTRIM(b)))) FROM T"}},
    {"ISNULL, SUBSTRING, DATALENGTH", "SELECT ISNULL(a, 0), SUBSTRING(b, 1, 2), DATALENGTH(c) FROM T",
     {"SELECT IFNULL(a, 0), SUBSTR(b, 1, 2), LENGTH(c) FROM T"}},
    {"x IS NULL is not ISNULL", "SELECT a FROM T WHERE a IS NULL", {"SELECT a FROM T WHERE a IS NULL"}},
    {"CHARINDEX swaps its arguments", "SELECT CHARINDEX('-', Codigo) FROM T", {"SELECT INSTR( Codigo,'-') FROM T"}},
    {"CHARINDEX with a start", "SELECT CHARINDEX('a',b,3) FROM T",
     {"SELECT (CASE WHEN INSTR(SUBSTR(b,(3)),('a'))>0 THEN INSTR(SUBSTR(b,(3)),('a'))+(3)-1 ELSE 0 END) FROM T"}},
    {"CHARINDEX around a nested call", "SELECT CHARINDEX(LEN(a), SUBSTRING(b,1,3)) FROM T",
     {"SELECT INSTR( SUBSTR(b,1,3),LENGTH(RTRIM(a))) FROM T"}},
    {"CONVERT to a type and to a date style",
     "SELECT CONVERT(INT, a), CONVERT(NVARCHAR(20), b), CONVERT(NVARCHAR,Fecha,103), CONVERT(VARCHAR, F, 112) FROM T",
     {"SELECT CAST(a AS INT), CAST(b AS NVARCHAR(20)), strftime('%d/%m/%Y',Fecha), strftime('%Y%m%d',F) FROM T"}},
    {"+ beside a text literal joins texts", "SELECT 'Art: ' + Codigo + ' - ' + Nombre, a + b FROM T",
     {"SELECT 'Art: ' || Codigo || ' - ' || Nombre, a + b FROM T"}},
    {"VB date literal", "SELECT * FROM T WHERE F >= #01/31/2024# AND F < #2/1/2024#",
     {"SELECT * FROM T WHERE F >= '2024-01-31' AND F < '2024-02-01'"}},
    {"VB date and time literal", "UPDATE T SET F = #12/05/2023 3:04:05 PM#", {"UPDATE T SET F = '2023-12-05 15:04:05'"}},
    {"not a date: left alone", "SELECT * FROM #tmp WHERE a = #13/45/2024#", {"SELECT * FROM #tmp WHERE a = #13/45/2024#"}},
    {"N'...'", "INSERT INTO T (a) VALUES (N'año')", {"INSERT INTO T (a) VALUES ('año')"}},
    {"compared literal loses trailing blanks",
     "SELECT * FROM TA_TAREAS WHERE (TA_TAREAS.USUARIO = 'ana ') AND (x <> 'b  ') AND ('c ' != y)",
     {"SELECT * FROM TA_TAREAS WHERE (TA_TAREAS.USUARIO = 'ana') AND (x <> 'b') AND ('c' != y)"}},
    {"IN list loses trailing blanks", "SELECT * FROM T WHERE a IN ('x ', 'y')", {"SELECT * FROM T WHERE a IN ('x', 'y')"}},
    {"assigned literal keeps its blanks", "UPDATE T SET a = 'x  ', b = 'y ' WHERE c = 'z '",
     {"UPDATE T SET a = 'x  ', b = 'y ' WHERE c = 'z'"}},
    {"CASE inside SET compares", "UPDATE T SET a = CASE WHEN b = 'k ' THEN 'v ' END, c = 'w '",
     {"UPDATE T SET a = CASE WHEN b = 'k' THEN 'v ' END, c = 'w '"}},
    {"LIKE keeps its pattern", "SELECT * FROM T WHERE a LIKE 'x% '", {"SELECT * FROM T WHERE a LIKE 'x% '"}},
    {"literals are never rewritten", "SELECT 'with(nolock) [x] dbo.y TOP 5 LEN(' + N'#1/2/2003#' FROM T",
     {"SELECT 'with(nolock) [x] dbo.y TOP 5 LEN(' || '#1/2/2003#' FROM T"}},
    {"escaped quote inside a compared literal", "DELETE FROM T WHERE a = 'it''s  '", {"DELETE FROM T WHERE a = 'it''s'"}},
    {"added column with a named default", "ALTER TABLE dbo.T ADD c Bit Null CONSTRAINT DF_T_c DEFAULT (0)",
     {"ALTER TABLE T ADD c Bit Null CONSTRAINT DF_T_c DEFAULT (0)"}},
    {"several added columns", "ALTER TABLE T ADD a int NULL, b varchar(10) NULL",
     {"ALTER TABLE T ADD  a int NULL", "ALTER TABLE T ADD  b varchar(10) NULL"}},
    {"ALTER ... DROP COLUMN on the next line stays one statement", "ALTER TABLE T\nDROP COLUMN c",
     {"ALTER TABLE T\nDROP COLUMN c"}},
    {"script of the access log: CR only, no semicolons",
     "BEGIN TRANSACTION \r\r\rINSERT INTO T (a) VALUES ('x')\rINSERT INTO T (a) VALUES ('y')\r",
     {"BEGIN TRANSACTION", "INSERT INTO T (a) VALUES ('x')", "INSERT INTO T (a) VALUES ('y')"}},
    {"transaction spellings", "BEGIN TRAN\nCOMMIT TRAN\nBEGIN TRANSACTION t1\nROLLBACK TRANSACTION t1\nCOMMIT",
     {"BEGIN TRANSACTION", "COMMIT TRANSACTION", "BEGIN TRANSACTION", "ROLLBACK TRANSACTION", "COMMIT TRANSACTION"}},
    {"statement continuations on new lines are not split",
     "INSERT INTO T (a, b)\nSELECT a, b FROM U\nUNION ALL\nSELECT a, b FROM V\nUPDATE T\nSET a = 1\nWHERE b IN\n(SELECT b FROM U)",
     {"INSERT INTO T (a, b)\nSELECT a, b FROM U\nUNION ALL\nSELECT a, b FROM V", "UPDATE T\nSET a = 1\nWHERE b IN\n(SELECT b FROM U)"}},
    {"GO lines, SET options and semicolons", "SET NOCOUNT ON\nGO\nDELETE FROM T; DELETE FROM U\nGO\n",
     {"DELETE FROM T", "DELETE FROM U"}},
    {"TRUNCATE TABLE", "TRUNCATE TABLE dbo.T", {"DELETE FROM T"}},
    {"identity and clock functions", "SELECT @@IDENTITY, SCOPE_IDENTITY(), GETDATE(), @@ROWCOUNT",
     {"SELECT last_insert_rowid(), last_insert_rowid(), datetime('now','localtime'), changes()"}},
    {"a trigger body keeps its semicolons",
     "CREATE TRIGGER tr AFTER INSERT ON T BEGIN UPDATE U SET n = n + 1; DELETE FROM V; END\nDELETE FROM T",
     {"CREATE TRIGGER tr AFTER INSERT ON T BEGIN UPDATE U SET n = n + 1; DELETE FROM V; END", "DELETE FROM T"}},
    {"only comments and blanks: nothing to run", "  -- nothing\n /* here */ ", {}},
};

// A loop with EXPECT rather than ASSERT, so every row runs even after one fails. The streamed
// nombre tells which row broke.
TEST(TraductorSqlite, CadaFormaDeSentencia) {
    // Whole vectors are compared, so a wrong count of statements fails as surely as a wrong text.
    for (const auto& c : kCasos) EXPECT_EQ(TraductorSqlite::Traducir(c.entrada), c.salida) << c.nombre;
}

// TraducirTexto returns one string. It joins the statements with ";\n" and adds no semicolon after
// the last one.
TEST(TraductorSqlite, TextoUneLasSentencias) {
    EXPECT_EQ(TraductorSqlite::TraducirTexto("DELETE FROM T\nDELETE FROM U"), "DELETE FROM T;\nDELETE FROM U");
}

// A complete string literal survives the rewriting untouched wherever it
// sits (inputs of any shape are the fuzz target's).
TEST(TraductorSqlite, UnLiteralCompletoSobreviveIntacto) {
    // The literal holds every token a rule acts on: brackets, a hint, TOP, a line comment, a VB
    // date, a semicolon, GO and CR LF. Any rule that looked inside quotes, or any split at its
    // line breaks, would alter it and the find below would fail.
    const std::string literal = "'a [b] with(nolock) TOP 1 -- #1/1/2000# ; GO\r\n'";
    // Four places for the literal: a select list, a VALUES list, a SET assignment, and both
    // arguments of CHARINDEX around LEN, whose arguments get swapped and rewritten.
    for (const char* forma : {"SELECT %s FROM T", "INSERT INTO T VALUES (%s)", "UPDATE T SET a = %s",
                              "SELECT CHARINDEX(%s, LEN(%s)) FROM T"}) {
        std::string texto = forma;
        // Each pass searches from the start again. This ends because the literal itself contains
        // no "%s".
        for (size_t p; (p = texto.find("%s")) != std::string::npos;) texto.replace(p, 2, literal);
        // Goes through TraducirTexto, so the literal must survive both the rewrite and the joining
        // of statements.
        std::string salida = TraductorSqlite::TraducirTexto(texto);
        // Only checks that the literal appears somewhere in the output; the text around it may
        // change. On failure the input and the output are both printed.
        EXPECT_NE(salida.find(literal), std::string::npos) << texto << "\n->\n" << salida;
    }
}

// Each input leaves a quote, a call, a bracket or parentheses open. The test only requires that
// something comes out, not what.
TEST(TraductorSqlite, TextoMalFormadoNoSePierde) {
    // Unbalanced or unterminated text reaches SQLite, which reports it; the
    // rewriting never drops it silently.
    for (const char* t : {"'sin cierre", "SELECT CHARINDEX(", "SELECT CONVERT(INT", "SELECT LEN(a", "((((", "[sin cierre"})
        EXPECT_FALSE(TraductorSqlite::TraducirTexto(t).empty()) << t;
}

}  // namespace
