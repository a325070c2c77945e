#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

#include "progress/Dll_Display.h"
#include "progress/Lbf_CtrlDisplay.h"

using namespace holdara;

namespace {

TEST(Lbf_CtrlDisplay, CentradoSemitransparenteYConSusLineas) {
    Lbf_CtrlDisplay* ventana = nullptr;
    Dll_Display display([&] {
        auto v = std::make_unique<Lbf_CtrlDisplay>();
        ventana = v.get();
        return v;
    });
    display.CartelInicio("Copiando tablas", true);
    ASSERT_NE(ventana, nullptr);
    EXPECT_TRUE(ventana->isVisible());
    EXPECT_FALSE(ventana->isModal());
    EXPECT_EQ(ventana->windowTitle(), "Copiando tablas");
    EXPECT_NEAR(ventana->windowOpacity(), 200.0 / 255.0, 0.01);
    QRect pantalla = QApplication::primaryScreen()->availableGeometry();
    EXPECT_NEAR(ventana->x(), pantalla.x() + (pantalla.width() - ventana->width()) / 2, 1);
    EXPECT_NEAR(ventana->y(), pantalla.y() + (pantalla.height() - ventana->height()) / 2, 1);
    EXPECT_EQ(ventana->CmdDisplayCancelar->text(), "&Cancelar");

    bool cancelado = true;
    display.CartelMostrar(cancelado, Valor(std::string("Tabla MA_CUENTAS")), Valor(std::string("120 de 400")));
    EXPECT_FALSE(cancelado);
    EXPECT_EQ(ventana->LblCtrol[0]->text(), "Tabla MA_CUENTAS");
    EXPECT_EQ(ventana->LblCtrol[1]->text(), "120 de 400");
    EXPECT_EQ(ventana->LblCtrol[0]->alignment(), Qt::AlignCenter);
    EXPECT_TRUE(ventana->LblCtrol[0]->font().bold());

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
    for (int i = 0; i < 30; ++i) v.Timer1_Timer();
    EXPECT_EQ(v.Contador(), 30 % 12);
    // Twelve different pictures.
    QImage a = Lbf_CtrlDisplay::Cuadro(1, 64).toImage(), b = Lbf_CtrlDisplay::Cuadro(2, 64).toImage();
    EXPECT_NE(a, b);
    EXPECT_EQ(Lbf_CtrlDisplay::Cuadro(13, 64).toImage(), a);
}

TEST(Lbf_CtrlDisplay, SinPermisoDeCancelarNoHayBoton) {
    Lbf_CtrlDisplay* ventana = nullptr;
    Dll_Display display([&] {
        auto v = std::make_unique<Lbf_CtrlDisplay>();
        ventana = v.get();
        return v;
    });
    display.CartelInicio("Procesando Datos", false);
    EXPECT_FALSE(ventana->CmdDisplayCancelar->isVisible());
    bool cancelado = true;
    display.CartelMostrar(cancelado);
    EXPECT_FALSE(cancelado);
    display.CartelCerrar();
}

}  // namespace
