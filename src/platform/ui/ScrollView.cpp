/*
 * Scrolls content by moving the view's bounds origin, driven by a pan recogniser, the mouse wheel
 * and programmatic offsets. ScrollPanRecognizer watches the raw touches and decides whether a drag
 * belongs to this view. It turns its states into beginDrag, dragTo, endDrag or cancelDrag. Ending
 * a drag chooses a page snap, a bounce back inside, or free deceleration. All of these share one
 * repeating timer whose tick either interpolates toward a target or applies a decaying velocity;
 * stopMotion clears both flags. Every offset change passes through applyOffset, which tells the
 * delegate.
 */
#include "platform/ui/ScrollView.h"

#include "platform/core/Scheduler.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/Touch.h"

#include <algorithm>
#include <cmath>
#include <deque>

namespace ui {

namespace {

constexpr double kScrollTickInterval = 1.0 / 60.0;
constexpr double kAnimationDuration = 0.3;   // setContentOffset(animated)
constexpr double kPageSnapDuration = 0.25;   // settling on a page after a drag
constexpr double kBounceBackDuration = 0.3;  // back inside after a rubber-band pull
// Applied per elapsed millisecond: after one second a velocity keeps 0.998^1000, about 0.135 of
// itself.
constexpr double kDecelerationRate = 0.998;  // velocity kept per millisecond
constexpr double kMinimumVelocity = 20;      // points per second; slower stops
constexpr double kFlickVelocity = 300;       // a paging flick turns the page
constexpr double kWheelSettleDelay = 0.15;   // a paging view settles after the wheel stops

// A cubic ease-out: at t = 0.5 the motion is already 0.875 done.
double easeOut(double t) { return 1 - (1 - t) * (1 - t) * (1 - t); }
// A slow start and end: t = 0.25 gives 0.0625, t = 0.75 gives 0.9375.
double easeInOut(double t) { return t < 0.5 ? 4 * t * t * t : 1 - std::pow(-2 * t + 2, 3) / 2; }

bool samePoint(const QPointF& a, const QPointF& b) {
  // The tolerance absorbs floating-point noise, so an offset that has reached its target counts as
  // unchanged.
  return std::abs(a.x() - b.x()) < 1e-9 && std::abs(a.y() - b.y()) < 1e-9;
}

}  // namespace

// The drag: begins once the touch has moved beyond the tap's allowance along a
// direction this scroll view can move in; otherwise it fails so that an
// enclosing scroll view (or a tap) gets the touch.
class ScrollPanRecognizer : public GestureRecognizer {
 public:
  ScrollPanRecognizer() {
    // Each reported state change goes to handle, which drives the scroll view.
    addAction([](GestureRecognizer& g) { static_cast<ScrollPanRecognizer&>(g).handle(); });
  }
  bool isDiscrete() const override { return false; }

  void touchesBegan(const TouchSet& touches, const TouchEvent& event) override {
    if (touches.empty()) return;
    const auto& t = touches.front();
    rememberTouch(t);
    // Window coordinates, so the drag keeps working while the content moves under the finger.
    start_ = t->windowLocation();
    samples_.clear();
    addSample(start_);
    auto sv = scrollView();
    // It fails at once when the view is missing, scrolling is off or shouldBeginDrag refuses,
    // leaving the touch to other recognisers.
    if (!sv || !sv->isScrollEnabled() || !sv->shouldBeginDrag(*t)) {
      setState(State::Failed);
      return;
    }
    sv->touching_ = true;
    // A touch stops a view that is still moving by itself.
    if (sv->decelerating_ || sv->animating_) sv->stopMotion();
  }

  void touchesMoved(const TouchSet& touches, const TouchEvent& event) override {
    if (touches.empty()) return;
    const QPointF p = touches.front()->windowLocation();
    addSample(p);
    auto sv = scrollView();
    if (!sv) {
      setState(State::Failed);
      return;
    }
    if (state() == State::Possible) {
      const QPointF delta = p - start_;
      // Within the threshold it stays Possible, so a tap can still win.
      if (std::hypot(delta.x(), delta.y()) <= ScrollView::kDragThreshold) return;
      // The dominant axis decides: a delta of (3, 12) on a sideways-only pager fails, so an
      // enclosing vertical scroll view gets the touch.
      if (sv->wantsDrag(delta)) {
        setState(State::Began);
      } else {
        sv->touching_ = false;
        setState(State::Failed);
      }
    } else if (state() == State::Began || state() == State::Changed) {
      setState(State::Changed);
    }
  }

