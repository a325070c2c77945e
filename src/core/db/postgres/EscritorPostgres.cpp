/*
 * Turns one parsed Transact-SQL statement, or an IF condition, into PostgreSQL texts that use the
 * holdara schema. Escribir and Condicion each build a fresh Escritor over the caller's
 * ContextoSqlite, and it dispatches by statement class to writers for queries, changes and DDL.
 * Expr writes expressions recursively into an Escrito that pairs the SQL with its Transact-SQL
 * type; comparisons, grouping, DISTINCT, UNION and ORDER BY bring their operands to one type
 * through Preparar and Convertir, and they compare texts through the holdara.clave key. Names
 * resolve in Ambito scopes built from the context's schema and from the common table expressions
 * on the ctes_ stack. Rechazar refuses anything that cannot be written as SQL Server would run it,
 * before any text is sent; DDL comes back as several statements: the CREATE or ALTER, then extra
 * indexes and comments that record each name and declaration as written.
 */
#include "db/postgres/EscritorPostgres.h"

#include <algorithm>
#include <cstdio>
#include <set>
#include <unordered_map>

#include "db/sql/TextoSinCaso.h"
#include "db/tsql/Ambito.h"
#include "db/tsql/ErrorTsql.h"
#include "db/tsql/PilaTsql.h"
#include "db/tsql/FechasTsql.h"
#include "db/tsql/FuncionesTexto.h"
#include "db/tsql/ReglasTipo.h"

namespace holdara {

using tsql::Ambito;
using tsql::ClaseExpr;
using tsql::ClaseFuente;
using tsql::ClaseSentencia;
using tsql::ClaseTipo;
using tsql::ClaseUnion;
using tsql::ColumnaEsquema;
using tsql::ComprobarPila;
using tsql::ErrorTsql;
using tsql::Expresion;
using tsql::FuenteAmbito;
using tsql::ReglasTipo;
using tsql::TablaEsquema;
using tsql::TipoSql;

namespace {

// Text columns: case ignored, accents kept (unique keys, the server's own look-ups).
constexpr const char* kColacion = " COLLATE holdara.ci";

// A text as the key that compares and orders it as SQL Server's Spanish
// case-insensitive collation (the embedded engine's HOLDARA_CI_AS): trailing
// blanks and letter case ignored, Ñ after N. PostgreSQL's ICU collations
// order Ñ with N and equal some texts SQL Server tells apart, so every text
// comparison and ORDER BY goes through the key.
std::string Clave(const std::string& sql) { return "(holdara.clave(" + sql + ") COLLATE \"C\")"; }

// ASCII letters folded: names and SQL Server's function names are ASCII.
std::string Minusculas(std::string_view s) {
    // Only the bytes 'A' to 'Z' change: a byte of a multi-byte UTF-8 character is 0x80 or above
    // and passes unchanged, so "Ñ" keeps its case while "N" becomes "n".
    std::string r(s);
    for (auto& c : r)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return r;
}

// Throws the Transact-SQL syntax error while the statement is being written, so no part of it
// reaches the server; [[noreturn]] lets writers such as TipoPostgres and Convertir end on this
// call without a return value.
[[noreturn]] void Rechazar(const std::string& construccion) {
    throw ErrorTsql(tsql::NativoTsql::Sintaxis,
                    construccion + " is not supported on the PostgreSQL server; the statement was not run.");
}

// Every identifier goes through EscritorPostgres::Identificador, which folds it to lower case and
// quotes it, so Clientes, CLIENTES and [clientes] all name the one table "clientes".
std::string Id(std::string_view n) { return EscritorPostgres::Identificador(n); }

// A #name is a temporary table, the session's own as SQL Server's is the connection's.
bool EsTemporal(std::string_view nombre) { return !nombre.empty() && nombre[0] == '#'; }

// Builds a quoted literal with each single quote doubled: O'Neil becomes 'O''Neil'. A text holding
// a NUL byte is refused while writing, before any part of the statement is sent.
std::string Cadena(std::string_view s) {
    std::string r = "'";
    for (char c : s) {
        if (c == '\'') r += '\'';
        if (c == '\0') Rechazar("A text with a NUL character");
        r += c;
    }
    return r + "'";
}

// The output name of a result column, quoted as written.
std::string Alias(std::string_view n) {
    std::string r = "\"";
    // Unlike Id, the case is kept; only a double quote is doubled, so Total"x becomes "Total""x",
    // the name the client sees for the column.
    for (char c : n) r += c == '"' ? std::string("\"\"") : std::string(1, c);
    return r + "\"";
}

// The PostgreSQL type of a Transact-SQL type.
std::string TipoPostgres(const TipoSql& t) {
    const std::string& n = t.Nombre;
    switch (t.Clase) {
        case ClaseTipo::Texto:
            // text and ntext, and any text of negative length, become unbounded text; a char or
            // varchar of length 0 gets length 1, so nchar(10) is char(10) and a varchar with no
            // length is varchar(1).
            if (n == "text" || n == "ntext" || t.Longitud < 0) return "text";
            if (n == "char" || n == "nchar") return "char(" + std::to_string(t.Longitud > 0 ? t.Longitud : 1) + ")";
            return "varchar(" + std::to_string(t.Longitud > 0 ? t.Longitud : 1) + ")";
        case ClaseTipo::Entero:
            if (n == "bigint") return "bigint";
            // PostgreSQL has no one-byte integer, so tinyint widens to smallint; int and any other
            // integer name become integer.
            if (n == "smallint" || n == "tinyint") return "smallint";
            return "integer";
        // A bit is kept as a smallint holding 0 or 1; the CAST to bit below always writes 0, 1 or
        // NULL into it.
        case ClaseTipo::Bit: return "smallint";
        // numeric(19,4) and numeric(10,4) hold more than money's and smallmoney's ranges, which
        // EnRangoMoneda checks wherever a value is brought to money.
        case ClaseTipo::Moneda: return n == "smallmoney" ? "numeric(10,4)" : "numeric(19,4)";
        case ClaseTipo::Decimal: return "numeric(" + std::to_string(t.Precision) + "," + std::to_string(t.Escala) + ")";
        // float(1) to float(24) is real; float(25) to float(53), and a float whose precision is 0,
        // are double precision.
        case ClaseTipo::Flotante: return t.Precision > 0 && t.Precision <= 24 ? "real" : "double precision";
        case ClaseTipo::Fecha:
            if (n == "date") return "date";
            // smalldatetime keeps whole seconds and datetime keeps milliseconds, as the precision
            // of the timestamp says.
            if (n == "smalldatetime") return "timestamp(0)";
            if (n == "datetime") return "timestamp(3)";
            if (n == "datetime2") return "timestamp";
            // Any other date type falls out of the switch and, unless its name is
            // uniqueidentifier, is refused below.
            break;
        case ClaseTipo::Binario: return "bytea";
        default: break;
    }
    // Any type not handled above is refused with its Transact-SQL spelling.
    if (n == "uniqueidentifier") return "uuid";
    Rechazar("The type " + t.Sql());
}

// The to_char pattern of a CONVERT style from a date to text, as SQL Server
// writes it (FechasTsql::Formatear on the embedded engine); nothing for the
// styles with month names or a 12-hour clock.
const char* PatronFecha(int estilo) {
    // Styles below 100 write a two-digit year and those from 100 up a four-digit one, so 3 gives
    // DD/MM/YY and 103 gives DD/MM/YYYY.
    switch (estilo) {
        case 1: return "MM/DD/YY";
        case 101: return "MM/DD/YYYY";
        case 2: return "YY.MM.DD";
        case 102: return "YYYY.MM.DD";
        case 3: return "DD/MM/YY";
        case 103: return "DD/MM/YYYY";
        case 4: return "DD.MM.YY";
        case 104: return "DD.MM.YYYY";
        case 5: return "DD-MM-YY";
        case 105: return "DD-MM-YYYY";
        // Styles 8, 108 and 24 write the time alone, in the 24-hour clock.
        case 8: case 108: case 24: return "HH24:MI:SS";
        case 10: return "MM-DD-YY";
        case 110: return "MM-DD-YYYY";
        case 11: return "YY/MM/DD";
        case 111: return "YYYY/MM/DD";
        case 12: return "YYMMDD";
        case 112: return "YYYYMMDD";
        // 20 and 120 end at whole seconds; 21, 121 and 25 below add the milliseconds through MS.
        case 20: case 120: return "YYYY-MM-DD HH24:MI:SS";
        case 21: case 121: case 25: return "YYYY-MM-DD HH24:MI:SS.MS";
        case 23: return "YYYY-MM-DD";
        default: return nullptr;
    }
}

// One written expression: its SQL, its Transact-SQL type (which decides every later conversion and
// whether it is compared by key), and the node it came from, which lets Convertir and STR tell a
// string literal from any other text value; the node is null for columns spread from a star and
// for columns written by the UNION rewrite.
struct Escrito {
    std::string sql;
    TipoSql tipo;
    const Expresion* nodo = nullptr;
};

bool Textual(const TipoSql& t) { return t.EsTexto(); }

// Writes a TIMESTAMP literal with each field zero-padded and three millisecond digits, the form
// datetime's timestamp(3) keeps.
std::string Instante(const tsql::Instante& i) {
    char b[64];
    std::snprintf(b, sizeof b, "TIMESTAMP '%04d-%02d-%02d %02d:%02d:%02d.%03d'", i.Anio, i.Mes, i.Dia, i.Hora, i.Minuto,
                  i.Segundo, i.Milisegundo);
    return b;
}

// One writer per statement. vista_, ctes_ and definiendo_ carry state through the recursion of
// that one statement only, so a view's name folding or a common table expression never leaks into
// the next statement.
class Escritor {
public:
    explicit Escritor(const ContextoSqlite& c) : c_(c) {}

    // Returns the texts to run in order; every class but the drops, CREATE TABLE, ALTER and SELECT
    // ... INTO gives exactly one.
    std::vector<std::string> Sentencia(const tsql::Sentencia& s) {
        switch (s.Clase) {
            case ClaseSentencia::Consulta: {
                // SELECT ... INTO becomes CREATE TABLE plus INSERT ... SELECT; every other query
                // is a single text, whose output columns go to c_.Salida when the caller asked for
                // them.
                if (!s.Consulta->Primera().Into.empty()) return SeleccionarEn(*s.Consulta);
                std::vector<ColumnaEsquema> salida;
                std::string sql = Consulta(*s.Consulta, nullptr, salida);
                if (c_.Salida) *c_.Salida = salida;
                return {sql};
            }
            case ClaseSentencia::Insertar: return {Insertar(s)};
            case ClaseSentencia::Actualizar: return {Actualizar(s)};
            case ClaseSentencia::Borrar: return {Borrar(s)};
            case ClaseSentencia::CrearTabla: return CrearTabla(s);
            case ClaseSentencia::AgregarColumnas: return AgregarColumnas(s);
            case ClaseSentencia::QuitarColumnas: {
                std::vector<std::string> r;
                // PostgreSQL is sent one ALTER per dropped column, each naming the column folded.
                for (const auto& c : s.Columnas) r.push_back("ALTER TABLE " + Tabla(s.Tabla) + " DROP COLUMN " + Id(c));
                return r;
            }
            case ClaseSentencia::QuitarTabla:
            case ClaseSentencia::QuitarVista: {
                std::vector<std::string> r;
                const char* que = s.Clase == ClaseSentencia::QuitarVista ? "DROP VIEW " : "DROP TABLE ";
                // For a drop, s.Columnas holds the names of the tables or views, each dropped by a
                // statement of its own.
                for (const auto& n : s.Columnas) r.push_back(std::string(que) + (s.SiExiste ? "IF EXISTS " : "") + Tabla(n));
                return r;
            }
            case ClaseSentencia::CrearVista: {
                // A view's columns are names of the schema: folded like every other.
                vista_ = true;
                // vista_ is set before the body is written, so Salida folds every output name
                // through Id, including those of nested queries.
                std::vector<ColumnaEsquema> salida;
                std::string cuerpo = Consulta(*s.Consulta, nullptr, salida);
                // An output expression with no alias has an empty name; a view cannot have one, so
                // 4511 names its 1-based position.
                for (size_t i = 0; i < salida.size(); ++i)
                    if (salida[i].Nombre.empty())
                        throw ErrorTsql(4511, "Create View or Function failed because no column name was specified "
                                              "for column " + std::to_string(i + 1) + ".");
                // The catalogue keeps the name folded; the comment records it as written, the way
                // CREATE TABLE records a table's.
                return {"CREATE VIEW " + Tabla(s.Tabla) + " AS " + cuerpo,
                        "COMMENT ON VIEW " + Tabla(s.Tabla) + " IS " + Cadena(s.Tabla)};
            }
            case ClaseSentencia::CrearIndice: {
                // Index names are unique per schema in PostgreSQL but per table in SQL Server, so
                // NombreIndice names the index "table$index", folded.
                std::string r = std::string("CREATE ") + (s.Unico ? "UNIQUE " : "") + "INDEX " +
                                EscritorPostgres::NombreIndice(s.Tabla, s.Indice) + " ON " + Tabla(s.Tabla) + " (";
                for (size_t i = 0; i < s.ColumnasIndice.size(); ++i) {
                    const auto& o = s.ColumnasIndice[i];
                    if (o.Expr->Clase != ClaseExpr::Columna) Rechazar("An index on an expression");
                    // Only the last part of the column name is kept; a qualified name such as t.a
                    // indexes "a".
                    r += (i ? ", " : "") + Id(o.Expr->Partes.back()) + (o.Descendente ? " DESC" : "");
                }
                r += ")";
                // NULLS NOT DISTINCT lets a unique index hold one NULL only, as a unique index on
                // SQL Server does.
                if (s.Unico) r += " NULLS NOT DISTINCT";
                return {r};
            }
            case ClaseSentencia::QuitarIndice:
                // PostgreSQL's DROP INDEX names no table, but the index's name is derived from it,
                // so the table must be given.
                if (s.Tabla.empty()) Rechazar("DROP INDEX without its table");
                // A temporary table's indexes live in the session's temporary schema, so they are
                // named there.
                return {std::string("DROP INDEX ") + (s.SiExiste ? "IF EXISTS " : "") +
                        (EsTemporal(s.Tabla) ? "pg_temp." : "") + EscritorPostgres::NombreIndice(s.Tabla, s.Indice)};
            // RESTART IDENTITY sets each identity column back to its start, as SQL Server's
            // TRUNCATE TABLE reseeds one.
            case ClaseSentencia::Vaciar: return {"TRUNCATE TABLE " + Tabla(s.Tabla) + " RESTART IDENTITY"};
            // The runner carries out the other classes itself and never hands them here.
            default: throw std::logic_error("EscritorPostgres: a statement for the runner");
        }
    }

