#pragma once
// What a writer may know of the database while it writes a statement: the
// tables and views by name (compared ignoring case), their columns with
// SQL Server types, which column is the identity, and the collation the
// engine declared for a column. An engine gives a view of its catalogue; a
// writer without one (text-to-text tools) treats every name as unknown.

#include <string>
#include <string_view>
#include <vector>

#include "db/tsql/TipoSql.h"

namespace holdara::tsql {

struct ColumnaEsquema {
    std::string Nombre;
    TipoSql Tipo;
    bool Identidad = false;
    std::string Colacion;  // upper case as the engine declares it; "" when none
    bool AdmiteNulos = true;
};

struct TablaEsquema {
    std::string Nombre;  // as the database spells it
    std::vector<ColumnaEsquema> Columnas;
    bool Temporal = false;
    bool Vista = false;

    const ColumnaEsquema* Columna(std::string_view nombre) const;
    const ColumnaEsquema* Identidad() const;
};

class EsquemaTsql {
public:
    virtual ~EsquemaTsql() = default;
    // nullptr when no such table or view.
    virtual const TablaEsquema* Tabla(std::string_view nombre) = 0;
};

}  // namespace holdara::tsql
