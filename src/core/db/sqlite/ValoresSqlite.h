#pragma once
// Values as SQLite stores them (null, integer, real, text; dates as the text
// FechasTsql::Almacenada gives) converted with SQL Server's rules. The same
// code folds literals while the statement is written and runs inside the
// engine's functions (holdara_convertir, holdara_operar) for everything else,
// so a literal and a column give one answer.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "comun/DecimalExacto.h"

#include "db/tsql/FechasTsql.h"
#include "db/tsql/TipoSql.h"

namespace holdara {

struct ValorSqlite {
    enum class Clase { Nulo, Entero, Real, Texto } Tipo = Clase::Nulo;
    int64_t Entero = 0;
    double Real = 0;
    std::string Texto;

    static ValorSqlite Nulo() { return {}; }
    static ValorSqlite DeEntero(int64_t v);
    static ValorSqlite DeReal(double v);
    static ValorSqlite DeTexto(std::string v);
};

class ValoresSqlite {
public:
    // CAST / CONVERT (`asignacion` false) or storing into a column of type
    // `destino` (true: texts are not cut, the engine's length check refuses them).
    // `origen` is the value's type as the writer knew it (unknown allowed).
    // Throws tsql::ErrorTsql with SQL Server's number.
    static ValorSqlite Convertir(const ValorSqlite& v, const tsql::TipoSql& destino, const tsql::TipoSql& origen,
                                 int estilo, tsql::OrdenFecha orden, bool asignacion);

    // + - * / % on values whose types only show now: text + text joins, numbers
    // compute, a text beside a number becomes a number (245 when it is none).
    static ValorSqlite Operar(char op, const ValorSqlite& a, const ValorSqlite& b);

    // The instant a stored date holds, also as other tools store dates
    // ("yyyy-mm-ddThh:mm", "yyyy-m-d"); nothing when the text is no date.
    static std::optional<tsql::Instante> Fecha(const ValorSqlite& v);

    // The value written as a SQLite literal.
    static std::string Literal(const ValorSqlite& v);

    // A number with an exponent ("1.0e+15", as SQLite writes a double into a
    // text column) as the decimal the double shows; nothing for any other text.
    static std::optional<DecimalExacto> DecimalDeTextoConExponente(std::string_view texto);

    // "dmy" / "mdy" / "ymd" and back.
    static std::string TextoOrden(tsql::OrdenFecha orden);
    static tsql::OrdenFecha OrdenDeTexto(std::string_view texto);
};

}  // namespace holdara
