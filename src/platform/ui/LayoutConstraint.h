#pragma once
// The few layout constraints the screens use: an edge or size of a view tied
// to an edge or size of its superview or of a sibling,
//   item.attribute = toItem.toAttribute * multiplier + constant,
// resolved when the superview is laid out. Values of a superview are taken in
// its own coordinates (leading 0, trailing = its width); values of a sibling
// from its frame. Attributes left free keep the view's current frame.
#include <QRectF>
#include <memory>
#include <vector>

namespace ui {

class View;

enum class LayoutAttribute { NotAnAttribute, Leading, Trailing, Top, Bottom, Width, Height, CenterX, CenterY };

struct LayoutConstraint {
  std::weak_ptr<View> item;
  LayoutAttribute attribute = LayoutAttribute::NotAnAttribute;
  std::weak_ptr<View> toItem;  // empty: a constant (width = 40)
  LayoutAttribute toAttribute = LayoutAttribute::NotAnAttribute;
  double multiplier = 1.0;
  double constant = 0.0;

  static LayoutConstraint make(const std::shared_ptr<View>& item, LayoutAttribute attribute,
                               const std::shared_ptr<View>& toItem, LayoutAttribute toAttribute,
                               double multiplier = 1.0, double constant = 0.0) {
    return LayoutConstraint{item, attribute, toItem, toAttribute, multiplier, constant};
  }
  static LayoutConstraint constantValue(const std::shared_ptr<View>& item, LayoutAttribute attribute, double value) {
    return LayoutConstraint{item, attribute, {}, LayoutAttribute::NotAnAttribute, 1.0, value};
  }
};

// The frame that a view's own constraints give it within `space`, its
// superview: each axis solved from whichever of start, end, size and centre
// the constraints fix; what they leave free keeps `frame`'s value. A
// constraint to a view that is gone counts as not there.
QRectF constrainedFrame(const std::vector<LayoutConstraint>& constraints, const QRectF& frame, const View& space);

}  // namespace ui
