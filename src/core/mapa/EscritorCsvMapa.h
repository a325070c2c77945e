#pragma once
// The group map as CSV (RFC 4180): a header row, then one row per company;
// a field holding a comma, a double quote or a line end is written in double
// quotes with its quotes doubled; rows end in CR LF; UTF-8.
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
    // One field as RFC 4180 writes it.
    static std::string Campo(std::string_view valor);
};

}  // namespace holdara
