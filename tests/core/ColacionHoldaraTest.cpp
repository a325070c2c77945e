// The collations as comparisons: equal texts as SQL Server's default collation
// sees them, a consistent order (indexes depend on it), HOLDARA_CI_AS ordering
// as SQL Server sorts; and LIKE, UPPER/LOWER, CHARINDEX, REPLACE under them.

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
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

TEST(ColacionHoldara, LaLinguisticaTieneLaMismaIgualdadYOrdenaComoSqlServer) {
    std::vector<std::string> t = {"o", "\xC3\xB1" /* ñ */, "b", "A", "n", "\xC3\xA1" /* á */, "C", "nz", "1", "_x",
                                  "z", "\xC3\x91" "a" /* Ña */, "a b", "ab", " ", "\xC3\x81" /* Á */, "\xC3\xBF"};
    // Same equality as HOLDARA_CI for every pair.
    for (const auto& x : t)
        for (const auto& y : t)
            EXPECT_EQ(ColacionHoldara::CompararLinguistico(x, y) == 0, ColacionHoldara::Comparar(x, y) == 0) << x << "," << y;
    std::sort(t.begin(), t.end(),
              [](const auto& x, const auto& y) { return ColacionHoldara::CompararLinguistico(x, y) < 0; });
    for (size_t i = 0; i < t.size(); ++i)
        for (size_t j = i + 1; j < t.size(); ++j)
            EXPECT_LE(ColacionHoldara::CompararLinguistico(t[i], t[j]), 0) << t[i] << "," << t[j];
    auto antes = [](const char* a, const char* b) { return ColacionHoldara::CompararLinguistico(a, b) < 0; };
    EXPECT_TRUE(antes("A", "\xC3\xA1"));                // a before á
    EXPECT_TRUE(antes("\xC3\xA1", "b"));                // á before b
    EXPECT_TRUE(antes("\xC3\xA1rbol", "Lima"));          // accents do not push a word after z
    EXPECT_TRUE(antes("nz", "\xC3\xB1a"));              // ñ after n
    EXPECT_TRUE(antes("\xC3\x91" "a", "o"));               // and before o
    EXPECT_TRUE(antes("_x", "1"));                        // punctuation, digits, letters
    EXPECT_TRUE(antes("9", "a"));
    EXPECT_EQ(ColacionHoldara::CompararLinguistico("\xC3\x81rbol  ", "\xC3\xA1RBOL"), 0);
}

TEST(ColacionHoldara, LikeConLaColacion) {
    const std::string largo(200, 'a');  // many "%" against a long value: no exponential search
    struct Caso {
        const char* valor;
        const char* patron;
        const char* escape;
        bool casa;
    } casos[] = {
        {"PE\xC3\x91" "A", "pe\xC3\xB1" "a", nullptr, true},  // PEÑA LIKE peña
        {"\xC3\x81RBOL", "\xC3\xA1rb%", nullptr, true},
        {"arbol", "\xC3\xA1rbol", nullptr, false},
        {"Beto", "[a-c]%", nullptr, true},
        {"dora", "[a-c]%", nullptr, false},
        {"\xC3\xB1u", "[m-o]_", nullptr, true},             // ñ between n and o
        {"Ana", "[^a]%", nullptr, false},
        {"eva", "[^a]%", nullptr, true},
        {"a]b", "a[]]b", nullptr, true},
        {"a[b", "a[b", nullptr, true},                          // an unclosed [ is itself
        {"50%", "50!%", "!", true},
        {"500", "50!%", "!", false},
        {"abc  ", "abc", nullptr, true},                        // trailing blanks of the value
        {"abc", "abc ", nullptr, false},                        // but the pattern's count
        {"abc", "%", nullptr, true},
        {"", "%", nullptr, true},
        {"", "_", nullptr, false},
        {"aXbXc", "%x%x%", nullptr, true},
        {largo.c_str(), "%a%a%a%a%b", nullptr, false},
    };
    for (const auto& c : casos) {
        std::optional<uint32_t> e;
        if (c.escape) e = ColacionHoldara::PrimerCaracter(c.escape);
        EXPECT_EQ(ColacionHoldara::Como(c.valor, c.patron, e), c.casa) << c.valor << " LIKE " << c.patron;
    }
}

