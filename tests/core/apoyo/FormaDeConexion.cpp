#include "apoyo/FormaDeConexion.h"

#include <sqlite3.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "db/odbc/MotorOdbc.h"
#include "db/sqlite/ExtensionSqlite.h"
#include "db/sqlite/MotorSqlite.h"

namespace holdara::pruebas {

namespace {

// Why the SQLite ODBC row cannot run here ("" when it can): the driver
// registered as SQLite3 and the collation extension must both be there.
std::string FaltaOdbcSqlite() {
    static const std::string falta = [] {
        std::error_code ec;
        if (!std::filesystem::exists(ExtensionSqlite::Ruta(), ec)) return "no " + ExtensionSqlite::Ruta();
        auto archivo = std::filesystem::temp_directory_path(ec) / ("holdara-odbc-" + std::to_string(::getpid()) + ".db");
        std::ofstream(archivo).flush();
        MotorOdbc m;
        DescripcionConexion d;
        d.CadenaOdbc = "DRIVER=SQLite3;Database=" + archivo.string() + ";";
        std::string r;
        try {
            m.Abrir(d);
        } catch (const ErrorMotor& e) {
            r = "SQLite3 ODBC driver unavailable: " + e.Registro.Descripcion;
        }
        m.Cerrar();
        std::filesystem::remove(archivo, ec);
        return r;
    }();
    return falta;
}

}  // namespace

const std::vector<FormaDeConexion>& FormasDeConexion() {
    static const std::vector<FormaDeConexion> formas = {
        {"Nativa",
         [](const std::string&, const std::string& base) {
             return "PROVIDER=SQLOLEDB;Server=(local);Database =" + base + ";UId=ana;Pwd=secreto;";
         }},
        // The same file through the SQLite ODBC driver, with the collation loaded
        // as an extension; the ODBC engine keeps the length triggers too.
        {"OdbcSqlite",
         [](const std::string& carpeta, const std::string& base) {
             return "DRIVER=SQLite3;Database=" + carpeta + "/" + base + ".db;LoadExt=" + ExtensionSqlite::Ruta() + ";";
         },
         FaltaOdbcSqlite},
    };
    return formas;
}

void CrearBaseSqlite(const std::string& archivo, const std::string& script) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(archivo.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        throw std::runtime_error("cannot create " + archivo);
    }
    MotorSqlite::RegistrarColacion(db);
    char* error = nullptr;
    int rc = sqlite3_exec(db, ("BEGIN;" + script + ";COMMIT;").c_str(), nullptr, nullptr, &error);
    std::string mensaje = error ? error : "";
    sqlite3_free(error);
    sqlite3_close(db);
    if (rc != SQLITE_OK) throw std::runtime_error("test schema: " + mensaje);
}

}  // namespace holdara::pruebas
