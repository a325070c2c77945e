#pragma once
// The session handed to a program of the suite: the parameter line
// ("@Server=S; @DbName=D; @Usuario=U; @Password=P; ... ;mido@"), its fallback
// from KX210mv.INI, the machine key and the toolbar flag.
//
// InicioSistema calls PrepararLinea, then (when the database object is not
// yet connected) LeerClaves, then asks for parameters when told to.
//
// Reading rules: each key is found by a plain search ignoring letter case (so
// "@Usuario" is also found inside "@UsuarioLogeado"); its value runs to the
// first ";" after it, or to the end of the line when no ";" follows; every
// "=" is removed from it and surrounding spaces trimmed. A "#" at the start
// of the server (an Oracle source) is kept: the connection layer recognises it
// and builds the Oracle connection string, so the caller's connection string
// is never changed here.

#include <cstdint>
#include <string>
#include <string_view>

#include "startup/DatosConexion.h"
#include "startup/SesionGlobal.h"

namespace holdara {

class Ajustes;
class Aplicacion;
class ArchivoIni;
class Utilidades;

class ParametrosSesion {
public:
    static constexpr const char* ArchivoIniSuite = "KX210mv.INI";

    struct Entrada {
        bool UsarIni = false;          // rebuild the line from the INI file when it is empty
        std::string LineaParametros;   // used instead of the command line when not empty
        std::string LineaComandos;     // the program's arguments joined by single blanks
        std::string NombreEquipo;      // InfoSistema::NombreEquipo()
        std::string UsuarioWindows;    // InfoSistema::UsuarioWindows()
    };

    // The entry of a running program: its command line, this machine and user.
    static Entrada EntradaDe(const Aplicacion& app, bool usarIni, std::string lineaParametros);

    struct Resultado {
        bool Completo = true;          // false: a failure ended the reading (start-up ends silently)
        bool Leida = false;            // false when the database object was already connected
        bool PedirParametros = false;  // server or user empty: ask the operator
    };

    // Chooses the line, applies the INI fallback, sets gClaveEquipo and
    // gFlatToolbars. False when a failure other than an invalid argument ended it.
    static bool PrepararLinea(const Entrada& entrada, const ArchivoIni& ini, Utilidades& util, const Ajustes& ajustes,
                              SesionGlobal& sesion, std::string& linea);

    // Reads the keys into the session and the connection fields, unless
    // `yaConectado`, in which case nothing changes.
    static Resultado LeerClaves(const std::string& linea, bool yaConectado, SesionGlobal& sesion,
                                DatosConexion& conexion);

    // --- the single rules ---

    static std::string ElegirLinea(const std::string& lineaParametros, const std::string& lineaComandos);
    // The fallback line from section gClaveEquipo + "BaseDeDatos" of KX210mv.INI;
    // absent user and password come from the settings.
    static std::string LineaDesdeIni(const ArchivoIni& ini, Utilidades& util, const Ajustes& ajustes,
                                     const std::string& claveEquipo);
    static std::string ClaveEquipo(std::string_view nombreEquipo, std::string_view usuario);
    static int32_t FlatToolbars(const ArchivoIni& ini, const std::string& claveEquipo);
    static std::string ValorClave(std::string_view linea, std::string_view clave, std::string_view porDefecto = {});
    // "tcp/SRV01:1433" gives "SRV01"; "SRV01\SQLEXPRESS" stays as it is.
    static std::string ExtraerServidor(std::string_view servidor);
    static bool PedirParametros(std::string_view servidor, std::string_view usuario);
};

}  // namespace holdara
