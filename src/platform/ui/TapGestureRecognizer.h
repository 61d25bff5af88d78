#pragma once
// A tap: the touch goes down and up without moving more than a few points.
#include "platform/ui/GestureRecognizer.h"

namespace ui {

class TapGestureRecognizer : public GestureRecognizer {
 public:
  using GestureRecognizer::GestureRecognizer;
  static std::shared_ptr<TapGestureRecognizer> create(std::function<void()> action);
  static std::shared_ptr<TapGestureRecognizer> create(Action action);

  int numberOfTapsRequired() const { return taps_; }
  void setNumberOfTapsRequired(int n) { taps_ = n < 1 ? 1 : n; }
  // Farthest a touch may wander and still be a tap, in points.
  static constexpr qreal kAllowableMovement = 10;

  void touchesBegan(const TouchSet& touches, const TouchEvent& event) override;
  void touchesMoved(const TouchSet& touches, const TouchEvent& event) override;
  void touchesEnded(const TouchSet& touches, const TouchEvent& event) override;
  void touchesCancelled(const TouchSet& touches, const TouchEvent& event) override;
  void reset() override;

 private:
  int taps_ = 1;
  QPointF start_;
};

}  // namespace ui
