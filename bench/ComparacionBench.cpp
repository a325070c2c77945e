// Comparing a 1,000,000-row table of two companies on the embedded engine
// (1% of the rows differ: a price in its last digit, rows missing, rows extra)
// against the floor of reading both tables with sqlite3 alone: each opened as
// the engine opens it and stepped to the end, every column of every row read.
// Each repetition measures both, this thread's CPU time; the ratio is printed
// as x_piso (the median of 5 repetitions is the figure to read), and as
// x_piso_orden against sqlite3 stepping both tables in key order. Also the
// rows per second, and the data layer's part alone (BM_LeerAmbasConLaCapa).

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
#include "db/ado/Connection.h"
#include "db/ado/Recordset.h"
#include "db/ado/OpcionesConexion.h"
#include "db/sqlite/MotorSqlite.h"

using namespace holdara;

namespace {

constexpr int kFilas = 1000000;
const char* kTabla =
    "CREATE TABLE `BENCH_T` (`Codigo` VARCHAR(20) COLLATE HOLDARA_CI_AS NOT NULL PRIMARY KEY, `Descripcion` "
    "VARCHAR(60) COLLATE HOLDARA_CI_AS, `Precio` MONEY, `Alta` DATETIME, `Stock` INT)";

double SegundosCpu() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The two companies, made once per run (the table as the layer creates it)
// and removed at exit.
struct Datos {
    std::string carpeta;
    Datos() {
        std::string plantilla = (std::filesystem::temp_directory_path() / "holdara-bench-XXXXXX").string();
        if (!::mkdtemp(plantilla.data())) throw std::runtime_error("mkdtemp");
        carpeta = plantilla + "/";
        Crear("EMPRESA", false);
        Crear("DESTINO", true);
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

Datos& LosDatos() {
    static Datos d;
    return d;
}

// The floor: both tables stepped with sqlite3, every value read.
int64_t LeerConSqlite(const std::string& archivo, bool enOrden = false) {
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

void BM_CompararUnMillonDeFilas(benchmark::State& state) {
    Datos& d = LosDatos();
    OpcionesConexion o;
    o.CarpetaDatos = d.carpeta;
    double tiempoComparar = 0, tiempoPiso = 0, tiempoOrden = 0;
    for (auto _ : state) {
        state.PauseTiming();
        double t0 = SegundosCpu();
        benchmark::DoNotOptimize(LeerConSqlite(d.carpeta + "EMPRESA.db") + LeerConSqlite(d.carpeta + "DESTINO.db"));
        tiempoPiso += SegundosCpu() - t0;
        t0 = SegundosCpu();
        benchmark::DoNotOptimize(LeerConSqlite(d.carpeta + "EMPRESA.db", true) +
                                 LeerConSqlite(d.carpeta + "DESTINO.db", true));
        tiempoOrden += SegundosCpu() - t0;
        state.ResumeTiming();

        t0 = SegundosCpu();
        Connection origen(o), destino(o);
        origen.Open("PROVIDER=SQLOLEDB;Server=(local);Database =EMPRESA;");
        destino.Open("PROVIDER=SQLOLEDB;Server=(local);Database =DESTINO;");
        ComparadorTablas c(origen, destino);
        const ComparacionTabla t = c.Comparar("BENCH_T");
        tiempoComparar += SegundosCpu() - t0;
        if (t.Distintas != 3334 || t.SoloOrigen != 3333 || t.SoloDestino != 3333) {
            state.SkipWithError(("unexpected result: " + std::to_string(t.Distintas) + " " +
                                 std::to_string(t.SoloOrigen) + " " + std::to_string(t.SoloDestino) + " " + t.Motivo)
                                    .c_str());
            return;
        }
    }
    state.counters["x_piso"] = tiempoComparar / tiempoPiso;
    state.counters["x_piso_orden"] = tiempoComparar / tiempoOrden;
    state.counters["piso_s"] = tiempoPiso / static_cast<double>(state.iterations());
    state.counters["filas_s"] =
        benchmark::Counter(2.0 * kFilas * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CompararUnMillonDeFilas)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);

// The part of the comparison that is the data layer's: both tables read in
// key order through Connection.Execute, nothing compared (x_piso against the
// same floor; x_piso_orden against sqlite3 stepping both in key order, through
// the key's index as the layer's statement does).
void BM_LeerAmbasConLaCapa(benchmark::State& state) {
    Datos& d = LosDatos();
    OpcionesConexion o;
    o.CarpetaDatos = d.carpeta;
    double tiempoLeer = 0, tiempoPiso = 0, tiempoOrden = 0;
    for (auto _ : state) {
        state.PauseTiming();
        double t0 = SegundosCpu();
        benchmark::DoNotOptimize(LeerConSqlite(d.carpeta + "EMPRESA.db") + LeerConSqlite(d.carpeta + "DESTINO.db"));
        tiempoPiso += SegundosCpu() - t0;
        t0 = SegundosCpu();
        benchmark::DoNotOptimize(LeerConSqlite(d.carpeta + "EMPRESA.db", true) +
                                 LeerConSqlite(d.carpeta + "DESTINO.db", true));
        tiempoOrden += SegundosCpu() - t0;
        state.ResumeTiming();
        t0 = SegundosCpu();
        for (const char* base : {"EMPRESA", "DESTINO"}) {
            Connection cn(o);
            cn.Open(std::string("PROVIDER=SQLOLEDB;Server=(local);Database =") + base + ";");
            Recordset rs = cn.Execute(
                "SELECT Codigo, Descripcion, Precio, Alta, Stock FROM BENCH_T with(nolock) ORDER BY Codigo");
            benchmark::DoNotOptimize(rs.Filas().NumFilas());
        }
        tiempoLeer += SegundosCpu() - t0;
    }
    state.counters["x_piso"] = tiempoLeer / tiempoPiso;
    state.counters["x_piso_orden"] = tiempoLeer / tiempoOrden;
}
BENCHMARK(BM_LeerAmbasConLaCapa)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);

}  // namespace
