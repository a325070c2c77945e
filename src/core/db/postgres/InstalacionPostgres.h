#pragma once
// The holdara schema of a company database on a PostgreSQL server: the
// collation and the functions the Transact-SQL writer (EscritorPostgres)
// relies on to give SQL Server's answers. Installed by the company-creation
// commands, and by the layer on a database that lacks it; every statement can
// run again on a database that has it.

#include <string>
#include <vector>

namespace holdara {

class Motor;

class InstalacionPostgres {
public:
    // The statements, in order.
    static const std::vector<std::string>& Sentencias();
    // Whether the open database has the schema at its current version.
    static bool Instalada(Motor& motor);
    // Runs the statements on the open database (in one transaction when none is open).
    static void Instalar(Motor& motor);
    // SQL Server's native number and text of an error the functions raise
    // ("holdara[245]: text"); false for any other message.
    static bool LeerError(const std::string& mensaje, int& nativo, std::string& texto);
};

}  // namespace holdara
