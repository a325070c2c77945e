#pragma once
// One registered database of BASES.TXT: display name, database, login,
// enciphered password and server (which may end in ":" + port).

#include <string>

namespace holdara {

struct EntradaBase {
    std::string Nombre;
    std::string Base;
    std::string Usuario;
    std::string ClaveCifrada;
    std::string Servidor;
};

}  // namespace holdara
