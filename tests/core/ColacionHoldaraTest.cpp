// HOLDARA_CI as a comparison: equal texts as SQL Server's default collation sees
// them, and a consistent order (indexes depend on it).

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "db/sqlite/ColacionHoldara.h"

using holdara::ColacionHoldara;

namespace {

int Signo(int x) { return (x > 0) - (x < 0); }

TEST(ColacionHoldara, Comparaciones) {
    struct Caso {
        const char* a;
        const char* b;
        int esperado;
    };
    const Caso casos[] = {
        {"GRP_Empresa", "GRP_EMPRESA", 0},
        {"ana", "ana   ", 0},
        {"ANA ", "ana", 0},
        {"", "   ", 0},
        {"\xC3\x81RBOL", "\xC3\xA1rbol", 0},          // ÁRBOL = árbol
        {"A\xC3\x91O", "a\xC3\xB1o", 0},              // AÑO = año
        {"\xC5\x92uvre", "\xC5\x93UVRE", 0},          // Œuvre = œUVRE
        {"arbol", "\xC3\xA1rbol", -1},                // accents count
        {" ana", "ana", -1},                          // leading blanks count
        {"ana\t", "ana", 1},                          // only blanks are trailing padding
        {"a", "b", -1},
        {"B", "a", 1},
        {"ab", "abc", -1},
        {"\xFF", "\xC3\xBF", 1},                      // a stray byte is not ÿ
    };
    for (const auto& c : casos) {
        EXPECT_EQ(Signo(ColacionHoldara::Comparar(c.a, c.b)), c.esperado) << c.a << " vs " << c.b;
        EXPECT_EQ(Signo(ColacionHoldara::Comparar(c.b, c.a)), -c.esperado) << c.b << " vs " << c.a;
    }
}

TEST(ColacionHoldara, OrdenTotalYCoherente) {
    // Sorting with it and then checking every pair: a broken order (not
    // transitive, not antisymmetric) shows as an inversion.
    std::vector<std::string> t = {"b", "B ", "a", "\xC3\xA1", "\xC3\x81", "A", "ab", "aB", "\xC3\xB1", "\xC3\x91",
                                  "n", "z", " ", "", "\xFF", "\xC3", "a b", "a  "};
    std::sort(t.begin(), t.end(), [](const auto& x, const auto& y) { return ColacionHoldara::Comparar(x, y) < 0; });
    for (size_t i = 0; i < t.size(); ++i)
        for (size_t j = i + 1; j < t.size(); ++j) EXPECT_LE(ColacionHoldara::Comparar(t[i], t[j]), 0) << i << "," << j;
}

}  // namespace
