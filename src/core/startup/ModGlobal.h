#pragma once
// The program-wide state the suite keeps in its global module: the session,
// the configuration values, the configuration table's name, the two database
// objects and the utility objects, each created on first use and kept until
// the program ends. One instance per running program (tests make their own).

#include <functional>
#include <memory>
#include <string>

#include "startup/SesionGlobal.h"
#include "startup/ValoresConfiguracion.h"
#include "util/Auxiliar.h"

namespace holdara {

class Aplicacion;
class Ajustes;
class Utilidades;
class DB_Dll;
class Lib_ClsCons3;
class ModeloAcceso;

class ModGlobal {
public:
    explicit ModGlobal(Aplicacion& app);
    ~ModGlobal();
    ModGlobal(const ModGlobal&) = delete;
    ModGlobal& operator=(const ModGlobal&) = delete;

    Aplicacion& App() const { return *app_; }
    const Ajustes& Config();
    Utilidades& Util();

    // The shared database object (the company database) and the statistics one.
    DB_Dll& DB();
    DB_Dll& DBEstadisticas();

    SesionGlobal Sesion;
    ValoresConfiguracion Valores;
    // The table every configuration read and write addresses; empty at start.
    std::string gTablaConfiguracion;
    // The application's help file, set by the start-up.
    std::string ArchivoAyuda;

    // Prepares each access dialog before it is shown (its "Registrar" and
    // "Crear Acceso Directo" actions); nothing when unset. Set at construction
    // to PrepararAcceso (access/RegistroConexion.h), the program's own actions.
    std::function<void(ModeloAcceso&)> AlPrepararAcceso;
    // The lookup engine's set-up at start-up (given the program folder);
    // skipped when unset. Set to PrepararConsultas on construction.
    std::function<void(const std::string&)> AlPrepararConsultas;

    // The lookup engine, created on first use (its creation reads configuration keys).
    Lib_ClsCons3& Consultas();

    // The utility library's Auxiliar object: the application folder.
    Auxiliar& Aux() { return aux_; }

private:
    Aplicacion* app_;
    std::unique_ptr<Ajustes> ajustes_;
    std::unique_ptr<Utilidades> util_;
    std::unique_ptr<DB_Dll> db_;
    std::unique_ptr<DB_Dll> dbEstadisticas_;
    std::unique_ptr<Lib_ClsCons3> consultas_;
    Auxiliar aux_;
};

}  // namespace holdara
