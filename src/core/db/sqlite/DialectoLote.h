#pragma once
// What the Transact-SQL batch runner (LoteSqlite) needs from the engine it
// runs on: the catalogue view the writer reads, the writer itself, and how the
// engine's own error words read as SQL Server's numbers. One per connection.
// Two engines have one: SQLite (native or behind its ODBC driver) and
// PostgreSQL behind psqlODBC.

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "db/ado/Motor.h"
#include "db/sqlite/EscritorSqlite.h"
#include "db/tsql/Arbol.h"
#include "db/tsql/EsquemaTsql.h"

namespace holdara {

class DialectoLote {
public:
    virtual ~DialectoLote() = default;

    // The provider name of the errors the runner raises itself.
    virtual const char* Fuente() const = 0;
    // At the first batch on a connection (PostgreSQL: the holdara schema).
    virtual void Preparar(Motor& motor) { (void)motor; }
    virtual tsql::EsquemaTsql& Esquema() = 0;
    // At the start of each batch: forgets what another connection may have changed.
    virtual void Comprobar() = 0;
    // After a statement that changed the schema.
    virtual void Olvidar() = 0;

    virtual std::vector<std::string> Escribir(const tsql::Sentencia& s, const ContextoSqlite& c) = 0;
    virtual std::string Condicion(const tsql::Expresion& e, const ContextoSqlite& c) = 0;

    // SQL Server's native number and text for an engine error entry the
    // classifier left in the engine's words; nothing to keep it as it is.
    struct Traduccion {
        int32_t Nativo = 0;
        std::string Texto;
        bool FuenteDelMotor = false;  // raised by the engine's own function: its provider name stays
    };
    virtual std::optional<Traduccion> Traducir(const ErrorProveedor& e) = 0;
    // The engine's statements that give the session's later transactions SQL
    // Server's isolation level `nivel` (READ COMMITTED, SERIALIZABLE, ...);
    // nothing when the engine cannot give that level.
    virtual std::optional<std::vector<std::string>> Aislamiento(const std::string& nivel) const = 0;
    // Whether every statement inside a transaction runs under its own savepoint
    // (PostgreSQL: a failed statement would otherwise doom the transaction).
    virtual bool PuntoPorSentencia() const { return false; }

    // The dialect for the engine's SQL: SQLite or PostgreSQL; nullptr for an
    // engine that takes Transact-SQL as it is.
    static std::unique_ptr<DialectoLote> Para(Motor& motor);
};

}  // namespace holdara
