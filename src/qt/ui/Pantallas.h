#pragma once
// Windows that fit the screen they open on: on a small screen, or with a
// large scale factor, a window is made no larger than the screen's available
// area (its frame included) and placed inside it.

class QWidget;
class QRect;

namespace holdara {

// The available area of the screen the widget is on (the primary screen when
// it has none yet), in the widget's logical pixels.
QRect AreaDisponible(const QWidget* w);

// Shrinks the window to fit the available area with room for the window
// manager's frame (never below its minimum size), then centres it there, or
// over `sobre` when given and that keeps it inside.
void AjustarAPantalla(QWidget* w, const QWidget* sobre = nullptr);

}  // namespace holdara
