#include "lookup/ClavesOrdenTexto.h"

#include <algorithm>

#include "util/Utf8.h"

namespace holdara {

namespace {

// A key has two levels: the letters without their accents or case, a 0 byte,
// then one byte per letter for its accent. A text that differs only by its
// accents thus sorts beside the same text without them; letter case is
// ignored, so texts that differ only by it keep their order.
//
// Weights of the first level (one byte, or an escape and three bytes):
constexpr unsigned char kSignoAscii = 0x01;    // 66 signs, blanks and controls of ASCII
constexpr unsigned char kSignoLatino = 0x43;   // 66 signs of Latin-1 (U+0080..U+00BF, ×, ÷)
constexpr unsigned char kDigito = 0x85;        // 0..9
constexpr unsigned char kLetra = 0x90;         // A..N, Ñ, O..Z: 27 letters
constexpr unsigned char kOtro = 0xF0;          // then the code point in three bytes

// Accents, in the order they break ties.
enum Acento : unsigned char { Ninguno = 1, Agudo, Grave, Circunflejo, Anillo, Dieresis, Tilde, Cedilla, Barra, Ligadura };

constexpr unsigned char PesoLetra(char mayuscula) {
    // Ñ takes the place after N; the letters after it move one up.
    return static_cast<unsigned char>(kLetra + (mayuscula - 'A') + (mayuscula > 'N' ? 1 : 0));
}
constexpr unsigned char kPesoEnie = kLetra + ('N' - 'A') + 1;

// A Latin-1 letter (U+00C0..U+00FF) as base letter(s), accent and case.
struct LetraLatina {
    char base[3];  // one or two capitals ("AE" for Æ); "~" for Ñ
    Acento acento;
};
constexpr LetraLatina kLatinas[32] = {
    {"A", Grave},   {"A", Agudo}, {"A", Circunflejo}, {"A", Tilde}, {"A", Dieresis}, {"A", Anillo},
    {"AE", Ligadura}, {"C", Cedilla}, {"E", Grave}, {"E", Agudo}, {"E", Circunflejo}, {"E", Dieresis},
    {"I", Grave},   {"I", Agudo}, {"I", Circunflejo}, {"I", Dieresis}, {"D", Barra},   {"~", Ninguno},
    {"O", Grave},   {"O", Agudo}, {"O", Circunflejo}, {"O", Tilde},    {"O", Dieresis}, {"", Ninguno},  // ×, ÷
    {"O", Barra},   {"U", Grave}, {"U", Agudo},       {"U", Circunflejo}, {"U", Dieresis}, {"Y", Agudo},
    {"TH", Ligadura}, {"SS", Ligadura},
};

// The rank of an ASCII sign among the ASCII characters that are not letters or digits.
constexpr unsigned char RangoSignoAscii(char32_t c) {
    unsigned char r = static_cast<unsigned char>(c);
    if (c > '9') r -= 10;
    if (c > 'Z') r -= 26;
    if (c > 'z') r -= 26;
    return r;
}

// The first-level weight of each ASCII character.
struct PesosAscii {
    unsigned char peso[128];
    constexpr PesosAscii() : peso{} {
        for (int c = 0; c < 128; ++c) {
            if (c >= 'A' && c <= 'Z') peso[c] = PesoLetra(static_cast<char>(c));
            else if (c >= 'a' && c <= 'z') peso[c] = PesoLetra(static_cast<char>(c - 32));
            else if (c >= '0' && c <= '9') peso[c] = static_cast<unsigned char>(kDigito + (c - '0'));
            else peso[c] = static_cast<unsigned char>(kSignoAscii + RangoSignoAscii(static_cast<char32_t>(c)));
        }
    }
};
constexpr PesosAscii kAscii;

// Writes one key at the end of `destino`; `acentos` is scratch room.
void AgregarClave(std::string& destino, std::string_view texto, std::string& acentos) {
    // At most four first-level bytes and one accent per byte of text.
    const size_t base = destino.size();
    destino.resize(base + 4 * texto.size() + 1);
    acentos.resize(2 * texto.size());
    auto* p = reinterpret_cast<unsigned char*>(destino.data() + base);
    auto* a = reinterpret_cast<unsigned char*>(acentos.data());
    size_t k = 0, conAcento = 0;  // accents written; those up to the last real accent
    auto letra = [&](unsigned char peso, unsigned char acento) {
        *p++ = peso;
        a[k++] = acento;
        if (acento != Ninguno) conAcento = k;
    };
    for (size_t pos = 0; pos < texto.size();) {
        const auto b = static_cast<unsigned char>(texto[pos]);
        if (b < 0x80) {
            *p++ = kAscii.peso[b];
            a[k++] = Ninguno;
            ++pos;
            continue;
        }
        const char32_t c = Utf8::Siguiente(texto, pos);
        if (c < 0xC0 || c == 0xD7 || c == 0xF7) {
            const unsigned char r = c < 0xC0 ? static_cast<unsigned char>(c - 0x80) : (c == 0xD7 ? 64 : 65);
            letra(static_cast<unsigned char>(kSignoLatino + r), Ninguno);
        } else if (c <= 0xFF) {
            // U+00E0..U+00FF are the small forms of U+00C0..U+00DF (ß and ÿ aside).
            const LetraLatina l = c == 0xFF ? LetraLatina{"Y", Dieresis} : kLatinas[(c - 0xC0) & 0x1F];
            if (l.base[0] == '~') letra(kPesoEnie, Ninguno);
            else
                for (const char* x = l.base; *x; ++x) letra(PesoLetra(*x), l.acento);
        } else {
            // Any other character after the letters, by its code point.
            *p++ = kOtro;
            *p++ = static_cast<unsigned char>((c >> 16) & 0xFF);
            *p++ = static_cast<unsigned char>((c >> 8) & 0xFF);
            *p++ = static_cast<unsigned char>(c & 0xFF);
            a[k++] = Ninguno;
        }
    }
    // Accents past the last real one can go: between texts of equal letters
    // the order stays the same, and a key without accents is the letters and
    // one byte.
    *p++ = 0;
    for (size_t i = 0; i < conAcento; ++i) *p++ = a[i];
    destino.resize(static_cast<size_t>(reinterpret_cast<char*>(p) - destino.data()));
}

}  // namespace

const std::array<unsigned char, 128> ClavesOrdenTexto::kPesosAscii = [] {
    std::array<unsigned char, 128> t{};
    for (size_t c = 0; c < t.size(); ++c) t[c] = kAscii.peso[c];
    return t;
}();

std::string ClavesOrdenTexto::De(std::string_view texto) {
    std::string clave, acentos;
    AgregarClave(clave, texto, acentos);
    return clave;
}

}  // namespace holdara
