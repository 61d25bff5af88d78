#include "mall/ExchangeViewController.h"

#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "shell/BaseBgViewViewController.h"

using ui::d;

void ExchangeViewController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  const qreal w = ui::screenWidth();
  view()->setBackgroundColor(ui::palette::tabRootTeal());

  // The same frame as the other tab roots' panel.
  bgButton_ = ui::Button::create(QRectF((w - d(704)) / 2, d(65) + 20, d(704), d(1075)));
  bgButton_->setAdjustsImageWhenHighlighted(false);
  bgButton_->setBackgroundImage(BaseBgViewViewController::panelImage(), ui::ControlState::Normal);
  view()->addSubview(bgButton_);

  // The title sits on the panel's top edge, on a band of the page colour.
  titleLab_ = KMlabel::initWithFrame(QRectF((w - d(220)) / 2, d(19) + 20, d(220), d(84)), ui::white(), d(44), true,
                                     false, false, 1,
                                     QStringLiteral("兑换"));
  titleLab_->setColor(ui::palette::brown());
  titleLab_->setFontFloat(3);
  titleLab_->setBackgroundColor(ui::palette::tabRootTeal());
  view()->addSubview(titleLab_);

  auto empty = ui::Label::create(QRectF(20, bgButton_->diy_height() / 2 - 40, bgButton_->diy_width() - 40, 80));
  empty->setText(QStringLiteral("商城即将开放"));
  empty->setFont(ui::Font::house(d(32)));
  empty->setTextColor(ui::palette::gold());
  empty->setTextAlignment(ui::TextAlignment::Center);
  empty->setNumberOfLines(0);
  bgButton_->addSubview(empty);
}
