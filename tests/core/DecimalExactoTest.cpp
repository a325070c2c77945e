// Exact decimal arithmetic with SQL Server's result types (ReglasTipo) and the
// answers SQL Server documents for decimal, numeric and money.
#include <gtest/gtest.h>

#include "comun/DecimalExacto.h"
#include "db/tsql/ReglasTipo.h"

namespace holdara {
namespace {

using tsql::ReglasTipo;
using tsql::TipoSql;
using R = DecimalExacto::Redondeo;

// Parses a literal and records a test failure naming the text if it is rejected, then still
// returns a default DecimalExacto so the rest of the test keeps running.
DecimalExacto D(std::string_view t) {
    auto d = DecimalExacto::DesdeTexto(t);
    EXPECT_TRUE(d) << t;
    return d.value_or(DecimalExacto{});
}

// One table row: the operator, each operand as text with the precision and scale it is declared
// with, and the SQL type text and value expected for the result.
struct CasoDecimal {
    char op;
    const char* a;
    int pa, sa;
    const char* b;
    int pb, sb;
    const char* tipo;      // the result type SQL Server gives
    const char* esperado;  // nullptr: arithmetic overflow (8115)
};

TEST(DecimalExacto, OperaComoSqlServerConSuPrecisionYEscala) {
    const CasoDecimal casos[] = {
        {'+', "0.1", 1, 1, "0.2", 1, 1, "numeric(2,1)", "0.3"},
        {'+', "98765432109876.5432", 18, 4, "0.0001", 18, 4, "numeric(19,4)", "98765432109876.5433"},
        {'-', "922337203685477.5807", 19, 4, "0.0001", 19, 4, "numeric(20,4)", "922337203685477.5806"},
        {'-', "-1.5", 2, 1, "2.25", 3, 2, "numeric(4,2)", "-3.75"},
        // Multiplication beyond 38 digits keeps the integral part: decimal(38,17).
        {'*', "0.0000009000", 30, 20, "1.0000000000", 30, 20, "numeric(38,17)", "0.00000090000000000"},
        {'*', "1.2345678901", 38, 10, "1.0000000001", 38, 10, "numeric(38,6)", "1.234568"},
        {'*', "-2.5", 2, 1, "0.5", 1, 1, "numeric(4,2)", "-1.25"},
        // Division keeps at least six decimals and cuts toward zero.
        {'/', "1.0", 2, 1, "3", 1, 0, "numeric(7,6)", "0.333333"},
        {'/', "2.0", 2, 1, "3", 1, 0, "numeric(7,6)", "0.666666"},
        {'/', "-2.0", 2, 1, "3", 1, 0, "numeric(7,6)", "-0.666666"},
        {'/', "0.3", 5, 1, "0.1", 5, 1, "numeric(12,7)", "3.0000000"},
        {'/', "10000000000000000000000000000000", 38, 0, "3", 38, 0, "numeric(38,6)",
         "3333333333333333333333333333333.333333"},
        // No room for the integral part: overflow, never a wrapped or cut value.
        {'/', "10000000000000000000000000000000000000", 38, 0, "3", 38, 0, "numeric(38,6)", nullptr},
        {'+', "99999999999999999999999999999999999999", 38, 0, "1", 38, 0, "numeric(38,0)", nullptr},
        {'*', "10000000000000000000", 38, 0, "10000000000000000000", 38, 0, "numeric(38,0)", nullptr},
        // The remainder keeps the dividend's sign, and its operands are brought
        // to one scale past 38 digits.
        {'%', "-98765432109876.5432", 18, 4, "1000", 4, 0, "numeric(8,4)", "-876.5432"},
        {'%', "10.5", 3, 1, "-3", 1, 0, "numeric(2,1)", "1.5"},
        {'%', "99999999999999999999999999999999999999", 38, 0, "0.7", 1, 1, "numeric(1,1)", "0.3"},
        {'%', "1", 1, 0, "0", 1, 0, "numeric(1,0)", nullptr},
    };
    // Each row checks two things: the type ReglasTipo derives, and the exact value computed at
    // that type.
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.a) + " " + c.op + " " + c.b);
        TipoSql ta = TipoSql::Decimal(c.pa, c.sa), tb = TipoSql::Decimal(c.pb, c.sb);
        // The result type comes only from the two operand types, never from their values; for
        // example, two decimal(1,1) operands added give numeric(2,1).
        TipoSql t = ReglasTipo::Aritmetica(c.op, ta, tb);
        EXPECT_EQ(t.Sql(), c.tipo);
        // Operands are first fitted to their declared types, as a column would store them. The
        // ASSERT means a table text that does not fit its own type ends the whole test, not just
        // this row.
        auto a = D(c.a).Ajustar(c.pa, c.sa), b = D(c.b).Ajustar(c.pb, c.sb);
        ASSERT_TRUE(a && b);
        // Division cuts toward zero and every other operator rounds, as the table's comments
        // state.
        R r = c.op == '/' ? R::Truncar : R::Redondear;
        // The operation is computed directly at the derived precision and scale, so the result
        // either fits that type or yields no value. For example, 1.0 / 3 at numeric(7,6) gives
        // 0.333333.
        auto x = DecimalExacto::Operar(c.op, *a, *b, t.Precision, t.Escala, r);
        if (!c.esperado) {
            // The streamed message is only evaluated when the expectation fails, which is only
            // when x holds a value, so dereferencing it here reads an engaged optional.
            EXPECT_FALSE(x) << x->ATexto();
            continue;
        }
        // ASSERT returns from the test, so one unexpected overflow also skips the remaining rows.
        ASSERT_TRUE(x);
        EXPECT_EQ(x->ATexto(), c.esperado);
    }
}

