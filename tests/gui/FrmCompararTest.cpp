// The comparison window offscreen, opened as the operator opens it: from
// "Comparar..." in the group settings window of DEMO_NORTE (administrator),
// over the demo group and its recorded link to DEMO_CENTRO. It shows a row per
// table with its counts and the chosen table's examples, saves the CSV and the
// script through its file dialog (the script, run on the target, leaves
// nothing to carry), shows the suite's progress notice and stops on its
// "Cancelar", and closes with Escape.

#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

#include "access/CreadorEmpresa.h"
#include "apoyo/CarpetaPrueba.h"
#include "apoyo/CsvPrueba.h"
#include "apoyo/SesionPrueba.h"
#include "GrupoEnlazadoPrueba.h"
#include "comparar/FrmComparar.h"
#include "db/ado/Connection.h"
#include "db/ado/OpcionesConexion.h"
#include "progress/Lbf_CtrlDisplay.h"
#include "settings/FrmHoldara.h"
#include "startup/Aplicacion.h"
#include "startup/ModGlobal.h"

using namespace holdara;
using holdara::pruebas::CarpetaPrueba;
using holdara::pruebas::InterfazPrueba;
using holdara::pruebas::VariableTemporal;

namespace {

const char* kLineaNorte = "@Server=(local); @DbName=DEMO_NORTE; @Usuario=ADMIN; @Password=x; @Caja=1;mido@";

class FrmCompararPrueba : public pruebas::GrupoEnlazadoPrueba {
protected:
    FrmCompararPrueba() : GrupoEnlazadoPrueba(kLineaNorte) {}

    // Clicks the button and waits for the comparison.
    FrmComparar* Comparar() {
        QTest::mouseClick(frm->cmdComparar, Qt::LeftButton);
        FrmComparar* c = frm->Comparacion();
        if (!c) return nullptr;
        if (c->Comparando()) {
            QSignalSpy hecha(c, &FrmComparar::Comparada);
            EXPECT_TRUE(hecha.wait(20000));
        }
        return c;
    }

    static QString Celda(FrmComparar* c, int fila, int columna) {
        auto* item = c->tblTablas->item(fila, columna);
        return item ? item->text() : QString();
    }

    // Types the name into the open save dialog and presses Enter. (QTRY_VERIFY
    // would leave the test silently on a timeout: the waits here fail it.)
    void GuardarComo(FrmComparar* c, const std::string& nombre) {
        // The dialog of an earlier save is gone first.
        ASSERT_TRUE(QTest::qWaitFor([&] { return c->findChild<QFileDialog*>("dlgGuardar") == nullptr; }));
        QTest::mouseClick(c->cmdGuardar, Qt::LeftButton);
        auto* dialogo = c->findChild<QFileDialog*>("dlgGuardar");
        ASSERT_NE(dialogo, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([&] { return dialogo->isVisible(); }));
        auto* campo = dialogo->findChild<QLineEdit*>("fileNameEdit");
        ASSERT_NE(campo, nullptr);
        campo->setFocus();
        campo->setText(QString::fromStdString(carpeta.Ruta(nombre)));
        QTest::keyClick(campo, Qt::Key_Return);
    }

};

TEST_F(FrmCompararPrueba, UnaFilaPorTablaConSusEjemplosYGuardaCsvYScript) {
    EXPECT_EQ(frm->cmdComparar->text(), "Comparar...");
    FrmComparar* c = Comparar();
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(c->isVisible());
    EXPECT_EQ(c->windowTitle(), "Comparar con el destino");
    EXPECT_EQ(c->lblEstado->text(),
              "Empresa: DEMO_NORTE / (LOCAL). Destino: DEMO_CENTRO / (LOCAL). Hay diferencias.");
    ASSERT_EQ(c->tblTablas->rowCount(), 5);
    EXPECT_EQ(Celda(c, 0, 0), "MA_CUENTAS");
    EXPECT_EQ(Celda(c, 0, 1), "distinta");
    EXPECT_EQ(Celda(c, 0, 2), "5");
    EXPECT_EQ(Celda(c, 0, 3), "5");
    EXPECT_EQ(Celda(c, 3, 0), "V_MA_ARTICULOS");
    EXPECT_EQ(Celda(c, 3, 1), "igual");
    EXPECT_EQ(Celda(c, 3, 5), "6");
    EXPECT_TRUE(c->txtEjemplos->toPlainText().startsWith("Solo en la empresa:\n    C1001\n"))
        << c->txtEjemplos->toPlainText().toStdString();

    // The operator moves to the branches with the keyboard: their examples show.
    c->tblTablas->setFocus();
    QTest::keyClick(c->tblTablas, Qt::Key_Down);
    QTest::keyClick(c->tblTablas, Qt::Key_Down);
    EXPECT_EQ(c->tblTablas->currentRow(), 2);
    EXPECT_TRUE(c->txtEjemplos->toPlainText().contains("C1001, 2")) << c->txtEjemplos->toPlainText().toStdString();

    GuardarComo(c, "comparacion.csv");
    ASSERT_TRUE(QTest::qWaitFor([&] { return carpeta.Existe("comparacion.csv"); }));
    const auto filas = pruebas::LeerCsv(carpeta.Leer("comparacion.csv"));
    ASSERT_EQ(filas.size(), 6u);
    EXPECT_EQ(filas[1][0], "MA_CUENTAS");

    GuardarComo(c, "al-dia.sql");
    ASSERT_TRUE(QTest::qWaitFor([&] { return carpeta.Existe("al-dia.sql"); }));
    const std::string script = carpeta.Leer("al-dia.sql");
    EXPECT_NE(script.find("COMMIT TRANSACTION;"), std::string::npos) << script;
    EXPECT_TRUE(ui.Historial.empty());

    // Run on the target, the script leaves nothing to carry.
    {
        OpcionesConexion o;
        o.CarpetaDatos = carpeta.Ruta("datos");
        Connection centro(o);
        centro.Open("PROVIDER=SQLOLEDB;Server=(local);Database =DEMO_CENTRO;");
        centro.Execute(script);
    }
    QTest::mouseClick(c->cmdActualizar, Qt::LeftButton);
    if (c->Comparando()) {
        QSignalSpy hecha(c, &FrmComparar::Comparada);
        ASSERT_TRUE(hecha.wait(20000));
    }
    EXPECT_TRUE(c->lblEstado->text().endsWith("Todas las tablas coinciden.")) << c->lblEstado->text().toStdString();

    // Escape closes it; the settings window stays.
    c->activateWindow();
    c->cmdCerrar->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return c->focusWidget() != nullptr; }));
    QTest::keyClick(c->focusWidget(), Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([&] { return frm->Comparacion() == nullptr; }));
    EXPECT_TRUE(frm->isVisible());
}

