#pragma once
// The access dialog without its window: the boxes' texts, the platform
// choice, the list of registered databases and the procedures that fill them
// from BASES.TXT. The Qt dialog shows these fields and calls these methods
// from its events (click and key down in the list: lstBases_Click).

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace holdara {

class Aplicacion;
class Utilidades;

// The dialog's text boxes, by their control names.
enum class CajaAcceso { TxtUserId, TxtUserPassword, TxtDbName, TxtServidor, TxtPuerto };

class ModeloAcceso {
public:
    ModeloAcceso(const Aplicacion& app, Utilidades& util);

    // Boxes, with their initial texts.
    std::string TxtUserId = " ";
    std::string TxtUserPassword;
    std::string TxtDbName;
    std::string TxtServidor;
    std::string TxtPuerto = "1433";
    int CboPlataformaDB = 0;  // 0 SQL Server, 1 ORACLE

    // The display names listed and the selected one (-1: none).
    std::vector<std::string> lstBases;
    int lstBasesIndice = -1;

    // True after "Aceptar", false after "Cancelar".
    bool Aceptar = false;

    // The last entry found by DatosBase (password deciphered) and the port
    // value shown in the port box; the port starts as the box does.
    std::string mServidor, mBaseDatos, mUsuario, mClave;
    std::string mPuerto = "1433";
    // BASES.TXT as llenarlist computed it.
    std::string mRutaBases;

    // Fills lstBases with the display names of BASES.TXT (entries with a blank
    // name are not listed) and selects the first, which shows it
    // (lstBases_Click). Failures go to GTratamientoErrores labelled "FormLoad".
    void llenarlist();

    // Keeps server, database, user and password of the first entry whose
    // trimmed display name equals the trimmed Nombre exactly (letter case
    // counts); keeps nothing when none does. A failure closes the file, shows
    // MostrarError and ends.
    void DatosBase(const std::string& Nombre);

    // Shows the selected entry: server (without ":" port, upper case, when it
    // has one), database and port; user and password boxes emptied.
    void AsignarDatosBase();

    // Selection of the list by the operator (no event).
    void SeleccionarBase(int indice) { lstBasesIndice = indice; }
    // The list's click and key-down events.
    void lstBases_Click() { AsignarDatosBase(); }

    // The selected display name, or empty text.
    std::string BaseSeleccionada() const;

    // The form's load: the list of BASES.TXT (showing its first entry), then
    // the prompts of the user, password, database and server boxes.
    void Form_Load();

    // A box by its control name.
    std::string& Texto(CajaAcceso caja);
    // The prompt written into an empty box ("" for the password and the port).
    static const std::string& Prompt(CajaAcceso caja);
    // True while the box shows its prompt.
    bool MuestraPrompt(CajaAcceso caja);

    // When the box is blank or holds its prompt, writes the prompt and returns
    // how many characters from position 0 the view selects (so that typing
    // replaces the whole prompt); otherwise changes nothing and returns none.
    std::optional<int> MensajeInicial(CajaAcceso caja);

    // What a box holds as a value: empty text while it shows its prompt (a
    // prompt is never a server, database or user name).
    std::string ValorCaja(CajaAcceso caja);

    // Whether the typed connection names a server. When it does not, the
    // operator is told so and the box to fill is returned.
    std::optional<CajaAcceso> CajaQueFalta();

    // A box changed by the program or by typing: the change event of that box
    // (the database, server and password boxes show their prompt again when
    // emptied). Writing the text a box already holds is no change.
    void CambiarCaja(CajaAcceso caja, std::string texto);

    // "Registrar" and "Crear Acceso Directo": done by whoever shows the dialog
    // (they need the database object and the desktop); nothing when unset.
    std::function<void(ModeloAcceso&)> AlRegistrar;
    std::function<void(ModeloAcceso&)> AlCrearAccesoDirecto;
    void CmdRegistrar_Click() { if (AlRegistrar) AlRegistrar(*this); Avisar(); }
    void CmdLineaComando_Click() { if (AlCrearAccesoDirecto) AlCrearAccesoDirecto(*this); Avisar(); }

    const Aplicacion& App() const { return *app_; }
    Utilidades& Util() const { return *util_; }

    // Called after the model changed the boxes or the list, for the view to
    // show them again.
    std::function<void()> AlCambiar;

private:
    void Avisar() { if (AlCambiar) AlCambiar(); }

    const Aplicacion* app_;
    Utilidades* util_;
};

}  // namespace holdara
