#pragma once
// The configuration store: key/value rows of the configuration table, read
// and written on the company connection (Cfg, GrabaDfg) or on the statistics
// connection (CfgQL, GrabaCfgQL), and the session values loaded once after
// connecting (CargarConfiguracion).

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

    // Loads the session's configuration values (ModGlobal::Valores).
    void CargarConfiguracion(const std::string& RutaPrograma);

private:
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
