#pragma once
// Shared set-up of the rewards screens' tests: the whole shell launched for
// a signed-in student (the tab roots need their tab controller), the test
// web engine, fresh share clients and image loader; sample replies and
// helpers for hints, the share outbox and taps on captions.
#include "shell/test_launch_shell.h"

#include "platform/core/Settings.h"
#include "platform/net/ImageLoader.h"
#include "platform/services/LocalShareClient.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/WebView.h"
#include "shell/Alert.h"
#include "ScreenReads.h"

#include <QFile>
#include <cmath>

namespace rewards_test {

using namespace screen_reads;

using platform::Value;

// Requests whose URL path is exactly `path`.
inline int countPath(FakeHttp& http, const QString& method, const QString& path) {
  int n = 0;
  for (const auto& r : http.requests())
    if ((method == "*" || r.method == method) && r.path() == path) ++n;
  return n;
}

// Answers the oldest pending request whose URL path is exactly `path`.
inline bool respondPath(FakeHttp& http, const QString& method, const QString& path, const FakeHttp::Reply& reply) {
  for (int index : http.pending()) {
    const auto& r = http.at(index);
    if ((method == "*" || r.method == method) && r.path() == path) return http.respond(index, reply);
  }
  return false;
}

inline bool near(const QRectF& a, const QRectF& b, qreal eps = 1e-6) {
  return std::abs(a.x() - b.x()) < eps && std::abs(a.y() - b.y()) < eps && std::abs(a.width() - b.width()) < eps &&
         std::abs(a.height() - b.height()) < eps;
}
inline std::string str(const QRectF& r) {
  return QStringLiteral("(%1, %2, %3, %4)").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()).toStdString();
}

// A task of the task list.
inline Value task(int id, const QString& name, int status, int jtype = 0, int atype = 0, int bnum = 20, int btype = 0,
                  int cur = 0, int total = 1) {
  return Value{{"id", id},       {"name", name},       {"btype", btype},  {"bnum", bnum},     {"status", status},
               {"jtype", jtype}, {"atype", atype},     {"cur_num", cur},  {"total_num", total}};
}
inline Value group(const QString& name, Value::List jobs) { return Value{{"name", name}, {"jobs", Value(std::move(jobs))}}; }
inline Value jobList(Value::List groups) { return Value{{"code", 0}, {"jobgroups", Value(std::move(groups))}}; }

// A board entry.
inline Value entry(int id, int rank, const QString& name, int gender = 0, int achievement = 1) {
  return Value{{"id", id},          {"curRank", rank},       {"uid", 1000 + id},   {"masterid", 2000 + id},
               {"avatar", ""},      {"gender", gender},      {"level", 10 + rank}, {"nickName", name},
               {"score", 900 - rank}, {"achievement", achievement}, {"province", "浙江省"}, {"city", "杭州市"},
               {"school", "杭州中学"}, {"grade", 7},           {"psign", "加油"}};
}

class RewardsTest : public TabShellTest {
 protected:
  void SetUp() override {
    ui::WebView::setDefaultEngine(ui::WebView::Engine::Test);
    net::ImageLoader::shared().reset();
    for (auto s : {services::ShareService::QQ, services::ShareService::WeChat, services::ShareService::Weibo})
      services::ShareClient::setShared(s, nullptr);
    answerPolls();
    storeSession();
    launch();
    screen.runPending();
  }
  void TearDown() override {
    net::ImageLoader::shared().reset();
    for (auto s : {services::ShareService::QQ, services::ShareService::WeChat, services::ShareService::Weibo})
      services::ShareClient::setShared(s, nullptr);
  }
  // The promotions poll, answered alike on every visit.
  void answerPolls(const Value& active = Value{{"code", 0}, {"sign_enabled", 0}, {"itip_enabled", 0}}) {
    screen.http().onPath("GET", "/promos/active/").always().json(active);
  }
  // Starts again with a new application (for a table of cases).
  void relaunch() {
    startOver();
    SetUp();
  }
  // The newest screen on top of a tab's stack, as a given class.
  template <class T>
  std::shared_ptr<T> top(int tab) const {
    return std::dynamic_pointer_cast<T>(stack(tab)->topViewController());
  }
  // Pushes a screen on the discovery tab's stack (the tab shown first).
  // With `settle` false only what is due at once runs (the replies of the
  // rules), the clock stays.
  template <class T>
  std::shared_ptr<T> push(std::shared_ptr<T> page, int tab = 3, bool settle = true) {
    if (tabs->selectedIndex() != tab) {
      EXPECT_TRUE(tapTab(tab));
      screen.settle();
    }
    stack(tab)->pushViewController(page, false);
    if (settle)
      screen.settle();
    else
      screen.runPending();
    return page;
  }
};

}  // namespace rewards_test
