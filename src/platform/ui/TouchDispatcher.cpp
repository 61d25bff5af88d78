/*
 * Tracks one touch at a time. press hit-tests the point, counts multi-taps and collects the
 * recognizers that may see the touch. move, release and cancel update the touch and call deliver.
 * release and cancel then call finish, which resets the recognizers and drops the touch. deliver
 * hands each phase to the recognizers, picks a winner that fails the rest, and cancels the hit
 * view once if the winner asks. Otherwise it gives the view the phase, then fires the winner's
 * actions.
 */
#include "platform/ui/TouchDispatcher.h"

#include "platform/core/Scheduler.h"
#include "platform/ui/Control.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/View.h"

#include <QLineF>

namespace ui {

namespace {
// A press counts as the next tap when it comes within 0.35 s and 20 points of the last release.
constexpr double kMultiTapInterval = 0.35;
constexpr qreal kMultiTapDistance = 20;

// Recognized counts as active, so a discrete recognizer that recognizes within a single delivery
// can still win.
bool isActive(GestureRecognizer::State s) {
  return s == GestureRecognizer::State::Began || s == GestureRecognizer::State::Changed ||
         s == GestureRecognizer::State::Recognized;
}
}  // namespace

TouchDispatcher::TouchDispatcher(std::weak_ptr<View> root) : root_(std::move(root)) {}

std::shared_ptr<View> TouchDispatcher::hitTest(const QPointF& point) const {
  auto root = root_.lock();
  if (!root) return nullptr;
  bool ok = true;
  // The inverted root transform maps the window point into the root's own coordinates; if the
  // transform cannot be inverted, nothing is hit.
  const QTransform inv = root->transformToSuperview().inverted(&ok);
  if (!ok) return nullptr;
  return root->hitTest(inv.map(point));
}

void TouchDispatcher::press(const QPointF& point) {
  // A new press while a touch is tracked first cancels it, so its recognizers and view see
  // Cancelled.
  if (touch_) cancel();
  const double now = platform::Scheduler::main().now();
  auto hit = hitTest(point);
  touch_ = std::make_shared<Touch>();
  touch_->setStart(point);
  touch_->setTimestamp(now);
  touch_->setPhase(Touch::Phase::Began);
  touch_->setView(hit);
  // A lastTapTime_ of -1 means no usable last tap. For example, a release at 1.00 s at (10,10) and
  // a press at 1.30 s at (20,15) lie 0.30 s and about 11.2 points apart, so tapCount_ rises to 2.
  if (lastTapTime_ >= 0 && now - lastTapTime_ <= kMultiTapInterval &&
      QLineF(lastTapPoint_, point).length() <= kMultiTapDistance)
    ++tapCount_;
  else
    tapCount_ = 1;
  touch_->setTapCount(tapCount_);
  hitView_ = hit;
  viewCancelled_ = false;
  winner_.reset();
  recognizers_.clear();
  // With no hit view the touch is still tracked, but later deliveries reach no recognizer and no
  // view.
  if (!hit) return;

  // Recognizers of the hit view and its ancestors, deepest first. An enabled
  // control keeps its taps: tap recognizers above it do not take part.
  bool aboveControl = false;
  for (std::shared_ptr<View> v = hit; v; v = v->superview()) {
    for (const auto& r : v->gestureRecognizers()) {
      if (!r->isEnabled()) continue;
      if (aboveControl && std::dynamic_pointer_cast<TapGestureRecognizer>(r)) continue;
      r->reset();
      recognizers_.push_back(r);
    }
    // aboveControl is set after the control's own recognizers are added, so only tap recognizers
    // of its ancestors are left out.
    if (auto c = std::dynamic_pointer_cast<Control>(v); c && c->isEnabled()) aboveControl = true;
  }
  deliver(Touch::Phase::Began);
}

void TouchDispatcher::move(const QPointF& point) {
  if (!touch_) return;
  touch_->moveTo(point);
  touch_->setTimestamp(platform::Scheduler::main().now());
  touch_->setPhase(Touch::Phase::Moved);
  deliver(Touch::Phase::Moved);
}

void TouchDispatcher::release(const QPointF& point) {
  if (!touch_) return;
  touch_->moveTo(point);
  touch_->setTimestamp(platform::Scheduler::main().now());
  touch_->setPhase(Touch::Phase::Ended);
  deliver(Touch::Phase::Ended);
  // Recorded after delivery, from the touch's own timestamp, for the next press's multi-tap test.
  lastTapTime_ = touch_->timestamp();
  lastTapPoint_ = point;
  finish();
}

void TouchDispatcher::cancel() {
  if (!touch_) return;
  touch_->setPhase(Touch::Phase::Cancelled);
  deliver(Touch::Phase::Cancelled);
  // After a cancel, the next press always starts again at tap count 1.
  lastTapTime_ = -1;
  finish();
}

void TouchDispatcher::finish() {
  for (const auto& w : recognizers_)
    if (auto r = w.lock()) r->reset();
  recognizers_.clear();
  winner_.reset();
  touch_.reset();
  hitView_.reset();
}

void TouchDispatcher::deliver(Touch::Phase phase) {
  // Keep everything alive through the callbacks: a handler may remove views.
  std::shared_ptr<Touch> touch = touch_;
  TouchEvent event{{touch}, touch->timestamp()};
  const TouchSet set{touch};
  std::vector<std::shared_ptr<GestureRecognizer>> live;
  for (const auto& w : recognizers_)
    if (auto r = w.lock()) live.push_back(r);

  // 1. Recognizers see the touch first.
  std::vector<GestureRecognizer::State> before;
  for (const auto& r : live) {
    before.push_back(r->state());
    if (r->state() == GestureRecognizer::State::Failed) continue;
    if (auto w = winner_.lock(); w && w != r) continue;
    switch (phase) {
      case Touch::Phase::Began: r->touchesBegan(set, event); break;
      case Touch::Phase::Moved: r->touchesMoved(set, event); break;
      case Touch::Phase::Ended: r->touchesEnded(set, event); break;
      default: r->touchesCancelled(set, event); break;
    }
  }
  // 2. The deepest recognizer that recognized wins; the others fail.
  std::shared_ptr<GestureRecognizer> winner = winner_.lock();
  if (!winner) {
    // live follows press order, deepest view first, so the first active recognizer found is the
    // deepest.
    for (const auto& r : live) {
      if (isActive(r->state())) {
        winner = r;
        winner_ = r;
        for (const auto& o : live)
          if (o != r) o->fail();
        break;
      }
    }
  }
  auto view = hitView_.lock();
  // viewCancelled_ limits this to once per touch. The phase reads Cancelled only during the view's
  // call and is then restored for the rest of the delivery.
  if (winner && winner->cancelsTouchesInView() && !viewCancelled_ && view) {
    viewCancelled_ = true;
    const Touch::Phase real = touch->phase();
    touch->setPhase(Touch::Phase::Cancelled);
    view->touchesCancelled(set, event);
    touch->setPhase(real);
  }
  // 3. The hit view gets the touch, unless a recognizer took it.
  if (view && !viewCancelled_) {
    switch (phase) {
      case Touch::Phase::Began: view->touchesBegan(set, event); break;
      case Touch::Phase::Moved: view->touchesMoved(set, event); break;
      case Touch::Phase::Ended: view->touchesEnded(set, event); break;
      default: view->touchesCancelled(set, event); break;
    }
  }
  // 4. The winner's actions: a discrete one when it recognized, a continuous
  // one at each step.
  if (winner) {
    std::size_t i = 0;
    for (; i < live.size(); ++i)
      if (live[i] == winner) break;
    // If the winner is not found in live, Possible is taken as its earlier state.
    const auto was = i < before.size() ? before[i] : GestureRecognizer::State::Possible;
    const auto now = winner->state();
    if (winner->isDiscrete()) {
      // A discrete winner sends its actions once, on the delivery where it turns Recognized. A
      // continuous one sends them on every delivery while active, and once when it turns
      // Cancelled.
      if (now == GestureRecognizer::State::Recognized && was != now) winner->sendActions();
    } else if (isActive(now) || (now == GestureRecognizer::State::Cancelled && was != now)) {
      winner->sendActions();
    }
  }
}

}  // namespace ui
