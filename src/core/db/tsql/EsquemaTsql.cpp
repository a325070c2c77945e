/*
 * Finds a table's columns by name without regard to case, and finds its identity column, returning
 * the first match or nullptr.
 */
#include "db/tsql/EsquemaTsql.h"

#include "db/sql/TextoSinCaso.h"

namespace holdara::tsql {

const ColumnaEsquema* TablaEsquema::Columna(std::string_view nombre) const {
    for (const auto& c : Columnas)
        if (textosql::IgualesSinCaso(c.Nombre, nombre)) return &c;
    return nullptr;
}

const ColumnaEsquema* TablaEsquema::Identidad() const {
    for (const auto& c : Columnas)
        if (c.Identidad) return &c;
    return nullptr;
}

}  // namespace holdara::tsql
