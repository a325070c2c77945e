/*
 * Implements SQL Server's text functions over UTF-8 text, plus the table the writers look them up
 * in. Functions that count positions first split the text with Caracteres, so indexes count
 * characters, not bytes. ISNUMERIC is decided by two hand-written scanners, one for money's looser
 * form and one for float. ASCII and CHAR map between code points and Windows-1252 bytes through
 * Cp1252, and every text result is UTF-8.
 */
#include "db/tsql/FuncionesTexto.h"

#include <vector>

#include "db/sqlite/ColacionHoldara.h"
#include "util/Cp1252.h"
#include "util/Utf8.h"

namespace holdara::tsql {

namespace {

// Each view points into the caller's text and lives only as long as it; the byte span
// Utf8::Siguiente moves i across becomes one view.
std::vector<std::string_view> Caracteres(std::string_view t) {
    std::vector<std::string_view> r;
    for (size_t i = 0; i < t.size();) {
        size_t desde = i;
        Utf8::Siguiente(t, i);
        r.push_back(t.substr(desde, i - desde));
    }
    return r;
}

bool Digito(char c) { return c >= '0' && c <= '9'; }

// The currency symbols SQL Server's money reads in front of a number (those of Windows-1252 and the euro).
bool Moneda(std::string_view s, size_t& i) {
    static const char* const simbolos[] = {"$", "€", "£", "¥", "¢", "¤"};
    for (const char* m : simbolos) {
        std::string_view v(m);
        if (s.substr(i, v.size()) == v) {
            i += v.size();
            return true;
        }
    }
    return false;
}

// money: [sign][symbol][sign] digits and commas [. digits]; no digit at all is 0.
bool EsMoneda(std::string_view s) {
    size_t i = 0;
    bool signo = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        ++i;
        signo = true;
    }
    // A sign may stand before or after the symbol but not both: "-$5" and "$-5" pass, while "-$-5"
    // leaves the second sign unread and fails. Commas pass anywhere among the digits, and a lone
    // "$", "+" or "." reaches the end and passes.
    if (Moneda(s, i) && !signo && i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    while (i < s.size() && (Digito(s[i]) || s[i] == ',')) ++i;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && Digito(s[i])) ++i;
    }
    return i == s.size();
}

// float: [sign] digits [. digits] [e|d [sign] digits], with a digit in the mantissa.
bool EsFlotante(std::string_view s) {
    size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    size_t cifras = 0;
    while (i < s.size() && Digito(s[i])) ++i, ++cifras;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && Digito(s[i])) ++i, ++cifras;
    }
    // The mantissa needs a digit on either side of the point, so "." fails while ".5" and "5."
    // pass; an 'e' or 'd' must be followed by at least one digit, so "1e" fails.
    if (cifras == 0) return false;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E' || s[i] == 'd' || s[i] == 'D')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
        size_t exponente = 0;
        while (i < s.size() && Digito(s[i])) ++i, ++exponente;
        if (exponente == 0) return false;
    }
    return i == s.size();
}

}  // namespace

std::optional<std::string> FuncionesTexto::Stuff(std::string_view texto, int64_t inicio, int64_t largo,
                                                 std::string_view nuevo) {
    // Example: "abcdef", inicio 2, largo 3, nuevo "XY" keeps character 1, writes "XY" before
    // character 2, skips characters 2 to 4 and keeps 5 and 6, giving "aXYef". A largo past the end
    // deletes to the end.
    auto c = Caracteres(texto);
    if (inicio < 1 || largo < 0 || inicio > static_cast<int64_t>(c.size())) return std::nullopt;
    std::string r;
    for (size_t i = 0; i < c.size(); ++i) {
        auto k = static_cast<int64_t>(i) + 1;
        if (k == inicio) r.append(nuevo);
        if (k >= inicio && k - inicio < largo) continue;
        r.append(c[i]);
    }
    return r;
}

int64_t FuncionesTexto::Patindex(std::string_view patron, std::string_view texto) {
    if (patron.empty()) return 0;
    // Without a leading '%' the pattern must match from the first character, so the answer is 1 or
    // 0. Otherwise the rest is tried on each suffix that starts on a character: "%b%" on "abc"
    // fails on "abc" and matches "bc", giving 2.
    if (patron.front() != '%') return ColacionHoldara::Como(texto, patron) ? 1 : 0;
    std::string_view resto = patron.substr(1);
    auto c = Caracteres(texto);
    size_t byte = 0;
    for (size_t i = 0; i < c.size(); ++i) {
        if (ColacionHoldara::Como(texto.substr(byte), resto)) return static_cast<int64_t>(i) + 1;
        byte += c[i].size();
    }
    return 0;
}

std::string FuncionesTexto::Reverse(std::string_view texto) {
    auto c = Caracteres(texto);
    std::string r;
    r.reserve(texto.size());
    for (auto it = c.rbegin(); it != c.rend(); ++it) r.append(*it);
    return r;
}

bool FuncionesTexto::EsNumerico(std::string_view texto) {
    // Only spaces are trimmed, so a surrounding tab makes the text fail, and a text of spaces
    // alone is not numeric.
    size_t a = 0, b = texto.size();
    while (a < b && texto[a] == ' ') ++a;
    while (b > a && texto[b - 1] == ' ') --b;
    std::string_view s = texto.substr(a, b - a);
    if (s.empty()) return false;
    return EsMoneda(s) || EsFlotante(s);
}