    // Written as a one-row SELECT of 1 or 0, read by the runner as a row; its scope is empty, so a
    // column named in the condition fails with 207 unless it lies inside a subquery.
    std::string CondicionIf(const Expresion& e) {
        Ambito a;
        return "SELECT CASE WHEN " + Cond(e, a) + " THEN 1 ELSE 0 END";
    }

private:
    // The caller's context, read for the schema, the date order, the first day of the week and the
    // session values (@@IDENTITY, @@ROWCOUNT and so on); it must outlive the writer.
    const ContextoSqlite& c_;
    bool vista_ = false;
    // The common table expressions each query being written defines, innermost last.
    std::vector<std::vector<std::pair<std::string, std::vector<ColumnaEsquema>>>> ctes_;
    // A reference to a name on this list is a recursive common table expression, which
    // AgregarFuente refuses.
    std::vector<std::string> definiendo_;  // common table expressions whose body is being written

    // The name of a result column: as written, or folded for a view.
    std::string Salida(const std::string& n) const { return vista_ ? Id(n) : Alias(n); }

    // Null when the context has no schema or the schema has no such table; callers turn that into
    // error 208.
    const TablaEsquema* Esquema(const std::string& nombre) const {
        return c_.Esquema ? c_.Esquema->Tabla(nombre) : nullptr;
    }

    // A table's name in a statement. A temporary table is named in the
    // session's temporary schema, where CREATE TABLE makes it a temporary one
    // and where no table of the database's schema can stand for it.
    static std::string Tabla(const std::string& nombre) { return EsTemporal(nombre) ? "pg_temp." + Id(nombre) : Id(nombre); }

    // Searched from the innermost level outwards, with case ignored, so a query's own common table
    // expression hides an outer one of the same name.
    const std::vector<ColumnaEsquema>* Cte(const std::string& nombre) const {
        for (auto it = ctes_.rbegin(); it != ctes_.rend(); ++it)
            for (const auto& [n, cols] : *it)
                if (textosql::IgualesSinCaso(n, nombre)) return &cols;
        return nullptr;
    }

    // ---- bringing operands to one type ----

    // A value of type `de` as type `a`: literals are converted while writing, as
    // SQL Server converts them; a column is left to the server's cast, whose
    // failures map to SQL Server's conversion errors.
    // Money and smallmoney are numerics here, which hold more than SQL Server's
    // range: a value beyond it fails with 8115 as there, after rounding to four places.
    // NULL is not beyond it: NOT BETWEEN is unknown for NULL, which stays NULL.
    static std::string EnRangoMoneda(const std::string& sql, const TipoSql& t) {
        // The value is rounded to four places before the range test: a smallmoney of 214748.36475
        // becomes 214748.3648, above 214748.3647, so it raises 8115. holdara.error is given a NULL
        // of the target type so the CASE keeps that type.
        const bool chica = t.Nombre == "smallmoney";
        const std::string v = "CAST(" + sql + " AS numeric(38,4))";
        return std::string("(CASE WHEN ") + v + " NOT BETWEEN " +
               (chica ? "-214748.3648 AND 214748.3647" : "-922337203685477.5808 AND 922337203685477.5807") +
               " THEN holdara.error(8115, 'Arithmetic overflow error converting expression to data type " + t.Nombre +
               ".', NULL::" + TipoPostgres(t) + ") ELSE CAST(" + v + " AS " + TipoPostgres(t) + ") END)";
    }

    std::string Convertir(const Escrito& v, const TipoSql& a) {
        // A NULL needs no conversion and stays an untyped NULL, whatever the target.
        if (v.tipo.Clase == ClaseTipo::Nulo) return "NULL";
        // A number other than money brought to money is range checked; money to money falls
        // through to the number rule and is left as written.
        if (a.Clase == ClaseTipo::Moneda && v.tipo.EsNumero() && v.tipo.Clase != ClaseTipo::Moneda)
            return EnRangoMoneda(v.sql, a);
        // A date target takes a date as it is, reads a string literal now, and refuses any other
        // value.
        if (a.EsFecha()) {
            if (v.tipo.EsFecha()) return v.sql;
            if (v.nodo && v.nodo->Clase == ClaseExpr::Cadena) {
                // The target decides how the literal is read and how far it is rounded; any date
                // type not named here reads as datetime.
                tsql::FechasTsql::TipoFecha tf = a.Nombre == "date"            ? tsql::FechasTsql::TipoFecha::Date
                                                 : a.Nombre == "smalldatetime" ? tsql::FechasTsql::TipoFecha::SmallDateTime
                                                 : a.Nombre == "datetime2"     ? tsql::FechasTsql::TipoFecha::DateTime2
                                                                               : tsql::FechasTsql::TipoFecha::DateTime;
                try {
                    // The literal is read with the session's date order (c_.Orden), so '01/02/03'
                    // depends on it, and it becomes a fixed TIMESTAMP literal.
                    return Instante(tsql::FechasTsql::Leer(v.nodo->Texto, c_.Orden, tf));
                } catch (const ErrorTsql& e) {
                    // Raised when the statement runs, as SQL Server raises it.
                    if (e.Nativo == tsql::NativoTsql::Sintaxis) throw;
                    // A literal that cannot be read as a date is not an error yet: the statement
                    // carries a holdara.error call, raised with the same number and text when the
                    // server evaluates it, typed as the target.
                    return "holdara.error(" + std::to_string(e.Nativo) + ", " + Cadena(e.Descripcion) + ", NULL::" +
                           TipoPostgres(a) + ")";
                }
            }
            Rechazar("A conversion of a non-literal value to a date");
        }
        if (a.EsNumero()) {
            // A number to a number is left to the server's own promotion in the expression that
            // uses it.
            if (v.tipo.EsNumero()) return v.sql;
            // Blanks on both sides are trimmed before the cast, so ' 12 ' reads as 12.
            if (v.tipo.EsTexto()) return "CAST(btrim(" + v.sql + ") AS " + TipoPostgres(a) + ")";
            Rechazar("A conversion from " + v.tipo.Sql() + " to a number");
        }
        if (a.EsTexto()) {
            if (v.tipo.EsTexto()) return v.sql;
            // Only integers and bits become text here; other numbers, dates and the rest are
            // refused.
            if (v.tipo.Clase == ClaseTipo::Entero || v.tipo.Clase == ClaseTipo::Bit) return "CAST(" + v.sql + " AS text)";
            Rechazar("A conversion from " + v.tipo.Sql() + " to text");
        }
        Rechazar("A conversion to " + a.Sql());
    }

    struct Comparables {
        std::vector<std::string> sql;
        bool texto = false;
    };

    // The operands of one comparison (=, IN, BETWEEN, CASE) as SQL Server
    // brings them to one type: a date if any is a date, else a number if any
    // is a number, else text under the collation.
    Comparables Preparar(const std::vector<Escrito>& ops) {
        // Target type: the first date among the operands, else the first number, in the order
        // given. An int column and the literal '5' give (col = CAST(btrim('5') AS integer)); two
        // texts give both keys; a value of unknown type other than NULL is refused.
        Comparables r;
        const TipoSql* fecha = nullptr;
        const TipoSql* numero = nullptr;
        bool todosConocidos = true;
        for (const auto& o : ops) {
            if (o.tipo.EsFecha() && !fecha) fecha = &o.tipo;
            if (o.tipo.EsNumero() && !numero) numero = &o.tipo;
            if (!o.tipo.Conocido() && o.tipo.Clase != ClaseTipo::Nulo) todosConocidos = false;
        }
        if (!todosConocidos) Rechazar("A comparison with a value of unknown type");
        if (fecha || numero) {
            TipoSql destino = fecha ? *fecha : *numero;
            for (const auto& o : ops) r.sql.push_back(Convertir(o, destino));
            return r;
        }
        r.texto = true;
        // A NULL is left bare rather than keyed: a comparison with it is unknown anyway.
        for (const auto& o : ops) r.sql.push_back(o.tipo.Clase == ClaseTipo::Nulo ? "NULL" : Clave(o.sql));
        return r;
    }

    std::string Cond(const Expresion& e, const Ambito& a) {
        ComprobarPila();
        switch (e.Clase) {
            case ClaseExpr::Comparacion: {
                Comparables p = Preparar({Expr(*e.Hijos[0], a), Expr(*e.Hijos[1], a)});
                // e.Texto is the operator as written (=, <>, < and so on), applied to the prepared
                // operands.
                return "(" + p.sql[0] + " " + e.Texto + " " + p.sql[1] + ")";
            }
            case ClaseExpr::Y: return "(" + Cond(*e.Hijos[0], a) + " AND " + Cond(*e.Hijos[1], a) + ")";
            case ClaseExpr::O: return "(" + Cond(*e.Hijos[0], a) + " OR " + Cond(*e.Hijos[1], a) + ")";
            case ClaseExpr::No: return "(NOT " + Cond(*e.Hijos[0], a) + ")";
            case ClaseExpr::Like: {
                // LIKE goes through holdara.like with every operand as text, so a char(n) keeps
                // its padding; a third child is the escape character.
                std::string s = "holdara.like(" + ComoTexto(Expr(*e.Hijos[0], a)) + ", " + ComoTexto(Expr(*e.Hijos[1], a));
                if (e.Hijos.size() > 2) s += ", " + ComoTexto(Expr(*e.Hijos[2], a));
                s += ")";
                return e.Negado ? "(NOT " + s + ")" : s;
            }
            case ClaseExpr::Entre: {
                Comparables p = Preparar({Expr(*e.Hijos[0], a), Expr(*e.Hijos[1], a), Expr(*e.Hijos[2], a)});
                // All three operands are prepared together, so one date among them turns the other
                // two into dates.
                return "(" + p.sql[0] + (e.Negado ? " NOT" : "") + " BETWEEN " + p.sql[1] +
                       " AND " + p.sql[2] + ")";
            }
            case ClaseExpr::EnLista: {
                std::vector<Escrito> ops;
                for (const auto& h : e.Hijos) ops.push_back(Expr(*h, a));
                Comparables p = Preparar(ops);
                // The first prepared operand is the tested value and the rest form the list, all
                // brought to one type.
                std::string s = "(" + p.sql[0] + (e.Negado ? " NOT IN (" : " IN (");
                for (size_t i = 1; i < p.sql.size(); ++i) s += (i > 1 ? ", " : "") + p.sql[i];
                return s + "))";
            }
            case ClaseExpr::EnConsulta: {
                // The tested value is written in the outer scope; the subquery sees that scope
                // through &a as its exterior, so it may refer to outer columns.
                Escrito x = Expr(*e.Hijos[0], a);
                std::vector<ColumnaEsquema> salida;
                std::string sub = Consulta(*e.Sub, &a, salida);
                if (salida.size() != 1) Rechazar("IN with a subquery of several columns");
                const TipoSql& t = salida[0].Tipo;
                if (!x.tipo.Conocido() || !t.Conocido()) Rechazar("IN with a value of unknown type");
                // Two texts are compared by key on both sides, the subquery's single column being
                // read through the alias s (v).
                if (x.tipo.EsTexto() && t.EsTexto())
                    return "(" + Clave(x.sql) + (e.Negado ? " NOT IN " : " IN ") + "(SELECT " + Clave("s.v") +
                           " FROM (" + sub + ") AS s (v)))";
                // A text against a non-text, or a date against a non-date, is refused; anything
                // else is compared as the server compares it.
                if (x.tipo.EsTexto() != t.EsTexto() || x.tipo.EsFecha() != t.EsFecha())
                    Rechazar("IN comparing values of different types");
                return "(" + x.sql + (e.Negado ? " NOT IN (" : " IN (") + sub + "))";
            }
            case ClaseExpr::EsNulo:
                // IS NULL needs no common type, so the operand is written alone.
                return "(" + Expr(*e.Hijos[0], a).sql + (e.Negado ? " IS NOT NULL)" : " IS NULL)");
            case ClaseExpr::Existe: {
                std::vector<ColumnaEsquema> salida;
                return "(EXISTS (" + Consulta(*e.Sub, &a, salida) + "))";
            }
            default:
                // Any other expression kind in a place that needs a condition gives SQL Server's
                // 4145.
                throw ErrorTsql(4145, "An expression of non-boolean type specified in a context where a condition is "
                                      "expected.");
        }
    }

    std::string ComoTexto(const Escrito& v) {
        // A NULL gets the text type, so concatenation and the text functions accept it.
        if (v.tipo.Clase == ClaseTipo::Nulo) return "CAST(NULL AS text)";
        if (v.tipo.EsTexto() && (v.tipo.Nombre == "char" || v.tipo.Nombre == "nchar") && v.tipo.Longitud > 0) {
            // PostgreSQL's char(n) drops its trailing blanks on the way to text;
            // SQL Server's keeps them (concatenation, RIGHT, SUBSTRING, LIKE ...).
            // Padded back, never cut: the rules' length may be short of the value.
            std::string t = "CAST(" + v.sql + " AS text)";
            // char(5) holding 'ab' gives 'ab   ': greatest(5, 2) is 5. A value longer than the
            // rules' length is kept whole, since greatest picks its own length.
            return "rpad(" + t + ", greatest(" + std::to_string(v.tipo.Longitud) + ", length(" + t + ")))";
        }
        if (v.tipo.EsTexto()) return v.sql;
        // Any other type goes through Convertir to an unbounded text, which accepts only integers
        // and bits.
        return Convertir(v, TipoSql::Texto(-1));
    }

