/*
 * Answers each UI call from the front of its queue and records it in Historial before answering,
 * so a test can check both what was shown and in what order. Access and lookup calls run a queued
 * action on the object they receive. The lookup methods then close any form the action left
 * visible.
 */
#include "ui/InterfazGuionada.h"

#include "access/ModeloAcceso.h"
#include "lookup/Lib_FrmCons3.h"
#include "lookup/Lib_FrmCons3Tree.h"

namespace holdara {

int InterfazGuionada::MsgBox(const std::string& texto, int estilo, const std::string& titulo) {
    // An empty title is recorded as the default title, as a real box would show it.
    Historial.push_back({Tipo::Mensaje, texto, estilo, titulo.empty() ? titulo_ : titulo});
    if (RespuestasMsgBox.empty()) return Respuesta::Aceptar;
    int r = RespuestasMsgBox.front();
    RespuestasMsgBox.pop_front();
    return r;
}

std::string InterfazGuionada::InputBox(const std::string& prompt, const std::string& titulo,
                                       const std::string& porDefecto) {
    // Only the prompt and title are recorded; the default text is not kept.
    Historial.push_back({Tipo::Entrada, prompt, 0, titulo.empty() ? titulo_ : titulo});
    if (RespuestasInputBox.empty()) return {};
    std::string r = RespuestasInputBox.front();
    RespuestasInputBox.pop_front();
    return r;
}

bool InterfazGuionada::MostrarAbrir(const OpcionesAbrir& opciones, std::string& elegido) {
    // For file dialogs, Texto holds the filter and Titulo the dialog's title.
    Historial.push_back({Tipo::Abrir, opciones.Filtro, 0, opciones.Titulo});
    if (RespuestasAbrir.empty()) return false;
    auto r = RespuestasAbrir.front();
    RespuestasAbrir.pop_front();
    // A queued nullopt is consumed like any answer and counts as cancelled, leaving elegido
    // unchanged.
    if (!r) return false;
    elegido = *r;
    return true;
}

void InterfazGuionada::MostrarAcceso(ModeloAcceso& modelo) {
    Historial.push_back({Tipo::Acceso, "Control de Acceso", 0, "Control de Acceso"});
    // Cleared before the action, so an action that presses no accepting button leaves the dialog
    // cancelled.
    modelo.Aceptar = false;
    if (AccionesAcceso.empty()) return;
    auto accion = std::move(AccionesAcceso.front());
    AccionesAcceso.pop_front();
    accion(modelo);
}

void InterfazGuionada::MostrarConsulta(Lib_FrmCons3& formulario) {
    Historial.push_back({Tipo::Consulta, formulario.Caption, 0, formulario.Caption});
    formulario.Oculto = false;
    if (!AccionesConsulta.empty()) {
        auto accion = std::move(AccionesConsulta.front());
        AccionesConsulta.pop_front();
        accion(formulario);
    }
    // Only an action that sets Oculto skips CerrarVentana; every other form, including one with no
    // action, is closed here.
    if (!formulario.Oculto) formulario.CerrarVentana();
}

void InterfazGuionada::MostrarConsultaArbol(Lib_FrmCons3Tree& formulario) {
    Historial.push_back({Tipo::ConsultaArbol, formulario.Caption, 0, formulario.Caption});
    formulario.Oculto = false;
    if (!AccionesConsultaArbol.empty()) {
        auto accion = std::move(AccionesConsultaArbol.front());
        AccionesConsultaArbol.pop_front();
        accion(formulario);
    }
    if (!formulario.Oculto) formulario.CerrarVentana();
}

std::vector<InterfazGuionada::Mostrado> InterfazGuionada::Mensajes() const {
    std::vector<Mostrado> r;
    // Returns copies of the message entries, in the order they were shown.
    for (const auto& m : Historial)
        if (m.Clase == Tipo::Mensaje) r.push_back(m);
    return r;
}

}  // namespace holdara
