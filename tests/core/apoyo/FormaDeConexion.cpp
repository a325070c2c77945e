#include "apoyo/FormaDeConexion.h"

#include <sqlite3.h>

#include <stdexcept>

#include "db/sqlite/MotorSqlite.h"

namespace holdara::pruebas {

const std::vector<FormaDeConexion>& FormasDeConexion() {
    static const std::vector<FormaDeConexion> formas = {
        {"Nativa",
         [](const std::string&, const std::string& base) {
             return "PROVIDER=SQLOLEDB;Server=(local);Database =" + base + ";UId=ana;Pwd=secreto;";
         }},
        // The SQLite ODBC driver row belongs here, e.g.
        // {"OdbcSqlite", [](auto& carpeta, auto& base) { return "DRIVER=SQLite3;Database=" + carpeta + "/" +
        //   base + ".db;LoadExt=" + ExtensionSqlite::Ruta() + ";"; }, <driver present?>, false},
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
