/*
 * Turns parsed T-SQL statements and conditions into SQLite SQL text that keeps SQL Server's
 * typing, conversions, collations and error numbers, leaving run-time work to holdara_* SQL
 * functions. Escribir and Condicion each build a fresh Escritor over a ContextoSqlite. Sentencia
 * dispatches on the statement kind to writers that return the SQLite statements to run in order,
 * while CondicionIf wraps one condition as a SELECT giving 1 or 0. Each expression comes back as
 * an Escrito carrying its SQL, its SQL Server type and its column, which Convertir, Preparar and
 * Encadenar use to choose casts, collations and chained calls. Every Consulta pushes a frame of
 * common table expressions on ctes_ and pops it on exit.
 */
#include "db/sqlite/EscritorSqlite.h"

#include <algorithm>
#include <optional>
#include <unordered_set>

#include "db/ado/ConversionValor.h"
#include "db/sql/TextoSinCaso.h"
#include "db/sqlite/ColacionHoldara.h"
#include "db/sqlite/ExactosSqlite.h"
#include "db/sqlite/NumeroTextoSqlite.h"
#include "db/sqlite/ValoresSqlite.h"
#include "db/tsql/Ambito.h"
#include "db/tsql/ConversionesTsql.h"
#include "db/tsql/ErrorTsql.h"
#include "db/tsql/FuncionesTexto.h"
#include "db/tsql/PilaTsql.h"
#include "db/sqlite/EsquemaSqlite.h"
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

// The linguistic collation is the default for text comparisons, GROUP BY, ORDER BY, MIN/MAX,
// DISTINCT and text column declarations; the plain one only matters when a column declares it.
const std::string kLinguistica = ColacionHoldara::NombreLinguistico;
const std::string kHoldaraCi = ColacionHoldara::Nombre;

// Every identifier written in this file passes through here, which backquotes it and doubles any
// backquote inside it (see Identificador at the end).
std::string Id(std::string_view n) { return EscritorSqlite::Identificador(n); }

// A string as an SQLite text literal, used for function arguments such as type spellings, the date
// order and error messages embedded in the SQL.
std::string Cadena(std::string_view s) { return ValoresSqlite::Literal(ValorSqlite::DeTexto(std::string(s))); }

// A name beginning with '#' is a temporary table: it is created with TEMP, dropped through temp.,
// and its sqlite_sequence row lives in the temp schema.
bool EsTemporal(std::string_view nombre) { return !nombre.empty() && nombre[0] == '#'; }

// A column whose declared collation already compares as SQL Server does.
bool ColacionPropia(const ColumnaEsquema* c) {
    // Null-safe: an expression that is not a bare column has no declared collation and so never
    // counts, which makes callers attach the linguistic collation explicitly.
    return c && (c->Colacion == ColacionHoldara::Nombre || c->Colacion == ColacionHoldara::NombreLinguistico);
}
// Only the linguistic collation is trusted for ordering (MIN, MAX, ORDER BY, <, >); the plain one
// is trusted by Preparar only for =, <>, IN and CASE matches.
bool OrdenPropio(const ColumnaEsquema* c) { return c && c->Colacion == ColacionHoldara::NombreLinguistico; }

// Where text may be compared: a text, a NULL, or a value whose type is unknown.
bool Textual(const TipoSql& t) { return t.EsTexto() || !t.Conocido(); }

// Types that ExactosSqlite treats as exact get its declaration; every other type is declared by
// its own SQL spelling in upper case.
std::string DeclaracionTipo(const TipoSql& t) {
    if (ExactosSqlite::TipoExacto(t)) return ExactosSqlite::Declaracion(t);
    return textosql::EnMayusculas(t.Sql());
}

// Raises 8117 naming the operand's type; a type with no name is reported as varchar.
[[noreturn]] void Operando(const TipoSql& t, const char* operador) {
    throw ErrorTsql(8117, "Operand data type " + (t.Nombre.empty() ? std::string("varchar") : t.Nombre) +
                              " is invalid for " + operador + " operator.");
}

// The result of writing one expression: its SQLite text, its SQL Server type (unknown when nothing
// tells it), the schema column when it is a bare column reference, and the node it came from, so
// Convertir can tell literals apart.
struct Escrito {
    std::string sql;
    TipoSql tipo;
    const ColumnaEsquema* columna = nullptr;  // a plain column reference
    const Expresion* nodo = nullptr;
    // An int chain (a + b - c * ...) written as one holdara_int_cadena call:
    // its operators and operands, so that the next link joins the same call
    // instead of nesting one more (SQLite's parser takes about 25 levels).
    // Valid only while `sql` is still the call written for them.
    std::string cadena, sqlCadena;
    // The operands as written SQL, in order; cadena holds one operator character per link, so
    // eslabones has one entry more than cadena has characters.
    std::vector<std::string> eslabones;
    // 'I' for an int chain (holdara_int_cadena), 'E' for an exact one
    // (holdara_exacto_cadena, decimals and money).
    char claseCadena = 0;
};

// Literals, and a minus applied directly to a number literal, can be converted by ValoresSqlite
// while writing instead of through holdara_convertir at run time; a minus over any other
// expression does not count.
bool EsLiteral(const Expresion* e) {
    if (!e) return false;
    switch (e->Clase) {
        case ClaseExpr::Cadena:
        case ClaseExpr::Numero:
        case ClaseExpr::FechaVB:
        case ClaseExpr::Nulo: return true;
        case ClaseExpr::Unario: return e->Texto == "-" && e->Hijos[0]->Clase == ClaseExpr::Numero;
        default: return false;
    }
}

// Reads a literal node into a value for write-time conversion. A NULL or any other node kind gives
// NULL.
ValorSqlite ValorLiteral(const Expresion& e) {
    switch (e.Clase) {
        case ClaseExpr::Cadena:
        case ClaseExpr::FechaVB: return ValorSqlite::DeTexto(e.Texto);
        case ClaseExpr::Numero: {
            bool entero = e.Texto.find_first_of(".eE") == std::string::npos;
            // Up to 18 characters always fit a 64-bit integer (999999999999999999 is below its
            // limit), so stoll cannot overflow here; a longer integer, or any number with a point
            // or exponent, goes on below.
            if (entero && e.Texto.size() <= 18) return ValorSqlite::DeEntero(std::stoll(e.Texto));
            // More digits than a double gives back: the text of the number, read exactly.
            if (ExactosSqlite::LiteralLargo(&e)) return ValorSqlite::DeTexto(e.Texto);
            return ValorSqlite::DeReal(std::strtod(e.Texto.c_str(), nullptr));
        }
        // A negated literal is negated in whichever form it was read: an integer arithmetically, a
        // text of a long number by a leading minus, a double by its sign.
        case ClaseExpr::Unario: {
            ValorSqlite v = ValorLiteral(*e.Hijos[0]);
            if (v.Tipo == ValorSqlite::Clase::Entero) v.Entero = -v.Entero;
            else if (v.Tipo == ValorSqlite::Clase::Texto) v.Texto = "-" + v.Texto;
            else v.Real = -v.Real;
            return v;
        }
        default: return ValorSqlite::Nulo();
    }
}

// Whether a value of type `de` must pass through holdara_convertir to become `a`.
bool NecesitaConversion(const TipoSql& de, const TipoSql& a, bool asignacion) {
    // An unknown target or a NULL source never needs the function; a source of unknown type always
    // does, since only the run-time function sees the value.
    if (!a.Conocido() || de.Clase == ClaseTipo::Nulo) return false;
    if (!de.Conocido()) return true;
    switch (a.Clase) {
        case ClaseTipo::Texto:
            if (!de.EsTexto()) return true;
            // Fixed-width char and nchar need padding or cutting unless the source already has the
            // same name and length.
            if (a.Nombre == "char" || a.Nombre == "nchar") return !(de.Nombre == a.Nombre && de.Longitud == a.Longitud);
            // In an assignment text to text is left as it is: values too long for the column are
            // caught by the length triggers or by Largo's holdara_largo instead.
            if (asignacion) return false;
            {
                // Outside assignments a target length of 0 means 30, and a conversion is needed
                // when the source's length is unknown (0 or less) or longer: varchar(50) to
                // varchar(10) converts, varchar(5) to varchar(10) does not, and a target of -1
                // never converts.
                int largo = a.Longitud == 0 ? 30 : a.Longitud;
                return largo > 0 && (de.Longitud <= 0 || de.Longitud > largo);
            }
        case ClaseTipo::Entero:
            // Integers and bits pass untouched only when the source's precision is at most the
            // target's; a wider one goes through the range check.
            return !((de.Clase == ClaseTipo::Entero || de.Clase == ClaseTipo::Bit) && de.Precision <= a.Precision);
        case ClaseTipo::Bit: return de.Clase != ClaseTipo::Bit;
        case ClaseTipo::Decimal:
            // An integer fits a decimal when its precision fits the digits left before the point:
            // decimal(5,2) leaves 3, so a source precision above 3 converts.
            if (de.Clase == ClaseTipo::Entero || de.Clase == ClaseTipo::Bit) return de.Precision > a.Precision - a.Escala;
            // Decimal to decimal converts when scale digits would be lost or there are more
            // integer digits: decimal(10,4) into decimal(10,2) converts, decimal(6,2) into
            // decimal(10,2) does not.
            if (de.Clase == ClaseTipo::Decimal)
                return de.Escala > a.Escala || de.Precision - de.Escala > a.Precision - a.Escala;
            return true;
        case ClaseTipo::Moneda:
            // Integers, bits and money go into money unchanged; a decimal converts when its scale
            // exceeds 4 or it has 15 or more integer digits.
            if (de.Clase == ClaseTipo::Entero || de.Clase == ClaseTipo::Bit || de.Clase == ClaseTipo::Moneda) return false;
            // 15 digits before the point may already lie beyond money's range.
            if (de.Clase == ClaseTipo::Decimal) return de.Escala > 4 || de.Precision - de.Escala >= 15;
            return true;
        case ClaseTipo::Flotante: return !de.EsNumero();
        // Date targets: date accepts only date unchanged, smalldatetime accepts itself and date,
        // and any other date target accepts every date type as it is.
        case ClaseTipo::Fecha:
            if (!de.EsFecha()) return true;
            if (a.Nombre == "date") return de.Nombre != "date";
            if (a.Nombre == "smalldatetime") return de.Nombre != "smalldatetime" && de.Nombre != "date";
            return false;
        default: return true;
    }
}

// Names of SQL Server's functions this layer does not run: refused by name.
bool FuncionDelServidor(const std::string& n) {
    // Looked up only after every supported name has missed, so these names raise "not supported"
    // rather than the unknown-function error.
    static const std::unordered_set<std::string> f = {
        "NEWID", "NEWSEQUENTIALID", "DATENAME", "SOUNDEX", "DIFFERENCE",
        "FORMAT", "CONCAT_WS", "STRING_AGG", "CHOOSE", "ROW_NUMBER", "RANK", "DENSE_RANK", "NTILE",
        "LAG", "LEAD", "FIRST_VALUE", "LAST_VALUE", "OBJECT_ID", "OBJECT_NAME", "DB_NAME", "DB_ID", "USER_NAME",
        "USER_ID", "SUSER_SNAME", "SUSER_NAME", "HOST_NAME", "APP_NAME", "IDENT_CURRENT", "IDENT_SEED", "IDENT_INCR",
        "EOMONTH", "DATEFROMPARTS", "DATETIMEFROMPARTS", "SYSUTCDATETIME", "GETUTCDATE", "SYSDATETIMEOFFSET",
        "SWITCHOFFSET", "TODATETIMEOFFSET", "CHECKSUM", "BINARY_CHECKSUM", "HASHBYTES", "COL_LENGTH", "COL_NAME",
        "TYPE_NAME", "TYPE_ID", "SERVERPROPERTY", "DATABASEPROPERTYEX", "CURSOR_STATUS", "ERROR_MESSAGE",
        "ERROR_NUMBER", "ERROR_LINE", "ERROR_SEVERITY", "ERROR_STATE", "ERROR_PROCEDURE", "XACT_STATE", "STDEV",
        "STDEVP", "VAR", "VARP", "GROUPING", "GROUPING_ID", "CHECKSUM_AGG", "LOG", "LOG10", "EXP", "PI", "RAND",
        "SIN", "COS", "TAN", "COT", "ATAN", "ATN2", "ASIN", "ACOS", "DEGREES", "RADIANS", "STRING_SPLIT", "TRANSLATE",
        "ISJSON", "JSON_VALUE", "JSON_QUERY", "JSON_MODIFY", "OPENJSON", "COMPRESS",
        "DECOMPRESS", "SESSION_CONTEXT", "CONTEXT_INFO", "FORMATMESSAGE", "PARSENAME", "STRING_ESCAPE",
        "DATEDIFF_BIG", "DATETRUNC", "GREATEST", "LEAST", "PERCENTILE_CONT", "PERCENTILE_DISC", "CUME_DIST",
        "PERCENT_RANK", "APPROX_COUNT_DISTINCT", "IDENTITY", "@@VERSION", "SPACE_USED", "FILEPROPERTY",
        "HAS_PERMS_BY_NAME", "IS_MEMBER", "IS_SRVROLEMEMBER", "PERMISSIONS", "SCHEMA_NAME", "SCHEMA_ID",
        "OBJECTPROPERTY", "COLUMNPROPERTY", "INDEXPROPERTY", "TYPEPROPERTY", "SYSDATETIMEOFFSET", "TIMEFROMPARTS",
        "DATETIME2FROMPARTS", "SMALLDATETIMEFROMPARTS", "DATETIMEOFFSETFROMPARTS", "ISDATE_BIG", "TRIM_BIG"};
    return f.count(n) > 0;
}

// Writes one statement or condition. ctes_ and definiendo_ are per-writer state, and Escribir and
// Condicion build a new Escritor for each call, so they start empty every time.
class Escritor {
public:
    explicit Escritor(const ContextoSqlite& c) : c_(c) {}

