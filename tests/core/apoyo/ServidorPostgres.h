#pragma once
// The throwaway PostgreSQL server that ./test.sh starts (scripts/servidor-pruebas.sh):
// HOLDARA_PRUEBA_POSTGRESQL holds an ODBC connection string to its maintenance
// database; CadenaNativa gives the string the layer reads for libpq. Tests make databases of their own on it, named so that test
// processes running at the same time never share one.

#include <string>

namespace holdara::pruebas {

// The connection string, "" when no server was started.
std::string CadenaPostgres();
// Why the server rows cannot run ("" when they can).
std::string FaltaPostgres();
// The connection string with another database.
std::string CadenaPostgres(const std::string& base);
// A new empty database (dropped first if a previous run left it); returns its name.
std::string CrearBasePostgres(const std::string& nombre);
// A schema of its own (made empty) in the database named `base` (made when
// missing; test processes share it), and the connection string whose
// sessions work in that schema.
std::string CadenaEsquemaPostgres(const std::string& base, const std::string& esquema);
// The program's own form of a connection string of these (ODBC ones, as the
// functions above give): "Provider=PostgreSQL;Server=...;Search Path=...;",
// which reaches the server through the libpq engine.
std::string CadenaNativa(const std::string& cadenaOdbc);
// The ODBC connection string a test string of either form stands for.
std::string CadenaOdbcDe(const std::string& cadena);
// Runs PostgreSQL's own SQL on a database, outside the layer under test.
void EjecutarEnPostgres(const std::string& base, const std::string& sql);

}  // namespace holdara::pruebas
