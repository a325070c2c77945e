// The operator's collation for the lookups: its keys, compared as bytes,
// order texts exactly as QCollator::compare orders them with letter case
// ignored, in several languages, in the compact form and in ICU's own.

#include <QCollator>
#include <QLocale>
#include <QString>
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "ui/ClavesColacion.h"
#include "ui/OrdenColacion.h"

using namespace holdara;

namespace {

// Positions of `textos` in sorted order, ties kept in their given order.
template <class Comparar>
std::vector<size_t> Estable(size_t n, Comparar comparar) {
    std::vector<size_t> orden(n);
    std::iota(orden.begin(), orden.end(), size_t{0});
    std::stable_sort(orden.begin(), orden.end(), [&](size_t a, size_t b) { return comparar(a, b) < 0; });
    return orden;
}

std::vector<size_t> PorQCollator(const std::vector<std::string>& textos, const QLocale& idioma) {
    QCollator colacion(idioma);
    colacion.setCaseSensitivity(Qt::CaseInsensitive);
    std::vector<QString> q;
    for (const std::string& t : textos) q.push_back(QString::fromUtf8(t.data(), static_cast<qsizetype>(t.size())));
    return Estable(q.size(), [&](size_t a, size_t b) { return colacion.compare(q[a], q[b]); });
}

std::vector<size_t> PorClaves(const ClavesDeTextos& claves, size_t n) {
    EXPECT_EQ(claves.Cuantas(), n);
    return Estable(n, [&](size_t a, size_t b) { return claves.Comparar(a, b); });
}

// Where two orders of the same texts first part, or "" when they agree.
std::string Diferencia(const std::vector<std::string>& textos, const std::vector<size_t>& esperado,
                       const std::vector<size_t>& obtenido) {
    for (size_t p = 0; p < esperado.size(); ++p)
        if (esperado[p] != obtenido[p])
            return "at " + std::to_string(p) + ": expected \"" + textos[esperado[p]] + "\", got \"" +
                   textos[obtenido[p]] + "\"";
    return "";
}

TextoAOrdenar Textos(const std::vector<std::string>& textos) {
    return [&textos](size_t i) { return std::string_view(textos[i]); };
}

// Spanish letters, accents (also as combining marks), case, digits, signs,
// blanks, controls, ligatures, other scripts, malformed UTF-8, the empty text.
const std::vector<std::string> kVariados = {
    "", "Ñandú", "ñandu", "NANDU", "Nube", "nudo", "Oso", "Zapato", "", "Árbol", "arbol", "ARBOL", "Avión", "azul",
    "Élite", "elite", "e\xCC\x81lite", "cajón", "cajon", "Cajones", "CAJON", "cajá", "caja", "caja 2", "caja-2",
    "caja2", "caja10", "caja_2", "  caja", "caja  ", " ", "\t", "!", "¡Hola!", "¿Qué?", "O'Brien", "o-brien",
    "obrien", "10", "9", "09", "½", "٣", "Straße", "strasse", "Æsir", "aesir", "œuvre", "Çedro", "çedro", "über",
    "Uber", "ÿo", "yo", "Ωmega", "ωμέγα", "漢字", "한국어", "😀", "a\x01" "b", "ab", "\x01", "\x7F", "\xFF\xFE",
    "caf\xC3", "café", "ﬁn", "fin", "ǅemal", "Ⅻ", "\xEF\xBF\xBE", "chico", "cosa", "llave", "luz", "aa", "å",
    "zz", "ı", "i", "İ", "ch", "Ch", "CH", "x\xCC\xA3\xCC\x81", "x\xCC\x81\xCC\xA3",
};

// Random texts of pieces that interact: accents as letters and as marks,
// letters that some languages join (ch, ll, aa), case, blanks, signs, digits.
std::vector<std::string> Aleatorios(size_t cuantos, unsigned semilla) {
    const char* piezas[] = {"a", "A", "á", "Á", "a\xCC\x81", "n", "ñ", "Ñ", "N\xCC\x83", "e", "é", "o", "ö", "c",
                            "h", "l", "ll", "ch", "aa", "å", "z", " ", "-", "'", "0", "1", "9", "ß", "æ", "ı", "I",
                            "\x01", "漢", "😀", "Ω", "\xCC\xA3"};
    std::mt19937 azar(semilla);
    std::uniform_int_distribution<size_t> largo(0, 7), pieza(0, std::size(piezas) - 1);
    std::vector<std::string> r(cuantos);
    for (std::string& t : r)
        for (size_t k = largo(azar); k > 0; --k) t += piezas[pieza(azar)];
    return r;
}

TEST(OrdenColacion, ClavesOrdenanComoQCollator) {
    const std::vector<std::string> aleatorios = Aleatorios(3000, 20261213);
    // Plain ASCII texts that all begin alike, which the keys leave out.
    std::vector<std::string> mismoComienzo = {"Caja", "Caja ", "Caja\x01"};
    for (const std::string& t : aleatorios)
        if (std::all_of(t.begin(), t.end(), [](char ch) { return static_cast<unsigned char>(ch) < 0x80; }))
            mismoComienzo.push_back("Caja " + t);
    // Texts too long for the compact keys' counts: ICU's own keys serve.
    const std::vector<std::string> largos = {std::string(40000, 'a') + "b", std::string(40000, 'a'), "a",
                                             std::string(40000, 'a') + "á", "b", std::string(40000, 'A')};
    const struct {
        QLocale idioma;
        const std::vector<std::string>& textos;
    } casos[] = {
        {QLocale(QLocale::Spanish, QLocale::Spain), kVariados},
        {QLocale(QLocale::Spanish, QLocale::Spain), aleatorios},
        {QLocale(QLocale::Spanish, QLocale::Spain), largos},
        {QLocale(QLocale::Spanish, QLocale::Spain), mismoComienzo},
        {QLocale(QLocale::Spanish, QLocale::Argentina), aleatorios},
        {QLocale(QLocale::English, QLocale::UnitedStates), kVariados},
        {QLocale(QLocale::English, QLocale::UnitedStates), aleatorios},
        {QLocale(QLocale::Danish, QLocale::Denmark), aleatorios},  // "aa" is a letter of its own
        {QLocale(QLocale::Czech, QLocale::CzechRepublic), aleatorios},  // so is "ch"
        {QLocale(QLocale::Czech, QLocale::CzechRepublic), mismoComienzo},
        {QLocale(QLocale::Turkish, QLocale::Turkey), kVariados},
        {QLocale(QLocale::French, QLocale::Canada), aleatorios},  // accents compared from the end
        {QLocale(QLocale::Japanese, QLocale::Japan), kVariados},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.idioma.name().toStdString() + ", " + std::to_string(c.textos.size()) + " texts");
        const std::vector<size_t> esperado = PorQCollator(c.textos, c.idioma);
        const ClavesColacion claves(c.idioma);
        ASSERT_TRUE(claves.Abierta());
        const size_t n = c.textos.size();
        EXPECT_EQ(Diferencia(c.textos, esperado, PorClaves(claves.De(n, Textos(c.textos)), n)), "");
        EXPECT_EQ(Diferencia(c.textos, esperado, PorClaves(claves.DeIcu(n, Textos(c.textos)), n)), "");
    }
}

TEST(OrdenColacion, SinIdiomaComoElCastellano) {
    // No language set (the C locale): Spanish, the suite's language; Ñ after N.
    const std::vector<std::string> textos = {"Zapato", "Ñandú", "Nube", "árbol", "Oso", ""};
    const ClavesDeTextos claves = OrdenColacion(QLocale::c())(textos.size(), Textos(textos));
    EXPECT_EQ(Diferencia(textos, PorQCollator(textos, QLocale(QLocale::Spanish, QLocale::Spain)),
                         PorClaves(claves, textos.size())),
              "");
    EXPECT_EQ(PorClaves(claves, textos.size()), (std::vector<size_t>{5, 3, 2, 1, 4, 0}));
}

}  // namespace
