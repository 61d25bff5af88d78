/*
 * Implements the screen controller's core machinery: loading the root view on first need, the
 * parent/child containment tree, a chain of full-window presentations, and the appearance state
 * machine behind the will/did callbacks. Presentation links are stored only on root ancestors,
 * which are found by walking weak parent links upward, so any screen inside a presented stack can
 * query or dismiss it. Present, dismiss and child transitions share one shape: begin steps for the
 * leaving and arriving controllers, a view move or fade, then end steps and the completion, handed
 * to AppearanceQueue at once or deferred to the loop. Many paths call shared_from_this(), so a
 * controller must be owned by a shared_ptr.
 */
#include "platform/ui/ViewController.h"

#include "platform/core/Log.h"
#include "platform/ui/Animation.h"
#include "platform/ui/ControllerTransitions.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/View.h"

#include <algorithm>
#include <cstdlib>
#include <cxxabi.h>
#include <typeinfo>

namespace ui {

ViewController::ViewController() = default;

// Only the children's weak back links are reset here; the children themselves are released along
// with children_.
ViewController::~ViewController() {
  // The root view may outlive its controller (a caller kept it); it must not
  // pass touches to a controller that is gone. Its weak link expires by
  // itself, so nothing else is needed here.
  for (auto& child : children_)
    if (child) child->parent_.reset();
}

QString ViewController::className() const {
  // The dynamic type's name, without the namespace of the platform's own classes.
  int status = 0;
  // __cxa_demangle returns a malloc'd buffer, freed below, and sets a nonzero status on failure;
  // the raw typeid name is then used instead. std::free on null does nothing, so the free needs no
  // check.
  char* raw = abi::__cxa_demangle(typeid(*this).name(), nullptr, nullptr, &status);
  QString name = status == 0 && raw ? QString::fromLatin1(raw) : QString::fromLatin1(typeid(*this).name());
  std::free(raw);
  // For example ui::NavigationController becomes NavigationController, while a subclass in another
  // namespace keeps its qualified name.
  if (name.startsWith("ui::")) name = name.mid(4);
  return name;
}

// ---- The view ----

std::shared_ptr<View> ViewController::view() {
  loadViewIfNeeded();
  return view_;
}

void ViewController::loadViewIfNeeded() {
  // loadingView_ stops re-entry: a loadView() override that calls view() gets the still-null view_
  // back instead of recursing.
  if (view_ || loadingView_) return;
  loadingView_ = true;
  loadView();
  // An override that never called setView still ends up with a plain screen-sized view, so view()
  // is non-null once loading is done.
  if (!view_) setView(View::create(mainScreenBounds()));
  loadingView_ = false;
  // viewDidLoad runs after the flag is cleared, so code in it can call view() and get the loaded
  // view.
  viewDidLoad();
}

void ViewController::setView(const std::shared_ptr<View>& view) {
  // The old root view drops its link first, so it stops forwarding touches here once it is
  // replaced.
  if (view_) view_->setViewController({});
  view_ = view;
  // A weak link: the view never keeps its controller alive (and a controller
  // that is not held by a shared_ptr simply gets no touches).
  std::weak_ptr<ViewController> self = weak_from_this();
  // Outside shared ownership weak_from_this() is empty, lock() yields null and the view receives
  // an empty link.
  if (view_) view_->setViewController(std::weak_ptr<Responder>(self.lock()));
}

void ViewController::loadView() { setView(View::create(mainScreenBounds())); }

Responder* ViewController::nextResponder() const {
  // The chain ends here when no view is loaded; this does not load it.
  if (!view_) return nullptr;
  auto super = view_->superview();
  return super.get();  // the superview is owned by its own parent; the pointer stays valid
}

// ---- Where it lives ----

std::shared_ptr<NavigationController> ViewController::navigationController() const {
  // The walk starts at the parent, so a navigation controller asking for its own
  // navigationController() gets an enclosing one, never itself.
  for (auto p = parent_.lock(); p; p = p->parent_.lock())
    if (auto nav = std::dynamic_pointer_cast<NavigationController>(p)) return nav;
  return nullptr;
}

std::shared_ptr<TabBarController> ViewController::tabBarController() const {
  for (auto p = parent_.lock(); p; p = p->parent_.lock())
    if (auto tab = std::dynamic_pointer_cast<TabBarController>(p)) return tab;
  return nullptr;
}

std::shared_ptr<ViewController> ViewController::rootAncestor() {
  // shared_from_this() throws std::bad_weak_ptr when the controller is not shared-owned.
  // Presentation queries and changes all go through the root.
  auto r = shared_from_this();
  while (auto p = r->parent_.lock()) r = p;
  return r;
}

std::shared_ptr<const ViewController> ViewController::rootAncestor() const {
  auto r = shared_from_this();
  while (auto p = r->parent_.lock()) r = p;
  return r;
}

std::shared_ptr<ViewController> ViewController::topOfPresentationChain() {
  // Example: a screen in stack A, where A presented B and B presented C, resolves to root A and
  // then follows presented_ to C, which becomes the presenter.
  auto r = rootAncestor();
  while (r->presented_) r = r->presented_;
  return r;
}

// ---- Presentation ----

std::shared_ptr<ViewController> ViewController::presentingViewController() const {
  // Any screen inside a presented stack gets the root's presenter here, not null.
  return rootAncestor()->presenting_.lock();
}

std::shared_ptr<ViewController> ViewController::presentedViewController() const {
  return rootAncestor()->presented_;
}

void ViewController::presentViewController(const std::shared_ptr<ViewController>& controller, bool animated,
                                           std::function<void()> completion) {
  if (!controller) return;
  // A controller that is already presented or already a child is refused and logged; nothing is
  // linked.
  if (controller->presenting_.lock() || controller->parent_.lock()) {
    platform::log(QStringLiteral("present: %1 is already shown elsewhere; not presented").arg(controller->className()));
    return;
  }
  auto presenter = topOfPresentationChain();
  // Presenting the top of the chain onto itself is ignored; otherwise presented_ would point to
  // the controller itself.
  if (controller == presenter) return;
  // Earlier callbacks (a pop's, say) run first, so this presentation's order is clean.
  AppearanceQueue::shared().flush();

  // The presenter owns the presented controller; the back link is weak, so the pair forms no
  // reference cycle.
  presenter->presented_ = controller;
  controller->presenting_ = presenter;

  // The presented view covers the whole window: it goes into the view that
  // holds the root controller's view, on top of everything there.
  const bool onScreen = presenter->isOnScreen();
  // The host is the view holding the top presenter's root view; with no host the presented view is
  // only framed, not added to any view.
  auto host = presenter->isViewLoaded() ? presenter->view_->superview() : nullptr;
  auto view = controller->view();
  QRectF full = host ? QRectF(QPointF(0, 0), host->size()) : mainScreenBounds();
  if (host) {
    // When animated, the view starts one full height lower: a host 844 high puts it at y = 844,
    // and the move below slides it to y = 0. performWithoutAnimation keeps that start position
    // from animating.
    performWithoutAnimation([&] { view->setFrame(full.translated(0, animated ? full.height() : 0)); });
    host->addSubview(view);
  } else {
    view->setFrame(full);
  }

  // Off screen, no appearance callbacks run and the completion is called synchronously before this
  // returns.
  if (!onScreen) {
    // Nothing visible changes hands (the presenter is not on screen yet).
    if (completion) completion();
    return;
  }
  auto& queue = AppearanceQueue::shared();
  // The will-callbacks run now, the presenter disappearing before the presented controller
  // appears.
  queue.runNow({transitions::begin(presenter, false, animated), transitions::begin(controller, true, animated)});
  // finish ends both transitions and then runs the completion, as one queue batch.
  transitions::Once finish([presenter, controller, completion] {
    AppearanceQueue::shared().runNow({transitions::end(presenter), transitions::end(controller),
                                      transitions::call([completion] {
                                        if (completion) completion();
                                      })});
  });
  // Animation is requested only when there is a host the view slides within.
  transitions::move(
      animated && host, transitions::kSlideDuration, [&] { view->setFrame(full); }, finish);
}

void ViewController::dismissViewController(bool animated, std::function<void()> completion) {
  // The root is checked first: if its chain holds a presentation, that goes; otherwise the root's
  // own presenter dismisses it.
  auto root = rootAncestor();
  if (root->presented_) {
    root->dismissPresented(animated, std::move(completion));
    return;
  }
  if (auto presenter = root->presenting_.lock()) {
    presenter->dismissPresented(animated, std::move(completion));
    return;
  }
  // Nothing to dismiss: the completion still runs, from the loop.
  if (completion) AppearanceQueue::shared().defer({transitions::call(std::move(completion))});
}

void ViewController::dismissPresented(bool animated, std::function<void()> completion) {
  auto first = presented_;
  if (!first) return;
  // The whole chain above this controller goes: first, what first presented, ...
  std::vector<std::shared_ptr<ViewController>> chain;
  // Example: this presented B and B presented C: chain is [B, C] and top is C. All links are
  // cleared before any view moves, so queries made during the callbacks see no presentation.
  for (auto c = first; c; c = c->presented_) chain.push_back(c);
  auto top = chain.back();
  for (auto& c : chain) {
    c->presenting_.reset();
  }
  for (auto& c : chain) c->presented_.reset();
  presented_.reset();

  // Only the top is checked; covered presentations get no appearance callbacks here.
  const bool onScreen = top->isOnScreen();
  auto self = shared_from_this();
  // Views of covered presentations go at once; the top one slides away.
  for (auto& c : chain)
    if (c != top && c->isViewLoaded()) c->view_->removeFromSuperview();

  auto& queue = AppearanceQueue::shared();
  std::vector<AppearanceQueue::Step> start;
  if (onScreen) {
    start.push_back(transitions::begin(top, false, animated));
    // self reappears, being the controller the chain covered.
    start.push_back(transitions::begin(self, true, animated));
  }
  // chain is captured only to keep the dismissed controllers alive until the completion has run,
  // since presented_ no longer owns them.
  auto finishSteps = [self, top, onScreen, completion, chain] {
    std::vector<AppearanceQueue::Step> steps;
    if (onScreen) {
      steps.push_back(transitions::end(top));
      steps.push_back(transitions::end(self));
    }
    steps.push_back(transitions::call([completion, chain] {
      if (completion) completion();
    }));
    return steps;
  };

  auto topView = top->viewIfLoaded();
  // Without animation, or when the top view is not loaded or has no superview, the view goes now
  // and the begin and end steps go to the loop as one batch.
  if (!animated || !topView || !topView->superview()) {
    if (topView) topView->removeFromSuperview();
    auto steps = start;
    auto more = finishSteps();
    steps.insert(steps.end(), more.begin(), more.end());
    queue.defer(std::move(steps));
    return;
  }
  // Animated: the will-callbacks are deferred and the view slides down by its superview's height,
  // e.g. from y = 0 to y = 844; finish then removes it and defers the did-callbacks and the
  // completion.
  queue.defer(std::move(start));
  QRectF below = topView->frame().translated(0, topView->superview()->size().height());
  transitions::Once finish([topView, finishSteps] {
    topView->removeFromSuperview();
    AppearanceQueue::shared().defer(finishSteps());
  });
  transitions::move(true, transitions::kSlideDuration, [&] { topView->setFrame(below); }, finish);
}

// ---- Child controllers ----

void ViewController::adoptChild(const std::shared_ptr<ViewController>& child) {
  // Null, self and an existing child are ignored, so this path never duplicates an entry; a child
  // of another parent is first removed from that parent.
  if (!child || child.get() == this) return;
  if (auto old = child->parent_.lock()) {
    if (old.get() == this) return;
    old->disownChild(child);
  }
  child->parent_ = weak_from_this();
  children_.push_back(child);
}

void ViewController::disownChild(const std::shared_ptr<ViewController>& child) {
  auto it = std::find(children_.begin(), children_.end(), child);
  if (it == children_.end()) return;
  // The back link is cleared only while it still points here, so a child already adopted elsewhere
  // keeps its new parent.
  if ((*it)->parent_.lock().get() == this) (*it)->parent_.reset();
  children_.erase(it);
}

void ViewController::setChildren(std::vector<std::shared_ptr<ViewController>> children) {
  // Old links are cleared before the list is rebuilt, so a child kept in the new list is adopted
  // again; a repeated entry in the input is skipped by adoptChild.
  for (auto& c : children_)
    if (c && c->parent_.lock().get() == this) c->parent_.reset();
  children_.clear();
  for (auto& c : children) adoptChild(c);
}

void ViewController::addChildViewController(const std::shared_ptr<ViewController>& child) {
  if (!child || child.get() == this) return;
  if (child->parent_.lock().get() == this) return;
  // willMove runs before the link exists, so the child still reports its previous parent during
  // that call.
  child->willMoveToParentViewController(this);
  adoptChild(child);
}

void ViewController::removeFromParentViewController() {
  auto parent = parent_.lock();
  if (!parent) return;
  // keep holds the controller through didMove, which runs after the parent has let go.
  auto keep = shared_from_this();  // the parent may hold the last reference
  parent->disownChild(keep);
  didMoveToParentViewController(nullptr);
}

void ViewController::transitionFromViewController(const std::shared_ptr<ViewController>& from,
                                                  const std::shared_ptr<ViewController>& to, double duration,
                                                  std::function<void(bool)> completion) {
  if (!from || !to) return;
  auto self = shared_from_this();
  // Each call bumps the generation; a finish that later sees a newer number reports finished as
  // false.
  const int generation = ++childTransitionGeneration_;
  auto fromView = from->viewIfLoaded();
  auto toView = to->view();
  auto ownView = view();
  auto fromSuper = fromView ? fromView->superview() : nullptr;
  // from counts as shown only when its view is inside this controller's view tree.
  const bool fromShown = fromSuper && fromView->isDescendantOfView(ownView.get());
  const bool toShown = toView->superview() && toView->isDescendantOfView(ownView.get());
  // `to` takes from's place; when from is not shown, `to` stays where it is
  // or, when it is not shown either, goes into this controller's view.
  auto container = fromShown ? fromSuper : (toShown ? toView->superview() : ownView);
  // A duration of zero or less runs the whole transition synchronously.
  const bool animated = duration > 0;
  // When from == to neither flag is set: no view moves and no callbacks, only the completion.
  const bool appears = from != to && !toShown;
  const bool disappears = from != to && fromShown;
  const bool parentOnScreen = isOnScreen();

  if (appears) {
    if (fromShown)
      container->insertSubviewAbove(toView, fromView);
    else
      container->addSubview(toView);
    // When animated, to starts transparent so the cross-dissolve fades it in.
    performWithoutAnimation([&] { toView->setAlpha(animated ? 0.0 : 1.0); });
  }
  auto& queue = AppearanceQueue::shared();
  std::vector<AppearanceQueue::Step> start;
  if (parentOnScreen && disappears) start.push_back(transitions::begin(from, false, animated));
  if (parentOnScreen && appears) start.push_back(transitions::begin(to, true, animated));
  // Children hear the will-callbacks only while the parent is on screen.
  queue.runNow(std::move(start));

  auto finish = [self, generation, from, to, fromView, appears, disappears, parentOnScreen,
                 completion](bool finished) {
    // A newer transition of this parent cut this one short.
    const bool cutShort = !finished || self->childTransitionGeneration_ != generation;
    if (disappears && fromView) {
      fromView->removeFromSuperview();
      // Alpha returns to 1 so the removed view is opaque if it is shown again.
      performWithoutAnimation([&] { fromView->setAlpha(1.0); });
    }
    std::vector<AppearanceQueue::Step> steps;
    if (parentOnScreen && disappears) steps.push_back(transitions::end(from));
    if (parentOnScreen && appears) steps.push_back(transitions::end(to));
    steps.push_back(transitions::call([completion, cutShort] {
      if (completion) completion(!cutShort);
    }));
    AppearanceQueue::shared().runNow(std::move(steps));
  };
  if (!animated) {
    // Not animated: finish runs before this call returns.
    finish(true);
    return;
  }
  // ran makes finish run at most once even if the animation's completion is called again.
  auto ran = std::make_shared<bool>(false);
  animate(
      duration, 0, AnimationOption::CurveEaseInOut,
      [&] {
        toView->setAlpha(1.0);
        if (disappears) fromView->setAlpha(0.0);
      },
      [finish, ran](bool finished) {
        if (*ran) return;
        *ran = true;
        finish(finished);
      });
}

// ---- Appearance ----

std::vector<std::shared_ptr<ViewController>> ViewController::appearanceChildren() const {
  std::vector<std::shared_ptr<ViewController>> out;
  // With no view loaded no child can be shown, so the list is empty.
  if (!view_) return out;
  for (const auto& c : children_)
    if (c && c->view_ && c->view_->superview() && c->view_->isDescendantOfView(view_.get())) out.push_back(c);
  return out;
}

void ViewController::beginAppearanceTransition(bool appearing, bool animated) {
  if (appearing) {
    // A redundant call returns before any callback or propagation, so the children are not touched
    // either.
    if (appearState_ == AppearState::Appearing || appearState_ == AppearState::Appeared) return;
    // The view loads before viewWillAppear, so on this path viewDidLoad comes first.
    loadViewIfNeeded();
    appearState_ = AppearState::Appearing;
    appearAnimated_ = animated;
    // keep holds this controller through the callback, which may release its last outside owner.
    auto keep = shared_from_this();
    viewWillAppear(animated);
  } else {
    if (appearState_ == AppearState::Disappearing || appearState_ == AppearState::Disappeared) return;
    appearState_ = AppearState::Disappearing;
    appearAnimated_ = animated;
    auto keep = shared_from_this();
    viewWillDisappear(animated);
  }
  // Children follow their parent's callback; the list is read after it, so a child whose view was
  // added during the callback is included.
  for (auto& c : appearanceChildren()) c->beginAppearanceTransition(appearing, animated);
}

void ViewController::endAppearanceTransition() {
  auto keep = shared_from_this();
  // Only a pending transition ends; in any other state nothing runs, the children included.
  if (appearState_ == AppearState::Appearing) {
    appearState_ = AppearState::Appeared;
    // The animated flag saved at begin is passed, since this call takes none.
    viewDidAppear(appearAnimated_);
  } else if (appearState_ == AppearState::Disappearing) {
    appearState_ = AppearState::Disappeared;
    viewDidDisappear(appearAnimated_);
  } else {
    return;
  }
  for (auto& c : appearanceChildren()) c->endAppearanceTransition();
}

}  // namespace ui
