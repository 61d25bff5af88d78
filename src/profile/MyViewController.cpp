#include "profile/MyViewController.h"

#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "shell/KMTabBarController.h"

void MyViewController::viewDidLoad() {
  CommonViewController::viewDidLoad();
  auto empty = ui::Label::create(QRectF(20, bgButton()->diy_height() / 2 - 40, bgButton()->diy_width() - 40, 80));
  empty->setText(QStringLiteral("个人中心和设置即将开放"));
  empty->setFont(ui::Font::house(ui::d(32)));
  empty->setTextColor(ui::palette::gold());
  empty->setTextAlignment(ui::TextAlignment::Center);
  empty->setNumberOfLines(0);
  bgButton()->addSubview(empty);
}

void MyViewController::viewWillAppear(bool animated) {
  CommonViewController::viewWillAppear(animated);
  if (auto tabs = KMTabBarController::current()) tabs->setIsShowKMTabbar(false);
}
