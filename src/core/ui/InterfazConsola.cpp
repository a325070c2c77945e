/*
 * Forwards each UI request to the windowed door when Ventanas can open one, and otherwise answers
 * it from the console. Messages are written to the error stream, while questions and dialogs are
 * declined and the first refusal is remembered. Ventanas calls the factory at most once, and
 * DoEvents, the measures and the title never trigger that call.
 */
#include "ui/InterfazConsola.h"

#include <ostream>

#include "access/ModeloAcceso.h"
#include "lookup/Lib_FrmCons3.h"
#include "lookup/Lib_FrmCons3Tree.h"
#include "util/Utilidades.h"

namespace holdara {

namespace {

// One line: the box's line breaks (CR, LF, CR LF) become blanks, runs of
// blanks one.
std::string UnaLinea(std::string_view texto) {
    std::string r;
    for (char c : texto) {
        // Tabs also become blanks, so "Error\r\n\tdisco lleno  " gives "Error disco lleno".
        if (c == '\r' || c == '\n' || c == '\t') c = ' ';
        // This skips leading blanks and every blank after another; a single trailing blank is
        // removed after the loop.
        if (c == ' ' && (r.empty() || r.back() == ' ')) continue;
        r += c;
    }
    while (!r.empty() && r.back() == ' ') r.pop_back();
    return r;
}

}  // namespace

InterfazUsuario* InterfazConsola::Ventanas() {
    if (!intentado_) {
        // The flag is set before calling the factory, so a factory that returns nullptr is never
        // called again, not even from inside its own run.
        intentado_ = true;
        if (abrir_) ventanas_ = abrir_();
    }
    return ventanas_;
}

void InterfazConsola::Negar(const std::string& que) {
    // Only the first refusal is kept, so VentanaNegada names the first window that could not be
    // shown.
    if (negada_.empty()) negada_ = que;
}

int InterfazConsola::RespuestaSinVentana(int estilo) {
    // Bits outside the button mask are ignored, so a SiNo box that carries extra style bits still
    // gets No.
    switch (estilo & Estilo::MascaraBotones) {
        case Estilo::AceptarCancelar:
        case Estilo::SiNoCancelar:
        case Estilo::ReintentarCancelar: return Respuesta::Cancelar;
        case Estilo::AbortarReintentarIgnorar: return Respuesta::Abortar;
        case Estilo::SiNo: return Respuesta::No;
        default: return Respuesta::Aceptar;
    }
}

int InterfazConsola::MsgBox(const std::string& texto, int estilo, const std::string& titulo) {
    if (InterfazUsuario* v = Ventanas()) return v->MsgBox(texto, estilo, titulo);
    // The box's own title wins over the console default; when both are blank, the line starts with
    // the message and no ": ".
    const std::string cabecera = UnaLinea(titulo.empty() ? titulo_ : titulo);
    *errores_ << cabecera << (cabecera.empty() ? "" : ": ") << UnaLinea(Utilidades::OcultarClaves(texto)) << '\n';
    errores_->flush();
    return RespuestaSinVentana(estilo);
}

std::string InterfazConsola::InputBox(const std::string& prompt, const std::string& titulo,
                                      const std::string& porDefecto) {
    if (InterfazUsuario* v = Ventanas()) return v->InputBox(prompt, titulo, porDefecto);
    Negar("No hay pantalla para preguntar: " + UnaLinea(prompt));
    return {};
}

bool InterfazConsola::MostrarAbrir(const OpcionesAbrir& opciones, std::string& elegido) {
    if (InterfazUsuario* v = Ventanas()) return v->MostrarAbrir(opciones, elegido);
    Negar("No hay pantalla para elegir un archivo: " + UnaLinea(opciones.Titulo));
    return false;
}

void InterfazConsola::DoEvents() {
    // Pending events exist only once a window was opened.
    if (ventanas_) ventanas_->DoEvents();
}

void InterfazConsola::MostrarAcceso(ModeloAcceso& modelo) {
    if (InterfazUsuario* v = Ventanas()) return v->MostrarAcceso(modelo);
    // Aceptar is cleared before refusing, so the caller reads the dialog as cancelled.
    modelo.Aceptar = false;
    Negar("Faltan el servidor o el usuario de la sesión y no hay pantalla para el diálogo \"Control de Acceso\": "
          "indique la sesión con --parametros o en KX210mv.INI");
}

void InterfazConsola::MostrarConsulta(Lib_FrmCons3& formulario) {
    if (InterfazUsuario* v = Ventanas()) return v->MostrarConsulta(formulario);
    Negar("No hay pantalla para mostrar la consulta " + UnaLinea(formulario.Caption));
    // The form is still closed through CerrarVentana, so the caller sees it end as a lookup that
    // was cancelled.
    formulario.CerrarVentana();
}

void InterfazConsola::MostrarConsultaArbol(Lib_FrmCons3Tree& formulario) {
    if (InterfazUsuario* v = Ventanas()) return v->MostrarConsultaArbol(formulario);
    Negar("No hay pantalla para mostrar la consulta " + UnaLinea(formulario.Caption));
    formulario.CerrarVentana();
}

MedidasConsulta InterfazConsola::MedidasListaConsulta() const {
    // Reads ventanas_ directly and never calls Ventanas, so default measures come back until some
    // other call has opened a window.
    return ventanas_ ? ventanas_->MedidasListaConsulta() : MedidasConsulta{};
}

std::string InterfazConsola::TituloPredeterminado() const {
    return ventanas_ ? ventanas_->TituloPredeterminado() : titulo_;
}

}  // namespace holdara
