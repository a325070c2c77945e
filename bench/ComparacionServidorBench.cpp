// Comparing the embedded engine's 1,000,000-row table of ComparacionBench with
// the same table of its target on a PostgreSQL server (the same 1% of rows
// differ), against the floor of reading both with their own libraries alone:
// the company's with sqlite3, every column of every row; the target's with
// libpq in single-row mode, every value of every row. The server works in a
// process of its own, so the times are wall-clock times (this thread's CPU
// time is printed too, cpu_*); the ratio is x_piso (the median of 5
// repetitions is the figure to read).
//
// The target's table is read through one cursor in blocks, walking the index
// the layer makes over its text key's order (holdara.clave, the embedded
// collation's order), so the server sorts nothing. What is left above the
// floor is mostly the server's: PostgreSQL still works out the ORDER BY's
// key for every row it returns (about 9 microseconds a row with holdara.clave's
// translate over the collation's maps), which the floor's plain read does not.
// Run with the test server up: scripts/servidor-pruebas.sh build/ComparacionServidorBench
// (without it the benchmark says so and is skipped).

#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <chrono>
#include <string>

#include "DatosComparacion.h"
#include "apoyo/FormaDeConexion.h"
#include "apoyo/ServidorPostgres.h"
#include "comparar/ComparadorTablas.h"
#include "db/ado/Connection.h"
#include "db/ado/OpcionesConexion.h"
#include "db/ado/Recordset.h"
#include "db/odbc/CadenaOdbc.h"
#include "util/Utilidades.h"

using namespace holdara;
using namespace holdara::banco;
using namespace holdara::pruebas;

