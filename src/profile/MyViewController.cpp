#include "profile/MyViewController.h"

#include "shell/KMTabBarController.h"
#include "shell/TabRootFrame.h"
#include "shell/TabRootPolls.h"

void MyViewController::viewDidLoad() {
  CommonViewController::viewDidLoad();
  TabRootFrame::addNotice(*bgButton(), QStringLiteral("个人中心和设置即将开放"));
}

void MyViewController::viewWillAppear(bool animated) {
  CommonViewController::viewWillAppear(animated);
  if (auto tabs = KMTabBarController::current()) tabs->setIsShowKMTabbar(false);
  getActiveInfo();
  getTaskRedPointJsonData();
}

void MyViewController::getTaskRedPointJsonData() { TabRootPolls::getTaskRedPointJsonData(*this); }

void MyViewController::getActiveInfo() { TabRootPolls::getActiveInfo(*this); }
