#pragma once
// The application delegate: at launch it builds the one window, registers
// with the instant-messaging service (and logs in when an account is
// stored), asks for remote notifications, builds the five-tab controller
// (study, rewards, exchange, discovery, me) and registers with Weibo. It
// records "date1" when the application goes to the background and "date2"
// when it becomes active, posting "AAAAAA" after the latter, and logs the
// instant-messaging account in again on each activation.
#include "platform/ui/ApplicationDelegate.h"
#include "shell/KMTabBarController.h"

#include <QString>
#include <memory>

namespace ui {
class Window;
}

class AppDelegate : public ui::ApplicationDelegate {
 public:
  // The portrait-only mask that supportedInterfaceOrientationsForWindow answers.
  static constexpr unsigned kPortraitMask = 1u << 1;
  static constexpr const char* kPushCertificateName = "devPush";

  AppDelegate();
  ~AppDelegate() override;

  // The running application's delegate, or null.
  static std::shared_ptr<AppDelegate> shared();

  bool didFinishLaunching(ui::Application& application) override;
  void didBecomeActive(ui::Application& application) override;
  void didEnterBackground(ui::Application& application) override;
  void willResignActive(ui::Application&) override {}
  void willEnterForeground(ui::Application&) override {}
  void willTerminate(ui::Application&) override {}
  void didRegisterForRemoteNotificationsWithDeviceToken(ui::Application& application,
                                                        const QByteArray& deviceToken) override;
  unsigned supportedInterfaceOrientationsForWindow(const ui::Window*) const { return kPortraitMask; }

  void registerAPNs();

  // The Weibo share client's answer: keeps the access token of an
  // authorisation that carries one.
  void didReceiveWeiboResponse(const QString& accessToken);
  // The instant-messaging client's custom system notifications: nothing to do.
  void onReceiveCustomSystemNotification() {}

  // Five descriptive texts of the device (nothing reads them).
  QStringList getIphoneInfo() const;
  // The stored "SBFormattedPhoneNumber" (empty when absent).
  QString getPhoneNumber() const;

  ui::Window* window() const { return window_.get(); }
  void setWindow(std::unique_ptr<ui::Window> window);
  std::shared_ptr<KMTabBarController> kmTabBarController() const { return kmTabBarController_; }
  void setKmTabBarController(const std::shared_ptr<KMTabBarController>& controller) { kmTabBarController_ = controller; }
  QString wbtoken() const { return wbtoken_; }
  void setWbtoken(const QString& token) { wbtoken_ = token; }

 private:
  std::unique_ptr<ui::Window> window_;
  std::shared_ptr<KMTabBarController> kmTabBarController_;
  QString wbtoken_;
  // The launch logged in to instant messaging; the activation that follows
  // the launch must not start a second login over it.
  bool imLoginAtLaunch_ = false;
};