namespace {

double SegundosReloj() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

const FormaDeConexion* Postgres() {
    for (const auto& f : FormasDeConexion())
        if (f.Nombre == "Postgres") return &f;
    return nullptr;
}

// The target on the server: the table made through the layer, its rows those
// of the embedded target (Datos::Crear), made by the server itself.
struct Servidor {
    std::string cadena;   // the layer's connection string (libpq engine)
    std::string conninfo; // libpq's, for the floor
    explicit Servidor(const std::string& carpeta) {
        pruebas::CrearBaseSqlite(carpeta + "DESTINO.db", "SELECT 1");
        cadena = Postgres()->Cadena(carpeta, "DESTINO");
        OpcionesConexion o;
        o.CarpetaDatos = carpeta;
        Connection cn(o);
        cn.Open(cadena);
        cn.Execute("CREATE TABLE BENCH_T (Codigo varchar(20) NOT NULL PRIMARY KEY, Descripcion varchar(60) NULL, "
                   "Precio money NULL, Alta datetime NULL, Stock int NULL)");
        // Datos::Crear's rows: one in a hundred differs (its price, its
        // absence, or an extra row beside it).
        cn.EjecutarEnMotor(
            "INSERT INTO bench_t (codigo, descripcion, precio, alta, stock) "
            "SELECT 'ART' || lpad(i::text, 7, '0') || s.suf, 'Articulo de prueba numero ' || i, "
            "((i % 100000) * 100 + CASE WHEN s.suf = '' AND i % 100 = 0 AND (i / 100) % 3 = 0 THEN 1 ELSE 0 END) "
            "/ 10000.0, make_timestamp(2024, 1 + i % 12, 1 + i % 28, 10, 30, 0), i % 500 "
            "FROM generate_series(0, " + std::to_string(kFilas - 1) + ") AS i CROSS JOIN (VALUES (''), ('X')) AS s(suf) "
            "WHERE NOT (i % 100 = 0 AND (i / 100) % 3 = 1) AND (s.suf = '' OR (i % 100 = 0 AND (i / 100) % 3 = 2))");
        cn.EjecutarEnMotor("ANALYZE bench_t");
        // libpq's own parameters for the same database and schema.
        std::string esquema;
        for (const auto& [k, v] : CadenaOdbc::Analizar(CadenaOdbcDe(cadena))) {
            auto valor = [&] {
                std::string r = "'";
                for (char c : v) r += (c == '\'' || c == '\\') ? std::string("\\") + c : std::string(1, c);
                return r + "'";
            };
            if (Utilidades::IgualesSinMayusculas(k, "Servername")) conninfo += " host=" + valor();
            else if (Utilidades::IgualesSinMayusculas(k, "Port")) conninfo += " port=" + valor();
            else if (Utilidades::IgualesSinMayusculas(k, "Database")) conninfo += " dbname=" + valor();
            else if (Utilidades::IgualesSinMayusculas(k, "UID")) conninfo += " user=" + valor();
            else if (Utilidades::IgualesSinMayusculas(k, "PWD")) conninfo += " password=" + valor();
        }
        Recordset rs = cn.EjecutarEnMotor("SELECT current_schema()");
        esquema = Utilidades::NuloATexto(rs.Fields(0L).Value());
        conninfo += " options='-c search_path=" + esquema + "'";
    }
};

// The floor's server half: every value of every row, a row at a time.
int64_t LeerConLibpq(const std::string& conninfo) {
    PGconn* c = PQconnectdb(conninfo.c_str());
    if (PQstatus(c) != CONNECTION_OK) {
        PQfinish(c);
        throw std::runtime_error("libpq: cannot connect");
    }
    PQsendQuery(c, "SELECT codigo, descripcion, precio, alta, stock FROM bench_t");
    PQsetSingleRowMode(c);
    int64_t suma = 0;
    while (PGresult* r = PQgetResult(c)) {
        if (PQresultStatus(r) == PGRES_SINGLE_TUPLE)
            for (int k = 0; k < 5; ++k) {
                suma += PQgetlength(r, 0, k);
                benchmark::DoNotOptimize(PQgetvalue(r, 0, k));
            }
        PQclear(r);
    }
    PQfinish(c);
    return suma;
}

void BM_CompararUnMillonDeFilasConPostgres(benchmark::State& state) {
    const FormaDeConexion* f = Postgres();
    if (!f || !f->Falta().empty()) {
        state.SkipWithError((f ? f->Falta() : std::string("no PostgreSQL row")).c_str());
        return;
    }
    Datos& d = LosDatos(false);
    static Servidor servidor(d.carpeta);
    OpcionesConexion o;
    o.CarpetaDatos = d.carpeta;
    double tiempoComparar = 0, tiempoPiso = 0, cpuComparar = 0, cpuPiso = 0;
    for (auto _ : state) {
        state.PauseTiming();
        double t0 = SegundosReloj(), c0 = SegundosCpu();
        benchmark::DoNotOptimize(LeerConSqlite(d.carpeta + "EMPRESA.db") + LeerConLibpq(servidor.conninfo));
        tiempoPiso += SegundosReloj() - t0;
        cpuPiso += SegundosCpu() - c0;
        state.ResumeTiming();

        t0 = SegundosReloj();
        c0 = SegundosCpu();
        Connection origen(o), destino(o);
        origen.Open("PROVIDER=SQLOLEDB;Server=(local);Database =EMPRESA;");
        destino.Open(servidor.cadena);
        // As the command and the window set them: a page may take long.
        origen.CommandTimeout(0);
        destino.CommandTimeout(0);
        ComparadorTablas c(origen, destino);
        const ComparacionTabla t = c.Comparar("BENCH_T");
        tiempoComparar += SegundosReloj() - t0;
        cpuComparar += SegundosCpu() - c0;
        if (const std::string m = Inesperado(t); !m.empty()) {
            state.SkipWithError(m.c_str());
            return;
        }
    }
    state.counters["x_piso"] = tiempoComparar / tiempoPiso;
    state.counters["piso_s"] = tiempoPiso / static_cast<double>(state.iterations());
    state.counters["cpu_x_piso"] = cpuComparar / cpuPiso;
    state.counters["filas_s"] =
        benchmark::Counter(2.0 * kFilas * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
// Repetitions as --benchmark_repetitions asks (each takes minutes: see above).
BENCHMARK(BM_CompararUnMillonDeFilasConPostgres)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace
