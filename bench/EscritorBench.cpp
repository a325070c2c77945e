// How long reading and writing a statement takes as it grows: the time per
// byte of the statement (ns_por_byte) should stay flat from 1 KB to 64 KB
// on each writer. Two shapes: a chain of one operator (depth, where a writer
// that names an operand twice grows exponentially; past the depth limit the
// statement is refused, which must be as quick) and a select list of CASE
// columns (width). The floor is reading the statement alone, which the
// writer cannot avoid (x_lectura: reading and writing against reading).

#include <benchmark/benchmark.h>
#include <time.h>

#include <functional>
#include <string>
#include <vector>

#include "db/postgres/EscritorPostgres.h"
#include "db/sqlite/EscritorSqlite.h"
#include "db/tsql/Analizador.h"
#include "db/tsql/ErrorTsql.h"

using namespace holdara;

namespace {

double NanosegundosCpu() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e9 + static_cast<double>(t.tv_nsec);
}

// A statement of about `bytes` bytes of the shape asked for.
std::string Sentencia(int forma, size_t bytes) {
    std::string s;
    if (forma == 0) {
        s = "SELECT 7";
        while (s.size() < bytes) s += " | 3";
    } else {
        s = "SELECT 1 AS c0";
        for (int i = 1; s.size() < bytes; ++i)
            s += ", CASE WHEN " + std::to_string(i) + " % 3 = 1 THEN UPPER('x" + std::to_string(i) +
                 "') ELSE LTRIM(' y') END AS c" + std::to_string(i);
    }
    return s;
}

using Escritor = std::function<std::vector<std::string>(const tsql::Sentencia&)>;

const Escritor& EscritorDe(int dialecto) {
    static const Escritor sqlite = [](const tsql::Sentencia& s) { return EscritorSqlite::Escribir(s, ContextoSqlite{}); };
    static const Escritor postgres = [](const tsql::Sentencia& s) {
        return EscritorPostgres::Escribir(s, ContextoSqlite{});
    };
    return dialecto == 0 ? sqlite : postgres;
}

// Arguments: dialect (0 SQLite, 1 PostgreSQL), shape (0 chain, 1 wide), bytes.
void BM_LeerYEscribir(benchmark::State& state) {
    const Escritor& escribir = EscritorDe(static_cast<int>(state.range(0)));
    const std::string texto = Sentencia(static_cast<int>(state.range(1)), static_cast<size_t>(state.range(2)));
    double total = 0, lectura = 0;
    size_t escrito = 0;
    bool rechazada = false;
    for (auto _ : state) {
        const double t0 = NanosegundosCpu();
        double t1 = 0;
        try {
            tsql::Lote l = tsql::Analizador::Analizar(texto);
            t1 = NanosegundosCpu();
            escrito = 0;
            for (const auto& sql : escribir(*l.Sentencias[0])) escrito += sql.size();
        } catch (const tsql::ErrorTsql&) {
            // Refused by the reader (too deep: 191) or by the writer.
            if (t1 == 0) t1 = NanosegundosCpu();
            rechazada = true;
        }
        const double t2 = NanosegundosCpu();
        lectura += t1 - t0;
        total += t2 - t0;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["bytes"] = static_cast<double>(texto.size());
    state.counters["ns_por_byte"] = total / n / static_cast<double>(texto.size());
    state.counters["x_lectura"] = lectura > 0 ? total / lectura : 0;
    state.counters["escrito_por_byte"] = static_cast<double>(escrito) / static_cast<double>(texto.size());
    state.counters["rechazada"] = rechazada ? 1 : 0;
}

void Tamanos(benchmark::internal::Benchmark* b) {
    for (int dialecto : {0, 1})
        for (int forma : {0, 1})
            for (int64_t bytes : {1024, 4096, 16384, 65536}) b->Args({dialecto, forma, bytes});
}

}  // namespace

BENCHMARK(BM_LeerYEscribir)->Apply(Tamanos)->ArgNames({"dialecto", "forma", "bytes"})->Unit(benchmark::kMicrosecond);
