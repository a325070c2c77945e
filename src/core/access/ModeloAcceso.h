#pragma once
// The access dialog without its window: the boxes' texts, the platform
// choice, the list of registered databases and the procedures that fill them
// from BASES.TXT. The Qt dialog shows these fields and calls these methods
// from its events (click and key down in the list: lstBases_Click).

#include <functional>
#include <string>
#include <vector>

namespace holdara {

class Aplicacion;
class Utilidades;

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

    // Called after the model changed the boxes or the list, for the view to
    // show them again.
    std::function<void()> AlCambiar;

private:
    void Avisar() { if (AlCambiar) AlCambiar(); }

    const Aplicacion* app_;
    Utilidades* util_;
};

}  // namespace holdara
