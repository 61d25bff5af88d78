/*
 * Builds QColors from 0-255 components and a 0-1 alpha, clamping any value out of range instead of
 * rejecting it, and blends two colours channel by channel; the palette functions return fixed
 * rgb() values.
 */
#include "platform/ui/Color.h"

#include <algorithm>

namespace ui {

QColor rgb(int r, int g, int b, qreal alpha) {
  // For example, rgb(300, -5, 128) gives 255, 0, 128.
  QColor c(std::clamp(r, 0, 255), std::clamp(g, 0, 255), std::clamp(b, 0, 255));
  c.setAlphaF(float(std::clamp<qreal>(alpha, 0, 1)));
  return c;
}
QColor clearColor() { return QColor(0, 0, 0, 0); }
QColor white(qreal alpha) { return rgb(255, 255, 255, alpha); }
QColor black(qreal alpha) { return rgb(0, 0, 0, alpha); }
QColor withAlpha(const QColor& c, qreal alpha) {
  QColor out = c;
  out.setAlphaF(float(std::clamp<qreal>(alpha, 0, 1)));
  return out;
}
QColor mixColors(const QColor& a, const QColor& b, qreal t) {
  // t is not clamped; t = 0.5 between opaque black and opaque white gives 0.5 in each colour
  // channel and an alpha of 1.
  auto mix = [t](float x, float y) { return float(x + (y - x) * t); };
  return QColor::fromRgbF(mix(a.redF(), b.redF()), mix(a.greenF(), b.greenF()), mix(a.blueF(), b.blueF()),
                          mix(a.alphaF(), b.alphaF()));
}

namespace palette {
QColor pageTeal() { return rgb(41, 92, 93); }
QColor tabRootTeal() { return rgb(45, 92, 93); }
QColor gold() { return rgb(248, 183, 74); }
QColor brown() { return rgb(137, 64, 0); }
}  // namespace palette

}  // namespace ui