    // ---- expressions ----

    Escrito Expr(const Expresion& e, const Ambito& a) {
        ComprobarPila();
        // Recursion over the expression tree; each case sets the SQL and the Transact-SQL type
        // that later conversions and comparisons depend on.
        Escrito r;
        r.nodo = &e;
        switch (e.Clase) {
            case ClaseExpr::Nulo:
                r.sql = "NULL";
                r.tipo = TipoSql::Nulo();
                return r;
            case ClaseExpr::Cadena:
                // The cast keeps PostgreSQL from leaving the literal of unknown type; its
                // Transact-SQL type (length, Unicode) comes from ReglasTipo::DeCadena.
                r.sql = "CAST(" + Cadena(e.Texto) + " AS varchar)";
                r.tipo = ReglasTipo::DeCadena(e.Texto, e.Unicode);
                return r;
            case ClaseExpr::Numero: {
                // A float literal is cast to double precision and an int one to integer; a
                // decimal, and any other integer the type rules give, is left as written.
                r.tipo = ReglasTipo::DeNumero(e.Texto);
                r.sql = e.Texto;
                if (r.tipo.Clase == ClaseTipo::Flotante) r.sql = "CAST(" + e.Texto + " AS double precision)";
                else if (r.tipo.Clase == ClaseTipo::Decimal) r.sql = e.Texto;
                else if (r.tipo.Clase == ClaseTipo::Entero && r.tipo.Nombre == "int") r.sql = "CAST(" + e.Texto + " AS integer)";
                return r;
            }
            case ClaseExpr::FechaVB: Rechazar("A date between # signs");
            case ClaseExpr::Columna: {
                const ColumnaEsquema* c = a.Buscar(e.Partes);
                // A one-part name found in more than one source is ambiguous (209), even though
                // Buscar found a column.
                if (e.Partes.size() == 1) {
                    int fuentes = 0;
                    for (const auto& f : a.Fuentes())
                        for (const auto& col : f.Columnas)
                            if (textosql::IgualesSinCaso(col.Nombre, e.Partes[0])) ++fuentes;
                    if (fuentes > 1) throw ErrorTsql(209, "Ambiguous column name '" + e.Partes[0] + "'.");
                }
                if (!c) {
                    // Not in the catalogue: the server reports it as SQL Server would (207).
                    std::string n = e.Partes.back();
                    // Neither the scope nor any outer one holds the name.
                    throw ErrorTsql(207, "Invalid column name '" + n + "'.");
                }
                // Each part is folded and quoted, so T.Nombre becomes "t"."nombre".
                for (size_t i = 0; i < e.Partes.size(); ++i) r.sql += (i ? "." : "") + Id(e.Partes[i]);
                r.tipo = c->Tipo;
                return r;
            }
            case ClaseExpr::Estrella: Rechazar("* outside a select list");
            case ClaseExpr::Sistema: {
                if (e.Texto == "@@IDENTITY") {
                    // These session values are known while writing and are written as constants: a
                    // last row count of 3 becomes CAST(3 AS integer).
                    r.sql = c_.Identidad ? "CAST(" + std::to_string(*c_.Identidad) + " AS numeric(38,0))"
                                         : "CAST(NULL AS numeric(38,0))";
                    r.tipo = TipoSql::Decimal(38, 0);
                } else if (e.Texto == "@@ROWCOUNT") {
                    r.sql = "CAST(" + std::to_string(c_.FilasUltima) + " AS integer)";
                    r.tipo = TipoSql::Entero();
                } else if (e.Texto == "@@TRANCOUNT") {
                    r.sql = "CAST(" + std::to_string(c_.Transacciones) + " AS integer)";
                    r.tipo = TipoSql::Entero();
                } else if (e.Texto == "@@ERROR") {
                    r.sql = "CAST(" + std::to_string(c_.UltimoError) + " AS integer)";
                    r.tipo = TipoSql::Entero();
                } else {
                    Rechazar(e.Texto);
                }
                return r;
            }
            case ClaseExpr::Unario: {
                Escrito x = Expr(*e.Hijos[0], a);
                // Only a sign on a number is written; ~ and a sign on any other type are refused.
                if (e.Texto == "~" || !x.tipo.EsNumero()) Rechazar("The operator " + e.Texto + " on " + x.tipo.Sql());
                r.sql = "(" + e.Texto + x.sql + ")";
                r.tipo = x.tipo;
                return r;
            }
            case ClaseExpr::Binario: return Aritmetica(e, a);
            case ClaseExpr::Caso: return Caso(e, a);
            case ClaseExpr::Funcion: return Funcion(e, a);
            case ClaseExpr::Conversion: return Conversion(e, a);
            case ClaseExpr::Subconsulta: {
                std::vector<ColumnaEsquema> salida;
                r.sql = "(" + Consulta(*e.Sub, &a, salida) + ")";
                if (salida.size() != 1) Rechazar("A subquery of several columns as a value");
                r.tipo = salida[0].Tipo;
                return r;
            }
            default: {
                // A condition used as a value: SQL Server refuses it too.
                throw ErrorTsql(tsql::NativoTsql::Sintaxis, "Incorrect syntax near a condition used as a value.");
            }
        }
    }

    // Both operands are written first, then the operator and their types decide concatenation,
    // bitwise, date or numeric arithmetic, in that order.
    Escrito Aritmetica(const Expresion& e, const Ambito& a) {
        Escrito l = Expr(*e.Hijos[0], a), d = Expr(*e.Hijos[1], a);
        Escrito r;
        r.nodo = &e;
        const std::string& op = e.Texto;
        if (!l.tipo.Conocido() && l.tipo.Clase != ClaseTipo::Nulo) Rechazar("Arithmetic on a value of unknown type");
        if (!d.tipo.Conocido() && d.tipo.Clase != ClaseTipo::Nulo) Rechazar("Arithmetic on a value of unknown type");
        // + with a text on one side and a text or NULL on the other is concatenation; 'a' + NULL
        // gives NULL through ||, as on SQL Server. NULL + NULL falls through to arithmetic.
        if (op == "+" && (Textual(l.tipo) || l.tipo.Clase == ClaseTipo::Nulo) &&
            (Textual(d.tipo) || d.tipo.Clase == ClaseTipo::Nulo) && (Textual(l.tipo) || Textual(d.tipo))) {
            r.sql = "(" + ComoTexto(l) + " || " + ComoTexto(d) + ")";
            r.tipo = ReglasTipo::Aritmetica('+', l.tipo, d.tipo);
            return r;
        }
        // Text and date operands get 8117; integers, bits and NULL are written, others refused.
        if (op == "&" || op == "|" || op == "^") {
            // SQL Server's bitwise operators on integers and bits; PostgreSQL
            // writes the exclusive or as #.
            for (const Escrito* x : {&l, &d})
                if (x->tipo.EsTexto() || x->tipo.EsFecha())
                    throw ErrorTsql(8117, "Operand data type " + x->tipo.Nombre + " is invalid for bitwise operator.");
            auto entero = [](const TipoSql& t) {
                return t.Clase == ClaseTipo::Entero || t.Clase == ClaseTipo::Bit || t.Clase == ClaseTipo::Nulo;
            };
            if (!entero(l.tipo) || !entero(d.tipo)) Rechazar("The operator " + op + " on a non-integer");
            // Two NULLs still need a type, so the result is an integer NULL.
            if (l.tipo.Clase == ClaseTipo::Nulo && d.tipo.Clase == ClaseTipo::Nulo) {
                r.sql = "CAST(NULL AS integer)";
                r.tipo = TipoSql::Entero();
                return r;
            }
            auto lado = [](const Escrito& x) { return x.tipo.Clase == ClaseTipo::Nulo ? std::string("CAST(NULL AS integer)") : x.sql; };
            r.tipo = TipoSql::Mayor(l.tipo, d.tipo);
            // 5 ^ 3 is written (5 # 3), which gives 6.
            r.sql = "(" + lado(l) + " " + (op == "^" ? std::string("#") : op) + " " + lado(d) + ")";
            return r;
        }
        // Any operator other than the five single-character ones is refused.
        if (op.size() != 1 || std::string("+-*/%").find(op[0]) == std::string::npos) Rechazar("The operator " + op);
        // Only a datetime plus or minus a number, or a number plus a datetime, is written; a
        // number minus a date and every other date type are refused.
        if (l.tipo.EsFecha() || d.tipo.EsFecha()) {
            // datetime plus or minus a number of days (a fraction is part of a day), as SQL Server adds them.
            const bool fechaIzquierda = l.tipo.EsFecha() && d.tipo.EsNumero() && (op == "+" || op == "-");
            const bool fechaDerecha = d.tipo.EsFecha() && l.tipo.EsNumero() && op == "+";
            const Escrito& f = fechaIzquierda ? l : d;
            const Escrito& n = fechaIzquierda ? d : l;
            if ((!fechaIzquierda && !fechaDerecha) || f.tipo.Nombre != "datetime") Rechazar("Arithmetic on dates");
            // d + 1.5 adds 1.5 times one day, 36 hours; the result is cut back to milliseconds, as
            // datetime keeps.
            r.sql = "CAST((" + f.sql + " " + op + " CAST(" + n.sql + " AS double precision) * interval '1 day') AS timestamp(3))";
            r.tipo = f.tipo;
            return r;
        }
        // A NULL operand takes the other's type, so the type rules always see a known type on both
        // sides.
        TipoSql t = ReglasTipo::Aritmetica(op[0], l.tipo.Clase == ClaseTipo::Nulo ? d.tipo : l.tipo,
                                           d.tipo.Clase == ClaseTipo::Nulo ? l.tipo : d.tipo);
        if (!t.EsNumero()) Rechazar("Arithmetic on " + t.Sql());
        // A text operand is converted to the result type; a number is left to the server's
        // promotion.
        std::string x = l.tipo.EsTexto() ? Convertir(l, t) : l.sql;
        std::string y = d.tipo.EsTexto() ? Convertir(d, t) : d.sql;
        // For decimals and money the remainder goes through numeric's mod: -7 % 3 gives -1.
        if (op == "%" && (t.Clase == ClaseTipo::Decimal || t.Clase == ClaseTipo::Moneda)) {
            // numeric's mod keeps the dividend's sign, as SQL Server's % does.
            r.sql = "CAST(mod(CAST(" + x + " AS numeric), CAST(" + y + " AS numeric)) AS " + TipoPostgres(t) + ")";
            r.tipo = t;
            return r;
        }
        // % on a float is refused.
        if (op == "%" && t.Clase != ClaseTipo::Entero && t.Clase != ClaseTipo::Bit) Rechazar("% on a non-integer");
        if (op == "/" && (t.Clase == ClaseTipo::Decimal || t.Clase == ClaseTipo::Moneda)) {
            // SQL Server's scale for a quotient, which PostgreSQL's division does not follow.
            r.sql = "round(CAST(" + x + " AS numeric) / " + y + ", " + std::to_string(t.Escala) + ")";
            // Money's quotient is rounded to the result's scale and a decimal's truncated: a
            // result of scale 6 gives 1.0 / 3 as 0.333333 either way, 2.0 / 3 as 0.666667 for
            // money and 0.666666 for decimal.
            if (t.Clase == ClaseTipo::Decimal) r.sql = "trunc(CAST(" + x + " AS numeric) / " + y + ", " + std::to_string(t.Escala) + ")";
        } else {
            // Integers divide and take remainders in the server's own arithmetic.
            r.sql = "(" + x + " " + op + " " + y + ")";
        }
        r.tipo = t;
        return r;
    }

    Escrito Caso(const Expresion& e, const Ambito& a) {
        Escrito r;
        r.nodo = &e;
        size_t i = 0;
        Escrito operando;
        // A simple CASE's operand is written once here and its SQL is repeated in each WHEN.
        if (e.TieneOperando) operando = Expr(*e.Hijos[i++], a);
        size_t fin = e.Hijos.size() - (e.TieneOtro ? 1 : 0);
        std::vector<Escrito> resultados;
        std::vector<std::string> condiciones;
        // Children are taken in pairs, WHEN then THEN, up to the ELSE, whose position fin
        // excludes.
        for (; i + 1 < fin + 1 && i < fin; i += 2) {
            if (e.TieneOperando) {
                // Each WHEN value is prepared against the operand, so texts are compared by key,
                // as in =.
                Comparables p = Preparar({operando, Expr(*e.Hijos[i], a)});
                condiciones.push_back("(" + p.sql[0] + " = " + p.sql[1] + ")");
            } else {
                condiciones.push_back(Cond(*e.Hijos[i], a));
            }
            resultados.push_back(Expr(*e.Hijos[i + 1], a));
        }
        if (e.TieneOtro) resultados.push_back(Expr(*e.Hijos.back(), a));
        std::vector<TipoSql> tipos;
        for (const auto& x : resultados) tipos.push_back(x.tipo);
        // All results, the ELSE's included, are converted to their common type, so every branch
        // gives one PostgreSQL type.
        TipoSql t = ReglasTipo::Comun(tipos);
        if (!t.Conocido()) Rechazar("CASE whose results have no common type");
        r.sql = "CASE";
        for (size_t k = 0; k < condiciones.size(); ++k)
            r.sql += " WHEN " + condiciones[k] + " THEN " + Convertir(resultados[k], t);
        if (e.TieneOtro) r.sql += " ELSE " + Convertir(resultados.back(), t);
        r.sql += " END";
        r.tipo = t;
        return r;
    }

