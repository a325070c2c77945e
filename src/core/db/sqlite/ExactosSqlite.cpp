/*
 * Builds the SQL text the writer emits for decimal and money values, mostly calls to the
 * `holdara_*` functions registered in FuncionesSqlite. Type names travel as quoted string
 * literals, with an unknown type as ''. Numeric literals are recognised through Numero, and a
 * negated literal counts as one. The static helpers share no state and can be called in any order.
 */
#include "db/sqlite/ExactosSqlite.h"

#include <charconv>
#include <cstdint>

#include "comun/DecimalExacto.h"
#include "db/ado/ConversionValor.h"
#include "db/sqlite/NumeroTextoSqlite.h"
#include "db/sqlite/ValoresSqlite.h"

namespace holdara {

using tsql::ClaseExpr;
using tsql::ClaseTipo;

namespace {

std::string Cadena(std::string_view s) { return ValoresSqlite::Literal(ValorSqlite::DeTexto(std::string(s))); }

std::string NombreTipo(const tsql::TipoSql& t) { return Cadena(t.Conocido() ? t.Sql() : std::string()); }

// The number a literal writes, sign included; nothing for any other expression.
std::optional<std::string> Numero(const tsql::Expresion* e) {
    if (!e) return std::nullopt;
    if (e->Clase == ClaseExpr::Numero) return e->Texto;
    if (e->Clase == ClaseExpr::Unario && e->Texto == "-" && e->Hijos[0]->Clase == ClaseExpr::Numero)
        return "-" + e->Hijos[0]->Texto;
    return std::nullopt;
}

}  // namespace

bool ExactosSqlite::TipoExacto(const tsql::TipoSql& t) {
    return t.Clase == ClaseTipo::Decimal || t.Clase == ClaseTipo::Moneda;
}

bool ExactosSqlite::Columna(const tsql::ColumnaEsquema* c) {
    return c && c->Colacion == NumeroTextoSqlite::Colacion;
}

bool ExactosSqlite::LiteralLargo(const tsql::Expresion* e) {
    auto n = Numero(e);
    // Numbers with an exponent are never counted as long.
    if (!n || n->find_first_of("eE") != std::string::npos) return false;
    // With a decimal point, the literal is long when DobleExacto reports that no double gives it
    // back.
    if (n->find('.') != std::string::npos) return !ConversionValor::DobleExacto(*n);
    // A whole number beyond bigint is a decimal to SQL Server, a double to SQLite.
    int64_t entero = 0;
    // Out-of-range or partly parsed digits count as long. For example, 9223372036854775808 exceeds
    // int64 and is written as a decimal.
    auto [fin, ec] = std::from_chars(n->data(), n->data() + n->size(), entero);
    return ec != std::errc() || fin != n->data() + n->size();
}

std::string ExactosSqlite::TextoLiteral(std::string_view numero) {
    // Text that DecimalExacto cannot read is quoted as written.
    if (auto d = DecimalExacto::DesdeTexto(numero)) return Cadena(d->ATexto());
    return Cadena(numero);
}

std::string ExactosSqlite::Declaracion(const tsql::TipoSql& t) {
    return NumeroTextoSqlite::Declaracion(t.Nombre, t.Precision, t.Escala, t.Clase == ClaseTipo::Decimal) +
           " COLLATE " + NumeroTextoSqlite::Colacion;
}

std::string ExactosSqlite::Guardar(const std::string& valor, const tsql::TipoSql& destino) {
    // NULL is passed on unwrapped.
    if (valor == "NULL") return valor;
    return "holdara_guardar(" + valor + ", " + NombreTipo(destino) + ")";
}

std::string ExactosSqlite::GuardarEnDoble(const std::string& valor, const tsql::TipoSql& destino) {
    if (valor == "NULL") return valor;
    return "holdara_guardar_doble(" + valor + ", " + NombreTipo(destino) + ")";
}

std::string ExactosSqlite::Comparable(const std::string& sql, const tsql::TipoSql& tipo,
                                      const tsql::ColumnaEsquema* columna, const tsql::Expresion* nodo) {
    if (Columna(columna)) return sql;
    if (tipo.Clase == ClaseTipo::Nulo) return "NULL";
    // A literal without an exponent is compared as its quoted text, with no function call at run
    // time.
    if (auto n = Numero(nodo); n && n->find_first_of("eE") == std::string::npos) return TextoLiteral(*n);
    return "holdara_exacto_texto(" + sql + ", " + NombreTipo(tipo) + ")";
}

std::string ExactosSqlite::Negativo(const std::string& sql, const tsql::TipoSql& tipo) {
    // Computed as 0 − x, with 0 typed as int and the result typed as x.
    return "holdara_exacto('-', 0, " + sql + ", " + NombreTipo(tipo) + ", 'int', " + NombreTipo(tipo) + ")";
}

}  // namespace holdara
