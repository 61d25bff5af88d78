#pragma once
// The whole shell under a ScreenDriver: a recording instant-messaging client,
// a fresh session record, the reminder poll answered, the application
// launched with AppDelegate.
#include "ScreenDriver.h"

#include "platform/core/NotificationCenter.h"
#include "platform/core/UserDefaults.h"
#include "platform/services/IMClient.h"
#include "platform/services/LocalIMClient.h"
#include "platform/services/ShareClient.h"
#include "platform/ui/Application.h"
#include "platform/ui/Image.h"
#include "platform/ui/Color.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"
#include "session/UserInfo.h"
#include "shell/AppDelegate.h"
#include "shell/KMTabBarController.h"
#include "account/ZheZhaoViewController.h"

#include <gtest/gtest.h>
#include <memory>
#include <ostream>

#include "QStringPrinting.h"

// True while the study tab's sign-in gate has the welcome pager up.
inline bool welcomePagerShown(const ScreenDriver& screen) {
  for (const auto& vc : screen.presentedControllers()) {
    auto nav = std::dynamic_pointer_cast<ui::NavigationController>(vc);
    if (nav && !nav->viewControllers().empty() &&
        std::dynamic_pointer_cast<ZheZhaoViewController>(nav->viewControllers().front()))
      return true;
  }
  return false;
}

// The local client, with a record of the account calls.
class TabShellIMClient : public services::LocalIMClient {
 public:
  struct Login {
    QString account;
    QString token;
  };
  QStringList registrations;  // "key|certificate"
  std::vector<Login> logins;
  std::vector<Login> autoLogins;
  QList<QByteArray> pushTokens;
  QStringList loginErrors;  // what each finished login reported ("" for none)
  int logouts = 0;

  void registerApp(const QString& appKey, const QString& certificate) override {
    registrations << appKey + "|" + certificate;
    LocalIMClient::registerApp(appKey, certificate);
  }
  void login(const QString& account, const QString& token, services::IMCompletion completion) override {
    logins.push_back({account, token});
    LocalIMClient::login(account, token, [this, completion = std::move(completion)](const QString& error) {
      loginErrors << error;
      if (completion) completion(error);
    });
  }
  void autoLogin(const QString& account, const QString& token) override {
    autoLogins.push_back({account, token});
    LocalIMClient::autoLogin(account, token);
  }
  void handOverPushToken(const QByteArray& token) override {
    pushTokens << token;
    LocalIMClient::handOverPushToken(token);
  }
  void logout(services::IMCompletion completion) override {
    ++logouts;
    LocalIMClient::logout(std::move(completion));
  }
};

class TabShellTest : public ::testing::Test {
 protected:
  TabShellTest() { setUpServices(); }
  // What every case starts from: a recording messaging client, no Weibo
  // client yet, a fresh session record, the reminder poll answered.
  void setUpServices() {
    im = std::make_shared<TabShellIMClient>();
    services::IMClient::setShared(im);
    services::ShareClient::setShared(services::ShareService::Weibo, nullptr);
    UserInfo::resetSharedForTesting();
    ui::Image::clearMissingNames();
    screen.http().onPath("GET", "/kemoraapi/v1/users/remind").always().json(platform::Value::Map{});
  }
  // A new driver and services, for a table whose cases each need their own
  // application (launch() again afterwards).
  void startOver() {
    delegate.reset();
    tabs.reset();
    screen.restart();
    setUpServices();
  }
  ~TabShellTest() override {
    services::IMClient::setShared(nullptr);
    UserInfo::resetSharedForTesting();
  }

  // A student signed in on an earlier launch: the session record in the store.
  void storeSession(bool withImToken = true) {
    auto& store = platform::UserDefaults::standard();
    store.setObject("tok-1", "token");
    store.setObject(101, "uid");
    store.setObject("13800000000", "mobilenumber");
    store.setObject("acc-101", "accid");
    if (withImToken) store.setObject("imtok", "acctoken");
    store.synchronize();
    UserInfo::resetSharedForTesting();
  }

  std::shared_ptr<AppDelegate> launch() {
    delegate = std::make_shared<AppDelegate>();
    screen.launch(delegate);
    tabs = delegate->kmTabBarController();
    return delegate;
  }

  std::shared_ptr<ui::NavigationController> stack(int tab) const {
    return std::dynamic_pointer_cast<ui::NavigationController>(tabs->viewControllers().at(size_t(tab)));
  }
  template <class T>
  std::shared_ptr<T> root(int tab) const {
    return std::dynamic_pointer_cast<T>(stack(tab)->rootViewController());
  }
  // Selects a tab the way a student does: a tap on its bar button.
  ::testing::AssertionResult tapTab(int tab) { return screen.tap(tabs->barButton(tab)); }
  int polls() { return screen.http().count("GET", "/kemoraapi/v1/users/remind"); }

  ScreenDriver screen;
  std::shared_ptr<TabShellIMClient> im = std::make_shared<TabShellIMClient>();
  std::shared_ptr<AppDelegate> delegate;
  std::shared_ptr<KMTabBarController> tabs;
};
