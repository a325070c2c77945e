/*
 * Keeps windows inside a screen's available area: AreaDisponible picks the widget's screen, else
 * the primary screen, else a fixed 1024×768 rectangle. AjustarAPantalla shrinks the window to that
 * area less its frame, then centres the framed rectangle and clamps it inside.
 */
#include "ui/Pantallas.h"

#include <QApplication>
#include <QRect>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace holdara {

namespace {
// The frame a window manager adds when the window has none yet to measure.
constexpr int kMarcoLado = 8, kMarcoArriba = 32;
}  // namespace

QRect AreaDisponible(const QWidget* w) {
    QScreen* pantalla = w ? w->screen() : nullptr;
    if (!pantalla) pantalla = QApplication::primaryScreen();
    return pantalla ? pantalla->availableGeometry() : QRect(0, 0, 1024, 768);
}

void AjustarAPantalla(QWidget* w, const QWidget* sobre) {
    if (!w) return;
    const QRect area = AreaDisponible(sobre ? sobre : w);
    int extraAncho = 2 * kMarcoLado, extraAlto = kMarcoArriba + kMarcoLado;
    // Once the window is shown, its real frame replaces the guess. For example, a 1040×800 frame
    // around a 1024×760 client gives 16 and 40.
    if (w->isVisible()) {
        extraAncho = std::max(0, w->frameGeometry().width() - w->width());
        extraAlto = std::max(0, w->frameGeometry().height() - w->height());
    }
    // The minimum size wins over the area, so on a tiny screen the window can still overflow it.
    const int anchoMax = std::max(w->minimumWidth(), area.width() - extraAncho);
    const int altoMax = std::max(w->minimumHeight(), area.height() - extraAlto);
    const int ancho = std::min(w->width(), anchoMax), alto = std::min(w->height(), altoMax);
    if (ancho != w->width() || alto != w->height()) w->resize(ancho, alto);
    QRect destino(0, 0, w->width() + extraAncho, w->height() + extraAlto);
    destino.moveCenter(sobre && sobre->isVisible() ? sobre->frameGeometry().center() : area.center());
    // Kept inside the area, its title bar first.
    destino.moveLeft(std::clamp(destino.left(), area.left(), std::max(area.left(), area.right() + 1 - destino.width())));
    // QRect's bottom is inclusive, hence the +1. With an area spanning rows 0–1079 and a 400-high
    // frame, tops from 0 to 680 are allowed, and a taller frame is pinned to the top.
    destino.moveTop(std::clamp(destino.top(), area.top(), std::max(area.top(), area.bottom() + 1 - destino.height())));
    w->move(destino.topLeft());
}

}  // namespace holdara
