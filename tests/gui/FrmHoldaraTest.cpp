#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <memory>
#include <set>

#include "access/CreadorEmpresa.h"
#include "access/ModeloAcceso.h"
#include "apoyo/CarpetaPrueba.h"
#include "apoyo/SesionPrueba.h"
#include "db/DB_Dll.h"
#include "progress/Lbf_CtrlDisplay.h"
#include "settings/FrmHoldara.h"
#include "startup/AlmacenConfiguracion.h"
#include "startup/Aplicacion.h"
#include "startup/ModGlobal.h"

using namespace holdara;
using holdara::pruebas::CarpetaPrueba;
using holdara::pruebas::InterfazPrueba;
using holdara::pruebas::VariableTemporal;

namespace {

const char* kLineaNorte = "@Server=(local); @DbName=DEMO_NORTE; @Usuario=DEMO_NORTE; @Password=DEMO_NORTE; "
                          "@UsuarioLogeado=otro; @Caja=1;mido@";

// One start of the program in the same folder: its own UI, state and window.
struct Arranque {
    Arranque(const CarpetaPrueba& carpeta, const std::string& linea)
        : app(ui, carpeta.Ruta(), "holdara", linea), global(app), frm(global) {}
    InterfazPrueba ui;
    Aplicacion app;
    ModGlobal global;
    FrmHoldara frm;
};

class FrmHoldaraPrueba : public ::testing::Test {
protected:
    FrmHoldaraPrueba() {
        InterfazPrueba ui;
        Aplicacion app(ui, carpeta.Ruta());
        ModGlobal global(app);
        CreadorEmpresa(global).CrearGrupoDemo();
    }

    std::unique_ptr<Arranque> Iniciar(const std::string& linea = kLineaNorte) {
        auto a = std::make_unique<Arranque>(carpeta, linea);
        a->frm.Form_Load();
        return a;
    }

    static std::set<std::string> Seleccionadas(FrmHoldara& f) {
        std::set<std::string> r;
        for (QListWidgetItem* item : f.lstTablas->selectedItems()) r.insert(item->text().toStdString());
        return r;
    }

    static void Seleccionar(FrmHoldara& f, const std::string& tabla) {
        auto items = f.lstTablas->findItems(QString::fromStdString(tabla), Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1) << tabla;
        items.front()->setSelected(true);
    }

