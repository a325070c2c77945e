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
#include "DatosComparacion.h"

using namespace holdara;
using namespace holdara::banco;

namespace {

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
        if (const std::string m = Inesperado(t); !m.empty()) {
            state.SkipWithError(m.c_str());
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
