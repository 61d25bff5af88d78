#pragma once
// A screen: a view controller that builds its view tree in code and is told
// when it comes on and goes off screen.
//
// Creation and loading. Create with std::make_shared<Subclass>() and no
// arguments, set properties, then hand it to a navigation stack, a tab
// controller or a presentation. The view loads lazily, on first need (a push,
// a presentation, becoming a tab's visible root, or any call of view()):
// loadView() makes the root view (by default a plain view the size of the
// screen) and viewDidLoad() builds the rest, reading the properties set
// before.
//
// Appearance. viewWillAppear / viewDidAppear / viewWillDisappear /
// viewDidDisappear, in the phone platform's order, for push, pop, popTo,
// popToRoot, tab switches, present and dismiss. Callbacks caused by a pop or a
// dismissal run from the main loop on its next turn, not inside the call that
// caused them (see AppearanceQueue.h), so a reply handler that pops its screen
// finishes before the screen below runs its viewWillAppear.
//
// The order, with A the screen that leaves and B the one that comes:
//   push, tab switch, present:  [B viewDidLoad], A willDisappear, B willAppear,
//                               A didDisappear, B didAppear (the "did" pair at
//                               the end of the slide when animated)
//   pop, popTo, popToRoot,      the same four, run from the loop; screens taken
//   dismiss:                    out from the middle of a stack hear nothing
// Containers pass their own appearance on to the child they show (a stack to
// its top screen, a tab controller to the selected stack, a parent to the
// children whose views are inside its view).
//
// Lifetime. Always create with std::make_shared (the helpers below and the
// containers rely on shared_from_this(), so not from a constructor either).
// A navigation stack owns its screens, a tab controller its stacks,
// a presenter what it presents. Nothing keeps a screen alive for the sake of a
// callback unless the callback chooses to:
//
//   Screens (the usual guard): capture a weak pointer and do nothing when the
//   screen is gone; pass the screen as the request's owner so that the client
//   drops the reply altogether:
//
//     std::weak_ptr<MyViewController> weakSelf = weakSelfAs<MyViewController>();
//     manager.get(url, [weakSelf](const net::HttpResponse& r) {
//       auto self = weakSelf.lock();
//       if (!self) return;
//       self->showReply(r);
//     }, fail, lifetime());
//
//   A throw-away controller that lives until its request is done (a screen
//   created only to run one of its requests, whose view never loads):
//   capture a strong pointer, shared_from_this(), in the handlers and pass no
//   owner. The client keeps the handlers, hence the controller, until one of
//   them has run, then drops them and the controller goes with them.
//
//     auto self = sharedSelfAs<TaskRewardViewController>();
//     manager.get(url, [self](const net::HttpResponse& r) { self->reload(r); },
//                      [self](const net::HttpError&, const net::HttpResponse&) {});
//
// The destructor is the destruction hook: timers, delayed blocks and
// notification observers registered with lifetime() as owner stop by
// themselves once the screen is gone; a subclass stops anything else there.
#include "platform/ui/Responder.h"
#include <QRectF>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

namespace ui {

class View;
class NavigationController;
class TabBarController;

class ViewController : public Responder, public std::enable_shared_from_this<ViewController> {
 public:
  ViewController();
  ~ViewController() override;
  ViewController(const ViewController&) = delete;
  ViewController& operator=(const ViewController&) = delete;

  // What the screen driver and logs call it ("ViewController", or a subclass's name).
  virtual QString className() const;

  // ---- The view ----
  std::shared_ptr<View> view();  // loads it on first call
  bool isViewLoaded() const { return view_ != nullptr; }
  std::shared_ptr<View> viewIfLoaded() const { return view_; }
  // For loadView() overrides: makes `view` the root view.
  void setView(const std::shared_ptr<View>& view);
  // Loads the view now if it is not loaded yet.
  void loadViewIfNeeded();

  // ---- Lifecycle (override; the base versions do nothing but bookkeeping) ----
  virtual void loadView();  // a plain view of the screen's size
  virtual void viewDidLoad() {}
  virtual void viewWillAppear(bool animated) {}
  virtual void viewDidAppear(bool animated) {}
  virtual void viewWillDisappear(bool animated) {}
  virtual void viewDidDisappear(bool animated) {}

  // ---- Where it lives ----
  // The nearest navigation stack / tab controller among the ancestors.
  std::shared_ptr<NavigationController> navigationController() const;
  std::shared_ptr<TabBarController> tabBarController() const;
  std::shared_ptr<ViewController> parentViewController() const { return parent_.lock(); }

