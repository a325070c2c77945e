#pragma once
// A running program over a benchmark database: a temporary program folder
// whose datos/BENCH.db is filled once with sqlite3's own API (outside the
// layer being measured), and the program-wide state connected to it through
// the database object, as the program connects at start-up.

#include <sqlite3.h>
#include <stdlib.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "db/DB_Dll.h"
#include "db/ado/Ado.h"
#include "db/sqlite/MotorSqlite.h"
#include "startup/Aplicacion.h"
#include "startup/ModGlobal.h"
#include "ui/InterfazGuionada.h"

namespace holdara::banco {

struct ProgramaBench {
    std::string carpeta;
    InterfazGuionada ui;
    std::unique_ptr<Aplicacion> app;
    std::unique_ptr<ModGlobal> global;

    // `llenar` creates and fills the tables inside one transaction.
    explicit ProgramaBench(const std::function<void(sqlite3*)>& llenar) {
        std::string plantilla = (std::filesystem::temp_directory_path() / "holdara-bench-XXXXXX").string();
        if (!::mkdtemp(plantilla.data())) throw std::runtime_error("mkdtemp");
        carpeta = plantilla + "/";
        std::filesystem::create_directory(carpeta + "datos");
        sqlite3* db = nullptr;
        sqlite3_open(Archivo().c_str(), &db);
        MotorSqlite::RegistrarColacion(db);
        sqlite3_exec(db, "BEGIN;", nullptr, nullptr, nullptr);
        llenar(db);
        sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr);
        sqlite3_close(db);

        app = std::make_unique<Aplicacion>(ui, carpeta);
        global = std::make_unique<ModGlobal>(*app);
        DB_Dll& d = global->DB();
        d.gServidor = "(local)";
        d.gDBName = "BENCH";
        d.gUsuario = "ADMIN";
        d.gUserPassWord = "x";
        d.OpenServerADODB(false, adUseClient, "PROVIDER=SQLOLEDB;Server=(local);Database =BENCH;UID=ADMIN;PWD=x;",
                          false, false);
        if (!d.gOpenFlag) throw std::runtime_error("no connection");
    }
    ~ProgramaBench() {
        global.reset();
        std::error_code ec;
        std::filesystem::remove_all(carpeta, ec);
    }
    ProgramaBench(const ProgramaBench&) = delete;
    ProgramaBench& operator=(const ProgramaBench&) = delete;

    std::string Archivo() const { return carpeta + "datos/BENCH.db"; }
};

}  // namespace holdara::banco
