// Values assigned to fields of another type, as ADO converts them, and the text
// forms dates and money take in the embedded engine.

#include <gtest/gtest.h>

#include "db/ado/Ado.h"
#include "comun/ErrorRegistro.h"
#include "db/ado/ConversionValor.h"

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
        {"ISO text to date", std::string("2024-01-31 10:20:30"), adDBTimeStamp, FechaHora{2024, 1, 31, 10, 20, 30}},
        {"suite text to date", std::string("05/03/2024"), adDBTimeStamp, FechaHora{2024, 3, 5, 0, 0, 0}},
        {"number to text", int64_t{7}, adVarChar, std::string("7")},
        {"empty is null", Vacio{}, adInteger, Nulo{}},
        {"null stays null", Nulo{}, adVarChar, Nulo{}},
    };
    for (const auto& c : casos) EXPECT_EQ(ConversionValor::ATipo(c.entrada, c.tipo, "F"), c.esperado) << c.nombre;
}

TEST(ConversionValor, ValoresSinFormaEnElTipo) {
    const std::pair<Valor, int> casos[] = {{std::string("abc"), adInteger}, {std::string("12x"), adCurrency},
                                           {std::string("31/02/2024"), adDBTimeStamp}, {std::string("si"), adBoolean},
                                           {1e300, adInteger}};
    for (const auto& [v, tipo] : casos) {
        try {
            ConversionValor::ATipo(v, tipo, "Precio");
            ADD_FAILURE() << ValorATexto(v) << " accepted for type " << tipo;
        } catch (const ErrorEjecucion& e) {
            EXPECT_EQ(e.Registro.Numero, CodigoAdo::TipoIncorrecto);
            EXPECT_NE(e.Registro.Descripcion.find("Precio"), std::string::npos);
        }
    }
}

TEST(ConversionValor, FechasComoTextoOrdenable) {
    EXPECT_EQ(ConversionValor::FechaATexto({2024, 1, 31, 0, 0, 0}), "2024-01-31");
    EXPECT_EQ(ConversionValor::FechaATexto({2024, 1, 31, 9, 5, 0}), "2024-01-31 09:05:00");
    for (const char* t : {"2024-01-31", "2024-01-31T00:00:00.000", "20240131", "31/1/2024"})
        EXPECT_EQ(ConversionValor::FechaDesdeTexto(t), (FechaHora{2024, 1, 31, 0, 0, 0})) << t;
    for (const char* t : {"", "2024-13-01", "2023-02-29", "2024-01-31 25:00", "hoy", "1/1/24"})
        EXPECT_FALSE(ConversionValor::FechaDesdeTexto(t).has_value()) << t;
}

}  // namespace
