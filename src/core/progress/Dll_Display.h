#pragma once
// Drives the "Procesando Datos" notice of a long operation: open it, update
// its three lines (learning at each update whether the operator pressed
// "Cancelar"), close it. The notice never interrupts the operation: the
// operation polls.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "comun/Valor.h"
#include "progress/VentanaAviso.h"

namespace holdara {

class Dll_Display {
public:
    using Fabrica = std::function<std::unique_ptr<VentanaAviso>()>;
    static constexpr const char* TextoAbortado = "Abortado";

    explicit Dll_Display(Fabrica fabrica) : fabrica_(std::move(fabrica)) {}
    ~Dll_Display();

    void CartelInicio(const std::string& Titulo, bool PermiteCancelar);
    // Lines not given keep their text; a null value shows as empty text.
    void CartelMostrar(bool& Cancelado, const std::optional<Valor>& Linea1 = std::nullopt,
                       const std::optional<Valor>& Linea2 = std::nullopt,
                       const std::optional<Valor>& Linea3 = std::nullopt);
    // Harmless without an open notice.
    void CartelCerrar();
    void Siempre_Visible(bool valor);

    bool Abierto() const { return ventana_ != nullptr; }

private:
    VentanaAviso& Ventana();
    static std::string SinNulo(const Valor& valor);

    Fabrica fabrica_;
    std::unique_ptr<VentanaAviso> ventana_;
};

}  // namespace holdara
