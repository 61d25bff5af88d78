/*
 * Shows one child controller at a time inside a content view that fills the root view. Each
 * selection change flushes the shared appearance queue, records the previously selected child,
 * updates the index or the child list, and then show() swaps the views. On screen, the swap is
 * wrapped in appearance steps: the old child begins disappearing and the new view is inserted
 * before it begins appearing. Then the old view is removed, and both transitions end. Off screen,
 * only the view swap runs.
 */
#include "platform/ui/TabBarController.h"

#include "platform/ui/ControllerTransitions.h"
#include "platform/ui/Screen.h"
#include "platform/ui/View.h"

namespace ui {

TabBarController::TabBarController() = default;

void TabBarController::loadView() {
  auto v = View::create(mainScreenBounds());
  setView(v);
  content_ = View::create(QRectF(QPointF(0, 0), v->size()));
  v->addSubview(content_);
  // A tab selected before the view loaded is placed here; later changes go through show().
  if (auto shown = selectedViewController()) {
    auto shownView = shown->view();
    shownView->setFrame(QRectF(QPointF(0, 0), content_->size()));
    content_->addSubview(shownView);
  }
}

std::shared_ptr<View> TabBarController::contentView() {
  loadViewIfNeeded();
  return content_;
}

std::shared_ptr<ViewController> TabBarController::selectedViewController() const {
  const auto& c = childViewControllers();
  // Any index out of range, an empty child list included, yields nullptr.
  if (selected_ < 0 || selected_ >= int(c.size())) return nullptr;
  return c[size_t(selected_)];
}

std::vector<std::shared_ptr<ViewController>> TabBarController::appearanceChildren() const {
  auto shown = selectedViewController();
  // Only a selected child whose view already sits in the content view counts as shown for
  // appearance forwarding.
  if (shown && content_ && shown->viewIfLoaded() && shown->viewIfLoaded()->superview() == content_) return {shown};
  return {};
}

void TabBarController::setViewControllers(const std::vector<std::shared_ptr<ViewController>>& controllers) {
  AppearanceQueue::shared().flush();
  auto oldSelected = selectedViewController();
  setChildren(controllers);
  // Example: index 3 with a new list of two becomes 0; with an empty list it becomes 0 but
  // selectedViewController() still returns nullptr.
  if (selected_ >= int(childViewControllers().size()) || selected_ < 0) selected_ = 0;
  show(oldSelected);
}

void TabBarController::setSelectedIndex(int index) {
  if (index < 0 || index >= int(childViewControllers().size())) return;
  if (index == selected_) return;  // re-selecting the shown tab changes nothing
  AppearanceQueue::shared().flush();
  auto oldSelected = selectedViewController();
  selected_ = index;
  show(oldSelected);
}

void TabBarController::setSelectedViewController(const std::shared_ptr<ViewController>& controller) {
  const auto& c = childViewControllers();
  // Each matching entry calls setSelectedIndex; a controller not in the list changes nothing.
  for (size_t i = 0; i < c.size(); ++i)
    if (c[i] == controller) setSelectedIndex(int(i));
}

void TabBarController::show(const std::shared_ptr<ViewController>& oldSelected) {
  auto newSelected = selectedViewController();
  // Before the view loads, only selected_ changes; loadView places the selected view later.
  if (!isViewLoaded() || oldSelected == newSelected) return;
  const bool onScreen = isOnScreen();
  auto newView = newSelected ? newSelected->view() : nullptr;  // first showing loads the tab's root
  std::vector<AppearanceQueue::Step> steps;
  if (onScreen && oldSelected) steps.push_back(transitions::begin(oldSelected, false, false));
  if (onScreen && newSelected) {
    // The new tab's view goes in before its "will appear" so that the stack
    // forwards the call to its top screen.
    steps.push_back(transitions::call([newView, content = content_] {
      if (newView && newView->superview() != content) {
        newView->setFrame(QRectF(QPointF(0, 0), content->size()));
        content->addSubview(newView);
      }
    }));
    steps.push_back(transitions::begin(newSelected, true, false));
  }
  auto oldView = oldSelected ? oldSelected->viewIfLoaded() : nullptr;
  // Runs on or off screen; off screen it is the only step that inserts the new view, while on
  // screen the earlier step already did and the superview check skips it.
  steps.push_back(transitions::call([oldView, content = content_, newView] {
    if (oldView && oldView != newView && oldView->superview() == content) oldView->removeFromSuperview();
    if (newView && newView->superview() != content) {
      newView->setFrame(QRectF(QPointF(0, 0), content->size()));
      content->addSubview(newView);
    }
  }));
  if (onScreen && oldSelected) steps.push_back(transitions::end(oldSelected));
  if (onScreen && newSelected) steps.push_back(transitions::end(newSelected));
  AppearanceQueue::shared().runNow(std::move(steps));
}

}  // namespace ui
