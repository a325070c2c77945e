/*
 * Implements the program's user-interface calls with Qt: message boxes, input and file dialogs,
 * the access and lookup forms, and work run on another thread while the windows keep painting.
 * padre_ is the window these dialogs open over, and esperando_ keeps EsperarTrabajo from nesting.
 */
#pragma once
// The program's UI door: Qt dialogs with the suite's buttons, icons and answers.

#include <QWidget>

#include "ui/InterfazUsuario.h"

namespace holdara {

class InterfazQt : public InterfazUsuario {
public:
    explicit InterfazQt(QWidget* padre = nullptr) : padre_(padre) {}
    // Dialogs opened after this call use the new parent; with none, MsgBox falls back to the
    // active window.
    void FijarPadre(QWidget* padre) { padre_ = padre; }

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
    void EsperarTrabajo(const std::function<void()>& trabajo, const std::function<void()>& cancelar) override;

private:
    QWidget* padre_;
    // True while EsperarTrabajo waits; a second call meanwhile runs its work directly on the
    // calling thread.
    bool esperando_ = false;
};

}  // namespace holdara
