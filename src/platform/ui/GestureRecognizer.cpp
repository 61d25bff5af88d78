/*
 * Base recognizer behaviour: it keeps a list of actions, remembers the first touch of each began
 * set weakly, and moves its state on cancel or disable. Subclasses override the touch hooks and
 * call setState. The dispatcher calls sendActions, which runs a copy of the action list while
 * holding a strong reference to this recognizer.
 */
#include "platform/ui/GestureRecognizer.h"

#include "platform/ui/View.h"

namespace ui {

GestureRecognizer::GestureRecognizer(Action action) { addAction(std::move(action)); }

void GestureRecognizer::addAction(Action action) {
  // An empty std::function is dropped here, so sendActions never calls an empty one.
  if (action) actions_.push_back(std::move(action));
}
void GestureRecognizer::removeAllActions() { actions_.clear(); }

void GestureRecognizer::setEnabled(bool enabled) {
  enabled_ = enabled;
  // Disabling in the middle of a gesture drops it back to Possible.
  if (!enabled) state_ = State::Possible;
}

QPointF GestureRecognizer::locationInView(const View* view) const {
  auto t = touch_.lock();
  // The touch is held weakly; once it is released, the location is the origin.
  if (!t) return QPointF();
  return t->locationInView(view);
}

void GestureRecognizer::touchesBegan(const TouchSet& touches, const TouchEvent&) {
  if (!touches.empty()) touch_ = touches.front();
}
void GestureRecognizer::touchesMoved(const TouchSet&, const TouchEvent&) {}
void GestureRecognizer::touchesEnded(const TouchSet&, const TouchEvent&) {}
void GestureRecognizer::touchesCancelled(const TouchSet&, const TouchEvent&) {
  // A cancel after the gesture has begun ends it as Cancelled; before that, it counts as Failed.
  if (state_ == State::Began || state_ == State::Changed) state_ = State::Cancelled;
  else state_ = State::Failed;
}

void GestureRecognizer::reset() { state_ = State::Possible; }

void GestureRecognizer::fail() { state_ = State::Failed; }

void GestureRecognizer::sendActions() {
  // An action may release the last owner of this recognizer. This requires the recognizer to be
  // owned by a shared_ptr.
  auto keep = shared_from_this();
  const auto actions = actions_;  // an action may add or remove actions
  for (const auto& a : actions) a(*this);
}

}  // namespace ui
