#include "profile/SetViewController.h"

#include "platform/core/Log.h"
#include "platform/core/Settings.h"
#include "platform/core/UserDefaults.h"
#include "platform/net/CookieStore.h"
#include "platform/net/HttpClient.h"
#include "platform/services/IMClient.h"
#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "profile/MyViewController.h"
#include "session/ServerClient.h"
#include "session/UserInfo.h"
#include "shell/Alert.h"
#include "shell/KMTabBarController.h"

#if __has_include("account/UpdatePadViewController.h")
#include "account/UpdatePadViewController.h"
#define KEMORA_HAS_UPDATE_PAD 1
#endif

using ui::d;

void SetViewController::viewDidLoad() {
  setTitleString(QStringLiteral("设置"));
  BaseViewController::viewDidLoad();
  std::weak_ptr<SetViewController> weakSelf = weakSelfAs<SetViewController>();
  leftButton()->setHidden(false);
  leftButton()->onTouchUpInside([weakSelf] {
    auto self = weakSelf.lock();
    if (self && self->navigationController()) self->navigationController()->popViewControllerAnimated(true);
  });

  const qreal w = ui::screenWidth();
  const qreal rowH = d(98);
  qreal y = navigationBarView()->bottom() + d(40);
  auto row = [&](const QString& title) {
    auto button = ui::Button::create(QRectF(d(23), y, w - d(46), rowH));
    button->setBackgroundImageNamed(QStringLiteral("kuang"));
    button->setAdjustsImageWhenHighlighted(false);
    auto label = ui::Label::create(QRectF(d(30), 0, d(400), rowH));
    label->setText(title);
    label->setFont(ui::Font::house(d(30)));
    label->setTextColor(ui::white());
    button->addSubview(label);
    view()->addSubview(button);
    y += rowH + d(20);
    return button;
  };

  // The switch reads the stored choice: bullet comments are on unless "NO".
  auto bullets = row(QStringLiteral("弹幕"));
  switchButton_ = ui::Button::create(QRectF(bullets->diy_width() - d(150), (rowH - d(50)) / 2, d(120), d(50)));
  switchButton_->setTitle(QStringLiteral("关"), ui::ControlState::Normal);
  switchButton_->setTitle(QStringLiteral("开"), ui::ControlState::Selected);
  switchButton_->setTitleFont(ui::Font::house(d(28)));
  switchButton_->setTitleColor(ui::white(), ui::ControlState::Normal);
  switchButton_->setTitleColor(ui::palette::gold(), ui::ControlState::Selected);
  switchButton_->setSelected(platform::UserDefaults::standard().string(QStringLiteral("YESorNo")) !=
                             QLatin1String("NO"));
  switchButton_->addAction(unsigned(ui::ControlEvent::TouchUpInside), [weakSelf](ui::Control& sender) {
    auto self = weakSelf.lock();
    if (auto b = dynamic_cast<ui::Button*>(&sender); self && b) self->change(*b);
  });
  bullets->addSubview(switchButton_);

  passwordEntry_ = row(QStringLiteral("修改密码"));
  passwordEntry_->setTag(kPasswordEntryTag);
  passwordArrow_ = ui::ImageView::create(QRectF(passwordEntry_->diy_width() - d(60), (rowH - d(36)) / 2, d(22), d(36)));
  passwordArrow_->setImageNamed(QStringLiteral("arrow_right"));
  passwordEntry_->addSubview(passwordArrow_);
  passwordEntry_->addAction(unsigned(ui::ControlEvent::TouchUpInside), [weakSelf](ui::Control& sender) {
    auto self = weakSelf.lock();
    if (auto b = dynamic_cast<ui::Button*>(&sender); self && b) self->clickPasswordEntry(*b);
  });

  logoutButton_ = ui::Button::create(QRectF(d(100), y + d(60), w - d(200), d(90)));
  logoutButton_->setTitle(QStringLiteral("退出登录"));
  logoutButton_->setTitleFont(ui::Font::house(d(32)));
  logoutButton_->setTitleColor(ui::white());
  logoutButton_->setBackgroundColor(ui::rgb(243, 100, 83));
  logoutButton_->setCornerRadius(d(12));
  logoutButton_->onTouchUpInside([weakSelf] {
    if (auto self = weakSelf.lock()) self->logout();
  });
  view()->addSubview(logoutButton_);
}

void SetViewController::change(ui::Button& sender) {
  auto& store = platform::UserDefaults::standard();
  store.setObject(sender.isSelected() ? QStringLiteral("NO") : QStringLiteral("YES"), QStringLiteral("YESorNo"));
  store.synchronize();
  sender.setSelected(!sender.isSelected());
}

void SetViewController::clickPasswordEntry(ui::Button&) {
  if (passwordArrow_) passwordArrow_->setImageNamed(QStringLiteral("arrow_right"));
#ifdef KEMORA_HAS_UPDATE_PAD
  if (auto nav = navigationController()) nav->pushViewController(std::make_shared<UpdatePadViewController>(), true);
#else
  // The password change arrives with the account screens.
  Alert::showHintMessageView(*this, QStringLiteral("修改密码即将开放"));
#endif
}

void SetViewController::logout() {
  // The request factory's client carries "Authorization": without the token
  // the services could not end this session.
  const QString url = platform::Settings::current().apiHost + QStringLiteral("/kemoraapi/v1/auth");
  std::weak_ptr<SetViewController> weakSelf = weakSelfAs<SetViewController>();
  ServerClient::manager()->del(
      url,
      [weakSelf](const net::HttpResponse& response) {
        auto self = weakSelf.lock();
        if (!self) return;
        const platform::Value reply = Alert::getDict(response.bodyText());
        if (reply["code"].text() == QLatin1String("0"))
          self->signOutHere();
        else
          Alert::showHintMessageView(*self, reply["msg"].text().isEmpty() ? QStringLiteral("退出失败，请稍后再试")
                                                                           : reply["msg"].text());
      },
      [weakSelf](const net::HttpError& error, const net::HttpResponse&) {
        auto self = weakSelf.lock();
        if (!self) return;
        platform::log(QStringLiteral("Error: %1").arg(error.text));
        if (error.text.contains(QLatin1String("forbidden")))
          Alert::reLogin(*self);
        else
          Alert::showHintMessageView(*self, QStringLiteral("网络不给力，请稍后再试"));
      },
      lifetime());
}

void SetViewController::signOutHere() {
  services::IMClient::shared().logout([](const QString& error) {
    if (!error.isEmpty()) platform::log(QStringLiteral("IM logout error: %1").arg(error));
  });
  auto& store = platform::UserDefaults::standard();
  UserInfo& user = UserInfo::shareUserInfo();
  const QString mobile = user.mobilenumber().textOr(QString());
  if (!mobile.isEmpty()) store.setObject(mobile, QStringLiteral("oldMobile"));
  store.setObject(QStringLiteral("XYZ"), QStringLiteral("ABC"));
  store.remove(QStringLiteral("message"));
  store.synchronize();
  user.clearData();
  net::CookieStore::shared().deleteAllCookies();

  auto self = sharedSelfAs<SetViewController>();  // the pop below releases this page
  if (auto nav = navigationController()) {
    for (const auto& controller : nav->viewControllers())
      if (std::dynamic_pointer_cast<MyViewController>(controller)) {
        nav->popToViewController(controller, false);
        break;
      }
  }
  if (auto tabs = KMTabBarController::current()) tabs->returnToStudyTab();
}
