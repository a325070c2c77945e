#pragma once
// The ways a database test can reach the same SQLite file: the database suites
// are parameterised over these, so one test body runs on every backend. The
// PostgreSQL row (the test run's server, ServidorPostgres.h) reaches a server
// database made from the file on first use, so the file must exist first.
//
// To add a backend, add a row in FormasDeConexion() (FormaDeConexion.cpp): a
// name, how to build the connection string for <carpetaDatos>/<base>.db, and
// what that path can do differently.

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace holdara {
class Connection;
}

namespace holdara::pruebas {

// A server of one test's own (FormaDeConexion::ServidorPropio).
class ServidorReiniciable {
public:
    virtual ~ServidorReiniciable() = default;
    // Restarts the server: every session ends, the data stays.
    virtual void Reiniciar() = 0;
};

struct FormaDeConexion {
    std::string Nombre;
    // Connection string for the database file `<carpetaDatos>/<base>.db`.
    std::function<std::string(const std::string& carpetaDatos, const std::string& base)> Cadena;
    // Empty when usable; otherwise why the row is skipped on this machine.
    std::function<std::string()> Falta = [] { return std::string(); };
    // Values longer than a declared VARCHAR(n) refused in plain INSERT/UPDATE
    // statements (the native engine's length triggers); Recordset.Update checks
    // lengths on every backend.
    bool LongitudEnSentencias = true;
    // Run on a session so that its writes fail as permission denied.
    std::string SoloLectura = "PRAGMA query_only = 1";
    // The string carries the backend's own login, so a test cannot give another.
    bool LoginPropio = false;
    // How long the engine waits for a lock, in milliseconds ("" when it has no such setting).
    std::string EsperaDeBloqueo = "PRAGMA busy_timeout";
    // An SQLite file: it keeps loose values (text in a number column), reads
    // the suite's #m/d/yyyy# dates (a server refuses them, as SQL Server does)
    // and has SQLite's own catalogue tables.
    bool Sqlite = true;
    // Ends the connection's server session from another one, as an
    // administrator or a server restart does; empty for a file.
    std::function<void(Connection& conexion)> TerminarSesion;
    // Ends the connection's server session and refuses every new session to
    // its database while the returned object lives (an administrator taking
    // the database offline); empty for a file. The database must be the
    // test's own: other tests' sessions there would be refused too.
    std::function<std::shared_ptr<void>(Connection& conexion)> CerrarBase;
    // A server of the test's own, which the row's connection strings reach
    // while it lives (databases made before keep their server); empty for a file.
    std::function<std::unique_ptr<ServidorReiniciable>()> ServidorPropio;
};

// The native engine first, then every other backend that is set up.
const std::vector<FormaDeConexion>& FormasDeConexion();
// The test run's PostgreSQL server through psqlODBC (the ODBC engine), the
// way the setting MotorPostgreSQL=ODBC keeps; the "Postgres" row reaches it
// through libpq. Suites that stand for the rest add it to their rows.
const FormaDeConexion& FormaPostgresOdbc();

// Creates a SQLite database file from a script, with HOLDARA_CI registered
// (outside the layer under test, so a broken layer cannot hide its own faults).
void CrearBaseSqlite(const std::string& archivo, const std::string& script);

inline std::ostream& operator<<(std::ostream& os, const FormaDeConexion& f) { return os << f.Nombre; }

}  // namespace holdara::pruebas
