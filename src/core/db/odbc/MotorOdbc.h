#pragma once
// The engine over the unixODBC C API: SQL Server (FreeTDS), Oracle, any driver
// named by a DRIVER=/DSN= string, and SQLite behind its ODBC driver (the tests'
// way to run the same bodies through ODBC). The dialect comes from what the
// driver says it is (SQL_DBMS_NAME), so the layer rewrites Transact-SQL for an
// SQLite behind ODBC exactly as for the native engine.

#include <sql.h>

#include <string>
#include <vector>

#include "db/ado/Motor.h"
#include "db/odbc/DiagnosticoOdbc.h"
#include "db/odbc/ManejadorOdbc.h"

namespace holdara {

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

    void TiempoEsperaComando(int segundos) override { tiempoEspera_ = segundos < 0 ? 0 : segundos; }
    std::string BaseDatosPredeterminada() const override;
    void BaseDatosPredeterminada(const std::string& nombre) override;

    std::vector<TablaCatalogo> Tablas() override;
    std::vector<ColumnaCatalogo> Columnas(const std::string& tabla) override;
    std::vector<std::string> ClavePrimaria(const std::string& tabla) override;
    Valor UltimaIdentidad() override;

    // What the driver calls the database system (SQL_DBMS_NAME), "" when closed.
    const std::string& NombreDbms() const { return dbms_; }

private:
    void ExigirAbierto() const;
    ManejadorOdbc NuevaSentencia();
    // Reads the handle's records when `r` is not SQL_SUCCESS; throws the
    // classified failure when `r` is an error, else returns the warnings.
    std::vector<DiagnosticoOdbc> Comprobar(SQLRETURN r, SQLSMALLINT tipo, SQLHANDLE h, bool alConectar = false);
    ResultadoConsulta LeerFilas(SQLHSTMT st);
    Valor LeerValor(SQLHSTMT st, SQLUSMALLINT columna, const ColumnaResultado& col);
    // A character or binary value of any length, read in pieces.
    std::string LeerTexto(SQLHSTMT st, SQLUSMALLINT columna, SQLSMALLINT tipoC, bool& nulo,
                          size_t primeraLectura = 4096);
    std::string EscaparPatron(const std::string& nombre) const;
    void SeguirTransaccionDeTexto(const std::string& sentencia);
    std::string Ocultar(std::string texto) const;

    ManejadorOdbc entorno_;
    ManejadorOdbc conexion_;
    Dialecto dialecto_ = Dialecto::SqlServer;
    std::string dbms_;
    std::string fuente_ = "ODBC";
    std::string baseDatos_;
    std::string escapePatron_;
    std::string clave_;  // only to wipe it from driver messages
    int tiempoEspera_ = 30;
    bool transaccionApi_ = false;    // autocommit off by ComenzarTransaccion
    bool transaccionTexto_ = false;  // BEGIN TRANSACTION sent as a statement
    std::string bufer_;
};

}  // namespace holdara
