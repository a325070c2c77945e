/*
 * Cancelled when the dialog returns false or an empty name; the choice is then cleared.
 */
#include "util/DialogoArchivos.h"

namespace holdara {

void DialogoArchivos::MostrarAbrir() {
    std::string elegido;
    cancelado_ = !ui_->MostrarAbrir(opciones_, elegido) || elegido.empty();
    elegido_ = cancelado_ ? std::string() : elegido;
}

}  // namespace holdara
