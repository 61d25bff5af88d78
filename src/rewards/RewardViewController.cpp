#include "rewards/RewardViewController.h"

#include "shell/KMTabBarController.h"
#include "shell/TabRootFrame.h"

void RewardViewController::viewDidLoad() {
  CommonViewController::viewDidLoad();
  if (auto tabs = KMTabBarController::current()) tabs->setDelegate1(sharedSelfAs<RewardViewController>());
  titleButton()->setBackgroundImageNamed(QStringLiteral("lingshang"), ui::ControlState::Normal);

  TabRootFrame::addNotice(*bgButton(), QStringLiteral("任务和排名奖励即将开放"));
}

void RewardViewController::viewWillAppear(bool animated) {
  CommonViewController::viewWillAppear(animated);
  if (auto tabs = KMTabBarController::current()) tabs->setIsShowKMTabbar(false);
}

void RewardViewController::lingquJinbi() {
  auto tabs = KMTabBarController::current();
  if (!tabs) return;
  if (auto overlay = tabs->blackBgView()) overlay->removeFromSuperview();
  tabs->setBlackBgView(nullptr);
  if (auto timer = tabs->timer()) timer->invalidate();
  tabs->setTimer(nullptr);
  tabs->addHuluView();
}
