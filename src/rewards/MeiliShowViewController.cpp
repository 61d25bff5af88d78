/*
 * Shows the charm page: the navigation bar titled 魅力 with a back button that pops the page without
 * animation, and the xianhua flower picture under the bar.
 */
#include "rewards/MeiliShowViewController.h"

#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"

using ui::d;

void MeiliShowViewController::viewDidLoad() {
  setTitleString(QStringLiteral("魅力"));
  BaseViewController::viewDidLoad();
  titleLab()->setText(QStringLiteral("魅力"));
  std::weak_ptr<MeiliShowViewController> weakSelf = weakSelfAs<MeiliShowViewController>();
  leftButton()->setHidden(false);
  leftButton()->onTouchUpInside([weakSelf] {
    if (auto self = weakSelf.lock()) self->back();
  });
  const qreal w = ui::screenWidth();
  // Centred across the screen: x is half of the screen width less d(146).
  flower_ = ui::ImageView::create(QRectF((w - d(146)) / 2, d(168) + 20, d(146), d(133)));
  flower_->setImageNamed(QStringLiteral("xianhua"));
  view()->addSubview(flower_);
}

void MeiliShowViewController::back() {
  if (auto nav = navigationController()) nav->popViewControllerAnimated(false);
}
