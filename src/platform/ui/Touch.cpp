/*
 * Converts the touch's stored window points into a view's bounds coordinates; a null view gets the
 * window points unchanged.
 */
#include "platform/ui/Touch.h"

#include "platform/ui/View.h"

namespace ui {

QPointF Touch::locationInView(const View* view) const {
  if (!view) return location_;
  return view->convertPointFromView(location_, nullptr);
}

QPointF Touch::previousLocationInView(const View* view) const {
  if (!view) return previous_;
  return view->convertPointFromView(previous_, nullptr);
}

}  // namespace ui
