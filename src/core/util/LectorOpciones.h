#pragma once
// The options of a console command, read one by one: "--opcion VALOR" or
// "--opcion=VALOR", each value option at most once, a flag never with "=".

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace holdara {

class LectorOpciones {
public:
    // Reads from `desde` on; the messages of misuse go to `error`.
    LectorOpciones(const std::vector<std::string>& argumentos, size_t desde, std::string& error);

    // Moves to the next argument; false past the last one.
    bool Siguiente();
    // The option's name ("--salida" of "--salida=x").
    const std::string& Nombre() const { return nombre_; }
    // True when the argument is the option `nombre` given without a value.
    bool EsMarca(const char* nombre) const { return nombre_ == nombre && !valor_; }
    // The option's value, from "=" or the next argument. Nothing (the reason in
    // the error) when it comes a second time or has no value; a value of blanks
    // only counts as none unless `admiteVacio`.
    std::optional<std::string> Valor(bool& visto, bool admiteVacio = false);
    // A flag's second appearance is refused; false then.
    bool Marca(bool& visto);
    // "Opción desconocida: ..." for the current argument, as typed; always nothing.
    std::nullopt_t Desconocida();

private:
    const std::vector<std::string>& argumentos_;
    std::string& error_;
    size_t i_;
    bool empezado_ = false;
    std::string nombre_;
    std::optional<std::string> valor_;
};

}  // namespace holdara
