/*
 * Runs a procedure's steps in order and turns each exception into an error record. A filter
 * decides first, then the dialog and the policy, whether to retry the step, skip it or stop. Fin()
 * throws a private marker that Ejecutar catches, which ends the run as a success.
 */
#include "comun/Procedimiento.h"

#include <new>
#include <stdexcept>

namespace holdara {

namespace {
struct FinProcedimiento {};
}  // namespace

ErrorRegistro RegistroDeExcepcion(const std::exception& e) {
    // Records thrown by the program's own steps pass through unchanged; standard exceptions map to
    // fixed numbers, and any other exception keeps its what() text under the generic failure
    // number.
    if (auto* propio = dynamic_cast<const ErrorEjecucion*>(&e)) return propio->Registro;
    // Positions and lengths outside a text are VB's "invalid procedure call".
    if (dynamic_cast<const std::out_of_range*>(&e) || dynamic_cast<const std::invalid_argument*>(&e) ||
        dynamic_cast<const std::length_error*>(&e))
        return {CodigoError::ArgumentoInvalido, "Invalid procedure call or argument", "holdara"};
    if (dynamic_cast<const std::bad_alloc*>(&e)) return {7, "Out of memory", "holdara"};
    return {CodigoError::FalloNoEspecificado, e.what(), "holdara"};
}

Procedimiento::Procedimiento(Politica politica, DialogoError dialogo)
    : politica_(politica), dialogo_(std::move(dialogo)) {}

Procedimiento& Procedimiento::Paso(std::function<void()> paso) {
    pasos_.push_back(std::move(paso));
    return *this;
}

Procedimiento& Procedimiento::Filtro(FiltroError filtro) {
    filtro_ = std::move(filtro);
    return *this;
}

void Procedimiento::Fin() { throw FinProcedimiento{}; }

Accion Procedimiento::Decidir(const ErrorRegistro& error) {
    if (filtro_) {
        Accion a = filtro_(error);
        if (a != Accion::PreguntarDialogo) return a;
    }
    if (politica_ == Politica::Silenciosa || !dialogo_) return Accion::Siguiente;
    int respuesta = dialogo_(error);
    // Answer 5 skips the step under every policy; 4 retries only under ReintentarIgnorar, so
    // SoloIgnorar ends on 4 like any other answer.
    if (respuesta == 5) return Accion::Siguiente;
    if (respuesta == 4 && politica_ == Politica::ReintentarIgnorar) return Accion::Reintentar;
    return Accion::Terminar;
}

bool Procedimiento::Ejecutar() {
    for (size_t i = 0; i < pasos_.size();) {
        ErrorRegistro error;
        try {
            pasos_[i]();
            ++i;
            continue;
        } catch (const FinProcedimiento&) {
            return true;
        } catch (const std::exception& e) {
            error = RegistroDeExcepcion(e);
        }
        // Saved before deciding, so an ignored failure can still be read after a run that returns
        // true.
        ultimo_ = error;
        switch (Decidir(error)) {
            case Accion::Reintentar: break;  // same step again
            case Accion::Siguiente: ++i; break;
            case Accion::Terminar:
            case Accion::PreguntarDialogo: return false;
        }
    }
    return true;
}

bool EjecutarPaso(Politica politica, const DialogoError& dialogo, std::function<void()> paso) {
    return Procedimiento(politica, dialogo).Paso(std::move(paso)).Ejecutar();
}

}  // namespace holdara
