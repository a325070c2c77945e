/*
 * Builds random SQL Server–dialect test material: a three-table schema with random rows, random
 * SELECT queries and random write batches over it. Esquema makes tables T0, T1 and T2 with the
 * same eight columns, with an INT primary key `id` on T1 and T2 only. The expression builders
 * (Entero, TextoExpr, Fecha, Numerico, Predicado) call one another recursively, and an `Alcance`
 * lists the aliases an expression may name. Consulta and Escritura put these together through
 * Fuente, Simple and Escribir. `sub_` numbers every subquery alias, and `sinSub_` holds subqueries
 * back while the builders write GROUP BY keys and aggregates.
 */
#include "GeneradorSql.h"

#include <algorithm>

namespace holdara::pruebas {

namespace {

// The values pick up case, accents, trailing and leading blanks, an empty string and LIKE wildcard
// characters, so that comparisons, trimming and patterns meet these cases.
const std::vector<std::string> kTextos = {"abc", "ABC", "Abc", "abc  ", "", "niño", "NIÑO", "Niño ", "canción",
                                          "CANCION", "b", "zeta", "a%b", "n", "ñ", "x_y", "  lead"};
const std::vector<std::string> kChars = {"abc", "ABC", "ñu", "Ñu", "", "z", "árbol"};
const std::vector<std::string> kFechas = {"19991231 23:59:59", "20000101", "20000229", "20240131", "20240229 12:00:00",
                                          "20241231 23:59:59", "20250101", "20250228 00:00:01", "20250331",
                                          "20250430 18:30:00", "20251130"};
const std::vector<std::string> kColsEnteras = {"n", "g"};
const std::vector<std::string> kColsTexto = {"a", "c"};
const std::vector<std::string> kColsNum = {"m", "d"};

// Wraps a value as a SQL string literal and doubles each quote inside it, so a'b becomes 'a''b'.
std::string Comillas(const std::string& s) {
    std::string r = "'";
    for (char c : s) r += c == '\'' ? std::string("''") : std::string(1, c);
    return r + "'";
}

}  // namespace

// Clauses are joined in SELECT order. For example, Arriba 3, one column and one condition give
// "SELECT TOP 3 x.n AS c0 FROM T1 x WHERE … ORDER BY x.id". Union holds the whole text of the
// second branch, keyword included, and ORDER BY comes after it.
std::string ConsultaAleatoria::Texto() const {
    std::string s = "SELECT ";
    if (Distinta) s += "DISTINCT ";
    if (Arriba > 0) s += "TOP " + std::to_string(Arriba) + " ";
    for (size_t i = 0; i < Columnas.size(); ++i) s += (i ? ", " : "") + Columnas[i];
    s += " FROM " + Desde;
    for (size_t i = 0; i < Condiciones.size(); ++i) s += (i ? " AND " : " WHERE ") + Condiciones[i];
    for (size_t i = 0; i < Agrupar.size(); ++i) s += (i ? ", " : " GROUP BY ") + Agrupar[i];
    if (!Tener.empty()) s += " HAVING " + Tener;
    if (!Union.empty()) s += " " + Union;
    if (!Orden.empty()) s += " ORDER BY " + Orden;
    return s;
}

// True for DISTINCT, GROUP BY, a UNION that is not UNION ALL (the rfind at position 0 tests for
// the prefix), or MIN/MAX anywhere in the full text, union branch and subqueries included. Each of
// these compares or merges values, so their text results depend on how strings compare.
bool ConsultaAleatoria::SoloBajoIntercalacion() const {
    std::string t = Texto();
    return Distinta || !Agrupar.empty() || (!Union.empty() && Union.rfind("UNION ALL", 0) != 0) ||
           t.find("MIN(") != std::string::npos || t.find("MAX(") != std::string::npos;
}

std::vector<std::string> GeneradorSql::Esquema() {
    const std::string columnas =
        "a VARCHAR(20) NULL, c CHAR(6) NULL, n INT NULL, g BIGINT NULL, m MONEY NULL, d NUMERIC(9,2) NULL, "
        "b BIT NULL, f DATETIME NULL";
    std::vector<std::string> r = {"CREATE TABLE T0 (" + columnas + ")",
                                  "CREATE TABLE T1 (id INT NOT NULL PRIMARY KEY, " + columnas + ")",
                                  "CREATE TABLE T2 (id INT NOT NULL PRIMARY KEY, " + columnas + ")"};
    // Each value is replaced by NULL on its own Moneda(15) draw, so a row can mix NULLs and values
    // in any column.
    auto nulo = [&](std::string v) { return Moneda(15) ? std::string("NULL") : v; };
    for (int t = 0; t < 3; ++t) {
        int filas = Entre(6, 14);
        for (int i = 1; i <= filas; ++i) {
            // The BIGINT value is widened to int64_t before the multiplication, because
            // ±3000000000 does not fit in an int. Those are also the values outside INT range that
            // make g differ from n.
            std::string v = nulo(Comillas(Uno(kTextos))) + ", " + nulo(Comillas(Uno(kChars))) + ", " +
                            nulo(std::to_string(Entre(-20, 40))) + ", " +
                            nulo(Moneda(30) ? std::to_string(int64_t(Entre(-3, 3)) * 3000000000LL)
                                            : std::to_string(Entre(0, 9))) +
                            ", " + nulo(std::to_string(Entre(-5000, 90000)) + "." + std::to_string(Entre(0, 9999))) +
                            ", " + nulo(std::to_string(Entre(-999, 999)) + "." + std::to_string(Entre(0, 99))) +
                            ", " + nulo(std::to_string(Entre(0, 1))) + ", " + nulo(Comillas(Uno(kFechas)));
            std::string cols = "a, c, n, g, m, d, b, f";
            // T1's ids are 1..filas. T2's ids are Entre(1, 3) * 100 + i, for example 205, and they
            // stay unique because i is below 100 and differs on each row. All ids stay below 400,
            // which Escribir relies on.
            if (t > 0) v = std::to_string(t == 1 ? i : Entre(1, 3) * 100 + i) + ", " + v, cols = "id, " + cols;
            r.push_back("INSERT INTO T" + std::to_string(t) + " (" + cols + ") VALUES (" + v + ")");
        }
    }
    return r;
}

// Picks an alias from the scope and a column from the list, for example "y.a" when a join added y.
std::string GeneradorSql::Columna(const Alcance& a, const std::vector<std::string>& nombres) {
    return Uno(a.Alias) + "." + Uno(nombres);
}

std::string GeneradorSql::TextoLiteral() { return Comillas(Uno(kTextos)); }
std::string GeneradorSql::FechaLiteral() { return Comillas(Uno(kFechas)); }

std::string GeneradorSql::Entero(const Alcance& a, int prof) {
    // At depth 0 or below, only the leaf cases 0–2 can come up, so recursion stops even when prof
    // - 1 goes negative. Cases 0 and 1 both give a column, which makes columns twice as likely as
    // literals.
    int k = prof <= 0 ? Entre(0, 2) : Entre(0, 17);
    switch (k) {
        case 0: case 1: return Columna(a, kColsEnteras);
        case 2: return std::to_string(Entre(-3, 30));
        case 3: return "(" + Entero(a, prof - 1) + " + " + Entero(a, prof - 1) + ")";
        case 4: return "(" + Entero(a, prof - 1) + " - " + Entero(a, prof - 1) + ")";
        case 5: return "(" + Entero(a, prof - 1) + " * " + std::to_string(Entre(-3, 5)) + ")";
        case 6: return "ABS(" + Entero(a, prof - 1) + ")";
        case 7: return "ISNULL(" + Entero(a, prof - 1) + ", " + std::to_string(Entre(-2, 9)) + ")";
        case 8: return "COALESCE(" + Entero(a, prof - 1) + ", " + Entero(a, prof - 1) + ", 0)";
        case 9: return "CASE WHEN " + Predicado(a, prof - 1) + " THEN " + Entero(a, prof - 1) + " ELSE " +
                       Entero(a, prof - 1) + " END";
        case 10: return "LEN(" + TextoExpr(a, prof - 1) + ")";
        case 11: return Uno(std::vector<std::string>{"YEAR(", "MONTH(", "DAY("}) + Fecha(a, prof - 1) + ")";
        case 12: return "DATEDIFF(" + Uno(std::vector<std::string>{"day", "month", "year"}) + ", " +
                        Fecha(a, prof - 1) + ", " + Fecha(a, prof - 1) + ")";
        // The divisors are drawn from 1..7 and are never zero, so % and / cannot raise division by
        // zero.
        case 13: return "(" + Entero(a, prof - 1) + " % " + std::to_string(Entre(1, 7)) + ")";
        case 14: return "(" + Entero(a, prof - 1) + " / " + std::to_string(Entre(1, 7)) + ")";
        case 15: return "CAST(" + Uno(a.Alias) + ".b AS INT)";
        case 16: return "CHARINDEX(" + Comillas(Uno(std::vector<std::string>{"b", "N", "ñ", " "})) + ", " +
                        TextoExpr(a, prof - 1) + ")";
        default: {
            // Inside GROUP BY keys and aggregates a plain column stands in for the subquery.
            // Otherwise ++sub_ gives each subquery a new alias (s1, s2, …), so nested subqueries
            // never reuse a name.
            if (sinSub_) return Columna(a, kColsEnteras);
            std::string s = "s" + std::to_string(++sub_);
            return "(SELECT MAX(" + s + ".n) FROM T2 " + s + " WHERE " + s + ".id = " + Uno(a.Alias) + ".n)";
        }
    }
}

std::string GeneradorSql::TextoExpr(const Alcance& a, int prof) {
    // Cases 0 and 1 both give a text column, which doubles its weight, as in Entero.
    int k = prof <= 0 ? Entre(0, 2) : Entre(0, 11);
    switch (k) {
        case 0: case 1: return Columna(a, kColsTexto);
        case 2: return TextoLiteral();
        case 3: return "UPPER(" + TextoExpr(a, prof - 1) + ")";
        case 4: return "LOWER(" + TextoExpr(a, prof - 1) + ")";
        case 5: return "LTRIM(RTRIM(" + TextoExpr(a, prof - 1) + "))";
        case 6: return "SUBSTRING(" + TextoExpr(a, prof - 1) + ", " + std::to_string(Entre(1, 3)) + ", " +
                       std::to_string(Entre(0, 4)) + ")";
        case 7: return Uno(std::vector<std::string>{"LEFT(", "RIGHT("}) + TextoExpr(a, prof - 1) + ", " +
                       std::to_string(Entre(0, 3)) + ")";
        case 8: return "(" + TextoExpr(a, prof - 1) + " + " + TextoExpr(a, prof - 1) + ")";
        case 9: return "ISNULL(" + TextoExpr(a, prof - 1) + ", 'x')";
        case 10: return "REPLACE(" + TextoExpr(a, prof - 1) + ", 'a', 'o')";
        default: return "CAST(" + Entero(a, prof - 1) + " AS VARCHAR(12))";
    }
}

std::string GeneradorSql::Fecha(const Alcance& a, int prof) {
    int k = prof <= 0 ? Entre(0, 1) : Entre(0, 3);
    switch (k) {
        case 0: return Uno(a.Alias) + ".f";
        case 1: return "CAST(" + FechaLiteral() + " AS DATETIME)";
        case 2: return "DATEADD(" + Uno(std::vector<std::string>{"day", "month", "year", "hour"}) + ", " +
                       std::to_string(Entre(-2, 13)) + ", " + Fecha(a, prof - 1) + ")";
        default: return "ISNULL(" + Fecha(a, prof - 1) + ", CAST('20000101' AS DATETIME))";
    }
}

std::string GeneradorSql::Numerico(const Alcance& a, int prof) {
    // At depth 0 this always returns an m or d column, and there is no literal leaf.
    int k = prof <= 0 ? 0 : Entre(0, 3);
    switch (k) {
        case 0: return Columna(a, kColsNum);
        case 1: return "(" + Numerico(a, prof - 1) + " + " + Entero(a, prof - 1) + ")";
        case 2: return "ABS(" + Numerico(a, prof - 1) + ")";
        default: return "ISNULL(" + Numerico(a, prof - 1) + ", 0)";
    }
}

std::string GeneradorSql::Predicado(const Alcance& a, int prof) {
    static const std::vector<std::string> cmp = {"=", "<>", "<", ">", "<=", ">="};
    int k = prof <= 0 ? Entre(0, 5) : Entre(0, 15);
    // Cases 12 and 13 are subqueries, so while sinSub_ is set they fall back to a plain integer
    // comparison.
    if (sinSub_ && (k == 12 || k == 13)) k = 0;
    switch (k) {
        case 0: return Entero(a, prof - 1) + " " + Uno(cmp) + " " + Entero(a, prof - 1);
        case 1: return TextoExpr(a, prof - 1) + " " + Uno(std::vector<std::string>{"=", "<>"}) + " " +
                       TextoExpr(a, prof - 1);
        case 2: return Columna(a, {"n", "g", "a", "f", "m"}) + Uno(std::vector<std::string>{" IS NULL", " IS NOT NULL"});
        case 3: return Fecha(a, prof - 1) + " " + Uno(cmp) + " " + FechaLiteral();
        case 4: return Uno(a.Alias) + ".b = " + std::to_string(Entre(0, 1));
        case 5: return Numerico(a, prof - 1) + " " + Uno(cmp) + " " + std::to_string(Entre(-100, 50000)) + "." +
                       std::to_string(Entre(0, 99));
        case 6: return "(" + Predicado(a, prof - 1) + " AND " + Predicado(a, prof - 1) + ")";
        case 7: return "(" + Predicado(a, prof - 1) + " OR " + Predicado(a, prof - 1) + ")";
        case 8: return "NOT (" + Predicado(a, prof - 1) + ")";
        case 9: return TextoExpr(a, prof - 1) + Uno(std::vector<std::string>{" LIKE ", " NOT LIKE "}) +
                       Comillas(Uno(std::vector<std::string>{"a%", "%c", "%ñ%", "_bc", "ab_", "%", "N%", "%[ab]%",
                                                             "% ", "abc"}));
        case 10: return Entero(a, prof - 1) + " BETWEEN " + std::to_string(Entre(-5, 5)) + " AND " +
                        std::to_string(Entre(0, 30));
        case 11: return Entero(a, prof - 1) + Uno(std::vector<std::string>{" IN (", " NOT IN ("}) +
                        std::to_string(Entre(-2, 9)) + ", " + std::to_string(Entre(0, 30)) + ")";
        case 12: {
            std::string s = "s" + std::to_string(++sub_);
            // A correlated test against T2 on column n. The alias comes from ++sub_, as in Entero.
            return std::string(Moneda(30) ? "NOT " : "") + "EXISTS (SELECT 1 FROM T2 " + s + " WHERE " + s +
                   ".n = " + Uno(a.Alias) + ".n)";
        }
        case 13: {
            std::string s = "s" + std::to_string(++sub_);
            return Uno(a.Alias) + ".n IN (SELECT " + s + ".n FROM T2 " + s + " WHERE " + s + ".b = 1)";
        }
        case 14: return TextoExpr(a, prof - 1) + " IN (" + TextoLiteral() + ", " + TextoLiteral() + ")";
        default: return Uno(a.Alias) + ".a " + Uno(cmp) + " " + TextoLiteral();
    }
}

// Resets the scope to alias x over a random table. When joins are allowed, T2 is added as y on 40%
// of draws. T0 has no id, so it always joins on n. Otherwise the id join maps T2's hundreds down,
// for example 205 % 100 = 5 meets T1 id 5.
std::string GeneradorSql::Fuente(Alcance& a, bool conJoins) {
    int t = Entre(0, 2);
    std::string s = "T" + std::to_string(t) + " x";
    a.Alias = {"x"};
    if (conJoins && Moneda(40)) {
        std::string tipo = Moneda(50) ? " INNER JOIN " : " LEFT JOIN ";
        std::string on = t == 0 || Moneda(50) ? "x.n = y.n" : "x.id = y.id % 100";
        s += tipo + "T2 y ON " + on;
        a.Alias.push_back("y");
    }
    return s;
}

// The type codes are 0 integer, 1 text, 2 date and anything else numeric. Consulta relies on these
// codes so that a UNION's two branches line up.
std::string GeneradorSql::Item(const Alcance& a, int tipo) {
    switch (tipo) {
        case 0: return Entero(a, 2);
        case 1: return TextoExpr(a, 2);
        case 2: return Fecha(a, 1);
        default: return Numerico(a, 1);
    }
}

ConsultaAleatoria GeneradorSql::Simple(const std::vector<int>& tipos, bool permitirArriba) {
    ConsultaAleatoria q;
    Alcance a;
    q.Desde = Fuente(a, true);
    int i = 0;
    for (int t : tipos) q.Columnas.push_back(Item(a, t) + " AS c" + std::to_string(i++));
    for (int k = Entre(0, 3); k > 0; --k) q.Condiciones.push_back(Predicado(a, 2));
    q.Distinta = Moneda(15);
    // TOP is allowed only on a single unjoined keyed table (Desde[1] is the table digit, and T0
    // has no id), and only without DISTINCT. Ordering by the primary key then makes the TOP rows
    // the same on every backend.
    if (permitirArriba && !q.Distinta && a.Alias.size() == 1 && q.Desde[1] != '0' && Moneda(20)) {
        q.Arriba = Entre(1, 5);
        q.Orden = "x.id";
    }
    return q;
}

ConsultaAleatoria GeneradorSql::Consulta() {
    // forma 0–5 builds a simple query, 6–7 a UNION of two simple queries and 8–9 a grouped query.
    int forma = Entre(0, 9);
    std::vector<int> tipos;
    for (int k = Entre(1, 3); k > 0; --k) tipos.push_back(Entre(0, 3));
    if (forma <= 5) return Simple(tipos, true);
    if (forma <= 7) {
        // Both branches are built from the same type codes so that their columns match in type.
        // TOP is turned off here, because its ORDER BY would end up after the UNION.
        ConsultaAleatoria q = Simple(tipos, false);
        ConsultaAleatoria otra = Simple(tipos, false);
        otra.Distinta = false;
        const bool todas = Moneda(50);
        q.Union = (todas ? "UNION ALL " : "UNION ") + otra.Texto();
        return q;
    }
    // Grouped: a grouping expression, then aggregates.
    ConsultaAleatoria q;
    Alcance a;
    q.Desde = Fuente(a, true);
    q.Agregada = true;
    // SQL Server takes no subquery in a GROUP BY expression nor inside an aggregate.
    sinSub_ = true;
    // The key is either a plain column or an integer or text expression. Because sinSub_ is set,
    // it cannot contain a subquery.
    std::string clave = Moneda(50) ? Columna(a, {"a", "c", "n", "b", "f"}) : Item(a, Entre(0, 1));
    // A key without a column is refused by SQL Server (error 164).
    if (clave.find("x.") == std::string::npos && clave.find("y.") == std::string::npos) clave = "x.n";
    q.Agrupar.push_back(clave);
    q.Columnas.push_back(clave + " AS c0");
    q.Columnas.push_back("COUNT(*) AS c1");
    // The SUM argument and the MIN/MAX item also come from the same scope while sinSub_ is still
    // set.
    q.Columnas.push_back("SUM(" + Entero(a, 1) + ") AS c2");
    q.Columnas.push_back(Uno(std::vector<std::string>{"MIN(", "MAX("}) + Item(a, Entre(0, 3)) + ") AS c3");
    q.Columnas.push_back("COUNT(DISTINCT " + Columna(a, {"n", "a", "f"}) + ") AS c4");
    // Cleared before the WHERE conditions, which may hold subqueries, and so that later calls to
    // the builders are not limited.
    sinSub_ = false;
    for (int k = Entre(0, 2); k > 0; --k) q.Condiciones.push_back(Predicado(a, 2));
    if (Moneda(40)) q.Tener = "COUNT(*) > " + std::to_string(Entre(0, 2));
    return q;
}

std::pair<std::string, std::string> GeneradorSql::FuenteYPredicado() {
    Alcance a;
    std::string f = Fuente(a, true);
    return {f, Predicado(a, 3)};
}

// Joins the statements with newlines into a single batch text.
std::string EscrituraAleatoria::Texto() const {
    std::string s;
    for (size_t i = 0; i < Sentencias.size(); ++i) s += (i ? "\n" : "") + Sentencias[i];
    return s;
}

// One INSERT, UPDATE or DELETE on `tabla`. Columns are named through the
// table ("T1.n"), as an UPDATE or DELETE without FROM takes them.
std::string GeneradorSql::Escribir(const std::string& tabla, int indice) {
    // Within UPDATE and DELETE, columns are named through the table itself (for example "T1.n"),
    // because these statements have no FROM alias.
    Alcance propio;
    propio.Alias = {tabla};
    // Each value cast to its column's type: the same as assigning it on SQL
    // Server (a text cut to the length, a number rounded to the scale), and an
    // INSERT ... SELECT of values of another type is refused on the
    // PostgreSQL server.
    auto valor = [&](const Alcance& a, const std::string& col) -> std::string {
        if (col == "a") return "CAST(" + TextoExpr(a, 2) + " AS VARCHAR(20))";
        if (col == "c") return "CAST(" + TextoExpr(a, 2) + " AS CHAR(6))";
        if (col == "n") return "CAST(" + Entero(a, 2) + " AS INT)";
        // For g and b, half the draws copy the column itself through the scope's alias. With
        // `propio` this makes "g = T1.g", a self-assignment.
        if (col == "g") return Moneda(50) ? "CAST(" + Entero(a, 2) + " AS BIGINT)" : Uno(a.Alias) + ".g";
        if (col == "m") return "CAST(" + Numerico(a, 1) + " AS MONEY)";
        // Money is not cast to a decimal: the PostgreSQL server refuses it.
        if (col == "d") return Moneda(50) ? "CAST((" + Uno(a.Alias) + ".d + " + Entero(a, 1) + ") AS NUMERIC(9,2))"
                                          : "CAST(" + Entero(a, 2) + " AS NUMERIC(9,2))";
        if (col == "b") return Moneda(50) ? Uno(a.Alias) + ".b" : "CAST(" + std::to_string(Entre(0, 1)) + " AS BIT)";
        return Fecha(a, 1);
    };
    const std::vector<std::string> columnas = {"a", "c", "n", "g", "m", "d", "b", "f"};
    // k 0–3 gives an INSERT … SELECT, 4–7 an UPDATE and 8–9 a DELETE.
    const int k = Entre(0, 9);
    if (k <= 3) {
        // INSERT ... SELECT from a source with the query's expressions; a keyed
        // table takes ids no row has (the source's ids are below 400).
        Alcance a;
        std::string desde = Fuente(a, false);
        std::string cols, vals;
        for (const auto& c : columnas) {
            if (!Moneda(70)) continue;
            cols += (cols.empty() ? "" : ", ") + c;
            vals += (vals.empty() ? "" : ", ") + valor(a, c);
        }
        if (cols.empty()) cols = "n", vals = Entero(a, 2);
        if (tabla != "T0") {
            // A keyed table cannot take ids from T0, which has no id column, so in that case the
            // statement becomes a DELETE of one id in the range the schema uses.
            if (desde[1] == '0') return "DELETE FROM " + tabla + " WHERE " + tabla + ".id = " + std::to_string(Entre(1, 400));
            // 1000, 10000, 100000 for the batch's first, second and third
            // statement: an INSERT may read rows an earlier one added, and a
            // sum of distinct powers of ten above ids below 1000 is never
            // another's, so two INSERTs never meet on a key and a statement has
            // one error at most (which one SQL Server raises first of two is
            // not fixed).
            int desplazamiento = 1000;
            // indice 0, 1 and 2 give 1000, 10000 and 100000. For example, T2 id 205 in the third
            // statement becomes 100205.
            for (int i = 0; i < indice; ++i) desplazamiento *= 10;
            cols = "id, " + cols, vals = "x.id + " + std::to_string(desplazamiento) + ", " + vals;
        }
        std::string s = "INSERT INTO " + tabla + " (" + cols + ") SELECT " + vals + " FROM " + desde;
        if (Moneda(70)) s += " WHERE " + Predicado(a, 2);
        return s;
    }
    if (k <= 7) {
        std::string s = "UPDATE " + tabla + " SET ";
        int puestas = 0;
        for (const auto& c : columnas)
            if (Moneda(30) || (puestas == 0 && c == "f")) s += (puestas++ ? ", " : "") + c + " = " + valor(propio, c);
        // Without a WHERE clause the UPDATE changes every row of the table.
        if (Moneda(80)) s += " WHERE " + Predicado(propio, 2);
        return s;
    }
    return "DELETE FROM " + tabla + " WHERE " + Predicado(propio, 2);
}

EscrituraAleatoria GeneradorSql::Escritura() {
    EscrituraAleatoria e;
    e.Tabla = "T" + std::to_string(Entre(0, 2));
    // Each statement gets its position, which Escribir uses to choose its id offset.
    for (int i = 0, n = Entre(1, 3); i < n; ++i) e.Sentencias.push_back(Escribir(e.Tabla, i));
    if (e.Tabla != "T0" && Moneda(30)) {
        // A key that is there, unless an earlier statement took it away: T1's
        // ids run from 1 to at least 6; T2's least id. The batch goes on past
        // the failing statement, as SQL Server's does.
        e.ConFallo = true;
        // T1 always holds ids 1..6, because Esquema gives it at least six rows. For T2 the
        // statement reuses the smallest existing id. In either case the INSERT meets a key that is
        // already there.
        std::string fila = e.Tabla == "T1" ? "INSERT INTO T1 (id, a, n) VALUES (" + std::to_string(Entre(1, 6)) + ", " +
                                                 TextoLiteral() + ", " + std::to_string(Entre(-20, 40)) + ")"
                                           : "INSERT INTO T2 (id, a, n) SELECT MIN(x.id), CAST(" + TextoLiteral() +
                                                 " AS VARCHAR(20)), 5 FROM T2 x";
        // The failing statement goes at a random position from 0 to the end, so statements before
        // and after it both come up.
        e.Sentencias.insert(e.Sentencias.begin() + Entre(0, int(e.Sentencias.size())), fila);
    }
    return e;
}

}  // namespace holdara::pruebas
