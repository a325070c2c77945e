#pragma once
// The two companies of the comparison benchmarks: a 1,000,000-row table on the
// embedded engine whose target differs in 1% of its rows (a price in its last
// digit, rows missing, rows extra), and the floor of reading a table with
// sqlite3 alone.

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "comparar/ComparadorTablas.h"
#include "db/sqlite/MotorSqlite.h"

namespace holdara::banco {

// 1,000,000 rows; HOLDARA_BANCO_FILAS asks for fewer (the test run's brief
// pass, which only checks that the benchmark works).
inline int Filas() {
    static const int n = [] {
        const char* e = std::getenv("HOLDARA_BANCO_FILAS");
        const long v = e ? std::strtol(e, nullptr, 10) : 0;
        return v > 0 && v <= 1000000 ? static_cast<int>(v) : 1000000;
    }();
    return n;
}
inline const int kFilas = Filas();

// What a comparison of the two companies must find: one row in a hundred
// differs, in turn by its price, its absence from the target, or an extra row.
struct Esperado {
    int Distintas = 0, SoloOrigen = 0, SoloDestino = 0;
};
inline Esperado Diferencias() {
    Esperado e;
    for (int i = 0; i < kFilas; i += 100) {
        const int clase = (i / 100) % 3;
        if (clase == 0) ++e.Distintas;
        else if (clase == 1) ++e.SoloOrigen;
        else ++e.SoloDestino;
    }
    return e;
}

// What is wrong with a comparison's counts; empty when they are the expected ones.
inline std::string Inesperado(const ComparacionTabla& t) {
    const Esperado e = Diferencias();
    if (t.Distintas == e.Distintas && t.SoloOrigen == e.SoloOrigen && t.SoloDestino == e.SoloDestino) return {};
    return "unexpected result: " + std::to_string(t.Distintas) + " " + std::to_string(t.SoloOrigen) + " " +
           std::to_string(t.SoloDestino) + " " + t.Motivo;
}
inline const char* kTabla =
    "CREATE TABLE `BENCH_T` (`Codigo` VARCHAR(20) COLLATE HOLDARA_CI_AS NOT NULL PRIMARY KEY, `Descripcion` "
    "VARCHAR(60) COLLATE HOLDARA_CI_AS, `Precio` MONEY, `Alta` DATETIME, `Stock` INT)";

inline double SegundosCpu() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The two companies, made once per run (the table as the layer creates it)
// and removed at exit.
struct Datos {
    std::string carpeta;
    explicit Datos(bool conDestino = true) {
        std::string plantilla = (std::filesystem::temp_directory_path() / "holdara-bench-XXXXXX").string();
        if (!::mkdtemp(plantilla.data())) throw std::runtime_error("mkdtemp");
        carpeta = plantilla + "/";
        Crear("EMPRESA", false);
        if (conDestino) Crear("DESTINO", true);
    }
    ~Datos() {
        std::error_code ec;
        std::filesystem::remove_all(carpeta, ec);
    }
    void Crear(const std::string& base, bool destino) {
        sqlite3* db = nullptr;
        sqlite3_open((carpeta + base + ".db").c_str(), &db);
        MotorSqlite::RegistrarColacion(db);
        sqlite3_exec(db, kTabla, nullptr, nullptr, nullptr);
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, "INSERT INTO BENCH_T VALUES (?, ?, ?, ?, ?)", -1, &st, nullptr);
        char codigo[32], alta[32];
        for (int i = 0; i < kFilas; ++i) {
            // One row in a hundred differs: its price, its absence, or an extra one.
            const int clase = i % 100 == 0 ? (i / 100) % 3 : -1;
            if (destino && clase == 1) continue;
            std::snprintf(codigo, sizeof codigo, "ART%07d%s", i, destino && clase == 2 ? "X" : "");
            std::snprintf(alta, sizeof alta, "2024-%02d-%02d 10:30:00", 1 + i % 12, 1 + i % 28);
            const std::string descripcion = "Articulo de prueba numero " + std::to_string(i);
            const double precio = ((i % 100000) * 100 + (destino && clase == 0 ? 1 : 0)) / 10000.0;
            sqlite3_bind_text(st, 1, codigo, -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(st, 2, descripcion.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_double(st, 3, precio);
            sqlite3_bind_text(st, 4, alta, -1, SQLITE_TRANSIENT);
            sqlite3_bind_int64(st, 5, i % 500);
            sqlite3_step(st);
            sqlite3_reset(st);
            if (destino && clase == 2) {
                // The company's row is there too: the extra one is beside it.
                std::snprintf(codigo, sizeof codigo, "ART%07d", i);
                sqlite3_bind_text(st, 1, codigo, -1, SQLITE_TRANSIENT);
                sqlite3_step(st);
                sqlite3_reset(st);
            }
        }
        sqlite3_finalize(st);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
};

inline Datos& LosDatos(bool conDestino = true) {
    static Datos d(conDestino);
    return d;
}

// The floor: both tables stepped with sqlite3, every value read.
inline int64_t LeerConSqlite(const std::string& archivo, bool enOrden = false) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(archivo.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
    MotorSqlite::RegistrarColacion(db);
    sqlite3_stmt* st = nullptr;
    const std::string sql = std::string("SELECT Codigo, Descripcion, Precio, Alta, Stock FROM BENCH_T") +
                            (enOrden ? " ORDER BY Codigo COLLATE HOLDARA_CI_AS" : "");
    sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr);
    int64_t suma = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
        suma += sqlite3_column_bytes(st, 0) + sqlite3_column_bytes(st, 1);
        suma += static_cast<int64_t>(sqlite3_column_double(st, 2));
        suma += sqlite3_column_bytes(st, 3) + sqlite3_column_int64(st, 4);
        benchmark::DoNotOptimize(sqlite3_column_text(st, 0));
        benchmark::DoNotOptimize(sqlite3_column_text(st, 1));
        benchmark::DoNotOptimize(sqlite3_column_text(st, 3));
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return suma;
}

}  // namespace holdara::banco
