#pragma once
// Shared set-up of the account screen tests: a driver with its clock, fake
// HTTP and fresh store, a fresh session record and instant-messaging client,
// and a host that presents the welcome pager the way the study tab does.
#include "ScreenDriver.h"
#include "ScreenReads.h"
#include "account/ZheZhaoViewController.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Settings.h"
#include "platform/core/UserDefaults.h"
#include "platform/services/IMClient.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/WebView.h"
#include "session/ServerClient.h"
#include "session/UserInfo.h"
#include "shell/Alert.h"

#include <QCryptographicHash>
#include <gtest/gtest.h>

namespace account_test {

using namespace screen_reads;

using platform::Value;

inline QString md5(const QString& text) {
  return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex());
}

inline platform::UserDefaults& store() { return platform::UserDefaults::standard(); }
inline UserInfo& user() { return UserInfo::shareUserInfo(); }

// The signature of a signed body must be the keyed digest of everything
// signed in it (all but "signature" and "device").
inline ::testing::AssertionResult signedCorrectly(const Value& body) {
  Value set = body;
  set.remove("signature");
  set.remove("device");
  const QString ts = set["ts"].text();
  const QString expected =
      QStringLiteral("bbpnqjoeeyzu_") + ServerClient::getSignatureWith(set, ServerClient::signingKey(), ts) + "_" + ts;
  if (body["signature"].text() == expected) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "signature " << body["signature"].text().toStdString() << " expected "
                                       << expected.toStdString();
}

// A sign-in reply as the service sends it.
inline Value signInReply(const QString& token = "tok-1", bool withIm = true) {
  Value user = Value::Map{{"uid", 10001},          {"username", "13800000000"}, {"mobilenumber", "13800000000"},
                          {"gender", 1},           {"grade", 7},                {"usertype", 2},
                          {"achievement", 3},      {"astype", 0},               {"avatar", "a/1.png"},
                          {"level", 4},            {"serverid", 2},             {"teachmaterial", 1},
                          {"tendency", 2},         {"groupid", 0},              {"email", ""},
                          {"city", "杭州"},        {"province", "浙江"},        {"school", "一中"},
                          {"qq", ""},              {"signature", "加油"},       {"birthdate", ""},
                          {"nceetime", ""},        {"creationdate", "2025-01-01 08:00:00"},
                          {"modificationdate", "2025-01-02 08:00:00"}};
  Value reply = Value::Map{{"code", 0}, {"msg", "登录成功"}, {"token", token}, {"realname", "小明"}, {"user", user}};
  if (withIm) reply.set("im", Value::Map{{"accid", "kmim10001"}, {"acctoken", "im-secret"}});
  return reply;
}

// Stands for the study tab: presents the pager in a stack of its own and
// counts "OPEN_FIRST_ROW".
struct PagerHost {
  std::shared_ptr<ui::ViewController> host = std::make_shared<ui::ViewController>();
  std::shared_ptr<ZheZhaoViewController> pager = std::make_shared<ZheZhaoViewController>();
  std::shared_ptr<ui::NavigationController> nav;
  int openFirstRow = 0;
  QStringList tokens;  // what the pager's return callback received

  void present(ScreenDriver& screen, const QString& alert = QString()) {
    screen.show(host);
    platform::NotificationCenter::shared().addObserver("OPEN_FIRST_ROW", host, [this](const Value&) { ++openFirstRow; });
    if (!alert.isNull()) pager->setAlertString(alert);
    nav = ui::NavigationController::create(pager);
    pager->returnText([this](const QString& token) {
      tokens << token;
      if (!token.isEmpty()) platform::NotificationCenter::shared().post("OPEN_FIRST_ROW");
    });
    host->presentViewController(nav, false);
    screen.runPending();
  }
};

class AccountScreens : public ::testing::Test {
 protected:
  ScreenDriver screen;

  void SetUp() override {
    ui::WebView::setDefaultEngine(ui::WebView::Engine::Test);
    UserInfo::resetSharedForTesting();
    services::IMClient::setShared(nullptr);
    services::IMClient::shared().registerApp("test-key", "devPush");
  }
  void TearDown() override {
    services::IMClient::setShared(nullptr);
    UserInfo::resetSharedForTesting();
  }
};

}  // namespace account_test
