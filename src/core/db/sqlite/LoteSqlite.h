#pragma once
// Runs a Transact-SQL batch on an engine with a writer of its own (SQLite,
// native or behind its ODBC driver; PostgreSQL: DialectoLote) the way SQL Server runs a batch without XACT_ABORT:
// - the whole batch is read and written first: a syntax error or a construct
//   that is refused runs nothing of it;
// - a statement that breaks a key or a constraint (2627, 547, 515, 8152) or
//   divides by zero stops only itself; the batch goes on and the error list
//   keeps the error and SQL Server's "The statement has been terminated.";
// - a conversion error (245, 241, 242, 8114, 8115, ...) or being chosen as a
//   deadlock victim (1205) ends the batch and rolls back the open
//   transaction; an unknown object, a lost connection or
//   a time-out ends the batch and leaves the transaction as it is;
// - with SET XACT_ABORT ON every error ends the batch and rolls back.
// The batch's errors are thrown together at its end (ErrorMotor), with the
// result sets the batch returned before and after them.
//
// Statements are written to SQLite one at a time, just before they run, with
// the catalogue as it then is and the session's values (@@IDENTITY,
// @@ROWCOUNT, @@TRANCOUNT, @@ERROR, DATEFORMAT, DATEFIRST). IF conditions are
// evaluated by the engine and only the chosen branch runs.
//
// One per connection: it keeps that session's values and catalogue view.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "db/ado/Motor.h"
#include "db/sqlite/DialectoLote.h"
#include "db/tsql/Arbol.h"
#include "db/tsql/FechasTsql.h"

namespace holdara {

class LoteSqlite {
public:
    // `nivelTransaccion` is the connection's @@TRANCOUNT, kept in step;
    // `comenzar`, when given, begins the outermost transaction on the engine
    // (the connection numbers its transactions).
    ResultadoEjecucion Ejecutar(Motor& motor, std::string_view texto, int& nivelTransaccion,
                                const std::function<void()>& comenzar = {});
    // A text that is one query (a SELECT without INTO) read in blocks: written
    // for the engine once, each block typed as Ejecutar types a result.
    // nullptr when the engine reads results whole or the query takes more than
    // one statement of the engine's: the caller runs it with Ejecutar instead.
    // A block's values become the declared type when all of that block's do.
    std::unique_ptr<LecturaMotor> AbrirLectura(Motor& motor, std::string_view texto, int nivelTransaccion);
    // The engine's session went to another database (USE, DefaultDatabase):
    // the new one gets the set-up a session needs and the isolation level
    // chosen; the batch settings stay, as SQL Server keeps them across USE.
    void OtraBase(Motor& motor);
    // What was read of the schema is read again when next needed (a rollback
    // outside a batch may have taken back the batches' own DDL).
    void OlvidarEsquema() {
        if (dialecto_) dialecto_->Olvidar();
    }

private:
    struct Ejecucion;
    void Preparar(Motor& motor);
    // The text read as Transact-SQL for the engine (prepared first); what the
    // reader refuses comes back in SQL Server's words.
    tsql::Lote Leer(Motor& motor, std::string_view texto);
    // The session's values for the writer, at transaction level `nivel`.
    ContextoSqlite Contexto(int nivel) const;
    void Validar(const std::vector<tsql::PtrSentencia>& sentencias, Ejecucion& e);
    void Correr(const tsql::Sentencia& s, Ejecucion& e);
    void Opcion(const tsql::Sentencia& s, bool aplicar);
    // SET TRANSACTION ISOLATION LEVEL: given by the engine or refused, never ignored.
    void Aislamiento(const std::string& nivel, bool aplicar);

    Motor* motor_ = nullptr;
    std::unique_ptr<DialectoLote> dialecto_;
    tsql::OrdenFecha orden_ = tsql::OrdenFecha::DiaMesAnio;
    int primerDia_ = 1;
    std::optional<int64_t> identidad_;
    int64_t filas_ = 0;
    int32_t ultimoError_ = 0;
    bool sinCuenta_ = false;
    bool abortarTodo_ = false;  // XACT_ABORT
    std::string aislamiento_ = "READ COMMITTED";  // the session's isolation level
};

}  // namespace holdara
