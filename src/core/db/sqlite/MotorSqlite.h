#pragma once
// The embedded engine: a SQLite database file through SQLite's C API.
//
// At every open: extended result codes, foreign keys enforced, the collations
// and holdara_* functions registered (FuncionesSqlite), a busy wait as long as
// the command time-out. Statements arrive already in SQLite's dialect (the
// layer rewrites Transact-SQL).
//
// Declared VARCHAR(n)/CHAR(n) lengths are enforced as SQL Server does (error
// 8152): before the first write to a table in a session the engine gives it
// temporary triggers (TEMP, never stored in the file) that refuse a value longer
// than the declared length, trailing blanks aside. An authorizer notes which
// tables a statement writes, and ALTER/DROP of a table drops its triggers first.

#include <memory>

#include "db/ado/Motor.h"
#include "db/sqlite/DisparadoresLongitud.h"

struct sqlite3;

namespace holdara {

class MotorSqlite final : public Motor {
public:
    MotorSqlite();
    ~MotorSqlite() override;

    void Abrir(const DescripcionConexion& descripcion) override;
    void Cerrar() override;
    bool Abierto() const override;
    Dialecto DialectoSql() const override { return Dialecto::Sqlite; }

    ResultadoEjecucion Ejecutar(const std::string& sentencia, std::span<const Valor> parametros = {}) override;
    std::unique_ptr<LecturaMotor> AbrirLectura(const std::string& sentencia) override;

    void ComenzarTransaccion() override;
    void ConfirmarTransaccion() override;
    void DeshacerTransaccion() override;
    bool EnTransaccion() const override;

    void TiempoEsperaComando(int segundos) override;
    std::string BaseDatosPredeterminada() const override;
    void BaseDatosPredeterminada(const std::string& nombre) override;

    std::vector<TablaCatalogo> Tablas() override;
    std::vector<ColumnaCatalogo> Columnas(const std::string& tabla) override;
    std::vector<std::string> ClavePrimaria(const std::string& tabla) override;
    std::vector<IndiceCatalogo> Indices(const std::string& tabla) override;
    Valor UltimaIdentidad() override;
    void Interrumpir() override;

    // The connection handle, nullptr when closed (tests and tools).
    sqlite3* Manejador() const;

    // Registers the collations and functions on any connection (tests that build files use it too).
    static void RegistrarColacion(sqlite3* db);

    // Text of the error 8152 raised by the length triggers.
    static constexpr const char* TextoTruncado = DisparadoresLongitud::TextoTruncado;
    // What the operator reads, in front of SQLite's own words, for the storage
    // faults (both SQLite paths say the same).
    static constexpr const char* TextoBloqueada =
        "Lock request time out period exceeded: another program kept the database locked longer than the command "
        "time-out";
    static constexpr const char* TextoSoloLectura = "Permission denied: the database file is read-only";
    static constexpr const char* TextoLlena =
        "Could not allocate space for the database: the disk is full, or the database reached its size limit";

    struct Impl;

private:
    std::unique_ptr<Impl> p_;
};

}  // namespace holdara