    // Returns the SQLite statements in the order they must run; queries and DML give one, while
    // DDL kinds may give several.
    std::vector<std::string> Sentencia(const tsql::Sentencia& s) {
        switch (s.Clase) {
            case ClaseSentencia::Consulta: return Consultar(s);
            case ClaseSentencia::Insertar: return {Insertar(s)};
            case ClaseSentencia::Actualizar: return {Actualizar(s)};
            case ClaseSentencia::Borrar: return {Borrar(s)};
            case ClaseSentencia::CrearTabla: return CrearTabla(s);
            case ClaseSentencia::AgregarColumnas: return AgregarColumnas(s);
            case ClaseSentencia::QuitarColumnas: {
                std::vector<std::string> r;
                // One ALTER TABLE per dropped column, since an SQLite ALTER TABLE drops a single
                // column.
                for (const auto& c : s.Columnas) r.push_back("ALTER TABLE " + Id(s.Tabla) + " DROP COLUMN " + Id(c));
                return r;
            }
            case ClaseSentencia::QuitarTabla:
            case ClaseSentencia::QuitarVista: {
                std::vector<std::string> r;
                // For these drops s.Columnas carries the object names; each name gets its own
                // statement, with temp. before a # name.
                const char* que = s.Clase == ClaseSentencia::QuitarVista ? "DROP VIEW " : "DROP TABLE ";
                for (const auto& n : s.Columnas)
                    r.push_back(std::string(que) + (s.SiExiste ? "IF EXISTS " : "") + (EsTemporal(n) ? "temp." : "") +
                                Id(n));
                return r;
            }
            case ClaseSentencia::CrearVista: {
                std::vector<ColumnaEsquema> salida;
                // The view body is written with no outer scope; every output column must have a
                // name, otherwise error 4511 gives its 1-based position.
                std::string cuerpo = Consulta(*s.Consulta, nullptr, salida);
                for (size_t i = 0; i < salida.size(); ++i)
                    if (salida[i].Nombre.empty())
                        throw ErrorTsql(4511, "Create View or Function failed because no column name was specified "
                                              "for column " + std::to_string(i + 1) + ".");
                // SQLite gives a view's computed columns no type: the types SQL
                // Server gives them travel in the view's text, for EsquemaSqlite.
                std::string tipos;
                // Types are joined with '|' in column order, an empty slot for an unknown one:
                // three columns whose second type is unknown give "A||C" for the spellings A and C
                // of the others.
                for (size_t i = 0; i < salida.size(); ++i)
                    tipos += (i ? "|" : "") + (salida[i].Tipo.Conocido() ? salida[i].Tipo.Sql() : std::string());
                return {"CREATE VIEW " + Id(s.Tabla) + " " + EsquemaSqlite::ComentarioTipos(tipos) + " AS " + cuerpo};
            }
            case ClaseSentencia::CrearIndice: return {CrearIndice(s)};
            case ClaseSentencia::QuitarIndice:
                return {std::string("DROP INDEX ") + (s.SiExiste ? "IF EXISTS " : "") + Id(s.Indice)};
            case ClaseSentencia::Vaciar: {
                // Emptying a table also deletes its sqlite_sequence row when it has an identity,
                // so AUTOINCREMENT numbering starts again; the schema (temp. or main.) matches
                // where the table lives.
                std::vector<std::string> r{"DELETE FROM " + Id(s.Tabla)};
                const TablaEsquema* t = Tabla(s.Tabla);
                if (t && t->Identidad())
                    r.push_back(std::string("DELETE FROM ") + (t->Temporal ? "temp." : "main.") +
                                "sqlite_sequence WHERE name = " + Cadena(t->Nombre));
                return r;
            }
            default:
                // Any other kind is handled by the runner, so reaching this is a logic error
                // rather than a T-SQL error.
                throw std::logic_error("EscritorSqlite: a statement for the runner");
        }
    }

    // The condition is written in an empty scope, so column references find no schema column; the
    // SELECT yields 1 when true and 0 when false or unknown.
    std::string CondicionIf(const Expresion& e) {
        Ambito a;
        return "SELECT CASE WHEN " + Cond(e, a) + " THEN 1 ELSE 0 END";
    }

private:
    const ContextoSqlite& c_;
    // One frame per Consulta being written, innermost last; each frame lists the CTE names defined
    // so far in its WITH, with their output columns.
    std::vector<std::vector<std::pair<std::string, std::vector<ColumnaEsquema>>>> ctes_;
    // A FROM that names one of these is a recursive reference and is refused in Fuente.
    std::vector<std::string> definiendo_;  // common table expressions being written

    const TablaEsquema* Tabla(const std::string& nombre) const {
        // With no schema in the context every table is unknown, and callers then write without
        // types.
        return c_.Esquema ? c_.Esquema->Tabla(nombre) : nullptr;
    }

    // The context's date order as text, passed to functions that read dates from text.
    std::string Orden() const { return ValoresSqlite::TextoOrden(c_.Orden); }

    // Turns an error found while writing into an SQL call carrying the same number and message, so
    // it is raised only when SQLite evaluates that expression.
    static std::string Error(const ErrorTsql& e) {
        return "holdara_error(" + std::to_string(e.Nativo) + ", " + Cadena(e.Descripcion) + ")";
    }

    // ---- conversions ----

    std::string Convertir(const Escrito& v, const TipoSql& destino, bool asignacion, int estilo = -1) {
        // A NULL becomes NULL whatever the target.
        if (v.tipo.Clase == ClaseTipo::Nulo) return "NULL";
        // No conversion needed and no style: the value is written as it is, apart from two
        // adjustments below.
        if (!NecesitaConversion(v.tipo, destino, asignacion) && estilo < 0) {
            // A float target from a non-float source still gets a REAL cast, so SQLite carries the
            // value as a double from here on.
            if (destino.Clase == ClaseTipo::Flotante && v.tipo.Clase != ClaseTipo::Flotante)
                return "CAST(" + v.sql + " AS REAL)";
            // A bare column keeps its declared type in the engine's answer (a BIT
            // read as true/false): the unary plus makes it an expression.
            if (v.columna && v.tipo.Clase != destino.Clase) return "+" + v.sql;
            return v.sql;
        }
        // A literal is converted now and written as a literal; a syntax error propagates, any
        // other conversion error becomes a holdara_error call.
        if (EsLiteral(v.nodo)) {
            try {
                return ValoresSqlite::Literal(
                    ValoresSqlite::Convertir(ValorLiteral(*v.nodo), destino, v.tipo, estilo, c_.Orden, asignacion));
            } catch (const ErrorTsql& e) {
                if (e.Nativo == tsql::NativoTsql::Sintaxis) throw;
                return Error(e);
            }
        }
        // Everything else converts at run time: holdara_convertir gets the value, the target and
        // source type spellings (source empty when unknown), the style or NULL, the date order,
        // and 1 for an assignment or 0 otherwise.
        return "holdara_convertir(" + v.sql + ", " + Cadena(destino.Sql()) + ", " +
               Cadena(v.tipo.Conocido() ? v.tipo.Sql() : std::string()) + ", " +
               (estilo >= 0 ? std::to_string(estilo) : std::string("NULL")) + ", " + Cadena(Orden()) + ", " +
               (asignacion ? "1" : "0") + ")";
    }

    // Text, NULL and untyped values pass as they are; anything else is converted to text of length
    // -1, which NecesitaConversion never cuts.
    std::string ComoTexto(const Escrito& v) {
        if (Textual(v.tipo) || v.tipo.Clase == ClaseTipo::Nulo) return v.sql;
        return Convertir(v, TipoSql::Texto(-1), false);
    }

    // A date stays as written; anything else is converted to the given date type, datetime by
    // default.
    std::string ComoFecha(const Escrito& v, const TipoSql& tipo = TipoSql::FechaHora()) {
        if (v.tipo.EsFecha()) return v.sql;
        return Convertir(v, tipo, false);
    }

    // ---- comparisons ----

    struct Comparables {
        // The operands' SQL in input order. When texto is set, callers add COLLATE colacion after
        // the first operand only, which SQLite applies to the whole comparison.
        std::vector<std::string> sql;
        bool texto = false;
        std::string colacion;
    };

    // The operands of one comparison (=, IN, BETWEEN) brought to one type as
    // SQL Server does: a date if any is a date, else the highest number if any
    // is a number, else text under the collation.
    Comparables Preparar(const std::vector<Escrito>& ops, bool orden) {
        // Decided from every operand's type at once, so the order of operands does not change
        // which branch applies.
        Comparables r;
        const TipoSql* fecha = nullptr;
        TipoSql numero;
        bool hayNumero = false;
        for (const auto& o : ops) {
            // Only non-date operands are converted, to the first date operand's type; operands of
            // unknown type are left as written.
            if (o.tipo.EsFecha() && !fecha) fecha = &o.tipo;
            if (o.tipo.EsNumero()) {
                // Numbers rise to the highest of their types through TipoSql::Mayor.
                numero = hayNumero ? TipoSql::Mayor(numero, o.tipo) : o.tipo;
                hayNumero = true;
            }
        }
        if (fecha) {
            TipoSql destino = *fecha;
            for (const auto& o : ops) r.sql.push_back(o.tipo.Conocido() ? ComoFecha(o, destino) : o.sql);
            return r;
        }
        if (hayNumero) {
            TipoSql destino = numero;
            const bool exacto = ExactosSqlite::TipoExacto(numero);
            // When the winning type is exact, text operands are converted to decimal(38,12) rather
            // than to that type's own precision and scale.
            if (exacto) destino = TipoSql::Decimal(38, 12);
            // Exact columns and results keep the text of their numbers: all
            // the operands then compare as such texts under the numeric collation.
            bool textos = false;
            // Comparison as texts is chosen when any operand is an exact column, a literal too
            // long for a double, or an exact-typed computed value; exact literals and other values
            // alone keep comparing as numbers.
            for (const auto& o : ops)
                if (ExactosSqlite::Columna(o.columna) || ExactosSqlite::LiteralLargo(o.nodo) ||
                    (ExactosSqlite::TipoExacto(o.tipo) && !o.columna && !EsLiteral(o.nodo)))
                    textos = true;
            for (const auto& o : ops) {
                // Text operands become the target number; numeric operands keep their SQL.
                std::string x = o.tipo.EsTexto() ? Convertir(o, destino, false) : o.sql;
                // With an exact winner each operand becomes ExactosSqlite's comparable text (text
                // operands under the decimal(38,12) type); with a non-exact winner, such as float,
                // exact operands are cast to REAL instead and compare as doubles.
                if (textos && exacto) x = ExactosSqlite::Comparable(x, o.tipo.EsTexto() ? destino : o.tipo, o.columna,
                                                                    o.tipo.EsTexto() ? nullptr : o.nodo);
                else if (textos && ExactosSqlite::TipoExacto(o.tipo)) x = "CAST(" + x + " AS REAL)";
                r.sql.push_back(x);
            }
            // The numeric collation is attached only in the exact text case; every other numeric
            // comparison has no collation.
            if (textos && exacto) {
                r.texto = true;
                r.colacion = NumeroTextoSqlite::Colacion;
            }
            return r;
        }
        // No date and no number: a text comparison, under the linguistic collation by default.
        r.texto = true;
        r.colacion = kLinguistica;
        // For = , <>, IN and CASE matches, the first operand that is a column declaring one of the
        // own collations lends it; ordering comparisons keep the linguistic one.
        if (!orden)
            for (const auto& o : ops)
                if (ColacionPropia(o.columna)) {
                    r.colacion = o.columna->Colacion;
                    break;
                }
        for (const auto& o : ops) r.sql.push_back(o.sql);
        return r;
    }

    std::string Cond(const Expresion& e, const Ambito& a) {
        ComprobarPila();
        switch (e.Clase) {
            case ClaseExpr::Comparacion: {
                std::vector<Escrito> ops{Expr(*e.Hijos[0], a), Expr(*e.Hijos[1], a)};
                // Only = and <> count as non-ordering, so <, <=, > and >= use the linguistic
                // collation even against a column declaring the plain one.
                Comparables p = Preparar(ops, e.Texto != "=" && e.Texto != "<>");
                if (p.texto) return "(" + p.sql[0] + " COLLATE " + p.colacion + " " + e.Texto + " " + p.sql[1] + ")";
                return "(" + p.sql[0] + " " + e.Texto + " " + p.sql[1] + ")";
            }
            case ClaseExpr::Y: return "(" + Cond(*e.Hijos[0], a) + " AND " + Cond(*e.Hijos[1], a) + ")";
            case ClaseExpr::O: return "(" + Cond(*e.Hijos[0], a) + " OR " + Cond(*e.Hijos[1], a) + ")";
            case ClaseExpr::No: return "(NOT " + Cond(*e.Hijos[0], a) + ")";
            case ClaseExpr::Like: {
                // The value, the pattern and an optional escape all become text, and matching is
                // left to holdara_like; NOT LIKE wraps the call in NOT.
                std::string s = "holdara_like(" + ComoTexto(Expr(*e.Hijos[0], a)) + ", " + ComoTexto(Expr(*e.Hijos[1], a));
                if (e.Hijos.size() > 2) s += ", " + ComoTexto(Expr(*e.Hijos[2], a));
                s += ")";
                return e.Negado ? "(NOT " + s + ")" : "(" + s + ")";
            }
            case ClaseExpr::Entre: {
                std::vector<Escrito> ops{Expr(*e.Hijos[0], a), Expr(*e.Hijos[1], a), Expr(*e.Hijos[2], a)};
                // BETWEEN counts as ordering, so its text comparisons always use the linguistic
                // collation.
                Comparables p = Preparar(ops, true);
                std::string x = p.sql[0] + (p.texto ? " COLLATE " + p.colacion : std::string());
                return "(" + x + (e.Negado ? " NOT" : "") + " BETWEEN " + p.sql[1] + " AND " + p.sql[2] + ")";
            }
            case ClaseExpr::EnLista: {
                std::vector<Escrito> ops;
                // The tested value is the first child and the list follows; all of them are
                // brought to one type together.
                for (const auto& h : e.Hijos) ops.push_back(Expr(*h, a));
                Comparables p = Preparar(ops, false);
                std::string s = "(" + p.sql[0] + (p.texto ? " COLLATE " + p.colacion : std::string()) +
                                (e.Negado ? " NOT IN (" : " IN (");
                for (size_t i = 1; i < p.sql.size(); ++i) s += (i > 1 ? ", " : "") + p.sql[i];
                return s + "))";
            }
            case ClaseExpr::EnConsulta: {
                Escrito x = Expr(*e.Hijos[0], a);
                std::vector<ColumnaEsquema> salida;
                std::string sub = Consulta(*e.Sub, &a, salida);
                Escrito columna;
                // An Escrito typed as the subquery's first output column lets Preparar choose the
                // comparison type and collation; of its result only the left operand's SQL is
                // used, and the subquery is written unchanged.
                columna.tipo = salida.empty() ? TipoSql{} : salida[0].Tipo;
                columna.sql = "";
                Comparables p = Preparar({x, columna}, false);
                return "(" + p.sql[0] + (p.texto ? " COLLATE " + p.colacion : std::string()) +
                       (e.Negado ? " NOT IN (" : " IN (") + sub + "))";
            }
            case ClaseExpr::EsNulo:
                // Neither type nor collation matter to IS NULL, so the operand's SQL is used as
                // written.
                return "(" + Expr(*e.Hijos[0], a).sql + (e.Negado ? " IS NOT NULL)" : " IS NULL)");
            case ClaseExpr::Existe: {
                std::vector<ColumnaEsquema> salida;
                // EXISTS only tests for rows, so the subquery's output columns are not looked at.
                return "(EXISTS (" + Consulta(*e.Sub, &a, salida) + "))";
            }
            default:
                // Any other expression where a condition is expected raises 4145; a bare column in
                // WHERE, for instance, ends here.
                throw ErrorTsql(4145, "An expression of non-boolean type specified in a context where a condition is "
                                      "expected.");
        }
    }

    // ---- expressions ----

