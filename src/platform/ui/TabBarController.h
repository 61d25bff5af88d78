#pragma once
// The platform tab controller: a row of child controllers (the application's
// five navigation stacks), one of them shown. Its own bar is hidden for good:
// the application draws its own bar over this controller's view. The shown
// child fills the whole view (contentView()); whatever a subclass adds to
// view() after loading sits above the content (the bar, guide overlays).
//
// setSelectedIndex from code switches at once: the old tab's top screen gets
// viewWillDisappear, the new one's viewWillAppear, then viewDidDisappear and
// viewDidAppear, during the call. Selecting the selected tab does nothing.
// A tab's root screen loads its view when its tab is first shown.
#include "platform/ui/ViewController.h"

namespace ui {

class TabBarController : public ViewController {
 public:
  TabBarController();

  void setViewControllers(const std::vector<std::shared_ptr<ViewController>>& controllers);
  std::vector<std::shared_ptr<ViewController>> viewControllers() const { return childViewControllers(); }

  int selectedIndex() const { return selected_; }
  void setSelectedIndex(int index);
  std::shared_ptr<ViewController> selectedViewController() const;
  void setSelectedViewController(const std::shared_ptr<ViewController>& controller);

  bool isTabBarHidden() const { return true; }

  std::shared_ptr<View> contentView();

  void loadView() override;
  std::vector<std::shared_ptr<ViewController>> appearanceChildren() const override;

 private:
  void show(const std::shared_ptr<ViewController>& oldSelected);
  std::shared_ptr<View> content_;
  int selected_ = 0;
};

}  // namespace ui