// While comparing, the suite's progress notice is up (not a bar of the
// window's own); its "Cancelar" stops the comparison, and the notice goes.
TEST_F(FrmCompararPrueba, ElAvisoDeProgresoCancelaLaComparacion) {
    QTest::mouseClick(frm->cmdComparar, Qt::LeftButton);
    FrmComparar* c = frm->Comparacion();
    ASSERT_NE(c, nullptr);
    if (!c->Comparando()) GTEST_SKIP() << "the comparison ended before it could be stopped";
    Lbf_CtrlDisplay* aviso = c->Aviso();
    ASSERT_NE(aviso, nullptr);
    EXPECT_TRUE(aviso->isVisible());
    EXPECT_EQ(aviso->windowTitle(), "Comparar con el destino");
    EXPECT_TRUE(aviso->CmdDisplayCancelar->isVisible());
    EXPECT_TRUE(aviso->LblCtrol[0]->text().startsWith("Comparando DEMO_NORTE")) << aviso->LblCtrol[0]->text().toStdString();
    QSignalSpy hecha(c, &FrmComparar::Comparada);
    QTest::mouseClick(aviso->CmdDisplayCancelar, Qt::LeftButton);
    ASSERT_TRUE(hecha.wait(20000));
    EXPECT_TRUE(c->Resultado().Cancelada);
    EXPECT_TRUE(c->lblEstado->text().endsWith("Comparación cancelada.")) << c->lblEstado->text().toStdString();
    EXPECT_FALSE(c->cmdGuardar->isEnabled());
    EXPECT_TRUE(c->cmdActualizar->isEnabled());
    EXPECT_EQ(c->Aviso(), nullptr);
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_FALSE(qobject_cast<Lbf_CtrlDisplay*>(w) && w->isVisible());

    // Compared again to the end, the notice closes with it.
    QSignalSpy otra(c, &FrmComparar::Comparada);
    QTest::mouseClick(c->cmdActualizar, Qt::LeftButton);
    EXPECT_NE(c->Aviso(), nullptr);
    ASSERT_TRUE(otra.count() > 0 || otra.wait(20000));
    EXPECT_FALSE(c->Resultado().Cancelada);
    EXPECT_EQ(c->Aviso(), nullptr);
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_FALSE(qobject_cast<Lbf_CtrlDisplay*>(w) && w->isVisible());
}

// The window opens within the screen's available area, however small the
// screen or large the scale.
TEST_F(FrmCompararPrueba, DentroDeLaPantalla) {
    FrmComparar* c = Comparar();
    ASSERT_NE(c, nullptr);
    const QRect area = QApplication::primaryScreen()->availableGeometry();
    EXPECT_TRUE(area.contains(c->frameGeometry()))
        << c->frameGeometry().width() << "x" << c->frameGeometry().height() << " in " << area.width() << "x"
        << area.height();
}

}  // namespace