    VariableTemporal sinAjustes_{"HOLDARA_AJUSTES", nullptr};
    CarpetaPrueba carpeta;
};

TEST_F(FrmHoldaraPrueba, ArrancaConLaLineaCompletaSinDialogo) {
    auto a = Iniciar();
    EXPECT_TRUE(a->ui.Historial.empty());
    EXPECT_TRUE(a->global.DB().gOpenFlag);
    // The logged user is the connection's, whatever @UsuarioLogeado said.
    EXPECT_EQ(a->global.Sesion.gUsuarioLogeado, "DEMO_NORTE");
    EXPECT_EQ(a->global.Sesion.gTimeOut, 360);
    EXPECT_EQ(a->global.Sesion.gCadenaDSN, "DSN=DEMO_NORTE; UID=DEMO_NORTE; PWD=DEMO_NORTE");
    FrmHoldara& f = a->frm;
    EXPECT_EQ(f.windowTitle(), "Holdara");
    // The other two companies, not the current one.
    ASSERT_EQ(f.cboEmpresas->count(), 2);
    EXPECT_EQ(f.cboEmpresas->itemText(0), "DEMO_CENTRO / (LOCAL)");
    EXPECT_EQ(f.cboEmpresas->itemText(1), "DEMO_SUR / (LOCAL)");
    EXPECT_EQ(f.cboEmpresas->currentIndex(), -1);
    // A fresh database: the three kinds checked, no group, no table.
    EXPECT_TRUE(f.ChkInsert->isChecked());
    EXPECT_TRUE(f.chkUpdate->isChecked());
    EXPECT_TRUE(f.chkDelete->isChecked());
    EXPECT_FALSE(f.chkDeshabilitar->isChecked());
    for (QCheckBox* c : f.ChkTablas) EXPECT_FALSE(c->isChecked());
    EXPECT_TRUE(Seleccionadas(f).empty());
    // Tables of the catalogue with the group prefixes, TA_MENU left out, no views.
    EXPECT_FALSE(f.lstTablas->findItems("MA_CUENTAS", Qt::MatchExactly).isEmpty());
    EXPECT_FALSE(f.lstTablas->findItems("V_TA_FAMILIAS", Qt::MatchExactly).isEmpty());
    EXPECT_TRUE(f.lstTablas->findItems("TA_MENU", Qt::MatchExactly).isEmpty());
    EXPECT_TRUE(f.lstTablas->findItems("MV_ASIENTOS", Qt::MatchExactly).isEmpty());
    EXPECT_TRUE(f.lstTablas->findItems("VT_CLIENTES", Qt::MatchExactly).isEmpty());
}

TEST_F(FrmHoldaraPrueba, SinServidorNiUsuarioPideElAccesoYConectaConLoElegido) {
    auto a = std::make_unique<Arranque>(carpeta, "");
    a->ui.AccionesAcceso.push_back([](ModeloAcceso& m) {
        // Picks the second registered company and types the login.
        m.SeleccionarBase(1);
        m.lstBases_Click();
        m.TxtUserId = "DEMO_CENTRO";
        m.TxtUserPassword = "DEMO_CENTRO";
        m.Aceptar = true;
    });
    a->frm.Form_Load();
    EXPECT_TRUE(a->global.DB().gOpenFlag);
    EXPECT_EQ(a->global.DB().gDBName, "DEMO_CENTRO");
    EXPECT_EQ(a->frm.cboEmpresas->count(), 2);
    EXPECT_EQ(a->frm.cboEmpresas->itemText(0), "DEMO_NORTE / (LOCAL)");
}

TEST_F(FrmHoldaraPrueba, CancelarElAccesoTerminaElPrograma) {
    auto a = std::make_unique<Arranque>(carpeta, "");
    EXPECT_THROW(a->frm.Form_Load(), ProgramaTerminado);
    ASSERT_EQ(a->ui.Historial.size(), 1u);  // only the access dialog, no message
    EXPECT_EQ(a->ui.Historial[0].Clase, InterfazGuionada::Tipo::Acceso);
}

TEST_F(FrmHoldaraPrueba, ReglasDeLosGrupos) {
    auto a = Iniciar();
    FrmHoldara& f = a->frm;
    f.ChkTablas[0]->click();  // Clientes
    EXPECT_EQ(Seleccionadas(f), (std::set<std::string>{"MA_CUENTAS", "MA_CUENTASADIC", "MA_CUENTASSUC"}));
    f.ChkTablas[2]->click();  // Proveedores checked: the same two stay selected
    f.ChkTablas[2]->click();  // ... and unchecked deselects them
    EXPECT_EQ(Seleccionadas(f), (std::set<std::string>{"MA_CUENTASSUC"}));

    f.lstTablas->clearSelection();
    f.ChkTablas[0]->setChecked(false);
    f.ChkTablas[3]->click();  // Maestros
    auto sel = Seleccionadas(f);
    EXPECT_TRUE(sel.count("MA_CONTACTOS"));
    EXPECT_TRUE(sel.count("P_MA_LEGAJOS"));
    EXPECT_TRUE(sel.count("V_MA_MANTENIMIENTOS"));
    EXPECT_FALSE(sel.count("MA_CUENTAS"));
    EXPECT_FALSE(sel.count("V_MA_ARTICULOS"));
    EXPECT_FALSE(sel.count("TA_BANCOS"));

    f.lstTablas->clearSelection();
    f.ChkTablas[5]->click();  // Tablas
    sel = Seleccionadas(f);
    EXPECT_TRUE(sel.count("TA_BANCOS"));
    EXPECT_TRUE(sel.count("V_TA_DEPOSITO"));
    EXPECT_FALSE(sel.count("TA_USUARIOS"));
    EXPECT_FALSE(sel.count("TA_TAREAS"));
    EXPECT_FALSE(sel.count("MA_CONTACTOS"));

    f.CmdMarcar->click();
    EXPECT_EQ(static_cast<int>(Seleccionadas(f).size()), f.lstTablas->count());

    // A box checked by the program runs its rule as a click does; set to the
    // state it already has, it runs nothing.
    f.lstTablas->clearSelection();
    f.ChkTablas[1]->setChecked(true);  // Articulos
    EXPECT_EQ(Seleccionadas(f), (std::set<std::string>{"V_MA_ARTICULOS", "V_MA_INSUMOS"}));
    f.lstTablas->clearSelection();
    f.ChkTablas[1]->setChecked(true);
    EXPECT_TRUE(Seleccionadas(f).empty());
}

TEST_F(FrmHoldaraPrueba, AplicarGrabaLasOchoClavesYElSiguienteArranqueLasMuestra) {
    {
        auto a = Iniciar();
        FrmHoldara& f = a->frm;
        f.cboEmpresas->setCurrentIndex(1);  // DEMO_SUR
        f.chkUpdate->setChecked(false);
        f.ChkTablas[1]->click();  // Articulos
        Seleccionar(f, "TA_BANCOS");
        f.cmdAplicar->click();
        ASSERT_EQ(a->ui.Mensajes().size(), 1u);
        EXPECT_EQ(a->ui.Mensajes()[0].Texto, "Proceso Finalizado");
        EXPECT_EQ(a->ui.Mensajes()[0].Titulo, "Aviso al Usuario");
        EXPECT_EQ(a->ui.Mensajes()[0].Estilo, 64);

        AlmacenConfiguracion cfg(a->global);
        std::string aux;
        EXPECT_EQ(cfg.Cfg("GRP_Empresa"), "DEMO_SUR / (LOCAL)");
        EXPECT_EQ(cfg.Cfg("GRP_Deshabilitado"), "0");
        EXPECT_EQ(cfg.Cfg("GRP_Tipos"), "101");
        EXPECT_EQ(cfg.Cfg("GRP_Server"), "(local)");
        EXPECT_EQ(cfg.Cfg("GRP_Base"), "DEMO_SUR");
        EXPECT_EQ(cfg.Cfg("GRP_User"), "dbo");
        EXPECT_EQ(cfg.Cfg("GRP_Checks"), "010000");
        EXPECT_EQ(cfg.Cfg("GRP_Tablas", aux), "");
        // Selected rows in list order, each followed by "|".
        EXPECT_EQ(aux, "TA_BANCOS|V_MA_ARTICULOS|V_MA_INSUMOS|");
    }
    auto b = Iniciar();
    FrmHoldara& f = b->frm;
    EXPECT_EQ(f.cboEmpresas->currentText(), "DEMO_SUR / (LOCAL)");
    EXPECT_TRUE(f.ChkInsert->isChecked());
    EXPECT_FALSE(f.chkUpdate->isChecked());
    EXPECT_TRUE(f.chkDelete->isChecked());
    EXPECT_TRUE(f.ChkTablas[1]->isChecked());
    EXPECT_EQ(Seleccionadas(f), (std::set<std::string>{"TA_BANCOS", "V_MA_ARTICULOS", "V_MA_INSUMOS"}));

    // Unselecting everything is kept too: the old list does not come back.
    f.lstTablas->clearSelection();
    f.ChkTablas[1]->setChecked(false);
    f.lstTablas->clearSelection();
    f.cmdAplicar->click();
    auto c = Iniciar();
    EXPECT_TRUE(Seleccionadas(c->frm).empty());
}

TEST_F(FrmHoldaraPrueba, SinEmpresaAvisaYNoGraba) {
    auto a = Iniciar();
    a->frm.cmdAplicar->click();
    ASSERT_EQ(a->ui.Mensajes().size(), 1u);
    EXPECT_EQ(a->ui.Mensajes()[0].Texto, "Debe Seleccionar una Empresa");
    EXPECT_EQ(a->ui.Mensajes()[0].Titulo, "Aviso al Usuario");
    EXPECT_EQ(AlmacenConfiguracion(a->global).Cfg("GRP_Tipos"), " ");

    // Disabled: nothing to choose, the company keys are written empty.
    a->frm.chkDeshabilitar->setChecked(true);
    a->frm.cmdAplicar->click();
    EXPECT_EQ(a->ui.Mensajes().back().Texto, "Proceso Finalizado");
    EXPECT_EQ(AlmacenConfiguracion(a->global).Cfg("GRP_Deshabilitado"), "1");
    EXPECT_EQ(AlmacenConfiguracion(a->global).Cfg("GRP_Empresa"), "");
}

TEST_F(FrmHoldaraPrueba, EscapeEnCualquierControlTerminaElPrograma) {
    for (const char* control : {"lstTablas", "cboEmpresas", "ChkInsert", "ChkTablas", "cmdAplicar"}) {
        SCOPED_TRACE(control);
        auto a = Iniciar();
        FrmHoldara& f = a->frm;
        f.show();
        // A window of the program still open (a progress notice, which refuses
        // its close box) does not keep it running.
        Lbf_CtrlDisplay aviso;
        aviso.MostrarBotonCancelar(false);
        aviso.Mostrar();
        // The key goes to whichever control has the focus, as the operator's would.
        QTimer::singleShot(0, [&] {
            f.activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
            auto* w = f.findChild<QWidget*>(control);
            ASSERT_NE(w, nullptr);
            w->setFocus();
            ASSERT_EQ(QApplication::focusWidget(), w);
            QTest::keyClick(w, Qt::Key_Escape);
        });
        // The program's event loop ends with the window; a loop still running
        // after a while is a program that did not end.
        QTimer::singleShot(5000, [] { QApplication::exit(99); });
        EXPECT_EQ(QApplication::exec(), 0);
        EXPECT_FALSE(f.isVisible());
    }
}

TEST_F(FrmHoldaraPrueba, ControlesConNombresAccesibles) {
    auto a = Iniciar();
    for (QWidget* w : a->frm.findChildren<QWidget*>()) {
        if (qobject_cast<QCheckBox*>(w) || qobject_cast<QPushButton*>(w) || qobject_cast<QListWidget*>(w) ||
            qobject_cast<QComboBox*>(w))
            EXPECT_FALSE(w->accessibleName().isEmpty()) << w->objectName().toStdString();
    }
    EXPECT_EQ(a->frm.ChkTablas[4]->text(), "&Plan de Cuentas (No Incluir Clientes y Proveedores)");
    EXPECT_EQ(a->frm.cmdAplicar->text(), "&Aplicar");
}

}  // namespace
