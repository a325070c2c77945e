/*
 * Splits Transact-SQL text into tokens, each with its class, its text and the byte range it came
 * from, and ends the list with an end-of-text token. Blanks and comments produce no token. Strings
 * and bracketed or double-quoted names come out unquoted, with doubled delimiters undone, and
 * VB-style #...# dates come out as "yyyy-mm-dd[ hh:mm:ss]" text. Token::Es tests a word against a
 * keyword regardless of case. NUL bytes, unclosed quotes and comments, and bad dates throw
 * ErrorTsql.
 */
#include "db/tsql/Lexico.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <optional>

#include "db/tsql/ErrorTsql.h"

namespace holdara::tsql {

namespace {

bool EsLetra(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool EsDigito(unsigned char c) { return c >= '0' && c <= '9'; }
bool EsBlanco(unsigned char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }
// '@' and '#' may start a word, so variable and temporary-table names come out whole; bytes from
// 0x80 up do too, keeping UTF-8 letters inside names. '$' is allowed only after the first
// character.
bool EsInicioPalabra(unsigned char c) { return EsLetra(c) || c == '_' || c == '@' || c == '#' || c >= 0x80; }
bool EsParteDePalabra(unsigned char c) { return EsInicioPalabra(c) || EsDigito(c) || c == '$'; }

// Reads at most maxDigitos digits and reports whether it read any: with 4, "12345" yields 1234 and
// leaves i on the 5.
bool LeerNumero(std::string_view s, size_t& i, int& valor, size_t maxDigitos) {
    size_t inicio = i;
    valor = 0;
    while (i < s.size() && EsDigito(static_cast<unsigned char>(s[i])) && i - inicio < maxDigitos)
        valor = valor * 10 + (s[i++] - '0');
    return i > inicio;
}

void SaltarBlancos(std::string_view s, size_t& i) {
    while (i < s.size() && s[i] == ' ') ++i;
}

// #m/d/yyyy [h:mm[:ss] [AM|PM]]# as the suite's VB code writes dates (also
// #yyyy-mm-dd#): "yyyy-mm-dd" or "yyyy-mm-dd hh:mm:ss", or nothing when the
// text between the marks is no valid date.
std::optional<std::string> FechaVB(std::string_view s) {
    size_t i = 0;
    SaltarBlancos(s, i);
    int a = 0, b = 0, c = 0;
    size_t inicioA = i;
    if (!LeerNumero(s, i, a, 4)) return std::nullopt;
    // Exactly four leading digits mean year first; otherwise the order is month/day/year. Both
    // separators must be the same character.
    bool anioPrimero = i - inicioA == 4;
    if (i >= s.size() || (s[i] != '/' && s[i] != '-')) return std::nullopt;
    char sep = s[i++];
    if (!LeerNumero(s, i, b, 2)) return std::nullopt;
    if (i >= s.size() || s[i] != sep) return std::nullopt;
    ++i;
    size_t inicioC = i;
    if (!LeerNumero(s, i, c, 4)) return std::nullopt;
    int anio, mes, dia;
    if (anioPrimero) {
        anio = a;
        mes = b;
        dia = c;
    } else {
        mes = a;
        dia = b;
        // The window covers one- and two-digit years: 1/2/29 gives 2029, 1/2/30 gives 1930; a
        // three-digit year is kept and fails the range check.
        anio = c;
        if (i - inicioC <= 2) anio += anio < 30 ? 2000 : 1900;  // VB's two-digit year window
    }
    int hora = 0, minuto = 0, segundo = 0;
    SaltarBlancos(s, i);
    if (i < s.size() && EsDigito(static_cast<unsigned char>(s[i]))) {
        if (!LeerNumero(s, i, hora, 2) || i >= s.size() || s[i] != ':') return std::nullopt;
        ++i;
        if (!LeerNumero(s, i, minuto, 2)) return std::nullopt;
        if (i < s.size() && s[i] == ':') {
            ++i;
            if (!LeerNumero(s, i, segundo, 2)) return std::nullopt;
        }
        SaltarBlancos(s, i);
        // The mark is recognised by an M in second place, and clearing bit 0x20 upper-cases the
        // first letter; the hour must then be 1 to 12: "12:30 AM" becomes 0:30, "1:05 PM" 13:05.
        if (i + 1 < s.size() && (s[i + 1] == 'M' || s[i + 1] == 'm')) {
            char ap = static_cast<char>(s[i] & ~0x20);
            if (ap != 'A' && ap != 'P') return std::nullopt;
            if (hora < 1 || hora > 12) return std::nullopt;
            if (ap == 'A' && hora == 12) hora = 0;
            if (ap == 'P' && hora != 12) hora += 12;
            i += 2;
        }
        SaltarBlancos(s, i);
    }
    if (i != s.size()) return std::nullopt;
    // February gets 29 here and the leap-year test below rejects the 29th in common years.
    static constexpr int dias[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (anio < 1753 || anio > 9999 || mes < 1 || mes > 12 || dia < 1 || dia > dias[mes - 1]) return std::nullopt;
    bool bisiesto = (anio % 4 == 0 && anio % 100 != 0) || anio % 400 == 0;
    if (mes == 2 && dia == 29 && !bisiesto) return std::nullopt;
    if (hora > 23 || minuto > 59 || segundo > 59) return std::nullopt;
    char buf[64];
    if (hora == 0 && minuto == 0 && segundo == 0)
        std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", anio, mes, dia);
    else
        std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", anio, mes, dia, hora, minuto, segundo);
    return std::string(buf);
}

std::string Recorte(std::string_view s) {
    // SQL Server quotes at most a few characters of the text in its message.
    return std::string(s.substr(0, 40));
}

}  // namespace

// Only words can match, and only the token's letters are upper-cased, so p must be written in
// upper case: "select" matches Es("SELECT") but not Es("select").
bool Token::Es(std::string_view p) const {
    if (Clase != ClaseToken::Palabra || Texto.size() != p.size()) return false;
    for (size_t i = 0; i < Texto.size(); ++i) {
        char c = Texto[i];
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
        if (c != p[i]) return false;
    }
    return true;
}

std::vector<Token> Lexico::Tokenizar(std::string_view s) {
    // The engines end a statement's text at a NUL byte: one inside a literal
    // would cut it short, so such a text is refused whole.
    if (s.find('\0') != std::string_view::npos) throw ErrorTsql::NoAdmitido("A NUL character in the statement text");
    std::vector<Token> tokens;
    const size_t n = s.size();
    size_t i = 0;
    auto agregar = [&](ClaseToken clase, std::string texto, size_t inicio) {
        Token t;
        t.Clase = clase;
        t.Texto = std::move(texto);
        t.Posicion = inicio;
        tokens.push_back(std::move(t));
    };
    // Text up to the closing delimiter, a doubled one standing for itself.
    auto citado = [&](size_t desde, char cierre, size_t inicio) {
        std::string r;
        size_t j = desde;
        while (j < n) {
            if (s[j] == cierre) {
                if (j + 1 < n && s[j + 1] == cierre) {
                    r += cierre;
                    j += 2;
                    continue;
                }
                // Sets the tokenizer's i just past the closing delimiter, so the branches that
                // call citado never advance it: 'it''s' yields it's.
                i = j + 1;
                return r;
            }
            r += s[j++];
        }
        throw ErrorTsql(NativoTsql::ComillaSinCerrar,
                        "Unclosed quotation mark after the character string '" + Recorte(s.substr(inicio)) + "'.");
    };
    while (i < n) {
        const size_t tokensAntes = tokens.size();
        auto c = static_cast<unsigned char>(s[i]);
        unsigned char sig = i + 1 < n ? static_cast<unsigned char>(s[i + 1]) : 0;
        size_t inicio = i;
        if (EsBlanco(c)) {
            ++i;
        } else if (c == '-' && sig == '-') {
            while (i < n && s[i] != '\r' && s[i] != '\n') ++i;
        } else if (c == '/' && sig == '*') {
            // Block comments nest in Transact-SQL.
            int nivel = 0;
            size_t j = i;
            while (j < n) {
                if (s[j] == '/' && j + 1 < n && s[j + 1] == '*') {
                    ++nivel;
                    j += 2;
                } else if (s[j] == '*' && j + 1 < n && s[j + 1] == '/') {
                    j += 2;
                    if (--nivel == 0) break;
                } else {
                    ++j;
                }
            }
            if (nivel != 0) throw ErrorTsql(113, "Missing end comment mark '*/'.");
            i = j;
        } else if (c == '\'') {
            std::string t = citado(i + 1, '\'', i);
            agregar(ClaseToken::Cadena, std::move(t), inicio);
        } else if ((c == 'N' || c == 'n') && sig == '\'') {
            std::string t = citado(i + 2, '\'', i);
            agregar(ClaseToken::Cadena, std::move(t), inicio);
            tokens.back().Unicode = true;
        } else if (c == '[') {
            std::string t = citado(i + 1, ']', i);
            agregar(ClaseToken::Nombre, std::move(t), inicio);
        } else if (c == '"') {
            std::string t = citado(i + 1, '"', i);
            agregar(ClaseToken::Nombre, std::move(t), inicio);
        } else if (c == '#' && EsDigito(sig)) {
            size_t cierre = s.find('#', i + 1);
            std::optional<std::string> fecha;
            if (cierre != std::string_view::npos && cierre - i <= 40) fecha = FechaVB(s.substr(i + 1, cierre - i - 1));
            if (!fecha) throw ErrorTsql::Sintaxis(std::string(s.substr(i, std::min<size_t>(n - i, 12))));
            agregar(ClaseToken::FechaVB, std::move(*fecha), inicio);
            i = cierre + 1;
        } else if (EsDigito(c) || (c == '.' && EsDigito(sig))) {
            size_t j = i;
            // Takes every hex digit after 0x; with none the token is just "0x".
            if (c == '0' && (sig == 'x' || sig == 'X')) {
                j += 2;
                while (j < n && std::isxdigit(static_cast<unsigned char>(s[j]))) ++j;
            } else {
                while (j < n && EsDigito(static_cast<unsigned char>(s[j]))) ++j;
                if (j < n && s[j] == '.') {
                    ++j;
                    while (j < n && EsDigito(static_cast<unsigned char>(s[j]))) ++j;
                }
                // The exponent is taken only when a digit follows the optional sign, so "1e" gives
                // the number "1" and then the word "e".
                if (j < n && (s[j] == 'e' || s[j] == 'E')) {
                    size_t k = j + 1;
                    if (k < n && (s[k] == '+' || s[k] == '-')) ++k;
                    if (k < n && EsDigito(static_cast<unsigned char>(s[k]))) {
                        j = k;
                        while (j < n && EsDigito(static_cast<unsigned char>(s[j]))) ++j;
                    }
                }
            }
            agregar(ClaseToken::Numero, std::string(s.substr(i, j - i)), inicio);
            i = j;
        } else if (EsInicioPalabra(c)) {
            size_t j = i + 1;
            while (j < n && EsParteDePalabra(static_cast<unsigned char>(s[j]))) ++j;
            agregar(ClaseToken::Palabra, std::string(s.substr(i, j - i)), inicio);
            i = j;
        } else {
            // Two-character operators are taken whole ("a<>b" gives "<>"); any other character is
            // a one-character symbol.
            static constexpr std::string_view dobles[] = {"<>", "!=", "<=", ">=", "!<", "!>", "||"};
            size_t largo = 1;
            for (auto d : dobles)
                if (s.substr(i, 2) == d) largo = 2;
            agregar(ClaseToken::Simbolo, std::string(s.substr(i, largo)), inicio);
            i += largo;
        }
        // Fin is the byte just past the token; blanks and comments add no token, so they leave the
        // previous token's Fin as it was.
        if (tokens.size() > tokensAntes) tokens.back().Fin = i;
    }
    // Posicion and Fin both equal the text's length, so the list is never empty, even for an empty
    // text.
    Token fin;
    fin.Posicion = fin.Fin = n;
    tokens.push_back(fin);
    return tokens;
}

}  // namespace holdara::tsql
