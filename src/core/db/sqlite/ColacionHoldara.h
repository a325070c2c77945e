#pragma once
// The text collations of the embedded engine and the text operations that
// follow them: equal texts as SQL Server's default collation sees them. Letter
// case is ignored (ASCII and the Latin-1 / Windows-1252 letters, in UTF-8),
// accents are not, and trailing blanks are ignored.
//
// Two collations, one equality:
// - HOLDARA_CI orders by the folded code points. Files made before
//   HOLDARA_CI_AS existed have their indexes built with it, so its order never
//   changes; equality look-ups on such columns keep using it (and its index).
// - HOLDARA_CI_AS orders as a Spanish user expects and SQL Server sorts: letters
//   with accents next to their base letter (á just after a), Ñ after N, digits
//   before letters, punctuation first; texts equal but for accents order
//   unaccented first. New tables, ORDER BY, MIN/MAX, ranges use it.
//
// Both have names of their own instead of replacing NOCASE: a file whose
// indexes were built with another NOCASE would silently return wrong rows,
// while an unknown collation name fails loudly in a tool that lacks it. The
// same code is built into the loadable extension (holdara_sqlite_ext).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace holdara {

class ColacionHoldara {
public:
    static constexpr const char* Nombre = "HOLDARA_CI";
    static constexpr const char* NombreLinguistico = "HOLDARA_CI_AS";

    // <0, 0, >0 as memcmp. A total order: equal means same folded text.
    static int Comparar(std::string_view a, std::string_view b);
    // The same equality, ordered as SQL Server's case-insensitive collations order.
    static int CompararLinguistico(std::string_view a, std::string_view b);

    // The callback shapes sqlite3_create_collation expects.
    static int CompararSqlite(void*, int longitudA, const void* a, int longitudB, const void* b);
    static int CompararLinguisticoSqlite(void*, int longitudA, const void* a, int longitudB, const void* b);

    // value LIKE pattern [ESCAPE escape] under the collation: %, _, [abc],
    // [a-c], [^x]; case ignored, accents kept; trailing blanks of the value
    // ignored. `escape` is one character (a code point).
    static bool Como(std::string_view valor, std::string_view patron, std::optional<uint32_t> escape = std::nullopt);

    // UPPER / LOWER of the Windows-1252 letters (ASCII, Latin-1, Š Ž Œ Ÿ).
    static std::string Mayusculas(std::string_view texto);
    static std::string Minusculas(std::string_view texto);

    // CHARINDEX(buscado, texto, inicio): 1-based character position, 0 when absent.
    static int64_t Posicion(std::string_view buscado, std::string_view texto, int64_t inicio = 1);
    // REPLACE(texto, buscado, nuevo) finding `buscado` under the collation.
    static std::string Reemplazar(std::string_view texto, std::string_view buscado, std::string_view nuevo);

    // The first code point of a UTF-8 text (for ESCAPE), nothing when empty.
    static std::optional<uint32_t> PrimerCaracter(std::string_view texto);

    // HOLDARA_CI_AS as character maps, for an engine that can only replace
    // characters (PostgreSQL's translate): with the trailing blanks removed,
    //   translate(t, PrimarioDe, PrimarioA) + U+0001 + translate(t, PlegadoDe, PlegadoA)
    // compared code point by code point orders and equals texts exactly as
    // CompararLinguistico. Each character of PrimarioA stands for a first-level
    // weight (U+0002 to U+00FF, in the weights' order); characters the map
    // leaves alone weigh as themselves, above all of them. UTF-8 texts.
    struct MapasOrden {
        std::string PrimarioDe, PrimarioA, PlegadoDe, PlegadoA;
    };
    static const MapasOrden& Mapas();
};

}  // namespace holdara
