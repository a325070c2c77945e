#pragma once
// The one door through which the core reaches windows and modal dialogs. The
// program implements it with Qt; the tests with a queue of scripted answers.

#include <functional>
#include <string>

#include "lookup/OrdenDeTextos.h"

namespace holdara {

class ModeloAcceso;
class Lib_FrmCons3;
class Lib_FrmCons3Tree;

// Message box styles and answers, with the values the suite's code uses.
namespace Estilo {
constexpr int SoloAceptar = 0;        // OK
constexpr int AceptarCancelar = 1;    // OK, Cancel
constexpr int AbortarReintentarIgnorar = 2;
constexpr int SiNoCancelar = 3;
constexpr int SiNo = 4;
constexpr int ReintentarCancelar = 5;
constexpr int Critico = 16;
constexpr int Pregunta = 32;
constexpr int Exclamacion = 48;
constexpr int Informacion = 64;
constexpr int MascaraBotones = 0x0F;
constexpr int MascaraIcono = 0x70;
}  // namespace Estilo

namespace Respuesta {
constexpr int Aceptar = 1;
constexpr int Cancelar = 2;
constexpr int Abortar = 3;
constexpr int Reintentar = 4;
constexpr int Ignorar = 5;
constexpr int Si = 6;
constexpr int No = 7;
}  // namespace Respuesta

struct OpcionesAbrir {
    std::string Titulo;
    std::string Filtro;  // description and pattern joined by "|"
    std::string CarpetaInicial;
};

// What the list lookup form measures with, in twips: one capital "X" of its
// list's font, the screen's width; and the system's decimal separator and
// order of texts.
struct MedidasConsulta {
    double AnchoCaracter = 120;
    double AnchoPantalla = 28800;
    char SeparadorDecimal = '.';
    // The operator's order of texts; empty, the lookup's default one.
    OrdenDeTextos OrdenTexto;
};

class InterfazUsuario {
public:
    virtual ~InterfazUsuario() = default;

    // Modal message box; an empty title means the platform's default title
    // (the program's name). Returns the answer code 1..7.
    virtual int MsgBox(const std::string& texto, int estilo = Estilo::SoloAceptar,
                       const std::string& titulo = {}) = 0;

    // Input box; returns the typed text, or empty text when cancelled.
    virtual std::string InputBox(const std::string& prompt, const std::string& titulo = {},
                                 const std::string& porDefecto = {}) = 0;

    // Open-file dialog; false when closed without a choice.
    virtual bool MostrarAbrir(const OpcionesAbrir& opciones, std::string& elegido) = 0;

    // Lets pending window events run (VB's DoEvents).
    virtual void DoEvents() = 0;

    // The access dialog "Control de Acceso", modal, over the given model (its
    // load has run); the caller reads the model's Aceptar and boxes afterwards.
    virtual void MostrarAcceso(ModeloAcceso& modelo) = 0;

    // The list lookup form, modal, over the given model (its load has run).
    // Returns when the form hides itself ("&Aceptar", "&Cancelar"); closing
    // the window is "&Cancelar" for the caller.
    virtual void MostrarConsulta(Lib_FrmCons3& formulario) = 0;
    // The measures the list lookup form lays itself out with.
    virtual MedidasConsulta MedidasListaConsulta() const = 0;
    // The tree lookup form, modal, over the given model (its load has run);
    // returns when the form hides itself. Closing the window is "&Cancelar".
    virtual void MostrarConsultaArbol(Lib_FrmCons3Tree& formulario) = 0;

    // The title a box gets when the caller gives none.
    virtual std::string TituloPredeterminado() const = 0;

    // Runs `trabajo` (a statement) and returns once it has ended, passing its
    // exception on: the caller waits as before. A window program runs it off
    // the window's thread so that its windows keep painting, and calls
    // `cancelar` while the operator has pressed "Cancelar" on an open progress
    // notice. Here it simply runs.
    virtual void EsperarTrabajo(const std::function<void()>& trabajo, const std::function<void()>& cancelar) {
        (void)cancelar;
        trabajo();
    }
};

}  // namespace holdara
