#pragma once
// Forms of the suite are measured in twips: 15 twips per pixel at 96 dpi,
// scaled by the screen's logical dpi.

#include <QRect>
#include <QWidget>

namespace holdara {

inline int TwipsAPixeles(int twips, const QWidget* w = nullptr) {
    double dpi = w ? w->logicalDpiX() : 96.0;
    if (dpi <= 0) dpi = 96.0;
    return static_cast<int>(twips / 15.0 * dpi / 96.0 + 0.5);
}

inline QRect RectTwips(int izquierda, int arriba, int ancho, int alto, const QWidget* w = nullptr) {
    return QRect(TwipsAPixeles(izquierda, w), TwipsAPixeles(arriba, w), TwipsAPixeles(ancho, w),
                 TwipsAPixeles(alto, w));
}

}  // namespace holdara
