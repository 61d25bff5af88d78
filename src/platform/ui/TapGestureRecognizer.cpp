/*
 * Recognizes a tap. It records where the first touch went down in window coordinates, fails once
 * that touch strays more than 10 points, and on lift recognizes when the tap count reaches the
 * required number. Moves and lifts act only while the state is Possible.
 */
#include "platform/ui/TapGestureRecognizer.h"

#include <QLineF>

namespace ui {

std::shared_ptr<TapGestureRecognizer> TapGestureRecognizer::create(std::function<void()> action) {
  auto r = std::make_shared<TapGestureRecognizer>();
  // The argument-free action is wrapped to fit the recognizer's callback; an empty function adds
  // no action.
  if (action) r->addAction([action](GestureRecognizer&) { action(); });
  return r;
}

std::shared_ptr<TapGestureRecognizer> TapGestureRecognizer::create(Action action) {
  return std::make_shared<TapGestureRecognizer>(std::move(action));
}

void TapGestureRecognizer::touchesBegan(const TouchSet& touches, const TouchEvent& event) {
  GestureRecognizer::touchesBegan(touches, event);
  if (touches.empty()) return;
  start_ = touches.front()->windowLocation();
}

void TapGestureRecognizer::touchesMoved(const TouchSet& touches, const TouchEvent&) {
  if (touches.empty() || state() != State::Possible) return;
  // Straight-line distance: from (0,0), a touch at (6,8) is exactly 10 and still counts as a tap,
  // while (8,8) is about 11.3 and fails.
  if (QLineF(start_, touches.front()->windowLocation()).length() > kAllowableMovement) setState(State::Failed);
}

void TapGestureRecognizer::touchesEnded(const TouchSet& touches, const TouchEvent&) {
  if (touches.empty() || state() != State::Possible) return;
  const auto& t = touches.front();
  if (QLineF(start_, t->windowLocation()).length() > kAllowableMovement) {
    setState(State::Failed);
  } else if (t->tapCount() >= taps_) {
    setState(State::Recognized);
  }
  // Fewer taps than required: stays possible for the next tap (the dispatcher resets it).
}

void TapGestureRecognizer::touchesCancelled(const TouchSet& touches, const TouchEvent& event) {
  GestureRecognizer::touchesCancelled(touches, event);
}

void TapGestureRecognizer::reset() { GestureRecognizer::reset(); }

}  // namespace ui
