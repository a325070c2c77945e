/*
 * Tests the progress notice window Lbf_CtrlDisplay, both on its own and as Dll_Display creates it
 * through a factory. Through Dll_Display the calls go CartelInicio (title and whether cancelling
 * is allowed), then CartelMostrar (fills label lines and reports the cancel flag), then
 * CartelCerrar. The tests check placement, opacity, the cancel button, the window's close box and
 * the twelve-frame animation.
 */
#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

#include <vector>

#include "progress/Dll_Display.h"
#include "progress/Lbf_CtrlDisplay.h"

using namespace holdara;

namespace {

// Notices made as the program makes them; `ventana` points at the last one.
Dll_Display::Fabrica FabricaQueRecuerda(Lbf_CtrlDisplay*& ventana) {
    // The lambda keeps a reference to the caller's pointer, so that variable must outlive the
    // Dll_Display. Each call overwrites it with the new window, while the unique_ptr passes
    // ownership to whoever called the factory.
    return [&ventana] {
        auto v = std::make_unique<Lbf_CtrlDisplay>();
        ventana = v.get();
        return v;
    };
}

TEST(Lbf_CtrlDisplay, CentradoSemitransparenteYConSusLineas) {
    Lbf_CtrlDisplay* ventana = nullptr;
    Dll_Display display(FabricaQueRecuerda(ventana));
    display.CartelInicio("Copiando tablas", true);
    ASSERT_NE(ventana, nullptr);
    EXPECT_TRUE(ventana->isVisible());
    EXPECT_FALSE(ventana->isModal());
    EXPECT_EQ(ventana->windowTitle(), "Copiando tablas");
    EXPECT_NEAR(ventana->windowOpacity(), 200.0 / 255.0, 0.01);
    QRect pantalla = QApplication::primaryScreen()->availableGeometry();
    // Expected x is the area's left edge plus half the spare width. For example, an area at x 0
    // and 1920 wide with a 400-wide window gives 760. The tolerance of 1 covers an odd spare
    // width.
    EXPECT_NEAR(ventana->x(), pantalla.x() + (pantalla.width() - ventana->width()) / 2, 1);
    EXPECT_NEAR(ventana->y(), pantalla.y() + (pantalla.height() - ventana->height()) / 2, 1);
    EXPECT_EQ(ventana->CmdDisplayCancelar->text(), "&Cancelar");

    // Starts true so the test proves CartelMostrar writes false instead of leaving the flag alone.
    bool cancelado = true;
    display.CartelMostrar(cancelado, Valor(std::string("Tabla MA_CUENTAS")), Valor(std::string("120 de 400")));
    EXPECT_FALSE(cancelado);
    EXPECT_EQ(ventana->LblCtrol[0]->text(), "Tabla MA_CUENTAS");
    EXPECT_EQ(ventana->LblCtrol[1]->text(), "120 de 400");
    EXPECT_EQ(ventana->LblCtrol[0]->alignment(), Qt::AlignCenter);
    EXPECT_TRUE(ventana->LblCtrol[0]->font().bold());

    // After the click the button reads "Abortado", and the next CartelMostrar reports the cancel
    // as true.
    QTest::mouseClick(ventana->CmdDisplayCancelar, Qt::LeftButton);
    EXPECT_EQ(ventana->CmdDisplayCancelar->text(), "Abortado");
    display.CartelMostrar(cancelado);
    EXPECT_TRUE(cancelado);

    display.Siempre_Visible(true);
    EXPECT_TRUE(ventana->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(ventana->isVisible());
    display.CartelCerrar();
}

TEST(Lbf_CtrlDisplay, LaAnimacionRecorreDoceCuadros) {
    Lbf_CtrlDisplay v;
    v.Mostrar();
    EXPECT_EQ(v.CuadroMostrado(), 1);  // the load shows the first frame
    // Tick by tick: frames 1 to 12 in turn, then 1 again; never another one.
    std::vector<int> mostrados;
    // 26 ticks run two full cycles plus two, so i % 12 + 1 expects 1 to 12 twice, then 1 and 2.
    // The last frame is 2, which is compared pixel by pixel with Cuadro(2) at the same width.
    for (int i = 0; i < 26; ++i) {
        v.Timer1_Timer();
        mostrados.push_back(v.CuadroMostrado());
        ASSERT_FALSE(v.Image1->pixmap().isNull()) << "tick " << i + 1;
    }
    std::vector<int> esperados;
    for (int i = 0; i < 26; ++i) esperados.push_back(i % 12 + 1);
    EXPECT_EQ(mostrados, esperados);
    EXPECT_EQ(v.Image1->pixmap().toImage(), Lbf_CtrlDisplay::Cuadro(2, v.Image1->pixmap().width()).toImage());
    // Twelve different pictures, and none outside them.
    for (int a = 1; a <= 12; ++a)
        for (int b = a + 1; b <= 12; ++b)
            EXPECT_NE(Lbf_CtrlDisplay::Cuadro(a, 64).toImage(), Lbf_CtrlDisplay::Cuadro(b, 64).toImage()) << a << " " << b;
    // Frame numbers outside 1 to 12 yield a null pixmap.
    EXPECT_TRUE(Lbf_CtrlDisplay::Cuadro(0, 64).isNull());
    EXPECT_TRUE(Lbf_CtrlDisplay::Cuadro(13, 64).isNull());
}

// The close box as the window system sends it.
void CerrarDesdeElSistema(QWidget* ventana) {
    QCloseEvent e;
    // Sent to the QWindow handle rather than the widget, so the event takes the path of a close
    // coming from the window system.
    QApplication::sendEvent(ventana->windowHandle(), &e);
}

TEST(Lbf_CtrlDisplay, CasillaDeCierreEsCancelarOSeRehusa) {
    for (bool permite : {true, false}) {
        SCOPED_TRACE(permite ? "con Cancelar" : "sin Cancelar");
        Lbf_CtrlDisplay* ventana = nullptr;
        Dll_Display display(FabricaQueRecuerda(ventana));
        display.CartelInicio("Procesando Datos", permite);
        ASSERT_TRUE(ventana->isVisible());
        CerrarDesdeElSistema(ventana);
        // The notice stays up either way; the flag is set only when allowed.
        EXPECT_TRUE(ventana->isVisible());
        EXPECT_EQ(ventana->CmdDisplayCancelar->text(), permite ? "Abortado" : "&Cancelar");
        // Starts opposite to the expected result, so the check proves CartelMostrar wrote the
        // flag.
        bool cancelado = !permite;
        display.CartelMostrar(cancelado, Valor(std::string("sigue")));
        EXPECT_EQ(cancelado, permite);
        EXPECT_TRUE(ventana->isVisible());
        EXPECT_EQ(ventana->LblCtrol[0]->text(), "sigue");
        display.CartelCerrar();
    }
}

TEST(Lbf_CtrlDisplay, SinPermisoDeCancelarNoHayBoton) {
    Lbf_CtrlDisplay* ventana = nullptr;
    Dll_Display display(FabricaQueRecuerda(ventana));
    display.CartelInicio("Procesando Datos", false);
    // With cancelling not allowed the button is hidden, and CartelMostrar clears a flag that came
    // in true.
    EXPECT_FALSE(ventana->CmdDisplayCancelar->isVisible());
    bool cancelado = true;
    display.CartelMostrar(cancelado);
    EXPECT_FALSE(cancelado);
    display.CartelCerrar();
}

}  // namespace
