// The list lookup with 100,000 rows of five columns:
// - showing them (the form's load: statement through the database object,
//   columns, every row read into the list as text) against reading the same
//   rows with sqlite3's own API into plain structs;
// - one type-ahead step (the find behind a search box) over all of them;
// - a header click that sorts all of them, in the lookup's default order of
//   texts and (with the Qt front end) in the operator's collation.

#include <benchmark/benchmark.h>

#include "ProgramaBench.h"
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "db/DB_Dll.h"
#include "db/ado/Ado.h"
#include "db/ado/Recordset.h"
#include "db/sqlite/MotorSqlite.h"
#include "lookup/Lib_FrmCons3.h"
#include "startup/Aplicacion.h"
#include "startup/ModGlobal.h"
#include "ui/InterfazGuionada.h"

#ifdef HOLDARA_BANCO_QT
#include "ui/OrdenColacion.h"
#endif

using namespace holdara;

namespace {

constexpr int kFilas = 100000;
const char* kConsulta = "SELECT Descripcion, Codigo, Precio, Alta, Stock FROM MA_ARTICULOS with(nolock)";

// The benchmark database, made once per run.
void Llenar(sqlite3* db) {
    sqlite3_exec(db,
                 "CREATE TABLE MA_ARTICULOS (Codigo VARCHAR(15) COLLATE HOLDARA_CI PRIMARY KEY, "
                 "Descripcion VARCHAR(60), Precio MONEY, Alta DATETIME, Stock INT);",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO MA_ARTICULOS VALUES (?, ?, ?, ?, ?)", -1, &st, nullptr);
    for (int i = 0; i < kFilas; ++i) {
        // Descriptions in no particular order, so that sorting has work to do.
        int k = static_cast<int>((static_cast<long long>(i) * 7919) % kFilas);
        std::string codigo = "ART" + std::to_string(100000 + i);
        std::string descripcion = "Articulo de prueba numero " + std::to_string(k);
        std::string alta = "2024-" + std::to_string(10 + i % 3) + "-" + std::to_string(10 + i % 18) + " 10:30:00";
        sqlite3_bind_text(st, 1, codigo.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 2, descripcion.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_double(st, 3, (i % 10000) / 100.0);
        sqlite3_bind_text(st, 4, alta.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(st, 5, i % 500);
        sqlite3_step(st);
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
}

using Programa = banco::ProgramaBench;

Programa& ElPrograma() {
    static Programa p(Llenar);
    return p;
}

// The form's load: what stands between the statement and a list on screen
// (the view only presents the rows the load read).
void MostrarLista(benchmark::State& estado) {
    Programa& p = ElPrograma();
    for (auto _ : estado) {
        Lib_FrmCons3 frm(*p.global);
        frm.sql = kConsulta;
        frm.Form_Load();
        if (frm.NumFilas() != kFilas) estado.SkipWithError("wrong row count");
        benchmark::DoNotOptimize(frm.Texto(kFilas - 1, 2));
    }
    estado.SetItemsProcessed(estado.iterations() * kFilas);
}
BENCHMARK(MostrarLista)->Unit(benchmark::kMillisecond);

// The database object's part alone: the statement opened and closed, every
// row read into the recordset's values.
void SoloRecordset(benchmark::State& estado) {
    Programa& p = ElPrograma();
    DB_Dll& db = p.global->DB();
    for (auto _ : estado) {
        Recordset rs;
        std::string sql = kConsulta;
        db.AbrirRecordset(sql, rs, nullptr, adOpenForwardOnly, adLockReadOnly, -1, true);
        if (rs.Filas().NumFilas() != kFilas) estado.SkipWithError("wrong row count");
        db.CierraRecordset(rs);
    }
    estado.SetItemsProcessed(estado.iterations() * kFilas);
}
BENCHMARK(SoloRecordset)->Unit(benchmark::kMillisecond);

struct Fila {
    std::string codigo, descripcion, alta;
    double precio;
    int stock;
};

void Sqlite3Directo(benchmark::State& estado) {
    Programa& p = ElPrograma();
    sqlite3* db = nullptr;
    sqlite3_open_v2(p.Archivo().c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    MotorSqlite::RegistrarColacion(db);
    auto texto = [](sqlite3_stmt* st, int c) {
        auto t = reinterpret_cast<const char*>(sqlite3_column_text(st, c));
        return t ? std::string(t, static_cast<size_t>(sqlite3_column_bytes(st, c))) : std::string();
    };
    for (auto _ : estado) {
        std::vector<Fila> filas;
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, "SELECT Descripcion, Codigo, Precio, Alta, Stock FROM MA_ARTICULOS", -1, &st, nullptr);
        while (sqlite3_step(st) == SQLITE_ROW)
            filas.push_back({texto(st, 1), texto(st, 0), texto(st, 3), sqlite3_column_double(st, 2),
                             sqlite3_column_int(st, 4)});
        sqlite3_finalize(st);
        if (filas.size() != kFilas) estado.SkipWithError("wrong row count");
        benchmark::DoNotOptimize(filas.data());
    }
    estado.SetItemsProcessed(estado.iterations() * kFilas);
    sqlite3_close(db);
}
BENCHMARK(Sqlite3Directo)->Unit(benchmark::kMillisecond);

// A loaded list shared by the steps below.
Lib_FrmCons3& ListaCargada() {
    static Lib_FrmCons3* frm = [] {
        auto* f = new Lib_FrmCons3(*ElPrograma().global);
        f->sql = kConsulta;
        f->Form_Load();
        return f;
    }();
    return *frm;
}

// One key typed in the first search box. A text no row begins with makes the
// find walk every row (the worst case); the other is found about half-way.
void PasoDeBusqueda(benchmark::State& estado, std::string texto) {
    Lib_FrmCons3& frm = ListaCargada();
    for (auto _ : estado) {
        frm.CambioCaja(0, texto);
        benchmark::DoNotOptimize(frm.Seleccion());
    }
}
BENCHMARK_CAPTURE(PasoDeBusqueda, ninguna_fila, std::string("articulo de prueba numero X"))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(PasoDeBusqueda, fila_intermedia, std::string("articulo de prueba numero 50000"))
    ->Unit(benchmark::kMillisecond);

// A click on a column's title: the whole list sorted by that column (each
// click flips the order, so every iteration sorts afresh).
void OrdenPorEncabezado(benchmark::State& estado) {
    Lib_FrmCons3& frm = ListaCargada();
    const auto columna = static_cast<size_t>(estado.range(0));
    for (auto _ : estado) {
        frm.ColumnClick(columna);
        benchmark::DoNotOptimize(frm.Texto(0, columna));
    }
    estado.SetItemsProcessed(estado.iterations() * kFilas);
}
BENCHMARK(OrdenPorEncabezado)->Arg(0)->Arg(1)->ArgName("columna")->Unit(benchmark::kMillisecond);

#ifdef HOLDARA_BANCO_QT
// The same click with the order the program gives the lookup: Qt's collation
// of the operator's language (Spanish here).
void OrdenPorEncabezadoColacion(benchmark::State& estado) {
    Lib_FrmCons3& frm = ListaCargada();
    frm.OrdenTexto = OrdenColacion(QLocale(QLocale::Spanish, QLocale::Spain));
    const auto columna = static_cast<size_t>(estado.range(0));
    for (auto _ : estado) {
        frm.ColumnClick(columna);
        benchmark::DoNotOptimize(frm.Texto(0, columna));
    }
    frm.OrdenTexto = nullptr;
    estado.SetItemsProcessed(estado.iterations() * kFilas);
}
BENCHMARK(OrdenPorEncabezadoColacion)->Arg(0)->Arg(1)->ArgName("columna")->Unit(benchmark::kMillisecond);
#endif

}  // namespace
