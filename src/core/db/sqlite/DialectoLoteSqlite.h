#pragma once
// The batch runner's dialect for SQLite (the native engine or SQLite behind its
// ODBC driver): EscritorSqlite, the catalogue view EsquemaSqlite, and SQLite's
// messages read as SQL Server's numbers.

#include "db/sqlite/DialectoLote.h"
#include "db/sqlite/EsquemaSqlite.h"

namespace holdara {

class DialectoLoteSqlite final : public DialectoLote {
public:
    explicit DialectoLoteSqlite(Motor& motor) : esquema_(motor) {}

    const char* Fuente() const override { return "Holdara SQLite"; }
    tsql::EsquemaTsql& Esquema() override { return esquema_; }
    void Comprobar() override { esquema_.Comprobar(); }
    void Olvidar() override { esquema_.Olvidar(); }
    std::vector<std::string> Escribir(const tsql::Sentencia& s, const ContextoSqlite& c) override;
    std::string Condicion(const tsql::Expresion& e, const ContextoSqlite& c) override;
    std::optional<Traduccion> Traducir(const ErrorProveedor& e) override;
    std::optional<std::vector<std::string>> Aislamiento(const std::string& nivel) const override;

private:
    EsquemaSqlite esquema_;
};

}  // namespace holdara