    // The function's name decides how each argument is read; any name not handled below is
    // refused.
    Escrito Funcion(const Expresion& e, const Ambito& a) {
        const std::string& n = e.Texto;
        Escrito r;
        r.nodo = &e;
        std::vector<Escrito> args;
        // COUNT(*) and the date functions do not have their children written here: COUNT(*) has
        // none, and the date functions write their own after checking the date part.
        if (!(n == "COUNT" && e.Todo) && n != "DATEADD" && n != "DATEDIFF" && n != "DATEPART")
            for (const auto& h : e.Hijos) args.push_back(Expr(*h, a));
        std::vector<TipoSql> tipos;
        for (const auto& x : args) tipos.push_back(x.tipo);
        // A wrong argument count gives 174, which names the lower bound only.
        auto exigir = [&](size_t minimo, size_t maximo) {
            if (args.size() < minimo || args.size() > maximo)
                throw ErrorTsql(174, "The " + Minusculas(n) + " function requires " + std::to_string(minimo) +
                                         " argument(s).");
        };
        // Each argument helper converts by index: text keeps char padding, integer converts a text
        // and refuses a non-number, date brings a value to datetime.
        auto texto = [&](size_t i) { return ComoTexto(args[i]); };
        auto entero = [&](size_t i) {
            if (args[i].tipo.EsTexto()) return Convertir(args[i], TipoSql::Entero());
            if (!args[i].tipo.EsNumero() && args[i].tipo.Clase != ClaseTipo::Nulo) Rechazar(n + " with a non-number");
            return args[i].sql;
        };
        auto fecha = [&](size_t i) { return Convertir(args[i], TipoSql::FechaHora()); };
        auto tipoDe = [&] { return ReglasTipo::Funcion(n, tipos); };
        if (n == "COUNT") {
            r.tipo = TipoSql::Entero();
            if (e.Todo) {
                // PostgreSQL's count is bigint; SQL Server's COUNT is int, so it is cast.
                r.sql = "CAST(count(*) AS integer)";
                return r;
            }
            exigir(1, 1);
            // Distinct texts as the collation tells them apart.
            std::string x = e.Distinto && args[0].tipo.EsTexto() ? Clave(args[0].sql) : args[0].sql;
            // COUNT(DISTINCT) of a text counts keys, so 'A' and 'a ' count once.
            r.sql = std::string("CAST(count(") + (e.Distinto ? "DISTINCT " : "") + x + ") AS integer)";
            return r;
        }
        if (n == "MIN" || n == "MAX") {
            exigir(1, 1);
            r.tipo = args[0].tipo;
            if (e.Distinto) Rechazar(n + "(DISTINCT)");
            // The stored value of the least or greatest under the collation.
            r.sql = args[0].tipo.EsTexto() ? "holdara." + Minusculas(n) + "(" + ComoTexto(args[0]) + ")"
                                           : Minusculas(n) + "(" + args[0].sql + ")";
            // For text the value shown is one of those stored, picked by holdara.min or
            // holdara.max under the collation rather than by PostgreSQL's own order.
            return r;
        }
        if (n == "SUM" || n == "AVG") {
            exigir(1, 1);
            if (!args[0].tipo.EsNumero()) Rechazar(n + " of " + args[0].tipo.Sql());
            r.tipo = tipoDe();
            std::string dentro = std::string(e.Distinto ? "DISTINCT " : "") + args[0].sql;
            // An integer SUM is cast back to its type; an integer AVG is truncated toward zero, so
            // the average of 1 and 2 is 1.
            if (r.tipo.Clase == ClaseTipo::Entero)
                r.sql = n == "AVG" ? "CAST(trunc(avg(" + dentro + ")) AS " + TipoPostgres(r.tipo) + ")"
                                   : "CAST(sum(" + dentro + ") AS " + TipoPostgres(r.tipo) + ")";
            else if (r.tipo.Clase == ClaseTipo::Flotante)
                r.sql = Minusculas(n) + "(" + dentro + ")";
            else if (r.tipo.Clase == ClaseTipo::Moneda)
                r.sql = EnRangoMoneda(Minusculas(n) + "(" + dentro + ")", r.tipo);  // 8115 beyond money's range
            else
                r.sql = "CAST(" + Minusculas(n) + "(" + dentro + ") AS " + TipoPostgres(r.tipo) + ")";
            return r;
        }
        if (n == "UPPER" || n == "LOWER" || n == "LTRIM" || n == "RTRIM") {
            exigir(1, 1);
            r.sql = Minusculas(n) + "(" + texto(0) + ")";
            r.tipo = tipoDe();
            return r;
        }
        if (n == "LEN") {
            exigir(1, 1);
            // rtrim before length: 'ab  ' gives 2, as LEN ignores trailing blanks; a char(n) is
            // padded first and then trimmed.
            r.sql = "CAST(length(rtrim(" + texto(0) + ")) AS integer)";
            r.tipo = TipoSql::Entero();
            return r;
        }
        if (n == "SUBSTRING") {
            exigir(3, 3);
            // The positions and lengths are integers; text arguments are converted and other
            // non-numbers refused.
            r.sql = "holdara.substring(" + texto(0) + ", " + entero(1) + ", " + entero(2) + ")";
            r.tipo = tipoDe();
            return r;
        }
        if (n == "LEFT" || n == "RIGHT") {
            exigir(2, 2);
            r.sql = "holdara." + Minusculas(n) + "(" + texto(0) + ", " + entero(1) + ")";
            r.tipo = tipoDe();
            return r;
        }
        if (n == "CHARINDEX") {
            exigir(2, 3);
            r.sql = "holdara.charindex(" + texto(0) + ", " + texto(1) + (args.size() > 2 ? ", " + entero(2) : "") + ")";
            r.tipo = TipoSql::Entero();
            return r;
        }
        if (n == "REPLACE") {
            exigir(3, 3);
            r.sql = "holdara.replace(" + texto(0) + ", " + texto(1) + ", " + texto(2) + ")";
            r.tipo = tipoDe();
            return r;
        }
        if (n == "REPLICATE" || n == "SPACE") {
            exigir(n == "SPACE" ? 1 : 2, n == "SPACE" ? 1 : 2);
            // SPACE is written with repeat over one blank; REPLICATE repeats its text argument
            // through holdara.replicate.
            r.sql = n == "SPACE" ? "repeat(' ', " + entero(0) + ")" : "holdara.replicate(" + texto(0) + ", " + entero(1) + ")";
            r.tipo = tipoDe();
            return r;
        }
        if (n == "ISNULL" || n == "COALESCE") {
            exigir(n == "ISNULL" ? 2 : 1, n == "ISNULL" ? 2 : 64);
            // ISNULL takes its first argument's type; COALESCE the common one.
            TipoSql t = n == "ISNULL" && args[0].tipo.Conocido() ? args[0].tipo : ReglasTipo::Comun(tipos);
            // An ISNULL whose first argument is a NULL literal, or a COALESCE with no common type,
            // is refused.
            if (!t.Conocido()) Rechazar(n + " of values of unknown type");
            // ISNULL over a text of stated length refuses a replacement that is longer or of no
            // stated length: a varchar(3) checked against a varchar(5) replacement is refused.
            if (n == "ISNULL" && t.EsTexto() && t.Longitud > 0 && args[1].tipo.EsTexto() &&
                (args[1].tipo.Longitud <= 0 || args[1].tipo.Longitud > t.Longitud))
                Rechazar("ISNULL with a replacement longer than the checked value");
            r.sql = "COALESCE(";
            for (size_t i = 0; i < args.size(); ++i) r.sql += (i ? ", " : "") + Convertir(args[i], t);
            r.sql += ")";
            // A replacement for a CHAR(n) value is padded to n, as SQL Server
            // gives it; PostgreSQL pads a char(n) only when the cast says n.
            if (n == "ISNULL" && (t.Nombre == "char" || t.Nombre == "nchar") && t.Longitud > 0)
                r.sql = "CAST(" + r.sql + " AS " + TipoPostgres(t) + ")";
            r.tipo = t;
            return r;
        }
        if (n == "NULLIF") {
            exigir(2, 2);
            Comparables p = Preparar({args[0], args[1]});
            // The test uses the prepared, keyed operands, but the value returned is the first
            // argument as written.
            r.sql = "CASE WHEN (" + p.sql[0] + " = " + p.sql[1] + ") THEN NULL ELSE " +
                    args[0].sql + " END";
            r.tipo = args[0].tipo;
            return r;
        }
        if (n == "ABS" || n == "FLOOR" || n == "CEILING" || n == "SIGN") {
            exigir(1, 1);
            if (!args[0].tipo.EsNumero()) Rechazar(n + " of " + args[0].tipo.Sql());
            r.tipo = tipoDe();
            // Each name is lower-cased except CEILING, which PostgreSQL spells ceil.
            std::string f = n == "CEILING" ? "ceil" : Minusculas(n);
            r.sql = "CAST(" + f + "(" + args[0].sql + ") AS " + TipoPostgres(r.tipo) + ")";
            // ABS of the smallest money leaves money's range.
            if (r.tipo.Clase == ClaseTipo::Moneda) r.sql = EnRangoMoneda(f + "(" + args[0].sql + ")", r.tipo);
            return r;
        }
        // POWER of a decimal or money here; of the other numbers further on.
        if (n == "POWER" && args.size() == 2 &&
            (args[0].tipo.Clase == ClaseTipo::Decimal || args[0].tipo.Clase == ClaseTipo::Moneda)) {
            // The exponent is numeric too, so 1.5 ^ 2 is exactly 2.25 before the cast rounds it to
            // the type's scale.
            r.tipo = tipoDe();
            // numeric's power is exact for a whole exponent; the cast rounds it to the type's scale.
            std::string p = "power(CAST(" + args[0].sql + " AS numeric), CAST(" + args[1].sql + " AS numeric))";
            r.sql = r.tipo.Clase == ClaseTipo::Moneda ? EnRangoMoneda(p, r.tipo)
                                                      : "CAST(" + p + " AS " + TipoPostgres(r.tipo) + ")";
            return r;
        }
        if (n == "ROUND") {
            exigir(2, 3);
            if (!args[0].tipo.EsNumero() || args[0].tipo.Clase == ClaseTipo::Flotante) Rechazar("ROUND of " + args[0].tipo.Sql());
            r.tipo = tipoDe();
            // The value is cast to numeric first, so round and trunc take a number of places.
            std::string x = "CAST(" + args[0].sql + " AS numeric)", d = entero(1);
            // A third argument other than 0 truncates instead of rounding.
            std::string v = args.size() > 2 ? "CASE WHEN " + entero(2) + " <> 0 THEN trunc(" + x + ", " + d + ") ELSE round(" +
                                                  x + ", " + d + ") END"
                                            : "round(" + x + ", " + d + ")";
            // ROUND(2.567, 1, 1) gives 2.5 and ROUND(2.567, 1) gives 2.6; money also gets the
            // range check.
            r.sql = r.tipo.Clase == ClaseTipo::Moneda ? EnRangoMoneda(v, r.tipo)
                                                      : "CAST(" + v + " AS " + TipoPostgres(r.tipo) + ")";
            return r;
        }
        if (n == "GETDATE" || n == "CURRENT_TIMESTAMP") {
            exigir(0, 0);
            // LOCALTIMESTAMP is the local time without a zone, cut to datetime's milliseconds; in
            // PostgreSQL it is the transaction's start time, the same for each call in one
            // transaction.
            r.sql = "CAST(LOCALTIMESTAMP AS timestamp(3))";
            r.tipo = TipoSql::FechaHora();
            return r;
        }
        if (n == "STR") {
            exigir(1, 3);
            if (!args[0].tipo.EsNumero() && args[0].tipo.Clase != ClaseTipo::Nulo &&
                !(args[0].tipo.EsTexto() && args[0].nodo && args[0].nodo->Clase == ClaseExpr::Cadena))
                Rechazar("STR of " + args[0].tipo.Sql());
            // STR takes a float: a text literal is read as one first.
            std::string v = args[0].tipo.EsTexto() ? "CAST(btrim(" + args[0].sql + ") AS double precision)" : args[0].sql;
            // The length defaults to 10 and the decimals to 0, as STR's do.
            r.sql = "holdara.str(CAST(" + v + " AS double precision), " + (args.size() > 1 ? entero(1) : "10") + ", " +
                    (args.size() > 2 ? entero(2) : "0") + ")";
            r.tipo = tipoDe();
            return r;
        }
        if (n == "DATEPART") {
            if (e.Hijos.size() != 1) Rechazar("DATEPART with these arguments");
            // The session's first day of the week (c_.PrimerDia) goes with the call, so a weekday
            // number follows the session's setting.
            r.sql = "holdara.datepart(" + Cadena(e.Parte) + ", " + Convertir(Expr(*e.Hijos[0], a), TipoSql::FechaHora()) +
                    ", " + std::to_string(c_.PrimerDia) + ")";
            r.tipo = TipoSql::Entero();
            return r;
        }
        if (n == "YEAR" || n == "MONTH" || n == "DAY") {
            exigir(1, 1);
            r.sql = "CAST(EXTRACT(" + Minusculas(n) + " FROM " + fecha(0) + ") AS integer)";
            r.tipo = TipoSql::Entero();
            return r;
        }
        if (n == "DATEADD" || n == "DATEDIFF") {
            if (e.Hijos.size() != 2) Rechazar(n + " with these arguments");
            std::string parte = e.Parte;
            // Only these six parts are written; quarter, week, millisecond and the rest are
            // refused.
            static const char* partes[] = {"year", "month", "day", "hour", "minute", "second"};
            bool admitida = false;
            for (const char* p : partes) admitida = admitida || parte == p;
            if (!admitida) Rechazar(n + " by " + parte);
            Escrito x = Expr(*e.Hijos[0], a), y = Expr(*e.Hijos[1], a);
            if (n == "DATEADD") {
                std::string cantidad = x.tipo.EsTexto() ? Convertir(x, TipoSql::Entero()) : x.sql;
                // A date keeps its own type, and the result is cast back to it; anything else is
                // read as datetime.
                r.tipo = y.tipo.EsFecha() ? y.tipo : TipoSql::FechaHora();
                r.sql = "CAST(holdara.dateadd(" + Cadena(parte) + ", " + cantidad + ", " + Convertir(y, r.tipo) +
                        ") AS " + TipoPostgres(r.tipo) + ")";
            } else {
                r.tipo = TipoSql::Entero();
                r.sql = "holdara.datediff(" + Cadena(parte) + ", " + Convertir(x, TipoSql::FechaHora()) + ", " +
                        Convertir(y, TipoSql::FechaHora()) + ")";
            }
            return r;
        }
        // A number is always numeric, so the answer is 1 unless it is NULL; any other ISNUMERIC
        // goes on to the text functions below.
        if (n == "ISNUMERIC" && args.size() == 1 && (args[0].tipo.EsNumero() || args[0].tipo.Clase == ClaseTipo::Nulo)) {
            r.sql = "CASE WHEN " + args[0].sql + " IS NULL THEN 0 ELSE 1 END";
            r.tipo = TipoSql::Entero();
            return r;
        }
        if (const auto* f = tsql::FuncionesTexto::Buscar(n)) {
            exigir(f->minimo, f->maximo);
            r.sql = "holdara." + std::string(f->nombre) + "(";
            // Bit i of f->enteros marks argument i as an integer: with enteros 2, the second
            // argument is an integer and the first a text.
            for (size_t i = 0; i < args.size(); ++i) r.sql += (i ? ", " : "") + ((f->enteros & (1u << i)) ? entero(i) : texto(i));
            r.sql += ")";
            r.tipo = tipoDe();
            return r;
        }
        if (n == "CONCAT") {
            // Fewer than two arguments reach exigir, which raises 174.
            if (args.size() < 2) exigir(2, 254);
            r.sql = "concat(";
            for (size_t i = 0; i < args.size(); ++i) r.sql += (i ? ", " : "") + texto(i);
            r.sql += ")";
            r.tipo = tipoDe();
            return r;
        }
        if (n == "POWER") {
            exigir(2, 2);
            if (!args[0].tipo.EsNumero() || !args[1].tipo.EsNumero()) Rechazar("POWER of " + args[0].tipo.Sql());
            // The first argument's type, as SQL Server gives it: an integer power is truncated.
            r.tipo = tipoDe();
            // A float power works in double precision; an integer one is truncated to its type;
            // decimal and money are rounded to their scale, four places for money.
            if (r.tipo.Clase == ClaseTipo::Flotante)
                r.sql = "power(CAST(" + args[0].sql + " AS double precision), " + args[1].sql + ")";
            else if (r.tipo.Clase == ClaseTipo::Entero)
                r.sql = "CAST(trunc(power(CAST(" + args[0].sql + " AS double precision), " + args[1].sql + ")) AS " +
                        TipoPostgres(r.tipo) + ")";
            else
                r.sql = "CAST(round(power(CAST(" + args[0].sql + " AS numeric), CAST(" + args[1].sql + " AS numeric)), " +
                        std::to_string(r.tipo.Clase == ClaseTipo::Moneda ? 4 : r.tipo.Escala) + ") AS " +
                        TipoPostgres(r.tipo) + ")";
            return r;
        }
        if (n == "DATALENGTH") {
            exigir(1, 1);
            r.tipo = TipoSql::Entero();
            // A fixed-size type gives its byte count unless NULL; a text gives its length, doubled
            // for Unicode, so an nvarchar 'abc' gives 6.
            if (args[0].tipo.Clase == ClaseTipo::Nulo)
                r.sql = "CAST(NULL AS integer)";
            else if (int bytes = ReglasTipo::BytesFijos(args[0].tipo))
                r.sql = "CASE WHEN " + args[0].sql + " IS NULL THEN NULL ELSE " + std::to_string(bytes) + " END";
            else if (args[0].tipo.EsTexto())
                r.sql = std::string(args[0].tipo.Unicode ? "2 * " : "") + "length(" + texto(0) + ")";
            else
                Rechazar("DATALENGTH of " + args[0].tipo.Sql());
            return r;
        }
        // Any function not handled above is refused.
        Rechazar("The function " + n);
    }

