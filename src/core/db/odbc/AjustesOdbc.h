#pragma once
// Settings of the ODBC connections: which registered driver serves each server kind.

#include <string>

namespace holdara {

struct AjustesOdbc {
    std::string DriverSqlServer = "FreeTDS";  // name in odbcinst.ini, or a driver library path
    std::string DriverOracle = "Oracle";
    int PuertoSqlServer = 1433;               // not sent for a named instance (host\instance)
    std::string VersionTds = "7.4";           // FreeTDS only
};

}  // namespace holdara