    Escrito Expr(const Expresion& e, const Ambito& a) {
        ComprobarPila();
        Escrito r;
        // Results built by Aritmetica and Caso carry no node, so they never count as literals.
        r.nodo = &e;
        switch (e.Clase) {
            case ClaseExpr::Nulo:
                r.sql = "NULL";
                r.tipo = TipoSql::Nulo();
                return r;
            case ClaseExpr::Cadena:
                r.sql = Cadena(e.Texto);
                r.tipo = ReglasTipo::DeCadena(e.Texto, e.Unicode);
                return r;
            case ClaseExpr::Numero:
                // A number beginning with a point gains a zero: .5 is written 0.5.
                r.sql = e.Texto[0] == '.' ? "0" + e.Texto : e.Texto;
                r.tipo = ReglasTipo::DeNumero(e.Texto);
                // SQLite keeps a number as a 64-bit integer or a double: a decimal
                // with more digits than a double gives back is refused, not rounded.
                // A decimal with more digits than a double gives back is the text
                // of the number, as exact columns keep it.
                if (ExactosSqlite::LiteralLargo(&e)) r.sql = ExactosSqlite::TextoLiteral(e.Texto);
                return r;
            case ClaseExpr::FechaVB:
                r.sql = Cadena(e.Texto);
                r.tipo = TipoSql::FechaHora();
                return r;
            case ClaseExpr::Columna: {
                // Each part of a dotted name is quoted on its own (t.c becomes `t`.`c`); the scope
                // supplies the schema column and type, and the type stays unknown when nothing
                // matches.
                for (size_t i = 0; i < e.Partes.size(); ++i) r.sql += (i ? "." : "") + Id(e.Partes[i]);
                r.columna = a.Buscar(e.Partes);
                if (r.columna) r.tipo = r.columna->Tipo;
                return r;
            }
            case ClaseExpr::Estrella: throw ErrorTsql::Sintaxis("*");
            case ClaseExpr::Sistema: {
                // The last identity is written as a constant from the context, typed
                // decimal(38,0); NULL when the context holds none.
                if (e.Texto == "@@IDENTITY") {
                    r.sql = c_.Identidad ? std::to_string(*c_.Identidad) : "NULL";
                    r.tipo = TipoSql::Decimal(38, 0);
                } else {
                    // @@ROWCOUNT and @@TRANCOUNT read their counters; any other system variable
                    // reaching here reads the last error. All are constants taken when the SQL is
                    // written.
                    int64_t v = e.Texto == "@@ROWCOUNT" ? c_.FilasUltima
                                : e.Texto == "@@TRANCOUNT" ? c_.Transacciones
                                                           : c_.UltimoError;
                    r.sql = std::to_string(v);
                    r.tipo = TipoSql::Entero();
                }
                return r;
            }
            case ClaseExpr::Unario: {
                Escrito x = Expr(*e.Hijos[0], a);
                // Unary plus writes nothing: SQL, type and column are kept, but the node becomes
                // the plus, which EsLiteral does not count as a literal.
                if (e.Texto == "+") {
                    x.nodo = &e;
                    return x;
                }
                // Minus or ~ on a text or a date raises 8117.
                if (x.tipo.EsTexto() || x.tipo.EsFecha()) Operando(x.tipo, e.Texto == "-" ? "minus" : "~");
                r.sql = "(" + e.Texto + " " + x.sql + ")";
                // For a minus there are three forms: a long literal becomes the text of its
                // negative, a plain number literal gets a bare sign (-5, not (- 5)), and an
                // exact-typed value is negated by ExactosSqlite; anything else keeps the
                // parenthesised form.
                if (e.Texto == "-" && ExactosSqlite::LiteralLargo(&e)) r.sql = ExactosSqlite::TextoLiteral("-" + e.Hijos[0]->Texto);
                else if (e.Texto == "-" && e.Hijos[0]->Clase == ClaseExpr::Numero) r.sql = "-" + x.sql;
                else if (e.Texto == "-" && ExactosSqlite::TipoExacto(x.tipo)) r.sql = ExactosSqlite::Negativo(x.sql, x.tipo);
                r.tipo = x.tipo;
                return r;
            }
            case ClaseExpr::Binario: return Aritmetica(e, a);
            case ClaseExpr::Caso: return Caso(e, a);
            case ClaseExpr::Funcion: return Funcion(e, a);
            case ClaseExpr::Conversion: {
                Escrito x = Expr(*e.Hijos[0], a);
                int estilo = -1;
                if (e.Hijos.size() > 1) {
                    const Expresion& st = *e.Hijos[1];
                    // The style must be an integer literal, and only its first six characters are
                    // read.
                    if (st.Clase != ClaseExpr::Numero || st.Texto.find_first_of(".eE") != std::string::npos)
                        throw ErrorTsql::NoAdmitido("A CONVERT style that is not a number");
                    estilo = std::stoi(st.Texto.substr(0, 6));
                    // A date-to-text style is tried by formatting a default instant; a style the
                    // formatter refuses raises the invalid-style error with its number in the
                    // message.
                    if (x.tipo.EsFecha() && e.Tipo.EsTexto() && !tsql::FechasTsql::Formatear(tsql::Instante{}, estilo))
                        throw ErrorTsql(tsql::NativoTsql::EstiloInvalido,
                                        std::to_string(estilo) +
                                            " is not a valid style number when converting from datetime to a "
                                            "character string.");
                }
                TipoSql destino = e.Tipo;
                // A text target with no length means 30, so CONVERT(varchar, x) yields
                // varchar(30).
                if (destino.EsTexto() && destino.Longitud == 0) destino.Longitud = 30;
                r.sql = Convertir(x, destino, false, estilo);
                r.tipo = destino;
                return r;
            }
            case ClaseExpr::Subconsulta: {
                std::vector<ColumnaEsquema> salida;
                // Written with the current scope as outer, so the subquery can refer to this
                // query's columns; it is typed as its first output column, unknown if there is
                // none.
                r.sql = "(" + Consulta(*e.Sub, &a, salida) + ")";
                if (!salida.empty()) r.tipo = salida[0].Tipo;
                // SQLite would take the first row of several; SQL Server fails (512).
                if (salida.size() == 1) r.sql = "(SELECT holdara_unico(" + Id(salida[0].Nombre) + ") FROM " + r.sql + ")";
                return r;
            }
            default:
                // Anything else as a value is a syntax error; a comparison reports its operator as
                // the offending token.
                throw ErrorTsql::Sintaxis(e.Clase == ClaseExpr::Comparacion ? e.Texto : std::string("("));
        }
    }

    // res = l op y as a link of an int chain: one holdara_int_cadena call for
    // the whole chain (x is l as an operand when l is no chain of its own).
    // SQLite takes at most 127 arguments in a call: a longer chain goes on in
    // a new call around the full one.
    // An exact chain's operands are (type of x, x) and then (result type, type
    // of y, y) per link: at most 40 links in a call.
    static void Encadenar(Escrito& l, const std::string& x, const std::string& y, char op, Escrito& res,
                          char clase = 'I') {
        // With 100 int links a call has 102 arguments (the operator string and 101 operands); 40
        // exact links give 1 + 2 + 3·40 = 123. Both stay under SQLite's 127.
        const size_t maximo = clase == 'I' ? 100 : 40;
        // l's chain is extended only when it is of the same class, l.sql still equals the call
        // written for it (so nothing has wrapped it) and it is under the maximum; otherwise x
        // starts a new chain whose first operand nests the old call.
        if (!l.cadena.empty() && l.claseCadena == clase && l.sql == l.sqlCadena && l.cadena.size() < maximo) {
            res.cadena = std::move(l.cadena);
            res.eslabones = std::move(l.eslabones);
        } else {
            res.eslabones.push_back(x);
        }
        // a + b gives holdara_int_cadena('+', a, b); a following - c reuses that chain to give
        // holdara_int_cadena('+-', a, b, c) rather than nesting a second call.
        res.cadena += op;
        res.eslabones.push_back(y);
        res.claseCadena = clase;
        // The whole call is rewritten each time from the operator string and every operand, and
        // sqlCadena records it so the next link can check nothing has changed it.
        res.sql = std::string(clase == 'I' ? "holdara_int_cadena('" : "holdara_exacto_cadena('") + res.cadena + "'";
        for (const auto& eslabon : res.eslabones) res.sql += ", " + eslabon;
        res.sql += ")";
        res.sqlCadena = res.sql;
    }

    // Both operands are written before the operator is examined, so errors inside either operand
    // surface first.
    Escrito Aritmetica(const Expresion& e, const Ambito& a) {
        Escrito l = Expr(*e.Hijos[0], a), r = Expr(*e.Hijos[1], a);
        const char op = e.Texto[0];
        Escrito res;
        res.nodo = nullptr;
        const TipoSql &tl = l.tipo, &tr = r.tipo;
        auto nulo = [](const TipoSql& t) { return t.Clase == ClaseTipo::Nulo; };
        // NULL op NULL is NULL, typed int.
        if (nulo(tl) && nulo(tr)) {
            res.sql = "NULL";
            res.tipo = TipoSql::Entero();
            return res;
        }
        // + between texts, or a text and NULL, is concatenation with ||; ReglasTipo gives the
        // result's type and length.
        if (op == '+' && (tl.EsTexto() || nulo(tl)) && (tr.EsTexto() || nulo(tr))) {
            res.sql = "(" + l.sql + " || " + r.sql + ")";
            res.tipo = ReglasTipo::Aritmetica('+', tl, tr);
            return res;
        }
        // Bitwise operators refuse texts and dates. Int results narrower than bigint join an int
        // chain; other results write & and | directly and ^ through holdara_xor, since SQLite has
        // no XOR operator.
        if (op == '&' || op == '|' || op == '^') {
            if (tl.EsTexto() || tl.EsFecha()) Operando(tl, "bitwise");
            if (tr.EsTexto() || tr.EsFecha()) Operando(tr, "bitwise");
            res.tipo = TipoSql::Mayor(tl, tr);
            if (res.tipo.Clase == ClaseTipo::Entero && res.tipo.Nombre != "bigint" && !nulo(tl) && !nulo(tr)) {
                Encadenar(l, l.sql, r.sql, op, res);
                return res;
            }
            if (op == '^') res.sql = "holdara_xor(" + l.sql + ", " + r.sql + ")";
            else res.sql = "(" + l.sql + " " + op + " " + r.sql + ")";
            return res;
        }
        // Known types end above this point only for NULLs, texts and bitwise operators; a type
        // unknown at write time sends the operator and both values to holdara_operar, which
        // decides when it runs.
        if ((!tl.Conocido() && !nulo(tl)) || (!tr.Conocido() && !nulo(tr))) {
            // Types known only at run time: text + text joins, numbers compute.
            res.sql = "holdara_operar('" + std::string(1, op) + "', " + l.sql + ", " + r.sql + ")";
            return res;
        }
        // Indexed by the operator: + 0, - 1, * 2, / 3, anything else 4; the name goes into 8117
        // messages.
        static const char* nombres[] = {"add", "subtract", "multiply", "divide", "modulo"};
        const char* nombre = nombres[op == '+' ? 0 : op == '-' ? 1 : op == '*' ? 2 : op == '/' ? 3 : 4];
        // Only + and - take a date; any other operator on a date raises 8117 naming the date's
        // type.
        if (tl.EsFecha() || tr.EsFecha()) {
            if (op != '+' && op != '-') Operando(tl.EsFecha() ? tl : tr, nombre);
            // date ± n days; a date minus a date is the difference as a date from 1900-01-01.
            auto dias = [&](const Escrito& x) {
                if (x.tipo.EsNumero()) return x.sql;
                Escrito f = x;
                f.sql = ComoFecha(x);
                f.tipo = TipoSql::FechaHora();
                f.nodo = nullptr;
                return Convertir(f, TipoSql::Flotante(), false);
            };
            // For +, the date may be on either side: the date side is the base and the other side
            // is its day count.
            if (op == '+') {
                const Escrito& f = tl.EsFecha() ? l : r;
                const Escrito& n = tl.EsFecha() ? r : l;
                res.sql = "holdara_fecha_mas(" + f.sql + ", " + dias(n) + ")";
            } else {
                // For -, the left side is read as a date and the right side's day count is
                // negated.
                res.sql = "holdara_fecha_mas(" + ComoFecha(l) + ", -(" + dias(r) + "))";
            }
            res.tipo = TipoSql::FechaHora();
            return res;
        }
        // Two texts under -, *, / or % raise 8117; + between texts has been taken as concatenation
        // above.
        if (tl.EsTexto() && tr.EsTexto()) Operando(tl, nombre);
        TipoSql t = ReglasTipo::Aritmetica(op, tl, tr);
        // A text operand is converted to the other operand's type, a decimal widened to
        // decimal(38,12); any other operand is used as written.
        auto numero = [&](const Escrito& x, const Escrito& otro) {
            if (!x.tipo.EsTexto()) return x.sql;
            TipoSql destino = otro.tipo;
            if (destino.Clase == ClaseTipo::Decimal) destino = TipoSql::Decimal(38, std::min(12, 38));
            return Convertir(x, destino, false);
        };
        std::string x = numero(l, r), y = numero(r, l);
        bool enteros = t.Clase == ClaseTipo::Entero;
        bool exacto = t.Clase == ClaseTipo::Decimal || t.Clase == ClaseTipo::Moneda;
        // Exact results: the left entry carries the left type and value, and each link the result
        // type, the right type and the value, so holdara_exacto_cadena sees every type it needs
        // for each step.
        if (exacto) {
            // Decimals and money never pass through a double on their way: the
            // function works the result out exactly and gives it the type's scale.
            res.tipo = t;
            // All five operators take the exact chain; the holdara_exacto call below is written
            // only for an operator outside these.
            if (op == '+' || op == '-' || op == '*' || op == '/' || op == '%') {
                Encadenar(l, Cadena(l.tipo.Sql()) + ", " + x, Cadena(t.Sql()) + ", " + Cadena(r.tipo.Sql()) + ", " + y,
                          op, res, 'E');
                return res;
            }
            res.sql = "holdara_exacto('" + std::string(1, op) + "', " + x + ", " + y + ", " + Cadena(t.Sql()) + ", " +
                      Cadena(l.tipo.Sql()) + ", " + Cadena(r.tipo.Sql()) + ")";
            return res;
        }
        // Floats and other non-exact types reach this switch; integer results narrower than bigint
        // chain for + - *.
        switch (op) {
            case '+':
            case '-':
            case '*':
                if (enteros && t.Nombre != "bigint") {
                    // An int result that leaves int's range is SQL Server's overflow,
                    // not a bigint: the function checks every link as it goes.
                    Encadenar(l, x, y, op, res);
                    break;
                }
                // bigint and float results use SQLite's own operator directly.
                res.sql = "(" + x + " " + op + " " + y + ")";
                break;
            case '/':
                // Integer division stays integral in SQLite, 7/2 giving 3; any other type casts
                // the left side to REAL first. The divisor passes through holdara_no_cero in both
                // cases.
                if (enteros) res.sql = "(" + x + " / holdara_no_cero(" + y + "))";
                else res.sql = "(CAST(" + x + " AS REAL) / holdara_no_cero(" + y + "))";
                break;
            default:
                // % stays SQLite's operator for integers; for other types holdara_operar computes
                // it at run time.
                if (enteros) res.sql = "(" + x + " % holdara_no_cero(" + y + "))";
                else res.sql = "holdara_operar('%', " + x + ", " + y + ")";
                break;
        }
        res.tipo = t;
        return res;
    }

