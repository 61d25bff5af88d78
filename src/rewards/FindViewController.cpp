#include "rewards/FindViewController.h"

#include "platform/ui/NavigationController.h"
#include "rewards/RankViewController.h"
#include "shell/KMTabBarController.h"
#include "shell/TabRootFrame.h"

void FindViewController::viewDidLoad() {
  CommonViewController::viewDidLoad();
  if (auto tabs = KMTabBarController::current()) tabs->setDelegate1(sharedSelfAs<FindViewController>());
  titleButton()->setBackgroundImageNamed(QStringLiteral("discovery_tittle"), ui::ControlState::Normal);

  TabRootFrame::addNotice(*bgButton(), QStringLiteral("签到、排行榜和友谊金矿即将开放"));
}

void FindViewController::viewWillAppear(bool animated) {
  CommonViewController::viewWillAppear(animated);
  if (auto tabs = KMTabBarController::current()) tabs->setIsShowKMTabbar(false);
}

void FindViewController::clickToRank() {
  if (auto tabs = KMTabBarController::current()) {
    if (auto overlay = tabs->blackBgView()) overlay->removeFromSuperview();
    tabs->setBlackBgView(nullptr);
    if (auto timer = tabs->timer()) timer->invalidate();
    tabs->setTimer(nullptr);
  }
  auto rank = std::make_shared<RankViewController>();
  rank->setIshaveAnimation(true);
  if (auto nav = navigationController()) nav->pushViewController(rank, true);
}