std::optional<std::string> FuncionesTexto::Quotename(std::string_view texto, std::string_view comilla) {
    if (Utf8::Longitud(texto) > 128) return std::nullopt;
    char abre = 0, cierra = 0;
    if (comilla == "[" || comilla == "]") abre = '[', cierra = ']';
    else if (comilla == "\"") abre = cierra = '"';
    else if (comilla == "'") abre = cierra = '\'';
    else if (comilla == "(" || comilla == ")") abre = '(', cierra = ')';
    else if (comilla == "<" || comilla == ">") abre = '<', cierra = '>';
    else if (comilla == "{" || comilla == "}") abre = '{', cierra = '}';
    else if (comilla == "`") abre = cierra = '`';
    else return std::nullopt;
    std::string r(1, abre);
    // Walking bytes works because every delimiter is ASCII and UTF-8 multi-byte sequences contain
    // no ASCII bytes; only the closing delimiter is doubled: "a]b" with "[" gives "[a]]b]".
    for (char c : texto) {
        r += c;
        if (c == cierra) r += c;
    }
    return r + cierra;
}

std::optional<int64_t> FuncionesTexto::Unicode(std::string_view texto) {
    if (texto.empty()) return std::nullopt;
    size_t i = 0;
    return static_cast<int64_t>(Utf8::Siguiente(texto, i));
}

std::optional<std::string> FuncionesTexto::Nchar(int64_t n) {
    if (n < 1 || n > 0xFFFF || (n >= 0xD800 && n <= 0xDFFF)) return std::nullopt;
    std::string r;
    Utf8::Agregar(r, static_cast<char32_t>(n));
    return r;
}

std::optional<int64_t> FuncionesTexto::Ascii(std::string_view texto) {
    if (texto.empty()) return std::nullopt;
    size_t i = 0;
    int b = Cp1252::Byte(Utf8::Siguiente(texto, i));
    return b < 0 ? int64_t{'?'} : int64_t{b};
}

std::optional<std::string> FuncionesTexto::Char(int64_t n) {
    if (n < 0 || n > 255 || n == 0x81 || n == 0x8D || n == 0x8F || n == 0x90 || n == 0x9D) return std::nullopt;
    return Cp1252::AUtf8(std::string(1, static_cast<char>(n)));
}

std::optional<std::string> FuncionesTexto::MonedaATexto(int64_t diezmilesimos, int estilo) {
    if (estilo < 0) estilo = 0;
    if (estilo != 0 && estilo != 1 && estilo != 2 && estilo != 126) return std::nullopt;
    const bool negativo = diezmilesimos < 0;
    // |value| as unsigned, so the most negative money has a magnitude too.
    uint64_t v = negativo ? uint64_t{0} - static_cast<uint64_t>(diezmilesimos) : static_cast<uint64_t>(diezmilesimos);
    int decimales = 4;
    // Example: -12345678 (-1234.5678) in style 1 gives v 12345678, then (v+50)/100 = 123457,
    // integer part "1,234" and fraction "57", so "-1,234.57"; style 2 gives "-1234.5678". Adding
    // 50 cannot overflow, since the largest magnitude is 2^63.
    if (estilo <= 1) {
        v = (v + 50) / 100;  // half away from zero, to cents
        decimales = 2;
    }
    uint64_t divisor = decimales == 2 ? 100 : 10000;
    std::string enteros = std::to_string(v / divisor);
    if (estilo == 1)
        for (int k = static_cast<int>(enteros.size()) - 3; k > 0; k -= 3) enteros.insert(static_cast<size_t>(k), ",");
    std::string fraccion = std::to_string(v % divisor);
    // Pads with leading zeros: v 5 in style 2 gives "0005". A value that rounds to zero loses its
    // sign: -40 in style 0 gives "0.00".
    fraccion.insert(0, static_cast<size_t>(decimales) - fraccion.size(), '0');
    return std::string(negativo && v != 0 ? "-" : "") + enteros + "." + fraccion;
}

const FuncionesTexto::Firma* FuncionesTexto::Buscar(std::string_view funcion) {
    // Matched exactly and case-sensitively. minimo and maximo bound the argument count (QUOTENAME
    // takes 1 or 2); STUFF's mask 0b0110 marks inicio and largo as integers. The pointer refers to
    // this static table.
    static const std::pair<std::string_view, Firma> firmas[] = {
        {"STUFF", {"stuff", 4, 4, 0b0110}},     {"PATINDEX", {"patindex", 2, 2, 0}}, {"REVERSE", {"reverse", 1, 1, 0}},
        {"ISNUMERIC", {"isnumeric", 1, 1, 0}}, {"QUOTENAME", {"quotename", 1, 2, 0}}, {"UNICODE", {"unicode", 1, 1, 0}},
        {"NCHAR", {"nchar", 1, 1, 0b1}},        {"ASCII", {"ascii", 1, 1, 0}},       {"CHAR", {"char", 1, 1, 0b1}},
    };
    for (const auto& [n, f] : firmas)
        if (n == funcion) return &f;
    return nullptr;
}

}  // namespace holdara::tsql
