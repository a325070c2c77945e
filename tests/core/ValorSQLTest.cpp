/*
 * Tests SQLValue, which writes a Valor as the text of a SQL literal for a type marker, and the ADO
 * type-code predicates. In the cases, "@" gives a number and "'" gives quoted text. An empty or
 * unknown marker gives the value as it stands. A numeric value too large raises ErrorEjecucion
 * with the overflow code. Each table row carries a name that is streamed into its assertion, so a
 * failing row identifies itself.
 */
#include <gtest/gtest.h>

#include <string>

#include "comun/ErrorRegistro.h"
#include "db/sql/TiposADO.h"
#include "db/sql/ValorSQL.h"

using namespace holdara;

namespace {

// One row of the literal table: the value and marker passed to SQLValue, and the exact text
// expected back.
struct Caso {
    const char* nombre;
    Valor valor;
    std::string tipo;
    std::string esperado;
};

TEST(SQLValue, EscribeElLiteral) {
    // Worked cases: "1.234,56" drops the dot and reads the comma as the decimal point, giving
    // 1234.56. "0,00015" rounds to four decimals, giving 0.0002. A Moneda of -15 ten-thousandths
    // prints -0.0015.
    const Caso casos[] = {
        {"numeroConComa", std::string("1234,5"), "@", "1234.5"},
        {"numeroConMiles", std::string("1.234,56"), "@", "1234.56"},
        {"numeroConPunto", std::string(" -12.75 "), "@", "-12.75"},
        {"numeroRedondeaCuatroDecimales", std::string("0,00015"), "@", "0.0002"},
        {"numeroDesdeDouble", 12.5, "@", "12.5"},
        {"numeroDesdeEntero", int64_t{7}, "@", "7"},
        {"numeroDesdeMoneda", Moneda::DesdeDiezmilesimos(-15), "@", "-0.0015"},
        {"textoNoNumericoEsCero", std::string("abc"), "@", "0"},
        {"textoVacioEsCero", std::string(), "@", "0"},
        {"nuloNumericoEsCero", Nulo{}, "@", "0"},
        {"nuloTextoSinComillas", Nulo{}, "'", "NULL"},
        {"nuloSinTipo", Nulo{}, "", "NULL"},
        {"texto", std::string("Pérez"), "'", "'Pérez'"},
        {"comillaDobladaQuedaUnLiteral", std::string("O'Brien'; DROP TABLE T --"), "'",
         "'O''Brien''; DROP TABLE T --'"},
        {"vacioEntreComillas", Vacio{}, "'", "''"},
        {"fecha", FechaHora{2024, 12, 31}, "'", "'31/12/2024'"},
        {"sinTipoTalCual", std::string("GETDATE()"), "", "GETDATE()"},
        {"otroTipoTalCual", int64_t{42}, "x", "42"},
    };
    for (const auto& c : casos) EXPECT_EQ(SQLValue(c.valor, c.tipo), c.esperado) << c.nombre;
}

TEST(SQLValue, NumeroFueraDelRangoDeMonedaEsDesbordamiento) {
    // Each value fails a different way: a 20-digit string, a huge double, and INT64_MAX, which is
    // a valid integer yet still counts as out of range.
    for (const Valor& v : {Valor(std::string("99999999999999999999")), Valor(1e300), Valor(INT64_MAX)}) {
        try {
            SQLValue(v, "@");
            // Reached only when SQLValue returned instead of throwing; the loop still goes on to
            // the next value.
            ADD_FAILURE() << ValorATexto(v);
        } catch (const ErrorEjecucion& e) {
            // Checks the error's code, not just its type, so another ErrorEjecucion would fail the
            // test.
            EXPECT_EQ(e.Registro.Numero, CodigoError::Desbordamiento) << ValorATexto(v);
        }
    }
}

TEST(TiposADO, ClasificaCodigosComoNumeroOTexto) {
    // Each row gives the expected answer of all five predicates for one code. Strings with blanks
    // count as numbers, while "7a", "0x7", Nulo and Vacio match none.
    struct Clase {
        const char* nombre;
        Valor codigo;
        bool fecha, texto, numero, moneda, logico;
    } casos[] = {
        {"fecha", int64_t{7}, true, false, false, false, false},
        {"fechaHoraComoTexto", std::string("135"), true, false, false, false, false},
        {"archivoTiempo", 64.0, true, false, false, false, false},
        {"bstr", int64_t{8}, false, true, false, false, false},
        {"charConBlancos", std::string(" 129 "), false, true, false, false, false},
        {"varchar", int64_t{200}, false, true, false, false, false},
        {"entero", std::string("3"), false, false, true, false, false},
        {"numerico", int64_t{131}, false, false, true, false, false},
        {"sinSignoGrande", int64_t{21}, false, false, true, false, false},
        {"moneda", int64_t{6}, false, false, false, true, false},
        {"logico", std::string("11"), false, false, false, false, true},
        {"variante", int64_t{12}, false, false, false, false, false},
        {"cero", int64_t{0}, false, false, false, false, false},
        {"textoNoNumerico", std::string("7a"), false, false, false, false, false},
        {"hexadecimalNoEsNumero", std::string("0x7"), false, false, false, false, false},
        {"nulo", Nulo{}, false, false, false, false, false},
        {"vacio", Vacio{}, false, false, false, false, false},
    };
    for (const auto& c : casos) {
        EXPECT_EQ(adodate(c.codigo), c.fecha) << c.nombre;
        EXPECT_EQ(ADOText(c.codigo), c.texto) << c.nombre;
        EXPECT_EQ(ADONumeric(c.codigo), c.numero) << c.nombre;
        EXPECT_EQ(ADOCurrency(c.codigo), c.moneda) << c.nombre;
        EXPECT_EQ(ADOBoolean(c.codigo), c.logico) << c.nombre;
        // The quote is expected exactly for codes classed as date or text, so this assertion ties
        // ADOComilla to the two predicates above.
        EXPECT_EQ(ADOComilla(c.codigo), c.fecha || c.texto ? "'" : "") << c.nombre;
    }
}

}  // namespace