    Escrito Caso(const Expresion& e, const Ambito& a) {
        size_t k = 0;
        std::optional<Escrito> operando;
        // With an operand the children are the operand, then WHEN/THEN pairs, then the ELSE when
        // TieneOtro is set; without one, the pairs start at child 0.
        if (e.TieneOperando) operando = Expr(*e.Hijos[k++], a);
        size_t finPares = e.Hijos.size() - (e.TieneOtro ? 1 : 0);
        std::vector<std::string> condiciones;
        std::vector<Escrito> valores;
        for (; k + 1 < finPares + 1 && k < finPares; k += 2) {
            if (operando) {
                Escrito cuando = Expr(*e.Hijos[k], a);
                // Each WHEN value is matched against the operand by Preparar's equality rules, so
                // the operand's SQL is repeated once per WHEN.
                Comparables p = Preparar({*operando, cuando}, false);
                condiciones.push_back("(" + p.sql[0] + (p.texto ? " COLLATE " + p.colacion : std::string()) + " = " +
                                      p.sql[1] + ")");
            } else {
                condiciones.push_back(Cond(*e.Hijos[k], a));
            }
            valores.push_back(Expr(*e.Hijos[k + 1], a));
        }
        // The ELSE value is the last child and is kept last in valores.
        if (e.TieneOtro) valores.push_back(Expr(*e.Hijos.back(), a));
        std::vector<TipoSql> tipos;
        for (const auto& v : valores) tipos.push_back(v.tipo);
        // The result type is the common type of every branch value, ELSE included.
        TipoSql t = ReglasTipo::Comun(tipos);
        // A value of the common type's class, or any number when the common type is numeric, keeps
        // its SQL; others convert, text with length -1 so no branch is cut.
        auto valor = [&](const Escrito& v) {
            if (!t.Conocido() || v.tipo.Clase == t.Clase || (t.EsNumero() && v.tipo.EsNumero())) return v.sql;
            TipoSql destino = t;
            if (destino.EsTexto()) destino.Longitud = -1;
            return Convertir(v, destino, false);
        };
        Escrito r;
        r.sql = "CASE";
        for (size_t i = 0; i < condiciones.size(); ++i) r.sql += " WHEN " + condiciones[i] + " THEN " + valor(valores[i]);
        if (e.TieneOtro) r.sql += " ELSE " + valor(valores.back());
        r.sql += " END";
        r.tipo = t;
        return r;
    }

    // The message names the function in lower case and gives only the minimum: LEFT(x) says "The
    // left function requires 2 argument(s)."
    void Aridad(const Expresion& e, size_t minimo, size_t maximo) {
        if (e.Hijos.size() < minimo || e.Hijos.size() > maximo) {
            std::string n = e.Texto;
            for (auto& ch : n) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
            throw ErrorTsql(tsql::NativoTsql::ArgumentosFuncion,
                            "The " + n + " function requires " + std::to_string(minimo) + " argument(s).");
        }
    }

    Escrito Funcion(const Expresion& e, const Ambito& a) {
        const std::string& n = e.Texto;
        Escrito r;
        std::vector<Escrito> args;
        // Every argument is written before the name is matched, so an argument's own errors come
        // before arity or unknown-function errors.
        for (const auto& h : e.Hijos) args.push_back(Expr(*h, a));
        auto tipos = [&] {
            std::vector<TipoSql> t;
            for (const auto& x : args) t.push_back(x.tipo);
            return t;
        };
        auto uno = [&](size_t i) { return args[i].sql; };
        // Sets the SQL and takes the result type from ReglasTipo::Funcion over the argument types.
        auto listo = [&](std::string sql) {
            r.sql = std::move(sql);
            r.tipo = ReglasTipo::Funcion(n, tipos());
            return r;
        };
        if (n == "COUNT" || n == "COUNT_BIG") {
            // COUNT(*) is count(*). COUNT_BIG is typed the same way as COUNT here.
            if (e.Todo) {
                r.sql = "count(*)";
            } else {
                Aridad(e, 1, 1);
                std::string x = uno(0);
                // COUNT(DISTINCT text) adds the linguistic collation unless the column declares an
                // own one, so values that collation finds equal count once.
                if (e.Distinto && Textual(args[0].tipo) && !ColacionPropia(args[0].columna)) x += " COLLATE " + kLinguistica;
                r.sql = std::string("count(") + (e.Distinto ? "DISTINCT " : "") + x + ")";
            }
            r.tipo = TipoSql::Entero();
            return r;
        }
        // Only COUNT takes *; any other function with * is a syntax error.
        if (e.Todo) throw ErrorTsql::Sintaxis("*");
        std::string distinto = e.Distinto ? "DISTINCT " : "";
        if (n == "SUM" || n == "AVG") {
            Aridad(e, 1, 1);
            const TipoSql& t = args[0].tipo;
            if (t.EsTexto() || t.EsFecha()) Operando(t, n == "SUM" ? "sum" : "avg");
            // SUM and AVG refuse texts and dates with 8117; the result type comes from ReglasTipo
            // before the SQL is chosen.
            r.tipo = ReglasTipo::Funcion(n, tipos());
            // Sums of decimals and money are kept exact until the result's type cuts them.
            const bool exacto = r.tipo.Clase == ClaseTipo::Decimal || r.tipo.Clase == ClaseTipo::Moneda;
            // Each value as its column shows it (a double's binary tail cut at the scale).
            std::string valor = exacto ? "holdara_exacto_ajustar(" + uno(0) + ", " + Cadena(t.Sql()) + ")" : uno(0);
            // For exact types each value is first brought to its own type by
            // holdara_exacto_ajustar, then summed by holdara_suma_exacta.
            std::string suma = "holdara_suma_exacta(" + distinto + valor + ")";
            // SUM of an integer type narrower than bigint is checked by holdara_int; an exact SUM
            // is the exact sum adjusted to the result type.
            if (n == "SUM") {
                r.sql = "sum(" + distinto + uno(0) + ")";
                if (r.tipo.Clase == ClaseTipo::Entero && r.tipo.Nombre != "bigint") r.sql = "holdara_int(" + r.sql + ")";
                if (exacto) r.sql = "holdara_exacto_ajustar(" + suma + ", " + Cadena(r.tipo.Sql()) + ")";
            } else if (t.Clase == ClaseTipo::Entero || t.Clase == ClaseTipo::Bit) {
                // AVG over integers or bits divides an integer sum by an integer count, so the
                // average of 1 and 2 is 1, as in SQL Server.
                r.sql = "(sum(" + distinto + uno(0) + ") / count(" + distinto + uno(0) + "))";
            } else if (exacto) {
                // An exact AVG divides the exact sum by the count through holdara_exacto, with the
                // count typed int.
                r.sql = "holdara_exacto('/', " + suma + ", count(" + distinto + valor + "), " + Cadena(r.tipo.Sql()) +
                        ", " + Cadena(r.tipo.Sql()) + ", 'int')";
            } else {
                r.sql = "avg(" + distinto + uno(0) + ")";
            }
            return r;
        }
        if (n == "MIN" || n == "MAX") {
            Aridad(e, 1, 1);
            std::string x = uno(0);
            // Text MIN and MAX take the linguistic collation unless the column declares it
            // already.
            if (Textual(args[0].tipo) && !OrdenPropio(args[0].columna)) x += " COLLATE " + kLinguistica;
            // A decimal or money expression may give doubles and texts of
            // numbers side by side, which SQLite would rank apart: compared as
            // the texts of their numbers under the numeric collation.
            else if (ExactosSqlite::TipoExacto(args[0].tipo) && !ExactosSqlite::Columna(args[0].columna))
                x = ExactosSqlite::Comparable(x, args[0].tipo, args[0].columna, e.Hijos[0].get()) + " COLLATE " +
                    NumeroTextoSqlite::Colacion;
            return listo((n == "MIN" ? "min(" : "max(") + x + ")");
        }
        if (e.Distinto) throw ErrorTsql::Sintaxis("DISTINCT");
        if (n == "LEN") {
            Aridad(e, 1, 1);
            // Trailing blanks are dropped before counting characters, so LEN('ab  ') is 2.
            return listo("length(rtrim(" + ComoTexto(args[0]) + "))");
        }
        if (n == "DATALENGTH") {
            Aridad(e, 1, 1);
            const TipoSql& t = args[0].tipo;
            // Fixed-size types give their byte count, NULL staying NULL; Unicode text counts two
            // bytes per character; anything else is SQLite's length().
            const int bytes = ReglasTipo::BytesFijos(t);
            if (bytes) return listo("(CASE WHEN " + uno(0) + " IS NULL THEN NULL ELSE " + std::to_string(bytes) + " END)");
            if (t.Unicode) return listo("(2 * length(" + uno(0) + "))");
            return listo("length(" + uno(0) + ")");
        }
        if (n == "LTRIM" || n == "RTRIM" || n == "TRIM") {
            Aridad(e, 1, 1);
            // SQLite's ltrim, rtrim and trim with one argument strip spaces; the argument is read
            // as text first.
            std::string f = n == "LTRIM" ? "ltrim(" : n == "RTRIM" ? "rtrim(" : "trim(";
            return listo(f + ComoTexto(args[0]) + ")");
        }
        if (n == "UPPER" || n == "LOWER") {
            Aridad(e, 1, 1);
            return listo((n == "UPPER" ? "holdara_upper(" : "holdara_lower(") + ComoTexto(args[0]) + ")");
        }
        if (n == "SUBSTRING") {
            Aridad(e, 3, 3);
            return listo("holdara_substring(" + ComoTexto(args[0]) + ", " + uno(1) + ", " + uno(2) + ")");
        }
        if (n == "LEFT" || n == "RIGHT") {
            Aridad(e, 2, 2);
            return listo((n == "LEFT" ? "holdara_left(" : "holdara_right(") + ComoTexto(args[0]) + ", " + uno(1) + ")");
        }
        if (n == "REPLICATE") {
            Aridad(e, 2, 2);
            return listo("holdara_replicate(" + ComoTexto(args[0]) + ", " + uno(1) + ")");
        }
        if (n == "SPACE") {
            Aridad(e, 1, 1);
            return listo("holdara_space(" + uno(0) + ")");
        }
        if (n == "STR") {
            Aridad(e, 1, 3);
            // Only a text literal is converted to float here; other arguments are passed as they
            // are.
            if (args[0].tipo.EsTexto() && EsLiteral(args[0].nodo)) {
                // STR takes a float: a text argument is converted first.
                args[0].sql = Convertir(args[0], TipoSql::Flotante(), false);
            }
            // Length defaults to 10 and decimals to 0 when they are omitted.
            return listo("holdara_str(" + uno(0) + ", " + (args.size() > 1 ? uno(1) : "10") + ", " +
                         (args.size() > 2 ? uno(2) : "0") + ")");
        }
        if (n == "REPLACE") {
            Aridad(e, 3, 3);
            return listo("holdara_replace(" + ComoTexto(args[0]) + ", " + ComoTexto(args[1]) + ", " + ComoTexto(args[2]) + ")");
        }
        if (n == "CHARINDEX") {
            Aridad(e, 2, 3);
            return listo("holdara_charindex(" + ComoTexto(args[0]) + ", " + ComoTexto(args[1]) +
                         (args.size() > 2 ? ", " + uno(2) : std::string()) + ")");
        }
        if (n == "CONCAT") {
            // Fewer than two arguments reports that the minimum is 2.
            if (args.size() < 2) Aridad(e, 2, 254);
            std::string s = "(";
            // Each argument becomes text with NULL read as '', so a NULL argument adds nothing;
            // the result is typed text of length -1.
            for (size_t i = 0; i < args.size(); ++i) s += (i ? " || " : "") + std::string("ifnull(") + ComoTexto(args[i]) + ", '')";
            r.sql = s + ")";
            r.tipo = TipoSql::Texto(-1);
            return r;
        }
        if (n == "IIF") {
            Aridad(e, 3, 3);
            std::vector<TipoSql> t{args[1].tipo, args[2].tipo};
            TipoSql comun = ReglasTipo::Comun(t);
            // Both branches are brought to their common type under the same rules as CASE, and the
            // first child is written again as a condition.
            auto valor = [&](const Escrito& v) {
                if (!comun.Conocido() || v.tipo.Clase == comun.Clase || (comun.EsNumero() && v.tipo.EsNumero())) return v.sql;
                return Convertir(v, comun, false);
            };
            r.sql = "CASE WHEN " + Cond(*e.Hijos[0], a) + " THEN " + valor(args[1]) + " ELSE " + valor(args[2]) + " END";
            r.tipo = comun;
            return r;
        }
        if (n == "ISNULL") {
            Aridad(e, 2, 2);
            const TipoSql& t = args[0].tipo;
            std::string otro = args[1].sql;
            // The replacement takes the first argument's type when both types are known and their
            // classes differ or the first is text: with c varchar(3), ISNULL(c, 'abcdef') converts
            // the literal to varchar(3).
            if (t.Conocido() && args[1].tipo.Conocido() && (t.Clase != args[1].tipo.Clase || t.EsTexto()))
                otro = Convertir(args[1], t, false);
            return listo("ifnull(" + uno(0) + ", " + otro + ")");
        }
        if (n == "COALESCE") {
            if (args.size() < 2) Aridad(e, 2, 254);
            TipoSql t = ReglasTipo::Comun(tipos());
            std::string s = "coalesce(";
            for (size_t i = 0; i < args.size(); ++i) {
                std::string x = args[i].sql;
                // Each argument of a known type that differs in class from the common type
                // converts to it, unless both are numbers.
                if (t.Conocido() && args[i].tipo.Conocido() && args[i].tipo.Clase != t.Clase &&
                    !(t.EsNumero() && args[i].tipo.EsNumero()))
                    x = Convertir(args[i], t, false);
                s += (i ? ", " : "") + x;
            }
            r.sql = s + ")";
            r.tipo = t;
            return r;
        }
        if (n == "NULLIF") {
            Aridad(e, 2, 2);
            // NULLIF compares under Preparar's equality rules, with the collation put after the
            // first argument.
            Comparables p = Preparar(args, false);
            return listo("nullif(" + p.sql[0] + (p.texto ? " COLLATE " + p.colacion : std::string()) + ", " + p.sql[1] + ")");
        }
        // Text arguments become float, dates raise 8117 naming the function, other values pass as
        // written.
        auto numerico = [&](size_t i) {
            if (args[i].tipo.EsTexto()) return Convertir(args[i], TipoSql::Flotante(), false);
            if (args[i].tipo.EsFecha()) Operando(args[i].tipo, n.c_str());
            return args[i].sql;
        };
        // Decimals and money keep every digit through these too.
        const bool exacto = !args.empty() && ExactosSqlite::TipoExacto(args[0].tipo);
        // These exact forms are tried before the generic ABS, ROUND, FLOOR, CEILING, SIGN and
        // POWER below, and only when the first argument's type is exact.
        if (exacto && (n == "ABS" || n == "FLOOR" || n == "CEILING" || n == "SIGN")) {
            Aridad(e, 1, 1);
            r.tipo = ReglasTipo::Funcion(n, tipos());
            r.sql = "holdara_exacto_funcion('" + n + "', " + uno(0) + ", " + Cadena(args[0].tipo.Sql()) + ", " +
                    Cadena(r.tipo.Sql()) + ")";
            return r;
        }
        if (exacto && n == "ROUND") {
            Aridad(e, 2, 3);
            r.tipo = ReglasTipo::Funcion(n, tipos());
            // ROUND's third argument defaults to 0, and both the argument's type and the result
            // type are passed to the function.
            r.sql = "holdara_redondear_exacto(" + uno(0) + ", " + uno(1) + ", " + (args.size() > 2 ? uno(2) : "0") +
                    ", " + Cadena(args[0].tipo.Sql()) + ", " + Cadena(r.tipo.Sql()) + ")";
            return r;
        }
        if (exacto && n == "POWER") {
            Aridad(e, 2, 2);
            r.tipo = ReglasTipo::Funcion(n, tipos());
            r.sql = "holdara_potencia_exacta(" + uno(0) + ", " + numerico(1) + ", " + Cadena(args[0].tipo.Sql()) +
                    ", " + Cadena(r.tipo.Sql()) + ")";
            return r;
        }
        if (n == "ABS") {
            Aridad(e, 1, 1);
            return listo("abs(" + numerico(0) + ")");
        }
        if (n == "ROUND") {
            Aridad(e, 2, 3);
            return listo("holdara_round(" + numerico(0) + ", " + uno(1) + (args.size() > 2 ? ", " + uno(2) : std::string(", 0")) + ")");
        }
        if (n == "FLOOR" || n == "CEILING") {
            Aridad(e, 1, 1);
            return listo((n == "FLOOR" ? "holdara_floor(" : "holdara_ceiling(") + numerico(0) + ")");
        }
        if (n == "SIGN") {
            Aridad(e, 1, 1);
            return listo("holdara_sign(" + numerico(0) + ")");
        }
        if (n == "POWER") {
            Aridad(e, 2, 2);
            r.tipo = ReglasTipo::Funcion(n, tipos());
            std::string p = "holdara_power(" + numerico(0) + ", " + numerico(1) + ")";
            // An integer result is cast back to INTEGER; a decimal result is rounded to the
            // result's scale; anything else keeps the double.
            if (r.tipo.Clase == ClaseTipo::Entero) r.sql = "CAST(" + p + " AS INTEGER)";
            else if (r.tipo.Clase == ClaseTipo::Decimal) r.sql = "round(" + p + ", " + std::to_string(r.tipo.Escala) + ")";
            else r.sql = p;
            return r;
        }
        if (n == "SQRT" || n == "SQUARE") {
            Aridad(e, 1, 1);
            std::string x = numerico(0);
            return listo((n == "SQRT" ? "holdara_sqrt(" : "holdara_square(") + x + ")");
        }
        if (n == "GETDATE" || n == "SYSDATETIME") {
            Aridad(e, 0, 0);
            r.sql = "holdara_ahora()";
            r.tipo = TipoSql::FechaHora();
            return r;
        }
        // Written from the context as a constant, like @@IDENTITY.
        if (n == "SCOPE_IDENTITY") {
            Aridad(e, 0, 0);
            r.sql = c_.Identidad ? std::to_string(*c_.Identidad) : "NULL";
            r.tipo = TipoSql::Decimal(38, 0);
            return r;
        }
        if (n == "DATEADD") {
            Aridad(e, 2, 2);
            // The date part comes from e.Parte, not from an argument; the result keeps a date
            // argument's own type, else datetime.
            r.tipo = args[1].tipo.EsFecha() ? args[1].tipo : TipoSql::FechaHora();
            // A text amount is converted to int.
            std::string cantidad = args[0].tipo.EsTexto() ? Convertir(args[0], TipoSql::Entero(), false) : uno(0);
            r.sql = "holdara_dateadd('" + e.Parte + "', " + cantidad + ", " + ComoFecha(args[1]) + ")";
            return r;
        }
        if (n == "DATEDIFF") {
            Aridad(e, 2, 2);
            return listo("holdara_datediff('" + e.Parte + "', " + ComoFecha(args[0]) + ", " + ComoFecha(args[1]) + ")");
        }
        // DATEPART passes the context's first day of the week, which week-based parts depend on.
        if (n == "DATEPART") {
            Aridad(e, 1, 1);
            return listo("holdara_datepart('" + e.Parte + "', " + ComoFecha(args[0]) + ", " +
                         std::to_string(c_.PrimerDia) + ")");
        }
        if (n == "YEAR" || n == "MONTH" || n == "DAY") {
            Aridad(e, 1, 1);
            std::string parte = n == "YEAR" ? "year" : n == "MONTH" ? "month" : "day";
            // Year, month and day do not depend on the first day of the week, so a fixed 1 is
            // passed.
            return listo("holdara_datepart('" + parte + "', " + ComoFecha(args[0]) + ", 1)");
        }
        if (n == "ISDATE") {
            Aridad(e, 1, 1);
            return listo("holdara_esfecha(" + ComoTexto(args[0]) + ", " + Cadena(Orden()) + ")");
        }
        // Functions found in FuncionesTexto's table are written as holdara_<name>; bit i of its
        // enteros mask marks argument i as an integer.
        if (const auto* f = tsql::FuncionesTexto::Buscar(n)) {
            Aridad(e, f->minimo, f->maximo);
            std::string s = "holdara_" + std::string(f->nombre) + "(";
            for (size_t i = 0; i < args.size(); ++i) {
                // Integer arguments convert from text to int; all other arguments become text. A
                // mask of 2 makes only the second argument an integer.
                std::string x = !(f->enteros & (1u << i)) ? ComoTexto(args[i])
                                : args[i].tipo.EsTexto() ? Convertir(args[i], TipoSql::Entero(), false)
                                                         : uno(i);
                s += (i ? ", " : "") + x;
            }
            return listo(s + ")");
        }
        if (FuncionDelServidor(n)) throw ErrorTsql::NoAdmitido("The function " + n);
        // A name in neither set raises the unknown built-in function error, quoting the name as
        // written.
        throw ErrorTsql(tsql::NativoTsql::FuncionDesconocida, "'" + n + "' is not a recognized built-in function name.");
    }

