// A statement waited for off the window's thread: the progress notice keeps
// painting and animating, other windows repaint, the operator's "Cancelar"
// cancels the statement, and the caller gets SQL Server's cancel error.

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>

#include "apoyo/CarpetaPrueba.h"
#include "apoyo/FormaDeConexion.h"
#include "db/ado/Ado.h"
#include "db/ado/Connection.h"
#include "progress/Dll_Display.h"
#include "progress/Lbf_CtrlDisplay.h"
#include "ui/InterfazQt.h"

using namespace holdara;

namespace {

// Counts the paints a widget receives.
class ContadorPintura : public QObject {
public:
    explicit ContadorPintura(QWidget* w) { w->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) ++pinturas;
        return false;
    }
    int pinturas = 0;
};

class EsperaTrabajo : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string datos = carpeta.Ruta("datos");
        std::filesystem::create_directory(datos);
        pruebas::CrearBaseSqlite(datos + "/larga.db",
                                 "CREATE TABLE NUMEROS (N INT NOT NULL);"
                                 "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 2000) "
                                 "INSERT INTO NUMEROS SELECT x FROM c;");
        OpcionesConexion o;
        o.CarpetaDatos = datos;
        cn.Opciones(o);
        cn.Open(pruebas::FormasDeConexion().front().Cadena(datos, "larga"));
    }

    // Runs the endless statement through the UI door while the notice is up.
    std::optional<ErrorRegistro> Esperar(InterfazQt& ui) {
        try {
            ui.EsperarTrabajo([&] { cn.Execute("SELECT COUNT(*) FROM NUMEROS a, NUMEROS b, NUMEROS c"); },
                              [&] { cn.Cancel(); });
        } catch (const ErrorEjecucion& e) {
            return e.Registro;
        }
        return std::nullopt;
    }

    pruebas::CarpetaPrueba carpeta;
    Connection cn;
};

TEST_F(EsperaTrabajo, ElAvisoSePintaYCancelarDetieneLaSentencia) {
    Lbf_CtrlDisplay* ventana = nullptr;
    Dll_Display display([&ventana] {
        auto v = std::make_unique<Lbf_CtrlDisplay>();
        ventana = v.get();
        return v;
    });
    display.CartelInicio("Procesando Datos", true);
    QPushButton otra("Otra ventana");
    int clics = 0;
    QObject::connect(&otra, &QPushButton::clicked, [&] { ++clics; });
    otra.resize(200, 100);
    otra.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&otra));
    ContadorPintura pinturasAviso(ventana), pinturasOtra(&otra);
    const int cuadroInicial = ventana->Contador();
    int cuadrosVistos = 0;
    QTimer muestreo;
    int ultimo = cuadroInicial;
    QObject::connect(&muestreo, &QTimer::timeout, [&] {
        if (ventana->Contador() != ultimo) ++cuadrosVistos;
        ultimo = ventana->Contador();
        otra.update();
    });
    muestreo.start(50);
    // A click elsewhere is not taken while the statement runs; the notice's button is.
    QTimer::singleShot(300, [&] { QTest::mouseClick(&otra, Qt::LeftButton); });
    QTimer::singleShot(1200, [&] { QTest::mouseClick(ventana->CmdDisplayCancelar, Qt::LeftButton); });

    InterfazQt ui;
    const auto inicio = std::chrono::steady_clock::now();
    std::optional<ErrorRegistro> error = Esperar(ui);
    const auto duracion = std::chrono::steady_clock::now() - inicio;
    muestreo.stop();

    ASSERT_TRUE(error.has_value()) << "the statement ended on its own";
    EXPECT_EQ(error->Numero, CodigoAdo::Cancelada) << error->Descripcion;
    EXPECT_LT(duracion, std::chrono::seconds(20));  // the statement alone runs for hours
    // The notice animated and painted, and the other window repainted, while it ran.
    EXPECT_GE(cuadrosVistos, 3);
    EXPECT_GE(pinturasAviso.pinturas, 3);
    EXPECT_GE(pinturasOtra.pinturas, 3);
    EXPECT_EQ(ventana->CmdDisplayCancelar->text(), "Abortado");
    EXPECT_EQ(clics, 0);  // nothing else may reach the database meanwhile
    // The connection is usable again; without a notice the wait simply runs.
    display.CartelCerrar();
    Recordset rs = cn.Execute("SELECT COUNT(*) FROM NUMEROS");
    EXPECT_EQ(std::get<int64_t>(rs.Fields(0L).Value()), 2000);
}

// Without a notice that allows cancelling, nothing cancels it: a short
// statement's result and a failing statement's error reach the caller.
TEST_F(EsperaTrabajo, ResultadoYErrorLleganAlQueEspera) {
    InterfazQt ui;
    int64_t n = 0;
    ui.EsperarTrabajo([&] { n = std::get<int64_t>(cn.Execute("SELECT COUNT(*) FROM NUMEROS").Fields(0L).Value()); },
                      [&] { cn.Cancel(); });
    EXPECT_EQ(n, 2000);
    try {
        ui.EsperarTrabajo([&] { cn.Execute("SELECT * FROM NO_EXISTE"); }, [&] { cn.Cancel(); });
        ADD_FAILURE() << "no error";
    } catch (const ErrorEjecucion& e) {
        EXPECT_NE(e.Registro.Descripcion.find("NO_EXISTE"), std::string::npos) << e.Registro.Descripcion;
    }
}

}  // namespace
