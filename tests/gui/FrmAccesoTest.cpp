/*
 * Tests the access dialog's Qt window over its ModeloAcceso, offscreen. Each test registers
 * entries, then runs the model's load, builds FrmAcceso over the model and shows it modally. The
 * checks run inside a zero-delay timer callback, which fires once the modal loop is running. After
 * the dialog closes, the test reads what the model was left holding. The cases cover entries
 * filling the boxes, double-click and Enter, tab order, prompts and the password mask, Cancel and
 * Escape, and accessible names.
 */
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

#include "access/ArchivoBases.h"
#include "access/FrmAcceso.h"
#include "access/ModeloAcceso.h"
#include "apoyo/CarpetaPrueba.h"
#include "startup/Aplicacion.h"
#include "ui/InterfazGuionada.h"
#include "util/Utilidades.h"

using namespace holdara;

namespace {

// Members are built in declaration order: the temporary folder comes first, because app and util
// take paths inside it. The model is built last, over the already constructed app and util.
class FrmAccesoPrueba : public ::testing::Test {
protected:
    FrmAccesoPrueba() : app(ui, carpeta.Ruta()), util(ui, carpeta.Ruta("holdara.key")), modelo(app, util) {}

    // Passes the same base string for the three middle parameters of AgregarBase, with the display
    // name first and the server last.
    void Registrar(const std::string& nombre, const std::string& base, const std::string& servidor) {
        AgregarBase(app, util, nombre, base, base, base, servidor);
    }

    // Runs the load, shows the dialog and lets `operador` act on it once it is up.
    void Mostrar(std::function<void(FrmAcceso&)> operador) {
        // Form_Load runs before FrmAcceso is constructed, so the dialog is built over a model that
        // is already loaded.
        modelo.Form_Load();
        FrmAcceso frm(modelo);
        // The zero-delay timer fires only once MostrarModal's event loop is running, so `operador`
        // sees the dialog shown. Capturing frm by reference is valid because MostrarModal blocks
        // until the dialog closes. The reject ends the modal loop when `operador` left the dialog
        // open, so the test cannot hang.
        QTimer::singleShot(0, [&] {
            operador(frm);
            if (frm.isVisible()) frm.reject();
        });
        frm.MostrarModal();
    }

    pruebas::CarpetaPrueba carpeta;
    InterfazGuionada ui;
    Aplicacion app;
    Utilidades util;
    ModeloAcceso modelo;
};

// The first entry's server "srv01:1500" appears as "SRV01" with port "1500". Choosing the second
// entry, "srv02" with no port, shows the server as registered and leaves 1500 in the port box. The
// dialog ends through the fixture's reject, so Aceptar stays false.
TEST_F(FrmAccesoPrueba, ElegirUnaConexionRegistradaLlenaLasCajas) {
    Registrar("SUCURSAL1 / SRV01", "SUCURSAL1", "srv01:1500");
    Registrar("CENTRAL / SRV02", "CENTRAL", "srv02");
    Mostrar([&](FrmAcceso& f) {
        ASSERT_EQ(f.lstBases->count(), 2);
        EXPECT_EQ(f.lstBases->item(0)->text(), "SUCURSAL1 / SRV01");
        // The first entry is shown at load: port taken out of the server.
        EXPECT_EQ(f.TxtServidor->text(), "SRV01");
        EXPECT_EQ(f.TxtDbName->text(), "SUCURSAL1");
        EXPECT_EQ(f.TxtPuerto->text(), "1500");
        EXPECT_EQ(f.TxtUserPassword->text(), "");
        f.lstBases->setCurrentRow(1);
        EXPECT_EQ(f.TxtServidor->text(), "srv02");
        EXPECT_EQ(f.TxtDbName->text(), "CENTRAL");
        EXPECT_EQ(f.TxtPuerto->text(), "1500");  // no port: the box keeps the last one
    });
    EXPECT_FALSE(modelo.Aceptar);
}

// A single click first makes the entry current, then the double-click accepts. The test expects
// the user that was typed as "ana" to reach the model empty, along with the password.
TEST_F(FrmAccesoPrueba, DobleClicAceptaConUsuarioYClaveVacios) {
    Registrar("CENTRAL / SRV02", "CENTRAL", "srv02");
    Mostrar([&](FrmAcceso& f) {
        f.TxtUserId->setText("ana");
        QListWidgetItem* item = f.lstBases->item(0);
        QRect r = f.lstBases->visualItemRect(item);
        QTest::mouseClick(f.lstBases->viewport(), Qt::LeftButton, {}, r.center());
        QTest::mouseDClick(f.lstBases->viewport(), Qt::LeftButton, {}, r.center());
    });
    EXPECT_TRUE(modelo.Aceptar);
    EXPECT_EQ(modelo.TxtDbName, "CENTRAL");
    EXPECT_EQ(modelo.TxtServidor, "srv02");
    EXPECT_EQ(modelo.TxtUserId, "");
}

// The row is already current, so a click on it cannot be a change of selection. The boxes are
// still refilled from the entry, overwriting the edited database and server, and the dialog stays
// open.
TEST_F(FrmAccesoPrueba, ClicEnLaEntradaYaElegidaLlenaLasCajas) {
    Registrar("CENTRAL / SRV02", "CENTRAL", "srv02");
    Mostrar([&](FrmAcceso& f) {
        ASSERT_EQ(f.lstBases->currentRow(), 0);
        QTest::keyClicks(f.TxtDbName, "X");
        f.TxtServidor->setText("otro");
        QRect r = f.lstBases->visualItemRect(f.lstBases->item(0));
        QTest::mouseClick(f.lstBases->viewport(), Qt::LeftButton, {}, r.center());
        EXPECT_EQ(f.TxtDbName->text(), "CENTRAL");
        EXPECT_EQ(f.TxtServidor->text(), "srv02");
        EXPECT_TRUE(f.isVisible());
    });
}

// From the list, Tab goes to the accept button, and Backtab leaves the typed user and password
// untouched. Down is handled as the list's own key: it moves to row 1 and shows that entry, which
// clears the user box.
TEST_F(FrmAccesoPrueba, TabulacionPorLaListaConservaElUsuarioYLaClave) {
    Registrar("CENTRAL / SRV02", "CENTRAL", "srv02");
    Registrar("SUR / SRV03", "SUR", "srv03");
    Mostrar([&](FrmAcceso& f) {
        f.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
        f.TxtUserId->setFocus();
        QTest::keyClicks(f.TxtUserId, "ana");
        QTest::keyClick(f.TxtUserId, Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), f.TxtUserPassword);
        QTest::keyClicks(f.TxtUserPassword, "clave");
        f.lstBases->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), f.bcAceptar);
        f.lstBases->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        EXPECT_EQ(f.TxtUserId->text(), "ana");
        EXPECT_EQ(f.TxtUserPassword->text(), "clave");
        // Any other key in the list is the list's key down: the entry is shown.
        f.lstBases->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        EXPECT_EQ(f.TxtUserId->text(), "");
        EXPECT_EQ(f.lstBases->currentRow(), 1);
    });
}

