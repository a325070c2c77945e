/*
 * Tests the Qt message box interface and the Qt start-up preparation. MsgBox is called directly,
 * so each test first queues a single-shot timer whose lambda finds the open QMessageBox among the
 * top-level widgets, checks it and presses a button. The call returns once that button is pressed.
 */
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "ui/InterfazQt.h"
#include "ui/PreparacionQt.h"

using namespace holdara;

namespace {

// Presses the button with the given text on the next message box that opens.
void PulsarAlAbrir(const QString& texto) {
    // A zero-delay timer fires only when the event loop runs, which happens while MsgBox is
    // showing its box, so the box is visible by then; if no visible box has a button with exactly
    // this text, nothing is clicked.
    QTimer::singleShot(0, [texto] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* caja = qobject_cast<QMessageBox*>(w);
            if (!caja || !caja->isVisible()) continue;
            for (QAbstractButton* b : caja->buttons())
                if (b->text() == texto) { b->click(); return; }
        }
    });
}

TEST(InterfazQt, LosBotonesDevuelvenLosCodigosDeLaSuite) {
    struct Caso { int estilo; QString boton; int respuesta; };
    // Each case pairs a style with the label of the button to press and the code MsgBox must
    // return; labels keep their '&' mnemonic because the match is exact.
    const Caso casos[] = {
        {Estilo::AbortarReintentarIgnorar | Estilo::Critico, "&Reintentar", Respuesta::Reintentar},
        {Estilo::AbortarReintentarIgnorar | Estilo::Critico, "&Omitir", Respuesta::Ignorar},
        {Estilo::AbortarReintentarIgnorar | Estilo::Critico, "&Anular", Respuesta::Abortar},
        {Estilo::SiNo | Estilo::Critico, "&Sí", Respuesta::Si},
        {Estilo::SiNo | Estilo::Critico, "&No", Respuesta::No},
        {Estilo::Informacion, "Aceptar", Respuesta::Aceptar},
    };
    InterfazQt ui;
    for (const auto& c : casos) {
        // Queued before every call, so each box in the loop gets its own click.
        PulsarAlAbrir(c.boton);
        EXPECT_EQ(ui.MsgBox("texto", c.estilo, "titulo"), c.respuesta) << c.boton.toStdString();
    }
}

TEST(InterfazQt, TituloPredeterminadoEsElNombreDelPrograma) {
    InterfazQt ui;
    EXPECT_EQ(ui.TituloPredeterminado(), "holdara");
}

// Qt's own texts in Spanish whatever the locale (a text box's context menu),
// and the program's icon on every window.
TEST(PreparacionQt, TextosDeQtEnEspanolEIcono) {
    ASSERT_TRUE(PrepararAplicacionQt(*qApp));
    QLineEdit caja;
    std::unique_ptr<QMenu> menu(caja.createStandardContextMenu());
    QStringList textos;
    // Removes the mnemonic '&' and any tab-separated shortcut, so "&Copiar\tCtrl+C" compares as
    // "Copiar".
    for (QAction* a : menu->actions()) textos << a->text().remove('&').section('\t', 0, 0);
    EXPECT_TRUE(textos.contains("Deshacer")) << textos.join(", ").toStdString();
    EXPECT_TRUE(textos.contains("Copiar")) << textos.join(", ").toStdString();
    QWidget ventana;
    EXPECT_FALSE(ventana.windowIcon().isNull());
}

// A message box is wide enough for its title and opens over its window.
TEST(InterfazQt, CajaAnchaComoSuTituloYSobreSuVentana) {
    QWidget principal;
    principal.setGeometry(100, 80, 500, 300);
    principal.show();
    InterfazQt ui(&principal);
    const std::string titulo = "Aviso al operador: la conexion con la base del usuario";
    // The lambda captures locals by reference and runs while MsgBox below still holds the stack
    // frame; it measures the open box, then clicks its first button so the call can return.
    QTimer::singleShot(50, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* caja = qobject_cast<QMessageBox*>(w);
            if (!caja || !caja->isVisible()) continue;
            const int anchoTitulo = QFontMetrics(QApplication::font()).horizontalAdvance(QString::fromStdString(titulo));
            EXPECT_GT(caja->width(), anchoTitulo);
            // Both centres must agree within 2 pixels to allow for rounding when the box is
            // centred over the window.
            EXPECT_LE(std::abs(caja->frameGeometry().center().x() - principal.frameGeometry().center().x()), 2);
            EXPECT_LE(std::abs(caja->frameGeometry().center().y() - principal.frameGeometry().center().y()), 2);
            caja->buttons().front()->click();
        }
    });
    ui.MsgBox("Listo", Estilo::SoloAceptar, titulo);
}

}  // namespace
