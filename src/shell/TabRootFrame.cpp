/*
 * Places the tab-root frame pieces by screen width, with d() scaling the 750-point design figures
 * and 20 points added for the status bar.
 */
#include "shell/TabRootFrame.h"

#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/Screen.h"
#include "shell/BaseBgViewViewController.h"

using ui::d;

std::shared_ptr<ui::Button> TabRootFrame::addPanel(ui::View& root) {
  const qreal w = ui::screenWidth();
  // The panel is its own button without highlight dimming, so taps on it are caught and it never
  // darkens when pressed.
  auto panel = ui::Button::create(QRectF((w - d(704)) / 2, d(65) + 20, d(704), d(1075)));
  panel->setAdjustsImageWhenHighlighted(false);
  panel->setBackgroundImage(BaseBgViewViewController::panelImage(), ui::ControlState::Normal);
  root.addSubview(panel);
  return panel;
}

std::shared_ptr<KMlabel> TabRootFrame::addTitle(ui::View& root, const QString& title) {
  const qreal w = ui::screenWidth();
  // The title band runs from d(19) to d(103) below the status bar, so it straddles the panel's top
  // edge at d(65).
  auto label = KMlabel::initWithFrame(QRectF((w - d(220)) / 2, d(19) + 20, d(220), d(84)), ui::white(), d(44), true,
                                      false, false, 1, title);
  label->setColor(ui::palette::brown());
  label->setFontFloat(3);
  label->setBackgroundColor(ui::palette::tabRootTeal());
  root.addSubview(label);
  return label;
}

std::shared_ptr<ui::Label> TabRootFrame::addNotice(ui::View& panel, const QString& text) {
  // 80 points high and centred on the panel's middle, with 20 points of inset on each side.
  auto notice = ui::Label::create(QRectF(20, panel.diy_height() / 2 - 40, panel.diy_width() - 40, 80));
  notice->setText(text);
  notice->setFont(ui::Font::house(d(32)));
  notice->setTextColor(ui::palette::gold());
  notice->setTextAlignment(ui::TextAlignment::Center);
  notice->setNumberOfLines(0);
  panel.addSubview(notice);
  return notice;
}
