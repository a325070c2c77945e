#pragma once
// How the benchmarks measure a load as an operator meets it: once, in a
// process that has not yet touched the memory the rows need.
//
// - Before each load (outside the timing) the memory that earlier loads freed
//   goes back to the system (malloc_trim), so every load faults its pages in
//   afresh as a new process does; nothing is kept between loads on purpose.
// - Times are this thread's CPU time (user and system, page faults included),
//   which a machine shared with other work disturbs far less than wall time.
// - The ratio to the floor is printed by the benchmark itself as a counter
//   (x_piso): the floor's median over a few fresh loads, taken in the same
//   repetition. The floor is the engine's own API doing the least work that
//   gives the same rows: sqlite3 opened as the embedded engine opens it (no
//   mutex) copying every row into one compact typed store (a kind byte and an
//   8-byte cell per value, texts in one arena, each mapped from the start);
//   for ODBC, raw block fetches of 256 rows into bound columns, copied into
//   the same store.
// - Peak memory is the process's resident high-water mark during one load,
//   above what was resident before it (the mark is reset through
//   /proc/self/clear_refs), against the bytes sqlite3 hands over for the same
//   rows (texts' bytes, 8 for each number).

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sqlite3.h>
#include <sys/mman.h>
#include <time.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "db/sqlite/MotorSqlite.h"

namespace holdara::banco {

// A block of plain values mapped from its first byte and grown in place
// (mremap), so that nothing is ever copied while it grows.
template <class T>
class RegionMapeada {
public:
    RegionMapeada() = default;
    RegionMapeada(RegionMapeada&& o) noexcept : p_(o.p_), n_(o.n_), cap_(o.cap_) { o.p_ = nullptr, o.n_ = o.cap_ = 0; }
    RegionMapeada& operator=(RegionMapeada&&) = delete;
    ~RegionMapeada() {
        if (p_) munmap(p_, cap_ * sizeof(T));
    }
    T* Agregar(size_t k) {
        if (n_ + k > cap_) Crecer(n_ + k);
        T* r = p_ + n_;
        n_ += k;
        return r;
    }
    size_t Tamano() const { return n_; }
    const T* Datos() const { return p_; }

private:
    void Crecer(size_t minimo) {
        size_t bytes = std::max<size_t>(cap_ * sizeof(T) * 2, size_t{4} << 20);  // address space only
        while (bytes < minimo * sizeof(T)) bytes *= 2;
        void* q = p_ ? mremap(p_, cap_ * sizeof(T), bytes, MREMAP_MAYMOVE)
                     : mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (q == MAP_FAILED) throw std::bad_alloc();
        p_ = static_cast<T*>(q);
        cap_ = bytes / sizeof(T);
    }
    T* p_ = nullptr;
    size_t n_ = 0, cap_ = 0;
};

// The floor's store: a kind byte (sqlite3's type code) and an 8-byte cell per
// value (the number, or a text's place and length in the arena).
struct AlmacenCompacto {
    RegionMapeada<uint8_t> clases;
    RegionMapeada<uint64_t> celdas;
    RegionMapeada<char> textos;
    size_t columnas = 0;
    size_t NumFilas() const { return columnas ? clases.Tamano() / columnas : 0; }
    void Numero(uint8_t clase, uint64_t bits) {
        *clases.Agregar(1) = clase;
        *celdas.Agregar(1) = bits;
    }
    void Texto(std::string_view t) {
        const uint64_t inicio = textos.Tamano();
        if (!t.empty()) std::memcpy(textos.Agregar(t.size()), t.data(), t.size());
        Numero(SQLITE_TEXT, (inicio << 24) | t.size());
    }
};

// sqlite3 on `archivo` as the embedded engine opens it.
inline sqlite3* AbrirComoMotor(const std::string& archivo) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(archivo.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    MotorSqlite::RegistrarColacion(db);
    return db;
}

// The floor of a load on the embedded engine: every row of `sql` into one
// compact store.
inline AlmacenCompacto LeerCompacto(sqlite3* db, const char* sql) {
    AlmacenCompacto a;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) return a;
    const int n = sqlite3_column_count(st);
    a.columnas = static_cast<size_t>(n);
    while (sqlite3_step(st) == SQLITE_ROW)
        for (int c = 0; c < n; ++c) switch (sqlite3_column_type(st, c)) {
            case SQLITE_INTEGER: a.Numero(SQLITE_INTEGER, static_cast<uint64_t>(sqlite3_column_int64(st, c))); break;
            case SQLITE_FLOAT: {
                const double d = sqlite3_column_double(st, c);
                uint64_t b;
                std::memcpy(&b, &d, sizeof b);
                a.Numero(SQLITE_FLOAT, b);
                break;
            }
            case SQLITE_NULL: a.Numero(SQLITE_NULL, 0); break;
            default: {
                const auto* t = static_cast<const char*>(sqlite3_column_blob(st, c));
                a.Texto(std::string_view(t ? t : "", static_cast<size_t>(sqlite3_column_bytes(st, c))));
            }
        }
    sqlite3_finalize(st);
    return a;
}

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
    sqlite3* db = AbrirComoMotor(archivo);
    LeerCompacto(db, sql);  // the file's pages cached, as for the layer's load
    const size_t piso = PicoResidente([&] { return LeerCompacto(db, sql); });
    sqlite3_close(db);
    size_t pico = 0;
    for (auto _ : estado) pico = PicoResidente(cargar);
    ContarMemoria(estado, pico, crudos, filas);
    estado.counters["piso_por_100k_filas"] = static_cast<double>(piso) * 100000.0 / static_cast<double>(filas);
    if (piso) estado.counters["x_piso"] = static_cast<double>(pico) / static_cast<double>(piso);
}

}  // namespace holdara::banco
