#include "mall/ExchangeViewController.h"

#include "platform/ui/Color.h"
#include "shell/TabRootFrame.h"

void ExchangeViewController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  view()->setBackgroundColor(ui::palette::tabRootTeal());
  bgButton_ = TabRootFrame::addPanel(*view());
  titleLab_ = TabRootFrame::addTitle(*view(), QStringLiteral("兑换"));
  TabRootFrame::addNotice(*bgButton_, QStringLiteral("商城即将开放"));
}