// Each case focuses the widget with the given object name and presses Return. It then checks
// whether the dialog stayed open, the accept flag, and how many times each model callback ran.
TEST_F(FrmAccesoPrueba, EnterEnUnBotonEnfocadoPulsaEseBoton) {
    int registros = 0, accesos = 0;
    modelo.AlRegistrar = [&](ModeloAcceso&) { ++registros; };
    modelo.AlCrearAccesoDirecto = [&](ModeloAcceso&) { ++accesos; };
    struct Caso {
        const char* boton;
        bool abierto, aceptar;
        int registros, accesos;
        bool conServidor = true;  // a server typed; otherwise its box shows the prompt
    };
    const Caso casos[] = {
        {"bcCancelar", false, false, 0, 0},
        {"CmdRegistrar", true, false, 1, 0},
        {"CmdLineaComando", true, false, 0, 1},
        {"bcAceptar", false, true, 0, 0},
        {"TxtServidor", false, true, 0, 0},  // Enter in a box accepts
        // A prompt is no server: the dialog stays and says what is missing.
        {"TxtServidor", true, false, 0, 0, false},
        {"bcAceptar", true, false, 0, 0, false},
    };
    // Counters and the scripted UI's history are reset per case, so the message check sees only
    // this case's messages.
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.boton) + (c.conServidor ? "" : " sin servidor"));
        registros = accesos = 0;
        ui.Historial.clear();
        bool abierto = false;
        Mostrar([&](FrmAcceso& f) {
            f.activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
            // An empty text leaves the server box showing its prompt, which is the "no server"
            // situation in the last two cases.
            f.TxtServidor->setText(c.conServidor ? "srv01" : "");
            auto* w = f.findChild<QWidget*>(c.boton);
            ASSERT_NE(w, nullptr);
            w->setFocus();
            ASSERT_EQ(QApplication::focusWidget(), w);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            abierto = f.isVisible();
        });
        EXPECT_EQ(abierto, c.abierto);
        // Aceptar is checked only when the dialog closed; an open dialog was closed by the
        // fixture's reject.
        if (!c.abierto) {
            EXPECT_EQ(modelo.Aceptar, c.aceptar);
        }
        EXPECT_EQ(registros, c.registros);
        EXPECT_EQ(accesos, c.accesos);
        auto mensajes = ui.Mensajes();
        if (c.conServidor) {
            EXPECT_TRUE(mensajes.empty());
        } else {
            // Without a server there is exactly one message. It names the server and does not
            // contain "ingrese", the word the prompt text uses.
            ASSERT_EQ(mensajes.size(), 1u);
            EXPECT_NE(mensajes[0].Texto.find("servidor"), std::string::npos) << mensajes[0].Texto;
            EXPECT_EQ(mensajes[0].Texto.find("ingrese"), std::string::npos) << mensajes[0].Texto;
        }
    }
}

