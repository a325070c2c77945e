#pragma once
// Settings of the ODBC connections: which registered driver serves each server kind.

#include <map>
#include <string>

namespace holdara {

struct AjustesOdbc {
    std::string DriverSqlServer = "FreeTDS";  // name in odbcinst.ini, or a driver library path
    std::string DriverOracle = "Oracle";
    int PuertoSqlServer = 1433;               // not sent for a named instance (host\instance)
    std::string VersionTds = "7.4";           // FreeTDS only
    std::string DriverPostgres = "PostgreSQL Unicode";
    // Servers that are PostgreSQL ([Servidores] of holdara.ini): upper-case
    // name -> port ("" for PostgreSQL's own). Any other server is SQL Server.
    std::map<std::string, std::string> ServidoresPostgres;
    // PostgreSQL through psqlODBC (the ODBC engine) instead of libpq.
    bool PostgresPorOdbc = false;
};

}  // namespace holdara
