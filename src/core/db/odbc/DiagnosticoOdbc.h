#pragma once
// One diagnostic record of an ODBC handle, and the reading of all of them.
// unixODBC keeps a handle's records only until the next call on it, so every
// call that does not return SQL_SUCCESS is followed by Leer before anything else.

#include <sql.h>

#include <cstdint>
#include <string>
#include <vector>

namespace holdara {

struct DiagnosticoOdbc {
    std::string EstadoSql;   // SQLSTATE, five characters
    int32_t ErrorNativo = 0;
    std::string Mensaje;     // as the driver wrote it, prefixes included

    // Every record of the handle, from 1 until SQL_NO_DATA, messages of any length.
    static std::vector<DiagnosticoOdbc> Leer(SQLSMALLINT tipo, SQLHANDLE manejador);
};

}  // namespace holdara
