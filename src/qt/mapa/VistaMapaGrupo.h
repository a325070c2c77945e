#pragma once
// The group map drawn with Qt from the core's layout (boxes, arrows, labels,
// colours), scaled down to fit the widget; the same painting makes the PNG
// picture, with the list of marks under it as the SVG file has it.

#include <QImage>
#include <QWidget>

#include "mapa/DisposicionMapa.h"

class QPainter;

namespace holdara {

class VistaMapaGrupo : public QWidget {
    Q_OBJECT
public:
    explicit VistaMapaGrupo(QWidget* padre = nullptr);

    void Mostrar(DisposicionMapa disposicion);
    const DisposicionMapa& Disposicion() const { return disposicion_; }
    // What the tool tip says over each box (index of Cajas), set by the window.
    void FijarAyudas(std::vector<QString> ayudas) { ayudas_ = std::move(ayudas); }

    // Paints the layout in its own coordinates; with the list of marks under it.
    static void Pintar(QPainter& p, const DisposicionMapa& d, bool conLista);
    // The picture with the list, `escala` pixels per unit.
    static QImage Imagen(const DisposicionMapa& d, qreal escala = 2);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {320, 220}; }

protected:
    void paintEvent(QPaintEvent* evento) override;
    bool event(QEvent* evento) override;

private:
    // From widget to layout coordinates, as the painting scales and centres.
    QTransform Transformacion() const;

    DisposicionMapa disposicion_;
    std::vector<QString> ayudas_;
};

}  // namespace holdara
