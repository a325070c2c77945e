#pragma once
// The picker command: a lookup of the suite offered to scripts.
//
//   holdara --consulta (--tabla NOMBRE | --sentencia SQL) [--parametros LINEA]
//           [--devolver COLUMNA]... [--clave TEXTO] [--where CONDICION]
//           [--campo COLUMNA] [--marcas] [--arbol]
//
// It connects through the normal start-up (the parameter line, else the INI
// fallback, else the access dialog), shows the list lookup and prints the
// accepted values on standard output, one per line: the --devolver columns of
// the chosen row in their order (the row's first column when none is named),
// or with --marcas the first column of every ticked row. Exit status 0 when
// the operator accepted, 1 when the lookup was cancelled or no connection
// opened, 2 for a misuse of the options.
//
// --tabla, --sentencia, --where and --campo run as written, under the user's
// rights and with the confidential synonyms applied, decided on the statements
// as read; for a user who is not an administrator the "@Admin_" marker (the
// real table behind a confidential view) is refused in them as a misuse, and
// so is a --sentencia, --where or --campo the Transact-SQL reader cannot read.
//
// With --arbol the rows are shown as the tree lookup; the first --devolver
// names its return column (IDFAMILIA, IDPOSICION or CODIGO; IDFAMILIA when
// none is named), and it prints the chosen value, or with --marcas the values
// of the ticked nodes.
//
// While the lookup runs its statement and reads the rows, the progress notice
// "Procesando Datos" is up when the program gives Ejecutar a notice factory;
// it closes as soon as any window (the lookup, a message box) is shown.

#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "progress/Dll_Display.h"
#include "ui/InterfazUsuario.h"

namespace holdara {

class ModGlobal;

struct OpcionesConsulta {
    std::string Consulta;             // a table or view name, or a statement with SELECT
    std::string Parametros;           // the session's parameter line; empty: INI fallback or dialog
    std::vector<std::string> Devolver;
    std::string Clave;
    std::string Where;
    std::string Campo;
    bool Marcas = false;
    bool Arbol = false;
};

class ComandoConsulta {
public:
    static constexpr const char* Opcion = "--consulta";
    static constexpr int Aceptada = 0, Cancelada = 1, MalUso = 2;

    static bool EsComando(const std::vector<std::string>& argumentos) {
        return !argumentos.empty() && argumentos.front() == Opcion;
    }
    static std::string Uso();
    // The usage with every option and the exit statuses explained (--help).
    static std::string Ayuda();

    // The options after "--consulta"; nothing (and the reason) on a misuse.
    static std::optional<OpcionesConsulta> Leer(const std::vector<std::string>& argumentos, std::string& error);

    // Start-up, lookup and printing, on a program whose UI door is a
    // InterfazSelector; a refusal goes to `errores`. Returns the exit status.
    static int Ejecutar(ModGlobal& g, const OpcionesConsulta& opciones, std::ostream& salida, std::ostream& errores,
                        Dll_Display::Fabrica aviso = {});
};

// The UI door of the picker: everything goes to the program's own door; a
// lookup asked for no column gets its first column as the returned one.
class InterfazSelector : public InterfazUsuario {
public:
    explicit InterfazSelector(InterfazUsuario& base) : base_(base) {}

    int MsgBox(const std::string& texto, int estilo, const std::string& titulo) override {
        CerrarAviso();
        return base_.MsgBox(texto, estilo, titulo);
    }
    std::string InputBox(const std::string& prompt, const std::string& titulo, const std::string& porDefecto) override {
        CerrarAviso();
        return base_.InputBox(prompt, titulo, porDefecto);
    }
    bool MostrarAbrir(const OpcionesAbrir& opciones, std::string& elegido) override {
        CerrarAviso();
        return base_.MostrarAbrir(opciones, elegido);
    }
    void DoEvents() override { base_.DoEvents(); }
    void MostrarAcceso(ModeloAcceso& modelo) override {
        CerrarAviso();
        base_.MostrarAcceso(modelo);
    }
    void MostrarConsulta(Lib_FrmCons3& formulario) override;
    void MostrarConsultaArbol(Lib_FrmCons3Tree& formulario) override {
        CerrarAviso();
        if (!cancelado_) base_.MostrarConsultaArbol(formulario);
    }
    void EsperarTrabajo(const std::function<void()>& trabajo, const std::function<void()>& cancelar) override {
        base_.EsperarTrabajo(trabajo, cancelar);
    }
    // The progress notice that any window shown through this door closes first.
    void FijarAviso(Dll_Display* aviso) { aviso_ = aviso; }
    // Whether the operator pressed the notice's "Cancelar" before it closed.
    bool AvisoCancelado() const { return cancelado_; }
    MedidasConsulta MedidasListaConsulta() const override { return base_.MedidasListaConsulta(); }
    std::string TituloPredeterminado() const override { return base_.TituloPredeterminado(); }

private:
    void CerrarAviso() {
        if (!aviso_ || !aviso_->Abierto()) return;
        bool cancelado = false;
        aviso_->CartelMostrar(cancelado);
        cancelado_ = cancelado_ || cancelado;
        aviso_->CartelCerrar();
    }
    InterfazUsuario& base_;
    Dll_Display* aviso_ = nullptr;
    bool cancelado_ = false;
};

}  // namespace holdara