TEST(DecimalExacto, MoneyGuardaDiezmilesimasYDesbordaFueraDeSuRango) {
    struct Caso {
        char op;
        const char *a, *b, *esperado;
    };
    const Caso casos[] = {
        {'*', "12345.6789", "12345.6789", "152415787.5019"},  // 152415787.50190521
        {'*', "0.0001", "0.5", "0.0001"},                     // rounds half away from zero
        {'/', "2", "3", "0.6666"},
        {'+', "922337203685477.5806", "0.0001", "922337203685477.5807"},
        {'-', "-922337203685477.5807", "0.0001", "-922337203685477.5808"},
        {'+', "922337203685477.5807", "0.0001", nullptr},
        {'-', "-922337203685477.5808", "0.0001", nullptr},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.a) + " " + c.op + " " + c.b);
        // Every money operation is done at full 38-digit precision and scale 4. For example,
        // 12345.6789 * 12345.6789 = 152415787.50190521 rounds to 152415787.5019.
        auto x = DecimalExacto::Operar(c.op, D(c.a), D(c.b), DecimalExacto::kMaximoDigitos, 4,
                                       c.op == '/' ? R::Truncar : R::Redondear);
        // Even the overflow rows must produce a value here, because 38 digits easily hold them;
        // only the conversion to money below may fail.
        ASSERT_TRUE(x);
        auto m = x->AMoneda();
        if (!c.esperado) {
            EXPECT_FALSE(m);
            continue;
        }
        ASSERT_TRUE(m);
        // The money value is turned back into a DecimalExacto so it can be compared as text.
        EXPECT_EQ(DecimalExacto::DesdeMoneda(*m).ATexto(), c.esperado);
    }
}

TEST(DecimalExacto, ConvierteRedondeandoYLeeLosDoblesDeArchivosViejos) {
    // Ties round away from zero: 0.125 becomes 0.13 and -0.125 becomes -0.13, while truncating
    // -0.125 gives -0.12.
    EXPECT_EQ(D("0.125").AEscala(2)->ATexto(), "0.13");
    EXPECT_EQ(D("-0.125").AEscala(2)->ATexto(), "-0.13");
    EXPECT_EQ(D("-0.125").AEscala(2, R::Truncar)->ATexto(), "-0.12");
    EXPECT_EQ(D("2.5").AEscala(0)->ATexto(), "3");
    EXPECT_FALSE(D("123.45").Ajustar(4, 2));  // 8115: three integral digits do not fit numeric(4,2)
    // Rounding happens before the fit check: 99.995 rounds to 100.00, which needs three integral
    // digits and so no longer fits numeric(4,2).
    EXPECT_EQ(D("99.995").Ajustar(4, 2), std::nullopt);
    EXPECT_EQ(D("99.994").Ajustar(4, 2)->ATexto(), "99.99");
    // A value kept as a double reads as its shortest form, then at the column's scale.
    EXPECT_EQ(DecimalExacto::DesdeDoble(0.3)->ATexto(), "0.3");
    // As a double, 0.1 + 0.2 is not exactly 0.3, but rescaling to four decimals rounds the stray
    // digits away.
    EXPECT_EQ(DecimalExacto::DesdeDoble(0.1 + 0.2)->AEscala(4)->ATexto(), "0.3000");
    EXPECT_EQ(DecimalExacto::DesdeDoble(-1234567.5)->ATexto(), "-1234567.5");
    // A value far beyond 38 digits yields no value instead of a truncated one.
    EXPECT_FALSE(DecimalExacto::DesdeDoble(1e300));
    EXPECT_TRUE(D("0.3").CabeEnDoble());
    // Fifteen significant digits are accepted as fitting a double, while the eighteen and nineteen
    // digits below are refused.
    EXPECT_TRUE(D("922337203685477").CabeEnDoble());
    EXPECT_FALSE(D("98765432109876.5432").CabeEnDoble());
    EXPECT_FALSE(D("922337203685477.5807").CabeEnDoble());
    // Texts: SQL Server's decimal literal form only, at most 38 digits.
    EXPECT_EQ(D("  -000012.3400 ").ATexto(), "-12.34");
    EXPECT_EQ(D("12345678901234567890123456789012345678").ATexto(), "12345678901234567890123456789012345678");
    // Thirty-eight digits are accepted above, but thirty-nine are rejected.
    EXPECT_FALSE(DecimalExacto::DesdeTexto("123456789012345678901234567890123456789"));
    EXPECT_FALSE(DecimalExacto::DesdeTexto("1e5"));
    EXPECT_FALSE(DecimalExacto::DesdeTexto("."));
    EXPECT_FALSE(DecimalExacto::DesdeTexto("1.2.3"));
    EXPECT_EQ(D(".5").ATexto(), "0.5");
}

