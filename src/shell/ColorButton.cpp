/*
 * Makes a button whose normal background is a gradient image drawn at the button's frame size,
 * with no dimming when pressed.
 */
#include "shell/ColorButton.h"

std::shared_ptr<ColorButton> ColorButton::initWithFrame(const QRectF& frame, const std::vector<QColor>& colors,
                                                        int gradientType) {
  auto button = std::make_shared<ColorButton>(frame);
  button->setBackgroundImage(button->buttonImageFromColors(colors, gradientType), ui::ControlState::Normal);
  button->setAdjustsImageWhenHighlighted(false);
  return button;
}

ui::Image ColorButton::buttonImageFromColors(const std::vector<QColor>& colors, int gradientType) const {
  const qreal w = frame().width();
  const qreal h = frame().height();
  // A button with no width or height gets an empty image, so the frame must be set before this is
  // called, as initWithFrame does.
  if (w <= 0 || h <= 0) return ui::Image();
  QPointF start(0, 0), end(0, h);  // type 0, and any type the application does not use
  // Start and end are corners of the frame; for type 3 on a 100 by 40 button, the gradient runs
  // from (100, 0) to (0, 40).
  switch (gradientType) {
    case 1: end = QPointF(w, 0); break;
    case 2: end = QPointF(w, h); break;
    case 3:
      start = QPointF(w, 0);
      end = QPointF(0, h);
      break;
    default: break;
  }
  return ui::Image::linearGradient(QSizeF(w, h), colors, start, end, true, 1.0);
}
