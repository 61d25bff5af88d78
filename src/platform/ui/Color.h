#pragma once
// Colours as the screens write them: RGB on the 0-255 scale with an alpha of 0-1.
#include <QColor>

namespace ui {

QColor rgb(int r, int g, int b, qreal alpha = 1.0);
QColor clearColor();                 // transparent
QColor white(qreal alpha = 1.0);
QColor black(qreal alpha = 1.0);
QColor withAlpha(const QColor& c, qreal alpha);
// Linear blend (t = 0 gives a, 1 gives b), component-wise including alpha.
QColor mixColors(const QColor& a, const QColor& b, qreal t);

// The house palette named by the screens.
namespace palette {
QColor pageTeal();     // 41, 92, 93
QColor tabRootTeal();  // 45, 92, 93
QColor gold();         // 248, 183, 74
QColor brown();        // 137, 64, 0
}  // namespace palette

}  // namespace ui
