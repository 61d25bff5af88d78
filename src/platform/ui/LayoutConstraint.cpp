/*
 * Works out a view's frame within its superview from its layout constraints. constrainedFrame
 * turns each constraint into one value per attribute: the constant alone, or attributeValue of the
 * target view times the multiplier plus the constant. solveAxis then places each axis from the
 * values that were set. Values left unset keep the current frame's.
 */
#include "platform/ui/LayoutConstraint.h"

#include "platform/ui/View.h"

#include <algorithm>
#include <optional>

namespace ui {

namespace {

// The value of an attribute of `of`, in the coordinates of `space` (the
// superview of the constrained item).
std::optional<qreal> attributeValue(const View* of, LayoutAttribute attr, const View* space) {
  QRectF r;
  // The superview is measured in its own coordinates, so its leading edge is 0 and its trailing
  // edge is its width.
  if (of == space) {
    r = QRectF(QPointF(0, 0), of->size());
  } else if (of->superview().get() == space) {
    r = of->frame();
  } else {
    // A view that is neither the superview nor a sibling has its bounds converted into the
    // superview's coordinates.
    r = of->convertRectToView(of->bounds(), space);
  }
  switch (attr) {
    case LayoutAttribute::Leading: return r.left();
    case LayoutAttribute::Trailing: return r.right();
    case LayoutAttribute::Top: return r.top();
    case LayoutAttribute::Bottom: return r.bottom();
    case LayoutAttribute::Width: return r.width();
    case LayoutAttribute::Height: return r.height();
    case LayoutAttribute::CenterX: return r.center().x();
    case LayoutAttribute::CenterY: return r.center().y();
    case LayoutAttribute::NotAnAttribute: return std::nullopt;
  }
  return std::nullopt;
}

// Solves one axis from whichever of start, end, size and centre are given;
// what is missing keeps its current value.
void solveAxis(std::optional<qreal> start, std::optional<qreal> end, std::optional<qreal> size,
               std::optional<qreal> center, qreal& pos, qreal& len) {
  if (size) len = *size;
  // A start with an end overrides any size. For example, start 10 and end 50 give position 10 and
  // length 40.
  if (start && end) {
    pos = *start;
    len = *end - *start;
  } else if (start && center) {
    pos = *start;
    len = 2 * (*center - *start);
  } else if (end && center) {
    // For example, end 100 and centre 80 give length 40 and position 60.
    len = 2 * (*end - *center);
    pos = *end - len;
  } else if (start) {
    pos = *start;
  } else if (end) {
    // The length here is the given size, or the current frame's length.
    pos = *end - len;
  } else if (center) {
    pos = *center - len / 2;
  }
}

}  // namespace

QRectF constrainedFrame(const std::vector<LayoutConstraint>& constraints, const QRectF& frame, const View& space) {
  std::optional<qreal> leading, trailing, width, centerX, top, bottom, height, centerY;
  // When several constraints set one attribute, the last one wins.
  for (const auto& c : constraints) {
    qreal value = c.constant;
    if (auto to = c.toItem.lock()) {
      auto v = attributeValue(to.get(), c.toAttribute, &space);
      // A target attribute of NotAnAttribute drops the whole constraint.
      if (!v) continue;
      value = *v * c.multiplier + c.constant;
    }
    switch (c.attribute) {
      case LayoutAttribute::Leading: leading = value; break;
      case LayoutAttribute::Trailing: trailing = value; break;
      case LayoutAttribute::Width: width = value; break;
      case LayoutAttribute::CenterX: centerX = value; break;
      case LayoutAttribute::Top: top = value; break;
      case LayoutAttribute::Bottom: bottom = value; break;
      case LayoutAttribute::Height: height = value; break;
      case LayoutAttribute::CenterY: centerY = value; break;
      case LayoutAttribute::NotAnAttribute: break;
    }
  }
  qreal x = frame.x(), w = frame.width(), y = frame.y(), h = frame.height();
  solveAxis(leading, trailing, width, centerX, x, w);
  solveAxis(top, bottom, height, centerY, y, h);
  // An end placed before its start would give a negative length, so lengths are clamped to 0.
  return QRectF(x, y, std::max<qreal>(0, w), std::max<qreal>(0, h));
}

}  // namespace ui
