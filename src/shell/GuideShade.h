#pragma once
// The dark views of a guide (the tab bar's, the rank board's, the result
// screen's): the overlay around its spotlight, one view per side.
#include "platform/ui/View.h"

#include <QRectF>
#include <memory>

class GuideShade {
 public:
  static constexpr qreal kAlpha = 0.71;
  // A dark view over `frame`, added to `parent`. Its edges lie on whole
  // points, so that the dark views of a guide meet on them: two sharing an
  // edge inside a pixel would each cover part of it and leave a lighter seam
  // there (the spotlight's side is 67.525 points on a 375-point screen). The
  // cut-out moves by less than half a point.
  static std::shared_ptr<ui::View> add(ui::View& parent, const QRectF& frame);
};
