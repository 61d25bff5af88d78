#include "study/StudyViewController.h"

#include "account/ZheZhaoViewController.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/Screen.h"
#include "session/UserInfo.h"
#include "shell/Alert.h"
#include "shell/TabRootFrame.h"

using ui::d;

void StudyViewController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  view()->setBackgroundColor(ui::palette::tabRootTeal());
  bgButton_ = TabRootFrame::addPanel(*view());
  titleLab_ = TabRootFrame::addTitle(*view(), QStringLiteral("学习"));
  TabRootFrame::addNotice(*bgButton_, QStringLiteral("课本和单元即将开放"));

  zoneLabel_ = ui::Label::create(QRectF(20, bgButton_->diy_height() / 2 + 40, bgButton_->diy_width() - 40, 40));
  zoneLabel_->setFont(ui::Font::house(d(28)));
  zoneLabel_->setTextColor(ui::white());
  zoneLabel_->setTextAlignment(ui::TextAlignment::Center);
  zoneLabel_->setText(zoneName_);
  bgButton_->addSubview(zoneLabel_);
}

void StudyViewController::setZoneName(const QString& name) {
  zoneName_ = name;
  if (zoneLabel_) zoneLabel_->setText(name);
}

void StudyViewController::viewWillAppear(bool animated) {
  ui::ViewController::viewWillAppear(animated);
  // The session token alone decides whether the student is signed in; a
  // missing instant-messaging account only means that login is skipped, so a
  // sign-in reply without one cannot loop the student back to the pager.
  if (!UserInfo::shareUserInfo().token().textOr(QString()).isEmpty()) return;
  auto& store = platform::UserDefaults::standard();
  const bool notice = store.string(QStringLiteral("ABC")) == QLatin1String("ABC");
  store.synchronize();
  presentSignIn(notice);
}

void StudyViewController::presentSignIn(bool withNotice) {
  if (presentedViewController()) return;  // the welcome pager is up already
  auto pager = std::make_shared<ZheZhaoViewController>();
  if (withNotice) pager->setAlertString(QString::fromUtf8(kReLoginNotice));
  pager->returnText([](const QString& token) {
    if (!token.isEmpty()) platform::NotificationCenter::shared().post(QStringLiteral("OPEN_FIRST_ROW"));
  });
  auto stack = ui::NavigationController::create(pager);
  signInStack_ = stack;
  presentViewController(stack, false);
}
