// Dates as SQL Server reads, writes and counts them: the rules the writer folds
// literals with and the engine's functions run.

#include <gtest/gtest.h>

#include <string>

#include "db/tsql/ErrorTsql.h"
#include "db/tsql/FechasTsql.h"

using holdara::tsql::ErrorTsql;
using holdara::tsql::FechasTsql;
using holdara::tsql::Instante;
using holdara::tsql::OrdenFecha;
using Tipo = holdara::tsql::FechasTsql::TipoFecha;

namespace {

// The stored form of a reading, or "error <n>".
std::string Leer(const std::string& texto, OrdenFecha orden = OrdenFecha::DiaMesAnio, Tipo tipo = Tipo::DateTime,
                 int estilo = -1) {
    // Leer throws ErrorTsql for text the engine refuses; catching it lets each table row state a
    // failure as "error " plus the native number, such as the 242 expected for 31/02/2024, beside
    // successful stored forms.
    try {
        // A successful reading is turned back into its stored text, so one string comparison
        // checks both the parse and the normalised form.
        return FechasTsql::Almacenada(FechasTsql::Leer(texto, orden, tipo, estilo));
    } catch (const ErrorTsql& e) {
        return "error " + std::to_string(e.Nativo);
    }
}

// Each case fixes the login's date order, the target type and a CONVERT style, -1 being the same
// default Leer takes.
TEST(FechasTsql, LecturaDeTextosComoUnLoginEnCastellano) {
    struct Caso {
        const char* texto;
        OrdenFecha orden;
        Tipo tipo;
        int estilo;
        const char* esperado;
    } casos[] = {
        {"20241201", OrdenFecha::DiaMesAnio, Tipo::DateTime, -1, "2024-12-01"},
        {" 20241201 10:30 ", OrdenFecha::MesDiaAnio, Tipo::DateTime, -1, "2024-12-01 10:30:00"},
        {"01/12/2024", OrdenFecha::DiaMesAnio, Tipo::DateTime, -1, "2024-12-01"},
        {"01/12/2024", OrdenFecha::MesDiaAnio, Tipo::DateTime, -1, "2024-01-12"},
        {"1-2-24 18:05:09", OrdenFecha::DiaMesAnio, Tipo::DateTime, -1, "2024-02-01 18:05:09"},
        {"31.12.49", OrdenFecha::DiaMesAnio, Tipo::DateTime, -1, "2049-12-31"},  // two-digit year window
        {"31.12.50", OrdenFecha::DiaMesAnio, Tipo::DateTime, -1, "1950-12-31"},
        // A year written first: year-day-month under dmy for datetime, not for date.
        {"2024-01-12", OrdenFecha::DiaMesAnio, Tipo::DateTime, -1, "2024-12-01"},
        {"2024-01-12", OrdenFecha::DiaMesAnio, Tipo::Date, -1, "2024-01-12"},
        {"2024-12-15 08:00:00", OrdenFecha::DiaMesAnio, Tipo::DateTime, -1, "error 242"},
        {"2024-12-15 08:00:00", OrdenFecha::DiaMesAnio, Tipo::DateTime, 120, "2024-12-15 08:00:00"},
        {"2024-12-15T08:00:00.5", OrdenFecha::DiaMesAnio, Tipo::DateTime, -1, "2024-12-15 08:00:00.500"},
        {"01/12/2024", OrdenFecha::MesDiaAnio, Tipo::DateTime, 103, "2024-12-01"},
        {"12/01/2024", OrdenFecha::DiaMesAnio, Tipo::DateTime, 101, "2024-12-01"},
        {"2024-12-01 10:30:00.123", OrdenFecha::DiaMesAnio, Tipo::DateTime, 121, "2024-12-01 10:30:00.123"},
        {"2024-12-01 10:30:00.001", OrdenFecha::DiaMesAnio, Tipo::DateTime, 121, "2024-12-01 10:30:00"},
        {"2024-12-01 23:59:59.999", OrdenFecha::DiaMesAnio, Tipo::DateTime, 121, "2024-12-02"},
        {"1 dic 2024 5:30 PM", OrdenFecha::DiaMesAnio, Tipo::DateTime, -1, "2024-12-01 17:30:00"},
        {"12:00 AM", OrdenFecha::DiaMesAnio, Tipo::DateTime, -1, "1900-01-01"},
        {"", OrdenFecha::DiaMesAnio, Tipo::DateTime, -1, "1900-01-01"},
        {"31/02/2024", OrdenFecha::DiaMesAnio, Tipo::DateTime, -1, "error 242"},
        {"29/02/2023", OrdenFecha::DiaMesAnio, Tipo::DateTime, -1, "error 242"},
        {"01/01/1700", OrdenFecha::DiaMesAnio, Tipo::DateTime, -1, "error 242"},
        {"01/01/1700", OrdenFecha::DiaMesAnio, Tipo::Date, -1, "1700-01-01"},
        {"abc", OrdenFecha::DiaMesAnio, Tipo::DateTime, -1, "error 241"},
        {"01/12/2024 25:00", OrdenFecha::DiaMesAnio, Tipo::DateTime, -1, "error 242"},
        {"01/12/2024 x", OrdenFecha::DiaMesAnio, Tipo::DateTime, -1, "error 241"},
        {"01/12/2024", OrdenFecha::DiaMesAnio, Tipo::DateTime, 999, "error 281"},
    };
    // The style is streamed with the text because the same text is read under several styles.
    for (const auto& c : casos)
        EXPECT_EQ(Leer(c.texto, c.orden, c.tipo, c.estilo), c.esperado) << c.texto << " style " << c.estilo;
}

// Stored forms drop a zero time and zero seconds, yet sorting them as strings must match sorting
// them in time, and each must round-trip through DesdeAlmacenada.
TEST(FechasTsql, UnaSolaFormaGuardadaQueOrdenaComoElTiempo) {
    const char* ordenadas[] = {"2024-12-01", "2024-12-01 00:00:00.003", "2024-12-01 00:00:01", "2024-12-01 10:00:00",
                               "2024-12-02"};
    // Consecutive pairs are compared as std::string, that is by bytes, which is the order the
    // stored form promises.
    for (size_t i = 0; i + 1 < std::size(ordenadas); ++i) EXPECT_LT(std::string(ordenadas[i]), ordenadas[i + 1]);
    for (const char* t : ordenadas) {
        auto f = FechasTsql::DesdeAlmacenada(t);
        ASSERT_TRUE(f) << t;
        EXPECT_EQ(FechasTsql::Almacenada(*f), t);
    }
    // An explicit midnight and a bare date must parse to equal values, so one instant has one
    // stored text.
    EXPECT_EQ(FechasTsql::DesdeAlmacenada("2024-12-01 00:00:00"), FechasTsql::DesdeAlmacenada("2024-12-01"));
    // A day-first text and a day that does not exist both give an empty result.
    EXPECT_FALSE(FechasTsql::DesdeAlmacenada("01/12/2024"));
    EXPECT_FALSE(FechasTsql::DesdeAlmacenada("2024-02-30"));
}

TEST(FechasTsql, EstilosDeConvert) {
    // The seventh field prints as .040 under styles 121 and 126.
    Instante i{2024, 3, 5, 18, 7, 9, 40};
    struct Caso {
        int estilo;
        const char* esperado;
    } casos[] = {{0, "Mar  5 2024  6:07PM"},  {100, "Mar  5 2024  6:07PM"},   {1, "03/05/24"},
                 {101, "03/05/2024"},         {103, "05/03/2024"},            {3, "05/03/24"},
                 {104, "05.03.2024"},         {105, "05-03-2024"},            {106, "05 Mar 2024"},
                 {108, "18:07:09"},           {111, "2024/03/05"},            {112, "20240305"},
                 {120, "2024-03-05 18:07:09"}, {121, "2024-03-05 18:07:09.040"}, {23, "2024-03-05"},
                 {126, "2024-03-05T18:07:09.040"}};
    // value_or("?") turns an unsupported style into a visible mismatch instead of dereferencing an
    // empty result.
    for (const auto& c : casos) EXPECT_EQ(FechasTsql::Formatear(i, c.estilo).value_or("?"), c.esperado) << c.estilo;
    // Midnight prints as 12:00AM, and December's short name is Dic.
    EXPECT_EQ(FechasTsql::Formatear(Instante{2024, 12, 1}, 0).value_or("?"), "Dic  1 2024 12:00AM");
    // An unknown style yields an empty result rather than throwing.
    EXPECT_FALSE(FechasTsql::Formatear(i, 999));
}

TEST(FechasTsql, DateAddDateDiffDatePart) {
    // f dereferences without checking, so every literal given to it must be a valid stored form.
    auto f = [](const char* t) { return *FechasTsql::DesdeAlmacenada(t); };
    auto s = [&](const char* t, const char* parte, int64_t n) {
        return FechasTsql::Almacenada(FechasTsql::Sumar(f(t), parte, n));
    };
    // Adding a month keeps the day where it exists and otherwise falls to the month's last day: 31
    // January plus one month is 29 February in 2024.
    EXPECT_EQ(s("2024-01-31", "month", 1), "2024-02-29");
    // The same clamp applies to years: 29 February 2024 plus one year has no 29th, so it becomes
    // 28 February 2025.
    EXPECT_EQ(s("2024-02-29", "year", 1), "2025-02-28");
    EXPECT_EQ(s("2024-03-31", "quarter", -1), "2023-12-31");
    EXPECT_EQ(s("2024-12-31 23:00:00", "hour", 2), "2025-01-01 01:00:00");
    EXPECT_EQ(s("2024-03-01", "day", -1), "2024-02-29");
    EXPECT_EQ(s("2024-03-01", "week", 2), "2024-03-15");
    // Going past 9999-12-31 throws ErrorTsql instead of producing a date.
    EXPECT_THROW(FechasTsql::Sumar(f("9999-12-31"), "day", 1), ErrorTsql);

    // Boundaries crossed, not whole units.
    EXPECT_EQ(FechasTsql::Diferencia("year", f("2024-12-31"), f("2025-01-01")), 1);
    // 31 January to 1 February crosses one month boundary though only a day passes.
    EXPECT_EQ(FechasTsql::Diferencia("month", f("2024-01-31"), f("2024-02-01")), 1);
    // One second before midnight to midnight still crosses one day boundary.
    EXPECT_EQ(FechasTsql::Diferencia("day", f("2024-12-01 23:59:59"), f("2024-12-02")), 1);
    // The order of the arguments matters: the later date first gives a negative count.
    EXPECT_EQ(FechasTsql::Diferencia("day", f("2024-12-02"), f("2024-12-01")), -1);
    EXPECT_EQ(FechasTsql::Diferencia("hour", f("2024-12-01 10:59:59"), f("2024-12-01 11:00:00")), 1);
    // Weeks always begin on Sunday for DATEDIFF: Saturday to Sunday is one.
    EXPECT_EQ(FechasTsql::Diferencia("week", f("2024-11-30"), f("2024-12-01")), 1);
    // Sunday 1 December to Saturday 7 December stays inside one Sunday-started week, so the count
    // is zero.
    EXPECT_EQ(FechasTsql::Diferencia("week", f("2024-12-01"), f("2024-12-07")), 0);

    // 2024-12-01 is a Sunday: 7 with DATEFIRST 1 (Spanish), 1 with DATEFIRST 7.
    EXPECT_EQ(FechasTsql::Parte("weekday", f("2024-12-01"), 1), 7);
    EXPECT_EQ(FechasTsql::Parte("weekday", f("2024-12-01"), 7), 1);
    // Week 1 is the week holding 1 January; with DATEFIRST 1 it ends on Sunday 7 January, and
    // Monday 8 January begins week 2.
    EXPECT_EQ(FechasTsql::Parte("week", f("2024-01-07"), 1), 1);  // Jan 1st 2024 was a Monday
    EXPECT_EQ(FechasTsql::Parte("week", f("2024-01-08"), 1), 2);
    // 2024 is a leap year, so its last day is the 366th.
    EXPECT_EQ(FechasTsql::Parte("dayofyear", f("2024-12-31"), 1), 366);
    EXPECT_EQ(FechasTsql::Parte("quarter", f("2024-04-01"), 1), 2);
}

TEST(FechasTsql, FechasComoNumerosDesde1900) {
    // Days count from 1900-01-01 as zero, with the time of day as a fraction: noon on the next day
    // is 1.5.
    EXPECT_EQ(FechasTsql::ADias(Instante{1900, 1, 1}), 0);
    EXPECT_EQ(FechasTsql::ADias(Instante{1900, 1, 2, 12}), 1.5);
    // 45625 whole days after 1900-01-01 is 2024-12-01, and the .75 fraction below adds 18 hours.
    EXPECT_EQ(FechasTsql::Almacenada(FechasTsql::DesdeDias(45625)), "2024-12-01");
    EXPECT_EQ(FechasTsql::Almacenada(FechasTsql::DesdeDias(45625.75)), "2024-12-01 18:00:00");
    // Negative counts go before 1900: -1 is the day before.
    EXPECT_EQ(FechasTsql::Almacenada(FechasTsql::DesdeDias(-1)), "1899-12-31");
}

}  // namespace
