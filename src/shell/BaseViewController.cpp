/*
 * Builds the chrome every page shares. viewDidLoad adds a bar at kBarTop, kBarHeight high and in
 * the page colour, with a centred outlined title and two buttons. The back button on the left and
 * the right button both start hidden. viewWillAppear shows the custom tab bar and turns off the
 * navigation controller's interactive pop gesture; viewWillDisappear hides the tab bar again. The
 * text field's return key is handled by Alert.
 */
#include "shell/BaseViewController.h"

#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "shell/Alert.h"
#include "shell/EGOKit.h"
#include "shell/KMTabBarHost.h"

using ui::d;

void BaseViewController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  const qreal w = ui::screenWidth();
  auto root = view();

  navigationBarView_ = ui::View::create(QRectF(0, kBarTop, w, kBarHeight));
  navigationBarView_->setBackgroundColor(pageColor());
  root->addSubview(navigationBarView_);

  // The title is inset 80 on each side and takes titleString_ as it stands when the view loads.
  titleLab_ = KMlabel::initWithFrame(QRectF(80, 0, w - 160, kBarHeight), Qt::white, d(36), true, false, false, 1,
                                     titleString_);
  titleLab_->setColor(titleOutlineColor());
  titleLab_->setFontFloat(2);
  navigationBarView_->addSubview(titleLab_);

  // The back button uses d() sizes at a fixed 13, 18 offset and stays hidden until a page shows
  // it.
  leftButton_ = EGOKit::initWithFrame(QRectF(13, 18, d(76), d(76)), 13, QString(), Qt::black, QString(), Qt::black,
                                      QString(), Qt::black, QStringLiteral("back"), QStringLiteral("back_click"),
                                      QStringLiteral("back_click"));
  leftButton_->setHidden(true);
  navigationBarView_->addSubview(leftButton_);

  // The right button is placed 54 from the right edge, with unscaled sizes, and uses
  // rightTitleColor() in every state.
  rightButton_ = EGOKit::initWithFrame(QRectF(w - 54, 17, 44, 34), 16, QString(), rightTitleColor(), QString(),
                                       rightTitleColor(), QString(), rightTitleColor(), QString(), QString(),
                                       QString());
  rightButton_->setHidden(true);
  navigationBarView_->addSubview(rightButton_);

  // The root view takes the bar's colour, so the bar blends into the page.
  root->setBackgroundColor(pageColor());
}

void BaseViewController::viewWillAppear(bool animated) {
  ui::ViewController::viewWillAppear(animated);
  if (auto tabs = KMTabBarHost::current()) tabs->setIsShowKMTabbar(true);
  if (auto nav = navigationController()) nav->setInteractivePopGestureEnabled(false);
}

void BaseViewController::viewWillDisappear(bool animated) {
  ui::ViewController::viewWillDisappear(animated);
  if (auto tabs = KMTabBarHost::current()) tabs->setIsShowKMTabbar(false);
}

bool BaseViewController::textFieldShouldReturn(ui::TextField& field) { return Alert::textFieldShouldReturn(field); }
