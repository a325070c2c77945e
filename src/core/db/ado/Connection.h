#pragma once
// ADO's Connection over one of the engines: the connection string picks the
// engine (see CadenaConexion), Open reaches the database, Execute runs
// Transact-SQL text (rewritten and split into statements for SQLite), Errors
// holds the provider's error list of the last operation that reached the
// database, OpenSchema gives the table and column catalogue rowsets with ADO's
// column names.
//
// Every failure throws ErrorEjecucion (an ErrorMotor when it came from the
// engine) with ADO's number; the same failure fills Errors. Closed: 3704.
// Already open: 3705.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "db/ado/Errors.h"
#include "db/ado/OpcionesConexion.h"
#include "db/ado/Recordset.h"

namespace holdara {

class NucleoConexion;

// Not ADO's: one query read a block of rows at a time (Connection.AbrirLectura),
// for a reader that walks a table too big to hold in one recordset. The
// engine keeps its place between blocks; nothing else may run on the
// connection until the reading is destroyed, which ends it (read to its end
// or not).
class LecturaPorBloques {
public:
    LecturaPorBloques(std::shared_ptr<NucleoConexion> nucleo, uint64_t numero);
    ~LecturaPorBloques();
    LecturaPorBloques(const LecturaPorBloques&) = delete;
    LecturaPorBloques& operator=(const LecturaPorBloques&) = delete;
    // The next rows, at most `filas` (the block before is gone); false when
    // none were left. Errors as Execute raises them; 3704 once the
    // connection is closed or another reading was opened on it.
    bool Siguiente(size_t filas);
    const ResultadoConsulta& Filas() const { return bloque_; }

private:
    std::shared_ptr<NucleoConexion> nucleo_;
    uint64_t numero_;
    ResultadoConsulta bloque_;
};

class Connection {
public:
    explicit Connection(OpcionesConexion opciones = {});
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    const OpcionesConexion& Opciones() const { return opciones_; }
    void Opciones(OpcionesConexion opciones) { opciones_ = std::move(opciones); }

    const std::string& ConnectionString() const { return cadena_; }
    void ConnectionString(const std::string& cadena);  // 3705 while open
    int ConnectionTimeout() const { return tiempoConexion_; }
    void ConnectionTimeout(int segundos);
    int CommandTimeout() const { return tiempoComando_; }
    void CommandTimeout(int segundos);
    int CursorLocation() const { return cursorLocation_; }
    void CursorLocation(int ubicacion) { cursorLocation_ = ubicacion; }
    // The database in use ("" while closed and never set).
    std::string DefaultDatabase() const;
    void DefaultDatabase(const std::string& nombre);
    int IsolationLevel() const { return aislamiento_; }
    void IsolationLevel(int nivel);
    // The OLE DB provider named by the connection string ("MSDASQL" for ODBC strings).
    std::string Provider() const;
    int State() const;
    class Errors& Errors();

    // An empty connectionString keeps ConnectionString. User and password given
    // here take the place of those in the string; neither is kept or shown.
    void Open(const std::string& connectionString = {}, const std::string& userId = {},
              const std::string& password = {}, int options = -1);
    // Rolls back an open transaction, then closes. 3704 when already closed.
    void Close();
    // Runs a statement or a batch. The recordset is open when the text returned
    // rows (the first result set; NextRecordset gives the batch's later ones),
    // closed otherwise. recordsAffected gets the rows inserted, changed or
    // deleted (-1 when none of that happened).
    Recordset Execute(const std::string& commandText, int64_t* recordsAffected = nullptr, int options = -1);
    // Not ADO's: a query (one SELECT) read in blocks; nullptr when this
    // engine reads results whole (ODBC) or the query is not one statement of
    // the engine's, which the caller then reads with Execute.
    std::unique_ptr<LecturaPorBloques> AbrirLectura(const std::string& commandText);
    // Not ADO's: the result sets a failed batch returned around its failing
    // statements (ErrorMotor::Resultados) as the recordset Execute would have
    // given; closed when there are none.
    Recordset ResultadosDelError(const ErrorMotor& error, const std::string& commandText);
    // ADO's Cancel: stops the statement that Execute or a recordset's Open is
    // running on another thread (it fails with CodigoAdo::Cancelada). Safe to
    // call from any thread; nothing when the connection is closed or idle.
    void Cancel();
    // Returns the nesting level (1 for the outermost).
    long BeginTrans();
    void CommitTrans();
    void RollbackTrans();
    // Not ADO's: the nesting level of the open transactions (0 when none), and
    // the number of the outermost one, which a caller keeps to know later that
    // its own transaction is still the one open: 0 when none is, also when the
    // engine ended it on its own or the connection was lost and opened again.
    long NivelTransaccion() const;
    uint64_t IdTransaccion() const;
    // Not ADO's: the engine session open now, as a number no other session of
    // the process gets (a new one after each Open); 0 while closed.
    uint64_t IdSesion() const;
    // Not ADO's: after the connection was lost and opened again, a transaction
    // in place of the one lost with it, so that what its caller still writes
    // does not commit statement by statement; committing it fails and rolls
    // it back (the caller's earlier work is gone and must be done again).
    void SustituirTransaccion();
    // adSchemaTables (20): restrictions catalogue, schema, table name, table type.
    // adSchemaColumns (4): restrictions catalogue, schema, table name, column name.
    // adSchemaPrimaryKeys (28): restrictions catalogue, schema, table name; one
    // row per key column, ORDINAL from 1 in key order.
    // adSchemaIndexes (12): restrictions catalogue, schema, index name, type,
    // table name; one row per index column, ORDINAL_POSITION from 1, ordered
    // by UNIQUE, index name and position (an index over an expression or part
    // of the rows, which only the layer's own keys are, is not listed).
    // Names compare ignoring case; an empty or missing restriction matches all.
    // The catalogue restriction is not applied to SQLite (one database per file).
    Recordset OpenSchema(int schema, const std::vector<Valor>& restrictions = {});

    // The SQL the open engine speaks.
    Dialecto DialectoSql() const;

    // A statement in the open engine's own dialect, not rewritten (for tests and
    // tools that look at the engine itself: SQLite's PRAGMAs, say).
    Recordset EjecutarEnMotor(const std::string& sql);

    // For tests of the lost-connection handling above this layer: the next
    // `llamadas` calls that would reach the database fail as a lost connection
    // (-2147467259, SQLSTATE 08S01, a one-entry error list). Open counts too.
    void SimularPerdidaConexion(int llamadas);
    // For tests of the Oracle handling above this layer: while open, DialectoSql
    // reports this dialect; the engine underneath still runs every statement in
    // its own. Nothing: the engine's own report.
    void SimularDialecto(std::optional<Dialecto> dialecto) { dialectoSimulado_ = dialecto; }

private:
    friend class Recordset;
    Recordset RecordsetDe(ResultadoEjecucion r, const std::string& commandText);
    OpcionesConexion opciones_;
    std::shared_ptr<NucleoConexion> nucleo_;
    std::string cadena_;
    std::string baseDatos_;
    int tiempoConexion_ = 15;
    int tiempoComando_ = 30;
    int cursorLocation_ = 2;  // adUseServer
    int aislamiento_ = 4096;  // adXactReadCommitted
    std::optional<Dialecto> dialectoSimulado_;
};

}  // namespace holdara
