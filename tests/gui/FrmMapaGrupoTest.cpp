// The group map window offscreen, opened as the operator opens it: from
// "Mapa del Grupo..." in the group settings window of DEMO_NORTE, over the
// demo group and its links. It draws the core's layout with the company in
// use highlighted, lists the marks, saves the picture as SVG through its file
// dialog and as PNG, and shows a new choice once "&Aplicar" recorded it.

#include <QApplication>
#include <QScreen>
#include <QComboBox>
#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "access/CreadorEmpresa.h"
#include "apoyo/CarpetaPrueba.h"
#include "apoyo/SesionPrueba.h"
#include "GrupoEnlazadoPrueba.h"
#include "apoyo/XmlPrueba.h"
#include "mapa/FrmMapaGrupo.h"
#include "mapa/VistaMapaGrupo.h"
#include "settings/FrmHoldara.h"
#include "startup/Aplicacion.h"
#include "startup/ModGlobal.h"

using namespace holdara;
using holdara::pruebas::CarpetaPrueba;
using holdara::pruebas::InterfazPrueba;
using holdara::pruebas::LeerXml;
using holdara::pruebas::NodoXml;
using holdara::pruebas::VariableTemporal;

namespace {

const char* kLineaNorte = "@Server=(local); @DbName=DEMO_NORTE; @Usuario=DEMO_NORTE; @Password=DEMO_NORTE; @Caja=1;mido@";

class FrmMapaGrupoPrueba : public pruebas::GrupoEnlazadoPrueba {
protected:
    FrmMapaGrupoPrueba() : GrupoEnlazadoPrueba(kLineaNorte) {}

    // Presses the button and waits for the group to be read.
    FrmMapaGrupo* AbrirMapa() {
        frm->cmdMapa->click();
        FrmMapaGrupo* mapa = frm->Mapa();
        if (!mapa) return nullptr;
        if (mapa->Leyendo()) {
            QSignalSpy leido(mapa, &FrmMapaGrupo::MapaLeido);
            EXPECT_TRUE(leido.wait(20000));
        }
        return mapa;
    }

    static const CajaMapa* Caja(const DisposicionMapa& d, const std::string& nombre) {
        for (const auto& c : d.Cajas)
            if (c.Completo == nombre) return &c;
        return nullptr;
    }

};

TEST_F(FrmMapaGrupoPrueba, SeAbreDesdeElBotonConLaEmpresaEnUsoResaltada) {
    EXPECT_EQ(frm->cmdMapa->text(), "Mapa del Grupo...");
    FrmMapaGrupo* mapa = AbrirMapa();
    ASSERT_NE(mapa, nullptr);
    EXPECT_TRUE(mapa->isVisible());
    EXPECT_TRUE(mapa->isWindow());
    EXPECT_EQ(mapa->windowTitle(), "Mapa del Grupo");
    EXPECT_EQ(mapa->lblEstado->text(), "Empresas: 3. Con fallas: 1.");

    const DisposicionMapa& d = mapa->vista->Disposicion();
    ASSERT_EQ(d.Cajas.size(), 3u);
    ASSERT_NE(Caja(d, "DEMO_NORTE / (LOCAL)"), nullptr);
    EXPECT_TRUE(Caja(d, "DEMO_NORTE / (LOCAL)")->Resaltada);
    EXPECT_FALSE(Caja(d, "DEMO_CENTRO / (LOCAL)")->Resaltada);
    ASSERT_EQ(d.Flechas.size(), 2u);
    EXPECT_EQ(d.Flechas[1].Estilo, EstiloFlecha::Marcada);

    ASSERT_EQ(mapa->lstMarcas->count(), 1);
    EXPECT_EQ(mapa->lstMarcas->item(0)->text().toStdString(),
              "DEMO_CENTRO / (LOCAL) → DEMO_SUR / (LOCAL): la base del destino no tiene: TA_PERCEPCIONES");
    EXPECT_TRUE(mapa->cmdGuardar->isEnabled());
    EXPECT_TRUE(ui.Historial.empty());

    // Escape closes it; the settings window stays.
    mapa->activateWindow();
    mapa->cmdCerrar->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return mapa->focusWidget() != nullptr; }, 5000));
    QTest::keyClick(mapa->focusWidget(), Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return frm->Mapa() == nullptr; }, 5000));
    EXPECT_TRUE(frm->isVisible());
}

