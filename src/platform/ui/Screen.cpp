#include "platform/ui/Screen.h"

#include "platform/core/Settings.h"

namespace ui {

QSizeF mainScreenSize() {
  const QSize s = platform::Settings::current().screen;
  if (s.width() <= 0 || s.height() <= 0) return QSizeF(375, 667);  // a bad setting falls back to the default
  return QSizeF(s);
}
QRectF mainScreenBounds() { return QRectF(QPointF(0, 0), mainScreenSize()); }
qreal screenWidth() { return mainScreenSize().width(); }
qreal screenHeight() { return mainScreenSize().height(); }
qreal d(qreal n) { return screenWidth() * n / 750.0; }

}  // namespace ui
