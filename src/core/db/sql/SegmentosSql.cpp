/*
 * Reads a statement once, left to right, into code, literal and comment segments, and masks it on
 * that reading. TextoEnmascarado stores each literal's contents and each comment in guardados_,
 * leaving a placeholder that holds the stored index. Restaurar decodes those placeholders after a
 * rule has rewritten the masked text. EnCodigo chains the two around a rule, while BuscarEnCodigo
 * searches only the code segments.
 */
#include "db/sql/SegmentosSql.h"

#include <cctype>

#include "db/sql/TextoSinCaso.h"

namespace holdara::textosql {

namespace {

// Placeholder: a start mark, the index in nibbles written as 0x10..0x1F, an
// end mark. None of these bytes is a blank or a line end, and no rule looks
// for them.
constexpr char kMarca = '\x01';

// Index 0 gives the single digit 0x10, since the loop runs at least once; index 18 (0x12) gives
// 0x11 then 0x12, highest nibble first, the order in which Restaurar reads them.
std::string Marcador(size_t indice) {
    std::string r(1, kMarca);
    std::string cifras;
    do {
        cifras.insert(cifras.begin(), static_cast<char>(0x10 + (indice & 0xF)));
        indice >>= 4;
    } while (indice);
    return r + cifras + kMarca;
}

}  // namespace

// Code runs are pushed only when a protected segment starts or at the end, so no code segment is
// empty and the segments cover the text in order without gaps.
std::vector<SegmentoSql> SegmentosSql(std::string_view s) {
    std::vector<SegmentoSql> r;
    const size_t n = s.size();
    size_t codigo = 0;  // start of the code run not yet stored
    auto cerrarCodigo = [&](size_t hasta) {
        if (hasta > codigo) r.push_back({SegmentoSql::Clase::Codigo, codigo, hasta, false});
    };
    auto protegido = [&](SegmentoSql::Clase clase, size_t ini, size_t fin, bool abierto) {
        cerrarCodigo(ini);
        r.push_back({clase, ini, fin, abierto});
        codigo = fin;
    };
    size_t i = 0;
    while (i < n) {
        const char c = s[i];
        const char sig = i + 1 < n ? s[i + 1] : '\0';
        // An N opens a literal only when the character before it is not a letter, digit, _, @, #
        // or $; in abcN'x' the N stays code and the quote after it opens the literal on its own.
        if (c == '\'' || ((c == 'N' || c == 'n') && sig == '\'' &&
                          (i == 0 || !(std::isalnum(static_cast<unsigned char>(s[i - 1])) || s[i - 1] == '_' ||
                                       s[i - 1] == '@' || s[i - 1] == '#' || s[i - 1] == '$')))) {
            const size_t ini = i;
            // A doubled quote is stepped over as contents; reaching the end without a lone quote
            // leaves the literal open up to n.
            size_t j = (c == '\'' ? i : i + 1) + 1;
            bool cerrado = false;
            while (j < n) {
                if (s[j] == '\'') {
                    if (j + 1 < n && s[j + 1] == '\'') {
                        j += 2;
                        continue;
                    }
                    ++j;
                    cerrado = true;
                    break;
                }
                ++j;
            }
            protegido(SegmentoSql::Clase::Literal, ini, j, !cerrado);
            i = j;
        } else if (c == '-' && sig == '-') {
            // Stops before \r or \n, so the line end stays in the code that follows.
            size_t j = i;
            while (j < n && s[j] != '\r' && s[j] != '\n') ++j;
            protegido(SegmentoSql::Clase::Comentario, i, j, false);
            i = j;
        } else if (c == '/' && sig == '*') {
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
            protegido(SegmentoSql::Clase::Comentario, i, j, nivel != 0);
            i = j;
        } else if (c == '[' || c == '"') {
            // A quoted name is code; only its closing delimiter (doubled for
            // itself) ends it.
            const char cierre = c == '[' ? ']' : '"';
            size_t j = i + 1;
            while (j < n) {
                if (s[j] == cierre) {
                    if (j + 1 < n && s[j + 1] == cierre) {
                        j += 2;
                        continue;
                    }
                    ++j;
                    break;
                }
                ++j;
            }
            // Nothing is pushed here: the name, delimiters included, stays in the current code
            // run.
            i = j;
        } else if (c == kMarca) {
            // Kept whole so that every mark in a masked text is a placeholder.
            protegido(SegmentoSql::Clase::Comentario, i, i + 1, false);
            ++i;
        } else {
            ++i;
        }
    }
    cerrarCodigo(n);
    return r;
}

std::string ContenidoLiteral(std::string_view texto, const SegmentoSql& l) {
    // Skips the opening ' or N', and the closing quote unless the literal is open; a quote
    // followed by another is copied once, so 'it''s' gives it's.
    size_t ini = l.Inicio + (texto[l.Inicio] == '\'' ? 1 : 2);
    size_t fin = l.Abierto ? l.Fin : l.Fin - 1;
    std::string r;
    for (size_t i = ini; i < fin; ++i) {
        r += texto[i];
        if (texto[i] == '\'' && i + 1 < fin) ++i;
    }
    return r;
}

TextoEnmascarado::TextoEnmascarado(std::string_view texto) {
    for (const SegmentoSql& g : SegmentosSql(texto)) {
        const std::string_view parte = texto.substr(g.Inicio, g.Fin - g.Inicio);
        if (g.Tipo == SegmentoSql::Clase::Codigo) {
            // The marker's own byte in the statement is kept aside like a
            // literal, so that no run of the text can pass for a marker.
            for (char c : parte) {
                // A marker byte reaches a code segment only inside a quoted name; it is stored as
                // itself behind a placeholder, so Restaurar gives it back.
                if (c != kMarca) {
                    texto_ += c;
                    continue;
                }
                texto_ += Marcador(guardados_.size());
                guardados_.emplace_back(1, kMarca);
            }
        } else if (g.Tipo == SegmentoSql::Clase::Comentario) {
            texto_ += Marcador(guardados_.size());
            guardados_.emplace_back(parte);
        } else {
            // The quotes stay visible to rules: 'abc' becomes quote, one placeholder, quote, while
            // an open literal has no closing quote to keep.
            const size_t apertura = parte[0] == '\'' ? 1 : 2;
            const size_t cierre = g.Abierto ? 0 : 1;
            const std::string_view contenido = parte.substr(apertura, parte.size() - apertura - cierre);
            texto_ += parte.substr(0, apertura);
            if (!contenido.empty()) {
                texto_ += Marcador(guardados_.size());
                guardados_.emplace_back(contenido);
            }
            texto_ += parte.substr(parte.size() - cierre);
            if (g.Abierto) literalAbierto_ = true;
        }
    }
}

std::string TextoEnmascarado::Restaurar(std::string_view t) const {
    std::string r;
    r.reserve(t.size());
    for (size_t i = 0; i < t.size(); ++i) {
        if (t[i] != kMarca) {
            r += t[i];
            continue;
        }
        size_t j = i + 1, indice = 0;
        while (j < t.size() && t[j] >= 0x10 && t[j] <= 0x1F) indice = (indice << 4) | (t[j++] - 0x10);
        // Without a digit, a closing mark or an index in range, the mark byte is copied as it is.
        // A placeholder the rule duplicated is restored each time, and one it dropped loses its
        // contents.
        if (j < t.size() && t[j] == kMarca && j > i + 1 && indice < guardados_.size()) {
            r += guardados_[indice];
            i = j;
        } else {
            r += t[i];
        }
    }
    return r;
}

std::string EnCodigo(std::string_view texto, const std::function<std::string(std::string)>& regla) {
    const TextoEnmascarado m(texto);
    return m.Restaurar(regla(m.Texto()));
}

size_t BuscarEnCodigo(std::string_view texto, std::string_view patron, size_t desde) {
    for (const SegmentoSql& g : SegmentosSql(texto)) {
        if (g.Tipo != SegmentoSql::Clase::Codigo || g.Fin <= desde) continue;
        const size_t ini = g.Inicio < desde ? desde : g.Inicio;
        // Cutting the text at the segment's end keeps a match from running on into a following
        // literal or comment.
        const size_t p = Buscar(texto.substr(0, g.Fin), patron, ini);
        if (p != NoEncontrado) return p;
    }
    return NoEncontrado;
}

bool ContieneEnCodigo(std::string_view texto, std::string_view patron) {
    return BuscarEnCodigo(texto, patron) != NoEncontrado;
}

}  // namespace holdara::textosql
