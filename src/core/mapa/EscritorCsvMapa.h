#pragma once
// The group map as CSV (RFC 4180): a header row, then one row per company;
// a field holding a comma, a double quote or a line end is written in double
// quotes with its quotes doubled; rows end in CR LF; UTF-8. A field that
// begins with "=", "+", "-", "@", a tab or a CR is written quoted with an
// apostrophe before it, so that a spreadsheet shows it as text and never runs
// it as a formula.
//
// Columns: Empresa, Base, Servidor, Destino, Estado, Tipos ("I U D"),
// Grupos and TablasElegidas (names separated by "; " and "|"), Tablas (how
// many), Marcas (separated by "; ").

#include <string>
#include <string_view>

namespace holdara {

class MapaGrupo;

class EscritorCsvMapa {
public:
    static std::string Csv(const MapaGrupo& mapa);
    // One field as RFC 4180 writes it, formulas kept as text.
    static std::string Campo(std::string_view valor);
};

}  // namespace holdara
