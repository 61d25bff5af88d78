#pragma once
// The phone screen every layout reads: its size in points comes from the
// settings (375 x 667 by default; --screen 320x568 and others).
#include <QRectF>
#include <QSizeF>

namespace ui {

QSizeF mainScreenSize();
QRectF mainScreenBounds();  // (0, 0, width, height)
qreal screenWidth();
qreal screenHeight();
// Screens lay out on a 750-point design: d(n) = screen width * n / 750.
qreal d(qreal n);
// Height of the status-bar strip at the top of every layout.
constexpr qreal kStatusBarHeight = 20;

}  // namespace ui
