/*
 * Adds a dark view with each of its four edges rounded, so a frame running from 10.4 to 77.925
 * becomes 10 to 78.
 */
#include "shell/GuideShade.h"

#include "platform/ui/Color.h"

#include <cmath>

std::shared_ptr<ui::View> GuideShade::add(ui::View& parent, const QRectF& frame) {
  const QRectF snapped(QPointF(std::round(frame.left()), std::round(frame.top())),
                       QPointF(std::round(frame.right()), std::round(frame.bottom())));
  auto dark = ui::View::create(snapped);
  dark->setBackgroundColor(ui::black());
  dark->setAlpha(kAlpha);
  parent.addSubview(dark);
  return dark;
}
