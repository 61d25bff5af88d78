#pragma once
// The whole application launched under a fixture's ScreenDriver `screen`
// (AppDelegate, as a start of the program does), and reads of its tabs'
// stacks. `Base` is the fixture that holds the driver: RoadScreen when it has
// nothing else, StandinRoad<> for a road against the stand-in. The
// application goes at the end of every test, before what the base puts back.
#include "RoadScreen.h"

#include "account/ZheZhaoViewController.h"
#include "platform/ui/NavigationController.h"
#include "shell/AppDelegate.h"
#include "shell/KMTabBarController.h"

#include <gtest/gtest.h>
#include <memory>

template <class Base = RoadScreen>
class AppShell : public Base {
 protected:
  std::shared_ptr<AppDelegate> delegate;
  std::shared_ptr<KMTabBarController> tabs;

  void TearDown() override {
    delegate.reset();
    tabs.reset();
    Base::TearDown();
  }

  // Starts the application and runs what is due at once.
  void launch() {
    delegate = std::make_shared<AppDelegate>();
    this->screen.launch(delegate);
    tabs = delegate->kmTabBarController();
    this->screen.runPending();
  }

  // A tab's navigation stack; its root and its top screen as a given class.
  std::shared_ptr<ui::NavigationController> stack(int tab) const {
    return std::dynamic_pointer_cast<ui::NavigationController>(tabs->viewControllers().at(size_t(tab)));
  }
  template <class T>
  std::shared_ptr<T> root(int tab) const {
    return std::dynamic_pointer_cast<T>(stack(tab)->rootViewController());
  }
  template <class T>
  std::shared_ptr<T> top(int tab) const {
    return std::dynamic_pointer_cast<T>(stack(tab)->topViewController());
  }

  // True while the study tab's gate has the welcome pager up (a presented
  // stack whose root is the pager).
  bool pagerShown() const {
    for (const auto& vc : this->screen.presentedControllers()) {
      auto nav = std::dynamic_pointer_cast<ui::NavigationController>(vc);
      if (nav && !nav->viewControllers().empty() &&
          std::dynamic_pointer_cast<ZheZhaoViewController>(nav->viewControllers().front()))
        return true;
    }
    return false;
  }
};
