#include "profile/MyViewController.h"

#include "shell/KMTabBarController.h"
#include "shell/TabRootFrame.h"

void MyViewController::viewDidLoad() {
  CommonViewController::viewDidLoad();
  TabRootFrame::addNotice(*bgButton(), QStringLiteral("个人中心和设置即将开放"));
}

void MyViewController::viewWillAppear(bool animated) {
  CommonViewController::viewWillAppear(animated);
  if (auto tabs = KMTabBarController::current()) tabs->setIsShowKMTabbar(false);
}
