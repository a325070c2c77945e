// Statements a PostgreSQL server receives for what the operator does, counted
// by the server itself (its statement log, see tests/core/apoyo/ContadorSentencias.h),
// whichever engine of the layer serves PostgreSQL:
// - starting the program: connecting and the start-up queries of the main
//   window (the start-up, then the window's model loaded), on the demo company
//   DEMO_NORTE copied to the server;
// - opening a list lookup (its form's load), the first time and once more;
// - "&Aplicar" recording a choice.
// Run with the test server up: scripts/servidor-pruebas.sh build/SentenciasServidorBench
// (without it the benchmarks say so and are skipped). Each count is printed as
// a counter ("sentencias"); the time is that of the operation, for reference.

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

const FormaDeConexion* Postgres() {
    for (const auto& f : FormasDeConexion())
        if (f.Nombre == "Postgres") return &f;
    return nullptr;
}

std::string Falta() {
    const FormaDeConexion* f = Postgres();
    if (!f) return "no PostgreSQL row";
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

// HOLDARA_BANCO_SENTENCIAS=1 also lists them on standard error.
size_t Contadas(const ContadorSentencias& contador, const char* que) {
    const std::vector<std::string> s = contador.Sentencias();
    if (const char* v = std::getenv("HOLDARA_BANCO_SENTENCIAS"); v && *v == '1') {
        std::fprintf(stderr, "--- %s: %zu\n", que, s.size());
        for (const auto& x : s) std::fprintf(stderr, "  %s\n", x.c_str());
    }
    return s.size();
}

void Contar(benchmark::State& estado, size_t sentencias) {
    estado.counters["sentencias"] = static_cast<double>(sentencias);
}

void IniciarPrograma(benchmark::State& estado) {
    if (std::string f = Falta(); !f.empty()) return estado.SkipWithError(f.c_str());
    GrupoDemoPrueba& grupo = Grupo();
    size_t n = 0;
    for (auto _ : estado) {
        ContadorSentencias contador;
        ProgramaEnGrupo programa(grupo, *Postgres());
        estado.PauseTiming();
        n = Contadas(contador, "start");
        estado.ResumeTiming();
    }
    Contar(estado, n);
}
BENCHMARK(IniciarPrograma)->Iterations(1)->Unit(benchmark::kMillisecond);

// Argument vez: 1 the first lookup of the session, 2 the same one again.
void AbrirConsulta(benchmark::State& estado) {
    if (std::string f = Falta(); !f.empty()) return estado.SkipWithError(f.c_str());
    ProgramaEnGrupo programa(Grupo(), *Postgres());
    size_t n = 0;
    for (auto _ : estado) {
        for (int64_t vez = 1; vez <= estado.range(0); ++vez) {
            ContadorSentencias contador;
            Lib_FrmCons3 frm(programa.global);
            frm.sql = "SELECT CODIGO, DESCRIPCION FROM TA_BANCOS ORDER BY CODIGO";
            frm.Form_Load();
            n = Contadas(contador, "lookup");
        }
    }
    Contar(estado, n);
}
BENCHMARK(AbrirConsulta)->Arg(1)->Arg(2)->ArgName("vez")->Iterations(1)->Unit(benchmark::kMillisecond);

void Aplicar(benchmark::State& estado) {
    if (std::string f = Falta(); !f.empty()) return estado.SkipWithError(f.c_str());
    ProgramaEnGrupo programa(Grupo(), *Postgres());
    size_t n = 0;
    char eleccion = 'A';
    for (auto _ : estado) {
        ContadorSentencias contador;
        if (!programa.Aplicar(eleccion)) estado.SkipWithError("Aplicar recorded nothing");
        n = Contadas(contador, "Aplicar");
        eleccion = eleccion == 'A' ? 'B' : 'A';
    }
    Contar(estado, n);
}
BENCHMARK(Aplicar)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
