#pragma once
// Whether a window can be tried at all, decided from the environment before
// the window system is touched: without a platform named in QT_QPA_PLATFORM
// the windows go to an X or Wayland display, so DISPLAY or WAYLAND_DISPLAY
// must name one. A platform that is named but fails to start is caught where
// the windows are opened.

#include <string>

namespace holdara {

class Pantalla {
public:
    // "" when a window can be tried; otherwise why not, in one line.
    static std::string Falta(const char* plataforma, const char* display, const char* wayland);
    // The same from this process's environment.
    static std::string Falta();
};

}  // namespace holdara
