#pragma once
// The group settings window offscreen, opened on a parameter line over the
// demo group whose companies are already linked, as the windows reached from
// its buttons (the group map, the comparison) are opened by the operator.

#include <QApplication>
#include <gtest/gtest.h>

#include <memory>

#include "access/CreadorEmpresa.h"
#include "apoyo/CarpetaPrueba.h"
#include "apoyo/SesionPrueba.h"
#include "settings/FrmHoldara.h"
#include "startup/Aplicacion.h"
#include "startup/ModGlobal.h"

namespace holdara::pruebas {

class GrupoEnlazadoPrueba : public ::testing::Test {
protected:
    explicit GrupoEnlazadoPrueba(const char* linea) : app(ui, carpeta.Ruta(), "holdara", linea), global(app) {
        {
            InterfazPrueba creacion;
            Aplicacion otra(creacion, carpeta.Ruta());
            ModGlobal g(otra);
            CreadorEmpresa creador(g);
            creador.CrearGrupoDemo();
            creador.CrearEnlacesDemo();
        }
        frm = std::make_unique<FrmHoldara>(global);
        frm->Form_Load();
        frm->show();
    }
    ~GrupoEnlazadoPrueba() override {
        frm.reset();
        QApplication::processEvents();
    }

    VariableTemporal sinAjustes_{"HOLDARA_AJUSTES", nullptr};
    CarpetaPrueba carpeta;
    InterfazPrueba ui;
    Aplicacion app;
    ModGlobal global;
    std::unique_ptr<FrmHoldara> frm;
};

}  // namespace holdara::pruebas
