/*
 * Compares decimal texts by their numeric value for the HOLDARA_NUM collation and builds the
 * declared type of such columns. Leer parses a text into a sign, a digit string and an exponent in
 * one normalised form. Comparar then orders two numbers by sign, then exponent, then digits, and
 * places every text that is no number after the numbers.
 */
#include "db/sqlite/NumeroTextoSqlite.h"

#include <algorithm>
#include <cstdint>

namespace holdara {

namespace {

// A number as 0.d1d2...dn × 10^exponente with d1 != 0 and dn != 0 (zero: no digits).
struct Forma {
    // False when the text is not wholly a number; Comparar then orders it after every number, by
    // its bytes.
    bool numero = false;
    bool negativo = false;
    int64_t exponente = 0;
    std::string digitos;
};

bool Blanco(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool Cifra(char c) { return c >= '0' && c <= '9'; }

// Zeros before the first nonzero digit are skipped, but counted when they come after the point,
// and trailing zeros are stripped, so equal values get equal forms: "0.0015" gives digits "15" and
// exponent -2, while "12.50" and "1.25e1" both give "125" and 2.
Forma Leer(std::string_view s) {
    Forma f;
    size_t i = 0, n = s.size();
    while (i < n && Blanco(s[i])) ++i;
    if (i < n && (s[i] == '-' || s[i] == '+')) f.negativo = s[i++] == '-';
    int64_t enteras = 0;  // significant digits before the point
    int64_t cerosTrasPunto = 0;
    bool alguna = false, punto = false;
    for (; i < n; ++i) {
        char c = s[i];
        if (c == '.' && !punto) {
            punto = true;
            continue;
        }
        if (!Cifra(c)) break;
        alguna = true;
        if (f.digitos.empty() && c == '0') {
            if (punto) ++cerosTrasPunto;
            continue;
        }
        f.digitos += c;
        if (!punto) ++enteras;
    }
    if (!alguna) return f;
    int64_t exponente = 0;
    if (i < n && (s[i] == 'e' || s[i] == 'E')) {
        size_t j = i + 1;
        bool negativo = j < n && s[j] == '-';
        if (j < n && (s[j] == '-' || s[j] == '+')) ++j;
        if (j >= n || !Cifra(s[j])) return f;
        // The exponent is capped at a billion in magnitude, so a long run of exponent digits
        // cannot overflow int64.
        for (; j < n && Cifra(s[j]); ++j) exponente = std::min<int64_t>(exponente * 10 + (s[j] - '0'), 1000000000);
        if (negativo) exponente = -exponente;
        i = j;
    }
    while (i < n && Blanco(s[i])) ++i;
    if (i != n) return f;
    f.numero = true;
    while (!f.digitos.empty() && f.digitos.back() == '0') f.digitos.pop_back();
    // Every zero ("0", "-0.00", "0e5") ends here with no digits and no sign, so all zeros compare
    // equal.
    if (f.digitos.empty()) {
        f.negativo = false;
        return f;
    }
    f.exponente = (enteras > 0 ? enteras : -cerosTrasPunto) + exponente;
    return f;
}

int Signo(const Forma& f) { return f.digitos.empty() ? 0 : f.negativo ? -1 : 1; }

}  // namespace

int NumeroTextoSqlite::Comparar(std::string_view a, std::string_view b) {
    Forma x = Leer(a), y = Leer(b);
    if (!x.numero || !y.numero) {
        if (x.numero != y.numero) return x.numero ? -1 : 1;
        int c = a.compare(b);
        return c < 0 ? -1 : c > 0 ? 1 : 0;
    }
    int sx = Signo(x), sy = Signo(y);
    if (sx != sy) return sx < sy ? -1 : 1;
    if (sx == 0) return 0;
    int magnitud;
    // With both values in the form 0.d1d2..., a larger exponent means a larger magnitude. At equal
    // exponents the digit strings compare bytewise, and a prefix is the smaller: "15" against
    // "151" is 0.15 against 0.151.
    if (x.exponente != y.exponente) magnitud = x.exponente < y.exponente ? -1 : 1;
    else {
        int c = x.digitos.compare(y.digitos);
        magnitud = c < 0 ? -1 : c > 0 ? 1 : 0;
    }
    return sx > 0 ? magnitud : -magnitud;
}

// Adapter with the signature that sqlite3_create_collation expects; the texts come with lengths
// and need not end in a zero byte.
int NumeroTextoSqlite::CompararSqlite(void*, int la, const void* a, int lb, const void* b) {
    return Comparar(std::string_view(static_cast<const char*>(a), static_cast<size_t>(la)),
                    std::string_view(static_cast<const char*>(b), static_cast<size_t>(lb)));
}

// Upper-cases the ASCII letters of the name: ("numeric", 18, 4, true) gives "NUMERIC
// EXACTO_TEXT(18,4)".
std::string NumeroTextoSqlite::Declaracion(std::string_view nombre, int precision, int escala, bool conArgumentos) {
    std::string r;
    for (char c : nombre) r += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
    r += " ";
    r += Marca;
    if (conArgumentos) r += "(" + std::to_string(precision) + "," + std::to_string(escala) + ")";
    return r;
}

}  // namespace holdara
