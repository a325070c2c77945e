#pragma once
// How the benchmarks measure a load as an operator meets it: once, in a
// process that has not yet touched the memory the rows need.
//
// - Before each load (outside the timing) the memory that earlier loads freed
//   goes back to the system (malloc_trim), so every load faults its pages in
//   afresh as a new process does; nothing is kept between loads on purpose.
// - Times are this thread's CPU time (user and system, page faults included),
//   which a machine shared with other work disturbs far less than wall time.
// - The ratio to the reference (sqlite3 alone, or another layer) is printed by
//   the benchmark itself as a counter: the reference's median over a few fresh
//   loads, taken in the same repetition.
// - Peak memory is the process's resident high-water mark during one load,
//   above what was resident before it (the mark is reset through
//   /proc/self/clear_refs), against the bytes sqlite3 hands over for the same
//   rows (texts' bytes, 8 for each number).

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sqlite3.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "db/sqlite/MotorSqlite.h"

namespace holdara::banco {

inline double MsCpu() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

inline void MemoriaNueva() { malloc_trim(0); }

// Median CPU milliseconds of `veces` fresh runs of `f`.
template <class F>
double MedianaMs(F&& f, int veces = 5) {
    std::vector<double> ms;
    for (int i = 0; i < veces; ++i) {
        MemoriaNueva();
        double t0 = MsCpu();
        f();
        ms.push_back(MsCpu() - t0);
    }
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
}

// Runs the benchmark's iterations, each `f` from fresh memory; returns the
// mean CPU milliseconds of one.
template <class F>
double Iterar(benchmark::State& estado, F&& f) {
    double total = 0;
    for (auto _ : estado) {
        estado.PauseTiming();
        MemoriaNueva();
        estado.ResumeTiming();
        double t0 = MsCpu();
        f();
        total += MsCpu() - t0;
    }
    return estado.iterations() ? total / static_cast<double>(estado.iterations()) : 0;
}

// The ratio counter: this benchmark's mean against the reference's median.
inline void Razon(benchmark::State& estado, const char* nombre, double ms, double referenciaMs) {
    if (referenciaMs > 0) estado.counters[nombre] = ms / referenciaMs;
}

// A value of /proc/self/status in bytes ("VmRSS", "VmHWM").
inline size_t Estado(const char* clave) {
    std::ifstream f("/proc/self/status");
    std::string linea;
    const size_t largo = std::strlen(clave);
    while (std::getline(f, linea))
        if (linea.compare(0, largo, clave) == 0 && linea.size() > largo && linea[largo] == ':')
            return static_cast<size_t>(std::stoull(linea.substr(largo + 1))) * 1024;
    return 0;
}

// Resident bytes above the start while `cargar` runs and its result is held
// (`cargar` returns what holds the rows; it is dropped after the measure).
template <class F>
size_t PicoResidente(F&& cargar) {
    MemoriaNueva();
    {
        std::ofstream("/proc/self/clear_refs") << "5";
    }
    const size_t antes = Estado("VmRSS");
    {
        auto filas = cargar();
        benchmark::DoNotOptimize(filas);
        const size_t pico = Estado("VmHWM");
        return pico > antes ? pico - antes : 0;
    }
}

// The memory counters of a load of `filas` rows whose raw bytes are `crudos`.
inline void ContarMemoria(benchmark::State& estado, size_t pico, size_t crudos, size_t filas) {
    const double por100k = 100000.0 / static_cast<double>(filas);
    estado.counters["pico_por_100k_filas"] = static_cast<double>(pico) * por100k;
    estado.counters["crudo_por_100k_filas"] = static_cast<double>(crudos) * por100k;
    if (crudos) estado.counters["x_crudo"] = static_cast<double>(pico) / static_cast<double>(crudos);
}

// The memory benchmark of a load: `cargar` returns what holds the rows of
// `sql` on the file `archivo`, `filas` of them.
template <class F>
void MedirMemoria(benchmark::State& estado, const std::string& archivo, const char* sql, size_t filas, F&& cargar);

// The bytes sqlite3 hands over for the rows of `sql`: each text's or blob's
// bytes, 8 for each number, nothing for a null.
inline size_t BytesCrudos(const std::string& archivo, const char* sql) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(archivo.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    MotorSqlite::RegistrarColacion(db);
    sqlite3_stmt* st = nullptr;
    size_t total = 0;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK) {
        const int n = sqlite3_column_count(st);
        while (sqlite3_step(st) == SQLITE_ROW)
            for (int c = 0; c < n; ++c) {
                const int tipo = sqlite3_column_type(st, c);
                if (tipo == SQLITE_INTEGER || tipo == SQLITE_FLOAT) total += 8;
                else if (tipo != SQLITE_NULL) total += static_cast<size_t>(sqlite3_column_bytes(st, c));
            }
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return total;
}

template <class F>
void MedirMemoria(benchmark::State& estado, const std::string& archivo, const char* sql, size_t filas, F&& cargar) {
    const size_t crudos = BytesCrudos(archivo, sql);
    size_t pico = 0;
    for (auto _ : estado) pico = PicoResidente(cargar);
    ContarMemoria(estado, pico, crudos, filas);
}

}  // namespace holdara::banco
