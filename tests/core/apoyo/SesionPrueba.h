#pragma once
// A running program for tests of the database object: a temporary program
// folder whose datos/ folder holds the company databases, the scripted UI, the
// application and the program-wide state whose DB() is the object under test.
// Nothing is read from the developer's machine (the settings file is the one
// of the temporary folder, which does not exist, so every setting has its
// default: the data folder is <program folder>datos/).
//
// Statement tests run on every row of FormasDeConexion() (FormaDeConexion.h).

#include <functional>
#include <string>
#include <vector>

#include "apoyo/CarpetaPrueba.h"
#include "startup/Aplicacion.h"
#include "startup/ModGlobal.h"
#include "ui/InterfazGuionada.h"

namespace holdara {
class DB_Dll;
}

namespace holdara::pruebas {

// The scripted UI, plus what the operator does while a message box is up
// (before answering it), such as fixing the cause of an error.
class InterfazPrueba : public InterfazGuionada {
public:
    std::function<void(const Mostrado&)> AlMostrarMensaje;
    int MsgBox(const std::string& texto, int estilo, const std::string& titulo) override {
        int r = InterfazGuionada::MsgBox(texto, estilo, titulo);
        if (AlMostrarMensaje) AlMostrarMensaje(Historial.back());
        return r;
    }
};

class SesionPrueba {
public:
    // Creates datos/EMPRESA.db with the company schema and the users ADMIN
    // (Administrador 1), ana (0) and nulo (NULL).
    SesionPrueba();

    DB_Dll& DB() { return global.DB(); }
    // The data folder, ending in "/", and a database file in it.
    std::string CarpetaDatos() const { return carpeta.Ruta("datos/"); }
    std::string Archivo(const std::string& base) const { return CarpetaDatos() + base + ".db"; }
    // Creates datos/<base>.db from the script.
    void CrearBase(const std::string& base, const std::string& script) const;
    // The lines of QLERR.LOG in the program folder, without their CR LF.
    std::vector<std::string> LineasRegistro() const;

private:
    VariableTemporal sinAjustes_;  // HOLDARA_AJUSTES unset: settings of the program folder

public:
    CarpetaPrueba carpeta;
    InterfazPrueba ui;
    Aplicacion app;
    ModGlobal global;
};

}  // namespace holdara::pruebas
