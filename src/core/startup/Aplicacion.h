#pragma once
// The running program as the core sees it: its UI door, its folder and name,
// its command line, and how it ends. Tests build one per case, with a scripted
// UI and a temporary program folder.

#include <functional>
#include <string>

#include "ui/InterfazUsuario.h"

namespace holdara {

// Thrown by the default test ending, so that a test can see the program end.
// Deliberately not a std::exception: no step of a procedure may catch it.
class ProgramaTerminado {
public:
    explicit ProgramaTerminado(int codigo) : Codigo(codigo) {}
    int Codigo;
};

class Aplicacion {
public:
    // carpetaPrograma: the executable's folder (a trailing "/" is added when missing).
    Aplicacion(InterfazUsuario& ui, std::string carpetaPrograma, std::string nombreEjecutable = "holdara",
               std::string lineaComandos = {});

    InterfazUsuario& Ui() const { return *ui_; }
    const std::string& CarpetaPrograma() const { return carpeta_; }
    const std::string& NombreEjecutable() const { return ejecutable_; }
    // The program's arguments joined by single blanks.
    const std::string& LineaComandos() const { return linea_; }

    // Ends the process at once. The program installs std::exit (through Qt);
    // the default, used by tests, throws ProgramaTerminado.
    [[noreturn]] void TerminarPrograma(int codigo = 0) const;
    void FijarTerminacion(std::function<void(int)> terminar) { terminar_ = std::move(terminar); }

private:
    InterfazUsuario* ui_;
    std::string carpeta_;
    std::string ejecutable_;
    std::string linea_;
    std::function<void(int)> terminar_;
};

}  // namespace holdara
