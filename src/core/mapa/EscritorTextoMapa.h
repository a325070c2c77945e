#pragma once
// The group map as a table for a terminal: one line per company (company,
// target, state, kinds, checked groups, number of chosen tables, marks), the
// columns aligned by characters, then a closing line with the counts.

#include <string>

namespace holdara {

class MapaGrupo;

class EscritorTextoMapa {
public:
    static std::string Texto(const MapaGrupo& mapa);
};

}  // namespace holdara