    // ---- queries ----

    std::string Limite(const tsql::Seleccion* s, const tsql::Consulta& q, const Ambito& a) {
        std::string limite, desplazar;
        if (s && s->Top) {
            if (s->TopPorcentaje) {
                const Expresion& n = *s->Top;
                // TOP n PERCENT is accepted only as a number literal of 100 or more, which keeps
                // every row and adds no LIMIT.
                bool todo = n.Clase == ClaseExpr::Numero && std::strtod(n.Texto.c_str(), nullptr) >= 100;
                if (!todo) throw ErrorTsql::NoAdmitido("TOP n PERCENT below 100");
            } else {
                limite = Expr(*s->Top, a).sql;
            }
        }
        // A FETCH count is read only with an OFFSET, and then replaces TOP's limit.
        if (q.Desplazar) {
            desplazar = Expr(*q.Desplazar, a).sql;
            if (q.Tomar) limite = Expr(*q.Tomar, a).sql;
        }
        if (limite.empty() && desplazar.empty()) return {};
        // SQLite needs a LIMIT before OFFSET: -1 means no limit, so OFFSET 5 ROWS alone gives
        // LIMIT -1 OFFSET 5.
        return " LIMIT " + (limite.empty() ? std::string("-1") : limite) +
               (desplazar.empty() ? std::string() : " OFFSET " + desplazar);
    }

    const std::vector<ColumnaEsquema>* Cte(const std::string& nombre) const {
        // Innermost frames first, names compared without case, so an inner CTE hides an outer one
        // of the same name.
        for (auto it = ctes_.rbegin(); it != ctes_.rend(); ++it)
            for (const auto& [n, cols] : *it)
                if (textosql::IgualesSinCaso(n, nombre)) return &cols;
        return nullptr;
    }

    // A whole query. `salida` receives its output columns.
    std::string Consulta(const tsql::Consulta& q, const Ambito* exterior, std::vector<ColumnaEsquema>& salida,
                         bool expandir = false) {
        std::string sql;
        // A new frame for this query; the Cerrar guard pops it on every exit, a thrown error
        // included, so ctes_ stays balanced.
        ctes_.emplace_back();
        struct Cerrar {
            std::vector<std::vector<std::pair<std::string, std::vector<ColumnaEsquema>>>>& p;
            ~Cerrar() { p.pop_back(); }
        } cerrar{ctes_};
        if (!q.Ctes.empty()) {
            sql = "WITH ";
            for (size_t i = 0; i < q.Ctes.size(); ++i) {
                const tsql::Cte& c = q.Ctes[i];
                std::vector<ColumnaEsquema> cols;
                // SQL Server stops a recursion after 100 levels; SQLite would not.
                definiendo_.push_back(c.Nombre);
                std::string cuerpo;
                try {
                    cuerpo = Consulta(*c.Cuerpo, exterior, cols);
                } catch (...) {
                    definiendo_.pop_back();
                    throw;
                }
                definiendo_.pop_back();
                // A column list renames the body's output columns in order, and its count must
                // match the body's (8158).
                if (!c.Columnas.empty()) {
                    if (c.Columnas.size() != cols.size())
                        throw ErrorTsql(8158, "'" + c.Nombre + "' has more columns than were specified in the column list.");
                    for (size_t k = 0; k < cols.size(); ++k) cols[k].Nombre = c.Columnas[k];
                }
                sql += (i ? ", " : "") + Id(c.Nombre);
                if (!c.Columnas.empty()) {
                    sql += "(";
                    for (size_t k = 0; k < c.Columnas.size(); ++k) sql += (k ? ", " : "") + Id(c.Columnas[k]);
                    sql += ")";
                }
                sql += " AS (" + cuerpo + ")";
                // A CTE is registered only after its body is written, so later CTEs of the same
                // WITH can name it but its own body cannot.
                ctes_.back().emplace_back(c.Nombre, std::move(cols));
            }
            sql += " ";
        }
        // A compound has several parts; any operator other than UNION ALL removes duplicates, so
        // every branch then writes its output with collations.
        const bool compuesto = q.Partes.size() > 1;
        bool distinto = false;
        for (const auto& op : q.Operadores)
            if (op != "UNION ALL") distinto = true;
        std::vector<std::vector<ColumnaEsquema>> salidas;
        // `exactas`: the compound's column types, when its decimal and money
        // columns are written as the texts of their numbers.
        auto partes = [&](const std::vector<TipoSql>* exactas) {
            // Writes every part joined by its operator and refills salidas; it runs a second time,
            // with the compound's common types, when exact columns must be rewritten.
            std::string texto_partes;
            salidas.clear();
            for (size_t i = 0; i < q.Partes.size(); ++i) {
                const auto& parte = q.Partes[i];
                std::vector<ColumnaEsquema> s;
                std::string texto;
                if (parte.Sel) {
                    // A lone SELECT receives the query itself, so its ORDER BY and limit go into
                    // its own text.
                    if (!compuesto) {
                        // DISTINCT compares texts under the collation: SQLite gives an
                        // expression (LEFT(c, 1)) none of its own, so the output says it.
                        texto = Seleccion(*parte.Sel, exterior, parte.Sel->Distinto, s, &q, expandir);
                    } else {
                        // A compound branch gets no query: ORDER BY and OFFSET follow the whole
                        // compound. A branch with TOP is wrapped in SELECT * FROM (...) so its
                        // LIMIT stays inside it.
                        texto = Seleccion(*parte.Sel, exterior, distinto || parte.Sel->Distinto, s, nullptr, expandir,
                                          exactas);
                        if (parte.Sel->Top) texto = "SELECT * FROM (" + texto + ")";
                    }
                } else {
                    // A parenthesised part is written as a query of its own and wrapped; standing
                    // alone, it receives the outer ORDER BY and limit with its output columns as
                    // scope.
                    std::string sub = Consulta(*parte.Parentesis, exterior, s, expandir);
                    texto = "SELECT * FROM (" + sub + ")";
                    if (!compuesto) {
                        Ambito a(exterior);
                        a.Salida = s;
                        texto += OrdenarPor(q, a, s) + Limite(nullptr, q, a);
                    }
                }
                // Part i is preceded by operator i - 1, so n parts use n - 1 operators.
                if (i > 0) texto_partes += " " + q.Operadores[i - 1] + " ";
                texto_partes += texto;
                salidas.push_back(std::move(s));
            }
            return texto_partes;
        };
        std::string cuerpo = partes(nullptr);
        std::vector<TipoSql> comunes;
        if (compuesto) {
            // The common type per output column across branches; a branch with fewer columns is
            // left out for that column.
            for (size_t c = 0; c < salidas.front().size(); ++c) {
                std::vector<TipoSql> t;
                for (const auto& s : salidas)
                    if (c < s.size()) t.push_back(s[c].Tipo);
                comunes.push_back(ReglasTipo::Comun(t));
            }
            // The ORDER BY of a compound can only name its columns, and SQLite
            // would order their doubles and texts apart, and take 0.5 and
            // '0.5000' for two rows of a UNION, EXCEPT or INTERSECT: a decimal
            // or money column is written in every branch as the text of its
            // number under the numeric collation, which both follow.
            bool exacta = false;
            for (const auto& t : comunes) exacta = exacta || ExactosSqlite::TipoExacto(t);
            // The second writing replaces the first only when some common type is exact and the
            // compound is ordered or removes duplicates.
            if (exacta && (!q.Ordenar.empty() || distinto)) cuerpo = partes(&comunes);
        }
        sql += cuerpo;
        // Output names and collations come from the first branch; a compound's types become the
        // common ones, with no identity flag.
        salida = salidas.front();
        if (compuesto) {
            for (size_t c = 0; c < salida.size(); ++c) {
                salida[c].Tipo = comunes[c];
                salida[c].Identidad = false;
            }
            Ambito a(exterior);
            a.Salida = salida;
            sql += OrdenarPor(q, a, salida) + Limite(nullptr, q, a);
        }
        return sql;
    }

