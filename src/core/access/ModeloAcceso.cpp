/*
 * Holds the access dialog's state and fills it from BASES.TXT. llenarlist reads every display name
 * into lstBases and selects the first one, which runs lstBases_Click, then AsignarDatosBase, then
 * DatosBase. DatosBase reads the file again for that name and copies its fields into the m*
 * members, and AsignarDatosBase writes them to the boxes through CambiarCaja. Both readers run as
 * Procedimiento steps, so a failure goes to the given dialog and does not escape. A box showing
 * its prompt counts as empty for ValorCaja. DatosBase reads the path stored in mRutaBases.
 */
#include "access/ModeloAcceso.h"

#include <optional>

#include "access/ArchivoBases.h"
#include "access/LectorBases.h"
#include "comun/Procedimiento.h"
#include "comun/TratamientoErrores.h"
#include "startup/Aplicacion.h"
#include "ui/InterfazUsuario.h"
#include "util/Archivos.h"
#include "util/Utilidades.h"

namespace holdara {

ModeloAcceso::ModeloAcceso(const Aplicacion& app, Utilidades& util) : app_(&app), util_(&util) {}

// Any index outside the list, -1 included, gives empty text.
std::string ModeloAcceso::BaseSeleccionada() const {
    if (lstBasesIndice < 0 || static_cast<size_t>(lstBasesIndice) >= lstBases.size()) return {};
    return lstBases[static_cast<size_t>(lstBasesIndice)];
}

// The reader is kept in an optional so that a later step can close it, and so that an ignored
// failed open leaves nothing to read. When the file is missing, the list is emptied, nothing is
// selected and Fin is called before any open is tried; Avisar still runs afterwards.
void ModeloAcceso::llenarlist() {
    std::optional<LectorBases> lector;
    Procedimiento(Politica::ReintentarIgnorar, DialogoG(*app_, "FormLoad"))
        .Paso([&] { mRutaBases = RutaBases(app_->CarpetaPrograma()); })
        .Paso([&] {
            if (!ExisteArchivo(mRutaBases)) {
                lstBases.clear();
                lstBasesIndice = -1;
                Procedimiento::Fin();
            }
        })
        .Paso([&] {
            // The list is cleared again here because the earlier clear happens only when the file
            // is missing.
            lstBases.clear();
            lstBasesIndice = -1;
            lector.emplace(mRutaBases);
        })
        .Paso([&] {
            if (!lector) return;  // the open was ignored: nothing to read
            EntradaBase e;
            while (lector->Siguiente(e))
                if (!Utilidades::Recortar(e.Nombre).empty()) lstBases.push_back(e.Nombre);
        })
        .Paso([&] {
            // The file is closed before lstBases_Click, because that call opens BASES.TXT again
            // through DatosBase.
            lector.reset();
            if (!lstBases.empty()) {
                lstBasesIndice = 0;
                lstBases_Click();
            }
        })
        .Ejecutar();
    Avisar();
}

// Names are compared after trimming but with letter case, and the first match wins. When nothing
// matches, the m* fields are left untouched; CmdRegistrar_Click relies on this by clearing
// mServidor first and then testing it.
void ModeloAcceso::DatosBase(const std::string& Nombre) {
    const std::string buscado = Utilidades::Recortar(Nombre);
    // No entry with a blank name is ever listed, so a blank name finds none.
    if (buscado.empty()) return;
    std::optional<LectorBases> lector;
    // Ends whatever the operator answers; the fields keep what they had.
    auto dialogo = [&](const ErrorRegistro& e) {
        // The file is closed before the message is shown.
        lector.reset();
        util_->MostrarError(e);
        return Respuesta::Abortar;
    };
    Procedimiento(Politica::ReintentarIgnorar, dialogo)
        .Paso([&] {
            if (!ExisteArchivo(mRutaBases)) Procedimiento::Fin();
        })
        .Paso([&] { lector.emplace(mRutaBases); })
        .Paso([&] {
            EntradaBase e;
            while (lector->Siguiente(e)) {
                if (Utilidades::Recortar(e.Nombre) != buscado) continue;
                mServidor = e.Servidor;
                mBaseDatos = e.Base;
                mUsuario = e.Usuario;
                mClave = util_->Desencriptar(e.ClaveCifrada);
                break;
            }
        })
        .Paso([&] { lector.reset(); })
        .Ejecutar();
}

// Example: the server "sql01:1444" gives mPuerto "1444" and the box text "SQL01". A server without
// a colon is shown as it is, and mPuerto keeps its previous value.
void ModeloAcceso::AsignarDatosBase() {
    DatosBase(Utilidades::Recortar(BaseSeleccionada()));
    size_t dosPuntos = mServidor.find(':');
    if (dosPuntos != std::string::npos) {
        mPuerto = mServidor.substr(dosPuntos + 1);
        std::string servidor = Utilidades::Mayusculas(Utilidades::Recortar(mServidor));
        mServidor = servidor.substr(0, servidor.find(':'));
    }
    // Written as the program writes a box: each change runs that box's event.
    CambiarCaja(CajaAcceso::TxtServidor, mServidor);
    // The user box gets no prompt back here, because CambiarCaja restores prompts only in the
    // database, server and password boxes.
    CambiarCaja(CajaAcceso::TxtUserId, "");
    CambiarCaja(CajaAcceso::TxtUserPassword, "");
    CambiarCaja(CajaAcceso::TxtDbName, mBaseDatos);
    CambiarCaja(CajaAcceso::TxtPuerto, mPuerto);
    Avisar();
}

// The list is loaded first so that the first entry fills its boxes; the prompts then go only into
// boxes left blank. The initial " " of TxtUserId trims to empty, so that box gets its prompt.
void ModeloAcceso::Form_Load() {
    llenarlist();
    for (CajaAcceso c : {CajaAcceso::TxtUserId, CajaAcceso::TxtUserPassword, CajaAcceso::TxtDbName,
                         CajaAcceso::TxtServidor})
        MensajeInicial(c);
    Avisar();
}

// TxtPuerto, and any other value, falls out of the switch and maps to the port box.
std::string& ModeloAcceso::Texto(CajaAcceso caja) {
    switch (caja) {
        case CajaAcceso::TxtUserId: return TxtUserId;
        case CajaAcceso::TxtUserPassword: return TxtUserPassword;
        case CajaAcceso::TxtDbName: return TxtDbName;
        case CajaAcceso::TxtServidor: return TxtServidor;
        case CajaAcceso::TxtPuerto: break;
    }
    return TxtPuerto;
}

// The prompts are function-local statics so that the references returned stay valid.
const std::string& ModeloAcceso::Prompt(CajaAcceso caja) {
    static const std::string usuario = "Ingrese el usuario";
    static const std::string base = "ingrese el nombre de la base de datos";
    static const std::string servidor = "ingrese el nombre del servidor e instancia";
    static const std::string ninguno;
    switch (caja) {
        case CajaAcceso::TxtUserId: return usuario;
        case CajaAcceso::TxtDbName: return base;
        case CajaAcceso::TxtServidor: return servidor;
        default: return ninguno;
    }
}

// The empty-prompt check keeps the password and port boxes from ever counting as showing a prompt.
bool ModeloAcceso::MuestraPrompt(CajaAcceso caja) {
    return !Prompt(caja).empty() && Texto(caja) == Prompt(caja);
}

// Example: a server box holding "  " gets "ingrese el nombre del servidor e instancia" and the
// call returns 42. The password box gets "" and the call returns 0.
std::optional<int> ModeloAcceso::MensajeInicial(CajaAcceso caja) {
    std::string& texto = Texto(caja);
    const std::string& prompt = Prompt(caja);
    if (!Utilidades::Recortar(texto).empty() && texto != prompt) return std::nullopt;
    texto = prompt;
    return static_cast<int>(Utilidades::Recortar(texto).size());
}

std::string ModeloAcceso::ValorCaja(CajaAcceso caja) {
    return MuestraPrompt(caja) ? std::string() : Texto(caja);
}

std::optional<CajaAcceso> ModeloAcceso::CajaQueFalta() {
    // Only the server: an entry of the list is accepted with an empty login.
    if (!Utilidades::Recortar(ValorCaja(CajaAcceso::TxtServidor)).empty()) return std::nullopt;
    app_->Ui().MsgBox("Falta el servidor: escriba su nombre o elija una conexión registrada.", Estilo::Exclamacion,
                      "Control de Acceso");
    return CajaAcceso::TxtServidor;
}

// Example: writing "" into TxtDbName empties it, and MensajeInicial then puts the database prompt
// back.
void ModeloAcceso::CambiarCaja(CajaAcceso caja, std::string texto) {
    // A box written with the text it already holds does not change.
    if (Texto(caja) == texto) return;
    Texto(caja) = std::move(texto);
    if (caja == CajaAcceso::TxtDbName || caja == CajaAcceso::TxtServidor || caja == CajaAcceso::TxtUserPassword)
        MensajeInicial(caja);
}

}  // namespace holdara
