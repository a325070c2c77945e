/*
 * Case-blind text helpers over ASCII letters. AMayuscula folds one character, and comparison,
 * forward and backward search and replacement all build on it; Contiene and Reemplazar go through
 * Buscar.
 */
#include "db/sql/TextoSinCaso.h"

namespace holdara::textosql {

char AMayuscula(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

std::string EnMayusculas(std::string_view texto) {
    std::string r(texto);
    for (auto& c : r) c = AMayuscula(c);
    return r;
}

bool IgualesSinCaso(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (AMayuscula(a[i]) != AMayuscula(b[i])) return false;
    return true;
}

size_t Buscar(std::string_view texto, std::string_view patron, size_t desde) {
    // A desde past the end finds nothing, and an empty patron is found at desde even when desde
    // equals the size. The size check keeps ultimo from wrapping below zero.
    if (desde > texto.size()) return NoEncontrado;
    if (patron.empty()) return desde;
    if (patron.size() > texto.size()) return NoEncontrado;
    const char primera = AMayuscula(patron[0]);
    const size_t ultimo = texto.size() - patron.size();
    for (size_t i = desde; i <= ultimo; ++i) {
        // The first letter is compared before the whole slice, skipping most positions.
        if (AMayuscula(texto[i]) != primera) continue;
        if (IgualesSinCaso(texto.substr(i, patron.size()), patron)) return i;
    }
    return NoEncontrado;
}

size_t BuscarAtras(std::string_view texto, std::string_view patron, size_t hasta) {
    if (patron.size() > texto.size()) return NoEncontrado;
    // The scan starts at the lower of the last possible start and hasta, then walks down; the test
    // for 0 before the decrement stops it from wrapping.
    size_t i = texto.size() - patron.size();
    if (hasta < i) i = hasta;
    for (;; --i) {
        if (IgualesSinCaso(texto.substr(i, patron.size()), patron)) return i;
        if (i == 0) return NoEncontrado;
    }
}

bool Contiene(std::string_view texto, std::string_view patron) { return Buscar(texto, patron) != NoEncontrado; }

std::string Reemplazar(std::string_view texto, std::string_view viejo, std::string_view nuevo, size_t desde) {
    if (desde > texto.size()) desde = texto.size();
    std::string resultado(texto.substr(0, desde));
    if (viejo.empty()) {
        resultado.append(texto.substr(desde));
        return resultado;
    }
    size_t pos = desde;
    for (;;) {
        // The search runs in the original text, so inserted text is never examined again:
        // replacing a with aa in aXa gives aaXaa.
        size_t hallado = Buscar(texto, viejo, pos);
        if (hallado == NoEncontrado) break;
        resultado.append(texto.substr(pos, hallado - pos));
        resultado.append(nuevo);
        pos = hallado + viejo.size();
    }
    resultado.append(texto.substr(pos));
    return resultado;
}

std::string_view QuitarBlancos(std::string_view texto) {
    size_t a = texto.find_first_not_of(' ');
    // A text made only of spaces gives an empty view.
    if (a == std::string_view::npos) return {};
    size_t b = texto.find_last_not_of(' ');
    return texto.substr(a, b - a + 1);
}

bool PuedeCambiarEsquema(std::string_view texto) {
    auto esNombre = [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return (u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || c == '_' || u >= 0x80;
    };
    // Words are runs of ASCII letters, digits, _ and bytes from 0x80, and only a whole word
    // matches. DROPPED does not count, but @DROP and sp_rename do.
    for (size_t i = 0; i < texto.size();) {
        if (!esNombre(texto[i])) {
            ++i;
            continue;
        }
        size_t j = i;
        while (j < texto.size() && esNombre(texto[j])) ++j;
        const std::string_view w = texto.substr(i, j - i);
        for (const char* palabra : {"CREATE", "ALTER", "DROP", "COMMENT", "SP_RENAME", "ROLLBACK"})
            if (IgualesSinCaso(w, palabra)) return true;
        i = j;
    }
    return false;
}

}  // namespace holdara::textosql
