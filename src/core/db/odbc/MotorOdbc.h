#pragma once
// The engine over the unixODBC C API: SQL Server (FreeTDS), Oracle, any driver
// named by a DRIVER=/DSN= string, and SQLite behind its ODBC driver (the tests'
// way to run the same bodies through ODBC). The dialect comes from what the
// driver says it is (SQL_DBMS_NAME), so the layer rewrites Transact-SQL for an
// SQLite behind ODBC exactly as for the native engine.

#include <sql.h>

#include <cstdint>
#include <map>
#include <string>
#include <unordered_set>
#include <vector>

#include "db/ado/Motor.h"
#include "db/odbc/DiagnosticoOdbc.h"
#include "db/odbc/ManejadorOdbc.h"

namespace holdara {

struct ParametroOdbc;

class MotorOdbc final : public Motor {
public:
    MotorOdbc() = default;
    ~MotorOdbc() override;

    void Abrir(const DescripcionConexion& descripcion) override;
    void Cerrar() override;
    bool Abierto() const override { return static_cast<bool>(conexion_); }
    Dialecto DialectoSql() const override { return dialecto_; }

    ResultadoEjecucion Ejecutar(const std::string& sentencia, std::span<const Valor> parametros = {}) override;

    void ComenzarTransaccion() override;
    void ConfirmarTransaccion() override;
    void DeshacerTransaccion() override;
    bool EnTransaccion() const override { return transaccionApi_ || transaccionTexto_; }

    void TiempoEsperaComando(int segundos) override;
    std::string BaseDatosPredeterminada() const override;
    void BaseDatosPredeterminada(const std::string& nombre) override;

    std::vector<TablaCatalogo> Tablas() override;
    std::vector<ColumnaCatalogo> Columnas(const std::string& tabla) override;
    std::vector<std::string> ClavePrimaria(const std::string& tabla) override;
    Valor UltimaIdentidad() override;

    // At most this many rows per fetch through bound columns (the default
    // fills about half a megabyte of buffers); 0 reads one value at a time
    // (SQLGetData), as for a driver without row arrays.
    void FilasPorBloque(size_t filas) { filasPorBloque_ = filas; }

    // What the driver calls the database system (SQL_DBMS_NAME), "" when closed.
    const std::string& NombreDbms() const { return dbms_; }

private:
    void ExigirAbierto() const;
    ManejadorOdbc NuevaSentencia();
    // Reads the handle's records when `r` is not SQL_SUCCESS; throws the
    // classified failure when `r` is an error, else returns the warnings.
    std::vector<DiagnosticoOdbc> Comprobar(SQLRETURN r, SQLSMALLINT tipo, SQLHANDLE h, bool alConectar = false);
    // Ejecutar without the length checks of the SQLite path (used by them).
    ResultadoEjecucion EjecutarDirecto(const std::string& sentencia, std::span<const Valor> parametros);
    // EjecutarDirecto that waits for another program's lock up to the command
    // time-out on the SQLite driver.
    ResultadoEjecucion EjecutarEsperando(const std::string& sentencia, std::span<const Valor> parametros);
    void EnlazarParametros(SQLHSTMT h, std::span<const Valor> parametros, std::vector<ParametroOdbc>& ps);
    // The rows of the handle's result. `releer`, the text of a SELECT that the
    // handle ran on SQLite, lets the rows be read in blocks there: a value
    // longer than its buffer (SQLite keeps any length) runs it again and reads
    // it one value at a time.
    ResultadoConsulta LeerFilas(SQLHSTMT st, const std::string* releer = nullptr);
    Valor LeerValor(SQLHSTMT st, SQLUSMALLINT columna, const ColumnaResultado& col);
    void LeerValorSqlite(SQLHSTMT st, SQLUSMALLINT columna, const ColumnaResultado& col, bool conocido,
                         ResultadoConsulta& r);
    // The rows through bound columns, a block of rows per fetch; NoEnlazable,
    // before anything is fetched, when a column cannot be bound (long or of
    // unknown length) or the driver refuses row arrays; Cortada when `releer`
    // and a value was longer than its buffer (the rows read are then partial).
    enum class LecturaBloques { Leida, NoEnlazable, Cortada };
    LecturaBloques LeerEnBloques(SQLHSTMT st, ResultadoConsulta& res, const std::vector<char>& conocido,
                                 bool releer);
    // A character or binary value of any length, read in pieces.
    std::string LeerTexto(SQLHSTMT st, SQLUSMALLINT columna, SQLSMALLINT tipoC, bool& nulo,
                          size_t primeraLectura = 4096);
    std::string EscaparPatron(const std::string& nombre) const;
    void SeguirTransaccionDeTexto(const std::string& sentencia);
    std::string Ocultar(std::string texto) const;

    // PostgreSQL: each column's Transact-SQL declaration "type|Name", kept as
    // its comment by the layer's writer; "" for a column without one.
    std::string DeclaradoPostgres(const std::string& tabla, const std::string& columna);
    // Result columns of tables made by the layer read with their declared types
    // (bit as Boolean, money as Currency, lengths as declared) and names.
    void AjustarPostgres(ResultadoConsulta& r);
    static std::string Minusculas(std::string s);

    // SQLite behind its driver, made to behave as the native engine.
    std::string DeclaradoSqlite(const std::string& tabla, const std::string& columna);
    void AplicarEsperaSqlite();
    void VigilarLongitudes(const std::string& sentencia);
    void AsegurarDisparadores(const std::string& tabla);
    void QuitarDisparadores(const std::string& tabla);

    ManejadorOdbc entorno_;
    ManejadorOdbc conexion_;
    Dialecto dialecto_ = Dialecto::SqlServer;
    std::string dbms_;
    std::string esquemaPostgres_;  // PostgreSQL: the session's schema, where the catalogue looks
    std::string fuente_ = "ODBC";
    std::string baseDatos_;
    std::string escapePatron_;
    std::string clave_;  // only to wipe it from driver messages
    int tiempoEspera_ = 30;
    bool transaccionApi_ = false;    // autocommit off by ComenzarTransaccion
    bool transaccionTexto_ = false;  // BEGIN TRANSACTION sent as a statement
    std::string bufer_;
    size_t filasPorBloque_ = SIZE_MAX;  // automatic

    DescripcionConexion descripcion_;  // as opened, to reopen on another database
    bool esperaEnCadena_ = false;      // the SQLite driver's Timeout= was given
    std::unordered_set<std::string> vigiladas_;  // tables (upper case) with length triggers
    std::map<std::string, std::map<std::string, std::string>> declarados_;  // per statement: table -> column -> type
};

}  // namespace holdara