    // `sel`: the plain SELECT the ORDER BY belongs to, when there is one (not a
    // UNION), whose select list an alias or a position names.
    std::string OrdenarPor(const tsql::Consulta& q, const Ambito& a, const std::vector<ColumnaEsquema>& salida,
                           const tsql::Seleccion* sel = nullptr) {
        if (q.Ordenar.empty()) return {};
        // The select-list expression behind output column k, while no * comes before it.
        auto expresionDe = [&](size_t k) -> const Expresion* {
            if (!sel) return nullptr;
            // A * at or before position k makes list positions differ from output positions, so no
            // expression is returned.
            for (size_t i = 0; i < sel->Columnas.size() && i <= k; ++i)
                if (sel->Columnas[i].Expr->Clase == ClaseExpr::Estrella) return nullptr;
            return k < sel->Columnas.size() ? sel->Columnas[k].Expr.get() : nullptr;
        };
        std::string s = " ORDER BY ";
        for (size_t i = 0; i < q.Ordenar.size(); ++i) {
            const tsql::Orden& o = q.Ordenar[i];
            const Expresion& x = *o.Expr;
            std::string termino;
            TipoSql tipo;
            const ColumnaEsquema* columna = nullptr;
            std::optional<size_t> elegida;  // the output column an alias or a position names
            if (x.Clase == ClaseExpr::Numero && x.Texto.find_first_of(".eE") == std::string::npos) {
                // Positions of six or more digits read as 0 and so fail with 108, which also keeps
                // stoi from overflowing.
                size_t k = x.Texto.size() < 6 ? static_cast<size_t>(std::stoi(x.Texto)) : 0;
                if (k < 1 || k > salida.size())
                    throw ErrorTsql(108, "The ORDER BY position number " + x.Texto +
                                             " is out of range of the number of items in the select list.");
                // The position is kept as written, since SQLite also reads an integer ORDER BY
                // term as a result column number.
                termino = x.Texto;
                tipo = salida[k - 1].Tipo;
                columna = &salida[k - 1];
                elegida = k - 1;
            } else {
                const ColumnaEsquema* alias = nullptr;
                // A one-part name equal to an output column's name, case ignored, orders by that
                // output column; the first match wins.
                if (x.Clase == ClaseExpr::Columna && x.Partes.size() == 1)
                    for (size_t c = 0; c < salida.size(); ++c)
                        if (textosql::IgualesSinCaso(salida[c].Nombre, x.Partes[0])) {
                            alias = &salida[c];
                            elegida = c;
                            break;
                        }
                if (alias) {
                    termino = Id(x.Partes[0]);
                    tipo = alias->Tipo;
                    columna = alias;
                } else {
                    // Any other term is an expression in the query's scope, which also holds the
                    // output columns.
                    Escrito w = Expr(x, a);
                    termino = w.sql;
                    tipo = w.tipo;
                    columna = w.columna;
                }
            }
            // An output column holding a decimal or money expression (not an
            // exact column, which sorts by its collation) is sorted by the
            // value of the expression behind it: SQLite would order its doubles
            // and texts apart.
            if (elegida && ExactosSqlite::TipoExacto(tipo) && !ExactosSqlite::Columna(columna))
                if (const Expresion* detras = expresionDe(*elegida)) {
                    // The output column is replaced by the expression that computes it, with that
                    // expression's own column, if any.
                    Escrito w = Expr(*detras, a);
                    termino = w.sql;
                    columna = w.columna;
                }
            // Text terms take the linguistic collation unless their column declares it. The exact
            // wrapping after this skips a term that is still the bare position number, which must
            // stay a plain integer to be read as a position.
            if (Textual(tipo) && !OrdenPropio(columna)) termino += " COLLATE " + kLinguistica;
            // A decimal or money expression (a double or the text of its number) by its value.
            if (ExactosSqlite::TipoExacto(tipo) && !columna && termino != x.Texto)
                termino = ExactosSqlite::Comparable(termino, tipo, nullptr, nullptr) + " COLLATE " +
                          NumeroTextoSqlite::Colacion;
            s += (i ? ", " : "") + termino + (o.Descendente ? " DESC" : "");
        }
        return s;
    }

    // FROM sources: their SQL, and their names added to the scope.
    std::string Fuente(const tsql::Fuente& f, Ambito& a, const Ambito* exterior) {
        switch (f.Clase) {
            case ClaseFuente::Tabla: {
                // A source naming a CTE still being defined is a recursive reference and is
                // refused.
                for (const auto& d : definiendo_)
                    if (textosql::IgualesSinCaso(d, f.Nombre)) throw ErrorTsql::NoAdmitido("A recursive common table expression");
                FuenteAmbito fa;
                fa.Referencia = f.Referencia();
                // A CTE name wins over a table of the same name; an unknown name still enters the
                // scope, with no columns and not marked known, so a * over it cannot be expanded.
                if (const auto* cols = Cte(f.Nombre)) {
                    fa.Columnas = *cols;
                    fa.Conocida = true;
                } else if (const TablaEsquema* t = Tabla(f.Nombre)) {
                    fa.Columnas = t->Columnas;
                    fa.Conocida = true;
                }
                a.Agregar(std::move(fa));
                return Id(f.Nombre) + (f.Alias.empty() ? std::string() : " AS " + Id(f.Alias));
            }
            case ClaseFuente::Derivada: {
                std::vector<ColumnaEsquema> salida;
                // Written with the enclosing query's outer scope, not the FROM sources gathered so
                // far; every output column needs a name (8155).
                std::string sub = Consulta(*f.Sub, exterior, salida);
                FuenteAmbito fa;
                fa.Referencia = f.Alias;
                fa.Columnas = salida;
                fa.Conocida = true;
                for (const auto& c : salida)
                    if (c.Nombre.empty())
                        throw ErrorTsql(8155, "No column name was specified for a column of '" + f.Alias + "'.");
                a.Agregar(std::move(fa));
                return "(" + sub + ") AS " + Id(f.Alias);
            }
            case ClaseFuente::Union: {
                // Both sides add their names to the same scope before ON is written, so the
                // condition sees every source joined so far.
                std::string izq = Fuente(*f.Izquierda, a, exterior);
                std::string der = Fuente(*f.Derecha, a, exterior);
                // "A JOIN B JOIN C ON ... ON ..." nests the second join; SQLite
                // reads the nesting only in parentheses.
                if (f.Derecha->Clase == ClaseFuente::Union) der = "(" + der + ")";
                const char* union_ = f.Union == ClaseUnion::Interna     ? " JOIN "
                                     : f.Union == ClaseUnion::Izquierda ? " LEFT JOIN "
                                     : f.Union == ClaseUnion::Derecha   ? " RIGHT JOIN "
                                     : f.Union == ClaseUnion::Completa  ? " FULL JOIN "
                                                                        : " CROSS JOIN ";
                std::string s = izq + union_ + der;
                if (f.Condicion) s += " ON " + Cond(*f.Condicion, a);
                return s;
            }
        }
        return {};
    }

    std::string Fuentes(const std::vector<tsql::PtrFuente>& fuentes, Ambito& a, const Ambito* exterior) {
        std::string s;
        // Comma-separated sources share one scope, each added in order.
        for (size_t i = 0; i < fuentes.size(); ++i) s += (i ? ", " : "") + Fuente(*fuentes[i], a, exterior);
        return s;
    }

    static bool EsAgregado(const Expresion& e) {
        return e.Clase == ClaseExpr::Funcion && (e.Texto == "COUNT" || e.Texto == "COUNT_BIG" || e.Texto == "SUM" ||
                                                 e.Texto == "AVG" || e.Texto == "MIN" || e.Texto == "MAX");
    }

    // Column references outside aggregates and subqueries.
    static void ColumnasLibres(const Expresion& e, std::vector<const Expresion*>& r, bool& agregado) {
        // An aggregate sets the flag and its arguments are not walked, so x in SUM(x) is not
        // checked.
        if (EsAgregado(e)) {
            agregado = true;
            return;
        }
        if (e.Clase == ClaseExpr::Columna) r.push_back(&e);
        for (const auto& h : e.Hijos)
            if (h) ColumnasLibres(*h, r, agregado);
    }

    // SQL Server refuses a grouped query whose select list names a column that
    // is neither grouped nor aggregated (SQLite would pick a row's value).
    void ComprobarAgrupacion(const tsql::Seleccion& sel, const Ambito& a) {
        std::vector<const Expresion*> agrupadas;
        for (const auto& g : sel.Agrupar) {
            // GROUP BY over anything but plain columns skips the whole check.
            if (g->Clase != ClaseExpr::Columna) return;  // grouped by expressions: not judged here
            agrupadas.push_back(g.get());
        }
        bool agregado = false;
        std::vector<std::vector<const Expresion*>> libres;
        for (const auto& c : sel.Columnas) {
            libres.emplace_back();
            if (c.Expr->Clase != ClaseExpr::Estrella) ColumnasLibres(*c.Expr, libres.back(), agregado);
        }
        // Neither GROUP BY nor an aggregate: nothing to check.
        if (sel.Agrupar.empty() && !agregado) return;
        for (size_t i = 0; i < sel.Columnas.size(); ++i) {
            // A * in a grouped or aggregated select list raises 8120.
            if (sel.Columnas[i].Expr->Clase == ClaseExpr::Estrella) throw ErrorTsql(8120, "Column '*' is invalid in the select list because it is not contained in either an aggregate function or the GROUP BY clause.");
            for (const Expresion* x : libres[i]) {
                // Only names found among this query's own sources are checked; outer references
                // pass.
                if (!a.EsLocal(x->Partes)) continue;
                bool hallada = false;
                for (const Expresion* g : agrupadas) {
                    // A match needs the same last part and, when both name a source, the same
                    // source part: GROUP BY t.c covers c, and GROUP BY c covers t.c.
                    bool mismoNombre = textosql::IgualesSinCaso(g->Partes.back(), x->Partes.back());
                    bool mismaFuente = g->Partes.size() < 2 || x->Partes.size() < 2 ||
                                       textosql::IgualesSinCaso(g->Partes[g->Partes.size() - 2], x->Partes[x->Partes.size() - 2]);
                    if (mismoNombre && mismaFuente) hallada = true;
                }
                if (!hallada) {
                    std::string nombre;
                    for (size_t k = 0; k < x->Partes.size(); ++k) nombre += (k ? "." : "") + x->Partes[k];
                    throw ErrorTsql(8120, "Column '" + nombre + "' is invalid in the select list because it is not "
                                                                "contained in either an aggregate function or the GROUP BY clause.");
                }
            }
        }
    }

    std::string Seleccion(const tsql::Seleccion& sel, const Ambito* exterior, bool colacionSalida,
                          std::vector<ColumnaEsquema>& salida, const tsql::Consulta* consulta, bool expandir,
                          const std::vector<TipoSql>* exactas = nullptr) {
        // The scope is built from FROM first, so the select list, WHERE, GROUP BY and HAVING all
        // see the sources.
        Ambito a(exterior);
        std::string desde = Fuentes(sel.Desde, a, exterior);
        ComprobarAgrupacion(sel, a);
        // A * is expanded into named columns when the caller asks, when output needs collations,
        // or when exact compound columns must be rewritten; otherwise it is written as it is.
        bool expande = expandir || colacionSalida || exactas;
        std::string columnas;
        auto agregar = [&](const std::string& texto) { columnas += (columnas.empty() ? "" : ", ") + texto; };
        // Output column k of a compound whose type is decimal or money: a number
        // of this branch as the text of its exact value, under the numeric
        // collation. An exact column already is both, and so keeps its declared
        // type for the reader.
        auto exacta = [&](size_t k, const std::string& sql, const TipoSql& tipo, const ColumnaEsquema* columna,
                          const Expresion* nodo) -> std::optional<std::string> {
            // Only output column k whose compound type is exact, and whose own value is exact,
            // integer or NULL: an int branch under a decimal column becomes comparable text, a
            // float branch does not.
            if (!exactas || k >= exactas->size() || !ExactosSqlite::TipoExacto((*exactas)[k])) return std::nullopt;
            if (!ExactosSqlite::TipoExacto(tipo) && tipo.Clase != ClaseTipo::Entero && tipo.Clase != ClaseTipo::Nulo)
                return std::nullopt;
            // An exact column already stores the text of its number under the numeric collation,
            // so it is written as it is.
            if (ExactosSqlite::Columna(columna)) return sql;
            return ExactosSqlite::Comparable(sql, tipo, columna, nodo) + " COLLATE " + NumeroTextoSqlite::Colacion;
        };
        for (const auto& c : sel.Columnas) {
            const Expresion& x = *c.Expr;
            if (x.Clase == ClaseExpr::Estrella) {
                // SQL Server's answers where a star names no source at all.
                bool alguna = false;
                // A * with a prefix must match some source's reference, case ignored; a bare *
                // needs at least one source (263), a prefix matching none raises 107.
                for (const auto& f : a.Fuentes())
                    if (x.Partes.empty() || textosql::IgualesSinCaso(f.Referencia, x.Partes.back())) alguna = true;
                if (!alguna && x.Partes.empty()) throw ErrorTsql(263, "Must specify table to select from.");
                if (!alguna)
                    throw ErrorTsql(107, "The column prefix '" + x.Partes.back() +
                                             "' does not match with a table name or alias name used in the query.");
                // Expansion needs every matching source's columns known; otherwise the * is
                // written unexpanded.
                bool conocidas = true;
                for (const auto& f : a.Fuentes())
                    if ((x.Partes.empty() || textosql::IgualesSinCaso(f.Referencia, x.Partes.back())) && !f.Conocida) conocidas = false;
                if (!expande || !conocidas) {
                    // Written as * or `t`.*, while salida still lists the sources' known columns.
                    agregar(x.Partes.empty() ? "*" : Id(x.Partes.back()) + ".*");
                    for (const auto& f : a.Fuentes())
                        if (x.Partes.empty() || textosql::IgualesSinCaso(f.Referencia, x.Partes.back()))
                            for (const auto& col : f.Columnas) salida.push_back(col);
                    continue;
                }
                for (const auto& f : a.Fuentes()) {
                    if (!x.Partes.empty() && !textosql::IgualesSinCaso(f.Referencia, x.Partes.back())) continue;
                    for (const auto& col : f.Columnas) {
                        // Each column is written as `ref`.`col`; with a collation or an exact
                        // rewrite it is aliased back to its own name.
                        std::string t = Id(f.Referencia) + "." + Id(col.Nombre);
                        if (colacionSalida && Textual(col.Tipo) && !ColacionPropia(&col))
                            t += " COLLATE " + kLinguistica + " AS " + Id(col.Nombre);
                        else if (auto e = exacta(salida.size(), t, col.Tipo, &col, nullptr))
                            t = *e + " AS " + Id(col.Nombre);
                        agregar(t);
                        salida.push_back(col);
                    }
                }
                continue;
            }
            Escrito w = Expr(x, a);
            // The output name is the alias, else a column's last part, else empty, which SELECT
            // INTO, views and derived tables refuse.
            std::string nombre = c.ConAlias ? c.Alias : x.Clase == ClaseExpr::Columna ? x.Partes.back() : std::string();
            std::string t = w.sql;
            // In a UNION the first part's declared column type would type every
            // part's values: a BIT column would turn another part's 7 into true.
            if (!consulta && w.columna && w.tipo.Clase == ClaseTipo::Bit) t = "+" + t;
            // Collations apply first; an exact rewrite is tried only when no collation was added.
            if (colacionSalida && Textual(w.tipo) && !ColacionPropia(w.columna)) t += " COLLATE " + kLinguistica;
            else if (auto e = exacta(salida.size(), w.sql, w.tipo, w.columna, &x)) t = *e;
            agregar(t + " AS " + Id(nombre));
            ColumnaEsquema col;
            col.Nombre = nombre;
            col.Tipo = w.tipo;
            // A bare column passes its collation and identity flag on to the output column.
            if (w.columna) {
                col.Colacion = w.columna->Colacion;
                col.Identidad = w.columna->Identidad;
            }
            salida.push_back(col);
        }
        // The output columns become visible in the scope for ORDER BY.
        a.Salida = salida;
        std::string s = "SELECT ";
        // DISTINCT is written only as the SELECT asks; a compound's duplicate removal comes from
        // its operator.
        if (sel.Distinto) s += "DISTINCT ";
        s += columnas;
        if (!desde.empty()) s += " FROM " + desde;
        if (sel.Donde) s += " WHERE " + Cond(*sel.Donde, a);
        if (!sel.Agrupar.empty()) {
            s += " GROUP BY ";
            for (size_t i = 0; i < sel.Agrupar.size(); ++i) {
                Escrito g = Expr(*sel.Agrupar[i], a);
                std::string t = g.sql;
                // Text groups take the linguistic collation unless their column declares an own
                // one, so values equal under it form one group.
                if (Textual(g.tipo) && !ColacionPropia(g.columna)) t += " COLLATE " + kLinguistica;
                s += (i ? ", " : "") + t;
            }
        }
        if (sel.Teniendo) s += " HAVING " + Cond(*sel.Teniendo, a);
        // A lone SELECT gets its ORDER BY and limit here; a compound branch with TOP gets its
        // LIMIT from an empty query, which has no OFFSET or FETCH.
        if (consulta) s += OrdenarPor(*consulta, a, salida, &sel) + Limite(&sel, *consulta, a);
        else if (sel.Top) {
            tsql::Consulta vacia;
            s += Limite(&sel, vacia, a);
        }
        return s;
    }

