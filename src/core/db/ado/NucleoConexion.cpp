/*
 * Implements what a connection and its recordsets share. Every engine call is funnelled through
 * Llamar, which refuses a closed session, spends simulated failures and refills the error list. On
 * failure it also drops the cached catalogue and, for a deadlock victim, the transaction.
 * Transactions are counted in nivelTransaccion: only the outermost Comenzar begins one in the
 * engine, numbered from a process-wide counter, and Confirmar commits only when the count is 1.
 * SQLite and Postgres texts go through a LoteSqlite created on first use, which also serves block
 * reads. Catalogo fills its cache on demand, and the cache is emptied whenever the schema or the
 * database may have changed.
 */
#include "db/ado/NucleoConexion.h"

#include <algorithm>
#include <atomic>

#include "db/ado/Ado.h"
#include "db/sql/TextoSinCaso.h"

namespace holdara {

namespace {

// Process-wide counter behind idTransaccion; pre-incrementing gives the first transaction 1, so 0
// stays free for IdTransaccion's "none".
std::atomic<uint64_t> ultimaTransaccion{0};

// ConexionInvalida gets its own message; any other number gets the generic closed-object text.
ErrorMotor Cerrada(int32_t numero) {
    if (numero == CodigoError::ConexionInvalida)
        return ErrorMotor(numero,
                          "The connection cannot be used to perform this operation. It is either closed or invalid in "
                          "this context.",
                          "holdara");
    return ErrorMotor(numero, "Operation is not allowed when the object is closed.", "holdara");
}

}  // namespace

void NucleoConexion::Llamar(const std::function<void()>& f, int32_t numeroCerrada, bool sustituir) {
    try {
        if (!Abierta()) throw Cerrada(numeroCerrada);
        // Each simulated failure is spent by one call that got past the closed check; with
        // fallosSimulados at 2, the next two such calls throw and the third runs f.
        if (fallosSimulados > 0) {
            --fallosSimulados;
            throw ErrorMotor(CodigoError::FalloNoEspecificado, "Communication link failure (simulated)", "holdara",
                             "08S01", 0);
        }
        // Cleared before f runs, so after a success the list holds only what the caller adds
        // afterwards (its warnings).
        errores.Clear();
        if (sustituir && nivelTransaccion > 0 && !motor->EnTransaccion()) SustituirTransaccion();
        f();
    } catch (const ErrorMotor& e) {
        // A failure may come from a catalogue another session has changed.
        OlvidarCatalogo();
        // The closed and simulated errors thrown above also land here, so they too empty the
        // catalogue and replace the list before being rethrown unchanged.
        errores.Reemplazar(e.Errores);
        TerminarTransaccionSiFallo(e);
        throw;
    } catch (const ErrorEjecucion& e) {
        // An ErrorEjecucion becomes one provider error with no SQL state and native number 0;
        // catalogue and transaction are left as they are.
        errores.Reemplazar({ErrorProveedor{e.Registro.Numero, "", 0, e.Registro.Descripcion, e.Registro.Fuente}});
        throw;
    }
}

ResultadoEjecucion NucleoConexion::EjecutarTexto(const std::string& texto, int32_t numeroCerrada) {
    ResultadoEjecucion r;
    // Checked before running, so the cache is gone even if the text fails half-way.
    if (textosql::PuedeCambiarEsquema(texto)) OlvidarCatalogo();
    // A text may move the session to another database (USE), also one that
    // fails after it: what callers kept of the old one's reads is not the new one's.
    const std::string base = Abierta() ? motor->BaseDatosPredeterminada() : std::string();
    auto otraBase = [&] {
        // Compared without case, so "Sales" to "SALES" is no change; a real change gives the
        // session a new idSesion and drops the catalogue.
        if (Abierta() && !textosql::IgualesSinCaso(motor->BaseDatosPredeterminada(), base)) {
            OtraBase();
            OlvidarCatalogo();
        }
    };
    try {
        Llamar([&] { r = EjecutarLote(texto); }, numeroCerrada);
    } catch (...) {
        // Also on failure, since a batch may switch database before a later statement of it fails.
        otraBase();
        throw;
    }
    otraBase();
    // Warnings replace the list only when there are any; otherwise it stays as Llamar cleared it.
    if (!r.Avisos.empty()) errores.Reemplazar(r.Avisos);
    return r;
}

bool NucleoConexion::AbrirLectura(const std::string& texto) {
    // The previous reading is dropped and its number zeroed first, so even a refused or failing
    // call leaves no reading open.
    lectura.reset();
    lecturaAbierta = 0;
    Llamar(
        [&] {
            const Dialecto d = motor->DialectoSql();
            // Other dialects leave lectura null, so the method returns false and the caller reads
            // results whole.
            if (d != Dialecto::Sqlite && d != Dialecto::Postgres) return;
            if (!lote_) lote_ = std::make_unique<LoteSqlite>();
            lectura = lote_->AbrirLectura(*motor, texto, nivelTransaccion);
        },
        CodigoError::ObjetoCerrado);
    static std::atomic<uint64_t> siguiente{0};
    // A function-static counter shared by all connections, so a reader holding an old number never
    // matches a newer reading on any connection.
    if (lectura) lecturaAbierta = ++siguiente;
    return lectura != nullptr;
}

void NucleoConexion::TerminarTransaccionSiFallo(const ErrorMotor& e) {
    // SQL Server rolls back the deadlock victim's whole transaction, whichever
    // statement of it (a batch, a recordset's update) was chosen.
    bool victima = std::any_of(e.Errores.begin(), e.Errores.end(), [](const ErrorProveedor& x) {
        return x.NativeError == CodigoNativo::VictimaInterbloqueo;
    });
    // Only a deadlock victim with a transaction counted ends it; other failures leave the level
    // alone.
    if (!victima || nivelTransaccion == 0) return;
    try {
        // A rollback error is swallowed because the original error is about to be rethrown; the
        // level is zeroed either way.
        if (motor && motor->Abierto() && motor->EnTransaccion()) motor->DeshacerTransaccion();
    } catch (const ErrorMotor&) {
    }
    nivelTransaccion = 0;
    transaccionPerdida = false;
}

ResultadoEjecucion NucleoConexion::EjecutarPropio(const std::string& sql, std::span<const Valor> parametros) {
    ResultadoEjecucion r;
    // Parameters go straight to the engine, bypassing LoteSqlite; a closed connection raises
    // ConexionInvalida.
    Llamar([&] { r = motor->Ejecutar(sql, parametros); }, CodigoError::ConexionInvalida);
    if (!r.Avisos.empty()) errores.Reemplazar(r.Avisos);
    return r;
}

ResultadoEjecucion NucleoConexion::EjecutarLote(const std::string& texto) {
    const Dialecto d = motor->DialectoSql();
    if (d != Dialecto::Sqlite && d != Dialecto::Postgres) return motor->Ejecutar(texto);
    if (!lote_) lote_ = std::make_unique<LoteSqlite>();
    // Runs only inside Llamar. The batch runner gets the level and a callback, so a BEGIN inside
    // the text starts the engine transaction through ComenzarEnMotor and gets a number.
    return lote_->Ejecutar(*motor, texto, nivelTransaccion, [this] { ComenzarEnMotor(); });
}

void NucleoConexion::ComenzarEnMotor() {
    motor->ComenzarTransaccion();
    idTransaccion = ++ultimaTransaccion;
    transaccionPerdida = false;
}

void NucleoConexion::SustituirTransaccion() {
    // Begins only when the engine has none. Marked lost so Confirmar rolls it back and throws; a
    // level of 0 becomes 1 so there is something to end.
    if (!motor->EnTransaccion()) motor->ComenzarTransaccion();
    idTransaccion = ++ultimaTransaccion;
    transaccionPerdida = true;
    if (nivelTransaccion == 0) nivelTransaccion = 1;
}

uint64_t NucleoConexion::IdTransaccion() const {
    // Any of the three conditions gives 0, so a transaction the engine ended itself reads as none
    // even before the level is corrected.
    if (nivelTransaccion == 0 || !Abierta() || !motor->EnTransaccion()) return 0;
    return idTransaccion;
}

void NucleoConexion::Comenzar() {
    Llamar(
        [&] {
            // Example: level 2 with no engine transaction drops to 0, begins anew and ends at 1.
            if (nivelTransaccion > 0 && !motor->EnTransaccion()) nivelTransaccion = 0;  // ended by the engine
            if (nivelTransaccion == 0) ComenzarEnMotor();
            ++nivelTransaccion;
        },
        CodigoError::ObjetoCerrado, false);
}

void NucleoConexion::Confirmar() {
    Llamar(
        [&] {
            if (nivelTransaccion == 0)
                throw ErrorMotor(CodigoAdo::SinTransaccion, "No transaction is active.", "holdara");
            // Inner levels only count down, e.g. 3 to 2; nothing reaches the engine.
            if (nivelTransaccion > 1) {
                --nivelTransaccion;
                return;
            }
            if (transaccionPerdida || !motor->EnTransaccion()) {
                // Part of the work is gone already: none of it may be saved.
                try {
                    if (motor->EnTransaccion()) motor->DeshacerTransaccion();
                } catch (...) {
                }
                nivelTransaccion = 0;
                transaccionPerdida = false;
                // Raised with SQL state 40000 after the rollback; rollback errors are ignored so
                // this is the error the caller sees.
                throw ErrorMotor(CodigoAdo::TransaccionAbortada, CodigoAdo::TextoTransaccionAbortada, "holdara",
                                 "40000", 0);
            }
            motor->ConfirmarTransaccion();
            // Cleared only after the commit succeeds; a failing commit leaves the level at 1.
            nivelTransaccion = 0;
        },
        CodigoError::ObjetoCerrado, false);
}

const NucleoConexion::CatalogoTabla& NucleoConexion::Catalogo(const std::string& tabla) {
    std::string clave = tabla;
    // Only ASCII a–z are raised, so "orders" and "Orders" share one entry; other bytes are kept.
    for (auto& c : clave)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    // A std::map entry does not move on later inserts, so the returned reference stays valid until
    // OlvidarCatalogo clears the map.
    if (auto it = catalogo_.find(clave); it != catalogo_.end()) return it->second;
    CatalogoTabla t;
    t.Clave = motor->ClavePrimaria(tabla);
    t.Columnas = motor->Columnas(tabla);
    // The table list is read once and serves every table looked up until the cache is forgotten.
    if (!tablas_) tablas_ = motor->Tablas();
    for (const auto& x : *tablas_) {
        std::string nombre = x.Nombre;
        for (auto& c : nombre)
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
        // Names are raised the same way; a table missing from the list keeps EsVista false.
        if (nombre == clave) t.EsVista = x.Tipo == "VIEW";
    }
    // If reading the key or columns throws, nothing is cached for the table.
    return catalogo_.emplace(clave, std::move(t)).first->second;
}

void NucleoConexion::Deshacer() {
    // Dropped before Llamar, so even a refused or failing rollback forgets it.
    OlvidarCatalogo();  // a rolled-back DDL leaves the schema as it was
    Llamar(
        [&] {
            if (nivelTransaccion == 0)
                throw ErrorMotor(CodigoAdo::SinTransaccion, "No transaction is active.", "holdara");
            // One the engine ended on its own has nothing left to undo.
            if (motor->EnTransaccion()) motor->DeshacerTransaccion();
            // The level goes to 0 whatever the nesting, so one Deshacer undoes all levels.
            nivelTransaccion = 0;
            transaccionPerdida = false;
        },
        CodigoError::ObjetoCerrado, false);
}

}  // namespace holdara
