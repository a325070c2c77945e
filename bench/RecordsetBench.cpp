// Opening a 100,000-row, five-column recordset through the ADO-shaped layer
// (rewriting, client-side copy, typed values) against reading the same rows
// with sqlite3's own API into plain structs. Other backends add a row with the
// same body and their connection string.

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "db/ado/Ado.h"
#include "db/ado/Connection.h"
#include "db/sqlite/ExtensionSqlite.h"
#include "db/sqlite/MotorSqlite.h"

using namespace holdara;

namespace {

constexpr int kFilas = 100000;
const char* kConsulta = "SELECT Codigo, Descripcion, Precio, Alta, Stock FROM MA_ARTICULOS with(nolock)";

// One data folder with the table, made once per run and removed at exit.
struct Datos {
    std::string carpeta;
    Datos() {
        std::string plantilla = (std::filesystem::temp_directory_path() / "holdara-bench-XXXXXX").string();
        if (!::mkdtemp(plantilla.data())) throw std::runtime_error("mkdtemp");
        carpeta = plantilla;
        sqlite3* db = nullptr;
        sqlite3_open((carpeta + "/bench.db").c_str(), &db);
        MotorSqlite::RegistrarColacion(db);
        sqlite3_exec(db,
                     "CREATE TABLE MA_ARTICULOS (Codigo VARCHAR(15) COLLATE HOLDARA_CI PRIMARY KEY, "
                     "Descripcion VARCHAR(60), Precio MONEY, Alta DATETIME, Stock INT);"
                     "BEGIN;",
                     nullptr, nullptr, nullptr);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, "INSERT INTO MA_ARTICULOS VALUES (?, ?, ?, ?, ?)", -1, &st, nullptr);
        for (int i = 0; i < kFilas; ++i) {
            std::string codigo = "ART" + std::to_string(100000 + i);
            std::string descripcion = "Articulo de prueba numero " + std::to_string(i);
            std::string alta = "2024-" + std::to_string(10 + i % 3) + "-" + std::to_string(10 + i % 18) + " 10:30:00";
            sqlite3_bind_text(st, 1, codigo.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(st, 2, descripcion.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_double(st, 3, (i % 10000) / 100.0);
            sqlite3_bind_text(st, 4, alta.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_int(st, 5, i % 500);
            sqlite3_step(st);
            sqlite3_reset(st);
        }
        sqlite3_finalize(st);
        sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
    ~Datos() {
        std::error_code ec;
        std::filesystem::remove_all(carpeta, ec);
    }
};

Datos& LosDatos() {
    static Datos d;
    return d;
}

void CapaAdo(benchmark::State& estado, const std::string& cadena) {
    OpcionesConexion o;
    o.CarpetaDatos = LosDatos().carpeta;
    Connection cn(o);
    cn.Open(cadena);
    for (auto _ : estado) {
        Recordset rs;
        rs.Open(kConsulta, cn, adOpenStatic, adLockReadOnly);
        if (rs.RecordCount() != kFilas) estado.SkipWithError("wrong row count");
        benchmark::DoNotOptimize(rs.Fields("Precio").Value());
        rs.Close();
    }
    estado.SetItemsProcessed(estado.iterations() * kFilas);
}

struct Fila {
    std::string codigo, descripcion, alta;
    double precio;
    int stock;
};

void Sqlite3Directo(benchmark::State& estado) {
    sqlite3* db = nullptr;
    sqlite3_open_v2((LosDatos().carpeta + "/bench.db").c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    MotorSqlite::RegistrarColacion(db);
    auto texto = [](sqlite3_stmt* st, int c) {
        auto p = reinterpret_cast<const char*>(sqlite3_column_text(st, c));
        return p ? std::string(p, static_cast<size_t>(sqlite3_column_bytes(st, c))) : std::string();
    };
    for (auto _ : estado) {
        std::vector<Fila> filas;
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, "SELECT Codigo, Descripcion, Precio, Alta, Stock FROM MA_ARTICULOS", -1, &st, nullptr);
        while (sqlite3_step(st) == SQLITE_ROW)
            filas.push_back({texto(st, 0), texto(st, 1), texto(st, 3), sqlite3_column_double(st, 2),
                             sqlite3_column_int(st, 4)});
        sqlite3_finalize(st);
        if (filas.size() != kFilas) estado.SkipWithError("wrong row count");
        benchmark::DoNotOptimize(filas.data());
    }
    estado.SetItemsProcessed(estado.iterations() * kFilas);
    sqlite3_close(db);
}

// The same file through the SQLite ODBC driver and the ODBC engine.
void CapaAdoOdbcSqlite(benchmark::State& estado) {
    std::string cadena = "DRIVER=SQLite3;Database=" + LosDatos().carpeta + "/bench.db;LoadExt=" +
                         ExtensionSqlite::Ruta() + ";";
    try {
        CapaAdo(estado, cadena);
    } catch (const std::exception& e) {
        estado.SkipWithError((std::string("SQLite ODBC driver not usable: ") + e.what()).c_str());
    }
}

}  // namespace

BENCHMARK(Sqlite3Directo)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(CapaAdo, Nativa, std::string("PROVIDER=SQLOLEDB;Server=(local);Database =bench;"))
    ->Unit(benchmark::kMillisecond);
BENCHMARK(CapaAdoOdbcSqlite)->Unit(benchmark::kMillisecond);
