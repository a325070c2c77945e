#pragma once
// The configuration store: key/value rows of the configuration table, read
// and written on the company connection (Cfg, GrabaDfg) or on the statistics
// connection (CfgQL, GrabaCfgQL), and the session values loaded once after
// connecting (CargarConfiguracion).
//
// The table is read whole at the first read of a session and each key is
// then answered from memory (ConfiguracionEnMemoria, kept by the database
// object): start-up alone reads some fifty keys. Writes through the store
// forget what was read, and so does Releer; inside a transaction the table is
// not read whole (a rollback would take back what was read), each key is
// read on its own until the memory holds it again. When the table cannot be
// read whole, every key is read on its own, as it always was, errors included.

#include <string>

#include "comun/Valor.h"

namespace holdara {

class DB_Dll;
class ModGlobal;

class AlmacenConfiguracion {
public:
    explicit AlmacenConfiguracion(ModGlobal& global) : g_(&global) {}

    // The value of a key; " " (one blank) when it has no row; empty text when
    // the company connection is not open (ValorAux then untouched).
    std::string Cfg(const std::string& Clave, std::string& ValorAux);
    std::string Cfg(const std::string& Clave) {
        std::string aux;
        return Cfg(Clave, aux);
    }
    // The same on the statistics connection (no open-connection check).
    std::string CfgQL(const std::string& Clave, std::string& ValorAux);

    // Inserts or updates the row of one key; failing steps are skipped
    // silently. True when every step succeeded (the row was saved).
    bool GrabaDfg(const std::string& Clave, const Valor& Valor, const std::string& ValorAux = {},
                  bool PoliticaNegocio = false, const std::string& Grupo = "DATOS", bool Recortar = true);
    bool GrabaCfgQL(const std::string& Clave, const Valor& Valor, const std::string& ValorAux = {},
                    bool PoliticaNegocio = false, const std::string& Grupo = "DATOS", bool Recortar = true);

    // Empties the auxiliary value of a key on the company connection (GrabaDfg
    // leaves it untouched when given none). True when it was written.
    bool BorrarValorAux(const std::string& Clave);

    // Forgets what was read of the table on both connections: the next read
    // reads it again (to see what other programs wrote meanwhile).
    void Releer();

    // Loads the session's configuration values (ModGlobal::Valores).
    void CargarConfiguracion(const std::string& RutaPrograma);

private:
    // True when the table as the session holds it is in memory, reading it
    // whole first when it is not.
    bool EnMemoria(DB_Dll& db);
    std::string Leer(DB_Dll& db, const std::string& Clave, std::string& ValorAux, const char* rutina);
    bool Grabar(DB_Dll& db, const std::string& Clave, const Valor& valor, const std::string& ValorAux,
                bool PoliticaNegocio, const std::string& Grupo, bool Recortar);
    // One read and write; claveDuplicada tells that the insert of a new row met
    // a row another program had just added.
    bool GrabarUnaVez(DB_Dll& db, const std::string& Clave, const Valor& valor, const std::string& ValorAux,
                      bool PoliticaNegocio, const std::string& Grupo, bool Recortar, bool& claveDuplicada);

    ModGlobal* g_;
};

}  // namespace holdara
