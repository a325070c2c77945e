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

std::string ModeloAcceso::BaseSeleccionada() const {
    if (lstBasesIndice < 0 || static_cast<size_t>(lstBasesIndice) >= lstBases.size()) return {};
    return lstBases[static_cast<size_t>(lstBasesIndice)];
}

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
            lector.reset();
            if (!lstBases.empty()) {
                lstBasesIndice = 0;
                lstBases_Click();
            }
        })
        .Ejecutar();
    Avisar();
}

void ModeloAcceso::DatosBase(const std::string& Nombre) {
    const std::string buscado = Utilidades::Recortar(Nombre);
    // No entry with a blank name is ever listed, so a blank name finds none.
    if (buscado.empty()) return;
    std::optional<LectorBases> lector;
    // Ends whatever the operator answers; the fields keep what they had.
    auto dialogo = [&](const ErrorRegistro& e) {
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

void ModeloAcceso::AsignarDatosBase() {
    DatosBase(Utilidades::Recortar(BaseSeleccionada()));
    size_t dosPuntos = mServidor.find(':');
    if (dosPuntos != std::string::npos) {
        mPuerto = mServidor.substr(dosPuntos + 1);
        std::string servidor = Utilidades::Mayusculas(Utilidades::Recortar(mServidor));
        mServidor = servidor.substr(0, servidor.find(':'));
    }
    TxtServidor = mServidor;
    TxtUserId.clear();
    TxtUserPassword.clear();
    TxtDbName = mBaseDatos;
    TxtPuerto = mPuerto;
    Avisar();
}

}  // namespace holdara
