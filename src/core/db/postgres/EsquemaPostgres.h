#pragma once
// The writer's view of a PostgreSQL database's catalogue (the connection's
// current schema, and its temporary one for the #names): tables and views, their columns with the Transact-SQL type
// each was declared with (kept as the column's comment by EscritorPostgres;
// otherwise read back from PostgreSQL's own type) and the identity column.
// A table is read on its first use in the session and kept; the view is
// forgotten after this session's own DDL or a failed statement, and a table
// found missing is looked for again at the next batch.

#include <map>
#include <optional>
#include <string>

#include "db/tsql/EsquemaTsql.h"

namespace holdara {

class Motor;

class EsquemaPostgres final : public tsql::EsquemaTsql {
public:
    explicit EsquemaPostgres(Motor& motor) : motor_(motor) {}

    const tsql::TablaEsquema* Tabla(std::string_view nombre) override;
    void Olvidar() { tablas_.clear(); }
    void OlvidarAusentes() { std::erase_if(tablas_, [](const auto& t) { return !t.second; }); }

    // A type as PostgreSQL's format_type spells it, as SQL Server's type.
    static tsql::TipoSql TipoDe(std::string_view formato);

private:
    Motor& motor_;
    std::map<std::string, std::optional<tsql::TablaEsquema>> tablas_;  // lower-case name -> table (or none)
};

}  // namespace holdara
