// The group map of 50 companies on the embedded engine, as holdara
// --mapa-grupo makes it: BASES.TXT read and its passwords deciphered, every
// company opened on a connection of its own, its catalogue and GRP_ keys
// read, the links analysed, laid out and written as SVG. Each iteration is a
// fresh load (nothing is kept between them). Measured with the reading spread
// over 8 threads (the program's setting) and over 1 (one company after
// another); "objetivo" is the time of one map against the 2 seconds allowed.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include "MedidaBench.h"
#include "access/ConexionEmpresa.h"
#include "access/CreadorEmpresa.h"
#include "mapa/DisposicionMapa.h"
#include "mapa/EscritorSvgMapa.h"
#include "mapa/LectorMapaGrupo.h"
#include "startup/AlmacenConfiguracion.h"
#include "startup/Aplicacion.h"
#include "startup/ModGlobal.h"
#include "ui/InterfazGuionada.h"

using namespace holdara;

namespace {

constexpr int kEmpresas = 50;

// A program folder with the group: every branch keeps the head office up to
// date with a few tables; every tenth also chose one the head office lacks.
struct Grupo {
    std::string carpeta;
    InterfazGuionada ui;
    std::unique_ptr<Aplicacion> app;
    std::unique_ptr<ModGlobal> global;

    Grupo() {
        std::string plantilla = (std::filesystem::temp_directory_path() / "holdara-bench-XXXXXX").string();
        if (!::mkdtemp(plantilla.data())) throw std::runtime_error("mkdtemp");
        carpeta = plantilla + "/";
        ::unsetenv("HOLDARA_AJUSTES");
        app = std::make_unique<Aplicacion>(ui, carpeta);
        global = std::make_unique<ModGlobal>(*app);
        CreadorEmpresa creador(*global);
        for (int i = 0; i < kEmpresas; ++i) creador.CrearEmpresa(Base(i));
        for (int i = 1; i < kEmpresas; ++i) {
            ConexionEmpresa c(carpeta);
            if (!c.Abrir("(local)", Base(i), Base(i), Base(i))) throw std::runtime_error(c.Motivo());
            c.Global().gTablaConfiguracion = "TA_CONFIGURACION";
            AlmacenConfiguracion a(c.Global());
            const std::string tablas =
                std::string("MA_CUENTAS|MA_CUENTASADIC|V_MA_ARTICULOS|TA_BANCOS|") + (i % 10 == 0 ? "TA_LOCAL|" : "");
            a.GrabaDfg("GRP_Empresa", Valor(Base(0) + " / (LOCAL)"));
            a.GrabaDfg("GRP_Deshabilitado", Valor(std::string("0")));
            a.GrabaDfg("GRP_Tipos", Valor(std::string("110")));
            a.GrabaDfg("GRP_Server", Valor(std::string("(local)")));
            a.GrabaDfg("GRP_Base", Valor(Base(0)));
            a.GrabaDfg("GRP_User", Valor(std::string("dbo")));
            a.GrabaDfg("GRP_Checks", Valor(std::string("110000")));
            a.GrabaDfg("GRP_Tablas", Valor(std::string()), tablas);
        }
    }
    ~Grupo() {
        global.reset();
        std::error_code ec;
        std::filesystem::remove_all(carpeta, ec);
    }
    static std::string Base(int i) { return "SUCURSAL" + std::to_string(100 + i); }
};

Grupo& ElGrupo() {
    static Grupo g;
    return g;
}

void MapaDelGrupo(benchmark::State& estado) {
    Grupo& g = ElGrupo();
    LectorMapaGrupo lector(g.carpeta);
    lector.Hilos = static_cast<size_t>(estado.range(0));
    double segundos = 0;
    for (auto _ : estado) {
        estado.PauseTiming();
        banco::MemoriaNueva();
        estado.ResumeTiming();
        const auto inicio = std::chrono::steady_clock::now();
        // A fresh program state each time: settings, key and list read again.
        InterfazGuionada ui;
        Aplicacion app(ui, g.carpeta);
        ModGlobal global(app);
        const MapaGrupo mapa = lector.LeerGrupo(global.Util());
        const std::string svg = EscritorSvgMapa::Svg(DisposicionMapa::Calcular(mapa));
        segundos += std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count();
        size_t marcadas = 0;
        for (const auto& e : mapa.Empresas) marcadas += e.TieneFallas() ? 1 : 0;
        if (mapa.Empresas.size() != kEmpresas || marcadas != 4 || svg.empty())
            estado.SkipWithError("the map is not the group's");
        benchmark::DoNotOptimize(svg.data());
    }
    estado.SetItemsProcessed(static_cast<int64_t>(estado.iterations()) * kEmpresas);
    estado.counters["objetivo"] = segundos / static_cast<double>(estado.iterations()) / 2.0;
}
BENCHMARK(MapaDelGrupo)->Arg(8)->Arg(2)->Arg(1)->ArgName("hilos")->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