    // ---- statements ----

    std::vector<std::string> Consultar(const tsql::Sentencia& s) {
        const tsql::Consulta& q = *s.Consulta;
        const tsql::Seleccion& primera = q.Primera();
        std::vector<ColumnaEsquema> salida;
        // A plain query also hands its output columns to the context when it asks for them.
        if (primera.Into.empty()) {
            std::string sql = Consulta(q, nullptr, salida);
            if (c_.Salida) *c_.Salida = salida;
            return {sql};
        }
        // SELECT INTO: written with stars expanded, then a CREATE TABLE from the output columns
        // and an INSERT of the query.
        std::string cuerpo = Consulta(q, nullptr, salida, true);
        std::unordered_set<std::string> nombres;
        std::string definiciones, lista;
        for (const auto& c : salida) {
            if (c.Nombre.empty())
                throw ErrorTsql(tsql::NativoTsql::NombreVacio,
                                "An object or column name is missing or empty. For SELECT INTO statements, verify each "
                                "column has a name. For other statements, look for empty alias names. Aliases defined as "
                                "\"\" or [] are not allowed. Change the alias to a valid name.");
            // Names are compared in upper case, so a and A clash (2705).
            if (!nombres.insert(textosql::EnMayusculas(c.Nombre)).second)
                throw ErrorTsql(2705, "Column names in each table must be unique. Column name '" + c.Nombre +
                                          "' in table '" + primera.Into + "' is specified more than once.");
            std::string d = Id(c.Nombre);
            // A column of unknown type is declared without a type; text with length 0 becomes 30
            // and takes the linguistic collation.
            if (c.Tipo.Conocido()) {
                TipoSql t = c.Tipo;
                if (t.EsTexto() && t.Longitud == 0) t.Longitud = 30;
                d += " " + DeclaracionTipo(t);
                if (t.EsTexto()) d += " COLLATE " + kLinguistica;
            }
            definiciones += (definiciones.empty() ? "" : ", ") + d;
            lista += (lista.empty() ? "" : ", ") + Id(c.Nombre);
        }
        bool temporal = EsTemporal(primera.Into);
        // Decimal and money columns are exact: their values are stored as such.
        bool exactas = false;
        std::string alias, valores;
        // With any exact column the query is wrapped in a CTE with columns c0, c1, ..., so each
        // exact value passes ExactosSqlite::Guardar for its type on the way in.
        for (size_t i = 0; i < salida.size(); ++i) {
            std::string n = Id("c" + std::to_string(i));
            alias += (i ? ", " : "") + n;
            bool exacta = salida[i].Tipo.Conocido() && ExactosSqlite::TipoExacto(salida[i].Tipo);
            valores += (i ? ", " : "") + (exacta ? ExactosSqlite::Guardar(n, salida[i].Tipo) : n);
            exactas = exactas || exacta;
        }
        if (exactas)
            cuerpo = "WITH " + Id("holdara_v") + "(" + alias + ") AS (" + cuerpo + ") SELECT " + valores + " FROM " +
                     Id("holdara_v");
        return {std::string("CREATE ") + (temporal ? "TEMP " : "") + "TABLE " + Id(primera.Into) + " (" + definiciones + ")",
                "INSERT INTO " + Id(primera.Into) + " (" + lista + ") " + cuerpo};
    }

    // Temporary tables are not watched by the engines' length triggers: a value
    // for a text column of declared length is checked where it is written (8152).
    static bool Vigilada(const TablaEsquema* t, const TipoSql& tipo) {
        return t && t->Temporal && tipo.EsTexto() && tipo.Longitud > 0;
    }
    static std::string Largo(const std::string& valor, const TablaEsquema* t, const TipoSql& tipo,
                             const ColumnaEsquema* columna = nullptr) {
        // In order: a destination that is an exact column gets Guardar, an exact-typed schema
        // column that is not one gets GuardarEnDoble, text of declared length in a temporary table
        // gets holdara_largo, and anything else is written as given.
        if (ExactosSqlite::Columna(columna)) return ExactosSqlite::Guardar(valor, tipo);
        if (columna && ExactosSqlite::TipoExacto(tipo)) return ExactosSqlite::GuardarEnDoble(valor, tipo);
        if (!Vigilada(t, tipo)) return valor;
        return "holdara_largo(" + valor + ", " + std::to_string(tipo.Longitud) + ")";
    }

    std::string Insertar(const tsql::Sentencia& s) {
        const TablaEsquema* t = Tabla(s.Tabla);
        std::vector<std::string> columnas = s.Columnas;
        std::vector<TipoSql> tipos;
        std::vector<const ColumnaEsquema*> destinos;
        if (t) {
            // With no column list, every non-identity column in table order.
            if (columnas.empty())
                for (const auto& c : t->Columnas)
                    if (!c.Identidad) columnas.push_back(c.Nombre);
            for (const auto& n : columnas) {
                const ColumnaEsquema* c = t->Columna(n);
                if (!c) throw ErrorTsql(207, "Invalid column name '" + n + "'.");
                // Naming an identity column raises the explicit identity error; there is no
                // IDENTITY_INSERT here.
                if (c->Identidad)
                    throw ErrorTsql(tsql::NativoTsql::IdentidadExplicita,
                                    "Cannot insert explicit value for identity column in table '" + s.Tabla +
                                        "' when IDENTITY_INSERT is set to OFF.");
                tipos.push_back(c->Tipo);
                destinos.push_back(c);
            }
        }
        std::string destino = "INSERT INTO " + Id(s.Tabla);
        // DEFAULT VALUES takes none of the columns or values.
        if (s.PorDefecto) return destino + " DEFAULT VALUES";
        std::string lista;
        for (const auto& c : columnas) lista += (lista.empty() ? "" : ", ") + Id(c);
        if (!lista.empty()) destino += " (" + lista + ")";
        // With no schema the types are unknown and destinations null, so values go in as written.
        auto tipo = [&](size_t i) { return i < tipos.size() ? tipos[i] : TipoSql{}; };
        auto destinoDe = [&](size_t i) { return i < destinos.size() ? destinos[i] : nullptr; };
        if (!s.Filas.empty()) {
            std::string valores;
            // VALUES rows are written in an empty scope, so they can name no column.
            Ambito a;
            for (const auto& fila : s.Filas) {
                // Counts are checked only when there is a column list: fewer values give 109, more
                // give 110.
                if (!columnas.empty() && fila.size() < columnas.size())
                    throw ErrorTsql(109, "There are more columns in the INSERT statement than values specified in the "
                                         "VALUES clause. The number of values in the VALUES clause must match the number "
                                         "of columns specified in the INSERT statement.");
                if (!columnas.empty() && fila.size() > columnas.size())
                    throw ErrorTsql(110, "There are fewer columns in the INSERT statement than values specified in the "
                                         "VALUES clause. The number of values in the VALUES clause must match the number "
                                         "of columns specified in the INSERT statement.");
                std::string f;
                // Each value converts to its column's type as an assignment, then passes through
                // Largo.
                for (size_t i = 0; i < fila.size(); ++i)
                    f += (i ? ", " : "") + Largo(Convertir(Expr(*fila[i], a), tipo(i), true), t, tipo(i), destinoDe(i));
                valores += (valores.empty() ? "(" : ", (") + f + ")";
            }
            return destino + " VALUES " + valores;
        }
        std::vector<ColumnaEsquema> salida;
        std::string consulta = Consulta(*s.Consulta, nullptr, salida);
        bool estrella = false;
        for (const auto& c : s.Consulta->Primera().Columnas)
            if (c.Expr->Clase == ClaseExpr::Estrella) estrella = true;
        // Counts are checked only without a * in the first SELECT, whose output might not be
        // known.
        if (!columnas.empty() && !estrella) {
            if (salida.size() < columnas.size())
                throw ErrorTsql(120, "The select list for the INSERT statement contains fewer items than the insert "
                                     "list. The number of SELECT values must match the number of INSERT columns.");
            if (salida.size() > columnas.size())
                throw ErrorTsql(121, "The select list for the INSERT statement contains more items than the insert "
                                     "list. The number of SELECT values must match the number of INSERT columns.");
        }
        // The select is rewritten only when some column needs conversion, a length check or exact
        // storage; a SELECT * goes in unchanged.
        bool convertir = false;
        if (!estrella)
            for (size_t i = 0; i < salida.size() && i < tipos.size(); ++i)
                if (NecesitaConversion(salida[i].Tipo, tipos[i], true) || Vigilada(t, tipos[i]) ||
                    ExactosSqlite::Columna(destinos[i]))
                    convertir = true;
        if (!convertir) return destino + " " + consulta;
        // Each selected value becomes its column's type, as an assignment does.
        std::string nombres, valores;
        // The select becomes a CTE with columns c0, c1, ..., each converted to its target column's
        // type as an assignment and passed through Largo.
        for (size_t i = 0; i < salida.size(); ++i) {
            std::string n = "c" + std::to_string(i);
            nombres += (i ? ", " : "") + Id(n);
            Escrito x;
            x.sql = Id(n);
            x.tipo = salida[i].Tipo;
            valores += (i ? ", " : "") + Largo(Convertir(x, tipo(i), true), t, tipo(i), destinoDe(i));
        }
        return destino + " WITH " + Id("holdara_v") + "(" + nombres + ") AS (" + consulta + ") SELECT " + valores +
               " FROM " + Id("holdara_v");
    }

    // What an UPDATE or DELETE writes and the names its expressions see: the
    // table alone, or the sources of its FROM with the table among them (T-SQL
    // joins a target its FROM does not name).
    struct Destino {
        std::string tabla, referencia, desde;
        const TablaEsquema* esquema = nullptr;
    };

    Destino DestinoDe(const tsql::Sentencia& s, Ambito& a, const char* sentencia) {
        // With a FROM, the target is looked up among its sources; a derived table as target is
        // refused.
        const tsql::Fuente* objetivo = s.Desde.empty() ? nullptr : tsql::FuenteObjetivo(s.Desde, s.Tabla);
        if (objetivo && objetivo->Clase != ClaseFuente::Tabla)
            throw ErrorTsql::NoAdmitido(std::string(sentencia) + " of a derived table");
        Destino d;
        d.tabla = objetivo ? objetivo->Nombre : s.Tabla;
        d.referencia = objetivo ? objetivo->Referencia() : s.Tabla;
        d.esquema = Tabla(d.tabla);
        if (!s.Desde.empty()) d.desde = Fuentes(s.Desde, a, nullptr);
        // A target that FROM does not include joins the scope and is put first in the source list
        // as a comma join.
        if (!objetivo) {
            FuenteAmbito fa;
            fa.Referencia = d.tabla;
            if (d.esquema) {
                fa.Columnas = d.esquema->Columnas;
                fa.Conocida = true;
            }
            a.Agregar(std::move(fa));
            if (!s.Desde.empty()) d.desde = Id(d.tabla) + ", " + d.desde;
        }
        return d;
    }

    std::string Actualizar(const tsql::Sentencia& s) {
        Ambito a;
        Destino d = DestinoDe(s, a, "UPDATE");
        // A schema column must exist (207) and not be the identity (8102); the value converts as
        // an assignment and passes through Largo.
        auto valor = [&](const tsql::Asignacion& as) {
            TipoSql tipo;
            const ColumnaEsquema* c = nullptr;
            if (d.esquema) {
                c = d.esquema->Columna(as.Columna);
                if (!c) throw ErrorTsql(207, "Invalid column name '" + as.Columna + "'.");
                if (c->Identidad) throw ErrorTsql(8102, "Cannot update identity column '" + as.Columna + "'.");
                tipo = c->Tipo;
            }
            return Largo(Convertir(Expr(*as.Valor, a), tipo, true), d.esquema, tipo, c);
        };
        // Without FROM, a plain UPDATE whose expressions see only the table.
        if (s.Desde.empty()) {
            std::string sql = "UPDATE " + Id(d.tabla) + " SET ";
            for (size_t i = 0; i < s.Asignaciones.size(); ++i)
                sql += (i ? ", " : "") + Id(s.Asignaciones[i].Columna) + " = " + valor(s.Asignaciones[i]);
            if (s.Donde) sql += " WHERE " + Cond(*s.Donde, a);
            return sql;
        }
        // The values are worked out by the original joins, one row per target rowid.
        std::string sub = "SELECT " + Id(d.referencia) + ".rowid AS " + Id("holdara_fila");
        // The joined query pairs each target rowid with its new values under the names holdara_v0,
        // holdara_v1, ..., and the outer UPDATE ... FROM matches rows on rowid.
        std::string sets;
        for (size_t i = 0; i < s.Asignaciones.size(); ++i) {
            std::string v = "holdara_v" + std::to_string(i);
            sub += ", " + valor(s.Asignaciones[i]) + " AS " + Id(v);
            sets += (i ? ", " : "") + Id(s.Asignaciones[i].Columna) + " = " + Id("holdara_u") + "." + Id(v);
        }
        sub += " FROM " + d.desde;
        if (s.Donde) sub += " WHERE " + Cond(*s.Donde, a);
        return "UPDATE " + Id(d.tabla) + " SET " + sets + " FROM (" + sub + ") AS " + Id("holdara_u") + " WHERE " +
               Id(d.tabla) + ".rowid = " + Id("holdara_u") + "." + Id("holdara_fila");
    }

