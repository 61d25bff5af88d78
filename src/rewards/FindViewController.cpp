#include "rewards/FindViewController.h"

#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "rewards/RankViewController.h"
#include "shell/KMTabBarController.h"

void FindViewController::viewDidLoad() {
  CommonViewController::viewDidLoad();
  if (auto tabs = KMTabBarController::current()) tabs->setDelegate1(sharedSelfAs<FindViewController>());
  titleButton()->setBackgroundImageNamed(QStringLiteral("discovery_tittle"), ui::ControlState::Normal);

  auto empty = ui::Label::create(QRectF(20, bgButton()->diy_height() / 2 - 40, bgButton()->diy_width() - 40, 80));
  empty->setText(QStringLiteral("签到、排行榜和友谊金矿即将开放"));
  empty->setFont(ui::Font::house(ui::d(32)));
  empty->setTextColor(ui::palette::gold());
  empty->setTextAlignment(ui::TextAlignment::Center);
  empty->setNumberOfLines(0);
  bgButton()->addSubview(empty);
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
