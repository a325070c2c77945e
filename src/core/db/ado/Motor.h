#pragma once
// The engine behind Connection: the few things a database must do for the
// ADO-shaped layer. Three engines implement it: SQLite through its C API
// (db/sqlite/MotorSqlite), PostgreSQL through libpq (db/postgres/MotorPostgres)
// and ODBC (db/odbc/). The layer above does the rest:
// parsing connection strings, rewriting Transact-SQL for SQLite, client-side
// recordsets, the error list as ADO shows it.
//
// Rules every engine follows:
// - Every failure throws ErrorMotor, carrying the ADO number (Numero) and the
//   provider's error list entries (at least one entry). Mapping engine codes to
//   those numbers happens inside the engine, at one place.
// - Result sets are read completely at once (the layer keeps client-side copies).
// - Calls on a closed engine throw ErrorMotor with 3704.
// - No error text, entry or exception ever carries the connection string or a password.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "comun/ErrorRegistro.h"
#include "comun/Valor.h"
#include "db/ado/ResultadoConsulta.h"

namespace holdara {

// Which SQL the engine speaks: the layer rewrites Transact-SQL for SQLite and
// PostgreSQL; SQL Server and Oracle get the statements as written.
enum class Dialecto { SqlServer, Oracle, Sqlite, Postgres };

struct ResultadoEjecucion;

// One entry of the provider error list (ADO's Error object).
struct ErrorProveedor {
    int32_t Number = 0;          // ADO number (-2147217873, -2147467259, ...)
    std::string SQLState;        // five characters, "" when the engine has none
    int32_t NativeError = 0;     // SQL Server's native code where mapped (2627, 547, 8152)
    std::string Description;
    std::string Source;          // the provider name
};

// What an engine throws. ErrorEjecucion's record holds Number/Description of the
// first entry, so higher layers see the same numbers ADO raised.
class ErrorMotor : public ErrorEjecucion {
public:
    explicit ErrorMotor(std::vector<ErrorProveedor> errores)
        : ErrorEjecucion(Primero(errores)), Errores(std::move(errores)) {}
    ErrorMotor(int32_t numero, std::string descripcion, std::string fuente,
               std::string sqlState = {}, int32_t nativo = 0)
        : ErrorMotor(std::vector<ErrorProveedor>{
              ErrorProveedor{numero, std::move(sqlState), nativo, std::move(descripcion), std::move(fuente)}}) {}
    std::vector<ErrorProveedor> Errores;
    // The result sets a batch returned before and after the statements that
    // failed in it (SQL Server goes on after many errors); none when it returned none.
    std::shared_ptr<ResultadoEjecucion> Resultados;

private:
    static ErrorRegistro Primero(const std::vector<ErrorProveedor>& e) {
        if (e.empty()) return ErrorRegistro{CodigoError::FalloNoEspecificado, "Unspecified error", "holdara"};
        return ErrorRegistro{e.front().Number, e.front().Description, e.front().Source};
    }
};

// What the layer parsed out of an ADO connection string.
struct DescripcionConexion {
    enum class TipoMotor { Sqlite, Odbc, Postgres };
    TipoMotor Tipo = TipoMotor::Sqlite;
    Dialecto DialectoEsperado = Dialecto::Sqlite;  // the engine may know better once open
    std::string Archivo;        // SQLite: full path of the database file
    std::string CadenaOdbc;     // ODBC: complete connection string for SQLDriverConnect (user and
                                // password already inside, values quoted with {}); PostgreSQL's
                                // engine reads psqlODBC's string as its connection
    std::string BaseDatos;      // database name as the caller gave it ("Database =" / file name)
    bool ArchivoJet = false;    // named by a Jet provider: a missing file fails with Jet's numbers
                                // as the SQL state (3044 no such folder, 3024 no such file)
    int TiempoEsperaConexion = 15;  // seconds
    int TiempoEsperaComando = 30;   // seconds, 0 = no limit
};

// Outcome of executing one statement.
struct ResultadoEjecucion {
    int64_t FilasAfectadas = -1;               // -1 when the statement affects no rows (SELECT, DDL)
    std::optional<ResultadoConsulta> Filas;    // present when the statement returned a result set
    std::vector<ResultadoConsulta> MasFilas;   // the result sets after the first, in order (a batch)
    std::vector<ErrorProveedor> Avisos;        // warnings left by a statement that succeeded
};

// A row of the table catalogue (ADO schema rowset 20).
struct TablaCatalogo {
    std::string Nombre;
    std::string Tipo;  // "TABLE", "VIEW", "SYSTEM TABLE"
};

// A row of the column catalogue (ADO schema rowset 4).
struct ColumnaCatalogo {
    std::string Tabla;
    std::string Nombre;
    int Posicion = 0;              // ORDINAL_POSITION, from 1
    // DATA_TYPE as the OLE DB providers fill the columns rowset, which differs from
    // Field.Type for text: 129 char/varchar/text, 130 nchar/nvarchar/ntext, 3 int,
    // 2 smallint, 17 tinyint, 20 bigint, 11 bit, 6 money, 5 float, 4 real,
    // 131 decimal/numeric, 135 datetime, 128 binary/varbinary/image, 72 uniqueidentifier.
    int Tipo = 129;
    std::optional<int64_t> LongitudMaxima;  // CHARACTER_MAXIMUM_LENGTH, text columns only
    bool AdmiteNulos = true;
    std::optional<int> Precision;  // NUMERIC_PRECISION
    std::optional<int> Escala;     // NUMERIC_SCALE
    std::optional<std::string> ValorPredeterminado;  // COLUMN_DEFAULT as written in the schema
};

// An index of a table (ADO schema rowset 12), its key columns in order.
struct IndiceCatalogo {
    std::string Nombre;  // as declared (without the prefix an engine adds to make it unique)
    bool Unico = false;
    bool Primario = false;  // the primary key's own index
    std::vector<std::string> Columnas;
    std::vector<bool> Descendente;  // one per column
};

// A query of the engine's read a block of rows at a time, for a reader that
// walks a table too big to hold: the engine keeps its place (SQLite's
// statement, PostgreSQL's cursor) and memory stays that of one block. Closed
// when destroyed, whether read to its end or not; nothing else runs on the
// connection meanwhile.
class LecturaMotor {
public:
    virtual ~LecturaMotor() = default;
    // The next rows, at most `filas` (at least 1), into `bloque`, emptied first;
    // its columns are described on the first call. False when none were left.
    virtual bool Leer(ResultadoConsulta& bloque, size_t filas) = 0;
};

class Motor {
public:
    virtual ~Motor() = default;

