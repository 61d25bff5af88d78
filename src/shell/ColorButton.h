#pragma once
// A button on a linear gradient of its colours, in one of four directions:
// 0 top to bottom, 1 left to right, 2 top-left to bottom-right, 3 top-right
// to bottom-left.
#include "platform/ui/Button.h"

#include <memory>
#include <vector>

class ColorButton : public ui::Button {
 public:
  explicit ColorButton(const QRectF& frame = QRectF()) : ui::Button(frame) {}
  static std::shared_ptr<ColorButton> initWithFrame(const QRectF& frame, const std::vector<QColor>& colors,
                                                    int gradientType);
  QString className() const override { return QStringLiteral("ColorButton"); }

  // The gradient image at the button's current frame size (opaque, scale 1).
  ui::Image buttonImageFromColors(const std::vector<QColor>& colors, int gradientType) const;
};