    Escrito Conversion(const Expresion& e, const Ambito& a) {
        Escrito x = Expr(*e.Hijos[0], a);
        Escrito r;
        r.nodo = &e;
        r.tipo = e.Tipo;
        int estilo = -1;
        if (e.Hijos.size() > 1) {
            const Expresion& st = *e.Hijos[1];
            // A style is written only as a whole-number literal, into text, from money or a date;
            // every other CONVERT with a style is refused.
            if (st.Clase != ClaseExpr::Numero || st.Texto.find_first_of(".eE") != std::string::npos || !e.Tipo.EsTexto() ||
                (x.tipo.Clase != ClaseTipo::Moneda && !x.tipo.EsFecha()))
                Rechazar("CONVERT with a style");
            // At most six digits are read, so the value fits in an int.
            estilo = std::stoi(st.Texto.substr(0, 6));
        }
        const TipoSql& t = e.Tipo;
        // A NULL keeps the target type, as the caller expects of a CAST.
        if (x.tipo.Clase == ClaseTipo::Nulo) {
            r.sql = "CAST(NULL AS " + TipoPostgres(t) + ")";
            return r;
        }
        if (t.EsTexto()) {
            if (x.tipo.EsTexto() || x.tipo.Clase == ClaseTipo::Entero) {
                // A text with no stated length is 30 long: CONVERT(varchar, x) reads as
                // varchar(30).
                int largo = t.Longitud == 0 ? 30 : t.Longitud;
                // A char(n) keeps its trailing blanks (ComoTexto), as on SQL Server.
                std::string v = x.tipo.EsTexto() ? ComoTexto(x) : "CAST(" + x.sql + " AS text)";
                // An integer too long for the text gives '*': CONVERT(char(3), 12345) is '*',
                // since 5 digits exceed 3.
                if (x.tipo.Clase == ClaseTipo::Entero && largo > 0)
                    // SQL Server answers '*' when a number does not fit the text.
                    r.sql = "CASE WHEN length(" + v + ") > " + std::to_string(largo) + " THEN CAST('*' AS text) ELSE " + v + " END";
                else if (largo > 0)
                    r.sql = "CAST(" + v + " AS " + (t.Nombre == "char" || t.Nombre == "nchar" ? "char(" : "varchar(") +
                            std::to_string(largo) + "))";
                else
                    r.sql = "CAST(" + v + " AS text)";
                return r;
            }
            if (x.tipo.EsFecha()) {
                const char* patron = PatronFecha(estilo);
                // Styles with no pattern are refused; no style at all reads as 0 in the message.
                if (!patron) Rechazar("CONVERT of a date to text in style " + std::to_string(estilo < 0 ? 0 : estilo));
                // A text too short for the date keeps its beginning, as SQL Server's.
                int largo = t.Longitud == 0 ? 30 : t.Longitud;
                std::string v = "to_char(" + x.sql + ", '" + patron + "')";
                // A text of negative length is never cut; otherwise the date's text is cut to the
                // length.
                r.sql = largo < 0 ? v : "CAST(" + v + " AS varchar(" + std::to_string(largo) + "))";
                return r;
            }
            if (x.tipo.Clase == ClaseTipo::Moneda || x.tipo.Clase == ClaseTipo::Decimal) {
                // Money as SQL Server writes it in the style; a decimal with its type's scale.
                std::string v = x.tipo.Clase == ClaseTipo::Moneda
                                    ? "holdara.moneda_texto(" + x.sql + ", " + std::to_string(std::max(estilo, 0)) + ")"
                                    : "CAST(CAST(" + x.sql + " AS " + TipoPostgres(x.tipo) + ") AS text)";
                int largo = t.Longitud == 0 ? 30 : t.Longitud;
                // The value is worked out once in the subquery; CONVERT(varchar(4), 123.45) is 6
                // characters long, so it raises 8115.
                r.sql = largo < 0 ? v
                                  : "(SELECT CASE WHEN length(s.v) > " + std::to_string(largo) +
                                        " THEN holdara.error(8115, 'Arithmetic overflow error converting numeric to data "
                                        "type " + t.Nombre + ".', NULL::text) ELSE s.v END FROM (SELECT " + v +
                                        ") AS s (v))";
                return r;
            }
            Rechazar("CAST from " + x.tipo.Sql() + " to text");
        }
        if (t.Clase == ClaseTipo::Moneda && (x.tipo.EsTexto() || x.tipo.EsNumero()) && x.tipo.Clase != ClaseTipo::Flotante) {
            // A text or any number but a float goes to money through the range check, a text
            // trimmed first.
            r.sql = EnRangoMoneda(x.tipo.EsTexto() ? "btrim(" + x.sql + ")" : x.sql, t);
            return r;
        }
        if (t.Clase == ClaseTipo::Entero || t.Clase == ClaseTipo::Decimal || t.Clase == ClaseTipo::Moneda) {
            if (x.tipo.EsTexto()) {
                // A text is trimmed on both sides before the cast, as Convertir does.
                r.sql = "CAST(btrim(" + x.sql + ") AS " + TipoPostgres(t) + ")";
                return r;
            }
            if (x.tipo.Clase == ClaseTipo::Entero || x.tipo.Clase == ClaseTipo::Bit ||
                (x.tipo.Clase == ClaseTipo::Decimal && t.Clase != ClaseTipo::Entero)) {
                r.sql = "CAST(" + x.sql + " AS " + TipoPostgres(t) + ")";
                return r;
            }
            // A money 2.5 becomes 3 and a decimal 2.9 becomes 2.
            if (t.Clase == ClaseTipo::Entero && (x.tipo.Clase == ClaseTipo::Decimal || x.tipo.Clase == ClaseTipo::Moneda)) {
                // SQL Server truncates a decimal towards zero and rounds money (half away from zero).
                r.sql = "CAST(" + std::string(x.tipo.Clase == ClaseTipo::Moneda ? "round(" : "trunc(") + x.sql + ") AS " +
                        TipoPostgres(t) + ")";
                return r;
            }
            // -2.7 as a float becomes -2.
            if (t.Clase == ClaseTipo::Entero && x.tipo.Clase == ClaseTipo::Flotante) {
                // A float truncates towards zero.
                r.sql = "CAST(trunc(" + x.sql + ") AS " + TipoPostgres(t) + ")";
                return r;
            }
            // A money or float value goes to a decimal through numeric's own cast, which rounds to
            // the scale.
            if (t.Clase == ClaseTipo::Decimal &&
                (x.tipo.Clase == ClaseTipo::Moneda || x.tipo.Clase == ClaseTipo::Flotante)) {
                // Rounded to the decimal's scale, half away from zero, as the server rounds.
                r.sql = "CAST(" + x.sql + " AS " + TipoPostgres(t) + ")";
                return r;
            }
            Rechazar("CAST from " + x.tipo.Sql() + " to " + t.Sql());
        }
        if (t.EsFecha()) {
            // A date literal is read, or a date passed, then cast to the exact type, so a datetime
            // brought to date loses its time.
            r.sql = "CAST(" + Convertir(x, t) + " AS " + TipoPostgres(t) + ")";
            return r;
        }
        if (t.Clase == ClaseTipo::Flotante && x.tipo.EsNumero()) {
            r.sql = "CAST(" + x.sql + " AS " + TipoPostgres(t) + ")";
            return r;
        }
        if (t.Clase == ClaseTipo::Bit && (x.tipo.EsNumero() || x.tipo.EsTexto())) {
            // Any number but 0 is 1; a text is 'TRUE', 'FALSE' or an integer, else 245.
            std::string v = x.tipo.EsTexto() ? "btrim(" + x.sql + ")" : x.sql;
            // b.v is the value once: ' true ' is trimmed, upper-cased to 'TRUE' and gives 1; '0'
            // gives 0; '-7' gives 1; 'x' raises 245.
            std::string cero = x.tipo.EsTexto() ? "CAST(b.v AS numeric) = 0" : "b.v = 0";
            std::string caso = "CASE WHEN b.v IS NULL THEN NULL ";
            if (x.tipo.EsTexto())
                caso += "WHEN upper(b.v) COLLATE \"C\" = 'TRUE' THEN 1 WHEN upper(b.v) COLLATE \"C\" = 'FALSE' THEN 0 "
                        "WHEN b.v COLLATE \"C\" !~ '^[+-]?[0-9]+$' THEN holdara.error(245, 'Conversion failed when "
                        "converting the varchar value ''' || b.v || ''' to data type bit.', NULL::integer) ";
            caso += "WHEN " + cero + " THEN 0 ELSE 1 END";
            // COLLATE "C" keeps the comparisons byte by byte, whatever collation the source column
            // has.
            r.sql = "(SELECT CAST(" + caso + " AS smallint) FROM (SELECT " + v + ") AS b (v))";
            return r;
        }
        Rechazar("CAST from " + x.tipo.Sql() + " to " + t.Sql());
    }

    // ---- queries ----

