/*
 * Builds the frame shared by the report windows: the status label and the three buttons are made
 * as children of the window and stacked with the caller's widgets in one vertical layout. Only
 * Cerrar is connected here.
 */
#include "ui/MarcoInforme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace holdara {

namespace {

// The object name is fixed apart from the shown text, and the accessible name leaves out the &
// that marks the mnemonic.
QPushButton* Boton(QWidget* ventana, const QString& texto, const char* objeto, const QString& nombre) {
    auto* b = new QPushButton(texto, ventana);
    b->setObjectName(objeto);
    b->setAccessibleName(nombre);
    return b;
}

}  // namespace

MarcoInforme ArmarMarcoInforme(QWidget* ventana, QWidget* informe, QLabel* etiqueta, QWidget* detalle,
                               const QString& textoActualizar, const QString& nombreActualizar,
                               const QString& ayudaGuardar) {
    MarcoInforme m;
    m.Estado = new QLabel(ventana);
    m.Estado->setObjectName("lblEstado");
    m.Estado->setWordWrap(true);
    // The label's mnemonic moves focus to the detail widget.
    etiqueta->setBuddy(detalle);
    m.Guardar = Boton(ventana, "&Guardar...", "cmdGuardar", "Guardar");
    m.Guardar->setToolTip(ayudaGuardar);
    m.Actualizar = Boton(ventana, textoActualizar, "cmdActualizar", nombreActualizar);
    m.Cerrar = Boton(ventana, "C&errar", "cmdCerrar", "Cerrar");

    auto* raiz = new QVBoxLayout(ventana);
    raiz->addWidget(m.Estado);
    // A stretch of 1 gives the report all the spare height, while the other rows keep their hinted
    // size.
    raiz->addWidget(informe, 1);
    raiz->addWidget(etiqueta);
    raiz->addWidget(detalle);
    auto* botones = new QHBoxLayout;
    // The stretch before the buttons pushes them to the right edge.
    botones->addStretch();
    botones->addWidget(m.Guardar);
    botones->addWidget(m.Actualizar);
    botones->addWidget(m.Cerrar);
    raiz->addLayout(botones);
    QObject::connect(m.Cerrar, &QPushButton::clicked, ventana, &QWidget::close);
    return m;
}

}  // namespace holdara
