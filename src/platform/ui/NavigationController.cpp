/*
 * Keeps a stack of child view controllers and shows the last one inside a content view, moving
 * between tops with a horizontal slide. Push, pop, popTo and setViewControllers each end any
 * running slide and flush the appearance queue first. They then change the child list and pass the
 * previous top to transition, which compares it with the new top. transition places the new view
 * and queues the appearance begin steps: at once for push and replace, deferred for pop. It also
 * builds a one-shot finish that removes the old view and queues the end steps. While a slide runs,
 * finishRunning_ holds that finish so the next call can complete it first.
 */
#include "platform/ui/NavigationController.h"

#include "platform/core/Log.h"
#include "platform/ui/Animation.h"
#include "platform/ui/ControllerTransitions.h"
#include "platform/ui/EdgeSwipeGestureRecognizer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/View.h"

#include <algorithm>

namespace ui {

namespace {
// How far the screen underneath moves during a slide (a parallax of a third).
constexpr double kUnderneathShift = 0.3;
}  // namespace

NavigationController::NavigationController() = default;

std::shared_ptr<NavigationController> NavigationController::create(const std::shared_ptr<ViewController>& root) {
  auto nav = std::make_shared<NavigationController>();
  // With a root, setViewControllers runs before any view exists, so transition returns early and
  // loadView later puts the root's view in place; without one the stack starts empty.
  if (root) nav->setViewControllers({root}, false);
  return nav;
}

void NavigationController::loadView() {
  auto v = View::create(mainScreenBounds());
  setView(v);
  // The screens live in their own subview at the origin, sized like the controller's view, so
  // anything added to the controller's view later sits above every screen.
  content_ = View::create(QRectF(QPointF(0, 0), v->size()));
  v->addSubview(content_);
  // The closures below are held by the recogniser that this controller keeps, so they reach the
  // controller only weakly.
  std::weak_ptr<NavigationController> weakSelf = std::static_pointer_cast<NavigationController>(shared_from_this());
  // Used both as shouldBegin and again in the action, because the stack or a presentation can
  // change between recognition and the action. It needs the switch on, at least two screens and
  // nothing presented.
  auto canPop = [weakSelf] {
    auto self = weakSelf.lock();
    return self && self->popGestureEnabled_ && self->childViewControllers().size() >= 2 && !self->presentedViewController();
  };
  auto swipe = std::make_shared<EdgeSwipeGestureRecognizer>([weakSelf, canPop](GestureRecognizer&) {
    if (canPop()) weakSelf.lock()->popViewControllerAnimated(true);
  });
  swipe->shouldBegin = canPop;
  popGesture_ = swipe;
  // The switch may have been set before the view loaded; popGesture_ was null then, so the stored
  // value is applied here.
  popGesture_->setEnabled(popGestureEnabled_);
  v->addGestureRecognizer(popGesture_);
  // transition skips all view work while this view is unloaded, so the top screen's view is placed
  // here instead.
  if (auto top = topViewController()) {
    auto topView = top->view();
    topView->setFrame(QRectF(QPointF(0, 0), content_->size()));
    content_->addSubview(topView);
  }
}

std::shared_ptr<View> NavigationController::contentView() {
  // Forces loadView so content_ is never null for the caller.
  loadViewIfNeeded();
  return content_;
}

std::shared_ptr<ViewController> NavigationController::topViewController() const {
  const auto& c = childViewControllers();
  return c.empty() ? nullptr : c.back();
}

std::shared_ptr<ViewController> NavigationController::rootViewController() const {
  const auto& c = childViewControllers();
  return c.empty() ? nullptr : c.front();
}

std::shared_ptr<ViewController> NavigationController::visibleViewController() const {
  if (auto presented = presentedViewController()) return presented;
  return topViewController();
}

int NavigationController::indexOf(const ViewController* controller) const {
  const auto& c = childViewControllers();
  // Compares raw pointers, so a null or foreign controller gives -1.
  for (size_t i = 0; i < c.size(); ++i)
    if (c[i].get() == controller) return int(i);
  return -1;
}

std::shared_ptr<ViewController> NavigationController::viewControllerBelow(const ViewController* controller) const {
  int i = indexOf(controller);
  // Covers both the root (index 0) and a controller not in the stack (-1).
  if (i <= 0) return nullptr;
  return childViewControllers()[size_t(i - 1)];
}

std::vector<std::shared_ptr<ViewController>> NavigationController::appearanceChildren() const {
  auto top = topViewController();
  // Appearance forwarding reaches the top screen only while its view actually sits in the content
  // view; before placement or after removal the list is empty.
  if (top && top->isViewLoaded() && content_ && top->viewIfLoaded()->superview() == content_) return {top};
  return {};
}

void NavigationController::setInteractivePopGestureEnabled(bool enabled) {
  popGestureEnabled_ = enabled;
  // Before loadView there is no recogniser; the flag alone is kept and applied there.
  if (popGesture_) popGesture_->setEnabled(enabled);
}

void NavigationController::finishRunningTransition() {
  if (!finishRunning_) return;
  // The callback is taken out and the member cleared before it runs, so a re-entrant call sees no
  // running transition and the finish cannot run twice from here.
  auto f = std::move(finishRunning_);
  finishRunning_ = nullptr;
  f();
}

void NavigationController::pushViewController(const std::shared_ptr<ViewController>& controller, bool animated) {
  // A null controller, or the navigation controller itself, is ignored without a log.
  if (!controller || controller.get() == this) return;
  // The previous slide's callbacks must complete, and queued steps must drain, before this
  // transition queues its own.
  finishRunningTransition();
  AppearanceQueue::shared().flush();
  // A screen lives in one place at a time; pushing it twice is a caller's slip.
  if (controller->parentViewController() || controller->presentingViewController()) {
    platform::log(QStringLiteral("push: %1 is already shown elsewhere; not pushed").arg(controller->className()));
    return;
  }
  auto oldTop = topViewController();
  adoptChild(controller);
  // transition compares the top from before adoptChild with the top after it.
  transition(oldTop, Kind::Push, animated);
}

std::shared_ptr<ViewController> NavigationController::popViewControllerAnimated(bool animated) {
  finishRunningTransition();
  AppearanceQueue::shared().flush();
  const auto& c = childViewControllers();
  // With only the root, or nothing, there is nothing to pop and the stack stays unchanged.
  if (c.size() < 2) return nullptr;
  // Popping to the second-to-last screen removes exactly one, so the first popped entry is the
  // former top.
  auto popped = popToViewController(c[c.size() - 2], animated);
  return popped.empty() ? nullptr : popped.front();
}

std::vector<std::shared_ptr<ViewController>> NavigationController::popToViewController(
    const std::shared_ptr<ViewController>& controller, bool animated) {
  finishRunningTransition();
  AppearanceQueue::shared().flush();
  int i = indexOf(controller.get());
  // A copy, because disownChild changes the children while the popped screens are released.
  auto stack = childViewControllers();
  // For a stack [A, B, C], popTo(A) gives i = 0 and popped = [B, C] with oldTop C; popTo(C) or an
  // absent screen returns empty and leaves the stack unchanged.
  if (i < 0 || i == int(stack.size()) - 1) return {};
  auto oldTop = stack.back();
  std::vector<std::shared_ptr<ViewController>> popped(stack.begin() + i + 1, stack.end());
  for (auto& p : popped) disownChild(p);
  transition(oldTop, Kind::Pop, animated);
  return popped;
}

std::vector<std::shared_ptr<ViewController>> NavigationController::popToRootViewControllerAnimated(bool animated) {
  auto root = rootViewController();
  if (!root) return {};
  return popToViewController(root, animated);
}

void NavigationController::setViewControllers(const std::vector<std::shared_ptr<ViewController>>& controllers,
                                              bool animated) {
  finishRunningTransition();
  AppearanceQueue::shared().flush();
  // This snapshot of the old stack decides below whether the change reads as a pop.
  auto old = childViewControllers();
  auto oldTop = topViewController();
  std::vector<std::shared_ptr<ViewController>> list;
  for (auto& c : controllers)
    if (c && c.get() != this && std::find(list.begin(), list.end(), c) == list.end()) list.push_back(c);
  setChildren(list);
  auto newTop = topViewController();
  // Going back to a screen that was already below the top reads as a pop.
  const bool back = newTop && std::find(old.begin(), old.end(), newTop) != old.end();
  transition(oldTop, back ? Kind::Pop : Kind::Replace, animated);
}

void NavigationController::transition(const std::shared_ptr<ViewController>& oldTop, Kind kind, bool animated) {
  auto newTop = topViewController();
  // The same top (including two nulls) needs no view work and no appearance calls.
  if (oldTop == newTop) return;
  if (!isViewLoaded()) return;  // the stack's view is built with its top screen when it loads
  auto content = content_;
  const QRectF full(QPointF(0, 0), content->size());
  const double w = full.width();
  const bool onScreen = isOnScreen();
  const bool pop = kind == Kind::Pop;

  auto newView = newTop ? newTop->view() : nullptr;  // loads the new screen first (viewDidLoad)
  auto oldView = oldTop ? oldTop->viewIfLoaded() : nullptr;
  const bool oldShown = oldView && oldView->superview() == content;
  // It slides only when the stack is on screen, the old view sits in the content view and there is
  // a new view; otherwise it jumps.
  animated = animated && onScreen && oldShown && newView;

  if (newView) {
    // On a pop the returning screen goes under the leaving one so the leaving one slides off over
    // it; pushes and replaces go on top.
    if (pop && oldShown)
      content->insertSubviewBelow(newView, oldView);
    else
      content->addSubview(newView);
    // Start frames for w = 375: a push starts the new screen at x = 375, off to the right; a pop
    // starts it at x = -112.5 for the parallax.
    performWithoutAnimation([&] { newView->setFrame(animated ? full.translated(pop ? -w * kUnderneathShift : w, 0) : full); });
  }

  std::vector<AppearanceQueue::Step> start;
  // Old before new gives viewWillDisappear before viewWillAppear; off screen no appearance calls
  // are made at all.
  if (onScreen) {
    if (oldTop) start.push_back(transitions::begin(oldTop, false, animated));
    if (newTop) start.push_back(transitions::begin(newTop, true, animated));
  }
  // The finish below queues its end steps the same way, so a pop's callbacks stay in order behind
  // its begin steps.
  const bool deferred = pop;  // pops run their callbacks from the loop
  if (deferred)
    AppearanceQueue::shared().defer(std::move(start));
  else
    AppearanceQueue::shared().runNow(std::move(start));

  std::weak_ptr<NavigationController> weakSelf = std::static_pointer_cast<NavigationController>(shared_from_this());
  // It captures the controller weakly and the views strongly, so it can still end the appearance
  // cycle if the controller is gone.
  transitions::Once finish([weakSelf, oldTop, newTop, oldView, full, onScreen, deferred] {
    auto self = weakSelf.lock();
    // The old view is removed only if it is still in the content view and a later change has not
    // made its screen the top again.
    if (self && self->content_ && oldView && oldView->superview() == self->content_ && oldTop != self->topViewController())
      oldView->removeFromSuperview();
    // The old view gets back its full frame, so it does not reappear shifted to w or -0.3w when
    // shown again.
    if (oldView) performWithoutAnimation([&] { oldView->setFrame(full); });
    std::vector<AppearanceQueue::Step> steps;
    if (onScreen) {
      if (oldTop) steps.push_back(transitions::end(oldTop));
      if (newTop) steps.push_back(transitions::end(newTop));
    }
    if (deferred)
      AppearanceQueue::shared().defer(std::move(steps));
    else
      AppearanceQueue::shared().runNow(std::move(steps));
  });
  // Only a slide is recorded; an unanimated change leaves isTransitioning false.
  if (animated) finishRunning_ = finish;
  transitions::move(
      animated, transitions::kSlideDuration,
      [&] {
        // The end frames mirror the start frames: the new view settles at full.
        if (newView) newView->setFrame(full);
        // On a pop the old view leaves to the right (x = w); on a push it drifts to x = -0.3w
        // (-112.5 for w = 375).
        if (oldView && oldShown) oldView->setFrame(full.translated(pop ? w : -w * kUnderneathShift, 0));
      },
      [this, weakSelf, finish] {
        // The slide's own end: forget it, unless a newer transition already did.
        if (auto self = weakSelf.lock()) {
          // If a newer transition ran this finish through finishRunningTransition, finishRunning_
          // now belongs to that one and is kept; `this` is touched only while self is locked.
          if (finishRunning_ && !finish.done()) finishRunning_ = nullptr;
        }
        // This runs even if the controller is gone; finish checks that itself.
        finish();
      });
}

}  // namespace ui
