#pragma once
// The engine over the unixODBC C API: SQL Server (FreeTDS), Oracle,
// PostgreSQL (psqlODBC), any driver named by a DRIVER=/DSN= string, and SQLite
// behind its ODBC driver (the tests' way to run the same bodies through ODBC).
// A transport: what differs between servers is the dialect object's
// (DialectoOdbc), chosen from what the driver says it is (SQL_DBMS_NAME), so
// the layer rewrites Transact-SQL for an SQLite behind ODBC exactly as for the
// native engine.

#include <sql.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "db/ado/Motor.h"
#include "db/odbc/DiagnosticoOdbc.h"
#include "db/odbc/DialectoOdbc.h"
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
    Dialecto DialectoSql() const override { return dialecto_->Tipo(); }

    ResultadoEjecucion Ejecutar(const std::string& sentencia, std::span<const Valor> parametros = {}) override;

    void ComenzarTransaccion() override;
    void ConfirmarTransaccion() override;
    void DeshacerTransaccion() override;
    bool EnTransaccion() const override { return transaccionApi_ || transaccionTexto_; }
    bool DeshaceSoloLaSentencia(const std::string& sentencia) const override {
        return transaccionApi_ && dialecto_ && dialecto_->DeshaceSoloLaSentencia(sentencia);
    }

    void TiempoEsperaComando(int segundos) override;
    std::string BaseDatosPredeterminada() const override;
    void BaseDatosPredeterminada(const std::string& nombre) override;

    std::vector<TablaCatalogo> Tablas() override;
    std::vector<ColumnaCatalogo> Columnas(const std::string& tabla) override;
    std::vector<std::string> ClavePrimaria(const std::string& tabla) override;
    std::vector<IndiceCatalogo> Indices(const std::string& tabla) override;
    Valor UltimaIdentidad() override;

    // At most this many rows per fetch through bound columns (the default
    // fills about half a megabyte of buffers); 0 reads one value at a time
    // (SQLGetData), as for a driver without row arrays.
    void FilasPorBloque(size_t filas) { filasPorBloque_ = filas; }

    // What the driver calls the database system (SQL_DBMS_NAME), "" when closed.
    const std::string& NombreDbms() const { return dbms_; }

    // --- For the dialect objects
    // One text as the driver takes it, without the dialect's own handling of texts.
    ResultadoEjecucion EjecutarDirecto(const std::string& sentencia, std::span<const Valor> parametros);
    // The rows of a query run on a statement of its own, outside the following
    // of transactions begun by texts.
    ResultadoConsulta ConsultaSuelta(const char* consulta);
    // A character or binary value of any length, read in pieces.
    std::string LeerTexto(SQLHSTMT st, SQLUSMALLINT columna, SQLSMALLINT tipoC, bool& nulo,
                          size_t primeraLectura = 4096);
    int TiempoEspera() const { return tiempoEspera_; }
    const DescripcionConexion& Descripcion() const { return descripcion_; }
    const std::string& Fuente() const { return fuente_; }
    bool TransaccionDeLaApi() const { return transaccionApi_; }
    void TransaccionDeTexto(bool abierta) { transaccionTexto_ = abierta; }
    void EstadoTransaccion(bool api, bool texto) {
        transaccionApi_ = api;
        transaccionTexto_ = texto;
    }

    void Interrumpir() override;

private:
    // EjecutarDirecto on a statement handle of its own.
    ResultadoEjecucion EjecutarEn(SQLHSTMT h, const std::string& sentencia, std::span<const Valor> parametros);
    void ExigirAbierto() const;
    ManejadorOdbc NuevaSentencia();
    // Reads the handle's records when `r` is not SQL_SUCCESS; throws the
    // classified failure when `r` is an error, else returns the warnings.
    std::vector<DiagnosticoOdbc> Comprobar(SQLRETURN r, SQLSMALLINT tipo, SQLHANDLE h, bool alConectar = false);
    void EnlazarParametros(SQLHSTMT h, std::span<const Valor> parametros, std::vector<ParametroOdbc>& ps);
    // The rows of the handle's result. `releer`, the text that the handle ran
    // when the dialect can run it again, lets the rows be read in blocks on a
    // driver that cannot position a row of a block: a value longer than its
    // buffer runs it again and reads it one value at a time.
    ResultadoConsulta LeerFilas(SQLHSTMT st, const std::string* releer = nullptr);
    Valor LeerValor(SQLHSTMT st, SQLUSMALLINT columna, const ColumnaResultado& col);
    // The rows through bound columns, a block of rows per fetch; NoEnlazable,
    // before anything is fetched, when a column cannot be bound (long or of
    // unknown length) or the driver refuses row arrays; Cortada when `releer`
    // and a value was longer than its buffer (the rows read are then partial).
    enum class LecturaBloques { Leida, NoEnlazable, Cortada };
    LecturaBloques LeerEnBloques(SQLHSTMT st, ResultadoConsulta& res, const std::vector<char>& conocido,
                                 bool releer);
    std::string EscaparPatron(const std::string& nombre) const;
    std::string Ocultar(std::string texto) const;

    ManejadorOdbc entorno_;
    ManejadorOdbc conexion_;
    std::unique_ptr<DialectoOdbc> dialecto_ = DialectoOdbc::Crear(Dialecto::SqlServer);
    std::string dbms_;
    std::string fuente_ = "ODBC";
    std::string baseDatos_;
    std::string escapePatron_;
    std::string clave_;  // only to wipe it from driver messages
    // The statement running now, for Interrumpir from another thread.
    std::mutex mutexActiva_;
    SQLHSTMT activa_ = SQL_NULL_HSTMT;
    std::atomic<bool> cancelar_{false};
    int tiempoEspera_ = 30;
    bool transaccionApi_ = false;    // autocommit off by ComenzarTransaccion
    bool transaccionTexto_ = false;  // BEGIN TRANSACTION sent as a statement
    std::string bufer_;
    // Block-fetch buffers kept from one statement to the next: half a
    // megabyte allocated and cleared for every statement cost more than
    // running a short one.
    std::vector<std::vector<char>> bloques_;
    size_t filasPorBloque_ = SIZE_MAX;  // automatic

    DescripcionConexion descripcion_;  // as opened, to reopen on another database
};

}  // namespace holdara
