// Helpers for laying out a window the way its stored layout says.
#pragma once

#include <QFont>
#include <QSize>

class QWidget;

namespace platform {

struct Point {
    int x;
    int y;
};

/// Where a window of the given outer size goes to stand centred on a screen
/// of the given size: each half rounded toward zero, never negative.
Point CentredPosition(QSize screen, QSize window);

/// Moves `window` so that a frame of `outerSize` stands centred on the
/// primary screen.
void CentreOnScreen(QWidget* window, QSize outerSize);

/// The window font: `family` at `pixelSize`, with a Chinese face standing in
/// where `family` is not installed.
QFont WindowFont(const QString& family, int pixelSize);

} // namespace platform
