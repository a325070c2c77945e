#pragma once
// The four connection fields read from the parameter line, handed over to the
// database object (its gServidor, gDBName, gUsuario, gUserPassWord).

#include <string>

namespace holdara {

struct DatosConexion {
    std::string gServidor;
    std::string gDBName;
    std::string gUsuario;
    std::string gUserPassWord;
};

}  // namespace holdara
