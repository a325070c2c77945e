#pragma once
// The open-file dialog as the suite's programs use it: set filter and title,
// show it, then read the chosen file or whether it was cancelled.

#include <string>

#include "ui/InterfazUsuario.h"

namespace holdara {

class DialogoArchivos {
public:
    explicit DialogoArchivos(InterfazUsuario& ui) : ui_(&ui) {}

    // Description and pattern joined by "|" ("Base de datos|*.mdb").
    void FiltroDialogo(std::string filtro) { opciones_.Filtro = std::move(filtro); }
    void TituloDialogo(std::string titulo) { opciones_.Titulo = std::move(titulo); }
    void CarpetaInicial(std::string carpeta) { opciones_.CarpetaInicial = std::move(carpeta); }

    // Shows the dialog modally; afterwards ArchivoElegido and Cancelado tell
    // the outcome. A cancelled dialog leaves no chosen file.
    void MostrarAbrir();

    const std::string& ArchivoElegido() const { return elegido_; }
    bool Cancelado() const { return cancelado_; }

private:
    InterfazUsuario* ui_;
    OpcionesAbrir opciones_;
    std::string elegido_;
    bool cancelado_ = false;
};

}  // namespace holdara
