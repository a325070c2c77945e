#pragma once
// The frame the group's report windows share: a status line on top, the
// report itself taking the room, a labelled detail below it, and the buttons
// Guardar, the window's own refresh and Cerrar at the bottom right.

#include <QString>

class QLabel;
class QPushButton;
class QWidget;

namespace holdara {

struct MarcoInforme {
    QLabel* Estado = nullptr;
    QPushButton* Guardar = nullptr;
    QPushButton* Actualizar = nullptr;
    QPushButton* Cerrar = nullptr;
};

// Lays `informe`, `etiqueta` (made the buddy of `detalle`) and `detalle` out
// in `ventana`, with the status line and the buttons made here. Cerrar closes
// the window; the other two are the window's to connect.
MarcoInforme ArmarMarcoInforme(QWidget* ventana, QWidget* informe, QLabel* etiqueta, QWidget* detalle,
                               const QString& textoActualizar, const QString& nombreActualizar,
                               const QString& ayudaGuardar);

}  // namespace holdara
