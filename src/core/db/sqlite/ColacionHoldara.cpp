/*
 * Implements the two collations and the collation-aware text functions declared in
 * ColacionHoldara.h. Text is decoded from UTF-8 into code points, with invalid bytes kept as
 * values above U+10FFFF. Plegar then folds each code point to lower case. Comparar orders texts by
 * the folded code point; CompararLinguistico first compares Primario's weight over the whole text
 * and then the folded code point. Como parses a LIKE pattern into Elemento values and matches it
 * against the folded value, backtracking to the last "%". Posicion and Reemplazar search folded
 * code points but keep byte offsets, so the original bytes are copied unchanged. Mapas builds its
 * translate maps once, on its first call.
 */
#include "db/sqlite/ColacionHoldara.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

namespace holdara {

namespace {

// Only U+0020 is stripped, not tabs, so "ab  " and "ab" compare equal.
std::string_view SinBlancosFinales(std::string_view s) {
    size_t n = s.size();
    while (n > 0 && s[n - 1] == ' ') --n;
    return s.substr(0, n);
}

// 0x110000 is one above the largest code point, so a stray byte 0x80..0xFF becomes
// 0x110080..0x1100FF, above every decoded value.
constexpr uint32_t kByteSuelto = 0x110000u;  // an invalid UTF-8 byte b is kByteSuelto + b

// Next code point as written. Bytes that are not valid UTF-8 stand for
// themselves, above every real code point so the order stays total.
uint32_t Decodificar(std::string_view s, size_t& i) {
    auto b0 = static_cast<unsigned char>(s[i]);
    if (b0 < 0x80) {
        ++i;
        return b0;
    }
    uint32_t cp = 0;
    size_t largo = 0;
    if ((b0 & 0xE0) == 0xC0) { cp = b0 & 0x1F; largo = 2; }
    else if ((b0 & 0xF0) == 0xE0) { cp = b0 & 0x0F; largo = 3; }
    else if ((b0 & 0xF8) == 0xF0) { cp = b0 & 0x07; largo = 4; }
    // Only the byte shape is checked: a lead byte that announces a length, followed by that many
    // continuation bytes within the text.
    bool valido = largo != 0 && i + largo <= s.size();
    for (size_t k = 1; valido && k < largo; ++k) {
        auto b = static_cast<unsigned char>(s[i + k]);
        if ((b & 0xC0) != 0x80) valido = false;
        else cp = (cp << 6) | (b & 0x3F);
    }
    // Only the lead byte is consumed and the following bytes are decoded afresh, so "\xC3A" gives
    // 0x1100C3 and then 'A'.
    if (!valido) {
        ++i;
        return kByteSuelto + b0;
    }
    i += largo;
    return cp;
}

void Codificar(uint32_t cp, std::string& r) {
    // Reverses Decodificar: a stray-byte value is written back as its own single byte, so invalid
    // input passes through decode and encode unchanged.
    if (cp >= kByteSuelto) {
        r += static_cast<char>(cp - kByteSuelto);
    } else if (cp < 0x80) {
        r += static_cast<char>(cp);
    } else if (cp < 0x800) {
        r += static_cast<char>(0xC0 | (cp >> 6));
        r += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        r += static_cast<char>(0xE0 | (cp >> 12));
        r += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        r += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        r += static_cast<char>(0xF0 | (cp >> 18));
        r += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        r += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        r += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Lower case of a Windows-1252 letter; anything else unchanged.
uint32_t Plegar(uint32_t cp) {
    // 0xC0..0xDE, except 0xD7, are the Latin-1 capitals; adding 0x20 gives the small form, e.g.
    // 0xC1 Á becomes 0xE1 á. 0xDF ß lies outside the range and stays.
    if (cp >= 'A' && cp <= 'Z') return cp + 32;
    if (cp >= 0xC0 && cp <= 0xDE && cp != 0xD7) return cp + 0x20;
    switch (cp) {
        case 0x152: return 0x153;  // Œ
        case 0x160: return 0x161;  // Š
        case 0x17D: return 0x17E;  // Ž
        case 0x178: return 0xFF;   // Ÿ
        default: return cp;
    }
}

// Mirrors Plegar: 0xF7 is excluded, and 0xFF ÿ rises to 0x178 Ÿ outside Latin-1.
uint32_t Elevar(uint32_t cp) {
    if (cp >= 'a' && cp <= 'z') return cp - 32;
    if (cp >= 0xE0 && cp <= 0xFE && cp != 0xF7) return cp - 0x20;
    switch (cp) {
        case 0x153: return 0x152;
        case 0x161: return 0x160;
        case 0x17E: return 0x17D;
        case 0xFF: return 0x178;
        default: return cp;
    }
}

uint32_t Siguiente(std::string_view s, size_t& i) { return Plegar(Decodificar(s, i)); }

// Weight of a folded code point at the first level: the base letter (accents
// left for the second level), Ñ its own letter after N; punctuation and
// symbols first, then digits, then letters, then everything else.
uint32_t Primario(uint32_t cp) {
    // Letters weigh 0x2000 plus 4 per letter, which leaves gaps: n is 0x2034, ñ 0x2036 and o
    // 0x2038; þ is z's 0x2064 plus 2, i.e. 0x2066.
    auto letra = [](char base, uint32_t extra = 0) { return 0x2000u + static_cast<uint32_t>(base - 'a') * 4u + extra; };
    if (cp >= 'a' && cp <= 'z') return letra(static_cast<char>(cp));
    // Digits weigh 0x1000..0x1009, above every ASCII sign (0x100 + cp, at most 0x17F) and below
    // every letter.
    if (cp >= '0' && cp <= '9') return 0x1000u + (cp - '0');
    if (cp < 0x80) return 0x100u + cp;
    switch (cp) {
        case 0xE0: case 0xE1: case 0xE2: case 0xE3: case 0xE4: case 0xE5: case 0xE6: case 0xAA: return letra('a');
        case 0xE7: return letra('c');
        case 0xF0: return letra('d');
        case 0xE8: case 0xE9: case 0xEA: case 0xEB: return letra('e');
        case 0xEC: case 0xED: case 0xEE: case 0xEF: return letra('i');
        case 0xF1: return letra('n', 2);  // ñ between n and o
        case 0xF2: case 0xF3: case 0xF4: case 0xF5: case 0xF6: case 0xF8: case 0x153: case 0xBA: return letra('o');
        case 0xF9: case 0xFA: case 0xFB: case 0xFC: return letra('u');
        case 0xFD: case 0xFF: return letra('y');
        case 0xDF: case 0x161: return letra('s');
        case 0x17E: return letra('z');
        case 0xFE: return letra('z', 2);  // þ after z
        default: break;
    }
    // Latin-1 signs weigh 0x100 + cp, at most 0x1FF, among the punctuation. Other code points and
    // stray bytes weigh 0x10000 + cp, above every letter.
    if (cp < 0x100) return 0x100u + cp;  // Latin-1 signs: with the punctuation
    return 0x10000u + cp;
}

// One element of a LIKE pattern.
struct Elemento {
    // Tipo defaults to Literal, so a LeerPatron branch that sets only Caracter yields a literal.
    enum Clase { Cualquiera, Uno, Literal, Conjunto } Tipo = Literal;
    uint32_t Caracter = 0;                                 // Literal (folded)
    std::vector<std::pair<uint32_t, uint32_t>> Rangos;     // Conjunto: [desde, hasta] (folded)
    bool Negado = false;
};

// Orders by weight first and then by code point, so á falls inside [a-c]: it weighs as a, comes
// after a by code point and comes before c by weight.
int CompararCaracter(uint32_t a, uint32_t b) {
    uint32_t pa = Primario(a), pb = Primario(b);
    if (pa != pb) return pa < pb ? -1 : 1;
    if (a != b) return a < b ? -1 : 1;
    return 0;
}

// Negado inverts the result, so [^x] matches every code point that no range covers.
bool EnConjunto(const Elemento& e, uint32_t c) {
    bool dentro = false;
    for (const auto& [desde, hasta] : e.Rangos)
        if (desde == hasta ? c == desde : (CompararCaracter(desde, c) <= 0 && CompararCaracter(c, hasta) <= 0)) {
            dentro = true;
            break;
        }
    return dentro != e.Negado;
}

std::vector<Elemento> LeerPatron(std::string_view patron, std::optional<uint32_t> escape) {
    std::vector<uint32_t> cps;
    // The pattern is decoded without folding, so the escape is compared with the character as
    // written; literals are folded below.
    for (size_t i = 0; i < patron.size();) cps.push_back(Decodificar(patron, i));
    std::vector<Elemento> r;
    for (size_t i = 0; i < cps.size(); ++i) {
        uint32_t c = cps[i];
        Elemento e;
        // An escape character that is last in the pattern has nothing to escape and is handled as
        // an ordinary character.
        if (escape && c == *escape && i + 1 < cps.size()) {
            e.Caracter = Plegar(cps[++i]);
        } else if (c == '%') {
            // A run of "%" collapses into one element, so "a%%b" gives three elements and the
            // matcher keeps a single backtracking point.
            if (!r.empty() && r.back().Tipo == Elemento::Cualquiera) continue;
            e.Tipo = Elemento::Cualquiera;
        } else if (c == '_') {
            e.Tipo = Elemento::Uno;
        } else if (c == '[') {
            // A set runs to the next "]"; without one, "[" is itself.
            size_t cierre = i + 1;
            if (cierre < cps.size() && cps[cierre] == '^') ++cierre;
            if (cierre < cps.size() && cps[cierre] == ']') ++cierre;  // "[]]" holds a "]"
            while (cierre < cps.size() && cps[cierre] != ']') ++cierre;
            // Without a closing "]", the "[" becomes a literal and the characters after it are
            // read one by one on their own.
            if (cierre >= cps.size()) {
                e.Caracter = '[';
            } else {
                e.Tipo = Elemento::Conjunto;
                size_t k = i + 1;
                // "^" negates only when a member follows it; otherwise it is a member itself.
                if (cps[k] == '^' && k + 1 < cierre) {
                    e.Negado = true;
                    ++k;
                }
                for (; k < cierre; ++k) {
                    uint32_t desde = Plegar(cps[k]);
                    // "x-y" is a range only when a character follows the "-" inside the set;
                    // "[a-]" holds the two members a and -.
                    if (k + 2 < cierre && cps[k + 1] == '-') {
                        e.Rangos.emplace_back(desde, Plegar(cps[k + 2]));
                        k += 2;
                    } else {
                        e.Rangos.emplace_back(desde, desde);
                    }
                }
                // Reading resumes after the closing "]".
                i = cierre;
            }
        } else {
            e.Caracter = Plegar(c);
        }
        r.push_back(std::move(e));
    }
    return r;
}

}  // namespace

namespace {

// Texts compared character by character on a weight of the folded character.
template <class Peso>
int CompararPor(std::string_view a, std::string_view b, Peso peso) {
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        // Fast path: the same plain ASCII byte weighs the same.
        auto ca = static_cast<unsigned char>(a[i]);
        auto cb = static_cast<unsigned char>(b[j]);
        // Different ASCII bytes, even "A" and "a", go through Siguiente, which folds both before
        // they are weighed.
        if (ca == cb && ca < 0x80) {
            ++i;
            ++j;
            continue;
        }
        uint32_t x = peso(Siguiente(a, i));
        uint32_t y = peso(Siguiente(b, j));
        if (x != y) return x < y ? -1 : 1;
    }
    // After the callers strip the trailing blanks, a text that is a prefix of the other orders
    // first.
    if (i < a.size()) return 1;
    if (j < b.size()) return -1;
    return 0;
}

// With this weight the order is that of the folded code points, the HOLDARA_CI order.
uint32_t Mismo(uint32_t cp) { return cp; }

}  // namespace

int ColacionHoldara::Comparar(std::string_view a, std::string_view b) {
    return CompararPor(SinBlancosFinales(a), SinBlancosFinales(b), Mismo);
}

int ColacionHoldara::CompararLinguistico(std::string_view a, std::string_view b) {
    a = SinBlancosFinales(a);
    b = SinBlancosFinales(b);
    // First level: base letters over the whole text; then the accents.
    int r = CompararPor(a, b, Primario);
    return r != 0 ? r : CompararPor(a, b, Mismo);
}

// The lengths SQLite passes are byte counts; the buffers need not end with a null.
int ColacionHoldara::CompararSqlite(void*, int longitudA, const void* a, int longitudB, const void* b) {
    return Comparar(std::string_view(static_cast<const char*>(a), static_cast<size_t>(longitudA)),
                    std::string_view(static_cast<const char*>(b), static_cast<size_t>(longitudB)));
}

int ColacionHoldara::CompararLinguisticoSqlite(void*, int longitudA, const void* a, int longitudB, const void* b) {
    return CompararLinguistico(std::string_view(static_cast<const char*>(a), static_cast<size_t>(longitudA)),
                               std::string_view(static_cast<const char*>(b), static_cast<size_t>(longitudB)));
}

bool ColacionHoldara::Como(std::string_view valor, std::string_view patron, std::optional<uint32_t> escape) {
    std::vector<Elemento> p = LeerPatron(patron, escape);
    std::vector<uint32_t> v;
    // The value is folded up front and the pattern literals are folded in LeerPatron, so a literal
    // matches by exact equality of folded code points.
    for (size_t i = 0; i < valor.size();) v.push_back(Siguiente(valor, i));
    // Wildcard matching with one back-tracking point per "%".
    size_t i = 0, k = 0;
    // volverP is the pattern index just after the latest "%", and volverV is the value index from
    // which that "%" absorbs characters; SIZE_MAX means no "%" was seen, so a mismatch ends the
    // match.
    size_t volverP = SIZE_MAX, volverV = 0;
    auto casa = [&](const Elemento& e, uint32_t c) {
        switch (e.Tipo) {
            case Elemento::Uno: return true;
            case Elemento::Literal: return e.Caracter == c;
            case Elemento::Conjunto: return EnConjunto(e, c);
            // Cualquiera never reaches casa, because the loop handles it first.
            default: return false;
        }
    };
    while (i < v.size()) {
        if (k < p.size() && p[k].Tipo == Elemento::Cualquiera) {
            volverP = ++k;
            volverV = i;
        } else if (k < p.size() && casa(p[k], v[i])) {
            ++k;
            ++i;
        } else if (k == p.size() && v[i] == ' ') {
            // The rest of the value may be trailing blanks only.
            size_t resto = i;
            while (resto < v.size() && v[resto] == ' ') ++resto;
            // The pattern is used up and only blanks remain in the value, so 'ab  ' LIKE 'ab'
            // matches.
            if (resto == v.size()) return true;
            // Blanks followed by more text: without a "%" there is no match; with one, the "%"
            // absorbs one more character and the match is retried.
            if (volverP == SIZE_MAX) return false;
            k = volverP;
            i = ++volverV;
        } else if (volverP != SIZE_MAX) {
            // On a mismatch, the last "%" absorbs one more character of the value and the pattern
            // resumes just after it.
            k = volverP;
            i = ++volverV;
        } else {
            return false;
        }
    }
    while (k < p.size() && p[k].Tipo == Elemento::Cualquiera) ++k;
    // A "%" left at the end of the pattern matches the empty rest, so 'ab' LIKE 'ab%' holds.
    return k == p.size();
}

std::string ColacionHoldara::Mayusculas(std::string_view texto) {
    std::string r;
    r.reserve(texto.size());
    // Each code point is decoded, raised and encoded again; stray bytes come back as the same
    // bytes.
    for (size_t i = 0; i < texto.size();) Codificar(Elevar(Decodificar(texto, i)), r);
    return r;
}

std::string ColacionHoldara::Minusculas(std::string_view texto) {
    std::string r;
    r.reserve(texto.size());
    for (size_t i = 0; i < texto.size();) Codificar(Plegar(Decodificar(texto, i)), r);
    return r;
}

namespace {

struct Caracteres {
    std::vector<uint32_t> plegados;
    // inicio has one more entry than plegados, so inicio[count] is the byte end of the text.
    std::vector<size_t> inicio;  // byte offset of each, plus the end
};

Caracteres Leer(std::string_view s) {
    Caracteres c;
    for (size_t i = 0; i < s.size();) {
        c.inicio.push_back(i);
        c.plegados.push_back(Siguiente(s, i));
    }
    c.inicio.push_back(s.size());
    return c;
}

size_t Hallar(const Caracteres& en, const Caracteres& buscado, size_t desde) {
    const size_t n = en.plegados.size(), m = buscado.plegados.size();
    // Plain scan on exact folded code points: "a" does not find "á", and blanks inside the search
    // text count.
    for (size_t p = desde; p + m <= n; ++p) {
        size_t k = 0;
        while (k < m && en.plegados[p + k] == buscado.plegados[k]) ++k;
        if (k == m) return p;
    }
    return SIZE_MAX;
}

}  // namespace

int64_t ColacionHoldara::Posicion(std::string_view buscado, std::string_view texto, int64_t inicio) {
    // An empty search text gives 0 before anything is decoded.
    if (buscado.empty()) return 0;
    Caracteres en = Leer(texto), b = Leer(buscado);
    // Posicion("b", "abc", 2) gives desde 1, finds the match at 1 and returns 2. A start beyond
    // the text fails the p + m <= n test and gives 0.
    size_t desde = inicio < 1 ? 0 : static_cast<size_t>(inicio - 1);
    size_t p = Hallar(en, b, desde);
    return p == SIZE_MAX ? 0 : static_cast<int64_t>(p) + 1;
}

std::string ColacionHoldara::Reemplazar(std::string_view texto, std::string_view buscado, std::string_view nuevo) {
    if (buscado.empty()) return std::string(texto);
    Caracteres en = Leer(texto), b = Leer(buscado);
    std::string r;
    size_t desde = 0;
    while (true) {
        size_t p = Hallar(en, b, desde);
        if (p == SIZE_MAX) break;
        // The original bytes between matches are copied, so unmatched text keeps its case. The
        // search resumes after each match, so matches never overlap: ("aaa", "aa", "x") gives
        // "xa".
        r.append(texto.substr(en.inicio[desde], en.inicio[p] - en.inicio[desde]));
        r.append(nuevo);
        desde = p + b.plegados.size();
    }
    r.append(texto.substr(en.inicio[desde]));
    return r;
}

std::optional<uint32_t> ColacionHoldara::PrimerCaracter(std::string_view texto) {
    // The raw code point, not folded; an invalid first byte gives 0x110000 plus that byte.
    if (texto.empty()) return std::nullopt;
    size_t i = 0;
    return Decodificar(texto, i);
}

const ColacionHoldara::MapasOrden& ColacionHoldara::Mapas() {
    static const MapasOrden m = [] {
        // Every character whose weight is not its own code point above the
        // letters: the Latin-1 block and the four Windows-1252 letters beyond it.
        // PostgreSQL's translate looks each character up from the map's start,
        // so the characters keys are mostly made of (digits, letters, the
        // blank) come first; the result does not depend on the order.
        std::vector<uint32_t> dominio;
        auto frecuente = [](uint32_t cp) {
            return (cp >= '0' && cp <= '9') || (cp >= 'A' && cp <= 'Z') || (cp >= 'a' && cp <= 'z') || cp == ' ';
        };
        for (uint32_t cp : {uint32_t(' ')}) dominio.push_back(cp);
        for (uint32_t cp = '0'; cp <= '9'; ++cp) dominio.push_back(cp);
        for (uint32_t cp = 'A'; cp <= 'Z'; ++cp) dominio.push_back(cp);
        for (uint32_t cp = 'a'; cp <= 'z'; ++cp) dominio.push_back(cp);
        // The loop starts at 1, so U+0000 never appears in the maps.
        for (uint32_t cp = 1; cp < 0x100; ++cp)
            if (!frecuente(cp)) dominio.push_back(cp);
        for (uint32_t cp : {0x152u, 0x153u, 0x160u, 0x161u, 0x178u, 0x17Du, 0x17Eu}) dominio.push_back(cp);
        std::vector<uint32_t> pesos;
        // Each character is weighed after folding, so 'A' and 'a' get one weight and one PrimarioA
        // character.
        for (uint32_t cp : dominio) pesos.push_back(Primario(Plegar(cp)));
        std::vector<uint32_t> distintos = pesos;
        std::sort(distintos.begin(), distintos.end());
        distintos.erase(std::unique(distintos.begin(), distintos.end()), distintos.end());
        MapasOrden r;
        for (size_t i = 0; i < dominio.size(); ++i) {
            // The position of the weight among the distinct weights, so the characters 2 + rank
            // keep the weights' order.
            auto rango = static_cast<uint32_t>(std::lower_bound(distintos.begin(), distintos.end(), pesos[i]) -
                                               distintos.begin());
            // Throws instead of producing characters outside U+0002..U+00FF, which would collide
            // with other weights or fall out of order.
            if (2 + rango > 0xFF || pesos[i] >= 0x10000u) throw std::logic_error("ColacionHoldara: weights beyond the map");
            Codificar(dominio[i], r.PrimarioDe);
            Codificar(2 + rango, r.PrimarioA);
            // A frequent character that folds to itself is mapped to itself
            // too, found at the start instead of after the whole map.
            if (Plegar(dominio[i]) != dominio[i] || frecuente(dominio[i])) {
                Codificar(dominio[i], r.PlegadoDe);
                Codificar(Plegar(dominio[i]), r.PlegadoA);
            }
        }
        return r;
    }();
    return m;
}

}  // namespace holdara
