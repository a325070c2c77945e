// The tree lookup's Qt window over its core model, offscreen: nodes presented
// from the core's vectors under the expanded root, accessible names and the
// search box's tool tip, typing in the box, a tick from the view passing down,
// F5, and what the buttons and the close box leave for the caller.

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

#include "apoyo/FormaDeConexion.h"
#include "apoyo/SesionPrueba.h"
#include "db/DB_Dll.h"
#include "db/ado/Ado.h"
#include "db/ado/Connection.h"
#include "lookup/FrmCons3Tree.h"
#include "lookup/Lib_FrmCons3Tree.h"
#include "ui/InterfazQt.h"

using namespace holdara;
using namespace holdara::pruebas;

namespace {

constexpr const char* kFamilias = R"SQL(
INSERT INTO V_TA_FAMILIAS (IdFamilia, Descripcion) VALUES
  ('01', 'Herramientas'), ('0101', 'Herramientas manuales'), ('0102', 'Herramientas electricas'),
  ('02', 'Pinturas'), ('0201', 'Latex');
)SQL";

// Fixture: each test gets its own session, opens the company database in SetUp and loads the
// families before any window is built.
class FrmCons3TreePrueba : public ::testing::Test {
protected:
    void SetUp() override {
        DB_Dll& db = s.DB();
        db.gServidor = "(local)";
        db.gDBName = "EMPRESA";
        db.gUsuario = "ana";
        db.gUserPassWord = "x";
        // Opens through the first listed connection form against the session's data folder. If the
        // open flag is false, the ASSERT ends SetUp, so the insert is never run on a closed
        // connection and the test body is skipped.
        db.OpenServerADODB(false, adUseClient, FormasDeConexion().front().Cadena(s.CarpetaDatos(), "EMPRESA"), false,
                           true);
        ASSERT_TRUE(db.gOpenFlag);
        // Two levels of families: two-character codes are the top nodes, and each four-character
        // code sits under the code it starts with. The tests below expect 01 over 0101 and 0102,
        // and 02 over 0201.
        db.gCnn().Execute(kFamilias);
    }
    // Runs operador inside the modal loop. The core loads its rows before the window is built over
    // it. The zero-delay timer fires only once MostrarModal has started its loop. A window that
    // operador leaves open is rejected, so MostrarModal returns and the test can go on.
    void Mostrar(std::function<void(FrmCons3Tree&)> operador) {
        modelo.sql = "V_TA_FAMILIAS";
        modelo.Form_Load();
        // The window works over modelo, which is a fixture member, so a test can still read the
        // core's fields after Mostrar returns.
        FrmCons3Tree frm(modelo);
        QTimer::singleShot(0, [&] {
            frm.activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(&frm));
            operador(frm);
            if (frm.isVisible()) frm.reject();
        });
        frm.MostrarModal();
    }
    // Text of the view's current node: for example "0201 - Latex" after typing "lat", or the
    // root's "Consulta..." once the box is emptied.
    static QString Actual(FrmCons3Tree& f) { return f.TreeView1->currentIndex().data().toString(); }

    SesionPrueba s;
    // Declared after s, because members are built in declaration order and the core takes
    // s.global.
    Lib_FrmCons3Tree modelo{s.global};
};

TEST_F(FrmCons3TreePrueba, NodosDelNucleoYNombresAccesibles) {
    Mostrar([&](FrmCons3Tree& f) {
        EXPECT_EQ(f.windowTitle(), "Consulta...");
        ASSERT_EQ(f.Modelo->rowCount(), 1);
        QModelIndex raiz = f.Modelo->index(0, 0);
        EXPECT_EQ(raiz.data().toString(), "Consulta...");
        EXPECT_TRUE(f.TreeView1->isExpanded(raiz));
        ASSERT_EQ(f.Modelo->rowCount(raiz), 2);
        QModelIndex uno = f.Modelo->index(0, 0, raiz);
        EXPECT_EQ(uno.data().toString(), "01 - Herramientas");
        ASSERT_EQ(f.Modelo->rowCount(uno), 2);
        QModelIndex hoja = f.Modelo->index(1, 0, uno);
        EXPECT_EQ(hoja.data().toString(), "0102 - Herramientas electricas");
        EXPECT_EQ(f.Modelo->parent(hoja), uno);
        EXPECT_EQ(f.Modelo->parent(uno), raiz);
        EXPECT_FALSE(f.Modelo->data(hoja, Qt::CheckStateRole).isValid());  // no ticks asked
        EXPECT_EQ(f.CmbSearch->toolTip(), "F5 realiza nueva busqueda");
        // Every button, line edit and tree view among the window's children must carry an
        // accessible name; the object name in the failure message shows which one lacks it.
        for (QWidget* w : f.findChildren<QWidget*>())
            if (qobject_cast<QPushButton*>(w) || qobject_cast<QLineEdit*>(w) || qobject_cast<QTreeView*>(w))
                EXPECT_FALSE(w->accessibleName().isEmpty()) << w->objectName().toStdString();
        EXPECT_EQ(f.cmdNuevaBusqueda->accessibleName(), "Nueva Busqueda");
        EXPECT_EQ(f.findChildren<QLineEdit*>().size(), 1);
    });
}

