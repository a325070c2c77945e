// The tree lookup with 50,000 hierarchical codes (25 top codes, 20 under
// each, 99 under each of those):
// - building the tree (the form's load: statement through the database
//   object, one node per row under the longest existing key prefix, the
//   children index) against the floor of the same rows (sqlite3 opened as the
//   engine opens it, into one compact store), each load from fresh memory
//   (see MedidaBench.h), the ratio printed as x_piso;
// - one type-ahead step over every node;
// - ticking the root of the whole tree expanded on screen, which passes the
//   tick down to every node (with the Qt front end: through the window's
//   model and tree view, as a click on the root's box does; with and without
//   a screen reader listening to the window's changes).

#include <benchmark/benchmark.h>

#include "MedidaBench.h"
#include "ProgramaBench.h"
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "db/DB_Dll.h"
#include "db/ado/Ado.h"
#include "db/sqlite/MotorSqlite.h"
#include "lookup/Lib_FrmCons3Tree.h"
#include "startup/Aplicacion.h"
#include "startup/ModGlobal.h"
#include "ui/InterfazGuionada.h"

#ifdef HOLDARA_BANCO_QT
#include <QAccessible>
#include <QApplication>
#include <QTreeView>

#include "lookup/FrmCons3Tree.h"
#endif

using namespace holdara;
using namespace holdara::banco;

