// The picker command with --arbol (the tree lookup, its return column from
// --devolver) and the progress notice it keeps up while the lookup loads,
// closed before the lookup's window shows.

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "apoyo/CarpetaPrueba.h"
#include "db/esquema/EsquemaEmpresa.h"
#include "lookup/ComandoConsulta.h"
#include "lookup/Lib_FrmCons3.h"
#include "lookup/Lib_FrmCons3Tree.h"
#include "progress/VentanaAviso.h"
#include "startup/Aplicacion.h"
#include "startup/ModGlobal.h"
#include "ui/InterfazGuionada.h"

using namespace holdara;
using namespace holdara::pruebas;

namespace {

// The same connection line as the other lookup tests: the company's own user on the demo database.
const std::string kParametros = "@Server=(local); @DbName=DEMO_NORTE; @Usuario=DEMO_NORTE; @Password=x; @Caja=1;";

// A notice that records whether it is up.
struct AvisoPrueba : VentanaAviso {
    // Points at a flag the test owns: Mostrar sets it and Ocultar clears it, so the test can read
    // at any moment whether the notice is up.
    bool* visible;
    // Collects, in order, every line of text given to the notice.
    std::vector<std::string>* lineas;
    AvisoPrueba(bool* v, std::vector<std::string>* l) : visible(v), lineas(l) {}
    void Titulo(const std::string&) override {}
    void MostrarBotonCancelar(bool) override {}
    void Mostrar() override { *visible = true; }
    void Ocultar() override { *visible = false; }
    void Linea(int, const std::string& texto) override { lineas->push_back(texto); }
    void Repintar() override {}
    std::string TextoBotonCancelar() const override { return "Cancelar"; }
    void ProcesarEventos() override {}
    void SiempreVisible(bool) override {}
};

class ComandoConsultaTree : public ::testing::Test {
protected:
    ComandoConsultaTree() : selector(guion), app(selector, carpeta.Ruta()), global(app) {
        std::filesystem::create_directory(carpeta.Ruta("datos"));
        EsquemaEmpresa::CrearBase(carpeta.Ruta("datos/DEMO_NORTE.db"),
                                  std::string(EsquemaEmpresa::SqlEmpresa()) + EsquemaEmpresa::SqlDemo(1, "DEMO_NORTE"));
    }
    // The factory is handed to the command to build the progress notice; tests that do not watch
    // the notice pass it empty.
    int Ejecutar(std::vector<std::string> args, Dll_Display::Fabrica aviso = {}) {
        args.insert(args.begin(), "--consulta");
        args.push_back("--parametros");
        args.push_back(kParametros);
        std::string error;
        auto o = ComandoConsulta::Leer(args, error);
        EXPECT_TRUE(o) << error;
        return ComandoConsulta::Ejecutar(global, *o, salida, errores, std::move(aviso));
    }

    CarpetaPrueba carpeta;
    VariableTemporal sinAjustes{"HOLDARA_AJUSTES", nullptr};
    InterfazGuionada guion;
    InterfazSelector selector;
    Aplicacion app;
    ModGlobal global;
    std::ostringstream salida, errores;
};

TEST_F(ComandoConsultaTree, ArbolDevuelveLaFamiliaElegida) {
    bool visible = false, visibleAlMostrar = true;
    std::vector<std::string> lineas;
    guion.AccionesConsultaArbol.push_back([&](Lib_FrmCons3Tree& f) {
        // Records the notice's state at the moment the tree window's action runs; by then it must
        // already be hidden.
        visibleAlMostrar = visible;
        f.CambioCaja("Esmal");
        f.cmdAceptar_Click();
    });
    // Each call builds a notice wired to this test's flag and line list.
    auto fabrica = [&] { return std::make_unique<AvisoPrueba>(&visible, &lineas); };
    EXPECT_EQ(Ejecutar({"--tabla", "V_TA_FAMILIAS", "--arbol"}, fabrica), ComandoConsulta::Aceptada);
    EXPECT_EQ(salida.str(), "0202\n");
    // The notice was up during the load and gone when the tree showed.
    ASSERT_FALSE(lineas.empty());
    // The first line shown during the load.
    EXPECT_EQ(lineas.front(), "Leyendo la consulta...");
    EXPECT_FALSE(visibleAlMostrar);
    EXPECT_FALSE(visible);
}

TEST_F(ComandoConsultaTree, ArbolConMarcasYCancelado) {
    guion.AccionesConsultaArbol.push_back([](Lib_FrmCons3Tree& f) {
        // Marking the node found by "A01" prints three ids: 01, 0101 and 0102.
        f.Marcar(f.Buscar("A01"), true);
        f.cmdAceptar_Click();
    });
    EXPECT_EQ(Ejecutar({"--sentencia", "SELECT IdFamilia, Descripcion FROM V_TA_FAMILIAS", "--arbol", "--marcas",
                        "--devolver", "IDFAMILIA"}),
              ComandoConsulta::Aceptada);
    EXPECT_EQ(salida.str(), "01\n0101\n0102\n");

    // Cleared so the second run's output is checked alone; the fixture and its database are
    // reused.
    salida.str("");
    guion.AccionesConsultaArbol.push_back([](Lib_FrmCons3Tree& f) { f.cmdCancelar_Click(); });
    EXPECT_EQ(Ejecutar({"--tabla", "V_TA_FAMILIAS", "--arbol"}), ComandoConsulta::Cancelada);
    EXPECT_EQ(salida.str(), "");
}

TEST_F(ComandoConsultaTree, ElAvisoSeCierraAnteUnMensaje) {
    bool visible = false, visibleEnMensaje = true;
    std::vector<std::string> lineas;
    // Without --arbol the plain lookup opens, so the check runs from that window's action: the
    // notice must be down by then.
    guion.AccionesConsulta.push_back([&](Lib_FrmCons3& f) {
        visibleEnMensaje = visible;
        f.cmdCancelar_Click();
    });
    auto fabrica = [&] { return std::make_unique<AvisoPrueba>(&visible, &lineas); };
    EXPECT_EQ(Ejecutar({"--tabla", "VT_PROVEEDORES"}, fabrica), ComandoConsulta::Cancelada);
    EXPECT_FALSE(lineas.empty());
    EXPECT_FALSE(visibleEnMensaje);
    EXPECT_FALSE(visible);
}

}  // namespace
