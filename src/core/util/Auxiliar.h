#pragma once
// Holds the application folder once start-up has settled it, for the parts of
// the program that need it without a reference to the running Aplicacion.

#include <string>

namespace holdara {

class Auxiliar {
public:
    void FijarCarpetaAplicacion(std::string carpeta) { carpeta_ = std::move(carpeta); }
    const std::string& CarpetaAplicacion() const { return carpeta_; }

private:
    std::string carpeta_;
};

}  // namespace holdara
