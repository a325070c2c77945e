#pragma once
// The names visible at one point of a query: the sources of its FROM (tables,
// views, derived tables, common table expressions) under the name they are
// referred to by, the enclosing query's names for a correlated subquery, and
// the output columns' aliases for ORDER BY. Column references resolve here to
// their column (type, collation) or to nothing when the writer cannot know.

#include <string>
#include <vector>

#include "db/tsql/EsquemaTsql.h"

namespace holdara::tsql {

struct FuenteAmbito {
    std::string Referencia;                // alias, or the table name
    std::vector<ColumnaEsquema> Columnas;
    bool Conocida = false;                 // false: a table the schema does not know
};

class Ambito {
public:
    explicit Ambito(const Ambito* exterior = nullptr) : exterior_(exterior) {}

    void Agregar(FuenteAmbito f) { fuentes_.push_back(std::move(f)); }
    const std::vector<FuenteAmbito>& Fuentes() const { return fuentes_; }

    // "col" or "ref.col": the column, or nullptr when it cannot be known here.
    const ColumnaEsquema* Buscar(const std::vector<std::string>& partes) const;
    // Whether the reference may be to this query's own sources (not an enclosing query's).
    bool EsLocal(const std::vector<std::string>& partes) const;

    // Output columns of the query this scope belongs to (ORDER BY reads them).
    std::vector<ColumnaEsquema> Salida;

private:
    const Ambito* exterior_;
    std::vector<FuenteAmbito> fuentes_;
};

}  // namespace holdara::tsql
