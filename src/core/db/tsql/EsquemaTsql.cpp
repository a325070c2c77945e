#include "db/tsql/EsquemaTsql.h"

namespace holdara::tsql {

bool IgualSinCaso(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 32);
        if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 32);
        if (x != y) return false;
    }
    return true;
}

const ColumnaEsquema* TablaEsquema::Columna(std::string_view nombre) const {
    for (const auto& c : Columnas)
        if (IgualSinCaso(c.Nombre, nombre)) return &c;
    return nullptr;
}

const ColumnaEsquema* TablaEsquema::Identidad() const {
    for (const auto& c : Columnas)
        if (c.Identidad) return &c;
    return nullptr;
}

}  // namespace holdara::tsql