    void AgregarFuente(const tsql::Fuente& f, Ambito& a, const Ambito* exterior, std::string& sql) {
        // Adds a FROM item's columns to the scope and appends its SQL; a join adds both sides to
        // the same scope before its ON is written.
        switch (f.Clase) {
            case ClaseFuente::Tabla: {
                // A table name that is the common table expression being defined is recursion,
                // refused.
                for (const auto& d : definiendo_)
                    if (textosql::IgualesSinCaso(d, f.Nombre)) Rechazar("A recursive common table expression");
                // A common table expression hides a table of the same name and is named without
                // the temporary schema.
                if (const auto* cols = Cte(f.Nombre)) {
                    FuenteAmbito fa;
                    fa.Referencia = f.Referencia();
                    fa.Columnas = *cols;
                    fa.Conocida = true;
                    a.Agregar(std::move(fa));
                    sql += Id(f.Nombre) + (f.Alias.empty() ? "" : " AS " + Id(f.Alias));
                    return;
                }
                const TablaEsquema* t = Esquema(f.Nombre);
                // A name that is neither a common table expression nor a table in the schema gives
                // 208.
                if (!t) throw ErrorTsql(208, "Invalid object name '" + f.Nombre + "'.");
                FuenteAmbito fa;
                fa.Referencia = f.Referencia();
                fa.Columnas = t->Columnas;
                fa.Conocida = true;
                a.Agregar(std::move(fa));
                sql += Tabla(f.Nombre) + (f.Alias.empty() ? "" : " AS " + Id(f.Alias));
                return;
            }
            case ClaseFuente::Derivada: {
                std::vector<ColumnaEsquema> salida;
                // A derived table is written in the outer query's scope, not in this FROM's, so it
                // cannot see the sources beside it.
                std::string sub = Consulta(*f.Sub, exterior, salida);
                std::string lista = ColumnasNombradas(salida, f.Alias);
                FuenteAmbito fa;
                fa.Referencia = f.Alias;
                fa.Columnas = salida;
                fa.Conocida = true;
                a.Agregar(std::move(fa));
                sql += "(" + sub + ") AS " + Id(f.Alias) + " (" + lista + ")";
                return;
            }
            case ClaseFuente::Union: {
                std::string izq, der;
                // Each side adds its sources to the same scope, so the ON condition sees both
                // sides and every source added before them.
                AgregarFuente(*f.Izquierda, a, exterior, izq);
                AgregarFuente(*f.Derecha, a, exterior, der);
                const char* clase = f.Union == ClaseUnion::Interna     ? " INNER JOIN "
                                    : f.Union == ClaseUnion::Izquierda ? " LEFT JOIN "
                                    : f.Union == ClaseUnion::Derecha   ? " RIGHT JOIN "
                                    : f.Union == ClaseUnion::Completa  ? " FULL JOIN "
                                                                       : " CROSS JOIN ";
                sql += "(" + izq + clase + der;
                if (f.Condicion) sql += " ON " + Cond(*f.Condicion, a);
                sql += ")";
                return;
            }
        }
    }

    // `expresiones` receives each output column's expression, for ORDER BY by position or alias.
    std::string Seleccion(const tsql::Seleccion& s, const Ambito* exterior, std::vector<ColumnaEsquema>& salida,
                          Ambito& a, std::vector<std::string>* expresiones = nullptr, bool enUnion = false) {
        std::string desde;
        // The FROM is written first, so the select list, WHERE and GROUP BY resolve names in the
        // scope it builds.
        for (size_t i = 0; i < s.Desde.size(); ++i) {
            if (i) desde += ", ";
            AgregarFuente(*s.Desde[i], a, exterior, desde);
        }
        std::vector<Escrito> items;
        for (const auto& c : s.Columnas) {
            // A star takes the columns of every source, or only those of the named one for t.*,
            // each qualified by its reference.
            if (c.Expr->Clase == ClaseExpr::Estrella) {
                bool alguna = false;
                for (const auto& f : a.Fuentes()) {
                    if (!c.Expr->Partes.empty() && !textosql::IgualesSinCaso(f.Referencia, c.Expr->Partes.back())) continue;
                    for (const auto& col : f.Columnas) {
                        items.push_back({Id(f.Referencia) + "." + Id(col.Nombre), col.Tipo, nullptr});
                        salida.push_back(col);
                        alguna = true;
                    }
                }
                // SQL Server's answers where a star names no source at all.
                if (!alguna && c.Expr->Partes.empty()) throw ErrorTsql(263, "Must specify table to select from.");
                // A prefix that names no source gives 107; a bare star with no source at all gave
                // 263 just above.
                if (!alguna)
                    throw ErrorTsql(107, "The column prefix '" + c.Expr->Partes.back() +
                                             "' does not match with a table name or alias name used in the query.");
                continue;
            }
            Escrito x = Expr(*c.Expr, a);
            ColumnaEsquema col;
            // The alias if given, else a column's own name, else empty for an unnamed expression.
            col.Nombre = c.ConAlias ? c.Alias : c.Expr->Clase == ClaseExpr::Columna ? c.Expr->Partes.back() : "";
            col.Tipo = x.tipo;
            if (s.Distinto && !x.tipo.Conocido()) Rechazar("DISTINCT over a value of unknown type");
            items.push_back(x);
            salida.push_back(col);
        }
        // Texts group by the collation's key (SQL Server's equal texts in one
        // group), and the group shows its least text. DISTINCT over text is such a grouping.
        std::vector<std::string> claves, textosAgrupados;
        for (const auto& g : s.Agrupar) {
            Escrito e = Expr(*g, a);
            if (!e.tipo.Conocido()) Rechazar("GROUP BY over a value of unknown type");
            // Text groups by key; the value that names a group is turned into holdara.min below.
            claves.push_back(e.tipo.EsTexto() ? Clave(e.sql) : e.sql);
            if (e.tipo.EsTexto()) textosAgrupados.push_back(e.sql);
        }
        bool distintoTexto = false;
        for (const auto& x : items) distintoTexto = distintoTexto || (s.Distinto && x.tipo.EsTexto());
        // SELECT DISTINCT with a text column becomes GROUP BY over every item, texts by key, and
        // the DISTINCT keyword is dropped: SELECT DISTINCT name groups by holdara.clave(name).
        if (distintoTexto) {
            // A DISTINCT that is already a grouping cannot become another, so it is refused with
            // GROUP BY or HAVING.
            if (!s.Agrupar.empty() || s.Teniendo) Rechazar("DISTINCT over text with GROUP BY");
            for (const auto& x : items) {
                claves.push_back(x.tipo.EsTexto() ? Clave(x.sql) : x.sql);
                if (x.tipo.EsTexto()) textosAgrupados.push_back(x.sql);
            }
        }
        std::string sql = std::string("SELECT ") + (s.Distinto && !distintoTexto ? "DISTINCT " : "");
        for (size_t i = 0; i < items.size(); ++i) {
            const Escrito& x = items[i];
            std::string v = x.sql;
            // A text item whose SQL matches a grouped text exactly shows its group's least text;
            // the match is on the written SQL, so an expression over a grouped column is not
            // turned.
            if (x.tipo.EsTexto() &&
                std::find(textosAgrupados.begin(), textosAgrupados.end(), x.sql) != textosAgrupados.end())
                v = "holdara.min(" + ComoTexto(x) + ")";
            // In a UNION a char(n) value meets the other parts' types as text,
            // and PostgreSQL drops its trailing blanks on the way; SQL Server
            // keeps them, so the part gives the padded text itself.
            else if (enUnion && (x.tipo.Nombre == "char" || x.tipo.Nombre == "nchar") && x.tipo.Longitud > 0)
                v = ComoTexto(x);
            const std::string& nombre = salida[i].Nombre;
            // An unnamed column is named "?column?" plus its 0-based position, so each output
            // column still gets a name.
            sql += (i ? ", " : "") + v + " AS " + Salida(nombre.empty() ? "?column?" + std::to_string(i) : nombre);
            // expresiones gets the unpadded SQL, which ORDER BY keys by position or alias.
            if (expresiones) expresiones->push_back(x.sql);
        }
        if (!desde.empty()) sql += " FROM " + desde;
        if (s.Donde) sql += " WHERE " + Cond(*s.Donde, a);
        if (!claves.empty()) {
            sql += " GROUP BY ";
            for (size_t i = 0; i < claves.size(); ++i) sql += (i ? ", " : "") + claves[i];
        }
        if (s.Teniendo) sql += " HAVING " + Cond(*s.Teniendo, a);
        return sql;
    }

    // The column list of a derived table or a common table expression: its
    // columns as the outer query names them (folded like every other name; a
    // select list keeps them as written). SQL Server wants each named, once.
    static std::string ColumnasNombradas(const std::vector<ColumnaEsquema>& cols, const std::string& fuente) {
        std::set<std::string> nombres;
        std::string lista;
        for (size_t k = 0; k < cols.size(); ++k) {
            if (cols[k].Nombre.empty())
                throw ErrorTsql(8155, "No column name was specified for column " + std::to_string(k + 1) + " of '" +
                                          fuente + "'.");
            // Names compare upper-cased, so Id and ID in one list give 8156.
            if (!nombres.insert(textosql::EnMayusculas(cols[k].Nombre)).second)
                throw ErrorTsql(8156, "The column '" + cols[k].Nombre + "' was specified multiple times for '" + fuente +
                                          "'.");
            lista += (k ? ", " : "") + Id(cols[k].Nombre);
        }
        return lista;
    }

    // WITH and the common table expressions of a query, each with its columns
    // named (folded like every other name the query uses); they join the names
    // the query sees.
    std::string Ctes(const tsql::Consulta& q, const Ambito* exterior) {
        std::string sql = "WITH ";
        for (size_t i = 0; i < q.Ctes.size(); ++i) {
            const tsql::Cte& c = q.Ctes[i];
            std::vector<ColumnaEsquema> cols;
            // Pushed before the body is written, so a reference to itself inside it is refused;
            // the catch pops it on failure, keeping the list right for the caller.
            definiendo_.push_back(c.Nombre);
            std::string cuerpo;
            try {
                cuerpo = Consulta(*c.Cuerpo, exterior, cols);
            } catch (...) {
                definiendo_.pop_back();
                throw;
            }
            definiendo_.pop_back();
            // A column list must match the body's count exactly: too short gives 8158, too long
            // 8159.
            if (!c.Columnas.empty()) {
                if (c.Columnas.size() < cols.size())
                    throw ErrorTsql(8158, "'" + c.Nombre + "' has more columns than were specified in the column list.");
                if (c.Columnas.size() > cols.size())
                    throw ErrorTsql(8159, "'" + c.Nombre + "' has fewer columns than were specified in the column list.");
                for (size_t k = 0; k < cols.size(); ++k) cols[k].Nombre = c.Columnas[k];
            }
            // A common table expression's column is never an identity column, whatever the source
            // table's.
            for (auto& col : cols) col.Identidad = false;
            sql += (i ? ", " : "") + Id(c.Nombre) + " (" + ColumnasNombradas(cols, c.Nombre) + ") AS (" + cuerpo + ")";
            // Added after its body, so each later common table expression in the same WITH, and
            // the query, sees it.
            ctes_.back().emplace_back(c.Nombre, std::move(cols));
        }
        return sql + " ";
    }

