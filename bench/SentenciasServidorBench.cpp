// Statements a PostgreSQL server receives for what the operator does, counted
// by the server itself (its statement log, see tests/core/apoyo/ContadorSentencias.h),
// once for each engine of the layer that serves PostgreSQL (argument motor:
// 0 libpq, the default; 1 psqlODBC through the ODBC engine):
// - starting the program: connecting and the start-up queries of the main
//   window (the start-up, then the window's model loaded), on the demo company
//   DEMO_NORTE copied to the server;
// - opening a list lookup (its form's load), the first time and once more;
// - "&Aplicar" recording a choice.
// Run with the test server up: scripts/servidor-pruebas.sh build/SentenciasServidorBench
// (without it the benchmarks say so and are skipped). Each count is printed as
// a counter ("sentencias"), with the round trips they took ("idas"): the
// libpq engine sends a statement with parameters inside a transaction
// together with its savepoint and release (a pipeline, the three logged
// apart), so those two are no round trip of their own. The time is that of
// the operation, for reference.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "apoyo/ContadorSentencias.h"
#include "apoyo/FormaDeConexion.h"
#include "apoyo/GrupoDemoPrueba.h"
#include "apoyo/ServidorPostgres.h"
#include "db/odbc/CadenaOdbc.h"
#include "lookup/Lib_FrmCons3.h"

using namespace holdara;
using namespace holdara::pruebas;

namespace {

const FormaDeConexion* Postgres(int64_t motor = 0) {
    if (motor == 1) return &FormaPostgresOdbc();
    for (const auto& f : FormasDeConexion())
        if (f.Nombre == "Postgres") return &f;
    return nullptr;
}

std::string Falta() {
    const FormaDeConexion* f = Postgres();
    if (!f) return "no PostgreSQL row";
    if (std::string falta = FormaPostgresOdbc().Falta(); !falta.empty()) return falta;
    if (std::string falta = f->Falta(); !falta.empty()) return falta;
    if (ContadorSentencias::Registro().empty()) return "HOLDARA_PRUEBA_POSTGRESQL_CARPETA not set";
    return {};
}

// The demo group, its company copied to the server once, where every new
// session logs its statements.
GrupoDemoPrueba& Grupo() {
    static GrupoDemoPrueba* g = [] {
        auto* grupo = new GrupoDemoPrueba();
        const std::string cadena = grupo->Cadena(*Postgres());  // copies DEMO_NORTE
        std::string base;
        for (const auto& [k, v] : CadenaOdbc::Analizar(cadena))
            if (k == "Database") base = v;
        EjecutarEnPostgres("postgres", "ALTER DATABASE \"" + base + "\" SET log_statement = 'all'");
        return grupo;
    }();
    return *g;
}

struct Cuenta {
    size_t sentencias = 0, idas = 0;
};

// HOLDARA_BANCO_SENTENCIAS=1 also lists them on standard error.
Cuenta Contadas(const ContadorSentencias& contador, const char* que) {
    const std::vector<std::string> s = contador.Sentencias();
    Cuenta c{s.size(), 0};
    // Only the pipeline sends the engine's savepoint by the extended protocol.
    for (const auto& x : s)
        c.idas += x != "<unnamed>: SAVEPOINT holdara_motor" && x != "<unnamed>: RELEASE SAVEPOINT holdara_motor";
    if (const char* v = std::getenv("HOLDARA_BANCO_SENTENCIAS"); v && *v == '1') {
        std::fprintf(stderr, "--- %s: %zu (%zu round trips)\n", que, c.sentencias, c.idas);
        for (const auto& x : s) std::fprintf(stderr, "  %s\n", x.c_str());
    }
    return c;
}

void Contar(benchmark::State& estado, Cuenta cuenta) {
    estado.counters["sentencias"] = static_cast<double>(cuenta.sentencias);
    estado.counters["idas"] = static_cast<double>(cuenta.idas);
}

void IniciarPrograma(benchmark::State& estado) {
    if (std::string f = Falta(); !f.empty()) return estado.SkipWithError(f.c_str());
    GrupoDemoPrueba& grupo = Grupo();
    Cuenta n;
    for (auto _ : estado) {
        ContadorSentencias contador;
        ProgramaEnGrupo programa(grupo, *Postgres(estado.range(0)));
        estado.PauseTiming();
        n = Contadas(contador, "start");
        estado.ResumeTiming();
    }
    Contar(estado, n);
}
BENCHMARK(IniciarPrograma)->Arg(0)->Arg(1)->ArgName("motor")->Iterations(1)->Unit(benchmark::kMillisecond);

// Argument vez: 1 the first lookup of the session, 2 the same one again.
void AbrirConsulta(benchmark::State& estado) {
    if (std::string f = Falta(); !f.empty()) return estado.SkipWithError(f.c_str());
    ProgramaEnGrupo programa(Grupo(), *Postgres(estado.range(0)));
    Cuenta n;
    for (auto _ : estado) {
        for (int64_t vez = 1; vez <= estado.range(1); ++vez) {
            ContadorSentencias contador;
            Lib_FrmCons3 frm(programa.global);
            frm.sql = "SELECT CODIGO, DESCRIPCION FROM TA_BANCOS ORDER BY CODIGO";
            frm.Form_Load();
            n = Contadas(contador, "lookup");
        }
    }
    Contar(estado, n);
}
BENCHMARK(AbrirConsulta)
    ->ArgsProduct({{0, 1}, {1, 2}})
    ->ArgNames({"motor", "vez"})->Iterations(1)->Unit(benchmark::kMillisecond);

void Aplicar(benchmark::State& estado) {
    if (std::string f = Falta(); !f.empty()) return estado.SkipWithError(f.c_str());
    ProgramaEnGrupo programa(Grupo(), *Postgres(estado.range(0)));
    Cuenta n;
    char eleccion = 'A';
    for (auto _ : estado) {
        ContadorSentencias contador;
        if (!programa.Aplicar(eleccion)) estado.SkipWithError("Aplicar recorded nothing");
        n = Contadas(contador, "Aplicar");
        eleccion = eleccion == 'A' ? 'B' : 'A';
    }
    Contar(estado, n);
}
BENCHMARK(Aplicar)->Arg(0)->Arg(1)->ArgName("motor")->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
