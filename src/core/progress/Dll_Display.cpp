/*
 * Manages one progress notice window, built through the factory on first use and destroyed on
 * close, so the next use builds a fresh one. Cancellation is read back from the cancel button's
 * caption equalling "Abortado".
 */
#include "progress/Dll_Display.h"

namespace holdara {

Dll_Display::~Dll_Display() = default;

VentanaAviso& Dll_Display::Ventana() {
    if (!ventana_) ventana_ = fabrica_();
    return *ventana_;
}

std::string Dll_Display::SinNulo(const Valor& valor) { return EsNulo(valor) ? std::string() : ValorATexto(valor); }

void Dll_Display::CartelInicio(const std::string& Titulo, bool PermiteCancelar) {
    VentanaAviso& v = Ventana();
    v.Titulo(Titulo);
    v.MostrarBotonCancelar(PermiteCancelar);
    v.Mostrar();
}

void Dll_Display::CartelMostrar(bool& Cancelado, const std::optional<Valor>& Linea1,
                                const std::optional<Valor>& Linea2, const std::optional<Valor>& Linea3) {
    VentanaAviso& v = Ventana();
    const std::optional<Valor>* lineas[] = {&Linea1, &Linea2, &Linea3};
    for (int i = 0; i < 3; ++i)
        if (*lineas[i]) v.Linea(i, SinNulo(**lineas[i]));
    v.Repintar();
    // Read before ProcesarEventos, so a click handled during this call is only reported on the
    // next one.
    Cancelado = v.TextoBotonCancelar() == TextoAbortado;
    v.ProcesarEventos();
}

void Dll_Display::CartelCerrar() {
    Ventana().Ocultar();
    // Resetting the pointer destroys the window, and Abierto turns false.
    ventana_.reset();
}

void Dll_Display::Siempre_Visible(bool valor) { Ventana().SiempreVisible(valor); }

}  // namespace holdara
