// Values assigned to fields of another type, as ADO converts them, and the text
// forms dates and money take in the embedded engine.

#include <gtest/gtest.h>

#include "db/ado/Ado.h"
#include "comun/ErrorRegistro.h"
#include "db/ado/ConversionValor.h"
#include "db/ado/Motor.h"

using namespace holdara;

namespace {

TEST(ConversionValor, AsignacionesEntreTipos) {
    struct Caso {
        const char* nombre;
        Valor entrada;
        int tipo;
        Valor esperado;
    };
    const Caso casos[] = {
        {"text False to bit", std::string("False"), adBoolean, false},
        {"text True to bit", std::string(" true "), adBoolean, true},
        {"number to bit", int64_t{-1}, adBoolean, true},
        {"VB True to int is -1", true, adInteger, int64_t{-1}},
        {"double to int rounds half to even", 2.5, adInteger, int64_t{2}},
        {"text to int", std::string(" 42 "), adInteger, int64_t{42}},
        {"text with decimals to int", std::string("3.5"), adSmallInt, int64_t{4}},
        {"text to money exactly", std::string("12.3456"), adCurrency, Moneda::DesdeDiezmilesimos(123456)},
        {"decimal comma to money", std::string("-0,5"), adCurrency, Moneda::DesdeDiezmilesimos(-5000)},
        {"double to money", 0.1 + 0.2, adCurrency, Moneda::DesdeDiezmilesimos(3000)},
        {"largest money from text", std::string("922337203685477.5807"), adCurrency,
         Moneda::DesdeDiezmilesimos(INT64_MAX)},
        {"smallest money from text", std::string("-922337203685477.5808"), adCurrency,
         Moneda::DesdeDiezmilesimos(INT64_MIN)},
        {"a fifth decimal rounds", std::string("98765432109876.54325"), adCurrency,
         Moneda::DesdeDiezmilesimos(987654321098765433)},
        {"a double's exact value", 98765432109876.5432, adCurrency, Moneda::DesdeDiezmilesimos(987654321098765469)},
        {"half a ten-thousandth of a double", 0.00005, adCurrency, Moneda::DesdeDiezmilesimos(1)},
        {"money to numeric stays exact", Moneda::DesdeDiezmilesimos(987654321098765432), adNumeric,
         Moneda::DesdeDiezmilesimos(987654321098765432)},
        {"long numeric text stays text", std::string("1234567890123456789012345678901234.5678"), adNumeric,
         std::string("1234567890123456789012345678901234.5678")},
        {"short numeric text is a double", std::string("0.1000"), adNumeric, 0.1},
        {"ISO text to date", std::string("2024-01-31 10:20:30"), adDBTimeStamp, FechaHora{2024, 1, 31, 10, 20, 30}},
        {"suite text to date", std::string("05/03/2024"), adDBTimeStamp, FechaHora{2024, 3, 5, 0, 0, 0}},
        {"number to text", int64_t{7}, adVarChar, std::string("7")},
        {"empty is null", Vacio{}, adInteger, Nulo{}},
        {"null stays null", Nulo{}, adVarChar, Nulo{}},
    };
    // The case name is streamed with each failure so the failing row can be identified.
    for (const auto& c : casos) EXPECT_EQ(ConversionValor::ATipo(c.entrada, c.tipo, "F"), c.esperado) << c.nombre;
}

TEST(ConversionValor, ValoresSinFormaEnElTipo) {
    // None of these values has a form in its target type, not even 1e300 for an integer. Each must
    // throw ErrorEjecucion with TipoIncorrecto and a description naming the field "Precio".
    const std::pair<Valor, int> casos[] = {{std::string("abc"), adInteger}, {std::string("12x"), adCurrency},
                                           {std::string("31/02/2024"), adDBTimeStamp}, {std::string("si"), adBoolean},
                                           {1e300, adInteger}};
    for (const auto& [v, tipo] : casos) {
        try {
            ConversionValor::ATipo(v, tipo, "Precio");
            // This is reached only if ATipo returned instead of throwing.
            ADD_FAILURE() << ValorATexto(v) << " accepted for type " << tipo;
        } catch (const ErrorEjecucion& e) {
            EXPECT_EQ(e.Registro.Numero, CodigoAdo::TipoIncorrecto);
            EXPECT_NE(e.Registro.Descripcion.find("Precio"), std::string::npos);
        }
    }
}

// Beyond money's range a value fails as SQL Server's arithmetic overflow (8115),
// never wrapping round to the other end.
TEST(ConversionValor, MonedaFueraDeRangoDesborda) {
    // Each value lies just past an end of the money range. The double 922337203685477.5807 cannot
    // be held exactly: doubles near 9.2e14 are spaced 0.125 apart, so it becomes ...477.625, above
    // the maximum. 922337203685478 exceeds the integer part by one.
    const Valor casos[] = {std::string("922337203685477.5808"), std::string("-922337203685477.5809"),
                           std::string("922337203685477.58075"), 922337203685477.5807, -1e15,
                           int64_t{922337203685478}, std::string("99999999999999999999")};
    for (const auto& v : casos) {
        try {
            Valor r = ConversionValor::ATipo(v, adCurrency, "Precio");
            ADD_FAILURE() << ValorATexto(v) << " gave " << ValorATexto(r);
        } catch (const ErrorMotor& e) {
            EXPECT_EQ(e.Registro.Numero, CodigoError::ErrorEnComando) << ValorATexto(v);
            ASSERT_FALSE(e.Errores.empty());
            EXPECT_EQ(e.Errores[0].NativeError, 8115) << ValorATexto(v);
        }
    }
}

TEST(ConversionValor, FechasComoTextoOrdenable) {
    // A midnight time is left out of the text, while any other time adds " hh:mm:ss".
    EXPECT_EQ(ConversionValor::FechaATexto({2024, 1, 31, 0, 0, 0}), "2024-01-31");
    EXPECT_EQ(ConversionValor::FechaATexto({2024, 1, 31, 9, 5, 0}), "2024-01-31 09:05:00");
    // FechaDesdeTexto accepts ISO with or without a time, ISO with "T" and milliseconds, compact
    // yyyymmdd, and d/m/yyyy.
    for (const char* t : {"2024-01-31", "2024-01-31T00:00:00.000", "20240131", "31/1/2024"})
        EXPECT_EQ(ConversionValor::FechaDesdeTexto(t), (FechaHora{2024, 1, 31, 0, 0, 0})) << t;
    // It returns no value for empty text, month 13, February 29 of 2023, hour 25, words, and
    // two-digit years.
    for (const char* t : {"", "2024-13-01", "2023-02-29", "2024-01-31 25:00", "hoy", "1/1/24"})
        EXPECT_FALSE(ConversionValor::FechaDesdeTexto(t).has_value()) << t;
}

}  // namespace
