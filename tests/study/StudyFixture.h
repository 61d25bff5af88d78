#pragma once
// The study tab inside the whole shell, under a ScreenDriver: a fresh session
// record, a recording instant-messaging client, the application launched
// with AppDelegate, and the study tab's requests answered from a small
// library of replies that each test changes as it needs.
#include "AppShell.h"

#include "platform/core/NotificationCenter.h"
#include "platform/core/UserDefaults.h"
#include "platform/services/IMClient.h"
#include "platform/services/LocalIMClient.h"
#include "platform/services/ShareClient.h"
#include "platform/ui/Application.h"
#include "platform/ui/Color.h"
#include "platform/ui/Image.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/WebView.h"
#include "session/UserInfo.h"
#include "shell/AppDelegate.h"
#include "shell/KMTabBarController.h"
#include "study/StudyViewController.h"

#include <gtest/gtest.h>
#include <memory>
#include <ostream>

#include "QStringPrinting.h"

// The local client with a settable unread count.
class StudyIMClient : public services::LocalIMClient {
 public:
  int unread = 0;
  int totalUnreadCount() const override { return unread; }
};

class StudyTest : public AppShell<RoadScreen> {
 protected:
  using Value = platform::Value;

  StudyTest() {
    services::IMClient::setShared(im);
    services::ShareClient::setShared(services::ShareService::Weibo, nullptr);
    UserInfo::resetSharedForTesting();
    ui::Image::clearMissingNames();
  }
  ~StudyTest() override {
    services::IMClient::setShared(nullptr);
    UserInfo::resetSharedForTesting();
  }

  // ---- Replies ----
  static Value book(const QString& name, const Value::List& units) { return Value{{"name", name}, {"units", Value(units)}}; }
  static Value unit(int id, const QString& name) { return Value{{"id", id}, {"name", name}}; }
  static Value threeBooks() {
    return Value::List{book("七年级数学", {unit(11, "有理数"), unit(12, "整式"), unit(13, "方程")}),
                       book("八年级物理", {unit(21, "声现象"), unit(22, "光现象")}),
                       book("七年级语文", {unit(31, "古诗词")})};
  }
  static Value entries(const Value& books, const Value& best = Value(1)) {
    return Value{{"code", 0}, {"bestScore", best}, {"welcome", "欢迎"}, {"books", books}};
  }
  static Value learning(double activity, double accuracy, int hp = 10, int hpMax = 10) {
    return Value{{"code", 0},        {"level", 3},  {"usercp", 12}, {"hp", hp}, {"hpMax", hpMax},
                 {"activityRate", activity}, {"accuracyRate", accuracy}};
  }
  static Value session() {
    return Value{{"code", 0},
                 {"id", 77},
                 {"ecount", 5},
                 {"items", Value::List{}},
                 {"segments", Value::List{Value{{"id", 1}, {"exercise", Value{{"id", 5}, {"content", "1+1=?"}}}}}}};
  }

  // Answers every request of a signed-in study tab (rules added first win,
  // so a test adds its own rules before calling this).
  void serveStudy(const Value& books = threeBooks(), const Value& bullets = Value::List{},
                  const Value& learn = learning(0.3, 0.9)) {
    auto& http = screen.http();
    http.onPath("GET", "/kemoraapi/v1/users/remind").always().json(Value{{"code", 0}, {"itip", 0}, {"messages", 0}});
    http.onPath("GET", "/kemoraapi/v1/users/dmes/entries").always().json(entries(books));
    http.onPath("GET", "/kemoraapi/v1/users/bulletscreens").always().json(bullets);
    http.onPath("GET", "/promos/active/").always().json(Value{{"code", 0}, {"points", 250}, {"sign_enabled", 1}});
    http.onPath("GET", "/kemoraapi/v1/users/101/learning").always().json(learn);
    http.onPath("GET", "/kemoraapi/v1/grades").always().json(Value{{"code", 0}, {"grades", grades()}});
    http.onPath("GET", "/kemoraapi/v1/users/jobs/v2").always().json(Value{{"code", 0}, {"jobgroups", Value::List{}}});
  }
  static Value grades() {
    return Value::List{Value{{"id", 7}, {"name", "初一"}, {"desc", ""}},
                       Value{{"id", 9}, {"name", "初三"}, {"desc", "<p>确定选择初三吗？</p>"}},
                       Value{{"id", 11}, {"name", "高二"}, {"desc", "astype"}},
                       Value{{"id", 12}, {"name", "高三"}, {"desc", "astype"}}};
  }

  // A student signed in on an earlier launch: the session record in the store.
  void storeSession(const QString& show = QString()) {
    auto& store = platform::UserDefaults::standard();
    store.setObject("tok-1", "token");
    store.setObject(101, "uid");
    store.setObject("13800000000", "mobilenumber");
    store.setObject("小明", "realname");
    store.setObject(7, "grade");
    store.setObject(grades(), "grades");
    if (!show.isNull()) store.setObject(show, "show");
    store.synchronize();
    UserInfo::resetSharedForTesting();
  }

  std::shared_ptr<StudyViewController> study() const { return root<StudyViewController>(0); }

  // Requests of the study tab's own loads (the tab controller's reminder
  // polls and grade list are the shell's).
  int studyRequests() {
    int n = 0;
    for (const char* part : {"/users/dmes", "/users/bulletscreens", "/promos/active", "/learning", "/users/servers",
                             "/users/jobs", "/users/messages"})
      n += screen.http().count("*", part);
    return n;
  }

  std::shared_ptr<StudyIMClient> im = std::make_shared<StudyIMClient>();
};
