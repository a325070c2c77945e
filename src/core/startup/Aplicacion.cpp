#include "startup/Aplicacion.h"

#include <cstdlib>

namespace holdara {

Aplicacion::Aplicacion(InterfazUsuario& ui, std::string carpetaPrograma, std::string nombreEjecutable,
                       std::string lineaComandos)
    : ui_(&ui), carpeta_(std::move(carpetaPrograma)), ejecutable_(std::move(nombreEjecutable)),
      linea_(std::move(lineaComandos)) {
    if (carpeta_.empty() || carpeta_.back() != '/') carpeta_ += '/';
}

void Aplicacion::TerminarPrograma(int codigo) const {
    if (terminar_) terminar_(codigo);
    // A handler that returns, or none at all: the caller must not go on.
    throw ProgramaTerminado(codigo);
}

}  // namespace holdara
