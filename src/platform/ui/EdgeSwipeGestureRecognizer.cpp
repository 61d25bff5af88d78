/*
 * Recognises a rightward swipe that starts at the left edge. began records the start point and
 * fails at once past kEdgeWidth or when shouldBegin refuses, moved fails on vertical or leftward
 * drift and recognises at kDistance, and ended fails a gesture that is still undecided.
 */
#include "platform/ui/EdgeSwipeGestureRecognizer.h"

#include "platform/ui/View.h"

#include <cmath>

namespace ui {

void EdgeSwipeGestureRecognizer::touchesBegan(const TouchSet& touches, const TouchEvent& event) {
  GestureRecognizer::touchesBegan(touches, event);
  if (touches.empty()) return;
  auto v = view();
  start_ = touches.front()->locationInView(v.get());
  // An unset shouldBegin counts as allowing the swipe.
  if (start_.x() > kEdgeWidth || (shouldBegin && !shouldBegin())) setState(State::Failed);
}

void EdgeSwipeGestureRecognizer::touchesMoved(const TouchSet& touches, const TouchEvent&) {
  if (touches.empty() || state() != State::Possible) return;
  auto v = view();
  const QPointF d = touches.front()->locationInView(v.get()) - start_;
  // Mostly sideways, to the right; a vertical drag is left to the content.
  if (std::abs(d.y()) > std::max<qreal>(std::abs(d.x()), 10) || d.x() < -10) {
    setState(State::Failed);
    return;
  }
  // Starting at x = 5 and moving to (60, 12) gives d = (55, 12): 12 is not more than max(55, 10),
  // and 55 ≥ 50, so the swipe is recognised.
  if (d.x() >= kDistance) setState(State::Recognized);
}

void EdgeSwipeGestureRecognizer::touchesEnded(const TouchSet&, const TouchEvent&) {
  if (state() == State::Possible) setState(State::Failed);
}

}  // namespace ui