    // Opens the database. The engine must not create a missing database.
    virtual void Abrir(const DescripcionConexion& descripcion) = 0;
    // Closes it; closing a closed engine does nothing.
    virtual void Cerrar() = 0;
    virtual bool Abierto() const = 0;

    // The SQL the open engine speaks (SQLite behind ODBC says Sqlite).
    virtual Dialecto DialectoSql() const = 0;

    // Executes one statement, already in the engine's dialect. Parameters, when
    // given, bind to "?" markers in order. A result set is read completely.
    virtual ResultadoEjecucion Ejecutar(const std::string& sentencia, std::span<const Valor> parametros = {}) = 0;

    // One query (a single statement returning rows, in the engine's dialect)
    // read in blocks (LecturaMotor); nullptr from an engine that reads every
    // result whole, whose caller reads in pages of its own instead.
    virtual std::unique_ptr<LecturaMotor> AbrirLectura(const std::string& sentencia) { return nullptr; }

    // Transactions on the connection (ADO's BeginTrans/CommitTrans/RollbackTrans).
    virtual void ComenzarTransaccion() = 0;
    virtual void ConfirmarTransaccion() = 0;
    virtual void DeshacerTransaccion() = 0;
    // True while a transaction is open (begun by the layer or by a statement).
    virtual bool EnTransaccion() const = 0;
    // Whether the text, run now inside the open transaction, undoes only
    // itself when it fails and leaves the transaction going (the engine puts
    // it under a savepoint of its own): a caller needs none around it.
    virtual bool DeshaceSoloLaSentencia(const std::string& sentencia) const { return false; }

    // Seconds a statement may run before it fails; 0 = no limit.
    virtual void TiempoEsperaComando(int segundos) = 0;
    // ADO's DefaultDatabase: the database the connection works in.
    virtual std::string BaseDatosPredeterminada() const = 0;
    virtual void BaseDatosPredeterminada(const std::string& nombre) = 0;
    // ADO's IsolationLevel (adXactReadCommitted 4096, ...); an engine may ignore it.
    virtual void NivelAislamiento(int nivel) {}

    // The catalogue. Names compare ignoring case; an empty filter means all.
    virtual std::vector<TablaCatalogo> Tablas() = 0;
    virtual std::vector<ColumnaCatalogo> Columnas(const std::string& tabla) = 0;
    // Primary key columns of a table in key order; empty when it has none.
    virtual std::vector<std::string> ClavePrimaria(const std::string& tabla) = 0;
    // The table's indexes, by name. An index over an expression or only some
    // rows is left out: SQL Server has none such, and the layer makes them only
    // for its own ends (a unique key that takes one NULL, trailing blanks).
    virtual std::vector<IndiceCatalogo> Indices(const std::string& tabla) = 0;

    // Value given to the identity (or rowid) of the last row inserted; Vacio if unknown.
    virtual Valor UltimaIdentidad() { return Vacio{}; }

    // Asks the statement running now on another thread to stop; it then fails
    // with the cancel error (CodigoAdo::Cancelada, SQLSTATE HY008) and what it
    // had written is undone with it. Nothing when no statement runs. The only
    // member that may be called from a thread other than the one running.
    virtual void Interrumpir() {}
};

// Defined by the ODBC engine (db/odbc/). Returns a closed engine.
std::unique_ptr<Motor> CrearMotorOdbc();
// Defined by the SQLite engine (db/sqlite/). Returns a closed engine.
std::unique_ptr<Motor> CrearMotorSqlite();
// Defined by PostgreSQL's engine over libpq (db/postgres/). Returns a closed engine.
std::unique_ptr<Motor> CrearMotorPostgres();

}  // namespace holdara
