#pragma once
// The welcome pager: three swipeable pages of tips with a page indicator and
// two buttons, login and registration. A student without a session meets it;
// the study tab presents it as the root of a navigation stack of its own:
//
//   auto pager = std::make_shared<ZheZhaoViewController>();
//   if (store.string("ABC") == "ABC") pager->setAlertString("你的账号正在其他设备上使用，请重新登录。");
//   auto nav = ui::NavigationController::create(pager);
//   pager->returnText([](const QString& token) { if (!token.isEmpty()) post("OPEN_FIRST_ROW"); });
//   studyTab.presentViewController(nav, false);
//
// The pager pushes the login and registration screens on that stack; when one
// of them leaves with a session token, the pager dismisses the whole stack,
// and its own return callback hands the token to the presenter.
#include "account/ReturnTextOwner.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/ViewController.h"
#include <QString>
#include <memory>
#include <vector>

class ZheZhaoViewController : public ui::ViewController, public ui::ScrollViewDelegate, public ReturnTextOwner {
 public:
  static constexpr int kLoginTag = 200;
  static constexpr int kRegisterTag = 201;

  QString className() const override { return QStringLiteral("ZheZhaoViewController"); }

  // The return callback (`returnText:`, from ReturnTextOwner) is called with
  // the session token whenever the pager is about to disappear.

  // The signed-in-elsewhere notice, shown once when the pager comes on screen.
  void setAlertString(const QString& text) { alertString_ = text; }
  QString alertString() const { return alertString_; }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  // The tap (touch-up inside) and the touch-down of either pager button.
  void click(ui::Button& button);
  void anyan(ui::Button& button);

  void scrollViewDidScroll(ui::ScrollView& scrollView) override;

  std::shared_ptr<ui::ScrollView> scrollview() const { return scrollview_; }
  std::shared_ptr<ui::PageControl> pageControl() const { return pageControl_; }
  std::shared_ptr<ui::ImageView> loginReg() const { return loginReg_; }

 private:
  void setSubviewsAlpha(qreal alpha);
  // Gives the pages that show at a scroll offset their pictures.
  void showTipsAt(qreal offsetX);

  std::shared_ptr<ui::ScrollView> scrollview_;
  // Each page's picture, and whether it has been given its image yet.
  std::vector<std::shared_ptr<ui::ImageView>> tipViews_;
  std::vector<bool> tipShown_;
  std::shared_ptr<ui::PageControl> pageControl_;
  std::shared_ptr<ui::ImageView> loginReg_;
  QString alertString_;
};
