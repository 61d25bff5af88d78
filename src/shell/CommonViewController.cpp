/*
 * Lays out a framed tab root in order: the base bar first, then the root colour, the panel, and
 * finally the title image button on top.
 */
#include "shell/CommonViewController.h"

#include "platform/ui/Screen.h"
#include "shell/TabRootFrame.h"

using ui::d;

void CommonViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  view()->setBackgroundColor(tabRootColor());
  initBgView();
  initTitleView();
}

void CommonViewController::initBgView() {
  bgButton_ = TabRootFrame::addPanel(*view());
}

void CommonViewController::initTitleView() {
  const qreal w = ui::screenWidth();
  // Centred horizontally: the left edge is half of what remains of the screen width once the
  // button's width is taken away.
  titleButton_ = ui::Button::create(QRectF((w - d(304)) / 2, d(19) + 20, d(304), d(84)));
  titleButton_->setAdjustsImageWhenHighlighted(false);
  titleButton_->setBackgroundImageNamed(QStringLiteral("me_tittle"), ui::ControlState::Normal);
  view()->addSubview(titleButton_);
}
