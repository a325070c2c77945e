/*
 * Tests Dll_Display, a progress notice that builds its window through a factory given at
 * construction. The fake VentanaAviso here records every call, and the fixture counts live
 * windows. A cancel is detected by reading the window's cancel-button caption, so the tests press
 * the button by setting that caption to Dll_Display::TextoAbortado.
 */
#include <gtest/gtest.h>

#include <array>
#include <memory>

#include "progress/Dll_Display.h"

using namespace holdara;

namespace {

// A notice window that records what it was told; the operator's click is
// simulated by setting the button's caption.
struct VentanaPrueba : VentanaAviso {
    std::string titulo;
    bool boton = true, visible = false, encima = false;
    std::array<std::string, 3> lineas;
    std::string caption = "&Cancelar";
    int repintados = 0, eventos = 0;
    // This points at the fixture's counter, letting tests check that closing the notice destroys
    // its window.
    int* vivas;
    explicit VentanaPrueba(int* v) : vivas(v) { ++*vivas; }
    ~VentanaPrueba() override { --*vivas; }
    void Titulo(const std::string& t) override { titulo = t; }
    void MostrarBotonCancelar(bool v) override { boton = v; }
    void Mostrar() override { visible = true; }
    void Ocultar() override { visible = false; }
    void Linea(int i, const std::string& t) override { lineas[static_cast<size_t>(i)] = t; }
    void Repintar() override { ++repintados; }
    std::string TextoBotonCancelar() const override { return caption; }
    void ProcesarEventos() override { ++eventos; }
    void SiempreVisible(bool v) override { encima = v; }
};

class AvisoPrueba : public ::testing::Test {
protected:
    // The display owns the window it creates; ultima only keeps a raw pointer so tests can inspect
    // it.
    Dll_Display display{[this] {
        auto v = std::make_unique<VentanaPrueba>(&vivas);
        ultima = v.get();
        return v;
    }};
    VentanaPrueba* ultima = nullptr;
    int vivas = 0;
};

// std::nullopt leaves a line unchanged and Nulo clears it. The two CartelMostrar calls give two
// repaints and two event passes.
TEST_F(AvisoPrueba, LineasSoloCambianLasDadasYNuloEsVacio) {
    display.CartelInicio("Importando", true);
    bool cancelado = true;
    display.CartelMostrar(cancelado, Valor(std::string("uno")), Valor(int64_t{2}), Valor(std::string("tres")));
    EXPECT_FALSE(cancelado);
    display.CartelMostrar(cancelado, std::nullopt, Valor(Nulo{}));
    EXPECT_EQ(ultima->lineas, (std::array<std::string, 3>{"uno", "", "tres"}));
    EXPECT_EQ(ultima->titulo, "Importando");
    EXPECT_TRUE(ultima->visible);
    EXPECT_EQ(ultima->repintados, 2);
    EXPECT_EQ(ultima->eventos, 2);  // the window gets time at every update
}

// Once cancelled, the flag stays set on later calls. Only a window from a new CartelInicio starts
// with the default caption; passing false there hides the button.
TEST_F(AvisoPrueba, CancelarQuedaHastaUnaVentanaNueva) {
    display.CartelInicio("Proceso", true);
    bool cancelado = false;
    ultima->caption = Dll_Display::TextoAbortado;  // the operator pressed the button
    display.CartelMostrar(cancelado);
    EXPECT_TRUE(cancelado);
    display.CartelMostrar(cancelado);
    EXPECT_TRUE(cancelado);
    display.CartelCerrar();
    EXPECT_EQ(vivas, 0);
    display.CartelInicio("Otro", false);
    display.CartelMostrar(cancelado);
    EXPECT_FALSE(cancelado);
    EXPECT_FALSE(ultima->boton);
}

// CartelMostrar without CartelInicio creates the window but never shows it, and a Siempre_Visible
// setting made earlier still reaches that window.
TEST_F(AvisoPrueba, CerrarSinAbrirNoHaceDanoYMostrarAntesCreaSinMostrar) {
    display.CartelCerrar();
    EXPECT_EQ(vivas, 0);
    bool cancelado = true;
    display.Siempre_Visible(true);
    display.CartelMostrar(cancelado, Valor(std::string("x")));
    ASSERT_NE(ultima, nullptr);
    EXPECT_FALSE(ultima->visible);
    EXPECT_TRUE(ultima->encima);
    EXPECT_EQ(vivas, 1);
}

}  // namespace
