/*
 * Checks Cp1252 conversions between single-byte text and UTF-8. Every one of the 256 byte values
 * survives a round trip, and the high zone maps to its letters and signs. Whatever has no byte,
 * including malformed, overlong or surrogate sequences, becomes "?", and Representable then
 * reports false.
 */
#include <gtest/gtest.h>

#include <string>

#include "util/Cp1252.h"

using namespace holdara;

namespace {

TEST(Cp1252, LosDoscientosCincuentaYSeisBytesVanYVuelven) {
    std::string todos;
    for (int b = 0; b < 256; ++b) todos += static_cast<char>(b);
    std::string utf8 = Cp1252::AUtf8(todos);
    EXPECT_EQ(Cp1252::DesdeUtf8(utf8), todos);
    EXPECT_TRUE(Cp1252::Representable(utf8));
}

TEST(Cp1252, LetrasDelCastellanoYLaZonaAlta) {
    EXPECT_EQ(Cp1252::AUtf8("Respondi\xF3 : S\xED"), "Respondió : Sí");
    EXPECT_EQ(Cp1252::AUtf8("\x80\x96\x9F"), "€–Ÿ");
    EXPECT_EQ(Cp1252::DesdeUtf8("año €"), "a\xF1o \x80");
}

TEST(Cp1252, LoQueNoCabeEsSignoDePregunta) {
    // "数" is three UTF-8 bytes yet gives one "?", unlike malformed input, which gives one per bad
    // byte.
    EXPECT_EQ(Cp1252::DesdeUtf8("数a"), "?a");
    EXPECT_FALSE(Cp1252::Representable("数"));
    // Malformed UTF-8: one "?" per bad byte, the rest kept.
    EXPECT_EQ(Cp1252::DesdeUtf8("a\xC3(b\xE2\x82"), "a?(b??");
    EXPECT_FALSE(Cp1252::Representable("\xFF"));
    // Overlong encodings and surrogates are not characters.
    EXPECT_EQ(Cp1252::DesdeUtf8("\xC0\xAF"), "??");
    EXPECT_EQ(Cp1252::DesdeUtf8("\xED\xA0\x80"), "???");
}

}  // namespace
