/*
 * Builds the framed page in viewDidLoad. The base setup runs first, then the panel, then the
 * title, because the title reads the panel's top edge. The panel is a button that does not
 * highlight, d(704) by d(1100), centred horizontally. If an override of initBgView leaves
 * bgButton_ null, the title still goes at the default top, d(130) + 20.
 */
#include "shell/BaseBgViewViewController.h"

#include "platform/ui/Color.h"
#include "platform/ui/Screen.h"

using ui::d;

ui::Image BaseBgViewViewController::panelImage() {
  return ui::Image::named(QStringLiteral("kuang"))
      .resizableImage(ui::EdgeInsets(25, 10, 25, 10), ui::Image::ResizingMode::Stretch);
}

void BaseBgViewViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  initBgView();
  initTitleView();
}

void BaseBgViewViewController::initBgView() {
  const qreal w = ui::screenWidth();
  // The 20 is added unscaled, on top of d(130).
  bgButton_ = ui::Button::create(QRectF((w - d(704)) / 2, d(130) + 20, d(704), d(1100)));
  bgButton_->setAdjustsImageWhenHighlighted(false);
  bgButton_->setBackgroundImage(panelImage(), ui::ControlState::Normal);
  view()->addSubview(bgButton_);
}

void BaseBgViewViewController::initTitleView() {
  const qreal w = ui::screenWidth();
  const qreal panelTop = bgButton_ ? bgButton_->frame().y() : d(130) + 20;
  auto title = ui::Button::create(
      QRectF((w - titleImageW_) / 2, panelTop - titleImageH_ / 2, titleImageW_, titleImageH_));
  title->setAdjustsImageWhenHighlighted(false);
  // With no image name the title button stays blank.
  if (!titleImageName_.isEmpty()) title->setBackgroundImageNamed(titleImageName_, ui::ControlState::Normal);
  view()->addSubview(title);
}

void BaseBgViewViewController::showBlackView() {
  // Each call adds a new overlay. An earlier one stays in the view, and only the stored pointer
  // moves to the newest.
  blackView_ = ui::View::create(QRectF(0, 0, ui::screenWidth(), ui::screenHeight()));
  blackView_->setBackgroundColor(ui::black(0.8));
  view()->addSubview(blackView_);
}
