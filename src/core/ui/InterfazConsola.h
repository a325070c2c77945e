#pragma once
// The UI door of a command run from a terminal. A window is opened only when
// one is needed, through the program's door that `abrirVentanas` creates on
// first use (nothing when no display can show one). Without it:
// - a message box becomes one line on standard error, answered with its safe
//   button (OK, Cancel, Abort or No);
// - an input box and the open-file dialog are cancelled;
// - the access dialog and the lookups are refused (closed as cancelled), and
//   the refusal is kept for the command's own message.

#include <functional>
#include <iosfwd>
#include <string>

#include "ui/InterfazUsuario.h"

namespace holdara {

class InterfazConsola : public InterfazUsuario {
public:
    // Returns the windowed door, or nullptr when there is no display.
    using AbrirVentanas = std::function<InterfazUsuario*()>;

    InterfazConsola(std::ostream& errores, AbrirVentanas abrirVentanas = {}, std::string titulo = "holdara")
        : errores_(&errores), abrir_(std::move(abrirVentanas)), titulo_(std::move(titulo)) {}

    int MsgBox(const std::string& texto, int estilo, const std::string& titulo) override;
    std::string InputBox(const std::string& prompt, const std::string& titulo,
                         const std::string& porDefecto) override;
    bool MostrarAbrir(const OpcionesAbrir& opciones, std::string& elegido) override;
    void DoEvents() override;
    void MostrarAcceso(ModeloAcceso& modelo) override;
    void MostrarConsulta(Lib_FrmCons3& formulario) override;
    void MostrarConsultaArbol(Lib_FrmCons3Tree& formulario) override;
    MedidasConsulta MedidasListaConsulta() const override;
    std::string TituloPredeterminado() const override;

    // Why a window that was needed could not be shown ("" when none was refused).
    const std::string& VentanaNegada() const { return negada_; }

    // The answer a box of this style gets without a window: its safe button.
    static int RespuestaSinVentana(int estilo);

private:
    InterfazUsuario* Ventanas();
    void Negar(const std::string& que);

    std::ostream* errores_;
    AbrirVentanas abrir_;
    std::string titulo_;
    bool intentado_ = false;
    InterfazUsuario* ventanas_ = nullptr;
    std::string negada_;
};

}  // namespace holdara
