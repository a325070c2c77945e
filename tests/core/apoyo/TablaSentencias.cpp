/*
 * Holds the shared table of SQL statement cases and two lists that go with it. Each case names a
 * preparation, one batch, and what that batch must give: rows as "|"-joined texts, column types or
 * names, an error number, or a follow-up query and its rows. TablasDeLaTabla names the tables the
 * shared CREATE TABLE constants make. RechazadasEnPostgres maps a case's Nombre to the construct
 * PostgreSQL refuses in it. All three are function-local statics: each is built on its first call
 * and returned by reference.
 */
#include "apoyo/TablaSentencias.h"

namespace holdara::pruebas {

namespace {

// The general text table. Its key k is the column the collation cases probe: 'jefe' is stored and
// found as 'JEFE   '. Both v and n admit NULL, so an insert that names only k leaves them NULL.
// The case "cualquier cosa mas NULL es NULL" reads k + v and n + 1 as NULL because of this.
const std::string kT = "CREATE TABLE T (k VARCHAR(20) NOT NULL PRIMARY KEY, v VARCHAR(20) NULL, n INT NULL)";
// Partner of T for joins, UPDATE FROM and DELETE FROM. Its key is also text, so a row such as 'ANA
// ' joins T's 'Ana' only through the collation's equality, which ignores case and trailing blanks.
const std::string kU = "CREATE TABLE U (k VARCHAR(20) NOT NULL PRIMARY KEY, w VARCHAR(20) NULL)";
// The date table. d admits NULL and is DATETIME, so it holds both bare dates and dates with a
// time. The date cases fill it from kFilasF.
const std::string kF = "CREATE TABLE F (id INT NOT NULL PRIMARY KEY, d DATETIME NULL)";
// Three rows sharing one INSERT batch, with no separators between the statements. Rows 1 and 3
// fall on the same day, one second apart, and row 2 falls two weeks later at 08:00. So equality
// with '20241201' finds only row 1, the range [01/12/2024, 02/12/2024) finds rows 1 and 3, and
// ORDER BY d DESC gives 2, 3, 1.
const std::string kFilasF =
    "INSERT INTO F (id, d) VALUES (1, '20241201') "
    "INSERT INTO F (id, d) VALUES (2, '20241215 08:00:00') "
    "INSERT INTO F (id, d) VALUES (3, '20241201 00:00:01')";
// A fixed-length text column for the cases on trailing blanks. 'ab' stored in CHAR(5) reads back
// as "ab   ", so LEN(ch + 'x') is 6 while LEN(ch) is 2.
const std::string kC = "CREATE TABLE C (id INT NOT NULL PRIMARY KEY, ch CHAR(5) NULL)";
// An IDENTITY column seeded at 1 with step 1. Inserts that leave Id out get 1, 2 and so on. An
// explicit Id is expected to fail with an error unless the batch uses SET IDENTITY_INSERT, which
// the table marks as a refused construct.
const std::string kN = "CREATE TABLE N (Id INT IDENTITY(1,1) PRIMARY KEY, nombre VARCHAR(10) NULL)";
// The constraint table: a CHECK on n, a NOT NULL column with a default, and a three-character
// column. In "restriccion CHECK, NOT NULL y longitud", only ('d', 1) breaks none of them. That row
// lands with obligatorio taking its default 'x', so the check query expects the single row "d|x".
const std::string kW =
    "CREATE TABLE W (k VARCHAR(5) NOT NULL PRIMARY KEY, n INT NULL CHECK (n >= 0), obligatorio VARCHAR(5) NOT NULL "
    "DEFAULT ('x'), corto VARCHAR(3) NULL)";

// Decimals and money at the ends of their ranges (34 integer digits in N).
const std::string kE =
    "CREATE TABLE E (k INT NOT NULL PRIMARY KEY, M MONEY NULL, SM SMALLMONEY NULL, D DECIMAL(18,4) NULL, "
    "N NUMERIC(38,4) NULL)";
// Row k=1 holds each type's largest value and row k=2 its smallest. N's values have 34 integer
// digits, and D's have the 18 digits that DECIMAL(18,4) allows. Rows 3 and 4 hold 0.5 and 12 in
// every column. Summing rows 1 and 3 gives D 98765432109876.5432 + 0.5 = 98765432109877.0432 and
// SM 214748.3647 + 0.5 = 214748.8647, the values the SUM case expects. Adding 0.0001 to row 1's SM
// leaves smallmoney's range, and the overflow case counts on that.
const std::string kFilasE =
    "INSERT INTO E (k, M, SM, D, N) VALUES (1, 922337203685477.5807, 214748.3647, 98765432109876.5432, "
    "1234567890123456789012345678901234.5678) "
    "INSERT INTO E (k, M, SM, D, N) VALUES (2, -922337203685477.5808, -214748.3648, -98765432109876.5432, "
    "-1234567890123456789012345678901234.5678) "
    "INSERT INTO E (k, M, SM, D, N) VALUES (3, 0.5, 0.5, 0.5, 0.5) "
    "INSERT INTO E (k, M, SM, D, N) VALUES (4, 12, 12, 12, 12)";

// A BIT column, for the cases on casting BIT to INT and mixing it into a UNION with integers.
const std::string kQ = "CREATE TABLE Q (id INT NOT NULL PRIMARY KEY, b BIT NULL)";
// Row 1 holds 1 and row 2 holds 0. "BIT en una UNION con enteros" therefore expects 0, 1 from b, 7
// from the literal, and 6, 5 from CAST(b AS INT) + 5, sorted as 0, 1, 5, 6, 7.
const std::string kFilasQ = "INSERT INTO Q (id, b) VALUES (1, 1) INSERT INTO Q (id, b) VALUES (2, 0)";

// "SELECT 1 op 1 op 1 ...": a chain of `eslabones` operators.
std::string Cadena(const std::string& op, int eslabones) {
    // Builds a chain of ones joined by the operator. Cadena("+", 2) is "SELECT 1 + 1 + 1", and a
    // count of zero or less leaves "SELECT 1". Cases call .substr(7) to drop the leading "SELECT "
    // so that several chains fit into one SELECT list.
    std::string r = "SELECT 1";
    // Each pass appends one link, so the result holds eslabones + 1 ones. Cadena("+", 300)
    // evaluates to 301. Cadena("-", 40).substr(7) + " * 2 + 3" becomes 1 minus 39 ones, minus 1 *
    // 2, plus 3, which is -37, the value the arithmetic chain case expects.
    for (int i = 0; i < eslabones; ++i) r += " " + op + " 1";
    return r;
}

}  // namespace

// Maps a case's Nombre to the text PostgreSQL is expected to refuse it with. Every key is the
// Nombre of a case in TablaSentencias, so renaming a case there also means renaming its key here.
// A std::map keeps the keys sorted and unique, so a second entry for the same name would be
// dropped by the initializer list.
const std::map<std::string, std::string>& RechazadasEnPostgres() {
    // Built once, on the first call. The comments inside group the entries by the reason the
    // server refuses them. Several entries (DECLARE, WHILE, MERGE and the rest of that group)
    // share their construct text with the Construccion field of the matching case.
    static const std::map<std::string, std::string> filas = {
        // The server would bring the branches to one type by its own rules, not by SQL Server's precedence.
        {"UNION ALL de money ordenado por la posicion", "UNION of columns of different types"},
        {"UNION de decimales ordenado por el alias descendente", "UNION of columns of different types"},
        {"UNION ALL ordenado por el nombre de la columna decimal del primer SELECT", "UNION of columns of different types"},
        {"UNION ordenado cuyo primer SELECT da una expresion decimal", "UNION of columns of different types"},
        {"UNION sin ORDER BY junta un decimal con literales del mismo valor", "UNION of columns of different types"},
        {"BIT en una UNION con enteros", "UNION of columns of different types"},
        // Not yet written with the collation's comparison of texts.
        {"EXCEPT de decimales por su valor", "EXCEPT"},
        {"INTERSECT de money por su valor", "INTERSECT"},
        // A text read as a date in a style: only a date's numeric styles to text are written.
        {"CONVERT a fecha con y sin estilo", "CONVERT with a style"},
        // The suite's VB dates, which SQL Server refuses too (the embedded engine reads them).
        {"literal VB #m/d/yyyy# de la suite", "A date between # signs"},
        {"@@IDENTITY y SCOPE_IDENTITY", "The function SCOPE_IDENTITY"},
        {"TOP n PERCENT por debajo de 100", "TOP ... PERCENT"},
        // A number of days as a date.
        {"un número de días fuera de datetime", "A conversion of a non-literal value to a date"},
        {"DATEADD con una fecha numérica enorme", "A conversion of a non-literal value to a date"},
        // A PostgreSQL transaction keeps the isolation level it began with.
        {"otro nivel en medio de una transaccion", "SET TRANSACTION ISOLATION LEVEL SERIALIZABLE inside a transaction"},
        // Refused on the embedded engine too.
        {"DECLARE", "DECLARE"},
        {"WHILE", "WHILE"},
        {"MERGE", "MERGE"},
        {"OUTPUT", "OUTPUT"},
        {"CROSS APPLY", "CROSS APPLY"},
        {"EXEC", "EXEC"},
        {"funcion de ventana", "A window function (OVER)"},
        {"expresion de tabla recursiva", "A recursive common table expression"},
        {"SET IDENTITY_INSERT", "SET IDENTITY_INSERT"},
    };
    // Returns a reference to the static, so callers share one map and must not hold it past the
    // end of the program.
    return filas;
}

// The names of the tables the CREATE TABLE constants above make, one per constant. Cases also
// create tables inline (Q, U, C, E, T with other columns) and through SELECT INTO (U, W, #t), all
// under these names or as # temporary tables.
const std::vector<std::string>& TablasDeLaTabla() {
    // Eight names, in no order the code relies on here. Adding a constant for a new table means
    // adding its name to this list if that table must be handled with the others.
    static const std::vector<std::string> t = {"T", "U", "W", "N", "F", "C", "E", "Q"};
    return t;
}

// The case table. Each entry's Preparar runs before its Sentencia. Filas holds the expected rows,
// with columns joined by "|" and NULL spelled "NULL". Error holds an expected error number, and
// Comprobar with FilasComprobadas checks state after the batch. In FilasConError, "--" marks where
// a failing statement falls among the result sets.
const std::vector<CasoSentencia>& TablaSentencias() {
    // The designated initializers must name the fields in the order CasoSentencia declares them,
    // as C++20 requires, or the entry does not compile. A field an entry leaves out takes its
    // default. The vector is built once, on the first call, and that build also runs Cadena and
    // the lambda below.
    static const std::vector<CasoSentencia> casos = {
        // ---- text compares as SQL Server's case-insensitive, accent-sensitive collation ----
        {.Nombre = "igualdad sin mayusculas ni blancos finales",
         .Preparar = {kT, "INSERT INTO T (k, v) VALUES ('jefe', 'uno')"},
         .Sentencia = "SELECT v FROM T WHERE k = 'JEFE   '",
         .Filas = {"uno"}},
        {.Nombre = "igualdad con blancos finales en un join por una columna sin indice",
         .Preparar = {"CREATE TABLE Q (id INT NOT NULL PRIMARY KEY, a VARCHAR(20) NULL, c CHAR(6) NULL, n INT NULL)",
                      "INSERT INTO Q (id, a, c, n) VALUES (1, 'abc', 'abc', 1)",
                      "INSERT INTO Q (id, a, c, n) VALUES (2, 'ABC', 'z', 1)"},
         .Sentencia = "SELECT COUNT(*) FROM Q x INNER JOIN Q y ON x.n = y.n WHERE x.a = y.c",
         .Filas = {"2"}},
        {.Nombre = "distinto ignora mayusculas y blancos finales",
         .Preparar = {kT, "INSERT INTO T (k, v) VALUES ('jefe', 'uno')"},
         .Sentencia = "SELECT COUNT(*) FROM T WHERE k <> 'Jefe '",
         .Filas = {"0"}},
        {.Nombre = "los acentos cuentan",
         .Preparar = {kT, "INSERT INTO T (k, v) VALUES ('arbol', 'uno')"},
         .Sentencia = "SELECT COUNT(*) FROM T WHERE k = 'árbol'",
         .Filas = {"0"}},
        {.Nombre = "expresiones de texto comparadas con literales",
         .Preparar = {kT, "INSERT INTO T (k, v) VALUES ('  jefe ', 'uno')"},
         .Sentencia = "SELECT COUNT(*) FROM T WHERE LTRIM(RTRIM(k)) = 'JEFE' AND UPPER(v) = 'uno' "
                      "AND SUBSTRING(LTRIM(k), 1, 2) = 'JE' AND LTRIM(k) + 'x' = 'JEFE x'",
         .Filas = {"1"}},
        {.Nombre = "IN y columnas comparadas entre si",
         .Preparar = {kT, kU, "INSERT INTO T (k, v) VALUES ('Ana', 'uno') INSERT INTO U (k, w) VALUES ('ANA  ', 'dos')"},
         .Sentencia = "SELECT T.v, U.w FROM T INNER JOIN U ON T.k = U.k WHERE T.k IN ('ana ', 'otro')",
         .Filas = {"uno|dos"}},
        {.Nombre = "CASE y NULLIF con la colacion",
         .Sentencia = "SELECT CASE 'Jefe' WHEN 'JEFE' THEN 1 ELSE 0 END, NULLIF('a', 'A ')",
         .Filas = {"1|NULL"}},
        {.Nombre = "LIKE con letras castellanas",
         .Sentencia = "SELECT CASE WHEN 'PEÑA' LIKE 'peña' THEN 1 ELSE 0 END, "
                      "CASE WHEN 'ÁRBOL' LIKE 'árb%' THEN 1 ELSE 0 END, "
                      "CASE WHEN 'arbol' LIKE 'árbol' THEN 1 ELSE 0 END",
         .Filas = {"1|1|0"}},
        {.Nombre = "LIKE con conjuntos y comodines",
         .Preparar = {kT, "INSERT INTO T (k) VALUES ('Ana') INSERT INTO T (k) VALUES ('beto') "
                          "INSERT INTO T (k) VALUES ('Carla') INSERT INTO T (k) VALUES ('dora') "
                          "INSERT INTO T (k) VALUES ('a_c')"},
         .Sentencia = "SELECT k FROM T WHERE k LIKE '[a-c]%' AND k NOT LIKE '[^bc]_c' AND k NOT LIKE 'a!_%' ESCAPE '!' "
                      "ORDER BY k",
         .Filas = {"Ana", "beto", "Carla"}},
        {.Nombre = "LIKE con un conjunto negado y un guion bajo",
         .Preparar = {kT, "INSERT INTO T (k) VALUES ('Ana') INSERT INTO T (k) VALUES ('beto') "
                          "INSERT INTO T (k) VALUES ('eva')"},
         .Sentencia = "SELECT k FROM T WHERE k LIKE '[^a]_%' ORDER BY k",
         .Filas = {"beto", "eva"}},
        {.Nombre = "ORDER BY con acentos y eñe",
         .Preparar = {kT, "INSERT INTO T (k) VALUES ('o') INSERT INTO T (k) VALUES ('ñ') INSERT INTO T (k) VALUES ('b') "
                          "INSERT INTO T (k) VALUES ('A') INSERT INTO T (k) VALUES ('n') INSERT INTO T (k) VALUES ('á') "
                          "INSERT INTO T (k) VALUES ('C')"},
         .Sentencia = "SELECT k FROM T ORDER BY k",
         .Filas = {"A", "á", "b", "C", "n", "ñ", "o"}},
        {.Nombre = "GROUP BY y DISTINCT juntan lo que la colacion iguala",
         .Preparar = {kT, "INSERT INTO T (k, v) VALUES ('1', 'x') INSERT INTO T (k, v) VALUES ('2', 'X') "
                          "INSERT INTO T (k, v) VALUES ('3', 'x  ') INSERT INTO T (k, v) VALUES ('4', 'y')"},
         .Sentencia = "SELECT COUNT(*), (SELECT COUNT(*) FROM (SELECT DISTINCT v FROM T) d) FROM T GROUP BY v ORDER BY COUNT(*)",
         .Filas = {"1|2", "3|2"}},
        {.Nombre = "MIN y MAX de texto",
         .Preparar = {kT, "INSERT INTO T (k) VALUES ('b') INSERT INTO T (k) VALUES ('A') INSERT INTO T (k) VALUES ('Z') "
                          "INSERT INTO T (k) VALUES ('á')"},
         .Sentencia = "SELECT MIN(k), MAX(k) FROM T",
         .Filas = {"A|Z"}},
        {.Nombre = "UPPER y LOWER de letras de Windows-1252",
         .Sentencia = "SELECT UPPER('peña ñandú'), LOWER('ÁRBOL ÑANDÚ')",
         .Filas = {"PEÑA ÑANDÚ|árbol ñandú"}},
        {.Nombre = "columna agregada con ALTER TABLE",
         .Preparar = {kT, "INSERT INTO T (k) VALUES ('a')", "ALTER TABLE T ADD c VARCHAR(10) NULL",
                      "UPDATE T SET c = 'abc'"},
         .Sentencia = "SELECT k FROM T WHERE c = 'ABC'",
         .Filas = {"a"}},

        // ---- + by the operands' types ----
        {.Nombre = "texto mas texto concatena",
         .Sentencia = "SELECT '12' + '30', 'abc' + 'def'",
         .Filas = {"1230|abcdef"}},
        {.Nombre = "columnas de texto y de numero",
         .Preparar = {kT, "INSERT INTO T (k, v, n) VALUES ('12', '30', 30)"},
         .Sentencia = "SELECT k + v, k + n, n + n, n + '5' FROM T",
         .Filas = {"1230|42|60|35"}},
        {.Nombre = "texto que no es numero mas numero",
         .Sentencia = "SELECT 'abc' + 1",
         .Error = 245},
        {.Nombre = "cualquier cosa mas NULL es NULL",
         .Preparar = {kT, "INSERT INTO T (k) VALUES ('a')"},
         .Sentencia = "SELECT 'a' + NULL, 1 + NULL, k + v, n + 1 FROM T",
         .Filas = {"NULL|NULL|NULL|NULL"}},
        {.Nombre = "decimales exactos",
         .Sentencia = "SELECT 0.1 + 0.2, 1.10 * 3, 7.0 / 2",
         .Filas = {"0.3|3.3|3.5"}},
        {.Nombre = "extremos de money y decimales largos sin perder cifras",
         .Sentencia = "SELECT CAST(CAST(922337203685477.5807 AS MONEY) AS VARCHAR(30)), "
                      "CAST(CAST(-922337203685477.5808 AS MONEY) AS VARCHAR(30)), "
                      "CAST(CAST(98765432109876.5432 AS DECIMAL(18,4)) + 0.0001 AS VARCHAR(30))",
         .Filas = {"922337203685477.58|-922337203685477.58|98765432109876.5433"}},
        {.Nombre = "division de decimales sin pasar por un doble",
         .Sentencia = "SELECT CASE WHEN 9999999999999999 / 10000000000000000 < 1 THEN 1 ELSE 0 END, "
                      "CAST(0.3 AS DECIMAL(5,1)) / CAST(0.1 AS DECIMAL(5,1)), "
                      "CAST(-2.0 AS DECIMAL(2,1)) / CAST(3 AS DECIMAL(1,0)), "
                      "'x' + CAST(CAST(10000000000000.1 AS DECIMAL(18,4)) AS VARCHAR(30))",
         .Filas = {"1|3|-0.666666|x10000000000000.1000"}},
        // 512 rows of 100000000.0001: a double sum drifts in the fourth decimal.
        {.Nombre = "SUM y AVG de decimales y money exactos",
         .Preparar = {"CREATE TABLE T (D DECIMAL(15,4) NULL, M MONEY NULL)",
                      "INSERT INTO T (D, M) VALUES (100000000.0001, 100000000.0001)",
                      "INSERT INTO T (D, M) SELECT D, M FROM T", "INSERT INTO T (D, M) SELECT D, M FROM T",
                      "INSERT INTO T (D, M) SELECT D, M FROM T", "INSERT INTO T (D, M) VALUES (NULL, NULL)"},
         .Sentencia = "SELECT SUM(a.D) - 51200000000, AVG(a.D) - 100000000, "
                      "SUM(a.M) - 51200000000, AVG(a.M) - 100000000, SUM(DISTINCT a.M) - 100000000 "
                      "FROM T a, T b, T c WHERE b.D IS NOT NULL AND c.D IS NOT NULL",
         .Filas = {"0.0512|0.0001|0.0512|0.0001|0.0001"}},
        {.Nombre = "money junto a su extremo sin redondear",
         .Sentencia = "SELECT CASE WHEN CAST(922337203685477 AS MONEY) + CAST(0.0001 AS MONEY) > "
                      "CAST(922337203685477 AS MONEY) THEN 1 ELSE 0 END",
         .Filas = {"1"}},
        {.Nombre = "texto a decimal sin pasar por un doble",
         .Sentencia = "SELECT 'x' + CAST(CAST('98765432109876.5432' AS DECIMAL(18,4)) AS VARCHAR(30))",
         .Filas = {"x98765432109876.5432"}},
        {.Nombre = "money fuera de rango",
         .Sentencia = "SELECT CAST(922337203685477.5808 AS MONEY)",
         .Error = 8115},
        {.Nombre = "extremos de decimales y money guardados y leidos",
         .Preparar = {kE, kFilasE},
         .Sentencia = "SELECT M, SM, D, N FROM E ORDER BY k",
         .Filas = {"922337203685477.5807|214748.3647|98765432109876.5432|1234567890123456789012345678901234.5678",
                   "-922337203685477.5808|-214748.3648|-98765432109876.5432|-1234567890123456789012345678901234.5678",
                   "0.5|0.5|0.5|0.5", "12|12|12|12"}},
        {.Nombre = "ORDER BY y comparaciones con literales de otra escala",
         .Preparar = {kE, kFilasE},
         .Sentencia = "SELECT k FROM E WHERE D >= 0.50 AND M < 922337203685477.58070 ORDER BY N DESC",
         .Filas = {"4", "3"}},
        {.Nombre = "igualdades y rangos con literales de mas cifras que la columna",
         .Preparar = {kE, kFilasE},
         .Sentencia = "SELECT k FROM E WHERE N > 1234567890123456789012345678901234 OR D = -98765432109876.54320 "
                      "OR M = 922337203685477.58071 OR (D BETWEEN 0.5 AND 12.00000 AND N IN (12.0, 0.50, 7)) "
                      "ORDER BY M",
         .Filas = {"2", "3", "4", "1"}},
        {.Nombre = "comparaciones de expresiones decimales y money",
         .Preparar = {kE, kFilasE},
         .Sentencia = "SELECT k FROM E WHERE SM > 12.5 OR M - 0.0001 > 922337203685477.5805 OR -D > 98765432109876.5431 "
                      "ORDER BY D * 1",
         .Filas = {"2", "1"}},
        {.Nombre = "decimales y money exactos por UPDATE y cambio de signo",
         .Preparar = {kE, kFilasE, "UPDATE E SET M = M - 0.0001, D = -98765432109876.5432, N = -N WHERE k = 1"},
         .Sentencia = "SELECT M, D, N, -M FROM E WHERE k = 1",
         .Filas = {"922337203685477.5806|-98765432109876.5432|-1234567890123456789012345678901234.5678|"
                   "-922337203685477.5806"}},
        {.Nombre = "SUM, MIN y MAX de los extremos",
         .Preparar = {kE, kFilasE},
         .Sentencia = "SELECT SUM(M), SUM(D), MAX(N), MIN(M) FROM E WHERE k IN (1, 2)",
         .Filas = {"-0.0001|0|1234567890123456789012345678901234.5678|-922337203685477.5808"}},
        {.Nombre = "MIN y MAX de expresiones decimales y money por su valor",
         .Preparar = {kE, "INSERT INTO E (k, D, M) VALUES (1, -43.62, 5) INSERT INTO E (k, D, M) VALUES (2, -691.25, 40) "
                          "INSERT INTO E (k, D, M) VALUES (3, NULL, NULL)"},
         .Sentencia = "SELECT MIN(ISNULL(D, 0)), MAX(ISNULL(D, 0)), MIN(D * 1), MAX(-D), MIN(M + 0), MAX(ISNULL(M, 100)) "
                      "FROM E",
         .Filas = {"-691.25|0|-691.25|691.25|5|100"}},
        {.Nombre = "SUM y AVG de decimales de 34 cifras enteras",
         .Preparar = {kE, kFilasE},
         .Sentencia = "SELECT SUM(D), AVG(D), SUM(N), SUM(SM) FROM E WHERE k IN (1, 3)",
         .Filas = {"98765432109877.0432|49382716054938.5216|1234567890123456789012345678901235.0678|214748.8647"}},
        // AVG of decimal(38,4) is decimal(38,6): 34 integer digits no longer fit.
        {.Nombre = "AVG de decimales de 34 cifras enteras desborda",
         .Preparar = {kE, kFilasE},
         .Sentencia = "SELECT AVG(N) FROM E WHERE k IN (1, 3)",
         .Error = 8115},
        {.Nombre = "SUM de money mas alla de su rango",
         .Preparar = {kE, kFilasE},
         .Sentencia = "SELECT SUM(M) FROM E WHERE k IN (1, 3)",
         .Error = 8115},
        {.Nombre = "decimal fuera del rango de su columna",
         .Preparar = {kE, kFilasE},
         .Sentencia = "INSERT INTO E (k, D) VALUES (5, 98765432109876543.21)",
         .Error = 8115,
         .Comprobar = "SELECT COUNT(*) FROM E",
         .FilasComprobadas = {"4"}},
        {.Nombre = "smallmoney fuera de rango al actualizar",
         .Preparar = {kE, kFilasE},
         .Sentencia = "UPDATE E SET SM = SM + 0.0001 WHERE k = 1",
         .Error = 8115,
         .Comprobar = "SELECT SM FROM E WHERE k = 1",
         .FilasComprobadas = {"214748.3647"}},
        {.Nombre = "indice sobre una columna decimal",
         .Preparar = {kE, kFilasE, "CREATE INDEX IX_E_D ON E (D)"},
         .Sentencia = "SELECT k FROM E WHERE D < 98765432109876.5432 ORDER BY D",
         .Filas = {"2", "3", "4"}},
        {.Nombre = "clave decimal iguala escalas distintas",
         .Preparar = {"CREATE TABLE Q (D DECIMAL(9,2) NOT NULL PRIMARY KEY)", "INSERT INTO Q (D) VALUES (1.5)"},
         .Sentencia = "INSERT INTO Q (D) VALUES (1.50)",
         .Error = 2627},
        {.Nombre = "CAST y CONVERT de los extremos",
         .Preparar = {kE, kFilasE},
         .Sentencia = "SELECT CAST(M AS VARCHAR(30)), CAST(D AS BIGINT), CAST(M AS DECIMAL(19,4)), "
                      "CONVERT(VARCHAR(40), N), CAST(SM AS DECIMAL(10,4)) FROM E WHERE k = 1",
         .Filas = {"922337203685477.58|98765432109876|922337203685477.5807|1234567890123456789012345678901234.5678|"
                   "214748.3647"}},
        // ROUND keeps the argument's type (smallmoney becomes money) and rounds
        // half away from zero; a third argument other than 0 truncates. FLOOR
        // and CEILING give decimal(p,0).
        {.Nombre = "ROUND, FLOOR, CEILING, ABS y SIGN de decimales sin pasar por un doble",
         .Preparar = {kE, kFilasE},
         .Sentencia = "SELECT ROUND(D, 3), ROUND(D, 0), ROUND(D, -3), ROUND(D, 2, 1), FLOOR(D), CEILING(D), "
                      "ROUND(N, 2), FLOOR(N), CEILING(N), ABS(N), SIGN(N), SIGN(D * 0) FROM E WHERE k = 2",
         .Filas = {"-98765432109876.543|-98765432109877|-98765432110000|-98765432109876.54|-98765432109877|"
                   "-98765432109876|-1234567890123456789012345678901234.5700|-1234567890123456789012345678901235|"
                   "-1234567890123456789012345678901234|1234567890123456789012345678901234.5678|-1|0"}},
        {.Nombre = "ROUND, FLOOR, CEILING y ABS de money en sus extremos",
         .Preparar = {kE, kFilasE},
         .Sentencia = "SELECT ROUND(M, 2), ROUND(M, 3, 1), FLOOR(M), CEILING(-M), ABS(-M), SIGN(M), ROUND(SM, 3) "
                      "FROM E WHERE k = 1",
         .Filas = {"922337203685477.58|922337203685477.58|922337203685477|-922337203685477|922337203685477.5807|1|"
                   "214748.365"}},
        {.Nombre = "ROUND que deja el tipo desborda",
         .Sentencia = "SELECT ROUND(CAST(9.99 AS DECIMAL(3,2)), 1)",
         .Error = 8115},
        {.Nombre = "ROUND de money al entero mas alla de su rango desborda",
         .Preparar = {kE, kFilasE},
         .Sentencia = "SELECT ROUND(M, 0) FROM E WHERE k = 1",
         .Error = 8115},
        {.Nombre = "ABS del menor money desborda",
         .Preparar = {kE, kFilasE},
         .Sentencia = "SELECT ABS(M) FROM E WHERE k = 2",
         .Error = 8115},
        // POWER of decimal(p,s) is decimal(38,s), of money money.
        {.Nombre = "POWER de decimales y money exacto",
         .Preparar = {kE, kFilasE},
         .Sentencia = "SELECT POWER(D, 2), POWER(N, 1), POWER(CAST(2.5 AS DECIMAL(5,1)), 3), "
                      "(SELECT POWER(D, -1) FROM E WHERE k = 4), (SELECT POWER(M, 2) FROM E WHERE k = 3) FROM E WHERE k = 1",
         .Filas = {"9754610579850632523702179545.5815|1234567890123456789012345678901234.5678|15.6|0.0833|0.25"}},
        {.Nombre = "POWER de decimales fuera de decimal(38,s) desborda",
         .Preparar = {kE, kFilasE},
         .Sentencia = "SELECT POWER(N, 2) FROM E WHERE k = 1",
         .Error = 8115},
        // % of decimals keeps the dividend's sign; its type is
        // decimal(min(p1-s1, p2-s2) + max(s1,s2), max(s1,s2)).
        {.Nombre = "modulo de decimales y money exacto",
         .Preparar = {kE, kFilasE},
         .Sentencia = "SELECT D % 1000, N % 1000, M % 1, D % CAST(0.0013 AS DECIMAL(5,4)) FROM E WHERE k = 2",
         .Filas = {"-876.5432|-234.5678|-0.5808|-0.0008"}},
        // An alias (even one that also names a column) or a position sorts by
        // the numbers of the expression behind it.
        {.Nombre = "ORDER BY el alias de una expresion decimal",
         .Preparar = {kE, kFilasE},
         .Sentencia = "SELECT k, -D AS D, M * 1 AS m1 FROM E ORDER BY D, m1",
         .Filas = {"1|-98765432109876.5432|922337203685477.5807", "4|-12|12", "3|-0.5|0.5",
                   "2|98765432109876.5432|-922337203685477.5808"}},
        {.Nombre = "ORDER BY la posicion de una expresion decimal",
         .Preparar = {kE, kFilasE},
         .Sentencia = "SELECT k, N - 1 FROM E ORDER BY 2 DESC",
         .Filas = {"1|1234567890123456789012345678901233.5678", "4|11", "3|-0.5",
                   "2|-1234567890123456789012345678901235.5678"}},
        // A UNION's ORDER BY sorts its decimal and money column by the numbers,
        // whether a branch gives a column, an expression or a literal.
        {.Nombre = "UNION ALL de money ordenado por la posicion",
         .Preparar = {kE, kFilasE},
         .Sentencia = "SELECT M FROM E UNION ALL SELECT M * 2 FROM E WHERE k IN (3, 4) UNION ALL SELECT -3.25 "
                      "UNION ALL SELECT 7 ORDER BY 1",
         .Filas = {"-922337203685477.5808", "-3.25", "0.5", "1", "7", "12", "24", "922337203685477.5807"},
         .Tipos = {6}},
        {.Nombre = "UNION de decimales ordenado por el alias descendente",
         .Preparar = {kE, kFilasE},
         .Sentencia = "SELECT D AS x FROM E WHERE k <> 4 UNION SELECT CAST(k AS DECIMAL(20,4)) FROM E "
                      "UNION SELECT 0.75 UNION SELECT 0.50 UNION SELECT -7 ORDER BY x DESC",
         .Filas = {"98765432109876.5432", "4", "3", "2", "1", "0.75", "0.5", "-7", "-98765432109876.5432"},
         .Tipos = {131}},
        {.Nombre = "UNION ALL ordenado por el nombre de la columna decimal del primer SELECT",
         .Preparar = {kE, kFilasE},
         .Sentencia = "SELECT k, M FROM E UNION ALL SELECT 10, 0.25 UNION ALL SELECT 11, -M / 4 FROM E WHERE k = 4 "
                      "ORDER BY M DESC, k",
         .Filas = {"1|922337203685477.5807", "4|12", "3|0.5", "10|0.25", "11|-3", "2|-922337203685477.5808"},
         .Tipos = {3, 6}},
        // An expression's column carries its type, as SQL Server describes it,
        // also as the first branch of an ordered UNION.
        {.Nombre = "tipos de expresiones money y decimales",
         .Preparar = {kE, kFilasE},
         .Sentencia = "SELECT M * 2, D * 2, -SM, N + 1, CAST(k AS MONEY), M - M FROM E WHERE k = 3",
         .Filas = {"1|1|-0.5|1.5|3|0"},
         .Tipos = {6, 131, 6, 131, 6, 6}},
        {.Nombre = "UNION ordenado cuyo primer SELECT da una expresion money",
         .Preparar = {kE, kFilasE},
         .Sentencia = "SELECT M * 2 FROM E WHERE k IN (3, 4) UNION ALL SELECT M FROM E WHERE k = 2 ORDER BY 1 DESC",
         .Filas = {"24", "1", "-922337203685477.5808"},
         .Tipos = {6}},
        {.Nombre = "UNION ordenado cuyo primer SELECT da una expresion decimal",
         .Preparar = {kE, kFilasE},
         .Sentencia = "SELECT D + 0 AS x FROM E WHERE k > 1 UNION SELECT -7 ORDER BY x",
         .Filas = {"-98765432109876.5432", "-7", "0.5", "12"},
         .Tipos = {131}},
        {.Nombre = "UNION sin ORDER BY junta un decimal con literales del mismo valor",
         .Preparar = {kE, kFilasE},
         .Sentencia = "SELECT D FROM E WHERE k = 3 UNION SELECT 0.5 UNION SELECT CAST(0.50 AS MONEY)",
         .Filas = {"0.5"}},
        {.Nombre = "EXCEPT de decimales por su valor",
         .Preparar = {kE, kFilasE},
         .Sentencia = "SELECT D FROM E WHERE k IN (3, 4) EXCEPT SELECT 12",
         .Filas = {"0.5"}},
        {.Nombre = "INTERSECT de money por su valor",
         .Preparar = {kE, kFilasE},
         .Sentencia = "SELECT M FROM E INTERSECT SELECT 0.50",
         .Filas = {"0.5"}},
        {.Nombre = "modulo de decimales por cero",
         .Preparar = {kE, kFilasE},
         .Sentencia = "SELECT D % 0 FROM E WHERE k = 1",
         .Error = 8134},

        // ---- dates as a Spanish login reads them ----
        {.Nombre = "CONVERT a fecha con y sin estilo",
         .Sentencia = "SELECT CONVERT(VARCHAR(10), CONVERT(DATETIME, '01/12/2024', 103), 120), "
                      "CONVERT(VARCHAR(19), CONVERT(DATETIME, '2024-12-01 10:30:00', 120), 120), "
                      "CONVERT(VARCHAR(10), CONVERT(DATETIME, '20241201', 112), 120), "
                      "CONVERT(VARCHAR(23), CONVERT(DATETIME, '2024-12-01 10:30:00.123', 121), 121), "
                      "CONVERT(VARCHAR(10), CONVERT(DATETIME, '01/12/2024'), 120)",
         .Filas = {"2024-12-01|2024-12-01 10:30:00|2024-12-01|2024-12-01 10:30:00.123|2024-12-01"}},
        {.Nombre = "CONVERT de fecha a texto",
         .Preparar = {kF, "INSERT INTO F (id, d) VALUES (1, '20241201 18:05:09')"},
         .Sentencia = "SELECT CONVERT(VARCHAR(10), d, 103), CONVERT(VARCHAR(8), d, 108), CONVERT(VARCHAR(8), d, 112), "
                      "CONVERT(VARCHAR(19), d, 120) FROM F",
         .Filas = {"01/12/2024|18:05:09|20241201|2024-12-01 18:05:09"}},
        {.Nombre = "leer una fecha da una fecha",
         .Preparar = {kF, kFilasF},
         .Sentencia = "SELECT d FROM F WHERE id = 2",
         .Filas = {"2024-12-15 08:00:00"}},
        {.Nombre = "literal yyyymmdd comparado con una fecha",
         .Preparar = {kF, kFilasF},
         .Sentencia = "SELECT id FROM F WHERE d = '20241201'",
         .Filas = {"1"}},
        {.Nombre = "literal dd/mm/yyyy comparado con una fecha",
         .Preparar = {kF, kFilasF},
         .Sentencia = "SELECT id FROM F WHERE d >= '01/12/2024' AND d < '02/12/2024' ORDER BY id",
         .Filas = {"1", "3"}},
        {.Nombre = "literal dd/mm/yyyy hh:mm:ss comparado con una fecha",
         .Preparar = {kF, kFilasF},
         .Sentencia = "SELECT id FROM F WHERE d = '15/12/2024 08:00:00'",
         .Filas = {"2"}},
        {.Nombre = "literal yyyy-mm-dd hh:mm:ss se lee anio dia mes con dmy",
         .Preparar = {kF, kFilasF},
         .Sentencia = "SELECT id FROM F WHERE d = '2024-01-12 00:00:00'",
         .Filas = {"1"}},
        {.Nombre = "literal yyyy-mm-dd con un mes que no existe en dmy",
         .Preparar = {kF, kFilasF},
         .Sentencia = "SELECT id FROM F WHERE d = '2024-12-15 08:00:00'",
         .Error = 242},
        {.Nombre = "literal VB #m/d/yyyy# de la suite",
         .Preparar = {kF, kFilasF},
         .Sentencia = "SELECT id FROM F WHERE d = #12/1/2024#",
         .Filas = {"1"},
         .Error = 102,
         .SoloSuite = true},
        {.Nombre = "texto que no es fecha",
         .Sentencia = "SELECT CAST('abc' AS DATETIME)",
         .Error = 241},
        {.Nombre = "ORDER BY de fechas con y sin hora",
         .Preparar = {kF, kFilasF},
         .Sentencia = "SELECT id FROM F ORDER BY d DESC",
         .Filas = {"2", "3", "1"}},
        {.Nombre = "fecha mas y menos dias",
         .Preparar = {kF, kFilasF},
         .Sentencia = "SELECT CONVERT(VARCHAR(10), d + 1, 103), CONVERT(VARCHAR(10), d - 1, 103), "
                      "DATEDIFF(day, GETDATE() - 30, GETDATE()) FROM F WHERE id = 1",
         .Filas = {"02/12/2024|30/11/2024|30"}},
        {.Nombre = "DATEADD DATEDIFF DATEPART YEAR MONTH DAY",
         .Preparar = {kF, kFilasF},
         .Sentencia = "SELECT CONVERT(VARCHAR(10), DATEADD(month, 1, '31/01/2024'), 120), "
                      "DATEDIFF(month, '31/12/2024', '01/01/2025'), DATEDIFF(year, '31/12/2024', '01/01/2025'), "
                      "DATEPART(weekday, d), DATEPART(month, d), YEAR(d), MONTH(d), DAY(d) FROM F WHERE id = 1",
         .Filas = {"2024-02-29|1|1|7|12|2024|12|1"}},
        {.Nombre = "GETDATE es una fecha de ahora",
         .Sentencia = "SELECT CASE WHEN GETDATE() > '20240101' AND GETDATE() < DATEADD(year, 100, '20240101') "
                      "THEN 1 ELSE 0 END",
         .Filas = {"1"}},

        // ---- IDENTITY ----
        {.Nombre = "IDENTITY numera al insertar",
         .Preparar = {kN},
         .Sentencia = "INSERT INTO N (nombre) VALUES ('a') INSERT INTO N VALUES ('b') SELECT Id, nombre FROM N ORDER BY Id",
         .Filas = {"1|a", "2|b"}},
        {.Nombre = "@@IDENTITY y SCOPE_IDENTITY",
         .Preparar = {kN, "INSERT INTO N (nombre) VALUES ('a')"},
         .Sentencia = "INSERT INTO N (nombre) VALUES ('b') SELECT @@IDENTITY, SCOPE_IDENTITY()",
         .Filas = {"2|2"}},
        {.Nombre = "IDENTITY con semilla",
         .Preparar = {"CREATE TABLE N (Id INT IDENTITY(100, 1) NOT NULL, nombre VARCHAR(10) NULL)"},
         .Sentencia = "INSERT INTO N (nombre) VALUES ('a') SELECT Id FROM N",
         .Filas = {"100"}},
        {.Nombre = "valor explicito en una columna IDENTITY",
         .Preparar = {kN},
         .Sentencia = "INSERT INTO N (Id, nombre) VALUES (5, 'a')",
         .Error = 544},

        // ---- functions and statement forms of the suite's scripts ----
        {.Nombre = "LEFT RIGHT REPLICATE SPACE LEN",
         .Sentencia = "SELECT LEFT('abcdef', 3), RIGHT('abcdef', 2), REPLICATE('ab', 3), '[' + SPACE(3) + ']', "
                      "LEN('abc  ')",
         .Filas = {"abc|ef|ababab|[   ]|3"}},
        {.Nombre = "STR REPLACE CHARINDEX",
         .Sentencia = "SELECT '[' + STR(123.45, 6, 1) + ']', '[' + STR(12) + ']', REPLACE('aXbXc', 'x', '-'), "
                      "CHARINDEX('b', 'abcabc', 3), CHARINDEX('B', 'abc')",
         .Filas = {"[ 123.5]|[        12]|a-b-c|5|2"}},
        {.Nombre = "STR con decimales que no caben",
         .Sentencia = "SELECT '[' + STR(1234.5678, 7, 3) + ']', '[' + STR(123456, 3) + ']', '[' + STR(-1.5) + ']', "
                      "'[' + STR('2.25', 5, 1) + ']', STR(NULL)",
         .Filas = {"[1234.57]|[***]|[        -2]|[  2.3]|NULL"}},
        {.Nombre = "CAST y CONVERT a numeros y texto",
         .Sentencia = "SELECT CAST('12' AS INT) + 1, CAST(12.5 AS INT), CAST(-12.5 AS INT), CAST(2.345 AS NUMERIC(10,2)), "
                      "CAST(-2.345 AS NUMERIC(10,2)), CAST(12.3456 AS MONEY), CONVERT(VARCHAR(3), 'abcdef'), "
                      "CAST(12345 AS VARCHAR(3))",
         .Filas = {"13|12|-12|2.35|-2.35|12.3456|abc|*"}},
        {.Nombre = "CAST de un texto con decimales a INT",
         .Sentencia = "SELECT CAST('1.5' AS INT)",
         .Error = 245},
        {.Nombre = "CAST de un texto que no es numero a NUMERIC",
         .Sentencia = "SELECT CAST('x1' AS NUMERIC(10,2))",
         .Error = 8114},
        {.Nombre = "ROUND lejos del cero",
         .Sentencia = "SELECT ROUND(2.5, 0), ROUND(-2.5, 0), ROUND(1.005, 2), ROUND(123.45, -1), ROUND(2.567, 1, 1)",
         .Filas = {"3|-3|1.01|120|2.5"}},
        {.Nombre = "division entera y resto",
         .Sentencia = "SELECT 7 / 2, -7 / 2, 7 % 3, -7 % 3",
         .Filas = {"3|-3|1|-1"}},
        {.Nombre = "division por cero",
         .Sentencia = "SELECT 1 / 0",
         .Error = 8134},
        {.Nombre = "SELECT INTO",
         .Preparar = {kT, "INSERT INTO T (k, v, n) VALUES ('a', 'uno', 1) INSERT INTO T (k, v, n) VALUES ('b', 'dos', 2)"},
         .Sentencia = "SELECT k, v AS texto, n * 2 AS doble INTO U FROM T WHERE n > 1 SELECT k, texto, doble FROM U",
         .Filas = {"b|dos|4"}},
        {.Nombre = "UPDATE FROM con join y alias",
         .Preparar = {kT, kU,
                      "INSERT INTO T (k, v) VALUES ('a', 'viejo') INSERT INTO T (k, v) VALUES ('b', 'queda') "
                      "INSERT INTO U (k, w) VALUES ('A', 'nuevo')"},
         .Sentencia = "UPDATE t SET t.v = u.w FROM T t INNER JOIN U u ON t.k = u.k",
         .Comprobar = "SELECT k, v FROM T ORDER BY k",
         .FilasComprobadas = {"a|nuevo", "b|queda"}},
        {.Nombre = "UPDATE FROM con LEFT JOIN",
         .Preparar = {kT, kU,
                      "INSERT INTO T (k, v) VALUES ('a', 'viejo') INSERT INTO T (k, v) VALUES ('b', 'viejo') "
                      "INSERT INTO U (k, w) VALUES ('a', 'nuevo')"},
         .Sentencia = "UPDATE T SET v = ISNULL(U.w, 'ninguno') FROM T LEFT JOIN U ON T.k = U.k",
         .Comprobar = "SELECT k, v FROM T ORDER BY k",
         .FilasComprobadas = {"a|nuevo", "b|ninguno"}},
        {.Nombre = "join anidado sin parentesis",
         .Preparar = {kT, kU, kW,
                      "INSERT INTO T (k, v) VALUES ('a', 'uno') INSERT INTO T (k, v) VALUES ('b', 'dos') "
                      "INSERT INTO U (k, w) VALUES ('a', 'x') INSERT INTO W (k, n) VALUES ('A', 3)"},
         .Sentencia = "SELECT T.k, W.n FROM T LEFT JOIN U INNER JOIN W ON W.k = U.k ON U.k = T.k ORDER BY T.k",
         .Filas = {"a|3", "b|NULL"}},
        {.Nombre = "DELETE FROM con join",
         .Preparar = {kT, kU,
                      "INSERT INTO T (k) VALUES ('a') INSERT INTO T (k) VALUES ('b') INSERT INTO U (k) VALUES ('B')"},
         .Sentencia = "DELETE T FROM T INNER JOIN U ON T.k = U.k",
         .Comprobar = "SELECT k FROM T",
         .FilasComprobadas = {"a"}},
        // The table written, not named in the FROM, is joined to it.
        {.Nombre = "UPDATE FROM sin la tabla en el FROM",
         .Preparar = {kT, kU,
                      "INSERT INTO T (k, v, n) VALUES ('a', 'viejo', 1) INSERT INTO T (k, v, n) VALUES ('b', 'viejo', 2) "
                      "INSERT INTO U (k, w) VALUES ('A ', 'nuevo')"},
         .Sentencia = "UPDATE T SET v = U.w, n = NULL FROM U WHERE T.k = U.k SELECT @@ROWCOUNT",
         .Filas = {"1"},
         .Comprobar = "SELECT k, v, n FROM T ORDER BY k",
         .FilasComprobadas = {"a|nuevo|NULL", "b|viejo|2"}},
        // The table written stands once in the FROM, aliased: that source is the
        // one written, not a second copy of the table joined to the FROM.
        {.Nombre = "UPDATE FROM con la tabla escrita solo con alias en el FROM",
         .Preparar = {kT, kU,
                      "INSERT INTO T (k, v) VALUES ('a', 'viejo') INSERT INTO T (k, v) VALUES ('b', 'queda') "
                      "INSERT INTO U (k, w) VALUES ('A', 'nuevo')"},
         .Sentencia = "UPDATE T SET v = u.w FROM T t INNER JOIN U u ON t.k = u.k SELECT @@ROWCOUNT",
         .Filas = {"1"},
         .Comprobar = "SELECT k, v FROM T ORDER BY k",
         .FilasComprobadas = {"a|nuevo", "b|queda"}},
        {.Nombre = "DELETE de una tabla que esta dos veces con alias en el FROM",
         .Preparar = {kT, "INSERT INTO T (k) VALUES ('a')"},
         .Sentencia = "DELETE T FROM T x INNER JOIN T y ON x.k = y.k",
         .Error = 8154,
         .Comprobar = "SELECT k FROM T",
         .FilasComprobadas = {"a"}},
        {.Nombre = "DELETE FROM por el alias con una condicion",
         .Preparar = {kT, kU,
                      "INSERT INTO T (k) VALUES ('a') INSERT INTO T (k) VALUES ('b') INSERT INTO T (k) VALUES ('c') "
                      "INSERT INTO U (k, w) VALUES ('a', 'x') INSERT INTO U (k, w) VALUES ('b', 'y')"},
         .Sentencia = "DELETE x FROM T AS x INNER JOIN U ON U.k = x.k WHERE U.w = 'Y' SELECT @@ROWCOUNT",
         .Filas = {"1"},
         .Comprobar = "SELECT k FROM T ORDER BY k",
         .FilasComprobadas = {"a", "c"}},
        // The new table's columns have the selected values' types.
        {.Nombre = "SELECT INTO con los tipos de las columnas",
         .Preparar = {kE, kFilasE},
         .Sentencia = "SELECT k, M, D * 2 AS D2, CAST(k AS VARCHAR(5)) + 'x' AS t, CAST('20241201' AS DATETIME) AS f "
                      "INTO W FROM E WHERE k = 3 SELECT k, M, D2, t, f FROM W",
         .Filas = {"3|0.5|1|3x|2024-12-01 00:00:00"},
         .Tipos = {3, 6, 131, 200, 135}},
        {.Nombre = "SELECT INTO de una tabla temporal",
         .Preparar = {kT, "INSERT INTO T (k, v, n) VALUES ('a', 'uno', 1) INSERT INTO T (k, v, n) VALUES ('b', 'dos', 2)"},
         .Sentencia = "SELECT k, v INTO #t FROM T WHERE n > 1 SELECT k, v FROM #t WHERE k = 'B '",
         .Filas = {"b|dos"},
         .Comprobar = "SELECT COUNT(*) FROM #t",
         .FilasComprobadas = {"1"}},
        {.Nombre = "tabla temporal",
         .Sentencia = "CREATE TABLE #tmp (a INT, b VARCHAR(5)) INSERT INTO #tmp VALUES (1, 'x') "
                      "SELECT a, b FROM #tmp WHERE b = 'X'",
         .Filas = {"1|x"}},
        {.Nombre = "largo declarado en una tabla temporal",
         .Sentencia = "CREATE TABLE #tmp (a VARCHAR(3)) INSERT INTO #tmp VALUES ('abc   ') INSERT INTO #tmp VALUES ('abcd') "
                      "INSERT INTO #tmp VALUES ('x')",
         .Error = 8152},
        // A temporary table lives until it is dropped or the session ends.
        {.Nombre = "tabla temporal creada, cambiada y borrada",
         .Sentencia = "CREATE TABLE #t (a INT, b VARCHAR(5)) INSERT INTO #t VALUES (1, 'x') INSERT INTO #t VALUES (5, 'y') "
                      "UPDATE #t SET a = a + 1 WHERE b = 'X' DELETE FROM #t WHERE a > 4 SELECT a, b FROM #t DROP TABLE #t",
         .Filas = {"2|x"},
         .Comprobar = "CREATE TABLE #t (c INT) SELECT COUNT(*) FROM #t",
         .FilasComprobadas = {"0"}},
        {.Nombre = "clave de texto de una tabla temporal de la sesion",
         .Preparar = {"CREATE TABLE #t (k VARCHAR(5) NOT NULL PRIMARY KEY, n INT NULL)", "INSERT INTO #t (k, n) VALUES ('a', 1)"},
         .Sentencia = "INSERT INTO #t (k, n) VALUES ('A ', 2)",
         .Error = 2627,
         .Comprobar = "SELECT k, n FROM #t",
         .FilasComprobadas = {"a|1"}},
        {.Nombre = "UPDATE y DELETE FROM de una tabla temporal",
         .Preparar = {kU, "CREATE TABLE #t (k VARCHAR(5) NOT NULL PRIMARY KEY, n INT NULL)",
                      "INSERT INTO #t (k, n) VALUES ('a', 1) INSERT INTO #t (k, n) VALUES ('b', 2)",
                      "INSERT INTO U (k, w) VALUES ('A', 'x') INSERT INTO U (k, w) VALUES ('b', 'y')"},
         .Sentencia = "UPDATE #t SET n = n + 6 FROM U WHERE U.k = #t.k AND U.w = 'X' "
                      "DELETE #t FROM #t INNER JOIN U ON U.k = #t.k AND #t.n = 2 SELECT k, n FROM #t",
         .Filas = {"a|7"}},
        // ---- common table expressions ----
        {.Nombre = "expresiones de tabla comunes",
         .Preparar = {kT, "INSERT INTO T (k, v, n) VALUES ('a', 'uno', 1) INSERT INTO T (k, v, n) VALUES ('b', 'dos', 2) "
                          "INSERT INTO T (k, v, n) VALUES ('c', 'tres', 3)"},
         .Sentencia = "WITH x AS (SELECT k, n * 2 AS Doble FROM T WHERE n > 1), y (clave, valor) AS (SELECT k, Doble + 1 FROM x) "
                      "SELECT x.k, x.Doble, y.valor FROM x INNER JOIN y ON y.clave = x.k WHERE x.k <> 'C ' ORDER BY x.Doble",
         .Filas = {"b|4|5"}},
        {.Nombre = "expresion de tabla comun en subconsultas",
         .Preparar = {kT, "INSERT INTO T (k, v, n) VALUES ('a', 'uno', 1) INSERT INTO T (k, v, n) VALUES ('b', 'dos', 2) "
                          "INSERT INTO T (k, v, n) VALUES ('c', 'tres', 3)"},
         .Sentencia = "WITH grandes AS (SELECT UPPER(k) AS k FROM T WHERE n >= 2) "
                      "SELECT COUNT(*), (SELECT COUNT(*) FROM grandes) FROM T WHERE k IN (SELECT k FROM grandes)",
         .Filas = {"2|2"}},
        {.Nombre = "UNION con distinto numero de columnas",
         .Sentencia = "SELECT 1, 2 UNION SELECT 3",
         .Error = 205},
        {.Nombre = "IF NOT EXISTS guarda una insercion",
         .Preparar = {kT, "INSERT INTO T (k, v) VALUES ('a', 'uno')"},
         .Sentencia = "IF NOT EXISTS (SELECT * FROM T WHERE k = 'A') INSERT INTO T (k, v) VALUES ('A2', 'dos') "
                      "IF NOT EXISTS (SELECT * FROM T WHERE k = 'b') INSERT INTO T (k, v) VALUES ('b', 'tres')",
         .Comprobar = "SELECT k FROM T ORDER BY k",
         .FilasComprobadas = {"a", "b"}},
        {.Nombre = "IF EXISTS con ELSE",
         .Preparar = {kT, "INSERT INTO T (k) VALUES ('a')"},
         .Sentencia = "IF EXISTS (SELECT 1 FROM T WHERE k = 'A ') SELECT 'si' ELSE SELECT 'no'",
         .Filas = {"si"}},
        {.Nombre = "ISNULL y COALESCE",
         .Sentencia = "SELECT ISNULL(NULL, 'x'), COALESCE(NULL, NULL, 3)",
         .Filas = {"x|3"}},

        // ---- refused on an engine that cannot give SQL Server's meaning ----
        {.Nombre = "DECLARE",
         .Sentencia = "DECLARE @n INT SET @n = 5 SELECT @n * 2",
         .Filas = {"10"},
         .Construccion = "DECLARE"},
        {.Nombre = "WHILE",
         .Preparar = {kT},
         .Sentencia = "WHILE (SELECT COUNT(*) FROM T) < 3 "
                      "INSERT INTO T (k) VALUES (CAST((SELECT COUNT(*) FROM T) AS VARCHAR(20))) SELECT COUNT(*) FROM T",
         .Filas = {"3"},
         .Construccion = "WHILE"},
        {.Nombre = "TOP n PERCENT por debajo de 100",
         .Preparar = {kT, "INSERT INTO T (k) VALUES ('a') INSERT INTO T (k) VALUES ('b') INSERT INTO T (k) VALUES ('c') "
                          "INSERT INTO T (k) VALUES ('d')"},
         .Sentencia = "SELECT TOP 50 PERCENT k FROM T ORDER BY k",
         .Filas = {"a", "b"},
         .Construccion = "TOP n PERCENT"},
        {.Nombre = "MERGE",
         .Preparar = {kT, kU, "INSERT INTO T (k, v) VALUES ('a', 'viejo') INSERT INTO U (k, w) VALUES ('a', 'nuevo')"},
         .Sentencia = "MERGE T USING U ON T.k = U.k WHEN MATCHED THEN UPDATE SET v = U.w; SELECT v FROM T",
         .Filas = {"nuevo"},
         .Construccion = "MERGE"},
        {.Nombre = "OUTPUT",
         .Preparar = {kT},
         .Sentencia = "INSERT INTO T (k, v) OUTPUT inserted.k VALUES ('o', 'p')",
         .Filas = {"o"},
         .Construccion = "OUTPUT"},
        {.Nombre = "CROSS APPLY",
         .Preparar = {kT, kU, "INSERT INTO T (k) VALUES ('a') INSERT INTO U (k) VALUES ('a')"},
         .Sentencia = "SELECT t.k, x.c FROM T t CROSS APPLY (SELECT COUNT(*) AS c FROM U WHERE U.k = t.k) x",
         .Filas = {"a|1"},
         .Construccion = "CROSS APPLY"},
        {.Nombre = "EXEC",
         .Sentencia = "EXEC('SELECT 1')",
         .Filas = {"1"},
         .Construccion = "EXEC"},
        {.Nombre = "funcion de ventana",
         .Preparar = {kT, "INSERT INTO T (k) VALUES ('b') INSERT INTO T (k) VALUES ('a')"},
         .Sentencia = "SELECT k, ROW_NUMBER() OVER (ORDER BY k) FROM T ORDER BY k",
         .Filas = {"a|1", "b|2"},
         .Construccion = "OVER"},
        {.Nombre = "expresion de tabla recursiva",
         .Sentencia = "WITH c (n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM c WHERE n < 5) SELECT COUNT(*) FROM c",
         .Filas = {"5"},
         .Construccion = "recursive common table expression"},
        // ---- a unique key holds one NULL, as any other value ----
        {.Nombre = "UNIQUE deja entrar un solo NULL",
         .Preparar = {"CREATE TABLE U (k VARCHAR(20) NULL UNIQUE, w VARCHAR(20) NULL)",
                      "INSERT INTO U (k, w) VALUES (NULL, 'a')", "INSERT INTO U (k, w) VALUES ('x', 'b')"},
         .Sentencia = "INSERT INTO U (k, w) VALUES (NULL, 'c')",
         .Error = 2627,
         .Comprobar = "SELECT COUNT(*) FROM U",
         .FilasComprobadas = {"2"}},
        {.Nombre = "UNIQUE con un NULL y valores distintos",
         .Preparar = {"CREATE TABLE U (k VARCHAR(20) NULL UNIQUE, w VARCHAR(20) NULL)", "INSERT INTO U (k) VALUES (NULL)",
                      "INSERT INTO U (k) VALUES ('a')"},
         .Sentencia = "INSERT INTO U (k) VALUES ('b') SELECT COUNT(*) FROM U WHERE k IS NULL OR k = 'B'",
         .Filas = {"2"}},
        {.Nombre = "UNIQUE sin mayusculas ni blancos finales",
         .Preparar = {"CREATE TABLE U (k VARCHAR(20) NULL UNIQUE, w VARCHAR(20) NULL)", "INSERT INTO U (k) VALUES ('a')"},
         .Sentencia = "INSERT INTO U (k) VALUES ('A ')",
         .Error = 2627},
        {.Nombre = "UNIQUE de dos columnas con NULL",
         .Preparar = {"CREATE TABLE U (k VARCHAR(20) NULL, w VARCHAR(20) NULL, CONSTRAINT UQ_kw UNIQUE (k, w))",
                      "INSERT INTO U (k, w) VALUES (NULL, 'a')", "INSERT INTO U (k, w) VALUES (NULL, 'b')",
                      "INSERT INTO U (k, w) VALUES ('a', NULL)", "INSERT INTO U (k, w) VALUES (NULL, NULL)"},
         .Sentencia = "INSERT INTO U (k, w) VALUES (NULL, 'A ')",
         .Error = 2627,
         .Comprobar = "SELECT COUNT(*) FROM U",
         .FilasComprobadas = {"4"}},
        {.Nombre = "indice UNIQUE sobre una columna que admite NULL",
         .Preparar = {"CREATE TABLE U (k VARCHAR(20) NOT NULL PRIMARY KEY, w INT NULL)", "CREATE UNIQUE INDEX UX ON U (w)",
                      "INSERT INTO U (k, w) VALUES ('1', NULL)", "INSERT INTO U (k, w) VALUES ('2', 5)"},
         .Sentencia = "INSERT INTO U (k, w) VALUES ('3', NULL)",
         .Error = 2627},
        {.Nombre = "SET IDENTITY_INSERT",
         .Preparar = {kN},
         .Sentencia = "SET IDENTITY_INSERT N ON INSERT INTO N (Id, nombre) VALUES (10, 'x') "
                      "SET IDENTITY_INSERT N OFF SELECT Id FROM N",
         .Filas = {"10"},
         .Construccion = "IDENTITY_INSERT"},
        {.Nombre = "un error de sintaxis no corre nada del lote",
         .Preparar = {kT},
         .Sentencia = "INSERT INTO T (k) VALUES ('q') SELECT * FROM T WHERE",
         .Error = 102,
         .Comprobar = "SELECT COUNT(*) FROM T",
         .FilasComprobadas = {"0"}},
        {.Nombre = "comilla sin cerrar",
         .Sentencia = "SELECT 'abc",
         .Error = 105},
        {.Nombre = "columna ni agrupada ni agregada",
         .Preparar = {kT},
         .Sentencia = "SELECT k, v, COUNT(*) FROM T GROUP BY k",
         .Error = 8120},
        {.Nombre = "columna ambigua",
         .Preparar = {kT, kU},
         .Sentencia = "SELECT k FROM T INNER JOIN U ON T.k = U.k",
         .Error = 209},
        {.Nombre = "un int que se desborda",
         .Sentencia = "SELECT 2147483647 + 1",
         .Error = 8115},
        {.Nombre = "un número de días fuera de datetime",
         .Sentencia = "SELECT CAST(1e20 AS DATETIME)",
         .Error = 8115},
        {.Nombre = "DATEADD con una fecha numérica enorme",
         .Sentencia = "SELECT DATEADD(day, -3, 111111111111111111103)",
         .Error = 8115},
        {.Nombre = "crear una tabla que existe",
         .Preparar = {kT},
         .Sentencia = "CREATE TABLE T (a INT)",
         .Error = 2714},
        {.Nombre = "borrar una tabla que no existe",
         .Sentencia = "DROP TABLE W",
         .Error = 3701},
        {.Nombre = "estrella sin tabla",
         .Sentencia = "SELECT * INTO Y",
         .Error = 263},
        {.Nombre = "prefijo de estrella que no es una tabla de la consulta",
         .Preparar = {kT},
         .Sentencia = "SELECT U.* FROM T",
         .Error = 107},

        // ---- batches without XACT_ABORT ----
        {.Nombre = "clave duplicada: el lote sigue",
         .Preparar = {kT, "INSERT INTO T (k) VALUES ('a')"},
         .Sentencia = "INSERT INTO T (k) VALUES ('b') INSERT INTO T (k) VALUES ('A') INSERT INTO T (k) VALUES ('c')",
         .Error = 2627,
         .Comprobar = "SELECT k FROM T ORDER BY k",
         .FilasComprobadas = {"a", "b", "c"}},
        {.Nombre = "clave duplicada en una transaccion: el COMMIT guarda lo demas",
         .Preparar = {kT, "INSERT INTO T (k) VALUES ('a')"},
         .Sentencia = "BEGIN TRANSACTION INSERT INTO T (k) VALUES ('b') INSERT INTO T (k) VALUES ('a') "
                      "INSERT INTO T (k) VALUES ('c') COMMIT TRANSACTION",
         .Error = 2627,
         .Comprobar = "SELECT k FROM T ORDER BY k",
         .FilasComprobadas = {"a", "b", "c"}},
        {.Nombre = "restriccion CHECK, NOT NULL y longitud: el lote sigue",
         .Preparar = {kW},
         .Sentencia = "INSERT INTO W (k, n) VALUES ('a', -1) INSERT INTO W (k, obligatorio) VALUES ('b', NULL) "
                      "INSERT INTO W (k, corto) VALUES ('c', 'largo') INSERT INTO W (k, n) VALUES ('d', 1)",
         .Error = 547,
         .Comprobar = "SELECT k, obligatorio FROM W",
         .FilasComprobadas = {"d|x"}},
        {.Nombre = "division por cero: el lote sigue",
         .Preparar = {kT},
         .Sentencia = "INSERT INTO T (k) VALUES ('a') SELECT 1 / 0 INSERT INTO T (k) VALUES ('b')",
         .Error = 8134,
         .Comprobar = "SELECT COUNT(*) FROM T",
         .FilasComprobadas = {"2"}},
        {.Nombre = "error de conversion: el lote termina",
         .Preparar = {kT},
         .Sentencia = "INSERT INTO T (k) VALUES ('a') INSERT INTO T (k, n) VALUES ('b', 'dos') "
                      "INSERT INTO T (k) VALUES ('c')",
         .Error = 245,
         .Comprobar = "SELECT k FROM T",
         .FilasComprobadas = {"a"}},
        {.Nombre = "error de conversion en una transaccion: se deshace",
         .Preparar = {kT},
         .Sentencia = "BEGIN TRANSACTION INSERT INTO T (k) VALUES ('a') SELECT CAST('x' AS INT) "
                      "INSERT INTO T (k) VALUES ('b') COMMIT TRANSACTION",
         .Error = 245,
         .Comprobar = "SELECT COUNT(*), @@TRANCOUNT FROM T",
         .FilasComprobadas = {"0|0"}},
        // ---- an expression has the type SQL Server gives it, whatever the engine returns ----
        {.Nombre = "expresiones de fecha son fechas",
         .Preparar = {kF, kFilasF},
         .Sentencia = "SELECT MAX(d), MIN(d), DATEADD(day, 1, MAX(d)), ISNULL(MAX(d), '20000101'), "
                      "COALESCE(MIN(d), MAX(d)), CASE WHEN COUNT(*) > 0 THEN MAX(d) END, (SELECT MAX(d) FROM F), "
                      "CAST('20241231' AS DATETIME) FROM F",
         .Filas = {"2024-12-15 08:00:00|2024-12-01 00:00:00|2024-12-16 08:00:00|2024-12-15 08:00:00|"
                   "2024-12-01 00:00:00|2024-12-15 08:00:00|2024-12-15 08:00:00|2024-12-31 00:00:00"},
         .Tipos = {135, 135, 135, 135, 135, 135, 135, 135}},
        {.Nombre = "fechas de columnas y de GETDATE en una union",
         .Preparar = {kF, kFilasF},
         .Sentencia = "SELECT MIN(x) FROM (SELECT GETDATE() AS x UNION ALL SELECT d FROM F) s",
         .Filas = {"2024-12-01 00:00:00"},
         .Tipos = {135}},
        {.Nombre = "CHAR(n) conserva sus blancos finales",
         .Preparar = {kC, "INSERT INTO C (id, ch) VALUES (1, 'ab')"},
         .Sentencia = "SELECT '[' + ch + ']', LEN(ch + 'x'), '[' + RIGHT(ch, 2) + ']', '[' + SUBSTRING(ch, 2, 3) + ']', "
                      "CASE WHEN ch LIKE 'ab_' THEN 1 ELSE 0 END, CHARINDEX(' ', ch), LEN(ch) FROM C",
         .Filas = {"[ab   ]|6|[  ]|[b  ]|1|3|2"}},
        {.Nombre = "CHAR(n) a traves de ISNULL, COALESCE, CASE y MAX",
         .Preparar = {kC, "INSERT INTO C (id, ch) VALUES (1, 'ab')"},
         .Sentencia = "SELECT '[' + ISNULL(ch, 'x') + ']', '[' + COALESCE(ch, 'x') + ']', "
                      "'[' + CASE WHEN id = 1 THEN ch ELSE 'x' END + ']', (SELECT '[' + MAX(ch) + ']' FROM C), "
                      "'[' + CAST('ab' AS CHAR(4)) + ']' FROM C",
         .Filas = {"[ab   ]|[ab   ]|[ab   ]|[ab   ]|[ab  ]"}},
        {.Nombre = "CHAR(n) leido tal cual",
         .Preparar = {kC, "INSERT INTO C (id, ch) VALUES (1, 'ab')"},
         .Sentencia = "SELECT ch FROM C",
         .Filas = {"ab   "},
         .Tipos = {129}},
        {.Nombre = "CHAR(n) convertido a VARCHAR conserva sus blancos",
         .Preparar = {kC, "INSERT INTO C (id, ch) VALUES (1, 'ab')"},
         .Sentencia = "SELECT '[' + CAST(ch AS VARCHAR(10)) + ']', '[' + CAST(ch AS VARCHAR(3)) + ']', "
                      "'[' + CONVERT(VARCHAR(8), ch) + ']' FROM C",
         .Filas = {"[ab   ]|[ab ]|[ab   ]"}},
        {.Nombre = "CHAR(n) en una UNION ALL con VARCHAR conserva sus blancos",
         .Preparar = {kC, "INSERT INTO C (id, ch) VALUES (1, 'ab')", kT, "INSERT INTO T (k) VALUES ('a ')"},
         .Sentencia = "SELECT '[' + x + ']' FROM (SELECT k AS x FROM T UNION ALL SELECT ch FROM C "
                      "UNION ALL SELECT CAST('z' AS CHAR(3)) FROM C) s ORDER BY 1",
         .Filas = {"[a ]", "[ab   ]", "[z  ]"}},
        // An expression column's type comes from the statement, whatever text
        // the engine hands back: the text of a number stays a text.
        {.Nombre = "texto de un numero sigue siendo texto",
         .Preparar = {kT, "INSERT INTO T (k, n) VALUES ('a', 30)"},
         .Sentencia = "SELECT CAST(30 AS VARCHAR(12)), CAST(n AS VARCHAR(12)), CAST(-7 AS VARCHAR(5)), "
                      "ISNULL(v, '12') FROM T",
         .Filas = {"30|30|-7|12"},
         .Tipos = {200, 200, 200, 200}},

        // ---- isolation levels: given by the engine or refused, never ignored ----
        {.Nombre = "nivel de aislamiento que no existe",
         .Sentencia = "SET TRANSACTION ISOLATION LEVEL NADA SELECT 1",
         .Error = 102},
        {.Nombre = "SERIALIZABLE y vuelta a READ COMMITTED",
         .Preparar = {kT, "INSERT INTO T (k) VALUES ('a')"},
         .Sentencia = "SET TRANSACTION ISOLATION LEVEL SERIALIZABLE BEGIN TRANSACTION SELECT COUNT(*) FROM T "
                      "COMMIT TRANSACTION SET TRANSACTION ISOLATION LEVEL READ COMMITTED",
         .Filas = {"1"}},
        {.Nombre = "SNAPSHOT",
         .Sentencia = "SET TRANSACTION ISOLATION LEVEL SNAPSHOT SELECT 1",
         .Filas = {"1"},
         .Construccion = "SET TRANSACTION ISOLATION LEVEL SNAPSHOT"},
        {.Nombre = "otro nivel en medio de una transaccion",
         .Preparar = {kT},
         .Sentencia = "BEGIN TRANSACTION SELECT COUNT(*) FROM T SET TRANSACTION ISOLATION LEVEL SERIALIZABLE "
                      "SELECT COUNT(*) FROM T COMMIT TRANSACTION",
         .Filas = {"0"}},

        // ---- a batch returns every result set together with its errors ----
        {.Nombre = "clave duplicada entre dos consultas: ambas llegan con el error",
         .Preparar = {kT, "INSERT INTO T (k) VALUES ('a')"},
         .Sentencia = "SELECT k FROM T INSERT INTO T (k) VALUES ('A') SELECT COUNT(*) FROM T",
         .Error = 2627,
         .FilasConError = {"a", "--", "1"}},
        {.Nombre = "CHECK y NOT NULL entre consultas",
         .Preparar = {kW},
         .Sentencia = "SELECT 'antes' INSERT INTO W (k, n) VALUES ('a', -1) SELECT 'medio' "
                      "INSERT INTO W (k, obligatorio) VALUES ('b', NULL) SELECT COUNT(*) FROM W",
         .Error = 547,
         .FilasConError = {"antes", "--", "medio", "--", "0"}},
        {.Nombre = "clave duplicada en una transaccion: las consultas y @@TRANCOUNT siguen",
         .Preparar = {kT, "INSERT INTO T (k) VALUES ('a')"},
         .Sentencia = "BEGIN TRANSACTION SELECT @@TRANCOUNT INSERT INTO T (k) VALUES ('a') "
                      "SELECT @@TRANCOUNT, COUNT(*) FROM T COMMIT TRANSACTION",
         .Error = 2627,
         .Comprobar = "SELECT @@TRANCOUNT",
         .FilasComprobadas = {"0"},
         .FilasConError = {"1", "--", "1|1"}},
        {.Nombre = "error de conversion: llegan las consultas de antes",
         .Sentencia = "SELECT 1 SELECT CAST('x' AS INT) SELECT 2",
         .Error = 245,
         .FilasConError = {"1"}},
        {.Nombre = "@@ROWCOUNT",
         .Preparar = {kT, "INSERT INTO T (k) VALUES ('a') INSERT INTO T (k) VALUES ('b')"},
         .Sentencia = "UPDATE T SET v = 'x' SELECT @@ROWCOUNT",
         .Filas = {"2"}},

        // ---- Spanish order on columns and expressions ----
        {.Nombre = "ORDER BY con la eñe como letra propia",
         .Preparar = {kT, "INSERT INTO T (k) VALUES ('Peña') INSERT INTO T (k) VALUES ('Nube') "
                          "INSERT INTO T (k) VALUES ('Penz') INSERT INTO T (k) VALUES ('Ñu')"},
         .Sentencia = "SELECT k FROM T ORDER BY k",
         .Filas = {"Nube", "Ñu", "Penz", "Peña"}},
        {.Nombre = "comparaciones de literales y concatenaciones con la eñe",
         .Preparar = {kT, "INSERT INTO T (k, v) VALUES ('Ñu', 'Peña')"},
         .Sentencia = "SELECT CASE WHEN 'Ñu' < 'Nz' THEN 1 ELSE 0 END, CASE WHEN k > 'Nz' THEN 1 ELSE 0 END, "
                      "CASE WHEN v + '' > 'Penz' THEN 1 ELSE 0 END, CASE WHEN 'peña' + ' ' = 'PEÑA' THEN 1 ELSE 0 END, "
                      "CASE WHEN v BETWEEN 'Peña' AND 'PEÑA  ' THEN 1 ELSE 0 END, CASE WHEN v LIKE 'PEÑ%' THEN 1 ELSE 0 END FROM T",
         .Filas = {"0|1|1|1|1|1"}},
        {.Nombre = "MIN y MAX con la eñe",
         .Preparar = {kT, "INSERT INTO T (k) VALUES ('Ñu') INSERT INTO T (k) VALUES ('Nz') INSERT INTO T (k) VALUES ('Oz')"},
         .Sentencia = "SELECT MIN(k), MAX(k), (SELECT MAX(k) FROM T WHERE k < 'O') FROM T",
         .Filas = {"Nz|Oz|Ñu"}},

        // ---- values SQL Server answers otherwise than a plain engine would ----
        {.Nombre = "subconsulta escalar de dos filas",
         .Preparar = {kT, "INSERT INTO T (k) VALUES ('a') INSERT INTO T (k) VALUES ('b')"},
         .Sentencia = "SELECT (SELECT k FROM T)",
         .Error = 512},
        {.Nombre = "subconsulta escalar correlacionada de una fila o ninguna",
         .Preparar = {kT, kU, "INSERT INTO T (k) VALUES ('a') INSERT INTO T (k) VALUES ('b') "
                              "INSERT INTO U (k, w) VALUES ('A', 'x')"},
         .Sentencia = "SELECT k, (SELECT w FROM U WHERE U.k = T.k), (SELECT COUNT(*) FROM U WHERE U.k = T.k) FROM T ORDER BY k",
         .Filas = {"a|x|1", "b|NULL|0"}},
        // The outer query names a derived table's columns whatever their letter case.
        {.Nombre = "columnas de una tabla derivada con mayusculas",
         .Preparar = {kT, "INSERT INTO T (k, n) VALUES ('a', 5)"},
         .Sentencia = "SELECT x.Doble, X.Texto FROM (SELECT n * 2 AS Doble, k AS Texto FROM T) x WHERE x.TEXTO = 'A'",
         .Filas = {"10|a"}},
        {.Nombre = "parentesis que empieza por una subconsulta",
         .Preparar = {kT, "INSERT INTO T (k, n) VALUES ('a', 5)"},
         .Sentencia = "SELECT ((SELECT n FROM T) + 4), ((SELECT n FROM T)), ((SELECT 1) / 2 * 3) FROM T "
                      "WHERE ((SELECT n FROM T) - 5) = 0 AND NOT (((SELECT n FROM T) NOT IN (5, 6)))",
         .Filas = {"9|5|0"}},
        {.Nombre = "ISNULL de un CHAR(n) rellena el reemplazo",
         .Preparar = {"CREATE TABLE C (id INT NOT NULL PRIMARY KEY, ch CHAR(5) NULL)", "INSERT INTO C (id) VALUES (1)"},
         .Sentencia = "SELECT '[' + ISNULL(ch, 'x') + ']', ISNULL(ch, 'x') FROM C",
         .Filas = {"[x    ]|x    "}},
        {.Nombre = "funciones de money sobre NULL dan NULL",
         .Preparar = {"CREATE TABLE E (k INT NOT NULL PRIMARY KEY, M MONEY NULL)", "INSERT INTO E (k) VALUES (1)"},
         .Sentencia = "SELECT ABS(M), CAST(NULL AS MONEY), CAST(CAST(NULL AS INT) AS MONEY), "
                      "(SELECT SUM(M) FROM E WHERE k = 2), (SELECT SUM(M) FROM E) FROM E",
         .Filas = {"NULL|NULL|NULL|NULL|NULL"}},
        {.Nombre = "money a INT redondea, decimal a INT trunca",
         .Preparar = {kT, "INSERT INTO T (k, n) VALUES ('a', 5)"},
         .Sentencia = "SELECT CAST(CAST(2.5 AS MONEY) AS INT), CAST(CAST(2.5 AS DECIMAL(5,1)) AS INT), "
                      "CAST(CAST(-2.5 AS MONEY) AS INT), CAST(CAST(-2.5 AS DECIMAL(5,1)) AS INT), "
                      "CAST(CAST(2.4999 AS MONEY) AS INT), CAST(CAST(n AS MONEY) / 2 AS INT), "
                      "CAST(CAST(-n AS MONEY) / 2 AS INT) FROM T",
         .Filas = {"3|2|-3|-2|2|3|-3"}},
        {.Nombre = "ASCII y CHAR por la pagina de codigos 1252",
         .Sentencia = "SELECT ASCII('€'), CHAR(128), ASCII('‚'), ASCII('Ÿ'), CHAR(159), ASCII('ñ'), CHAR(241), "
                      "ASCII('A'), CHAR(65), ASCII(N'Ω'), CHAR(129), CHAR(256), CHAR(-1), ASCII(''), ASCII(NULL)",
         .Filas = {"128|€|130|159|Ÿ|241|ñ|65|A|63|NULL|NULL|NULL|NULL|NULL"}},
        {.Nombre = "CHAR de todos los especiales de 1252",
         .Sentencia = "SELECT CHAR(128) + CHAR(130) + CHAR(131) + CHAR(132) + CHAR(133) + CHAR(134) + CHAR(135) + "
                      "CHAR(136) + CHAR(137) + CHAR(138) + CHAR(139) + CHAR(140) + CHAR(142) + CHAR(145) + CHAR(146) + "
                      "CHAR(147) + CHAR(148) + CHAR(149) + CHAR(150) + CHAR(151) + CHAR(152) + CHAR(153) + CHAR(154) + "
                      "CHAR(155) + CHAR(156) + CHAR(158) + CHAR(159), ASCII('ƒ') + ASCII('Œ') + ASCII('Ž') + ASCII('™')",
         .Filas = {"€‚ƒ„…†‡ˆ‰Š‹ŒŽ‘’“”•–—˜™š›œžŸ|566"}},
        {.Nombre = "CONVERT de money a texto con estilo",
         .Sentencia = "SELECT CONVERT(VARCHAR, CAST(1234567.8912 AS MONEY), 1), CONVERT(VARCHAR, CAST(1234567.8912 AS MONEY), 0), "
                      "CONVERT(VARCHAR, CAST(1234.5678 AS MONEY), 2), CONVERT(VARCHAR(20), CAST(-1234.5 AS MONEY), 1), "
                      "CAST(CAST(12.345 AS MONEY) AS VARCHAR), CONVERT(VARCHAR, CAST(0.0051 AS MONEY), 1)",
         .Filas = {"1,234,567.89|1234567.89|1234.5678|-1,234.50|12.35|0.01"}},
        {.Nombre = "textos que parecen numeros siguen siendo textos",
         .Sentencia = "SELECT CAST(CAST(12.30 AS MONEY) AS VARCHAR), '12.30', '1e5', CONVERT(VARCHAR, CAST(2 AS MONEY)), "
                      "'0.10' + 'x', CAST(1.50 AS VARCHAR(10))",
         .Filas = {"12.30|12.30|1e5|2.00|0.10x|1.50"}},
        {.Nombre = "CONVERT de money con un estilo que no es de money",
         .Sentencia = "SELECT CONVERT(VARCHAR, CAST(1 AS MONEY), 3)",
         .Error = 281},
        {.Nombre = "REPLICATE con una cuenta negativa",
         .Sentencia = "SELECT REPLICATE('ab', -1), REPLICATE('ab', 0), REPLICATE('ab', 2)",
         .Filas = {"NULL||abab"}},
        {.Nombre = "columna sin nombre",
         .Preparar = {kT, "INSERT INTO T (k) VALUES ('a')"},
         .Sentencia = "SELECT 1, k AS nombre, k, UPPER(k) FROM T",
         .Filas = {"1|a|a|A"},
         .Nombres = {"", "nombre", "k", ""}},

        // ---- SQL Server's text and number functions ----
        {.Nombre = "STUFF",
         .Sentencia = "SELECT STUFF('abcdef', 2, 3, 'ijklmn'), STUFF('abc', 4, 0, 'x'), STUFF('abc', 0, 1, 'x'), "
                      "STUFF('abc', 2, -1, 'x'), STUFF('abc', 2, 10, 'x'), STUFF('abc', 2, 1, NULL), STUFF(NULL, 1, 1, 'x'), "
                      "STUFF('abc', 3, 0, 'x'), STUFF('peña', 3, 1, 'ñ')",
         .Filas = {"aijklmnef|NULL|NULL|NULL|ax|ac|NULL|abxc|peña"}},
        {.Nombre = "PATINDEX con comodines",
         .Sentencia = "SELECT PATINDEX('%ter%', 'interesting data'), PATINDEX('%en_ure%', 'Please ensure the door is locked!'), "
                      "PATINDEX('%[^ 0-9A-z]%', 'Please ensure the door is locked!'), PATINDEX('ab%', 'abc'), "
                      "PATINDEX('b%', 'abc'), PATINDEX('%c', 'abc'), PATINDEX('%x%', 'abc'), PATINDEX('%b%', NULL), "
                      "PATINDEX('%Ñ%', 'peña')",
         .Filas = {"3|8|33|1|0|3|0|NULL|3"}},
        {.Nombre = "REVERSE",
         .Sentencia = "SELECT REVERSE('Peña'), REVERSE(''), REVERSE(NULL)",
         .Filas = {"añeP||NULL"}},
        {.Nombre = "ISNUMERIC",
         .Sentencia = "SELECT ISNUMERIC('$'), ISNUMERIC('1e5'), ISNUMERIC(''), ISNUMERIC('abc'), ISNUMERIC(' 12.5 '), "
                      "ISNUMERIC('-'), ISNUMERIC('1,000.50'), ISNUMERIC('1.2.3'), ISNUMERIC(NULL), ISNUMERIC(12), "
                      "ISNUMERIC('1e'), ISNUMERIC('.'), ISNUMERIC('€5')",
         .Filas = {"1|1|0|0|1|1|1|0|0|1|0|1|1"}},
        {.Nombre = "QUOTENAME",
         .Sentencia = "SELECT QUOTENAME('abc[]def'), QUOTENAME('abc', '\"'), QUOTENAME('it''s', ''''), QUOTENAME('abc', 'x'), "
                      "QUOTENAME(REPLICATE('a', 129)), LEN(QUOTENAME(REPLICATE('a', 128))), QUOTENAME(NULL)",
         .Filas = {"[abc[]]def]|\"abc\"|'it''s'|NULL|NULL|130|NULL"}},
        {.Nombre = "UNICODE y NCHAR",
         .Sentencia = "SELECT UNICODE(N'Ñandú'), NCHAR(209), UNICODE(''), NCHAR(8364), NCHAR(65536), NCHAR(-1), UNICODE(NULL)",
         .Filas = {"209|Ñ|NULL|€|NULL|NULL|NULL"}},
        {.Nombre = "CONCAT",
         .Sentencia = "SELECT CONCAT('a', NULL, 'b', 1), CONCAT(NULL, NULL)",
         .Filas = {"ab1|"}},
        {.Nombre = "POWER del tipo de su primer argumento",
         .Sentencia = "SELECT POWER(2, 10), POWER(2, -1), POWER(2.0, 3), POWER(CAST(2 AS FLOAT), 0.5)",
         .Filas = {"1024|0|8|1.414213562"}},
        {.Nombre = "DATALENGTH",
         .Sentencia = "SELECT DATALENGTH('abc '), DATALENGTH(N'abc'), DATALENGTH(1), DATALENGTH(CAST(1 AS MONEY)), "
                      "DATALENGTH(NULL)",
         .Filas = {"4|6|4|8|NULL"}},

        // ---- text grouped, counted and ordered by the collation ----
        {.Nombre = "COUNT(DISTINCT) de texto",
         .Preparar = {kT, "INSERT INTO T (k, v) VALUES ('1', 'x') INSERT INTO T (k, v) VALUES ('2', 'X') "
                          "INSERT INTO T (k, v) VALUES ('3', 'x  ') INSERT INTO T (k, v) VALUES ('4', 'y') "
                          "INSERT INTO T (k) VALUES ('5')"},
         .Sentencia = "SELECT COUNT(DISTINCT v), COUNT(v) FROM T",
         .Filas = {"2|4"}},
        {.Nombre = "GROUP BY de texto en orden castellano",
         .Preparar = {kT, "INSERT INTO T (k, v) VALUES ('1', 'Peña') INSERT INTO T (k, v) VALUES ('2', 'Penz') "
                          "INSERT INTO T (k, v) VALUES ('3', 'Peña') INSERT INTO T (k, v) VALUES ('4', 'Nube')"},
         .Sentencia = "SELECT v, COUNT(*) FROM T GROUP BY v HAVING COUNT(*) > 0 ORDER BY v",
         .Filas = {"Nube|1", "Penz|1", "Peña|2"}},
        {.Nombre = "UNION de texto junta lo que la colacion iguala",
         .Preparar = {kT, kU, "INSERT INTO T (k) VALUES ('Peña') INSERT INTO T (k) VALUES ('nube') "
                              "INSERT INTO U (k) VALUES ('PEÑA ') INSERT INTO U (k) VALUES ('Penz')"},
         .Sentencia = "SELECT RTRIM(UPPER(k)) AS x, 1 FROM T UNION SELECT RTRIM(UPPER(k)), 1 FROM U ORDER BY x",
         .Filas = {"NUBE|1", "PENZ|1", "PEÑA|1"}},
        {.Nombre = "DISTINCT de expresiones de texto junta lo que la colacion iguala",
         .Preparar = {kT, "INSERT INTO T (k, v) VALUES ('a1', 'Abc')", "INSERT INTO T (k, v) VALUES ('a2', 'abc  ')",
                      "INSERT INTO T (k, v) VALUES ('a3', 'ABC')"},
         .Sentencia = "SELECT COUNT(*) FROM (SELECT DISTINCT LEFT(v, 2) AS x, RTRIM(v) AS y, v + '' AS z FROM T) d",
         .Filas = {"1"}},
        {.Nombre = "BIT convertido a INT",
         .Preparar = {kQ, kFilasQ},
         .Sentencia = "SELECT CAST(b AS INT) FROM Q ORDER BY id",
         .Filas = {"1", "0"},
         .Tipos = {3}},
        {.Nombre = "BIT en una UNION con enteros",
         .Preparar = {kQ, kFilasQ},
         .Sentencia = "SELECT b FROM Q UNION ALL SELECT 7 UNION ALL SELECT CAST(b AS INT) + 5 FROM Q ORDER BY 1",
         .Filas = {"0", "1", "5", "6", "7"}},
        {.Nombre = "DISTINCT de expresiones de texto en una parte de UNION ALL",
         .Preparar = {kT, "INSERT INTO T (k, v) VALUES ('a1', 'Abc')", "INSERT INTO T (k, v) VALUES ('a2', 'abc  ')",
                      "INSERT INTO T (k, v) VALUES ('a3', 'ABC')"},
         .Sentencia = "SELECT COUNT(*) FROM (SELECT DISTINCT LEFT(v, 2) AS x FROM T UNION ALL SELECT 'zz') d",
         .Filas = {"2"}},
        {.Nombre = "UNION de texto contado",
         .Preparar = {kT, kU, "INSERT INTO T (k) VALUES ('Peña') INSERT INTO T (k) VALUES ('nube') "
                              "INSERT INTO U (k) VALUES ('PEÑA ') INSERT INTO U (k) VALUES ('Penz')"},
         .Sentencia = "SELECT COUNT(*) FROM (SELECT k FROM T UNION SELECT k FROM U) d",
         .Filas = {"3"}},
        {.Nombre = "DISTINCT de texto con ORDER BY",
         .Preparar = {kT, "INSERT INTO T (k, v) VALUES ('1', 'ñu') INSERT INTO T (k, v) VALUES ('2', 'Ñu') "
                          "INSERT INTO T (k, v) VALUES ('3', 'Oz') INSERT INTO T (k, v) VALUES ('4', 'nz')"},
         .Sentencia = "SELECT DISTINCT UPPER(v) AS u FROM T ORDER BY u DESC",
         .Filas = {"OZ", "ÑU", "NZ"}},
        {.Nombre = "ORDER BY la posicion y el alias de una columna de texto",
         .Preparar = {kT, "INSERT INTO T (k, n) VALUES ('Ñu', 1) INSERT INTO T (k, n) VALUES ('Oz', 2) "
                          "INSERT INTO T (k, n) VALUES ('Nube', 3)"},
         .Sentencia = "SELECT k AS x, n FROM T ORDER BY 1 DESC SELECT k AS x FROM T ORDER BY x",
         .Filas = {"Oz|2", "Ñu|1", "Nube|3"}},
        // The alias binds first, also when it names a column of the FROM.
        {.Nombre = "ORDER BY un alias de texto que nombra otra columna del FROM",
         .Preparar = {kT, "INSERT INTO T (k, v, n) VALUES ('a', 'z', 1) INSERT INTO T (k, v, n) VALUES ('b', 'y', 2) "
                          "INSERT INTO T (k, v, n) VALUES ('c', 'x', 3)"},
         .Sentencia = "SELECT n, v AS k FROM T ORDER BY k",
         .Filas = {"3|x", "2|y", "1|z"}},
        // money and float to decimal round to its scale; float to int truncates.
        {.Nombre = "CAST de money a un decimal que no lo contiene",
         .Sentencia = "SELECT CAST(CAST(123456.5 AS MONEY) AS DECIMAL(5,0))",
         .Error = 8115},
        {.Nombre = "CAST de money y float a decimal y de float a int",
         .Sentencia = "SELECT CAST(CAST(2.555 AS MONEY) AS DECIMAL(10,2)), CAST(CAST(-2.555 AS MONEY) AS DECIMAL(10,2)), "
                      "CAST(CAST(-2.75 AS FLOAT) AS INT), CAST(CAST(1.25 AS FLOAT) AS DECIMAL(10,1))",
         .Filas = {"2.56|-2.56|-2|1.3"}},
        {.Nombre = "texto a BIT",
         .Sentencia = "SELECT CAST('TRUE' AS BIT), CAST('false' AS BIT), CAST(' 0 ' AS BIT), CAST('-3' AS BIT), CAST(5 AS BIT), "
                      "CAST(0.0 AS BIT), CAST(NULL AS BIT)",
         .Filas = {"1|0|0|1|1|0|NULL"}},
        {.Nombre = "texto que no es BIT",
         .Sentencia = "SELECT CAST('si' AS BIT)",
         .Error = 245},
        {.Nombre = "DATEPART de cada parte",
         .Preparar = {kF, kFilasF},
         .Sentencia = "SELECT DATEPART(quarter, d), DATEPART(dayofyear, d), DATEPART(weekday, d), DATEPART(week, d), "
                      "DATEPART(hour, d), DATEPART(second, d), DATEPART(millisecond, d) FROM F ORDER BY id",
         .Filas = {"4|336|7|48|0|0|0", "4|350|7|50|8|0|0", "4|336|7|48|0|1|0"}},
        {.Nombre = "DATEPART con DATEFIRST 7",
         .Preparar = {kF, kFilasF},
         .Sentencia = "SET DATEFIRST 7 SELECT DATEPART(weekday, d), DATEPART(week, d) FROM F WHERE id = 2",
         .Filas = {"1|51"}},
        {.Nombre = "CONVERT de fecha a texto con estilos numericos",
         .Preparar = {kF, kFilasF},
         .Sentencia = "SELECT CONVERT(VARCHAR(10), d, 103), CONVERT(VARCHAR, d, 120), CONVERT(VARCHAR(8), d, 112), "
                      "CONVERT(VARCHAR(10), d, 120), CONVERT(VARCHAR, d + 0.5, 108) FROM F WHERE id = 2",
         .Filas = {"15/12/2024|2024-12-15 08:00:00|20241215|2024-12-15|20:00:00"}},

        // ---- bitwise operators and nesting ----
        {.Nombre = "o exclusivo encadenado y con NULL",
         .Sentencia = "SELECT 5 ^ 3, 12 ^ 10 ^ 6, 12 | 3 ^ 5 & 6, NULL ^ 1",
         .Filas = {"6|0|2|NULL"}},
        // A chain of bitwise operators of any length is answered on every engine.
        {.Nombre = "cadena larga de operadores de bits",
         .Sentencia = Cadena("|", 150) + ", " + Cadena("^", 151).substr(7) + ", " + Cadena("&", 200).substr(7) +
                      " + 2",
         .Filas = {"1|0|3"}},
        // A long chain of int arithmetic is answered: each link is checked for
        // int's range, and an overflow midway fails even when the end fits.
        {.Nombre = "cadena larga de sumas, restas y productos de enteros",
         .Sentencia = Cadena("+", 300) + ", " + Cadena("-", 40).substr(7) + " * 2 + 3, 1 + NULL + 2",
         .Filas = {"301|-37|NULL"}},
        // Long sums of money and decimals are answered too, each link exact.
        {.Nombre = "cadena larga de sumas de money y de decimales",
         .Sentencia = [] {
             // m starts as money, d as DECIMAL(10,2), and e as an int sum that turns decimal at
             // its first 0.5. The three chains test long money, decimal and mixed sums in one
             // SELECT.
             std::string m = "SELECT CAST(1 AS MONEY)", d = "CAST(1 AS DECIMAL(10,2))", e = "1 + 2";
             // Sixty links of 1.5 add 90, so m evaluates to 1 + 90 = 91, the first expected
             // column.
             for (int i = 0; i < 60; ++i) m += " + 1.5";
             // Each link adds 0.25 * 2 - 0.25 = 0.25, and fifty links add 12.5. So d evaluates to
             // 1 + 12.5 = 13.5.
             for (int i = 0; i < 50; ++i) d += " + 0.25 * 2 - 0.25";
             // e is 1 + 2 = 3 plus forty-five halves, 22.5, giving 25.5.
             for (int i = 0; i < 45; ++i) e += " + 0.5";
             // The last two columns test that money plus NULL stays NULL and that 10 * 3 / 4 on
             // DECIMAL(10,2) gives the exact 7.5 rather than the integer 7.
             return m + ", " + d + ", " + e + ", CAST(1 AS MONEY) + NULL + 1, CAST(10 AS DECIMAL(10,2)) * 3 / 4";
         }(),
         .Filas = {"91|13.5|25.5|NULL|7.5"}},
        {.Nombre = "desbordamiento de int a mitad de una cadena",
         .Preparar = {kT, "INSERT INTO T (k, n) VALUES ('a', 2147483647)"},
         .Sentencia = "SELECT n + 1 - 1 + 0 FROM T",
         .Error = 8115},
        {.Nombre = "cadena de operadores mas honda que el limite de lectura",
         .Sentencia = Cadena("+", 1001),
         .Error = 191},
    };
    // Callers share this one vector by reference. The lambda and Cadena calls inside it ran only
    // while the vector was first built.
    return casos;
}

}  // namespace holdara::pruebas
