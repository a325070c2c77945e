#pragma once
// What both ways to a PostgreSQL server share (psqlODBC's DialectoOdbcPostgres
// and the libpq engine MotorPostgres): PostgreSQL's errors read as SQL
// Server's, and the catalogue queries with the reading of the Transact-SQL
// declarations the writer keeps as comments. One place, so that both engines
// answer alike.

#include <functional>
#include <string>
#include <vector>
#include <string_view>

#include "db/ado/Motor.h"

namespace holdara {

class ComunPostgres {
public:
    // An error the server raised, by its SQLSTATE and primary message (no
    // "ERROR:" prefix, no DETAIL lines), as SQL Server reports the same
    // failure: native number, ADO number and wording. `nativo`, the client's
    // own code, tells a state nothing maps whether the server raised it.
    static ErrorProveedor ClasificarError(std::string_view estado, const std::string& mensaje, int32_t nativo,
                                          std::string_view fuente);

    // The tables and views of the session's schema: name, comment (the name
    // as declared), relkind.
    static constexpr const char* ConsultaTablas =
        "SELECT c.relname, obj_description(c.oid, 'pg_class'), c.relkind FROM pg_class c "
        "JOIN pg_namespace n ON n.oid = c.relnamespace WHERE n.nspname = current_schema() "
        "AND c.relkind IN ('r', 'v', 'p') ORDER BY c.relkind <> 'v' DESC, c.relname";
    // The columns of one table of the session's schema (its lower-case name as
    // the one "?" parameter), in order: name, declaration comment, position,
    // NOT NULL, PostgreSQL's type, default, type oid, type modifier.
    static constexpr const char* ConsultaColumnas =
        "SELECT a.attname, col_description(a.attrelid, a.attnum), a.attnum, a.attnotnull, "
        "format_type(a.atttypid, a.atttypmod), pg_get_expr(d.adbin, d.adrelid), a.atttypid, a.atttypmod "
        "FROM pg_attribute a JOIN pg_class c ON c.oid = a.attrelid "
        "JOIN pg_namespace n ON n.oid = c.relnamespace "
        "LEFT JOIN pg_attrdef d ON d.adrelid = a.attrelid AND d.adnum = a.attnum "
        "WHERE n.nspname = current_schema() AND c.relname = ? AND a.attnum > 0 AND NOT a.attisdropped "
        "ORDER BY a.attnum";
    // The primary key's columns of one table of the session's schema, in key order.
    static constexpr const char* ConsultaClavePrimaria =
        "SELECT a.attname FROM pg_index i JOIN pg_class c ON c.oid = i.indrelid "
        "JOIN pg_namespace n ON n.oid = c.relnamespace "
        "JOIN pg_attribute a ON a.attrelid = i.indrelid AND a.attnum = ANY (i.indkey) "
        "WHERE n.nspname = current_schema() AND c.relname = ? AND i.indisprimary "
        "ORDER BY array_position(i.indkey, a.attnum)";
    // The indexes of one table of the session's schema (its lower-case name as
    // the one "?" parameter): a row per key column, in index and column order:
    // index, unique, primary key's, partial, column (NULL for an expression),
    // descending.
    static constexpr const char* ConsultaIndices =
        "SELECT ci.relname, i.indisunique, i.indisprimary, i.indpred IS NOT NULL, a.attname, "
        "(i.indoption[k.pos - 1] & 1) = 1 "
        "FROM pg_index i JOIN pg_class c ON c.oid = i.indrelid "
        "JOIN pg_namespace ns ON ns.oid = c.relnamespace JOIN pg_class ci ON ci.oid = i.indexrelid "
        "CROSS JOIN LATERAL unnest(i.indkey::int2[]) WITH ORDINALITY AS k(attnum, pos) "
        "LEFT JOIN pg_attribute a ON a.attrelid = i.indrelid AND a.attnum = k.attnum AND k.attnum > 0 "
        "WHERE ns.nspname = current_schema() AND c.relname = ? AND k.pos <= i.indnkeyatts "
        "ORDER BY ci.relname, k.pos";
    // The catalogue's indexes of `tabla` from those rows (expression and
    // partial ones left out), each column named as `declarado` gives it, each
    // index without the table's name the writer puts before it.
    static std::vector<IndiceCatalogo> Indices(const std::string& tabla, const ResultadoConsulta& filas,
                                               const std::function<std::string(const std::string&)>& declarado);
    static std::string NombreIndice(const std::string& tabla, std::string indice);

    // The name a table is shown under: its comment when that is the same name
    // with its letter case as declared.
    static std::string NombreDeclarado(const std::string& nombre, const std::string& comentario);
    // A catalogue column from the declaration "type|Name" the writer kept;
    // false when there is none or its type is unknown.
    static bool DescribirDeclarada(const std::string& declaracion, ColumnaCatalogo& c);
    // The name part of a declaration, or `columna` when it has none.
    static std::string NombreDeDeclaracion(const std::string& declaracion, std::string columna);
    // A result column of a table made by the layer read with the type of its
    // declaration (bit as Boolean, money as Currency, lengths as declared).
    static void AplicarDeclaracion(ResultadoConsulta& r, size_t columna, const std::string& declaracion);
    // Whether a declaration makes its column money.
    static bool DeclaradoMoneda(const std::string& declaracion);
    static std::string Minusculas(std::string s);

    // Another database of the server (USE, DefaultDatabase): its name as the
    // server spells it, found ignoring letter case as SQL Server names
    // databases (the "?" parameters: the name asked for, twice); no row when
    // there is none.
    static constexpr const char* ConsultaBase =
        "SELECT datname FROM pg_database WHERE lower(datname) = lower(?) AND datallowconn "
        "ORDER BY datname <> ?, datname LIMIT 1";
    // The connection string (as CadenaOdbc::ParaPostgres writes it) on the database `base`.
    static std::string CadenaEnBase(const std::string& cadena, const std::string& base);
    // Statements that end, begin or mark a transaction themselves: no
    // savepoint of an engine's or a driver's may stand around them.
    static bool DeTransaccion(const std::string& sentencia);
    // SQL Server's error for a database that is not there.
    static ErrorMotor BaseInexistente(const std::string& nombre, std::string_view fuente);
};

}  // namespace holdara
