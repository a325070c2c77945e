// The list lookup with 100,000 and with 1,000,000 rows of five columns:
// - showing them (the form's load: statement through the database object,
//   columns, the list ready to present) against the floor of the same rows
//   (sqlite3 opened as the engine opens it, into one compact store), each
//   load from fresh memory (see MedidaBench.h), the ratio printed as x_piso;
// - the peak memory of one load per 100,000 rows against the raw rows' bytes
//   and the floor's peak (x_piso);
// - one type-ahead step (the find behind a search box) over all of them;
// - a header click that sorts all of them, in the lookup's default order of
//   texts and (with the Qt front end) in the operator's collation.

#include <benchmark/benchmark.h>

#include "MedidaBench.h"
#include "ProgramaBench.h"
#include <sqlite3.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "db/DB_Dll.h"
#include "db/ado/Ado.h"
#include "db/ado/Recordset.h"
#include "db/sqlite/MotorSqlite.h"
#include "lookup/Lib_FrmCons3.h"
#include "startup/Aplicacion.h"
#include "startup/ModGlobal.h"

#ifdef HOLDARA_BANCO_QT
#include "ui/OrdenColacion.h"
#endif

using namespace holdara;
using namespace holdara::banco;

namespace {

constexpr int64_t kCienMil = 100000, kMillon = 1000000;

const char* kConsulta = "SELECT Descripcion, Codigo, Precio, Alta, Stock FROM MA_ARTICULOS with(nolock)";
const char* kConsultaSqlite = "SELECT Descripcion, Codigo, Precio, Alta, Stock FROM MA_ARTICULOS";

// A benchmark database of `filas` rows, made once per run when a benchmark
// first needs it.
void Llenar(sqlite3* db, int64_t filas) {
    {
        sqlite3_exec(db,
                     "CREATE TABLE MA_ARTICULOS (Codigo VARCHAR(15) COLLATE HOLDARA_CI_AS PRIMARY KEY, "
                     "Descripcion VARCHAR(60), Precio MONEY, Alta DATETIME, Stock INT);",
                     nullptr, nullptr, nullptr);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, "INSERT INTO MA_ARTICULOS VALUES (?, ?, ?, ?, ?)", -1, &st, nullptr);
        for (int64_t i = 0; i < filas; ++i) {
            // Descriptions in no particular order, so that sorting has work to do.
            int64_t k = (i * 7919) % filas;
            std::string codigo = "ART" + std::to_string(1000000 + i);
            std::string descripcion = "Articulo de prueba numero " + std::to_string(k);
            std::string alta = "2024-" + std::to_string(10 + i % 3) + "-" + std::to_string(10 + i % 18) + " 10:30:00";
            sqlite3_bind_text(st, 1, codigo.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(st, 2, descripcion.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_double(st, 3, static_cast<double>(i % 10000) / 100.0);
            sqlite3_bind_text(st, 4, alta.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_int(st, 5, static_cast<int>(i % 500));
            sqlite3_step(st);
            sqlite3_reset(st);
        }
        sqlite3_finalize(st);
    }
}

using Programa = banco::ProgramaBench;

Programa& ElPrograma(int64_t filas) {
    static std::map<int64_t, std::unique_ptr<Programa>> programas;
    auto& p = programas[filas];
    if (!p) p = std::make_unique<Programa>([filas](sqlite3* db) { Llenar(db, filas); });
    return *p;
}

AlmacenCompacto LeerPiso(int64_t filas) {
    static std::map<int64_t, sqlite3*> conexiones;
    sqlite3*& db = conexiones[filas];
    if (!db) db = AbrirComoMotor(ElPrograma(filas).Archivo());
    return LeerCompacto(db, kConsultaSqlite);
}

// The form's load: what stands between the statement and a list on screen
// (the view only presents the rows the load read).
std::unique_ptr<Lib_FrmCons3> Cargar(int64_t filas) {
    auto frm = std::make_unique<Lib_FrmCons3>(*ElPrograma(filas).global);
    frm->sql = kConsulta;
    frm->Form_Load();
    return frm;
}

void PisoSqlite3(benchmark::State& estado) {
    const int64_t filas = estado.range(0);
    Iterar(estado, [&] {
        AlmacenCompacto a = LeerPiso(filas);
        if (static_cast<int64_t>(a.NumFilas()) != filas) estado.SkipWithError("wrong row count");
        benchmark::DoNotOptimize(a.celdas.Datos());
    });
    estado.SetItemsProcessed(estado.iterations() * filas);
}
BENCHMARK(PisoSqlite3)->Arg(kCienMil)->Arg(kMillon)->ArgName("filas")->Unit(benchmark::kMillisecond);

void MostrarLista(benchmark::State& estado) {
    const int64_t filas = estado.range(0);
    const double piso = MedianaMs([&] { benchmark::DoNotOptimize(LeerPiso(filas)); }, filas == kMillon ? 3 : 5);
    const double ms = Iterar(estado, [&] {
        auto frm = Cargar(filas);
        if (static_cast<int64_t>(frm->NumFilas()) != filas) estado.SkipWithError("wrong row count");
        benchmark::DoNotOptimize(frm->Texto(static_cast<size_t>(filas - 1), 2));
    });
    Razon(estado, "x_piso", ms, piso);
    estado.SetItemsProcessed(estado.iterations() * filas);
}
BENCHMARK(MostrarLista)->Arg(kCienMil)->Arg(kMillon)->ArgName("filas")->Unit(benchmark::kMillisecond);

// The database object's part alone: the statement opened and closed, every
// row read into the recordset's values.
void SoloRecordset(benchmark::State& estado) {
    DB_Dll& db = ElPrograma(kCienMil).global->DB();
    Iterar(estado, [&] {
        Recordset rs;
        std::string sql = kConsulta;
        db.AbrirRecordset(sql, rs, nullptr, adOpenForwardOnly, adLockReadOnly, -1, true);
        if (static_cast<int64_t>(rs.Filas().NumFilas()) != kCienMil) estado.SkipWithError("wrong row count");
        db.CierraRecordset(rs);
    });
    estado.SetItemsProcessed(estado.iterations() * kCienMil);
}
BENCHMARK(SoloRecordset)->Unit(benchmark::kMillisecond);

// Peak memory of one load of the list, against the raw rows' bytes.
void MemoriaLista(benchmark::State& estado) {
    const int64_t filas = estado.range(0);
    MedirMemoria(estado, ElPrograma(filas).Archivo(), kConsultaSqlite, static_cast<size_t>(filas),
                 [&] { return Cargar(filas); });
}
BENCHMARK(MemoriaLista)->Arg(kCienMil)->Arg(kMillon)->ArgName("filas")->Iterations(1);

void MemoriaPisoSqlite3(benchmark::State& estado) {
    const int64_t filas = estado.range(0);
    MedirMemoria(estado, ElPrograma(filas).Archivo(), kConsultaSqlite, static_cast<size_t>(filas),
                 [&] { return LeerPiso(filas); });
}
BENCHMARK(MemoriaPisoSqlite3)->Arg(kCienMil)->Arg(kMillon)->ArgName("filas")->Iterations(1);

// A loaded list of each size, shared by the steps below.
Lib_FrmCons3& ListaCargada(int64_t filas) {
    static std::map<int64_t, std::unique_ptr<Lib_FrmCons3>> listas;
    auto& l = listas[filas];
    if (!l) l = Cargar(filas);
    return *l;
}

// One key typed in the first search box. A text no row begins with makes the
// find walk every row (the worst case); the other is found about half-way.
void PasoDeBusqueda(benchmark::State& estado, std::string texto) {
    Lib_FrmCons3& frm = ListaCargada(estado.range(0));
    for (auto _ : estado) {
        frm.CambioCaja(0, texto);
        benchmark::DoNotOptimize(frm.Seleccion());
    }
}
BENCHMARK_CAPTURE(PasoDeBusqueda, ninguna_fila, std::string("articulo de prueba numero X"))
    ->Arg(kCienMil)->Arg(kMillon)->ArgName("filas")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(PasoDeBusqueda, fila_intermedia, std::string("articulo de prueba numero 50000"))
    ->Arg(kCienMil)->Arg(kMillon)->ArgName("filas")->Unit(benchmark::kMillisecond);

// A click on a column's title: the whole list sorted by that column (each
// click flips the order, so every iteration sorts afresh).
void OrdenPorEncabezado(benchmark::State& estado) {
    const auto columna = static_cast<size_t>(estado.range(0));
    const int64_t filas = estado.range(1);
    Lib_FrmCons3& frm = ListaCargada(filas);
    for (auto _ : estado) {
        frm.ColumnClick(columna);
        benchmark::DoNotOptimize(frm.Texto(0, columna));
    }
    estado.SetItemsProcessed(estado.iterations() * filas);
}
BENCHMARK(OrdenPorEncabezado)
    ->Args({0, kCienMil})->Args({1, kCienMil})->Args({0, kMillon})->Args({1, kMillon})
    ->ArgNames({"columna", "filas"})->Unit(benchmark::kMillisecond);

#ifdef HOLDARA_BANCO_QT
// The same click with the order the program gives the lookup: Qt's collation
// of the operator's language (Spanish here).
void OrdenPorEncabezadoColacion(benchmark::State& estado) {
    const auto columna = static_cast<size_t>(estado.range(0));
    const int64_t filas = estado.range(1);
    Lib_FrmCons3& frm = ListaCargada(filas);
    frm.OrdenTexto = OrdenColacion(QLocale(QLocale::Spanish, QLocale::Spain));
    for (auto _ : estado) {
        frm.ColumnClick(columna);
        benchmark::DoNotOptimize(frm.Texto(0, columna));
    }
    frm.OrdenTexto = nullptr;
    estado.SetItemsProcessed(estado.iterations() * filas);
}
BENCHMARK(OrdenPorEncabezadoColacion)
    ->Args({0, kCienMil})->Args({1, kCienMil})->Args({0, kMillon})->Args({1, kMillon})
    ->ArgNames({"columna", "filas"})->Unit(benchmark::kMillisecond);
#endif

}  // namespace
