#pragma once
// Shared set-up of the profile screen tests: a driver (test clock, fake HTTP,
// fresh store), a signed-in student in the session record (uid 101, a grade
// list), web views on the test engine, and helpers to show a screen on a
// navigation stack above a root, read the hint and answer profile requests.
#include "ScreenDriver.h"
#include "ScreenReads.h"

#include "platform/core/NotificationCenter.h"
#include "platform/core/Settings.h"
#include "platform/core/UserDefaults.h"
#include "platform/services/IMClient.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/WebView.h"
#include "session/UserInfo.h"
#include "shell/Alert.h"

#include <gtest/gtest.h>
#include <memory>
#include <ostream>

#include "QStringPrinting.h"

namespace profile_test {

using namespace screen_reads;

using platform::Value;

inline platform::UserDefaults& store() { return platform::UserDefaults::standard(); }
inline UserInfo& user() { return UserInfo::shareUserInfo(); }

// The grade list the tests store: ord 5 to 9, ids 15 to 19.
inline Value gradeList() {
  Value list = Value::List{};
  const char* names[] = {"五年级", "六年级", "初一", "初二", "初三"};
  for (int i = 0; i < 5; ++i) list.append(Value::Map{{"id", 15 + i}, {"name", names[i]}, {"ord", 5 + i}});
  return list;
}

// A profile as GET "/users/<uid>" answers it.
inline Value profileReply() {
  return Value::Map{{"achievement", 3},       {"astype", 2},          {"avatar", "avatars/101.jpg"},
                    {"birthdate", "2008-05-01"}, {"city", "杭州"},       {"creationdate", "2025-01-01 08:00:00"},
                    {"email", "a@b.cn"},      {"gender", 1},          {"grade", 17},
                    {"groupid", 0},           {"mobilenumber", ""},   {"modificationdate", "2025-02-01"},
                    {"nceetime", ""},         {"province", "浙江"},   {"qq", ""},
                    {"realname", "小明"},     {"school", "杭州一中"}, {"serverid", 2},
                    {"signature", "加油"},    {"teachmaterial", 1},   {"tendency", 2},
                    {"username", "13800000000"}, {"usertype", 1}};
}

class ProfileTest : public ::testing::Test {
 protected:
  ScreenDriver screen;
  std::shared_ptr<ui::NavigationController> nav;
  std::shared_ptr<ui::ViewController> root;

  void SetUp() override {
    ui::WebView::setDefaultEngine(ui::WebView::Engine::Test);
    services::IMClient::setShared(nullptr);
    signIn();
  }
  void TearDown() override {
    services::IMClient::setShared(nullptr);
    UserInfo::resetSharedForTesting();
  }

  // A signed-in student stored as an earlier launch left it.
  void signIn() {
    store().setObject("tok-1", "token");
    store().setObject("101", "uid");
    store().setObject("acc-101", "accid");
    store().setObject("imtok", "acctoken");
    store().synchronize();
    UserInfo::resetSharedForTesting();
    user().setGrades(gradeList());
  }

  // `screen` on a stack above `below` (a plain screen when none), settled.
  template <class T>
  std::shared_ptr<T> open(const std::shared_ptr<T>& page, std::shared_ptr<ui::ViewController> below = nullptr) {
    root = below ? below : std::make_shared<ui::ViewController>();
    nav = screen.showInNavigation(root);
    nav->pushViewController(page, false);
    screen.settle();
    return page;
  }
  std::shared_ptr<ui::ViewController> top() const { return nav ? nav->topViewController() : nullptr; }
  int count(const QString& method, const QString& part) { return screen.http().count(method, part); }
};

}  // namespace profile_test
