/*
 * Handles the application's lifecycle. Launch builds the window and a tab controller of five
 * navigation stacks; it also registers instant messaging and logs in when an account id is stored,
 * then asks for remote notifications and registers the Weibo client. The device token is handed to
 * the instant-messaging client. Going to the background stores a timestamp under "date1". Becoming
 * active stores one under "date2", posts a notification and may log in automatically.
 * imLoginAtLaunch_ links the two: launch sets it, and the first activation reads and clears it.
 */
#include "shell/AppDelegate.h"

#include "mall/ExchangeViewController.h"
#include "platform/core/Log.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Scheduler.h"
#include "platform/core/Settings.h"
#include "platform/core/UserDefaults.h"
#include "platform/services/DeviceInfo.h"
#include "platform/services/IMClient.h"
#include "platform/services/PushRegistration.h"
#include "platform/services/ShareClient.h"
#include "platform/ui/Application.h"
#include "platform/ui/Color.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/RootViewController.h"
#include "platform/ui/Window.h"
#include "profile/MyViewController.h"
#include "rewards/FindViewController.h"
#include "rewards/RewardViewController.h"
#include "session/UserInfo.h"
#include "study/StudyViewController.h"

#include <QDateTime>
#include <utility>

AppDelegate::AppDelegate() = default;
AppDelegate::~AppDelegate() = default;

// Returns null when no application is running.
std::shared_ptr<AppDelegate> AppDelegate::shared() {
  auto* app = ui::Application::shared();
  return app ? app->delegateAs<AppDelegate>() : nullptr;
}

void AppDelegate::setWindow(std::unique_ptr<ui::Window> window) { window_ = std::move(window); }

namespace {
// wallTime() is scaled by 1000 into milliseconds, so it is read as seconds since the epoch. The
// qint64 cast drops any fraction of a millisecond.
QDateTime now() {
  return QDateTime::fromMSecsSinceEpoch(qint64(platform::Scheduler::main().wallTime() * 1000.0));
}
}  // namespace

bool AppDelegate::didFinishLaunching(ui::Application&) {
  // This replaces any window given earlier through setWindow.
  window_ = std::make_unique<ui::Window>();
  window_->view()->setBackgroundColor(ui::rgb(41, 92, 93));

  auto& im = services::IMClient::shared();
  // The app is registered before any login is attempted.
  im.registerApp(platform::Settings::current().imAppKey, QString::fromLatin1(kPushCertificateName));

  UserInfo& user = UserInfo::shareUserInfo();
  // textOr(QString()) gives a null string when nothing is stored, and isEmpty() is true for that
  // too.
  const QString accid = user.accid().textOr(QString());
  if (!accid.isEmpty()) {
    // The token is not tested: an account without one still tries.
    imLoginAtLaunch_ = true;
    // An empty error means success. The current account is logged in either case.
    im.login(accid, user.acctoken().textOr(QString()), [](const QString& error) {
      if (!error.isEmpty()) platform::log(QStringLiteral("IM 登录error : %1").arg(error));
      platform::log(QStringLiteral("userID:%1").arg(services::IMClient::shared().currentAccount()));
    });
  }

  registerAPNs();

  kmTabBarController_ = KMTabBarController::create();
  // The order of this list is the order of the tabs.
  std::vector<std::shared_ptr<ui::ViewController>> stacks = {
      ui::NavigationController::create(std::make_shared<StudyViewController>()),
      ui::NavigationController::create(std::make_shared<RewardViewController>()),
      ui::NavigationController::create(std::make_shared<ExchangeViewController>()),
      ui::NavigationController::create(std::make_shared<FindViewController>()),
      ui::NavigationController::create(std::make_shared<MyViewController>()),
  };
  kmTabBarController_->setViewControllers(stacks);

  // The root controller is set before the window is shown.
  ui::setRootViewController(*window_, kmTabBarController_);
  window_->makeKeyAndVisible();

  auto& weibo = services::ShareClient::weibo();
  weibo.setDebugMode(true);
  weibo.registerApp(platform::Settings::current().weiboAppKey);
  return true;
}

void AppDelegate::registerAPNs() {
  // Alert, badge and sound are requested together. The token is passed to the Application object
  // and is not used here.
  services::PushRegistration::shared().registerForRemoteNotifications(
      services::PushAlert | services::PushBadge | services::PushSound, [](const QByteArray& token) {
        if (auto* app = ui::Application::shared()) app->registeredForRemoteNotifications(token);
      });
}

void AppDelegate::didRegisterForRemoteNotificationsWithDeviceToken(ui::Application&, const QByteArray& deviceToken) {
  services::IMClient::shared().handOverPushToken(deviceToken);
}

void AppDelegate::didEnterBackground(ui::Application&) {
  const QDateTime t = now();
  platform::log(QStringLiteral("data0:%1").arg(t.toString(Qt::ISODate)));
  auto& store = platform::UserDefaults::standard();
  store.setObject(platform::Value(t), QStringLiteral("date1"));
  // The store is synchronised right away, so the timestamp is written while the app goes to the
  // background.
  store.synchronize();
}

void AppDelegate::didBecomeActive(ui::Application&) {
  const QDateTime t = now();
  platform::log(QStringLiteral("data1:%1").arg(t.toString(Qt::ISODate)));
  auto& store = platform::UserDefaults::standard();
  store.setObject(platform::Value(t), QStringLiteral("date2"));
  store.synchronize();
  // Posted only after "date2" has been stored and synchronised.
  platform::NotificationCenter::shared().post(QStringLiteral("AAAAAA"));

  UserInfo& user = UserInfo::shareUserInfo();
  const QString acctoken = user.acctoken().textOr(QString());
  // Right after the launch, the launch's login with the same account is
  // still under way: an automatic login now would cancel it. Later returns
  // to the foreground log in automatically.
  const bool launchLoggedIn = std::exchange(imLoginAtLaunch_, false);
  if (!acctoken.isEmpty() && !launchLoggedIn) {
    auto& im = services::IMClient::shared();
    im.autoLogin(user.accid().textOr(QString()), acctoken);
    platform::log(QStringLiteral("userID:%1").arg(im.currentAccount()));
  }
}

void AppDelegate::didReceiveWeiboResponse(const QString& accessToken) {
  // An empty token leaves the previously kept one in place.
  if (!accessToken.isEmpty()) wbtoken_ = accessToken;
}

QStringList AppDelegate::getIphoneInfo() const {
  // A new DeviceInfo is read on each call.
  const services::DeviceInfo device;
  // There is no localised model name on the desktop: the model stands for it.
  return {QStringLiteral("手机别名: %1").arg(device.deviceName()), QStringLiteral("设备名称: %1").arg(device.systemName()),
          QStringLiteral("手机系统版本: %1").arg(device.systemVersion()),
          QStringLiteral("手机型号: %1").arg(device.model()),
          QStringLiteral("国际化区域名称: %1").arg(device.model())};
}

QString AppDelegate::getPhoneNumber() const {
  const QString number = platform::UserDefaults::standard().string(QStringLiteral("SBFormattedPhoneNumber"));
  platform::log(QStringLiteral("Phone Number: %1").arg(number));
  return number.isNull() ? QString() : number;
}
