#include "study/StudyViewController.h"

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
  if (lookingAround_) {
    // Back from the sign-in screen without signing in: the tabs stay open
    // until the study tab comes on screen again.
    lookingAround_ = false;
    return;
  }
  UserInfo& user = UserInfo::shareUserInfo();
  auto& store = platform::UserDefaults::standard();
  if (user.token().textOr(QString()).isEmpty()) {
    const bool notice = store.string(QStringLiteral("ABC")) == QLatin1String("ABC");
    store.synchronize();
    presentSignIn(notice);
  } else if (user.acctoken().textOr(QString()).isEmpty()) {
    presentSignIn(false);
  }
}

void StudyViewController::presentSignIn(bool withNotice) {
  if (presentedViewController()) return;  // the sign-in screen is up already
  // The welcome and login screens come with the account screens; until then
  // a plain screen stands in for them.
  auto screen = std::make_shared<ui::ViewController>();
  auto root = screen->view();
  root->setBackgroundColor(ui::palette::pageTeal());
  const qreal w = ui::screenWidth(), h = ui::screenHeight();
  auto label = ui::Label::create(QRectF(0, h / 2 - 60, w, 60));
  label->setText(QStringLiteral("请登录"));
  label->setFont(ui::Font::house(d(48)));
  label->setTextColor(ui::white());
  label->setTextAlignment(ui::TextAlignment::Center);
  root->addSubview(label);
  auto later = ui::Button::create(QRectF((w - d(300)) / 2, h / 2 + 20, d(300), d(80)));
  later->setTitle(QStringLiteral("先看看"));
  later->setTitleFont(ui::Font::house(d(30)));
  later->setTitleColor(ui::palette::gold());
  std::weak_ptr<StudyViewController> weakSelf = weakSelfAs<StudyViewController>();
  later->onTouchUpInside([weakSelf] {
    auto self = weakSelf.lock();
    if (!self) return;
    self->lookingAround_ = true;
    self->dismissViewController(false);
  });
  root->addSubview(later);

  auto stack = ui::NavigationController::create(screen);
  signInStack_ = stack;
  presentViewController(stack, false);
  if (withNotice) Alert::showHintMessageView(*screen, QString::fromUtf8(kReLoginNotice));
}
