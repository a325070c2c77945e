#pragma once
// The engine for PostgreSQL servers over libpq, beside psqlODBC's way through
// the ODBC engine: the same connection description (the psqlODBC string the
// settings build), the same classification of errors and the same catalogue
// queries (ComunPostgres), with the rows read one at a time as the server
// sends them (single-row mode) straight into the compact result store.
//
// Statements with parameters go by the extended protocol ("?" markers become
// $1, $2 ...), values in text form with their types; those without go by the
// simple protocol, so a text of several statements returns each result set.
// The statement time-out is the session's statement_timeout, set when it
// changes; Interrumpir sends libpq's cancel request.

#include <atomic>
#include <map>
#include <set>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "db/ado/Motor.h"

struct pg_conn;
struct pg_cancel;
struct pg_result;

namespace holdara {

class MotorPostgres final : public Motor {
public:
    MotorPostgres() = default;
    ~MotorPostgres() override;
    MotorPostgres(const MotorPostgres&) = delete;
    MotorPostgres& operator=(const MotorPostgres&) = delete;

    void Abrir(const DescripcionConexion& descripcion) override;
    void Cerrar() override;
    bool Abierto() const override { return conexion_ != nullptr; }
    Dialecto DialectoSql() const override { return Dialecto::Postgres; }

    ResultadoEjecucion Ejecutar(const std::string& sentencia, std::span<const Valor> parametros = {}) override;
    // A cursor of the session's, FETCHed a block at a time (the server keeps
    // its place: an ORDER BY is sorted once, not once a block). Outside a
    // transaction the reading has one of its own, ended with it.
    std::unique_ptr<LecturaMotor> AbrirLectura(const std::string& sentencia) override;

    void ComenzarTransaccion() override;
    void ConfirmarTransaccion() override;
    void DeshacerTransaccion() override;
    bool EnTransaccion() const override;
    bool DeshaceSoloLaSentencia(const std::string& sentencia) const override;

    void TiempoEsperaComando(int segundos) override;
    std::string BaseDatosPredeterminada() const override;
    void BaseDatosPredeterminada(const std::string& nombre) override;

    std::vector<TablaCatalogo> Tablas() override;
    std::vector<ColumnaCatalogo> Columnas(const std::string& tabla) override;
    std::vector<std::string> ClavePrimaria(const std::string& tabla) override;
    std::vector<IndiceCatalogo> Indices(const std::string& tabla) override;
    Valor UltimaIdentidad() override;

    void Interrumpir() override;

    // The text with its "?" markers numbered as PostgreSQL's $1, $2 ... (those
    // inside literals, quoted names, comments and dollar quotes stay as they are).
    static std::string NumerarParametros(const std::string& sentencia);

private:
    class LecturaCursor;
    // One text as the server takes it; `ajustar` reads the declared types of
    // the layer's tables into the result (not for the engine's own lookups).
    ResultadoEjecucion EjecutarEnSavepoint(const std::string& sentencia, std::span<const Valor> parametros);
    // `enPunto`: the statement (one, with parameters) inside the engine's
    // savepoint, the three sent together in one round trip (a pipeline).
    // `reusar`: a result whose memory the rows go into (emptied first).
    ResultadoEjecucion EjecutarDirecto(const std::string& sentencia, std::span<const Valor> parametros,
                                       bool ajustar = true, bool enPunto = false, ResultadoConsulta* reusar = nullptr);
    void Enviar(const std::string& sentencia, std::span<const Valor> parametros, bool enPunto);
    // Leaves pipeline mode, dropping any answer still queued.
    void SalirDeTuberia();
    // PQsendQueryParams of the text with its values; what libpq answered.
    int EnviarConParametros(const std::string& sentencia, std::span<const Valor> parametros);
    ErrorProveedor ErrorDe(const pg_result* r) const;
    ErrorMotor ErrorDeConexion(bool alConectar) const;
    void ExigirAbierto() const;
    void AplicarTiempoEspera();
    // The declared types and names of the result's table columns.
    void Ajustar(ResultadoConsulta& r, const std::vector<std::pair<unsigned, int>>& origen,
                 std::vector<char>& diferida);
    std::string Ocultar(std::string texto) const;
    void OlvidarDeclaraciones();

    pg_conn* conexion_ = nullptr;
    pg_cancel* cancelacion_ = nullptr;
    std::string fuente_ = "PostgreSQL";
    std::string baseDatos_;
    DescripcionConexion descripcion_;  // as opened, to open another database of the server
    std::string clave_;  // only to wipe it from messages
    int tiempoEspera_ = 30;
    int tiempoAplicado_ = -1;          // statement_timeout the session has, -1 unknown
    bool tiempoEnTransaccion_ = false;  // set inside a transaction, which may undo it
    bool transaccionApi_ = false;       // begun by ComenzarTransaccion
    std::vector<ErrorProveedor> avisos_;
    // What was read of the tables' columns (name, column, declaration), kept
    // for the session: read again after a text of it that may change a
    // table, a failure or a rollback.
    struct ColumnaDeclarada {
        std::string tabla, columna, declaracion;
    };
    std::map<std::pair<unsigned, int>, ColumnaDeclarada> declaradas_;
    std::set<unsigned> tablasLeidas_;
    // The statement running now, for Interrumpir from another thread.
    std::mutex mutexActiva_;
    bool activa_ = false;
    std::atomic<bool> cancelar_{false};
    uint64_t lecturas_ = 0;  // cursors opened, for their names
};

}  // namespace holdara
