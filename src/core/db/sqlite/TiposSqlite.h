#pragma once
// What a column declared in SQLite ("varchar(50)", "money", "datetime"...) is in
// ADO's terms. SQLite keeps the declared text; the suite's schemas use SQL
// Server's type names, so those names decide, and SQLite's affinity rules
// decide the rest.

#include <cstdint>
#include <optional>
#include <string_view>

namespace holdara {

struct TipoDeclarado {
    int TipoAdo = 200;         // Field.Type
    int TipoEsquema = 129;     // DATA_TYPE of the columns rowset
    int64_t TamanoDefinido = 0;          // Field.DefinedSize
    std::optional<int64_t> Longitud;     // declared length of text/binary columns
    std::optional<int> Precision;
    std::optional<int> Escala;
    bool Conocido = true;      // false: nothing declared (expressions); decide by value
    bool GuardaDobles = false; // decimal or money declared as older files declare it: integers and doubles
};

class TiposSqlite {
public:
    static TipoDeclarado Interpretar(std::string_view declarado);
};

}  // namespace holdara
