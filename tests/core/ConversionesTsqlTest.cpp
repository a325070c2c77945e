// Numbers and texts converted as SQL Server converts them, with its errors.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "db/sqlite/ValoresSqlite.h"
#include "db/tsql/ConversionesTsql.h"
#include "db/tsql/ErrorTsql.h"
#include "db/tsql/TipoSql.h"

using holdara::ValoresSqlite;
using holdara::ValorSqlite;
using holdara::tsql::ConversionesTsql;
using holdara::tsql::ErrorTsql;
using holdara::tsql::OrdenFecha;
using holdara::tsql::TipoSql;

namespace {

// Parses a declared type name such as "numeric(10,2)" into a TipoSql.
TipoSql T(const char* declarado) { return TipoSql::Declarado(declarado); }

// Prints a value with its class prefix, so the integer 1 ("i:1"), a real ("r:1") and the text '1'
// stay distinct in expected strings. "?" covers any class the switch does not list.
std::string Texto(const ValorSqlite& v) {
    switch (v.Tipo) {
        case ValorSqlite::Clase::Nulo: return "NULL";
        case ValorSqlite::Clase::Entero: return "i:" + std::to_string(v.Entero);
        case ValorSqlite::Clase::Real: {
            char b[64];
            // Ten significant digits hide binary error, so a stored 2.35 prints as "r:2.35".
            std::snprintf(b, sizeof b, "r:%.10g", v.Real);
            return b;
        }
        case ValorSqlite::Clase::Texto: return "'" + v.Texto + "'";
    }
    return "?";
}

// CAST(valor AS destino) with the value's known type, or "error <n>".
std::string Convertir(const ValorSqlite& v, const char* destino, const char* origen, int estilo = -1,
                      bool asignacion = false) {
    // The date order is always day-month-year, so "01/12/2024" reads as 1 December.
    try {
        return Texto(ValoresSqlite::Convertir(v, T(destino), T(origen), estilo, OrdenFecha::DiaMesAnio, asignacion));
    } catch (const ErrorTsql& e) {
        // A failure becomes "error " plus the native number, so successes and errors are compared
        // alike as strings.
        return "error " + std::to_string(e.Nativo);
    }
}

// Short builders for text, integer and real values used by the case tables.
ValorSqlite Tx(const std::string& t) { return ValorSqlite::DeTexto(t); }
ValorSqlite En(int64_t n) { return ValorSqlite::DeEntero(n); }
ValorSqlite Re(double d) { return ValorSqlite::DeReal(d); }

TEST(ConversionesTsql, CastYConvertComoSqlServer) {
    struct Caso {
        const char* nombre;
        ValorSqlite valor;
        const char* destino;
        const char* origen;
        int estilo;
        bool asignacion;
        // Worked rules: empty text casts to 0; "1.5" to int fails but the real -12.9 truncates to
        // -12; numeric rounds half away from zero (-2.345 to -2.35). varchar without a length
        // means 30; char pads with blanks; asignacion true skips truncation. An integer too long
        // for varchar(3) becomes "*" while a decimal fails. Noon rounds the day up (45626), one
        // above the 45625 that maps back to the date.
        const char* esperado;
    } casos[] = {
        {"textoAEnteroConBlancos", Tx("  -42 "), "int", "varchar(10)", -1, false, "i:-42"},
        {"textoVacioEsCero", Tx(""), "int", "varchar(10)", -1, false, "i:0"},
        {"textoConDecimalesNoEsEntero", Tx("1.5"), "int", "varchar(10)", -1, false, "error 245"},
        {"textoQueDesbordaUnInt", Tx("3000000000"), "int", "varchar(10)", -1, false, "error 248"},
        {"textoDeCuarentaCifras", Tx(std::string(40, '9')), "bigint", "varchar(50)", -1, false, "error 248"},
        {"cuarentaCifrasConUnaLetraAlFinal", Tx(std::string(40, '9') + "x"), "bigint", "varchar(50)", -1, false,
         "error 245"},
        {"realAEnteroTrunca", Re(-12.9), "int", "numeric(5,1)", -1, false, "i:-12"},
        {"enteroFueraDeTinyint", En(300), "tinyint", "int", -1, false, "error 8115"},
        {"textoANumericRedondea", Tx("2.345"), "numeric(10,2)", "varchar(10)", -1, false, "r:2.35"},
        {"negativoRedondeaLejosDelCero", Re(-2.345), "numeric(10,2)", "numeric(4,3)", -1, false, "r:-2.35"},
        {"numericQueNoCabe", Re(1000), "numeric(5,2)", "int", -1, false, "error 8115"},
        {"exponenteNoEsNumeric", Tx("1e3"), "numeric(10,2)", "varchar(10)", -1, false, "error 8114"},
        {"exponenteEsFloat", Tx("1e3"), "float", "varchar(10)", -1, false, "r:1000"},
        {"monedaConSignoYMiles", Tx("$1,234.5"), "money", "varchar(10)", -1, false, "r:1234.5"},
        {"monedaInvalida", Tx("12x"), "money", "varchar(10)", -1, false, "error 235"},
        {"bitDeTexto", Tx("TRUE"), "bit", "varchar(10)", -1, false, "i:1"},
        {"bitDeNumero", En(-3), "bit", "int", -1, false, "i:1"},
        {"bitInvalido", Tx("si"), "bit", "varchar(10)", -1, false, "error 245"},
        {"textoCortado", Tx("abcdef"), "varchar(3)", "varchar(10)", -1, false, "'abc'"},
        {"sinLargoSonTreinta", Tx("0123456789012345678901234567890123456789"), "varchar", "varchar(50)", -1, false,
         "'012345678901234567890123456789'"},
        {"charRelleno", Tx("ab"), "char(4)", "varchar(10)", -1, false, "'ab  '"},
        {"asignarNoCorta", Tx("abcdef"), "varchar(3)", "varchar(10)", -1, true, "'abcdef'"},
        {"enteroQueNoCabeEsAsterisco", En(12345), "varchar(3)", "int", -1, false, "'*'"},
        {"decimalQueNoCabe", Re(123.45), "varchar(3)", "numeric(5,2)", -1, false, "error 8115"},
        {"decimalConSuEscala", En(8950), "varchar(20)", "numeric(18,4)", -1, false, "'8950.0000'"},
        {"monedaConDosDecimales", Re(12.5), "varchar(20)", "money", -1, false, "'12.50'"},
        {"floatConSeisCifras", Re(1234567.0), "varchar(20)", "float", -1, false, "'1.23457e+006'"},
        {"fechaGuardadaATexto", Tx("2024-12-01 18:05:09"), "varchar(10)", "datetime", 103, false, "'01/12/2024'"},
        {"fechaEstiloCeroEnCastellano", Tx("2024-12-01"), "varchar(30)", "datetime", -1, false,
         "'Dic  1 2024 12:00AM'"},
        {"textoAFechaConDmy", Tx("01/12/2024"), "datetime", "varchar(10)", -1, false, "'2024-12-01'"},
        {"fechaGuardadaSeLeeTalCual", Tx("2024-01-12"), "datetime", "datetime", -1, false, "'2024-01-12'"},
        {"fechaAEnteroRedondeaElDia", Tx("2024-12-01 12:00:00"), "int", "datetime", -1, false, "i:45626"},
        {"numeroAFecha", En(45625), "datetime", "int", -1, false, "'2024-12-01'"},
        {"fechaADateQuitaLaHora", Tx("2024-12-01 18:05:09"), "date", "datetime", -1, false, "'2024-12-01'"},
        {"nuloSigueNulo", ValorSqlite::Nulo(), "int", "varchar(10)", -1, false, "NULL"},
    };
    // Each case runs through Convertir, so an unexpected throw other than ErrorTsql fails the
    // whole test instead of one case.
    for (const auto& c : casos)
        EXPECT_EQ(Convertir(c.valor, c.destino, c.origen, c.estilo, c.asignacion), c.esperado) << c.nombre;
}

TEST(ConversionesTsql, OperacionesCuyoTipoSeVeAlCorrer) {
    // Operar applies an operator to two values whose result type depends on the values at run
    // time; errors become "error n" as in Convertir.
    auto op = [](char o, const ValorSqlite& a, const ValorSqlite& b) {
        try {
            return Texto(ValoresSqlite::Operar(o, a, b));
        } catch (const ErrorTsql& e) {
            return "error " + std::to_string(e.Nativo);
        }
    };
    EXPECT_EQ(op('+', Tx("12"), Tx("30")), "'1230'");
    // Text plus text concatenates ("1230"), but text plus an integer converts the text: 12 + 30 =
    // 42.
    EXPECT_EQ(op('+', Tx("12"), En(30)), "i:42");
    EXPECT_EQ(op('+', En(30), Tx("abc")), "error 245");
    EXPECT_EQ(op('+', Tx("abc"), ValorSqlite::Nulo()), "NULL");
    EXPECT_EQ(op('-', Tx("a"), Tx("b")), "error 8117");
    // Integer division truncates toward zero (-7/2 = -3), and the remainder takes the dividend's
    // sign (-7 % 3 = -1).
    EXPECT_EQ(op('/', En(-7), En(2)), "i:-3");
    EXPECT_EQ(op('%', En(-7), En(3)), "i:-1");
    EXPECT_EQ(op('/', En(1), En(0)), "error 8134");
    EXPECT_EQ(op('%', Re(7.5), En(2)), "r:1.5");
}

TEST(ConversionesTsql, RedondeoYStr) {
    // Rounding is half away from zero (2.5 to 3, -2.5 to -3) and follows the decimal text. 1.005
    // gives 1.01 even though its double is slightly below 1.005. Negative digits round to tens:
    // 155 gives 160, 0.4 gives 0. A true third argument truncates: 2.567 gives 2.5.
    EXPECT_EQ(ConversionesTsql::Redondear(2.5, 0), 3);
    EXPECT_EQ(ConversionesTsql::Redondear(-2.5, 0), -3);
    EXPECT_EQ(ConversionesTsql::Redondear(1.005, 2), 1.01);
    EXPECT_EQ(ConversionesTsql::Redondear(0.1 + 0.2, 2), 0.3);
    EXPECT_EQ(ConversionesTsql::Redondear(155, -1), 160);
    EXPECT_EQ(ConversionesTsql::Redondear(999.5, 0), 1000);
    EXPECT_EQ(ConversionesTsql::Redondear(2.567, 1, true), 2.5);
    EXPECT_EQ(ConversionesTsql::Redondear(-2.567, 1, true), -2.5);
    EXPECT_EQ(ConversionesTsql::Redondear(0.4, -1), 0);
    // Str right-aligns in the given length, default 10 with no decimals. Decimals shrink to fit
    // (1234.5678 in 6 gives "1234.6"). An integer part that cannot fit gives that many asterisks.
    EXPECT_EQ(ConversionesTsql::Str(123.45, 6, 1), " 123.5");
    EXPECT_EQ(ConversionesTsql::Str(12), "        12");
    EXPECT_EQ(ConversionesTsql::Str(-2.5), "        -3");
    EXPECT_EQ(ConversionesTsql::Str(1234.5678, 6, 2), "1234.6");  // decimals give way
    EXPECT_EQ(ConversionesTsql::Str(123456, 3), "***");
}

}  // namespace
