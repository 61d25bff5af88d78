#include "study/StudyViewController.h"

#include "account/ZheZhaoViewController.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/Screen.h"
#include "session/UserInfo.h"
#include "shell/Alert.h"
#include "shell/BaseBgViewViewController.h"

using ui::d;

void StudyViewController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  const qreal w = ui::screenWidth();
  view()->setBackgroundColor(ui::palette::tabRootTeal());

  bgButton_ = ui::Button::create(QRectF((w - d(704)) / 2, d(65) + 20, d(704), d(1075)));
  bgButton_->setAdjustsImageWhenHighlighted(false);
  bgButton_->setBackgroundImage(BaseBgViewViewController::panelImage(), ui::ControlState::Normal);
  view()->addSubview(bgButton_);

  // The title sits on the panel's top edge, on a band of the page colour.
  titleLab_ = KMlabel::initWithFrame(QRectF((w - d(220)) / 2, d(19) + 20, d(220), d(84)), ui::white(), d(44), true,
                                     false, false, 1,
                                     QStringLiteral("学习"));
  titleLab_->setColor(ui::palette::brown());
  titleLab_->setFontFloat(3);
  titleLab_->setBackgroundColor(ui::palette::tabRootTeal());
  view()->addSubview(titleLab_);

  auto empty = ui::Label::create(QRectF(20, bgButton_->diy_height() / 2 - 40, bgButton_->diy_width() - 40, 80));
  empty->setText(QStringLiteral("课本和单元即将开放"));
  empty->setFont(ui::Font::house(d(32)));
  empty->setTextColor(ui::palette::gold());
  empty->setTextAlignment(ui::TextAlignment::Center);
  empty->setNumberOfLines(0);
  bgButton_->addSubview(empty);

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