namespace {

constexpr int kArriba = 25, kMedio = 20, kHojas = 99;
constexpr size_t kFilas = kArriba + kArriba * kMedio + kArriba * kMedio * kHojas;  // 50,025
const char* kConsulta = "SELECT Codigo, Descripcion FROM TA_CENTROS with(nolock) ORDER BY Codigo";

// The benchmark database, made once per run.
void Llenar(sqlite3* db) {
    // The key declared as the company schema declares keys, so that its index
    // hands the rows in the order the statement asks for.
    sqlite3_exec(db,
                 "CREATE TABLE TA_CENTROS (Codigo VARCHAR(10) COLLATE HOLDARA_CI_AS PRIMARY KEY, "
                 "Descripcion VARCHAR(60));",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO TA_CENTROS VALUES (?, ?)", -1, &st, nullptr);
    auto agregar = [&](const std::string& codigo) {
        std::string descripcion = "Centro de costo " + codigo;
        sqlite3_bind_text(st, 1, codigo.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 2, descripcion.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_step(st);
        sqlite3_reset(st);
    };
    char buf[16];
    for (int a = 1; a <= kArriba; ++a) {
        std::snprintf(buf, sizeof buf, "%02d", a);
        std::string ca = buf;
        agregar(ca);
        for (int m = 1; m <= kMedio; ++m) {
            std::snprintf(buf, sizeof buf, "%02d", m);
            std::string cm = ca + buf;
            agregar(cm);
            for (int h = 1; h <= kHojas; ++h) {
                std::snprintf(buf, sizeof buf, "%03d", h);
                agregar(cm + buf);
            }
        }
    }
    sqlite3_finalize(st);
    // The same rows in a file made before keys were declared that way: its
    // index orders otherwise, so the statement sorts the rows itself.
    sqlite3_exec(db,
                 "CREATE TABLE TA_CENTROS_ANTIGUA (Codigo VARCHAR(10) COLLATE HOLDARA_CI PRIMARY KEY, "
                 "Descripcion VARCHAR(60)); INSERT INTO TA_CENTROS_ANTIGUA SELECT * FROM TA_CENTROS;",
                 nullptr, nullptr, nullptr);
}

using Programa = banco::ProgramaBench;

Programa& ElPrograma() {
    static Programa p(Llenar);
    return p;
}

const char* kConsultaSqlite = "SELECT Codigo, Descripcion FROM TA_CENTROS ORDER BY Codigo";

AlmacenCompacto LeerPiso() {
    static sqlite3* db = AbrirComoMotor(ElPrograma().Archivo());
    return LeerCompacto(db, kConsultaSqlite);
}

// The form's load: what stands between the statement and a tree on screen
// (the view only presents the nodes the load built).
// Argument antigua=1: the file of the older key declaration.
void ArmarArbol(benchmark::State& estado) {
    Programa& p = ElPrograma();
    const char* sql = estado.range(0) ? "SELECT Codigo, Descripcion FROM TA_CENTROS_ANTIGUA with(nolock) ORDER BY Codigo"
                                      : kConsulta;
    const double piso = MedianaMs([] { benchmark::DoNotOptimize(LeerPiso()); });
    const double ms = Iterar(estado, [&] {
        Lib_FrmCons3Tree frm(*p.global);
        frm.sql = sql;
        frm.Form_Load();
        if (frm.NumNodos() != kFilas + 1) estado.SkipWithError("wrong node count");
        if (frm.NumHijos(Lib_FrmCons3Tree::Raiz) != kArriba) estado.SkipWithError("wrong tree");
        benchmark::DoNotOptimize(frm.Texto(kFilas));
    });
    Razon(estado, "x_piso", ms, piso);
    estado.SetItemsProcessed(static_cast<int64_t>(estado.iterations() * kFilas));
}
BENCHMARK(ArmarArbol)->Arg(0)->Arg(1)->ArgName("antigua")->Unit(benchmark::kMillisecond);

void PisoSqlite3(benchmark::State& estado) {
    Iterar(estado, [&] {
        AlmacenCompacto a = LeerPiso();
        if (a.NumFilas() != kFilas) estado.SkipWithError("wrong row count");
        benchmark::DoNotOptimize(a.celdas.Datos());
    });
    estado.SetItemsProcessed(static_cast<int64_t>(estado.iterations() * kFilas));
}
BENCHMARK(PisoSqlite3)->Unit(benchmark::kMillisecond);

// One key typed in the search box; a text no node begins with walks them all.
void PasoDeBusqueda(benchmark::State& estado) {
    static Lib_FrmCons3Tree* frm = [] {
        auto* f = new Lib_FrmCons3Tree(*ElPrograma().global);
        f->sql = kConsulta;
        f->Form_Load();
        return f;
    }();
    for (auto _ : estado) {
        frm->CambioCaja("centro de costo X");
        benchmark::DoNotOptimize(frm->Seleccion());
    }
}
BENCHMARK(PasoDeBusqueda)->Unit(benchmark::kMillisecond);

#ifdef HOLDARA_BANCO_QT
QApplication& AplicacionQt() {
    static int argc = 1;
    static char nombre[] = "ArbolBench";
    static char* argv[] = {nombre, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Never destroyed: at exit Qt's own globals may already be gone.
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}
#endif

// A tick on the root: every node below it takes the tick. Each iteration
// loads a fresh tree (not timed), shows it with every node expanded, and
// times the tick and the repaint it asks for. Argument lector=1: a screen
// reader is listening (Qt's accessibility is on), as its users meet it.
void MarcarRaiz(benchmark::State& estado) {
    Programa& p = ElPrograma();
    int64_t avisos = 0;
#ifdef HOLDARA_BANCO_QT
    AplicacionQt();
    QAccessible::setActive(estado.range(0) != 0);
#endif
    for (auto _ : estado) {
        estado.PauseTiming();
        Lib_FrmCons3Tree frm(*p.global);
        frm.sql = kConsulta;
        frm.CheckBoxes = true;
        frm.Form_Load();
#ifdef HOLDARA_BANCO_QT
        auto ventana = std::make_unique<FrmCons3Tree>(frm);
        ventana->show();
        ventana->TreeView1->expandAll();
        QApplication::processEvents();
        QObject::connect(ventana->Modelo, &QAbstractItemModel::dataChanged, [&] { ++avisos; });
        const QModelIndex raiz = ventana->Modelo->index(0, 0);
        estado.ResumeTiming();
        ventana->Modelo->setData(raiz, Qt::Checked, Qt::CheckStateRole);
        QApplication::processEvents();
        estado.PauseTiming();
        ventana.reset();
#else
        frm.Vista.MarcasCambiadas = [&](Lib_FrmCons3Tree::Nodo, size_t, size_t) { ++avisos; };
        estado.ResumeTiming();
        frm.Marcar(Lib_FrmCons3Tree::Raiz, true);
        estado.PauseTiming();
#endif
        if (!frm.Marcado(static_cast<Lib_FrmCons3Tree::Nodo>(kFilas))) estado.SkipWithError("tick not passed down");
        estado.ResumeTiming();
    }
    estado.SetItemsProcessed(static_cast<int64_t>(estado.iterations() * (kFilas + 1)));
    // Change notices the view received per tick.
    estado.counters["avisos"] = benchmark::Counter(static_cast<double>(avisos) / static_cast<double>(estado.iterations()));
#ifdef HOLDARA_BANCO_QT
    QAccessible::setActive(false);
#endif
}
BENCHMARK(MarcarRaiz)->Arg(0)->Arg(1)->ArgName("lector")->Unit(benchmark::kMillisecond);

}  // namespace
