#include "rewards/RewardViewController.h"

#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "shell/KMTabBarController.h"

void RewardViewController::viewDidLoad() {
  CommonViewController::viewDidLoad();
  if (auto tabs = KMTabBarController::current()) tabs->setDelegate1(sharedSelfAs<RewardViewController>());
  titleButton()->setBackgroundImageNamed(QStringLiteral("lingshang"), ui::ControlState::Normal);

  auto empty = ui::Label::create(QRectF(20, bgButton()->diy_height() / 2 - 40, bgButton()->diy_width() - 40, 80));
  empty->setText(QStringLiteral("任务和排名奖励即将开放"));
  empty->setFont(ui::Font::house(ui::d(32)));
  empty->setTextColor(ui::palette::gold());
  empty->setTextAlignment(ui::TextAlignment::Center);
  empty->setNumberOfLines(0);
  bgButton()->addSubview(empty);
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