    std::string Consulta(const tsql::Consulta& q, const Ambito* exterior, std::vector<ColumnaEsquema>& salida) {
        // Each query gets a level of common table expressions, popped by Cerrar on every exit,
        // exceptions included.
        ctes_.emplace_back();
        struct Cerrar {
            decltype(ctes_)& p;
            ~Cerrar() { p.pop_back(); }
        } cerrar{ctes_};
        const std::string con = q.Ctes.empty() ? std::string() : Ctes(q, exterior);
        std::string sql;
        // A single SELECT keeps one scope for its ORDER BY, TOP and OFFSET; a UNION's parts have
        // scopes of their own.
        const tsql::Seleccion* unica = q.Partes.size() == 1 && q.Partes[0].Sel ? q.Partes[0].Sel.get() : nullptr;
        Ambito ambitoUnico(exterior);
        std::vector<std::string> expresiones;
        // The parts joined by UNION ALL, for a UNION over text (below).
        std::string todas;
        bool distinta = false, conTodas = false;
        for (size_t i = 0; i < q.Partes.size(); ++i) {
            if (i) {
                const std::string& op = q.Operadores[i - 1];
                // INTERSECT and EXCEPT are refused; only the two UNIONs are written.
                if (op != "UNION ALL" && op != "UNION") Rechazar(op);
                sql += " " + op + " ";
                todas += " UNION ALL ";
                (op == "UNION" ? distinta : conTodas) = true;
            }
            const size_t antes = sql.size();
            std::vector<ColumnaEsquema> cols;
            const auto& p = q.Partes[i];
            if (p.Sel) {
                Ambito local(exterior);
                Ambito& a = unica ? ambitoUnico : local;
                // Parts of a union are written with enUnion set, so a char(n) value gives its
                // padded text.
                std::string sel = Seleccion(*p.Sel, exterior, cols, a, unica ? &expresiones : nullptr, !unica);
                if (p.Sel->Top) {
                    if (!unica) Rechazar("TOP inside a UNION");
                }
                sql += q.Partes.size() > 1 ? "(" + sel + ")" : sel;
            } else {
                sql += "(" + Consulta(*p.Parentesis, exterior, cols) + ")";
            }
            // Each part's own text, taken from where it starts, builds the UNION ALL form for the
            // text rewrite below.
            todas += sql.substr(antes);
            if (i == 0) salida = cols;
            else {
                if (cols.size() != salida.size())
                    throw ErrorTsql(205, "All queries combined using a UNION, INTERSECT or EXCEPT operator must have an "
                                         "equal number of expressions in their target lists.");
                for (size_t k = 0; k < cols.size(); ++k) {
                    // Every column must keep one type class across the parts: an int against a
                    // varchar is refused, while int against bigint takes their common type.
                    TipoSql t = ReglasTipo::Comun({salida[k].Tipo, cols[k].Tipo});
                    if (!t.Conocido()) Rechazar("UNION of a value of unknown type");
                    if (salida[k].Tipo.Clase != cols[k].Tipo.Clase) Rechazar("UNION of columns of different types");
                    salida[k].Tipo = t;
                }
            }
        }
        bool texto = false;
        for (const auto& c : salida) texto = texto || c.Tipo.EsTexto();
        // UNION over text groups the UNION ALL of the parts by key, each group showing its least
        // text, so parts giving 'A' and 'a' give one row.
        if (distinta && texto) {
            // UNION over text: the rows of every part grouped by the collation's
            // key, each group showing its least text, as SQL Server keeps one of equal rows.
            if (conTodas) Rechazar("UNION over text mixed with UNION ALL");
            std::string columnas, nombres, claves;
            expresiones.clear();
            for (size_t k = 0; k < salida.size(); ++k) {
                const std::string c = "u.c" + std::to_string(k);
                const bool t = salida[k].Tipo.EsTexto();
                // The outer columns are named after the first part's, as the UNION itself would
                // give them.
                columnas += (k ? ", " : "") + (t ? "holdara.min(" + ComoTexto({c, salida[k].Tipo, nullptr}) + ")" : c) +
                            " AS " + Salida(salida[k].Nombre.empty() ? "?column?" + std::to_string(k) : salida[k].Nombre);
                nombres += (k ? ", c" : "c") + std::to_string(k);
                claves += (k ? ", " : "") + (t ? Clave(c) : c);
                expresiones.push_back(c);
            }
            // After this rewrite expresiones holds u.c0, u.c1 and so on, so ORDER BY may key text
            // columns by position.
            sql = "SELECT " + columnas + " FROM (" + todas + ") AS u (" + nombres + ") GROUP BY " + claves;
        }
        if (!q.Ordenar.empty()) {
            sql += " ORDER BY ";
            Ambito& a = ambitoUnico;
            a.Salida = salida;
            for (size_t i = 0; i < q.Ordenar.size(); ++i) {
                const auto& o = q.Ordenar[i];
                std::string x;
                TipoSql t;
                if (o.Expr->Clase == ClaseExpr::Numero) {
                    // ORDER BY 2 orders by the second output column; 0 or beyond the count gives
                    // 108.
                    size_t k = std::strtoul(o.Expr->Texto.c_str(), nullptr, 10);
                    if (k < 1 || k > salida.size())
                        throw ErrorTsql(108, "The ORDER BY position number " + o.Expr->Texto +
                                                 " is out of range of the number of items in the select list.");
                    // In a UNION expresiones is empty, so a text column's position cannot be keyed
                    // and is refused, unless the text rewrite filled it.
                    if (salida[k - 1].Tipo.EsTexto() && expresiones.size() != salida.size())
                        Rechazar("ORDER BY a text column's position in a UNION");
                    x = salida[k - 1].Tipo.EsTexto() ? Clave(expresiones[k - 1]) : o.Expr->Texto;
                } else {
                    // An output alias: ordered by its position, when it is not text.
                    size_t k = 0;
                    if (o.Expr->Clase == ClaseExpr::Columna && o.Expr->Partes.size() == 1)
                        for (size_t j = 0; j < salida.size(); ++j)
                            if (textosql::IgualesSinCaso(salida[j].Nombre, o.Expr->Partes[0])) k = j + 1;
                    // A name found in the FROM, or any expression that is not a plain name, can be
                    // written in the single SELECT's own scope.
                    bool local = unica && (o.Expr->Clase != ClaseExpr::Columna || a.Buscar(o.Expr->Partes));
                    // An alias that also names a column of the FROM is the alias, as
                    // in SQL Server (ORDER BY binds to the select list first).
                    if (k && !salida[k - 1].Tipo.EsTexto()) {
                        // A non-text alias is ordered by its position number, which PostgreSQL
                        // reads as that output column.
                        x = std::to_string(k);
                    } else if (k && expresiones.size() == salida.size()) {
                        // A text alias orders by the key of its select-list expression.
                        x = Clave(expresiones[k - 1]);
                    } else if (local && !(k && unica->Distinto)) {
                        // A FROM expression is written afresh, texts by key; not over a DISTINCT
                        // when it also names an output.
                        Escrito e = Expr(*o.Expr, a);
                        x = e.tipo.EsTexto() ? Clave(e.sql) : e.sql;
                    } else if (k) {
                        if (salida[k - 1].Tipo.EsTexto() && expresiones.size() != salida.size())
                            Rechazar("ORDER BY a text alias in a UNION");
                        x = salida[k - 1].Tipo.EsTexto() ? Clave(expresiones[k - 1]) : std::to_string(k);
                    } else {
                        Rechazar("This ORDER BY");
                    }
                }
                // Ascending puts NULLs first and descending last, as SQL Server sorts NULL lowest.
                sql += (i ? ", " : "") + x + (o.Descendente ? " DESC NULLS LAST" : " ASC NULLS FIRST");
            }
        }
        if (unica && unica->Top) {
            // TOP 100 PERCENT (the suite's views and lookups write it) limits nothing.
            const bool todo = unica->TopPorcentaje && unica->Top->Clase == ClaseExpr::Numero &&
                              std::strtod(unica->Top->Texto.c_str(), nullptr) == 100.0;
            // TOP 100 PERCENT is allowed and limits nothing; any other percent is refused.
            if (unica->TopPorcentaje && !todo) Rechazar("TOP ... PERCENT");
            Escrito n = Expr(*unica->Top, ambitoUnico);
            if (!n.tipo.EsNumero()) Rechazar("TOP of a non-number");
            // TOP n becomes LIMIT n, applied after ORDER BY as TOP is.
            if (!todo) sql += " LIMIT " + n.sql;
        }
        // FETCH is written only with an OFFSET, and the two as written.
        if (q.Desplazar) {
            sql += " OFFSET " + Expr(*q.Desplazar, ambitoUnico).sql + " ROWS";
            if (q.Tomar) sql += " FETCH NEXT " + Expr(*q.Tomar, ambitoUnico).sql + " ROWS ONLY";
        }
        return con + sql;
    }

    // ---- changes ----

    const TablaEsquema& Destino(const std::string& nombre) {
        const TablaEsquema* t = Esquema(nombre);
        if (!t) throw ErrorTsql(208, "Invalid object name '" + nombre + "'.");
        return *t;
    }

    // The column list is checked before the values, so a wrong name or an identity column fails
    // before any value is written.
    std::string Insertar(const tsql::Sentencia& s) {
        const TablaEsquema& t = Destino(s.Tabla);
        std::vector<const ColumnaEsquema*> cols;
        if (s.Columnas.empty()) {
            // Without a list, every column but the identity one is filled, in the table's order.
            for (const auto& c : t.Columnas)
                if (!c.Identidad) cols.push_back(&c);
        } else {
            for (const auto& n : s.Columnas) {
                const ColumnaEsquema* c = t.Columna(n);
                if (!c) throw ErrorTsql(207, "Invalid column name '" + n + "'.");
                // An identity column named in the list gives 544, since IDENTITY_INSERT is not
                // kept here.
                if (c->Identidad)
                    throw ErrorTsql(544, "Cannot insert explicit value for identity column in table '" + t.Nombre +
                                             "' when IDENTITY_INSERT is set to OFF.");
                cols.push_back(c);
            }
        }
        std::string sql = "INSERT INTO " + Tabla(s.Tabla);
        // DEFAULT VALUES fills every column from its default.
        if (s.PorDefecto) return sql + " DEFAULT VALUES";
        sql += " (";
        for (size_t i = 0; i < cols.size(); ++i) sql += (i ? ", " : "") + Id(cols[i]->Nombre);
        sql += ")";
        if (s.Consulta) {
            std::vector<ColumnaEsquema> salida;
            std::string q = Consulta(*s.Consulta, nullptr, salida);
            // The SELECT must give one value per listed column; any mismatch gives 120.
            if (salida.size() != cols.size())
                throw ErrorTsql(120, "The select list for the INSERT statement contains fewer items than the insert list.");
            // Each selected type class must equal its column's, unless the value is NULL.
            for (size_t i = 0; i < cols.size(); ++i)
                if (salida[i].Tipo.Clase != cols[i]->Tipo.Clase && salida[i].Tipo.Clase != ClaseTipo::Nulo)
                    Rechazar("INSERT ... SELECT of values of another type");
            return sql + " " + q;
        }
        sql += " VALUES ";
        Ambito a;
        for (size_t f = 0; f < s.Filas.size(); ++f) {
            const auto& fila = s.Filas[f];
            // More values than columns give 110 and fewer give 109.
            if (fila.size() != cols.size())
                throw ErrorTsql(fila.size() > cols.size() ? 110 : 109,
                                "There are fewer columns in the INSERT statement than values specified in the VALUES "
                                "clause.");
            sql += f ? ", (" : "(";
            // Each value is converted to its column's type by Valor, in an empty scope.
            for (size_t i = 0; i < fila.size(); ++i) sql += (i ? ", " : "") + Valor(*fila[i], *cols[i], a);
            sql += ")";
        }
        return sql;
    }

    // A value assigned to a column, converted to its type as SQL Server converts.
    std::string Valor(const Expresion& e, const ColumnaEsquema& c, const Ambito& a) {
        // DEFAULT arrives as a function of that name and is written as the keyword.
        if (e.Clase == ClaseExpr::Funcion && e.Texto == "DEFAULT") return "DEFAULT";
        Escrito x = Expr(e, a);
        if (x.tipo.Clase == ClaseTipo::Nulo) return "NULL";
        // Only a text or an integer is assigned to a text column; other values are refused.
        if (c.Tipo.EsTexto() && !x.tipo.EsTexto() && x.tipo.Clase != ClaseTipo::Entero) Rechazar("Assigning a non-text value to text");
        return Convertir(x, c.Tipo);
    }

    // SELECT ... INTO: a new table whose columns have the selected values'
    // Transact-SQL types (a text of no stated length is varchar(30), a NULL an
    // int, as SQL Server makes them), made as CREATE TABLE makes one, then
    // filled by the query. The runner does both or neither.
    std::vector<std::string> SeleccionarEn(const tsql::Consulta& q) {
        const std::string& destino = q.Primera().Into;
        std::vector<ColumnaEsquema> salida;
        // The query is written first, so its output columns give the new table's names and types.
        std::string cuerpo = Consulta(q, nullptr, salida);
        tsql::Sentencia crear;
        crear.Clase = ClaseSentencia::CrearTabla;
        crear.Tabla = destino;
        std::set<std::string> nombres;
        std::string lista;
        for (const auto& c : salida) {
            // An unnamed column gives SQL Server's empty-name error; a name repeated with case
            // ignored gives 2705.
            if (c.Nombre.empty())
                throw ErrorTsql(tsql::NativoTsql::NombreVacio,
                                "An object or column name is missing or empty. For SELECT INTO statements, verify each "
                                "column has a name. For other statements, look for empty alias names. Aliases defined as "
                                "\"\" or [] are not allowed. Change the alias to a valid name.");
            if (!nombres.insert(textosql::EnMayusculas(c.Nombre)).second)
                throw ErrorTsql(2705, "Column names in each table must be unique. Column name '" + c.Nombre +
                                          "' in table '" + destino + "' is specified more than once.");
            tsql::DefColumna d;
            d.Nombre = c.Nombre;
            // A NULL column becomes an int and a text of no stated length varchar(30).
            d.Tipo = c.Tipo.Clase == ClaseTipo::Nulo ? TipoSql::Entero() : c.Tipo;
            if (!d.Tipo.Conocido()) Rechazar("SELECT ... INTO a column of unknown type");
            if (d.Tipo.EsTexto() && d.Tipo.Longitud == 0) d.Tipo.Longitud = 30;
            crear.Definiciones.push_back(std::move(d));
            lista += (lista.empty() ? "" : ", ") + Id(c.Nombre);
        }
        // The table is made by CrearTabla, so it gets the same comments and key indexes any CREATE
        // TABLE would.
        std::vector<std::string> r = CrearTabla(crear);
        // The insert names the columns folded, in the query's order.
        r.push_back("INSERT INTO " + Tabla(destino) + " (" + lista + ") " + cuerpo);
        return r;
    }

    // What an UPDATE or DELETE writes, with the names its expressions see: the
    // table alone, or the sources of its FROM with the table among them.
    // `desde` is the FROM written, `referencia` the name the table's rows go
    // by there (empty without a FROM).
    struct Cambio {
        // tabla is the schema's table, nombre its name as written, referencia the name its rows go
        // by in the FROM, desde the written FROM.
        const TablaEsquema* tabla = nullptr;
        std::string nombre, referencia, desde;
    };

    Cambio Cambiado(const tsql::Sentencia& s, Ambito& a, const char* sentencia) {
        Cambio c;
        // FuenteObjetivo finds the FROM source that stands for the changed table, if any.
        const tsql::Fuente* objetivo = s.Desde.empty() ? nullptr : tsql::FuenteObjetivo(s.Desde, s.Tabla);
        // Only a table can be changed; a derived table in its place is refused.
        if (objetivo && objetivo->Clase != ClaseFuente::Tabla) Rechazar(std::string(sentencia) + " of a derived table");
        c.nombre = objetivo ? objetivo->Nombre : s.Tabla;
        c.tabla = &Destino(c.nombre);
        if (s.Desde.empty()) {
            FuenteAmbito fa;
            fa.Referencia = c.tabla->Nombre;
            fa.Columnas = c.tabla->Columnas;
            fa.Conocida = true;
            a.Agregar(std::move(fa));
            return c;
        }
        // The rows are told apart by their ctid, which a view has not.
        if (c.tabla->Vista) Rechazar(std::string(sentencia) + " ... FROM of a view");
        // Each FROM source is added to the scope, so SET values and WHERE see every joined column.
        for (size_t i = 0; i < s.Desde.size(); ++i) {
            if (i) c.desde += ", ";
            AgregarFuente(*s.Desde[i], a, nullptr, c.desde);
        }
        // The target's rows are found through its alias in the FROM, or through its own name.
        c.referencia = objetivo ? objetivo->Referencia() : c.tabla->Nombre;
        if (!objetivo) {
            FuenteAmbito fa;
            fa.Referencia = c.tabla->Nombre;
            fa.Columnas = c.tabla->Columnas;
            fa.Conocida = true;
            a.Agregar(std::move(fa));
            // A target not among the FROM sources is joined in by a comma, its rows paired with
            // every FROM row the WHERE keeps.
            c.desde = Tabla(c.nombre) + ", " + c.desde;
        }
        return c;
    }

