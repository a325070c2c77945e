// The lookups' default order of texts: Spanish letters where a reader expects
// them, accents only breaking ties, letter case ignored.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "lookup/ClavesOrdenTexto.h"
#include "lookup/OrdenDeTextos.h"

using namespace holdara;

namespace {

// The texts sorted by the default order (stable, as the lookup sorts).
std::vector<std::string> Ordenados(std::vector<std::string> textos) {
    const ClavesDeTextos claves =
        OrdenTextosPredeterminado()(textos.size(), [&](size_t i) { return std::string_view(textos[i]); });
    EXPECT_EQ(claves.Cuantas(), textos.size());
    std::vector<uint32_t> orden(textos.size());
    for (uint32_t i = 0; i < orden.size(); ++i) orden[i] = i;
    std::stable_sort(orden.begin(), orden.end(), [&](uint32_t a, uint32_t b) { return claves.Comparar(a, b) < 0; });
    std::vector<std::string> r;
    for (uint32_t i : orden) r.push_back(textos[i]);
    return r;
}

TEST(OrdenDeTextos, OrdenDeUnLector) {
    struct Caso {
        const char* nombre;
        std::vector<std::string> esperado;  // in order; given reversed
    };
    const Caso casos[] = {
        {"Ñ is a letter after N", {"Nube", "Nudo", "Ñandú", "ñoqui", "Oso", "Zeta"}},
        {"accented letters beside their base", {"Apio", "Árbol", "Avión", "Azul", "Eco", "Élite", "Ese"}},
        {"accents break ties", {"cajon", "cajón", "Cajones", "cajónes"}},
        {"blanks and signs before digits, digits before letters", {"caja 2", "caja-2", "caja2", "cajaB"}},
        {"Latin-1 letters fold to their base", {"Cedro", "Çedro", "Dedo", "über", "Uva", "yo", "ÿo", "Zinc"}},
        {"a ligature as its two letters", {"Adios", "Æsir", "Afin", "Strasse", "Straße", "Strata"}},
        {"characters beyond Latin-1 after the letters", {"Zorro", "Ωmega", "漢字"}},
        {"a text before the longer ones it begins", {"", "a", "a a", "ab"}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        std::vector<std::string> alReves(c.esperado.rbegin(), c.esperado.rend());
        EXPECT_EQ(Ordenados(alReves), c.esperado);
    }
}

TEST(OrdenDeTextos, ClavesSinMayusculasYDeAscii) {
    // Texts that differ only by letter case have one key and keep their order.
    EXPECT_EQ(ClavesOrdenTexto::De("ÑANDÚ"), ClavesOrdenTexto::De("ñandú"));
    EXPECT_NE(ClavesOrdenTexto::De("Ñandu"), ClavesOrdenTexto::De("Ñandú"));
    EXPECT_EQ(Ordenados({"b", "A", "B", "a", "b"}), (std::vector<std::string>{"A", "a", "b", "B", "b"}));
    // A plain ASCII text's key is its bytes' weights and a 0: the list compares
    // such texts where they lie, against the keys of any other text.
    const std::string ascii[] = {"", "Caja 2-B", "~zZ09 {}", std::string("a\0b", 3)};
    for (const std::string& t : ascii) {
        std::string pesos;
        for (unsigned char b : t) pesos += static_cast<char>(ClavesOrdenTexto::PesoAscii(b));
        EXPECT_EQ(ClavesOrdenTexto::De(t), pesos + '\0') << t;
    }
    // Malformed UTF-8 still gets a key and a place.
    EXPECT_EQ(Ordenados({"\xFF\xFE", "a"}), (std::vector<std::string>{"a", "\xFF\xFE"}));
}

}  // namespace
