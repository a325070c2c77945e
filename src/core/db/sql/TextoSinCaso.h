#pragma once
// Text search and replacement that ignore letter case, as the database
// object's text rules do. Only ASCII letters are folded: every pattern these
// rules look for is ASCII, and folding only ASCII never splits a UTF-8
// character.

#include <cstddef>
#include <string>
#include <string_view>

namespace holdara::textosql {

constexpr size_t NoEncontrado = std::string_view::npos;

char AMayuscula(char c);
std::string EnMayusculas(std::string_view texto);
bool IgualesSinCaso(std::string_view a, std::string_view b);

// Position of the first occurrence of patron at or after desde; NoEncontrado
// when there is none (an empty patron is found at desde, as InStr does).
size_t Buscar(std::string_view texto, std::string_view patron, size_t desde = 0);
// Position of the last occurrence that starts at or before hasta.
size_t BuscarAtras(std::string_view texto, std::string_view patron, size_t hasta = NoEncontrado);
bool Contiene(std::string_view texto, std::string_view patron);
// Whether a text may change the schema (or take back a change): one of the
// words CREATE, ALTER, DROP, COMMENT, SP_RENAME or ROLLBACK anywhere in it (a
// batch, a DO block, a word in a literal). What was read of the catalogue is
// read again after it; forgetting too often only costs a look-up.
bool PuedeCambiarEsquema(std::string_view texto);

// Every occurrence of viejo, scanning left to right from desde, becomes
// nuevo exactly as written; the scan goes on after the inserted text, so it
// is never examined again. The part before desde is kept. An empty viejo
// changes nothing.
std::string Reemplazar(std::string_view texto, std::string_view viejo, std::string_view nuevo,
                       size_t desde = 0);

// Leading and trailing blanks (spaces only, as the platform's Trim) removed.
std::string_view QuitarBlancos(std::string_view texto);

}  // namespace holdara::textosql
