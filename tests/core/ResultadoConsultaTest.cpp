// The compact result set: every kind of value comes back as it went in
// (texts of any length and bytes, dates whose parts do not fit the packed
// cell, the extremes of numbers), whatever mix of kinds a column holds, after
// the blocks grew past the size at which they become mappings of their own;
// edits in place, texts that refer to the arena, rows dropped, copies apart.

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "db/ado/ResultadoConsulta.h"

using namespace holdara;

namespace {

ResultadoConsulta ConColumnas(size_t n) {
    ResultadoConsulta r;
    r.Columnas.resize(n);
    return r;
}

using Clase = ResultadoConsulta::Clase;

}  // namespace

TEST(ResultadoConsulta, CadaClaseDeValorVuelveComoEntro) {
    const std::string binario("\0\x01\xff\0z", 5);
    const std::string limite(0xFFFFFE, 'a');          // the longest text whose length fits the cell
    const std::string largo = std::string(0xFFFFFF, 'b') + "Ñ";  // its length lives in the arena
    const struct {
        const char* nombre;
        Valor valor;
        Clase clase;
    } casos[] = {
        {"null", Nulo{}, Clase::Nulo},
        {"empty (never assigned)", Vacio{}, Clase::Vacio},
        {"true", true, Clase::Booleano},
        {"false", false, Clase::Booleano},
        {"int64 min", std::numeric_limits<int64_t>::min(), Clase::Entero},
        {"int64 max", std::numeric_limits<int64_t>::max(), Clase::Entero},
        {"double", -0.1, Clase::Doble},
        {"double infinity", std::numeric_limits<double>::infinity(), Clase::Doble},
        {"money", Moneda::DesdeDiezmilesimos(-123456789012345), Clase::Moneda},
        {"date", FechaHora{2024, 2, 29, 23, 59, 58}, Clase::Fecha},
        {"date before year 0", FechaHora{-5, 1, 1, 0, 0, 0}, Clase::Fecha},
        {"date parts beyond a byte", FechaHora{40000, 300, -1, 1000, 61, 99999}, Clase::Fecha},
        {"empty text", std::string(), Clase::Texto},
        {"text", std::string("Peña  "), Clase::Texto},
        {"bytes", binario, Clase::Texto},
        {"text at the cell's limit", limite, Clase::Texto},
        {"text beyond it", largo, Clase::Texto},
    };
    ResultadoConsulta r = ConColumnas(1);
    for (const auto& c : casos) r.Agregar(c.valor);
    // A text added after the long ones is still found where it is.
    r.AgregarTexto("fin");
    ASSERT_EQ(r.NumFilas(), std::size(casos) + 1);
    for (size_t i = 0; i < std::size(casos); ++i) {
        EXPECT_EQ(r.En(i, 0), casos[i].valor) << casos[i].nombre;
        EXPECT_EQ(r.ClaseEn(i, 0), casos[i].clase) << casos[i].nombre;
        if (const auto* s = std::get_if<std::string>(&casos[i].valor))
            EXPECT_EQ(r.TextoEn(i, 0), *s) << casos[i].nombre;
        else
            EXPECT_TRUE(r.TextoEn(i, 0).empty()) << casos[i].nombre;
    }
    EXPECT_EQ(r.TextoEn(std::size(casos), 0), "fin");
}

TEST(ResultadoConsulta, MuchasFilasDeClasesMezcladasPorColumna) {
    // Far more than one mapping's first size, the kinds of a column mixed as
    // SQLite leaves them (text in a number column, numbers in a text one).
    constexpr size_t kFilas = 300000;
    ResultadoConsulta r = ConColumnas(3);
    for (size_t f = 0; f < kFilas; ++f) {
        if (f % 3 == 0) r.AgregarTexto("abc" + std::to_string(f));
        else r.AgregarEntero(static_cast<int64_t>(f));
        if (f % 5 == 0) r.AgregarNulo();
        else r.AgregarDoble(static_cast<double>(f) / 4);
        r.AgregarTexto(std::string(f % 40, 'x'));
    }
    ASSERT_EQ(r.NumFilas(), kFilas);
    for (size_t f = 0; f < kFilas; f += 997) {
        if (f % 3 == 0) EXPECT_EQ(r.En(f, 0), Valor(std::string("abc" + std::to_string(f)))) << f;
        else EXPECT_EQ(r.En(f, 0), Valor(static_cast<int64_t>(f))) << f;
        if (f % 5 == 0) EXPECT_TRUE(r.EsNuloEn(f, 1)) << f;
        else EXPECT_EQ(r.En(f, 1), Valor(static_cast<double>(f) / 4)) << f;
        EXPECT_EQ(r.TextoEn(f, 2).size(), f % 40) << f;
    }
    // Three blocks, not one allocation per value.
    EXPECT_LT(r.BytesReservados(), kFilas * 3 * 9 * 2 + kFilas * 40);
}

TEST(ResultadoConsulta, EdicionesFilasQuitadasYCopias) {
    ResultadoConsulta r = ConColumnas(2);
    const std::vector<Valor> filas[] = {
        {int64_t{1}, std::string("  uno  ")},
        {int64_t{2}, std::string("dos")},
        {int64_t{3}, Nulo{}},
    };
    for (const auto& f : filas) r.AgregarFila(f);

    ResultadoConsulta copia = r;
    // A part of a text already in the arena is referred to; another value in
    // place of a number; a text in place of a null.
    r.FijarTexto(0, 1, r.TextoEn(0, 1).substr(2, 3));
    r.Fijar(1, 0, std::string("dos bis"));
    r.FijarTexto(2, 1, "tres");
    r.AgregarTexto(r.TextoEn(0, 1));
    r.AgregarTexto(r.TextoEn(2, 1));
    EXPECT_EQ(r.Fila(0), (std::vector<Valor>{int64_t{1}, std::string("uno")}));
    EXPECT_EQ(r.Fila(1), (std::vector<Valor>{std::string("dos bis"), std::string("dos")}));
    EXPECT_EQ(r.Fila(2), (std::vector<Valor>{int64_t{3}, std::string("tres")}));
    EXPECT_EQ(r.Fila(3), (std::vector<Valor>{std::string("uno"), std::string("tres")}));

    r.QuitarFila(1);
    ASSERT_EQ(r.NumFilas(), 3u);
    EXPECT_EQ(r.En(1, 0), Valor(int64_t{3}));
    EXPECT_EQ(r.TextoEn(2, 0), "uno");
    r.Truncar(1);
    EXPECT_EQ(r.NumFilas(), 1u);

    // The copy kept what was read, untouched by the edits.
    ASSERT_EQ(copia.NumFilas(), 3u);
    for (size_t f = 0; f < 3; ++f) EXPECT_EQ(copia.Fila(f), filas[f]) << f;
    ResultadoConsulta movida = std::move(copia);
    EXPECT_EQ(movida.TextoEn(1, 1), "dos");
    EXPECT_EQ(copia.NumFilas(), 0u);
}

TEST(ResultadoConsulta, TextoTomadoDelArenaMientrasCrece) {
    // Each text is copied from the arena into the arena, which grows (and
    // moves) beneath it several times.
    ResultadoConsulta r = ConColumnas(1);
    r.AgregarTexto(std::string(1000, 'q') + "!");
    for (size_t i = 0; i < 3000; ++i) r.AgregarTexto(r.TextoEn(i, 0));
    for (size_t i = 0; i <= 3000; i += 250) EXPECT_EQ(r.TextoEn(i, 0), std::string(1000, 'q') + "!") << i;
}