  void touchesEnded(const TouchSet& touches, const TouchEvent& event) override {
    // The lift point becomes the last sample for the release velocity.
    if (!touches.empty()) addSample(touches.front()->windowLocation());
    if (auto sv = scrollView()) sv->touching_ = false;
    // A touch that never passed the threshold ends as Failed.
    if (state() == State::Began || state() == State::Changed) {
      setState(State::Recognized);
    } else {
      setState(State::Failed);
    }
  }

  void touchesCancelled(const TouchSet& touches, const TouchEvent& event) override {
    if (auto sv = scrollView()) sv->touching_ = false;
    if (state() == State::Began || state() == State::Changed) {
      setState(State::Cancelled);
      handle();  // the dispatcher sends no action for a cancel
    } else {
      setState(State::Failed);
    }
  }

  void reset() override {
    GestureRecognizer::reset();
    // Clearing began_ makes the next gesture start a fresh drag.
    began_ = false;
    samples_.clear();
  }

 private:
  struct Sample {
    double time;
    QPointF point;
  };

  std::shared_ptr<ScrollView> scrollView() const { return std::dynamic_pointer_cast<ScrollView>(view()); }

  void addSample(const QPointF& p) {
    // Only the newest 8 samples are kept, each stamped with the scheduler's clock.
    samples_.push_back({platform::Scheduler::main().now(), p});
    while (samples_.size() > 8) samples_.pop_front();
  }

  // Finger velocity over the last tenth of a second (window axes, points per
  // second); zero when no time passed (a test that drags without a clock).
  QPointF velocity() const {
    if (samples_.size() < 2) return {};
    const Sample& last = samples_.back();
    // It uses the nearest earlier sample with a later-than-zero time gap. That sample may be older
    // than 0.1 s only if it is the adjacent one; otherwise the result is zero. Samples at 0.00 s
    // (0, 0) and 0.02 s (0, -10) give (0, -500).
    for (auto it = samples_.rbegin() + 1; it != samples_.rend(); ++it) {
      const double dt = last.time - it->time;
      if (dt <= 0) continue;
      if (dt > 0.1 && it != samples_.rbegin() + 1) break;
      return (last.point - it->point) / dt;
    }
    return {};
  }

  void handle() {
    auto sv = scrollView();
    if (!sv) return;
    auto t = lastTouch();
    // Without a recorded touch the drag falls back to its start point.
    const QPointF p = t ? t->windowLocation() : start_;
    switch (state()) {
      case State::Began:
        began_ = true;
        sv->beginDrag(start_);
        sv->dragTo(p);
        break;
      case State::Changed:
        // Changed may arrive without Began having been handled, so the drag starts here lazily.
        if (!began_) {
          began_ = true;
          sv->beginDrag(start_);
        }
        sv->dragTo(p);
        break;
      case State::Recognized:
        // A recognised gesture whose drag never started changes nothing.
        if (began_) {
          sv->dragTo(p);
          sv->endDrag(velocity());
        }
        began_ = false;
        break;
      case State::Cancelled:
        if (began_) sv->cancelDrag();
        began_ = false;
        break;
      default:
        break;
    }
  }

