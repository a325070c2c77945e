#pragma once
// The writer's view of a PostgreSQL database's catalogue (the connection's
// current schema): tables and views, their columns with the Transact-SQL type
// each was declared with (kept as the column's comment by EscritorPostgres;
// otherwise read back from PostgreSQL's own type) and the identity column.
// A table is read on its first use in a batch; the view is forgotten at the
// start of every batch (another connection may have changed the schema) and
// after the batch's own DDL.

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

    // A type as PostgreSQL's format_type spells it, as SQL Server's type.
    static tsql::TipoSql TipoDe(std::string_view formato);

private:
    Motor& motor_;
    std::map<std::string, std::optional<tsql::TablaEsquema>> tablas_;  // lower-case name -> table (or none)
};

}  // namespace holdara
