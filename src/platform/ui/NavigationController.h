#pragma once
// A navigation stack: screens pushed on top of each other, the top one shown.
//
//   auto nav = ui::NavigationController::create(root);
//   nav->pushViewController(next, true);   // a horizontal slide (0.35 s)
//   nav->popViewControllerAnimated(false); // at once
//
// Push shows the new screen and runs the appearance callbacks during the call
// (in the order: old viewWillDisappear, new viewWillAppear, then, at the end
// of the slide, old viewDidDisappear, new viewDidAppear). Pop, popTo and
// popToRoot change the stack during the call but run their callbacks from
// the main loop (the screen below appears once the caller has finished).
// A new transition while a slide is running ends that slide first.
//
// The stack's own bar is hidden for good: screens draw their own. The
// swipe-back gesture: a drag from the left edge to the right pops the top
// screen (animated) while the switch is on and something is below the top;
// base screens switch it off. The screen does not follow the finger: the pop
// starts once the drag is recognised.
//
// Overlays: the stack's screens live in contentView(); anything added to the
// navigation controller's own view() afterwards sits above every screen of
// the stack (a big letter over a list, say).
#include "platform/ui/ViewController.h"

namespace ui {

class GestureRecognizer;

class NavigationController : public ViewController {
 public:
  NavigationController();
  // The usual way: a stack with its root screen.
  static std::shared_ptr<NavigationController> create(const std::shared_ptr<ViewController>& root);

  void pushViewController(const std::shared_ptr<ViewController>& controller, bool animated);
  // Each returns what left the stack (nothing when the root is on top).
  std::shared_ptr<ViewController> popViewControllerAnimated(bool animated);
  std::vector<std::shared_ptr<ViewController>> popToViewController(const std::shared_ptr<ViewController>& controller,
                                                                   bool animated);
  std::vector<std::shared_ptr<ViewController>> popToRootViewControllerAnimated(bool animated);
  // Replaces the whole stack (the last one is shown).
  void setViewControllers(const std::vector<std::shared_ptr<ViewController>>& controllers, bool animated = false);

  // An ordered snapshot, root first.
  std::vector<std::shared_ptr<ViewController>> viewControllers() const { return childViewControllers(); }
  std::shared_ptr<ViewController> topViewController() const;
  std::shared_ptr<ViewController> rootViewController() const;
  // The top screen, or what is presented over the stack when something is.
  std::shared_ptr<ViewController> visibleViewController() const;
  // The screen just below `controller` in the stack, or null (root, or not in it).
  std::shared_ptr<ViewController> viewControllerBelow(const ViewController* controller) const;
  int indexOf(const ViewController* controller) const;  // -1 when not in the stack

  bool isNavigationBarHidden() const { return true; }
  // Kept for the screens that ask: the bar stays hidden whatever is asked.
  void setNavigationBarHidden(bool hidden, bool animated = false) {}

  bool isInteractivePopGestureEnabled() const { return popGestureEnabled_; }
  void setInteractivePopGestureEnabled(bool enabled);

  // The view that holds the stack's screens (below any overlay).
  std::shared_ptr<View> contentView();
  bool isTransitioning() const { return static_cast<bool>(finishRunning_); }
  // Ends a running slide at once (tests and new transitions use it).
  void finishRunningTransition();

  void loadView() override;
  std::vector<std::shared_ptr<ViewController>> appearanceChildren() const override;

 private:
  enum class Kind { Push, Pop, Replace };
  void transition(const std::shared_ptr<ViewController>& oldTop, Kind kind, bool animated);

  std::shared_ptr<View> content_;
  std::shared_ptr<GestureRecognizer> popGesture_;
  bool popGestureEnabled_ = true;
  std::function<void()> finishRunning_;
};

}  // namespace ui
