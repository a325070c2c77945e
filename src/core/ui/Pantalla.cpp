/*
 * Decides from three environment variables whether a window can be tried; any one set means yes
 * and gives empty text.
 */
#include "ui/Pantalla.h"

#include <cstdlib>

namespace holdara {

namespace {
// Null and empty both count as unset.
bool Definida(const char* valor) { return valor && *valor; }
}  // namespace

std::string Pantalla::Falta(const char* plataforma, const char* display, const char* wayland) {
    if (Definida(plataforma) || Definida(display) || Definida(wayland)) return {};
    return "no hay pantalla donde abrir una ventana (DISPLAY y WAYLAND_DISPLAY no están definidas)";
}

std::string Pantalla::Falta() {
    return Falta(std::getenv("QT_QPA_PLATFORM"), std::getenv("DISPLAY"), std::getenv("WAYLAND_DISPLAY"));
}

}  // namespace holdara
