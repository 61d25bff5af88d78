#pragma once
// The navigation stack's swipe-back: a finger that starts at the screen's
// left edge and moves right pops the top screen (an animated pop once the
// swipe is recognised; the screen does not follow the finger).
#include "platform/ui/GestureRecognizer.h"

namespace ui {

class EdgeSwipeGestureRecognizer : public GestureRecognizer {
 public:
  static constexpr qreal kEdgeWidth = 20;   // where the finger must start
  static constexpr qreal kDistance = 50;    // how far right it must move
  using GestureRecognizer::GestureRecognizer;
  // Asked when a touch starts; false fails the swipe at once (nothing to pop).
  std::function<bool()> shouldBegin;

  void touchesBegan(const TouchSet& touches, const TouchEvent& event) override;
  void touchesMoved(const TouchSet& touches, const TouchEvent& event) override;
  void touchesEnded(const TouchSet& touches, const TouchEvent& event) override;

 private:
  QPointF start_;
};

}  // namespace ui