TEST_F(FrmAccesoPrueba, PromptsYCajaDeClave) {
    Mostrar([&](FrmAcceso& f) {
        // Without BASES.TXT the boxes show their prompts.
        EXPECT_EQ(f.lstBases->count(), 0);
        EXPECT_EQ(f.TxtDbName->text(), "ingrese el nombre de la base de datos");
        EXPECT_EQ(f.TxtServidor->text(), "ingrese el nombre del servidor e instancia");
        EXPECT_EQ(f.TxtUserPassword->text(), "");
        // The password shows one "*" per character: the text the box draws,
        // and the pixels, the same as a plain box holding the asterisks.
        f.TxtUserPassword->setFocus();
        QTest::keyClicks(f.TxtUserPassword, "clave");
        EXPECT_EQ(f.TxtUserPassword->text(), "clave");
        EXPECT_EQ(f.TxtUserPassword->displayText(), "*****");
        f.TxtDbName->setFocus();
        // The twin shares the password box's parent, geometry, style sheet, palette, cursor
        // position and masked text. Focus was moved to the database box first, so neither box is
        // drawn focused, and the two grabs must then match pixel for pixel.
        QLineEdit gemela(f.TxtUserPassword->parentWidget());
        gemela.setGeometry(f.TxtUserPassword->geometry());
        gemela.setStyleSheet(f.TxtUserPassword->styleSheet());
        gemela.setPalette(f.TxtUserPassword->palette());
        gemela.setText("*****");
        gemela.setCursorPosition(f.TxtUserPassword->cursorPosition());
        EXPECT_EQ(f.TxtUserPassword->grab().toImage(), gemela.grab().toImage());
        f.TxtUserPassword->clear();
        // Emptying the server box puts the prompt back, selected, so typing replaces it.
        f.TxtServidor->setFocus();
        f.TxtServidor->setText("srv");
        f.TxtServidor->clear();
        EXPECT_EQ(f.TxtServidor->text(), "ingrese el nombre del servidor e instancia");
        EXPECT_EQ(f.TxtServidor->selectedText(), f.TxtServidor->text());
        QTest::keyClicks(f.TxtServidor, "SRV09");
        EXPECT_EQ(f.TxtServidor->text(), "SRV09");
        f.bcAceptar->click();
    });
    EXPECT_TRUE(modelo.Aceptar);
    // The boxes are handed over as they stand; a box showing its prompt holds no value.
    EXPECT_EQ(modelo.TxtDbName, "ingrese el nombre de la base de datos");
    EXPECT_EQ(modelo.ValorCaja(CajaAcceso::TxtDbName), "");
    EXPECT_EQ(modelo.ValorCaja(CajaAcceso::TxtServidor), "SRV09");
}

TEST_F(FrmAccesoPrueba, CancelarYTeclaEscape) {
    Mostrar([&](FrmAcceso& f) { f.bcCancelar->click(); });
    EXPECT_FALSE(modelo.Aceptar);
    // Setting Aceptar to true between the two runs means the second check proves Escape clears it,
    // rather than the value being left over from Cancel.
    modelo.Aceptar = true;
    Mostrar([&](FrmAcceso& f) { QTest::keyClick(&f, Qt::Key_Escape); });
    EXPECT_FALSE(modelo.Aceptar);
}

TEST_F(FrmAccesoPrueba, ControlesConCaptionsYNombresAccesibles) {
    Mostrar([&](FrmAcceso& f) {
        EXPECT_EQ(f.windowTitle(), "Control de Acceso");
        EXPECT_EQ(f.CboPlataformaDB->itemText(0), "SQL Server");
        EXPECT_EQ(f.CboPlataformaDB->itemText(1), "ORACLE");
        EXPECT_EQ(f.CmdLineaComando->text(), "Crear Acceso Directo");
        for (QWidget* w : f.findChildren<QWidget*>()) {
            if (qobject_cast<QLineEdit*>(w) || qobject_cast<QPushButton*>(w) || qobject_cast<QListWidget*>(w) ||
                qobject_cast<QComboBox*>(w))
                EXPECT_FALSE(w->accessibleName().isEmpty()) << w->objectName().toStdString();
        }
        // Tab order of the boxes: user, password, database, server.
        EXPECT_EQ(f.TxtUserId->nextInFocusChain(), f.TxtUserPassword);
        EXPECT_EQ(f.TxtUserPassword->nextInFocusChain(), f.TxtDbName);
        EXPECT_EQ(f.TxtDbName->nextInFocusChain(), f.TxtServidor);
    });
}

}  // namespace