  QPointF start_;
  bool began_ = false;
  std::deque<Sample> samples_;
};

ScrollView::ScrollView(const QRectF& frame) : View(frame) {
  // The recogniser is attached later by ensurePan, once the view has an owner and a superview or
  // window.
  pan_ = std::make_shared<ScrollPanRecognizer>();
  // Content that scrolls is clipped to the scroll view, as on the phone.
  setClipsToBounds(true);
}

ScrollView::~ScrollView() {
  if (motionTimer_) motionTimer_->invalidate();
  if (wheelSettleTimer_) wheelSettleTimer_->invalidate();
  // A view destroyed mid-drag gives back the scheduler's tracking mode it had turned on.
  if (setTracking_) platform::Scheduler::main().setTracking(false);
}

std::shared_ptr<ScrollView> ScrollView::create(const QRectF& frame) { return std::make_shared<ScrollView>(frame); }

void ScrollView::setContentSize(const QSizeF& size) {
  if (size == contentSize_) return;
  contentSize_ = size;
  setNeedsDisplay();
}

void ScrollView::setContentInset(const EdgeInsets& insets) {
  if (insets == contentInset_) return;
  contentInset_ = insets;
}

// Insets let the content scroll past its edge: a top inset of 64 allows an offset of -64.
QPointF ScrollView::minimumContentOffset() const { return QPointF(-contentInset_.left, -contentInset_.top); }

QPointF ScrollView::maximumContentOffset() const {
  const QSizeF s = size();
  // With content 1000 tall in a 667 view the maximum y is 333. Content shorter than the view pins
  // the maximum at the minimum, so that axis cannot scroll.
  const qreal maxX = std::max(contentSize_.width() + contentInset_.right - s.width(), -contentInset_.left);
  const qreal maxY = std::max(contentSize_.height() + contentInset_.bottom - s.height(), -contentInset_.top);
  return QPointF(maxX, maxY);
}

bool ScrollView::canScrollHorizontally() const {
  return maximumContentOffset().x() > minimumContentOffset().x() + 1e-6;
}

bool ScrollView::canScrollVertically() const {
  return maximumContentOffset().y() > minimumContentOffset().y() + 1e-6;
}

int ScrollView::currentPage() const {
  const qreal w = size().width();
  if (w <= 0) return 0;
  // Truncation counts a page as current until its next one begins: 560 / 375 = 1.49 gives page 1.
  // A bounced negative offset gives 0.
  return std::max(0, int(std::trunc(contentOffset().x() / w)));
}

void ScrollView::setScrollEnabled(bool on) {
  scrollEnabled_ = on;
  if (pan_) pan_->setEnabled(on);
  // Switching scrolling off mid-drag ends the drag and snaps back inside.
  if (!on && dragging_) cancelDrag();
}

void ScrollView::setShowsHorizontalScrollIndicator(bool on) { showsHorizontal_ = on; }
void ScrollView::setShowsVerticalScrollIndicator(bool on) { showsVertical_ = on; }

QPointF ScrollView::clampOffset(const QPointF& p) const {
  const QPointF lo = minimumContentOffset(), hi = maximumContentOffset();
  return QPointF(std::clamp(p.x(), lo.x(), hi.x()), std::clamp(p.y(), lo.y(), hi.y()));
}

QPointF ScrollView::rubberBand(const QPointF& p) const {
  const QPointF lo = minimumContentOffset(), hi = maximumContentOffset();
  auto band = [](qreal v, qreal a, qreal b) {
    // An overshoot moves half as far: a raw -40 with a minimum of 0 gives -20.
    if (v < a) return a - (a - v) / 2;
    if (v > b) return b + (v - b) / 2;
    return v;
  };
  return QPointF(band(p.x(), lo.x(), hi.x()), band(p.y(), lo.y(), hi.y()));
}

void ScrollView::notifyDidScroll() {
  if (auto d = delegate_.lock()) d->scrollViewDidScroll(*this);
}

void ScrollView::applyOffset(const QPointF& p) {
  // An unchanged offset sends no delegate call.
  if (samePoint(p, contentOffset())) return;
  auto keep = weak_from_this().lock();  // a delegate may let go of this view
  setBoundsOrigin(p);
  contentOffsetDidChange();
  notifyDidScroll();
}

void ScrollView::setContentOffset(const QPointF& offset, bool animated) {
  // A programmatic offset overrides a drag or a running motion.
  if (dragging_) cancelDrag();
  stopMotion();
  if (!animated || samePoint(offset, contentOffset())) {
    applyOffset(offset);
    return;
  }
  startOffsetAnimation(offset, kAnimationDuration, false);
}

void ScrollView::scrollToTop(bool animated) {
  // The top is -inset.top, so the content's top edge sits just under the inset.
  setContentOffset(QPointF(contentOffset().x(), -contentInset_.top), animated);
}

void ScrollView::scrollRectToVisible(const QRectF& rect, bool animated) {
  const QRectF visible(contentOffset(), size());
  QPointF target = contentOffset();
  // A rect wider than the view, or left of it, aligns its left edge. One past the right aligns its
  // right edge: visible 0..375 and rect 300..500 give x = 125.
  if (rect.width() > visible.width() || rect.left() < visible.left()) {
    target.setX(rect.left());
  } else if (rect.right() > visible.right()) {
    target.setX(rect.right() - visible.width());
  }
  if (rect.height() > visible.height() || rect.top() < visible.top()) {
    target.setY(rect.top());
  } else if (rect.bottom() > visible.bottom()) {
    target.setY(rect.bottom() - visible.height());
  }
  setContentOffset(clampOffset(target), animated);
}

bool ScrollView::wantsDrag(const QPointF& delta) const {
  if (!scrollEnabled_) return false;
  // The larger component picks the axis; a tie counts as vertical.
  if (std::abs(delta.x()) > std::abs(delta.y())) {
    return canScrollHorizontally() || (bounces_ && alwaysBounceHorizontal_);
  }
  return canScrollVertically() || (bounces_ && alwaysBounceVertical_);
}

void ScrollView::setTrackingFlag(bool on) {
  // Only changes reach the scheduler, so its tracking calls stay balanced.
  if (on == setTracking_) return;
  setTracking_ = on;
  platform::Scheduler::main().setTracking(on);
}

void ScrollView::beginDrag(const QPointF& windowPoint) {
  stopMotion();
  auto keep = weak_from_this().lock();
  dragging_ = true;
  dragStartPoint_ = windowPoint;
  dragStartOffset_ = contentOffset();
  // The axes are fixed at drag start; alwaysBounce lets content that fits still rubber-band.
  dragHorizontal_ = canScrollHorizontally() || (bounces_ && alwaysBounceHorizontal_);
  dragVertical_ = canScrollVertically() || (bounces_ && alwaysBounceVertical_);
  setTrackingFlag(true);
  if (auto d = delegate_.lock()) d->scrollViewWillBeginDragging(*this);
}

void ScrollView::dragTo(const QPointF& windowPoint) {
  if (!dragging_) return;
  const QPointF delta = windowPoint - dragStartPoint_;
  QPointF raw = dragStartOffset_;
  // Content moves against the finger: a finger 50 points up raises the offset by 50.
  if (dragHorizontal_) raw.setX(dragStartOffset_.x() - delta.x());
  if (dragVertical_) raw.setY(dragStartOffset_.y() - delta.y());
  applyOffset(bounces_ ? rubberBand(raw) : clampOffset(raw));
}

QPointF ScrollView::pageTarget(const QPointF& velocity) const {
  QPointF target = contentOffset();
  auto axis = [](qreal offset, qreal page, qreal v, qreal lo, qreal hi) {
    if (page <= 0) return std::clamp(offset, lo, hi);
    // With page 375 and offset 400, current is 1.067. A slow release rounds to 1, giving 375, and
    // a forward flick takes ceil(1.057) = 2, giving 750. The 0.01 margins stop an offset that
    // already sits on a page from turning one more.
    const qreal current = offset / page;
    qreal index;
    if (v > kFlickVelocity) {
      index = std::ceil(current - 0.01);
    } else if (v < -kFlickVelocity) {
      index = std::floor(current + 0.01);
    } else {
      index = std::round(current);
    }
    // A partly filled last page still counts: hi 900 with page 375 gives ceil(2.4) = 3, and 1125
    // is clamped back to 900.
    const qreal lastPage = std::ceil(hi / page - 1e-9);
    index = std::clamp(index, std::floor(lo / page), std::max(lastPage, 0.0));
    return std::clamp(index * page, lo, hi);
  };
  const QPointF lo = minimumContentOffset(), hi = maximumContentOffset();
  if (dragHorizontal_ || canScrollHorizontally()) target.setX(axis(target.x(), size().width(), velocity.x(), lo.x(), hi.x()));
  if (dragVertical_ || canScrollVertically()) target.setY(axis(target.y(), size().height(), velocity.y(), lo.y(), hi.y()));
  return target;
}

void ScrollView::endDrag(const QPointF& fingerVelocity) {
  if (!dragging_) return;
  auto keep = weak_from_this().lock();
  dragging_ = false;
  setTrackingFlag(false);
  // The content moves against the finger.
  QPointF v(dragHorizontal_ ? -fingerVelocity.x() : 0, dragVertical_ ? -fingerVelocity.y() : 0);
  QPointF target;
  bool willDecelerate = false;
  const QPointF here = contentOffset();
  if (paging_) {
    target = pageTarget(v);
    // A pager moves on only when its snap target differs from where the drag left it.
    willDecelerate = !samePoint(target, here);
  } else {
    const QPointF inside = clampOffset(here);
    // A rubber-banded offset outside the bounds always animates back in.
    if (!samePoint(inside, here)) {
      target = inside;
      willDecelerate = true;
    } else if (std::hypot(v.x(), v.y()) > kMinimumVelocity) {
      willDecelerate = true;
    }
  }
  // The delegate's willDecelerate flag matches what follows.
  if (auto d = delegate_.lock()) d->scrollViewDidEndDragging(*this, willDecelerate);
  if (!willDecelerate) return;
  if (auto d = delegate_.lock()) d->scrollViewWillBeginDecelerating(*this);
  if (paging_) {
    startOffsetAnimation(target, kPageSnapDuration, true);
  } else if (!samePoint(clampOffset(here), here)) {
    startOffsetAnimation(target, kBounceBackDuration, true);
  } else {
    startDeceleration(v);
  }
}

void ScrollView::cancelDrag() {
  if (!dragging_) return;
  auto keep = weak_from_this().lock();
  dragging_ = false;
  setTrackingFlag(false);
  const QPointF here = contentOffset();
  // A cancel uses zero velocity, so a pager snaps to the nearest page and a plain view returns
  // inside its bounds.
  const QPointF target = paging_ ? pageTarget({}) : clampOffset(here);
  const bool willDecelerate = !samePoint(target, here);
  if (auto d = delegate_.lock()) d->scrollViewDidEndDragging(*this, willDecelerate);
  if (willDecelerate) startOffsetAnimation(target, kPageSnapDuration, true);
}

void ScrollView::startOffsetAnimation(const QPointF& target, double duration, bool fromDrag) {
  stopMotion();
  auto& scheduler = platform::Scheduler::main();
  animating_ = true;
  // fromDrag picks the easing in tick and which delegate call ends the motion.
  decelerating_ = fromDrag;
  animationFromDrag_ = fromDrag;
  animFrom_ = contentOffset();
  animTo_ = target;
  animStart_ = scheduler.now();
  animDuration_ = duration;
  startMotionTimer();
}

void ScrollView::startDeceleration(const QPointF& velocity) {
  stopMotion();
  auto& scheduler = platform::Scheduler::main();
  decelerating_ = true;
  animating_ = false;
  animationFromDrag_ = true;
  velocity_ = velocity;
  lastTick_ = scheduler.now();
  startMotionTimer();
}

void ScrollView::startMotionTimer() {
  std::weak_ptr<ScrollView> weak = std::static_pointer_cast<ScrollView>(weak_from_this().lock());
  motionTimer_ = platform::Scheduler::main().scheduleTimer(
      kScrollTickInterval, true,
      [weak](platform::Timer&) {
        // The timer only reaches the view weakly, so a released view stops ticking.
        if (auto self = weak.lock()) self->tick();
      },
      platform::RunLoopMode::Common, weak_from_this());
}

void ScrollView::stopMotion() {
  if (motionTimer_) {
    motionTimer_->invalidate();
    motionTimer_.reset();
  }
  animating_ = false;
  decelerating_ = false;
}

void ScrollView::tick() {
  const double now = platform::Scheduler::main().now();
  if (animating_) {
    // A zero duration jumps straight to the end.
    const double t = animDuration_ > 0 ? std::clamp((now - animStart_) / animDuration_, 0.0, 1.0) : 1.0;
    const double e = animationFromDrag_ ? easeOut(t) : easeInOut(t);
    // The last frame lands exactly on the target rather than on an eased approximation.
    const QPointF p = t >= 1 ? animTo_ : animFrom_ + (animTo_ - animFrom_) * e;
    applyOffset(p);
    if (t >= 1) finishMotion();
    return;
  }
  if (decelerating_) {
    // Time is measured from the last tick, so a late timer moves further. A velocity of 1000 over
    // 1/60 s moves 16.7 points and keeps 0.998^16.7, about 0.967 of itself.
    const double dt = std::max(0.0, now - lastTick_);
    lastTick_ = now;
    QPointF p = contentOffset() + velocity_ * dt;
    velocity_ *= std::pow(kDecelerationRate, dt * 1000);
    const QPointF inside = clampOffset(p);
    // Reaching an edge zeroes that axis's velocity; deceleration does not bounce.
    if (std::abs(inside.x() - p.x()) > 1e-9) velocity_.setX(0);
    if (std::abs(inside.y() - p.y()) > 1e-9) velocity_.setY(0);
    applyOffset(inside);
    // Motion ends once the speed falls below 20 points per second.
    if (std::hypot(velocity_.x(), velocity_.y()) < kMinimumVelocity) finishMotion();
  }
}

void ScrollView::finishMotion() {
  // Read before stopMotion resets the motion state, so the right delegate call is chosen.
  const bool fromDrag = animationFromDrag_;
  stopMotion();
  auto keep = weak_from_this().lock();
  if (auto d = delegate_.lock()) {
    if (fromDrag) {
      d->scrollViewDidEndDecelerating(*this);
    } else {
      d->scrollViewDidEndScrollingAnimation(*this);
    }
  }
}

bool ScrollView::wheel(const QPointF& delta) {
  // Returning false lets deliverWheel offer the wheel to an enclosing scroll view.
  if (!scrollEnabled_ || dragging_) return false;
  QPointF d = delta;
  const bool horizontal = canScrollHorizontally(), vertical = canScrollVertically();
  // A mouse with one wheel still turns the pages of a sideways pager.
  if (horizontal && !vertical && std::abs(d.x()) < 1e-9) d = QPointF(d.y(), 0);
  QPointF next = contentOffset();
  if (horizontal) next.setX(next.x() - d.x());
  if (vertical) next.setY(next.y() - d.y());
  next = clampOffset(next);
  // Keep an axis that cannot scroll where it is (a bounced or set offset).
  if (!horizontal) next.setX(contentOffset().x());
  if (!vertical) next.setY(contentOffset().y());
  // At an edge nothing moves, so the wheel is left to an outer scroll view.
  if (samePoint(next, contentOffset())) return false;
  stopMotion();
  applyOffset(next);
  if (paging_) {
    // Each wheel event restarts the 0.15 s timer, so a pager snaps only once the wheel has been
    // quiet.
    if (wheelSettleTimer_) wheelSettleTimer_->invalidate();
    std::weak_ptr<ScrollView> weak = std::static_pointer_cast<ScrollView>(weak_from_this().lock());
    wheelSettleTimer_ = platform::Scheduler::main().scheduleTimer(
        kWheelSettleDelay, false,
        [weak](platform::Timer&) {
          if (auto self = weak.lock()) self->settleAfterWheel();
        },
        platform::RunLoopMode::Common, weak_from_this());
  }
  return true;
}

void ScrollView::settleAfterWheel() {
  wheelSettleTimer_.reset();
  if (dragging_) return;
  // pageTarget snaps only the axes marked here, so they are set to those that can scroll.
  dragHorizontal_ = canScrollHorizontally();
  dragVertical_ = canScrollVertically();
  const QPointF target = pageTarget({});
  if (!samePoint(target, contentOffset())) startOffsetAnimation(target, kPageSnapDuration, true);
}

bool ScrollView::deliverWheel(View& root, const QPointF& point, const QPointF& delta) {
  // From the view under the point upward, the first scroll view that actually moves takes the
  // wheel.
  std::shared_ptr<View> v = root.hitTest(point);
  for (; v; v = v->superview()) {
    if (auto sv = std::dynamic_pointer_cast<ScrollView>(v)) {
      if (sv->wheel(delta)) return true;
    }
    // The walk never leaves the given root.
    if (v.get() == &root) break;
  }
  return false;
}

void ScrollView::ensurePan() {
  // The recogniser is added once, whichever hook calls first.
  if (panAttached_) return;
  panAttached_ = true;
  addGestureRecognizer(pan_);
}

std::shared_ptr<GestureRecognizer> ScrollView::panGestureRecognizer() {
  // A view that no shared_ptr owns yet gets its recogniser back unattached.
  if (!weak_from_this().expired()) ensurePan();
  return pan_;
}

void ScrollView::didMoveToSuperview() {
  View::didMoveToSuperview();
  ensurePan();
}

void ScrollView::didMoveToWindow() {
  View::didMoveToWindow();
  ensurePan();
}

void ScrollView::layoutSubviews() {
  View::layoutSubviews();
  // Offset-dependent layout is refreshed on each layout pass as well as on each scroll.
  contentOffsetDidChange();
}

}  // namespace ui