// ROUND keeps the scale (748.58 and its overflow are SQL Server's own
// examples), FLOOR and CEILING give whole numbers, POWER rounds once at the end.
TEST(DecimalExacto, RedondeaYElevaSinPasarPorUnDoble) {
    // A negative lugares rounds to the left of the decimal point, and the result keeps the input's
    // scale.
    struct Caso {
        const char* x;
        int lugares;
        R r;
        const char* esperado;
    } redondeos[] = {
        {"748.58", -1, R::Redondear, "750.00"},  {"748.58", -2, R::Redondear, "700.00"},
        {"748.58", -4, R::Redondear, "0.00"},    {"748.58", -3, R::Redondear, "1000.00"},
        {"-2.5", 0, R::Redondear, "-3.0"},       {"-98765432109876.5432", 3, R::Redondear, "-98765432109876.5430"},
        {"1.999", 2, R::Truncar, "1.990"},       {"-1.999", 0, R::Truncar, "-1.000"},
        {"0.5", -60, R::Redondear, "0.0"},       {"12.34", 5, R::Redondear, "12.34"},
    };
    // Rounding 748.58 to -3 places carries into a new digit (1000.00). Asking for more places than
    // exist (-60) gives zero, and asking for more places than the scale (5 on 12.34) leaves the
    // value unchanged.
    for (const auto& c : redondeos) {
        auto v = D(c.x).RedondeadoA(c.lugares, c.r);
        ASSERT_TRUE(v) << c.x;
        EXPECT_EQ(v->ATexto(), c.esperado) << c.x << " " << c.lugares;
    }
    // 1000.00 no longer fits the decimal(5,2) of 748.58.
    EXPECT_FALSE(D("748.58").RedondeadoA(-3, R::Redondear)->Ajustar(5, 2));

    // Piso moves toward negative infinity and Techo toward positive infinity, so for a negative
    // number Piso grows the magnitude and Techo drops the fraction.
    EXPECT_EQ(D("-98765432109876.5432").Piso().ATexto(), "-98765432109877");
    EXPECT_EQ(D("-98765432109876.5432").Techo().ATexto(), "-98765432109876");
    // A 34-digit integral part with four decimals is exactly 38 digits, and the ceiling carries
    // into the last integral digit.
    EXPECT_EQ(D("1234567890123456789012345678901234.0001").Techo().ATexto(), "1234567890123456789012345678901235");
    EXPECT_EQ(D("-0.5").Absoluto().ATexto(), "0.5");

    struct Potencia {
        const char* base;
        int64_t n;
        int escala;
        const char* esperado;  // nullptr: overflow or no value
    } potencias[] = {
        {"98765432109876.5432", 2, 4, "9754610579850632523702179545.5815"},
        {"2.5", 3, 1, "15.6"},
        {"2.0", -2, 1, "0.3"},
        {"-1.5", -7, 1, "-0.1"},
        {"0.1", -20, 1, "100000000000000000000.0"},
        {"1.0001", 10000, 4, "2.7181"},
        {"0.99", 1000, 2, "0.00"},
        {"1.7", 150, 1, "36926505171389432251064150202562814.0"},
        {"12", 0, 0, "1"},
        {"10", 38, 0, nullptr},
        {"0", -1, 0, nullptr},
    };
    for (const auto& c : potencias) {
        // The power is computed exactly and rounded once to the requested scale. For example,
        // 2.5^3 = 15.625 becomes 15.6, and 2.0^-2 = 0.25 becomes 0.3 because ties round away from
        // zero.
        auto v = DecimalExacto::Potencia(D(c.base), c.n, 38, c.escala);
        if (!c.esperado) {
            // 10^38 needs 39 digits, and 0 raised to a negative power has no value; both return
            // nothing.
            EXPECT_FALSE(v) << c.base << "^" << c.n;
            continue;
        }
        ASSERT_TRUE(v) << c.base << "^" << c.n;
        EXPECT_EQ(v->ATexto(), c.esperado) << c.base << "^" << c.n;
    }
}

TEST(DecimalExacto, ComparaPorValorSinImportarLaEscala) {
    // Equality ignores scale, so trailing zeros and a negative zero compare equal to their shorter
    // forms.
    EXPECT_EQ(D("1.10"), D("1.1"));
    EXPECT_LT(D("-0.5"), D("0.25"));
    EXPECT_LT(D("-922337203685477.5808"), D("-922337203685477.5807"));
    EXPECT_GT(D("98765432109876.5432"), D("98765432109876.5431"));
    EXPECT_LT(D("0"), D("0.0001"));
    EXPECT_EQ(D("-0.0"), D("0"));
}

}  // namespace
}  // namespace holdara