TEST(ColacionHoldara, TextoBajoLaColacion) {
    EXPECT_EQ(ColacionHoldara::Mayusculas("pe\xC3\xB1" "a \xC5\x93 \xC3\xBF \xC3\x9F"),
              "PE\xC3\x91" "A \xC5\x92 \xC5\xB8 \xC3\x9F");  // œ Œ, ÿ Ÿ, ß stays
    EXPECT_EQ(ColacionHoldara::Minusculas("\xC3\x81RBOL \xC3\x91" "AND\xC3\x9A"), "\xC3\xA1rbol \xC3\xB1" "and\xC3\xBA");
    EXPECT_EQ(ColacionHoldara::Posicion("B", "abcabc"), 2);
    EXPECT_EQ(ColacionHoldara::Posicion("b", "abcabc", 3), 5);
    EXPECT_EQ(ColacionHoldara::Posicion("b", "abcabc", -4), 2);
    EXPECT_EQ(ColacionHoldara::Posicion("\xC3\x91", "a\xC3\xB1o"), 2);  // characters, not bytes
    EXPECT_EQ(ColacionHoldara::Posicion("", "abc"), 0);
    EXPECT_EQ(ColacionHoldara::Reemplazar("aXbxc", "x", "-"), "a-b-c");
    EXPECT_EQ(ColacionHoldara::Reemplazar("\xC3\x91" "a\xC3\xB1" "a", "\xC3\xB1" "a", "n"), "nn");
    EXPECT_EQ(ColacionHoldara::Reemplazar("abc", "", "x"), "abc");
}

}  // namespace

namespace {

std::vector<char32_t> PuntosDeCodigo(const std::string& s) {
    std::vector<char32_t> r;
    for (size_t i = 0; i < s.size();) {
        auto b = static_cast<unsigned char>(s[i]);
        size_t largo = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
        char32_t cp = largo == 1 ? b : b & (0xFF >> (largo + 1));
        for (size_t k = 1; k < largo; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        r.push_back(cp);
        i += largo;
    }
    return r;
}

// What a server's translate() makes of the text with one pair of maps.
std::vector<char32_t> Traducir(const std::vector<char32_t>& t, const std::string& de, const std::string& a) {
    auto d = PuntosDeCodigo(de), h = PuntosDeCodigo(a);
    std::vector<char32_t> r;
    for (char32_t c : t) {
        auto it = std::find(d.begin(), d.end(), c);
        r.push_back(it == d.end() ? c : h[static_cast<size_t>(it - d.begin())]);
    }
    return r;
}

std::vector<char32_t> Clave(std::string t) {
    while (!t.empty() && t.back() == ' ') t.pop_back();
    const auto& m = ColacionHoldara::Mapas();
    auto cp = PuntosDeCodigo(t);
    auto r = Traducir(cp, m.PrimarioDe, m.PrimarioA);
    r.push_back(1);
    auto segundo = Traducir(cp, m.PlegadoDe, m.PlegadoA);
    r.insert(r.end(), segundo.begin(), segundo.end());
    return r;
}

}  // namespace

// The maps PostgreSQL's key is built from: compared code point by code point,
// the keys order and equal every pair of texts as the collation itself does.
TEST(ColacionHoldara, LosMapasDeLaClaveOrdenanComoLaColacion) {
    const auto& m = ColacionHoldara::Mapas();
    EXPECT_EQ(PuntosDeCodigo(m.PrimarioDe).size(), PuntosDeCodigo(m.PrimarioA).size());
    EXPECT_EQ(PuntosDeCodigo(m.PlegadoDe).size(), PuntosDeCodigo(m.PlegadoA).size());
    std::vector<std::string> textos = {"Nube", "Ñu", "Penz", "Peña", "PEÑA ", "nz", "a", "A", "á", "à", "ä", "b",
                                       "ß", "ss", "Straße", "æ", "ae", "Œ", "oe", "ÿ", "Ÿ", "y", "z", "þ", "Þ", "ð",
                                       "d", "0", "9", "10", " a", "-a", "a-b", "ab", "a b", "_a", "~", "ª", "º", "µ",
                                       "Ω", "漢", "ā", "€", "×", "÷", "ç", "č", "Š", "s", "", "a ", "\x01", "\x7f"};
    // Every Latin-1 character and the Windows-1252 letters beyond it, alone and after a letter.
    for (char32_t c = 1; c < 0x100; ++c) {
        std::string s;
        if (c < 0x80) s += static_cast<char>(c);
        else s += static_cast<char>(0xC0 | (c >> 6)), s += static_cast<char>(0x80 | (c & 0x3F));
        textos.push_back(s);
        textos.push_back("n" + s);
    }
    for (const auto& a : textos)
        for (const auto& b : textos) {
            const int esperado = Signo(ColacionHoldara::CompararLinguistico(a, b));
            const auto ka = Clave(a), kb = Clave(b);
            const int obtenido = ka < kb ? -1 : ka > kb ? 1 : 0;
            ASSERT_EQ(obtenido, esperado) << "'" << a << "' against '" << b << "'";
        }
}
