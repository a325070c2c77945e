#pragma once
// The batch runner's dialect for PostgreSQL behind psqlODBC: EscritorPostgres,
// the catalogue view EsquemaPostgres, the holdara schema installed on a
// database that lacks it, and every statement inside a transaction under a
// savepoint of its own (a failed statement ends only itself, as on SQL Server).

#include "db/postgres/EsquemaPostgres.h"
#include "db/sqlite/DialectoLote.h"

namespace holdara {

class DialectoLotePostgres final : public DialectoLote {
public:
    explicit DialectoLotePostgres(Motor& motor) : esquema_(motor) {}

    const char* Fuente() const override { return "Holdara PostgreSQL"; }
    void Preparar(Motor& motor) override;
    tsql::EsquemaTsql& Esquema() override { return esquema_; }
    // What was read of the catalogue is kept for the session (this session's
    // own DDL forgets it); a table found missing is looked for again.
    void Comprobar() override { esquema_.OlvidarAusentes(); }
    void Olvidar() override { esquema_.Olvidar(); }
    std::vector<std::string> Escribir(const tsql::Sentencia& s, const ContextoSqlite& c) override;
    std::string Condicion(const tsql::Expresion& e, const ContextoSqlite& c) override;
    std::optional<Traduccion> Traducir(const ErrorProveedor& e) override;
    std::optional<std::vector<std::string>> Aislamiento(const std::string& nivel) const override;
    bool PuntoPorSentencia() const override { return true; }

private:
    EsquemaPostgres esquema_;
};

}  // namespace holdara