  // ---- Presentation ----
  // Presents `controller` (usually a navigation stack) over the whole window:
  // above the root controller's view, its bars and overlays, and above any
  // earlier presentation. Presenting from a screen deep in a stack presents
  // from the top of its chain of presentations, as the phone platform does.
  // Animated: a slide up from the bottom (0.35 s). The completion runs when
  // the presented view is in place.
  void presentViewController(const std::shared_ptr<ViewController>& controller, bool animated,
                             std::function<void()> completion = {});
  // When something is presented over this controller's chain: dismisses it
  // (and whatever it presented in turn). Otherwise, from any screen inside a
  // presented stack: dismisses that stack. The screen below appears again.
  // Appearance callbacks run from the main loop; the completion after them.
  void dismissViewController(bool animated, std::function<void()> completion = {});
  // The controller this one's chain was presented from, or null.
  std::shared_ptr<ViewController> presentingViewController() const;
  // The controller presented over this one's chain, or null.
  std::shared_ptr<ViewController> presentedViewController() const;

  // ---- Child controllers (containment) ----
  const std::vector<std::shared_ptr<ViewController>>& childViewControllers() const { return children_; }
  // Adds a child (calls willMoveToParentViewController(this) on it). The
  // caller sizes the child's view and adds it to a view of its own, then calls
  // the child's didMoveToParentViewController(this).
  void addChildViewController(const std::shared_ptr<ViewController>& child);
  // Detaches this controller from its parent (the caller has called
  // willMoveToParentViewController(nullptr) first, and removes the view).
  void removeFromParentViewController();
  virtual void willMoveToParentViewController(ViewController* parent) {}
  virtual void didMoveToParentViewController(ViewController* parent) {}
  // Swaps two children's views with a cross-dissolve over `duration` (0.1 s
  // for the rewards page): `to`'s view takes `from`'s place in its superview
  // (or stays where it is when it is already shown), `from`'s view is removed
  // at the end. Appearance goes to the child that really comes and goes.
  // finished is false when the transition was cut short by another one.
  void transitionFromViewController(const std::shared_ptr<ViewController>& from,
                                    const std::shared_ptr<ViewController>& to, double duration,
                                    std::function<void(bool finished)> completion = {});

  // ---- Appearance bookkeeping ----
  enum class AppearState { Disappeared, Appearing, Appeared, Disappearing };
  AppearState appearState() const { return appearState_; }
  bool isOnScreen() const { return appearState_ == AppearState::Appeared || appearState_ == AppearState::Appearing; }
  // Starts or ends an appearance change of this controller and of the
  // children it shows. Redundant calls (appearing while already on screen)
  // are ignored, so a callback never runs twice in a row. Containers call
  // these; screens do not need to.
  void beginAppearanceTransition(bool appearing, bool animated);
  void endAppearanceTransition();
  // The children whose view is shown and that follow this controller's
  // appearance: by default every child whose view is inside this one's view.
  virtual std::vector<std::shared_ptr<ViewController>> appearanceChildren() const;

  // ---- Lifetime helpers (see the top of this file) ----
  std::weak_ptr<const void> lifetime() const { return weak_from_this(); }
  template <class T>
  std::shared_ptr<T> sharedSelfAs() {
    return std::dynamic_pointer_cast<T>(shared_from_this());
  }
  template <class T>
  std::weak_ptr<T> weakSelfAs() {
    return std::dynamic_pointer_cast<T>(shared_from_this());
  }

  // ---- Responder ----
  // A touch that the root view's background does not handle reaches the
  // controller (touchesBegan on a screen's bare background ends editing);
  // what the controller does not handle goes on to its view's superview.
  Responder* nextResponder() const override;

 protected:
  // Makes `child` this controller's child without the will/did-move calls
  // (navigation and tab controllers manage their own children this way).
  void adoptChild(const std::shared_ptr<ViewController>& child);
  void disownChild(const std::shared_ptr<ViewController>& child);
  void setChildren(std::vector<std::shared_ptr<ViewController>> children);

 private:
  friend class NavigationController;
  friend class TabBarController;
  std::shared_ptr<ViewController> rootAncestor();
  std::shared_ptr<const ViewController> rootAncestor() const;
  std::shared_ptr<ViewController> topOfPresentationChain();
  void dismissPresented(bool animated, std::function<void()> completion);

  std::shared_ptr<View> view_;
  std::weak_ptr<ViewController> parent_;
  std::vector<std::shared_ptr<ViewController>> children_;
  std::shared_ptr<ViewController> presented_;       // owned: what this root presents
  std::weak_ptr<ViewController> presenting_;        // the root it was presented from
  AppearState appearState_ = AppearState::Disappeared;
  bool appearAnimated_ = false;
  bool loadingView_ = false;
  int childTransitionGeneration_ = 0;
};

}  // namespace ui