    std::string Borrar(const tsql::Sentencia& s) {
        Ambito a;
        Destino d = DestinoDe(s, a, "DELETE");
        std::string donde = s.Donde ? " WHERE " + Cond(*s.Donde, a) : std::string();
        // Without FROM, a plain DELETE; with one, the target rowids chosen by the joined query are
        // deleted.
        if (s.Desde.empty()) return "DELETE FROM " + Id(d.tabla) + donde;
        return "DELETE FROM " + Id(d.tabla) + " WHERE rowid IN (SELECT " + Id(d.referencia) + ".rowid FROM " + d.desde +
               donde + ")";
    }

    std::string DefinicionColumna(const tsql::DefColumna& d, bool clavePorTabla, const Ambito& a, bool alterar) {
        std::string s = Id(d.Nombre) + " ";
        // The declared type is replaced by INTEGER, since SQLite's AUTOINCREMENT requires exactly
        // INTEGER PRIMARY KEY.
        if (d.Identidad) {
            s += "INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT";
        } else {
            s += DeclaracionTipo(d.Tipo);
            if (d.Tipo.EsTexto()) s += " COLLATE " + kLinguistica;
            // NOT NULL when declared, for a column key, or when a table key names the column.
            if (d.AdmiteNulos == tsql::DefColumna::Nulos::No || d.ClavePrimaria || clavePorTabla) s += " NOT NULL";
            if (d.ClavePrimaria) s += " PRIMARY KEY";
        }
        // A unique column that cannot take NULL gets inline UNIQUE; one that can gets a unique
        // index after the table (see CrearTabla).
        if (d.Unica && !AdmiteNulos(d)) s += " UNIQUE";
        if (d.Predeterminado) {
            Ambito vacio;
            if (!d.NombrePredeterminado.empty()) s += " CONSTRAINT " + Id(d.NombrePredeterminado);
            // The default is written in an empty scope and converted to the column's type as an
            // assignment; a named constraint precedes it.
            std::string valor = Convertir(Expr(*d.Predeterminado, vacio), d.Tipo, true);
            s += " DEFAULT (" + valor + ")";
        }
        // CHECK conditions see the table's definitions through the scope the caller built.
        for (const auto& c : d.Comprobaciones) s += " CHECK (" + Cond(*c, a) + ")";
        if (!d.TablaReferida.empty()) {
            s += " REFERENCES " + Id(d.TablaReferida);
            if (!d.ColumnaReferida.empty()) s += " (" + Id(d.ColumnaReferida) + ")";
        }
        (void)alterar;
        return s;
    }

    // An unspecified nullability counts as nullable; identity and key columns never take NULL.
    static bool AdmiteNulos(const tsql::DefColumna& d, bool clavePorTabla = false) {
        return !d.Identidad && !d.ClavePrimaria && !clavePorTabla && d.AdmiteNulos != tsql::DefColumna::Nulos::No;
    }

    // SQL Server lets one NULL into a unique key, SQLite any number of them. A
    // key over a column that takes NULL is a unique index whose terms make
    // every NULL the same value: (column IS NULL, ifnull(column, 0)).
    struct TerminoUnico {
        std::string Columna;
        bool Nulos = false;
        std::string Colacion;  // "" for a column that is not text
        bool Descendente = false;
    };
    static std::string IndiceUnico(const std::string& nombre, const std::string& tabla,
                                   const std::vector<TerminoUnico>& terminos) {
        std::string cols;
        // For a nullable column c the terms are (`c` IS NULL), ifnull(`c`, 0): two NULL rows give
        // (1, 0) twice and collide, while non-NULL values compare by their own value.
        for (const auto& t : terminos) {
            std::string c = Id(t.Columna);
            std::string colacion = t.Colacion.empty() ? std::string() : " COLLATE " + t.Colacion;
            std::string orden = t.Descendente ? " DESC" : "";
            cols += (cols.empty() ? "" : ", ") +
                    (t.Nulos ? "(" + c + " IS NULL), ifnull(" + c + ", 0)" + colacion + orden : c + colacion + orden);
        }
        return "CREATE UNIQUE INDEX " + Id(nombre) + " ON " + Id(tabla) + " (" + cols + ")";
    }
    static std::string NombreUnico(const std::string& tabla, const std::vector<std::string>& columnas) {
        // UQ_ then the table and each column joined by underscores: table T over a and b gives
        // UQ_T_a_b.
        std::string n = "UQ_" + tabla;
        for (const auto& c : columnas) n += "_" + c;
        return n;
    }

    // Types the columns of a table being created from their definitions, so CHECK conditions see
    // them: text with the linguistic collation, exact non-identity columns with the numeric one.
    static FuenteAmbito FuenteDeDefiniciones(const std::string& tabla, const std::vector<tsql::DefColumna>& defs) {
        FuenteAmbito fa;
        fa.Referencia = tabla;
        fa.Conocida = true;
        for (const auto& d : defs) {
            ColumnaEsquema c;
            c.Nombre = d.Nombre;
            c.Tipo = d.Tipo;
            c.Identidad = d.Identidad;
            if (d.Tipo.EsTexto()) c.Colacion = kLinguistica;
            if (ExactosSqlite::TipoExacto(d.Tipo) && !d.Identidad) c.Colacion = NumeroTextoSqlite::Colacion;
            fa.Columnas.push_back(c);
        }
        return fa;
    }

    std::vector<std::string> CrearTabla(const tsql::Sentencia& s) {
        const tsql::DefColumna* identidad = nullptr;
        // Only one identity; it must be an integer or a decimal of scale 0, not declared NULL,
        // with increment 1.
        for (const auto& d : s.Definiciones) {
            if (!d.Identidad) continue;
            if (identidad)
                throw ErrorTsql(2744, "Multiple identity columns specified for table '" + s.Tabla +
                                          "'. Only one identity column per table is allowed.");
            identidad = &d;
            bool entero = d.Tipo.Clase == ClaseTipo::Entero || (d.Tipo.Clase == ClaseTipo::Decimal && d.Tipo.Escala == 0);
            if (!entero || d.AdmiteNulos == tsql::DefColumna::Nulos::Si)
                throw ErrorTsql(2749, "Identity column '" + d.Nombre +
                                          "' must be of data type int, bigint, smallint, tinyint, or decimal or numeric "
                                          "with a scale of 0, and constrained to be nonnullable.");
            if (d.Incremento != 1) throw ErrorTsql::NoAdmitido("An IDENTITY increment other than 1");
        }
        // Key columns are NOT NULL, as SQL Server makes them (SQLite would not).
        std::unordered_set<std::string> clave;
        const tsql::RestriccionTabla* claveTabla = nullptr;
        // Table key columns are recorded in upper case so that DefinicionColumna makes them NOT
        // NULL.
        for (const auto& r : s.Restricciones)
            if (r.Tipo == tsql::RestriccionTabla::Clase::ClavePrimaria) {
                claveTabla = &r;
                for (const auto& c : r.Columnas) clave.insert(textosql::EnMayusculas(c));
            }
        bool claveEnColumna = false;
        for (const auto& d : s.Definiciones)
            if (d.ClavePrimaria) claveEnColumna = true;
        bool claveEsIdentidad = false;
        // An identity is accepted when it is the key, alone in a table key, or the table has no
        // key at all.
        if (identidad) {
            // The identity becomes SQLite's AUTOINCREMENT rowid: it must be the key, or the table keyless.
            bool esClave = identidad->ClavePrimaria ||
                           (claveTabla && claveTabla->Columnas.size() == 1 && textosql::IgualesSinCaso(claveTabla->Columnas[0], identidad->Nombre));
            bool sinClave = !claveTabla && !claveEnColumna;
            if (!esClave && !sinClave) throw ErrorTsql::NoAdmitido("An IDENTITY column that is not the primary key");
            claveEsIdentidad = true;
        }
        Ambito a;
        a.Agregar(FuenteDeDefiniciones(s.Tabla, s.Definiciones));
        std::string cuerpo;
        std::vector<std::string> indices;  // unique keys that take NULL, made after the table
        // The NULL flag comes from the definition, counting the table key; a name matching no
        // definition gives a term with neither a collation nor NULL handling.
        auto termino = [&](const std::string& columna) {
            TerminoUnico t;
            t.Columna = columna;
            for (const auto& d : s.Definiciones)
                if (textosql::IgualesSinCaso(d.Nombre, columna)) {
                    t.Nulos = AdmiteNulos(d, clave.count(textosql::EnMayusculas(d.Nombre)) > 0);
                    if (d.Tipo.EsTexto()) t.Colacion = kLinguistica;
                }
            return t;
        };
        for (const auto& d : s.Definiciones) {
            std::string def = DefinicionColumna(d, clave.count(textosql::EnMayusculas(d.Nombre)) > 0, a, false);
            cuerpo += (cuerpo.empty() ? "" : ", ") + def;
            // A nullable unique column gets its index after the table.
            if (d.Unica && AdmiteNulos(d))
                indices.push_back(IndiceUnico(NombreUnico(s.Tabla, {d.Nombre}), s.Tabla, {termino(d.Nombre)}));
        }
        for (const auto& r : s.Restricciones) {
            // A table key over the identity is skipped, since the identity's column already is
            // INTEGER PRIMARY KEY.
            if (r.Tipo == tsql::RestriccionTabla::Clase::ClavePrimaria && claveEsIdentidad) continue;
            if (r.Tipo == tsql::RestriccionTabla::Clase::Unica) {
                std::vector<TerminoUnico> terminos;
                bool nulos = false;
                for (const auto& c : r.Columnas) {
                    terminos.push_back(termino(c));
                    nulos = nulos || terminos.back().Nulos;
                }
                // A unique constraint over any nullable column becomes an index; one over NOT NULL
                // columns stays inline.
                if (nulos) {
                    indices.push_back(
                        IndiceUnico(r.Nombre.empty() ? NombreUnico(s.Tabla, r.Columnas) : r.Nombre, s.Tabla, terminos));
                    continue;
                }
            }
            std::string t = r.Nombre.empty() ? std::string() : "CONSTRAINT " + Id(r.Nombre) + " ";
            auto lista = [&](const std::vector<std::string>& cols) {
                std::string l;
                for (const auto& c : cols) l += (l.empty() ? "" : ", ") + Id(c);
                return "(" + l + ")";
            };
            switch (r.Tipo) {
                case tsql::RestriccionTabla::Clase::ClavePrimaria: t += "PRIMARY KEY " + lista(r.Columnas); break;
                case tsql::RestriccionTabla::Clase::Unica: t += "UNIQUE " + lista(r.Columnas); break;
                case tsql::RestriccionTabla::Clase::Comprobacion: t += "CHECK (" + Cond(*r.Condicion, a) + ")"; break;
                case tsql::RestriccionTabla::Clase::Foranea:
                    t += "FOREIGN KEY " + lista(r.Columnas) + " REFERENCES " + Id(r.TablaReferida);
                    if (!r.ColumnasReferidas.empty()) t += " " + lista(r.ColumnasReferidas);
                    break;
            }
            cuerpo += ", " + t;
        }
        bool temporal = EsTemporal(s.Tabla);
        std::vector<std::string> r{std::string("CREATE ") + (temporal ? "TEMP " : "") + "TABLE " + Id(s.Tabla) + " (" +
                                   cuerpo + ")"};
        // A seed other than 1 is set by storing seed - 1 in sqlite_sequence: IDENTITY(100,1)
        // stores 99, so the first row gets 100.
        if (identidad && identidad->Semilla != 1)
            r.push_back(std::string("INSERT INTO ") + (temporal ? "temp." : "main.") +
                        "sqlite_sequence (name, seq) VALUES (" + Cadena(s.Tabla) + ", " +
                        std::to_string(identidad->Semilla - 1) + ")");
        // Unique indexes follow the CREATE TABLE, which they need.
        r.insert(r.end(), indices.begin(), indices.end());
        return r;
    }

    std::vector<std::string> AgregarColumnas(const tsql::Sentencia& s) {
        std::vector<std::string> r;
        Ambito a;
        a.Agregar(FuenteDeDefiniciones(s.Tabla, s.Definiciones));
        for (const auto& d : s.Definiciones) {
            // Identity, key and unique columns are refused when added; each other column is added
            // by its own ALTER TABLE.
            if (d.Identidad) throw ErrorTsql::NoAdmitido("Adding an IDENTITY column with ALTER TABLE");
            if (d.ClavePrimaria || d.Unica) throw ErrorTsql::NoAdmitido("Adding a PRIMARY KEY or UNIQUE column with ALTER TABLE");
            r.push_back("ALTER TABLE " + Id(s.Tabla) + " ADD COLUMN " + DefinicionColumna(d, false, a, true));
        }
        return r;
    }

    std::string CrearIndice(const tsql::Sentencia& s) {
        const TablaEsquema* t = Tabla(s.Tabla);
        // A unique index over any nullable column takes the IndiceUnico form; the NULL flag comes
        // from the schema column.
        if (s.Unico) {
            std::vector<TerminoUnico> terminos;
            bool nulos = false;
            for (const auto& o : s.ColumnasIndice) {
                const std::string& n = o.Expr->Partes.back();
                const ColumnaEsquema* col = t ? t->Columna(n) : nullptr;
                TerminoUnico u;
                u.Columna = n;
                u.Nulos = col && col->AdmiteNulos;
                if (col && col->Tipo.EsTexto()) u.Colacion = ColacionPropia(col) ? col->Colacion : kLinguistica;
                u.Descendente = o.Descendente;
                nulos = nulos || u.Nulos;
                terminos.push_back(std::move(u));
            }
            if (nulos) return IndiceUnico(s.Indice, s.Tabla, terminos);
        }
        std::string cols;
        // Only the last part of each index term is used as the column name; text columns take
        // their own collation or the linguistic one.
        for (const auto& o : s.ColumnasIndice) {
            const std::string& n = o.Expr->Partes.back();
            std::string c = Id(n);
            const ColumnaEsquema* col = t ? t->Columna(n) : nullptr;
            if (col && col->Tipo.EsTexto()) c += " COLLATE " + (ColacionPropia(col) ? col->Colacion : kLinguistica);
            if (o.Descendente) c += " DESC";
            cols += (cols.empty() ? "" : ", ") + c;
        }
        return std::string("CREATE ") + (s.Unico ? "UNIQUE " : "") + "INDEX " + Id(s.Indice) + " ON " + Id(s.Tabla) +
               " (" + cols + ")";
    }
};

}  // namespace

// Backquotes a name with inner backquotes doubled: a`b becomes `a``b`.
std::string EscritorSqlite::Identificador(std::string_view nombre) {
    std::string r = "`";
    for (char c : nombre) {
        if (c == '`') r += '`';
        r += c;
    }
    return r + "`";
}

// A new Escritor per call, so no CTE state carries over between statements.
std::vector<std::string> EscritorSqlite::Escribir(const tsql::Sentencia& s, const ContextoSqlite& c) {
    return Escritor(c).Sentencia(s);
}

std::string EscritorSqlite::Condicion(const tsql::Expresion& e, const ContextoSqlite& c) {
    return Escritor(c).CondicionIf(e);
}

}  // namespace holdara
