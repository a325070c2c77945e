/*
 * Checks InterpretarFechaDMA against a table of texts. The texts cover day-month-year with slash,
 * dash or dot, year-first with dash or slash, two-digit years (29 reads as 2029, 30 as 1930),
 * impossible days and rejected shapes.
 */
#include <gtest/gtest.h>

#include <string>

#include "db/sql/FechaDMA.h"

using namespace holdara;

TEST(InterpretarFechaDMA, FormasDeDiaMesAnio) {
    struct {
        std::string texto;
        std::string esperado;  // empty: not a date
    } casos[] = {
        {"31/12/2024", "31/12/2024"}, {"1/2/2024", "01/02/2024"}, {"01-02-2024", "01/02/2024"},
        {"1.2.24", "01/02/2024"},     {"5/6/29", "05/06/2029"},   {"5/6/30", "05/06/1930"},
        {"2024-12-31", "31/12/2024"}, {"2024/2/29", "29/02/2024"}, {"29/02/2000", "29/02/2000"},
        {"29/02/1900", ""},           {"31/04/2024", ""},          {"0/1/2024", ""},
        {"1/13/2024", ""},            {"1/2", ""},                 {"1/2/2024 10:00", ""},
        {" 1/2/2024", ""},            {"1/2-2024", ""},            {"1/2/024", ""},
        {"123/1/2024", ""},           {"2024.12.31", ""},          {"0099-01-01", ""},
        {"ABC", ""},                  {"", ""},                    {"1/2/20245", ""},
    };
    for (const auto& c : casos) {
        auto f = InterpretarFechaDMA(c.texto);
        // A failed reading prints as empty, so an empty expected text means the reading must fail;
        // the input is streamed so a failing row names itself.
        EXPECT_EQ(f ? FechaDDMMYYYY(*f) : "", c.esperado) << c.texto;
    }
}
