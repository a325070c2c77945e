#pragma once
// The session values of the running program other than the four connection
// fields (those live on the database object, see DatosConexion). Filled at
// start-up and read-only afterwards; ModGlobal holds the one instance.

#include <cstdint>
#include <string>

namespace holdara {

struct SesionGlobal {
    std::string gUsuarioLogeado;      // @UsuarioLogeado; replaced by the connection's user once connected
    std::string gCaja;                // @Caja, the till; "1" when the line has none
    std::string gParametroAdicional;  // @ParametroAdicional
    std::string gMenu;                // @Menu
    std::string gClaveEquipo;         // upper-case host name + "|" + user name, at most 50 characters
    int32_t gFlatToolbars = 0;        // leading number of the INI key FlatToolbars
    int16_t gTimeOut = 0;             // seconds, set by the start-up
    std::string gCadenaDSN;           // set by the start-up once connected
};

}  // namespace holdara
