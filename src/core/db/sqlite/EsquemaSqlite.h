#pragma once
// The writer's view of a SQLite database's catalogue, read through the engine
// (so the same on the native engine and behind the SQLite ODBC driver): tables
// and views of the temp and main schemas, their columns' declared types as
// SQL Server types, the collation each column was declared with (read from its
// CREATE TABLE text) and the identity (an AUTOINCREMENT rowid); a view's
// computed columns take the types its CREATE VIEW text notes for them.
//
// Kept per connection. A table is read on its first use; the whole view is
// forgotten when the database's schema version changes (checked once per
// batch, so another connection's DDL is seen), when the connection moves to
// another database, and after every DDL statement of the batch itself.

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "comun/Valor.h"
#include "db/ado/Motor.h"
#include "db/tsql/EsquemaTsql.h"

namespace holdara {

class Motor;

class EsquemaSqlite final : public tsql::EsquemaTsql {
public:
    explicit EsquemaSqlite(Motor& motor) : motor_(motor) {}

    const tsql::TablaEsquema* Tabla(std::string_view nombre) override;

    // At the start of a batch: forgets what another connection may have changed.
    void Comprobar();
    // After a statement that changed the schema.
    void Olvidar() { tablas_.clear(); }

    // The collation declared for each column in a CREATE TABLE text (upper-case
    // names), and whether it asks for AUTOINCREMENT.
    static std::map<std::string, std::string> Colaciones(std::string_view crearTabla, bool& autoincremento);
    // A view's column types ("datetime|int|" ...) as a comment of its CREATE VIEW
    // text, and read back from that text: one entry per column, "" when unknown.
    static std::string ComentarioTipos(const std::string& tipos);
    static std::vector<std::string> TiposDeVista(std::string_view crearVista);

    // The indexes of one table of the main schema (its name as the one
    // parameter): a row per key column, in index and column order: index,
    // unique, primary key's, partial, column number (<0 for an expression),
    // column, descending.
    static constexpr const char* ConsultaIndices =
        "SELECT l.name, l.\"unique\", l.origin = 'pk', l.partial, x.cid, x.name, x.\"desc\" "
        "FROM main.pragma_index_list(?1) AS l, main.pragma_index_xinfo(l.name) AS x "
        "WHERE x.key = 1 ORDER BY l.name, x.seqno";
    // The catalogue's indexes from those rows (expression and partial ones left out).
    static std::vector<IndiceCatalogo> Indices(const std::vector<std::vector<Valor>>& filas);

private:
    Motor& motor_;
    std::string version_;
    std::map<std::string, std::optional<tsql::TablaEsquema>> tablas_;  // upper-case name -> table (or none)
};

}  // namespace holdara