TEST_F(FrmCons3TreePrueba, EscribirSeleccionaYAceptarDevuelve) {
    modelo.CampoDevuelto = "IDFAMILIA";
    Mostrar([&](FrmCons3Tree& f) {
        f.CmbSearch->setFocus();
        QTest::keyClicks(f.CmbSearch, "lat");
        EXPECT_EQ(Actual(f), "0201 - Latex");
        EXPECT_EQ(modelo.IndiceBusqueda, 0);
        QTest::keyClick(f.CmbSearch, Qt::Key_Down);
        // The Down arrow in the box hands the focus to the view.
        EXPECT_TRUE(f.TreeView1->hasFocus());
        // Picking a node in the view is the core's selection.
        f.TreeView1->setCurrentIndex(f.Modelo->IndiceDe(modelo.Buscar("A0101")));
        EXPECT_EQ(modelo.Seleccion(), modelo.Buscar("A0101"));
        QTest::mouseClick(f.cmdAceptar, Qt::LeftButton);
        EXPECT_FALSE(f.isVisible());
    });
    // Read after the window closed through Aceptar. The value is the IDFAMILIA of the node picked
    // in the view, "0101", not that of "0201" found by typing.
    EXPECT_EQ(ValorATexto(modelo.ValorDevuelto), "0101");
}

TEST_F(FrmCons3TreePrueba, TextoPuestoPorElProgramaBuscaComoElTecleado) {
    Mostrar([&](FrmCons3Tree& f) {
        // Text set with no keystrokes must search just as typed text does.
        f.CmbSearch->setText("latex");
        EXPECT_EQ(Actual(f), "0201 - Latex");
        EXPECT_EQ(modelo.Seleccion(), modelo.Buscar("A0201"));
        f.CmbSearch->clear();
        // An empty box brings the current node back to the root.
        EXPECT_EQ(Actual(f), "Consulta...");
    });
}

TEST_F(FrmCons3TreePrueba, MarcaDesdeLaVistaYCierreComoCancelar) {
    modelo.CheckBoxes = true;
    modelo.CampoDevuelto = "IDFAMILIA";
    Mostrar([&](FrmCons3Tree& f) {
        QModelIndex uno = f.Modelo->IndiceDe(modelo.Buscar("A01"));
        ASSERT_TRUE(f.Modelo->flags(uno) & Qt::ItemIsUserCheckable);
        // A tick set through the model on 01 must pass down to its children, as the leaf 0102 read
        // back next shows.
        f.Modelo->setData(uno, Qt::Checked, Qt::CheckStateRole);
        QModelIndex hoja = f.Modelo->IndiceDe(modelo.Buscar("A0102"));
        EXPECT_EQ(f.Modelo->data(hoja, Qt::CheckStateRole).toInt(), Qt::Checked);
        f.reject();  // the close box
    });
    // After a close by reject, the core is marked hidden with no values and an empty returned
    // value, even though a node was ticked.
    EXPECT_TRUE(modelo.Oculto);
    EXPECT_FALSE(modelo.Valores.has_value());
    EXPECT_EQ(ValorATexto(modelo.ValorDevuelto), "");
}

TEST_F(FrmCons3TreePrueba, EspacioEnLaRaizMarcaTodoConUnAvisoPorTramo) {
    modelo.CheckBoxes = true;
    Mostrar([&](FrmCons3Tree& f) {
        f.TreeView1->expandAll();
        std::vector<std::pair<QModelIndex, QModelIndex>> avisos;
        // Each dataChanged notice is kept with its first and last index, so the number and span of
        // notices can be checked after the key.
        QObject::connect(f.Modelo, &QAbstractItemModel::dataChanged,
                         [&](const QModelIndex& a, const QModelIndex& b) { avisos.emplace_back(a, b); });
        f.TreeView1->setFocus();
        f.TreeView1->setCurrentIndex(f.Modelo->index(0, 0));
        // The key goes to whichever widget holds the focus, which is the view given it just above.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        for (Lib_FrmCons3Tree::Nodo n = 0; n < modelo.NumNodos(); ++n) EXPECT_TRUE(modelo.Marcado(n)) << modelo.Clave(n);
        // The root, then each run of siblings whole: root's children, those of 01, those of 02.
        std::vector<std::pair<QString, QString>> tramos;
        for (const auto& [a, b] : avisos) {
            EXPECT_EQ(a.parent(), b.parent());
            // The first four characters tell the nodes apart: "Cons" is the root, "01 -" and "02
            // -" are the top families.
            tramos.emplace_back(a.data().toString().left(4), b.data().toString().left(4));
        }
        // Four notices are expected: the root alone, then one per parent spanning its first to
        // last child. 02 has a single child, so its run starts and ends at 0201.
        EXPECT_EQ(tramos, (std::vector<std::pair<QString, QString>>{
                              {"Cons", "Cons"}, {"01 -", "02 -"}, {"0101", "0102"}, {"0201", "0201"}}));
    });
}

TEST_F(FrmCons3TreePrueba, F5RecargaYVaciaLaCaja) {
    Mostrar([&](FrmCons3Tree& f) {
        f.CmbSearch->setFocus();
        QTest::keyClicks(f.CmbSearch, "Pin");
        QTest::keyClick(f.CmbSearch, Qt::Key_F5);
        EXPECT_EQ(f.CmbSearch->text(), "");
        EXPECT_EQ(modelo.CampoCaja, "Descripcion");
        // The family tree comes back whole from its own statement.
        EXPECT_EQ(f.Modelo->rowCount(f.Modelo->index(0, 0)), 2);
        // Cancel closes the window, so the reject in Mostrar is skipped because the window is no
        // longer visible.
        QTest::mouseClick(f.cmdCancelar, Qt::LeftButton);
        EXPECT_FALSE(f.isVisible());
    });
}

}  // namespace
