#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

#include "ui/InterfazQt.h"

using namespace holdara;

namespace {

// Presses the button with the given text on the next message box that opens.
void PulsarAlAbrir(const QString& texto) {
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
        PulsarAlAbrir(c.boton);
        EXPECT_EQ(ui.MsgBox("texto", c.estilo, "titulo"), c.respuesta) << c.boton.toStdString();
    }
}

TEST(InterfazQt, TituloPredeterminadoEsElNombreDelPrograma) {
    InterfazQt ui;
    EXPECT_EQ(ui.TituloPredeterminado(), "holdara");
}

}  // namespace