    std::string Actualizar(const tsql::Sentencia& s) {
        Ambito a;
        Cambio d = Cambiado(s, a, "UPDATE");
        const TablaEsquema& t = *d.tabla;
        std::vector<const ColumnaEsquema*> columnas;
        std::vector<std::string> valores;
        // Each assigned column must exist and not be an identity column (8102); its value is
        // written in the statement's scope.
        for (const auto& as : s.Asignaciones) {
            const ColumnaEsquema* c = t.Columna(as.Columna);
            if (!c) throw ErrorTsql(207, "Invalid column name '" + as.Columna + "'.");
            if (c->Identidad) throw ErrorTsql(8102, "Cannot update identity column '" + c->Nombre + "'.");
            columnas.push_back(c);
            valores.push_back(Valor(*as.Valor, *c, a));
        }
        // Without a FROM, a plain UPDATE over the table.
        if (s.Desde.empty()) {
            std::string sql = "UPDATE " + Tabla(d.nombre) + " SET ";
            for (size_t i = 0; i < columnas.size(); ++i) sql += (i ? ", " : "") + Id(columnas[i]->Nombre) + " = " + valores[i];
            if (s.Donde) sql += " WHERE " + Cond(*s.Donde, a);
            return sql;
        }
        // With a FROM, UPDATE t SET a = s.x FROM t JOIN s ON ... becomes UPDATE "t" AS "holdara_d"
        // SET "a" = "holdara_u"."holdara_v0" FROM (SELECT "t".ctid AS "holdara_fila", "s"."x" AS
        // "holdara_v0" FROM ...) AS "holdara_u", matched on ctid.
        std::string sql = "UPDATE " + Tabla(d.nombre) + " AS " + Id("holdara_d") + " SET ";
        // The values are worked out over the FROM's joins, one row per joined
        // row of the table, and each of its rows takes those of one of them
        // (which one is SQL Server's choice too when several join it).
        std::string sub = "SELECT " + Id(d.referencia) + ".ctid AS " + Id("holdara_fila");
        for (size_t i = 0; i < columnas.size(); ++i) {
            std::string v = valores[i];
            // DEFAULT cannot be carried through the subquery, so it is set directly.
            if (v == "DEFAULT") {
                sql += (i ? ", " : "") + Id(columnas[i]->Nombre) + " = DEFAULT";
                continue;
            }
            // A NULL has no type of its own in a subquery's select list.
            if (v == "NULL") v = "CAST(NULL AS " + TipoPostgres(columnas[i]->Tipo) + ")";
            // Each value gets the column holdara_v plus its index in the subquery.
            const std::string alias = "holdara_v" + std::to_string(i);
            sub += ", " + v + " AS " + Id(alias);
            sql += (i ? ", " : "") + Id(columnas[i]->Nombre) + " = " + Id("holdara_u") + "." + Id(alias);
        }
        sub += " FROM " + d.desde;
        if (s.Donde) sub += " WHERE " + Cond(*s.Donde, a);
        return sql + " FROM (" + sub + ") AS " + Id("holdara_u") + " WHERE " + Id("holdara_d") + ".ctid = " +
               Id("holdara_u") + "." + Id("holdara_fila");
    }

    std::string Borrar(const tsql::Sentencia& s) {
        Ambito a;
        Cambio d = Cambiado(s, a, "DELETE");
        // The WHERE is written once, after the scope holds the FROM's sources.
        std::string donde = s.Donde ? " WHERE " + Cond(*s.Donde, a) : std::string();
        if (s.Desde.empty()) return "DELETE FROM " + Tabla(d.nombre) + donde;
        // With a FROM, the rows to delete are those of the target whose ctid the join gives.
        return "DELETE FROM " + Tabla(d.nombre) + " AS " + Id("holdara_d") + " WHERE " + Id("holdara_d") +
               ".ctid IN (SELECT " + Id(d.referencia) + ".ctid FROM " + d.desde + donde + ")";
    }

    std::string Columna(const tsql::DefColumna& d, const std::string& tabla, std::vector<std::string>& despues) {
        std::string sql = Id(d.Nombre) + " " + TipoPostgres(d.Tipo);
        // Every text column is declared in the holdara.ci collation.
        if (d.Tipo.EsTexto()) sql += kColacion;
        if (d.Identidad) {
            // An identity column must be an integer or a decimal of scale 0; anything else gives
            // 2749.
            if (d.Tipo.Clase != ClaseTipo::Entero && !(d.Tipo.Clase == ClaseTipo::Decimal && d.Tipo.Escala == 0))
                throw ErrorTsql(2749, "Identity column '" + d.Nombre + "' must be of data type int, bigint, smallint, "
                                      "tinyint, or decimal or numeric with a scale of 0, and constrained to be nonnullable.");
            // GENERATED ALWAYS makes the server itself refuse an explicit value, as 544 does here.
            sql += " GENERATED ALWAYS AS IDENTITY (START WITH " + std::to_string(d.Semilla) + " INCREMENT BY " +
                   std::to_string(d.Incremento) + ")";
        }
        // An identity column is always NOT NULL, whatever was declared.
        if (d.AdmiteNulos == tsql::DefColumna::Nulos::No || d.Identidad) sql += " NOT NULL";
        if (d.ClavePrimaria) sql += " PRIMARY KEY";
        if (d.Unica) sql += " UNIQUE NULLS NOT DISTINCT";
        // A text key also gets an index over rtrim, so 'a' and 'a ' cannot both be stored.
        if ((d.ClavePrimaria || d.Unica) && d.Tipo.EsTexto()) despues.push_back(ClaveSinBlancos(tabla, {d.Nombre}, {true}));
        // A text primary key also gets an index in the key's order for ordered reads.
        if (d.ClavePrimaria && d.Tipo.EsTexto()) despues.push_back(OrdenDeClave(tabla, {d.Nombre}, {true}));
        if (d.Predeterminado) {
            ColumnaEsquema c;
            c.Nombre = d.Nombre;
            c.Tipo = d.Tipo;
            Ambito a;
            // The default is converted to the column's type, in an empty scope, as a value
            // assigned to it.
            sql += " DEFAULT " + Valor(*d.Predeterminado, c, a);
        }
        for (const auto& ch : d.Comprobaciones) {
            Ambito a;
            FuenteAmbito fa;
            ColumnaEsquema c;
            c.Nombre = d.Nombre;
            c.Tipo = d.Tipo;
            fa.Referencia = tabla;
            // A column's check sees only that column, under the table's name.
            fa.Columnas = {c};
            fa.Conocida = true;
            a.Agregar(std::move(fa));
            // SQL Server passes a check that is unknown (NULL), as PostgreSQL does.
            sql += " CHECK " + Cond(*ch, a);
        }
        // A reference names the table and optionally the column.
        if (!d.TablaReferida.empty())
            sql += " REFERENCES " + Tabla(d.TablaReferida) +
                   (d.ColumnaReferida.empty() ? std::string() : " (" + Id(d.ColumnaReferida) + ")");
        // Each column's comment is its Transact-SQL type and name as written, joined by "|":
        // varchar(20)|Nombre; the ODBC dialect reads it back as the column's declaration.
        despues.push_back("COMMENT ON COLUMN " + Tabla(tabla) + "." + Id(d.Nombre) + " IS " +
                          Cadena(d.Tipo.Sql() + "|" + d.Nombre));
        return sql;
    }

    // A key over text also refuses values that differ only in trailing blanks,
    // which SQL Server takes for the same key.
    std::string ClaveSinBlancos(const std::string& tabla, const std::vector<std::string>& columnas,
                                const std::vector<bool>& textos) {
        // The name is the table and each column joined by "$", then "$k": table Pedidos, columns A
        // and B give "pedidos$a$b$k", folded.
        std::string nombre = tabla;
        for (const auto& c : columnas) nombre += "$" + c;
        std::string sql = "CREATE UNIQUE INDEX " + EscritorPostgres::NombreIndice(nombre, "k") + " ON " + Tabla(tabla) + " (";
        for (size_t i = 0; i < columnas.size(); ++i) {
            // Text columns are indexed by rtrim, so trailing blanks never tell two keys apart;
            // other columns as they are.
            sql += (i ? ", " : "") + (textos[i] ? "(rtrim(" + Id(columnas[i]) + "))" : Id(columnas[i]));
        }
        return sql + ") NULLS NOT DISTINCT";
    }

    // A primary key over text is read in the collation's order (ORDER BY the
    // key, a page after a key: WHERE key >= value), which the key's own
    // index (holdara.ci) does not give: without this index every such read
    // sorts the whole table. The same expressions and null order as the
    // ORDER BY the writer makes, so the server walks the index. Unnamed: the
    // server picks a name no index of the layer's naming takes, and the
    // catalogue leaves an index over an expression out.
    std::string OrdenDeClave(const std::string& tabla, const std::vector<std::string>& columnas,
                             const std::vector<bool>& textos) {
        // Each text column by its key, each other as it is, all with NULLs first.
        std::string sql = "CREATE INDEX ON " + Tabla(tabla) + " (";
        for (size_t i = 0; i < columnas.size(); ++i)
            sql += (i ? ", " : "") + (textos[i] ? Clave(Id(columnas[i])) : Id(columnas[i])) + " NULLS FIRST";
        return sql + ")";
    }

    std::vector<std::string> CrearTabla(const tsql::Sentencia& s) {
        // The columns and inline constraints first, then the table constraints, all in one CREATE.
        std::string sql = "CREATE TABLE " + Tabla(s.Tabla) + " (";
        std::vector<std::string> despues;
        std::vector<ColumnaEsquema> propias;
        // Each column's name and type are kept for the table's check constraints, which see only
        // this table.
        for (size_t i = 0; i < s.Definiciones.size(); ++i) {
            sql += (i ? ", " : "") + Columna(s.Definiciones[i], s.Tabla, despues);
            ColumnaEsquema c;
            c.Nombre = s.Definiciones[i].Nombre;
            c.Tipo = s.Definiciones[i].Tipo;
            propias.push_back(c);
        }
        for (const auto& r : s.Restricciones) {
            sql += ", ";
            // A named constraint keeps its name, folded.
            if (!r.Nombre.empty()) sql += "CONSTRAINT " + Id(r.Nombre) + " ";
            auto lista = [&](const std::vector<std::string>& cols) {
                std::string l = "(";
                for (size_t i = 0; i < cols.size(); ++i) l += (i ? ", " : "") + Id(cols[i]);
                return l + ")";
            };
            switch (r.Tipo) {
                case tsql::RestriccionTabla::Clase::ClavePrimaria:
                case tsql::RestriccionTabla::Clase::Unica: {
                    bool primaria = r.Tipo == tsql::RestriccionTabla::Clase::ClavePrimaria;
                    // A table's unique constraint allows one NULL, like the column form.
                    sql += primaria ? "PRIMARY KEY " + lista(r.Columnas) : "UNIQUE NULLS NOT DISTINCT " + lista(r.Columnas);
                    std::vector<bool> textos;
                    for (const auto& c : r.Columnas) {
                        bool t = false;
                        // A column is text when a definition of that name, case ignored, is text.
                        for (const auto& d : s.Definiciones)
                            if (textosql::IgualesSinCaso(d.Nombre, c) && d.Tipo.EsTexto()) t = true;
                        textos.push_back(t);
                    }
                    // Only a key with some text column gets the extra indexes; the others by key
                    // order.
                    if (std::find(textos.begin(), textos.end(), true) != textos.end()) {
                        despues.push_back(ClaveSinBlancos(s.Tabla, r.Columnas, textos));
                        if (primaria) despues.push_back(OrdenDeClave(s.Tabla, r.Columnas, textos));
                    }
                    break;
                }
                case tsql::RestriccionTabla::Clase::Comprobacion: {
                    // A table check sees every column of the new table, under its name.
                    Ambito a;
                    FuenteAmbito fa;
                    fa.Referencia = s.Tabla;
                    fa.Columnas = propias;
                    fa.Conocida = true;
                    a.Agregar(std::move(fa));
                    sql += "CHECK " + Cond(*r.Condicion, a);
                    break;
                }
                case tsql::RestriccionTabla::Clase::Foranea:
                    // The referenced columns are optional, as in SQL Server.
                    sql += "FOREIGN KEY " + lista(r.Columnas) + " REFERENCES " + Tabla(r.TablaReferida) +
                           (r.ColumnasReferidas.empty() ? std::string() : " " + lista(r.ColumnasReferidas));
                    break;
            }
        }
        sql += ")";
        // The CREATE comes first, then the extra indexes and column comments, and the table's
        // comment last, so each refers to a table that exists.
        std::vector<std::string> todo{sql};
        todo.insert(todo.end(), despues.begin(), despues.end());
        // The name as declared, for the catalogue.
        todo.push_back("COMMENT ON TABLE " + Tabla(s.Tabla) + " IS " + Cadena(s.Tabla));
        return todo;
    }

    std::vector<std::string> AgregarColumnas(const tsql::Sentencia& s) {
        std::vector<std::string> r, despues;
        const TablaEsquema& t = Destino(s.Tabla);
        for (const auto& d : s.Definiciones) {
            // A NOT NULL column needs a default or an identity to be added; otherwise 4901.
            if (d.AdmiteNulos == tsql::DefColumna::Nulos::No && !d.Predeterminado && !d.Identidad)
                throw ErrorTsql(4901, "ALTER TABLE only allows columns to be added that can contain nulls, or have a "
                                      "DEFAULT definition specified.");
            // Each column is added by a statement of its own; the comments and indexes come after
            // all of them.
            r.push_back("ALTER TABLE " + Tabla(s.Tabla) + " ADD COLUMN " + Columna(d, t.Nombre, despues));
        }
        // The extra statements run after every ALTER, once each column exists.
        r.insert(r.end(), despues.begin(), despues.end());
        return r;
    }
};

}  // namespace

std::vector<std::string> EscritorPostgres::Escribir(const tsql::Sentencia& s, const ContextoSqlite& c) {
    // A fresh writer per statement, so no state from one carries into the next.
    Escritor e(c);
    return e.Sentencia(s);
}

std::string EscritorPostgres::Condicion(const tsql::Expresion& e, const ContextoSqlite& c) {
    // A fresh writer per condition, with an empty scope.
    Escritor w(c);
    return w.CondicionIf(e);
}

std::string EscritorPostgres::Identificador(std::string_view nombre) {
    // The name is folded and any double quote doubled: My"Tab becomes "my""tab".
    std::string r = "\"";
    for (char c : Minusculas(std::string(nombre))) {
        if (c == '"') r += '"';
        r += c;
    }
    return r + "\"";
}

std::string EscritorPostgres::NombreIndice(std::string_view tabla, std::string_view indice) {
    // "table$index" is folded and quoted as one name, so the same index name on two tables gives
    // two names.
    return Identificador(std::string(tabla) + "$" + std::string(indice));
}

}  // namespace holdara
