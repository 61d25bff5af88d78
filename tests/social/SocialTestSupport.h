#pragma once
// Shared set-up of the friends and messages screen tests: a driver with its
// clock, fake HTTP and fresh store, a signed-in student (uid 10001, account
// "kmim10001") logged in to a local instant-messaging client whose peers the
// tests script, and helpers for the services' addresses, hints and captions.
#include "ScreenDriver.h"
#include "ScreenReads.h"
#include "platform/core/Settings.h"
#include "platform/core/UserDefaults.h"
#include "platform/net/ImageLoader.h"
#include "platform/services/LocalIMClient.h"
#include "platform/services/ShareClient.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/WebView.h"
#include "session/UserInfo.h"
#include "shell/Alert.h"

#include <gtest/gtest.h>
#include <ostream>

#include "QStringPrinting.h"

namespace social_test {

using namespace screen_reads;

using platform::Value;

inline const QString kMe = QStringLiteral("kmim10001");
inline const QString kBob = QStringLiteral("kmim10002");
inline const QString kAmy = QStringLiteral("kmim10003");

// The picture names the image views under `root` show, in tree order.
inline QStringList pictureNames(const std::shared_ptr<ui::View>& root, bool visibleOnly = true) {
  QStringList names;
  for (const auto& image : root->descendantsOfType<ui::ImageView>())
    if (!visibleOnly || image->isVisibleInTree()) names << image->imageName();
  return names;
}

class SocialScreens : public ::testing::Test {
 protected:
  ScreenDriver screen;
  std::shared_ptr<services::LocalIMClient> im;

  void SetUp() override {
    ui::WebView::setDefaultEngine(ui::WebView::Engine::Test);
    ui::Image::clearMissingNames();
    UserInfo::resetSharedForTesting();
    net::ImageLoader::shared().reset();
    for (auto s : {services::ShareService::QQ, services::ShareService::WeChat, services::ShareService::Weibo})
      services::ShareClient::setShared(s, nullptr);
    auto& user = UserInfo::shareUserInfo();
    user.setToken(Value("tok-social"));
    user.setUid(Value("10001"));
    user.setRealname(Value("小红"));
    user.setGender(Value("1"));
    im = std::make_shared<services::LocalIMClient>();
    services::IMClient::setShared(im);
    im->registerApp("key", "devPush");
    im->autoLogin(kMe, "im-token");
    im->setUser({kMe, QStringLiteral("小红"), QString(), services::IMGenderGirl});
  }
  void TearDown() override {
    // Every picture the screens asked for exists.
    EXPECT_TRUE(ui::Image::missingNames().isEmpty()) << ui::Image::missingNames().join(", ").toStdString();
    services::IMClient::setShared(nullptr);
    im.reset();
    net::ImageLoader::shared().reset();
    for (auto s : {services::ShareService::QQ, services::ShareService::WeChat, services::ShareService::Weibo})
      services::ShareClient::setShared(s, nullptr);
    UserInfo::resetSharedForTesting();
  }

  // Another student, known to the client by a profile.
  services::LocalIMClient::Peer peer(const QString& account, const QString& nickname,
                                     int gender = services::IMGenderBoy, const QString& avatar = {}) {
    auto p = im->peer(account);
    p.setProfile(nickname, avatar, gender);
    return p;
  }
  // `account` becomes a friend: it asks, the student accepts.
  void befriend(const QString& account, const QString& nickname, int gender = services::IMGenderBoy) {
    auto p = peer(account, nickname, gender);
    p.requestFriend(QStringLiteral("我是") + nickname);
    im->acceptFriend(account, {});
    screen.runPending();
  }
  // A stack whose root stands for the tab, with `pages` pushed on it.
  std::shared_ptr<ui::NavigationController> stack(std::vector<std::shared_ptr<ui::ViewController>> pages) {
    auto nav = screen.showInNavigation(std::make_shared<ui::ViewController>());
    for (const auto& page : pages) nav->pushViewController(page, false);
    screen.settle();
    return nav;
  }
  bool signedOut() const { return UserInfo::shareUserInfo().token().text().isEmpty(); }
};

}  // namespace social_test
