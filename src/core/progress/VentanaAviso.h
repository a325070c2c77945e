#pragma once
// The progress notice's window as Dll_Display drives it. The program's window
// is Qt's Lbf_CtrlDisplay; tests use a window of their own.

#include <string>

namespace holdara {

class VentanaAviso {
public:
    virtual ~VentanaAviso() = default;

    virtual void Titulo(const std::string& titulo) = 0;
    virtual void MostrarBotonCancelar(bool visible) = 0;
    // Shows the window without waiting (not modal); the first show runs its load.
    virtual void Mostrar() = 0;
    virtual void Ocultar() = 0;
    // Progress line 0, 1 or 2.
    virtual void Linea(int indice, const std::string& texto) = 0;
    virtual void Repintar() = 0;
    // The cancel button's caption, which is also the cancellation flag.
    virtual std::string TextoBotonCancelar() const = 0;
    // Lets pending window events run (a click on the button, the animation).
    virtual void ProcesarEventos() = 0;
    virtual void SiempreVisible(bool valor) = 0;
};

}  // namespace holdara
