#pragma once
// The suite's error convention as one construct. A procedure is a list of steps;
// when a step fails its error goes to a dialog, whose answer decides:
// 4 runs the step again, 5 goes on with the next step, anything else leaves the
// procedure. Variants honour only 5, or pass every failure over silently.
//
//   bool completo = Procedimiento(Politica::ReintentarIgnorar, dialogo)
//       .Paso([&] { abrir(); })
//       .Paso([&] { leer(); })
//       .Ejecutar();

#include <functional>
#include <vector>

#include "comun/ErrorRegistro.h"

namespace holdara {

enum class Politica {
    ReintentarIgnorar,  // 4 retry, 5 next step, other answers end the procedure
    SoloIgnorar,        // 5 next step, every other answer (4 too) ends it
    Silenciosa          // no dialog: a failing step is skipped
};

// What to do with one failure, decided before (or instead of) the dialog.
enum class Accion { PreguntarDialogo, Reintentar, Siguiente, Terminar };

// Shows the error and returns the message box's answer (2..7; 0 for error 0).
using DialogoError = std::function<int(const ErrorRegistro&)>;
// Lets a procedure treat particular numbers itself (3704, 3219, ...).
using FiltroError = std::function<Accion(const ErrorRegistro&)>;

class Procedimiento {
public:
    explicit Procedimiento(Politica politica, DialogoError dialogo = {});

    Procedimiento& Paso(std::function<void()> paso);
    Procedimiento& Filtro(FiltroError filtro);

    // Runs the steps in order. True when the procedure reached its end (also
    // when steps were ignored or it was ended by Fin()); false when a failure
    // ended it.
    bool Ejecutar();

    // Ends the procedure from inside a step, normally (not a failure).
    [[noreturn]] static void Fin();

    // The failure that ended the procedure, or the last one ignored.
    const ErrorRegistro& UltimoError() const { return ultimo_; }

private:
    Accion Decidir(const ErrorRegistro& error);

    Politica politica_;
    DialogoError dialogo_;
    FiltroError filtro_;
    std::vector<std::function<void()>> pasos_;
    ErrorRegistro ultimo_;
};

// Convenience for a one-step procedure.
bool EjecutarPaso(Politica politica, const DialogoError& dialogo, std::function<void()> paso);

}  // namespace holdara
