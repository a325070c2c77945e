#include "db/odbc/DialectoOdbcOracle.h"

#include <cstdlib>

namespace holdara {

void DialectoOdbcOracle::PrepararCadena(std::string& cadena) const {
    (void)cadena;
    // Oracle's client converts text to the character set NLS_LANG names;
    // UTF-8 keeps accented text as the layer holds it.
    if (!std::getenv("NLS_LANG")) ::setenv("NLS_LANG", ".AL32UTF8", 0);
}

}  // namespace holdara
