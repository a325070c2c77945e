#pragma once
// What a Connection and the recordsets opened on it share: the engine, the
// error list, the transaction level. Recordsets hold it by shared_ptr so they
// never outlive it; a closed connection answers 3704 / 3709.
//
// Every call that reaches the engine goes through Llamar: it refuses a closed
// connection, applies the simulated faults, and turns a failure into the error
// list before the error travels on.

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>
#include <span>
#include <string>

#include "db/ado/Errors.h"
#include "db/ado/Motor.h"
#include "db/sqlite/LoteSqlite.h"

namespace holdara {

class NucleoConexion {
public:
    std::unique_ptr<Motor> motor;
    class Errors errores;
    int nivelTransaccion = 0;   // BEGIN TRANSACTION nesting, as SQL Server's @@TRANCOUNT
    uint64_t idTransaccion = 0; // which outermost transaction is open (see IdTransaccion)
    bool transaccionPerdida = false;  // it stands in for one lost: committing it fails
    int fallosSimulados = 0;    // the next N engine calls fail as a lost connection
    uint64_t idSesion = 0;      // which engine session this is, a number no other gets
    // Another database on the session: what callers kept of its reads is no longer its.
    void OtraBase() {
        static std::atomic<uint64_t> siguiente{0};
        idSesion = ++siguiente;
    }

    bool Abierta() const { return motor && motor->Abierto(); }
    Dialecto DialectoSql() const { return Abierta() ? motor->DialectoSql() : Dialecto::SqlServer; }

    // Runs `f` against the engine with the rules above. `numeroCerrada` is what a
    // closed connection raises (3704 on the connection, 3709 from a recordset).
    // When the engine ended the caller's transaction on its own, a new one
    // stands in for it before `f` runs (see SustituirTransaccion).
    void Llamar(const std::function<void()>& f, int32_t numeroCerrada, bool sustituir = true);

    // A text as callers write it (Transact-SQL, maybe a batch). On SQLite it
    // runs as SQL Server runs a batch (LoteSqlite), transaction statements kept
    // in step with nivelTransaccion; other engines get the text as it is.
    ResultadoEjecucion EjecutarTexto(const std::string& texto, int32_t numeroCerrada);
    // A statement of the layer's own, already in the engine's dialect, with parameters.
    ResultadoEjecucion EjecutarPropio(const std::string& sql, std::span<const Valor> parametros);

    // A query read in blocks (LoteSqlite::AbrirLectura), kept here as the
    // connection's one open reading: a new one, or closing the connection,
    // ends the one before. Its number (lecturaAbierta) tells its reader it is
    // still the one open. Nothing when the engine reads results whole.
    bool AbrirLectura(const std::string& texto);
    std::unique_ptr<LecturaMotor> lectura;
    uint64_t lecturaAbierta = 0;

    void Comenzar();
    void Confirmar();
    void Deshacer();

    // The engine's session moved to another database (DefaultDatabase): what
    // was read of the old one is forgotten, the runner sets the new one up.
    void BaseCambiada() {
        OtraBase();
        OlvidarCatalogo();
        if (lote_ && Abierta()) lote_->OtraBase(*motor);
    }

    // The SQLite session (its values and catalogue view); a new engine starts a new one.
    void NuevaSesion() {
        OtraBase();
        lote_.reset();
        OlvidarCatalogo();
    }

    // What an edit of a table's rows needs of the catalogue (its primary key,
    // its columns, whether it is a view), read once per session and kept:
    // forgotten after a text that may change the schema, a failure or a
    // rollback. Throws the engine's errors.
    struct CatalogoTabla {
        std::vector<std::string> Clave;
        std::vector<ColumnaCatalogo> Columnas;
        bool EsVista = false;
    };
    const CatalogoTabla& Catalogo(const std::string& tabla);
    void OlvidarCatalogo() {
        catalogo_.clear();
        tablas_.reset();
        if (lote_) lote_->OlvidarEsquema();
    }

    // The outermost transaction open now, as a number no other transaction of
    // the process gets; 0 when none is open, also when the engine ended it on
    // its own (SQLite does after a full disk or an I/O error).
    uint64_t IdTransaccion() const;
    // A transaction in place of the caller's lost one (the engine ended it, or
    // the connection was lost and opened again): what the caller still writes
    // does not commit statement by statement, and committing it fails and
    // rolls it back, so that only a caller that starts again saves anything.
    void SustituirTransaccion();

private:
    ResultadoEjecucion EjecutarLote(const std::string& texto);
    // After a failure that ends the transaction on SQL Server (the deadlock
    // victim's), the open transaction is rolled back and the level is 0.
    void TerminarTransaccionSiFallo(const ErrorMotor& e);
    // The engine begins the outermost transaction; it gets a new number.
    void ComenzarEnMotor();
    std::unique_ptr<LoteSqlite> lote_;
    std::map<std::string, CatalogoTabla> catalogo_;  // by the table's name in capitals
    std::optional<std::vector<TablaCatalogo>> tablas_;
};

}  // namespace holdara