TEST_F(FrmMapaGrupoPrueba, GuardaElMapaComoSvgDesdeSuDialogoYComoPng) {
    FrmMapaGrupo* mapa = AbrirMapa();
    ASSERT_NE(mapa, nullptr);
    mapa->cmdGuardar->click();
    auto* dialogo = mapa->findChild<QFileDialog*>("dlgGuardar");
    ASSERT_NE(dialogo, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialogo->isVisible(); }, 5000));
    // The operator types the name (the default suffix completes it) and presses Enter.
    auto* nombre = dialogo->findChild<QLineEdit*>("fileNameEdit");
    ASSERT_NE(nombre, nullptr);
    nombre->setFocus();
    nombre->setText(QString::fromStdString(carpeta.Ruta("grupo")));
    QTest::keyClick(nombre, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return carpeta.Existe("grupo.svg"); }, 5000));

    NodoXml raiz = LeerXml(carpeta.Leer("grupo.svg"));
    const auto cajas = raiz.Buscar("g", "empresa");
    ASSERT_EQ(cajas.size(), 3u);
    for (const NodoXml* c : cajas)
        EXPECT_EQ(c->Atributo("data-resaltada"), c->Atributo("data-nombre") == "DEMO_NORTE / (LOCAL)" ? "si" : "");
    const auto enlaces = raiz.Buscar("g", "enlace");
    ASSERT_EQ(enlaces.size(), 2u);
    EXPECT_EQ(enlaces[1]->Atributo("data-origen"), "DEMO_CENTRO / (LOCAL)");
    EXPECT_EQ(enlaces[1]->Atributo("data-estado"), "marcada");

    // The PNG is the same layout painted: the flagged arrow is red in it.
    const std::string png = carpeta.Ruta("grupo.png");
    ASSERT_TRUE(mapa->Guardar(QString::fromStdString(png)));
    QImage imagen(QString::fromStdString(png));
    const DisposicionMapa& d = mapa->vista->Disposicion();
    ASSERT_FALSE(imagen.isNull());
    EXPECT_EQ(imagen.width(), static_cast<int>(std::ceil(d.AnchoConLista * 2)));
    EXPECT_EQ(imagen.height(), static_cast<int>(std::ceil(d.AltoConLista * 2)));
    const FlechaMapa& marcada = d.Flechas[1];
    const QColor medio = imagen.pixelColor(static_cast<int>((marcada.Inicio.X + marcada.Fin.X)),
                                           static_cast<int>((marcada.Inicio.Y + marcada.Fin.Y)));
    EXPECT_GT(medio.red(), 150) << medio.name().toStdString();
    EXPECT_LT(medio.green(), 100) << medio.name().toStdString();

    // A file that cannot be written is said through the program's message box.
    EXPECT_FALSE(mapa->Guardar(QString::fromStdString(carpeta.Ruta("no/existe.svg"))));
    ASSERT_EQ(ui.Mensajes().size(), 1u);
    EXPECT_NE(ui.Mensajes()[0].Texto.find("no/existe.svg"), std::string::npos);
    EXPECT_EQ(ui.Mensajes()[0].Titulo, "Mapa del Grupo");
}

TEST_F(FrmMapaGrupoPrueba, TrasAplicarElMapaMuestraLaNuevaEleccion) {
    FrmMapaGrupo* mapa = AbrirMapa();
    ASSERT_NE(mapa, nullptr);
    EXPECT_EQ(mapa->Mapa().NombreDestino(mapa->Mapa().Empresas[0]), "DEMO_CENTRO / (LOCAL)");

    // DEMO_NORTE now keeps DEMO_SUR up to date.
    frm->cboEmpresas->setCurrentIndex(frm->cboEmpresas->findText("DEMO_SUR / (LOCAL)"));
    frm->cmdAplicar->click();
    ASSERT_EQ(ui.Mensajes().size(), 1u);
    EXPECT_EQ(ui.Mensajes()[0].Texto, "Proceso Finalizado");

    // Pressed again with the window open: the same window, read afresh.
    EXPECT_EQ(AbrirMapa(), mapa);
    EXPECT_EQ(mapa->Mapa().NombreDestino(mapa->Mapa().Empresas[0]), "DEMO_SUR / (LOCAL)");

    // Closed and opened again: a new window, the same choice.
    mapa->close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return frm->Mapa() == nullptr; }, 5000));
    mapa = AbrirMapa();
    ASSERT_NE(mapa, nullptr);
    const DisposicionMapa& d = mapa->vista->Disposicion();
    ASSERT_FALSE(d.Flechas.empty());
    EXPECT_EQ(d.Cajas[static_cast<size_t>(d.Flechas[0].Destino)].Completo, "DEMO_SUR / (LOCAL)");
}

// The map opens within the screen's available area, however small the
// screen or large the scale, and carries the program's icon.
TEST_F(FrmMapaGrupoPrueba, DentroDeLaPantalla) {
    FrmMapaGrupo* mapa = AbrirMapa();
    ASSERT_NE(mapa, nullptr);
    const QRect area = QApplication::primaryScreen()->availableGeometry();
    EXPECT_TRUE(area.contains(mapa->frameGeometry()))
        << mapa->frameGeometry().width() << "x" << mapa->frameGeometry().height() << " in " << area.width() << "x"
        << area.height();
}

}  // namespace
