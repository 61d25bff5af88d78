#pragma once
// Shared set-up of the result screen and exercise history tests: a driver
// with its clock, fake HTTP and fresh store, a signed-in session record, the
// test web engine, and builders of the replies the two screens read.
#include "ScreenDriver.h"
#include "ScreenReads.h"

#include "platform/core/Settings.h"
#include "platform/core/Value.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/WebView.h"
#include "session/UserInfo.h"
#include "shell/Alert.h"
#include "study/ExerciseViewController.h"
#include "study/ResultViewController.h"

#include <gtest/gtest.h>
#include <memory>
#include <ostream>

#include "QStringPrinting.h"

namespace results_test {

using namespace screen_reads;

using platform::Value;

inline const char* kToken = "tok-results";

// One finished question of a finish reply.
inline Value segment(bool right, int exp) { return Value::Map{{"userCorrect", right ? 1 : 0}, {"exp", exp}}; }

// A finish reply with the given right answers (1) and wrong ones (0), in order.
inline Value finishReply(const std::vector<int>& answers, const Value& ranks = Value(), const Value& chests = Value(),
                         const Value& bonus = Value()) {
  Value segments = Value::List{};
  int i = 0;
  for (int a : answers) segments.append(segment(a == 1, a == 1 ? 10 + i++ : 0));
  Value reply = Value::Map{{"segments", segments}};
  if (!ranks.isAbsent()) reply.set("ranks", ranks);
  if (!chests.isAbsent()) reply.set("chests", chests);
  if (!bonus.isAbsent()) reply.set("bonus", bonus);
  return reply;
}

// A view's frame in the result screen's own coordinates (the rows lie in a
// scroll view of their own).
inline QRectF inScreen(ResultViewController& r, const ui::View& v) { return v.convertRectToView(v.bounds(), r.view().get()); }

inline Value ranks(long long cur, long long up) { return Value::Map{{"curRank", cur}, {"upRank", up}}; }
inline Value noLevelUp() { return Value::Map{{"level", 3}, {"lastLevel", 3}, {"features", Value::List{}}}; }

// The segments reply of a finished session of `count` questions.
inline Value segmentsReply(int count) {
  Value list = Value::List{};
  for (int q = 0; q < count; ++q) {
    Value options = Value::List{}, answers = Value::List{};
    for (int o = 0; o < 4; ++o) {
      options.append(Value::Map{{"id", 100 * q + o}, {"content", QString("%1. %2").arg(QChar('A' + o)).arg(o)}});
      answers.append(Value::Map{{"id", 100 * q + o}, {"correctAnswer", o == 1 ? 1 : 0}});
    }
    list.append(Value::Map{
        {"exercise", Value::Map{{"content", QString("第%1题").arg(q + 1)}, {"options", options}, {"answers", answers},
                                {"analysis", "解析"}}},
        {"results", Value::Map{{"userAnswers", QString::number(100 * q + 1)}}}});
  }
  return list;
}

// A new session as the service starts it.
inline Value sessionReply(long long id = 77) {
  Value options = Value::List{};
  for (int o = 0; o < 4; ++o) options.append(Value::Map{{"id", o + 1}, {"content", QString("%1. x").arg(QChar('A' + o))}});
  return Value::Map{
      {"id", id},
      {"ecount", 3},
      {"items", Value::List{}},
      {"segments", Value::List{Value::Map{{"id", 1}, {"limitSecs", 60},
                                          {"exercise", Value::Map{{"content", "1+1=?"}, {"options", options}}}}}}};
}

class ResultsScreens : public ::testing::Test {
 protected:
  ScreenDriver screen;

  void SetUp() override { prepare(); }
  void TearDown() override { UserInfo::resetSharedForTesting(); }

  static void prepare() {
    ui::WebView::setDefaultEngine(ui::WebView::Engine::Test);
    UserInfo::resetSharedForTesting();
    UserInfo::shareUserInfo().setToken(Value(kToken));
    UserInfo::shareUserInfo().setUid(Value(10001));
  }

  // The study stack as the answering screen leaves it: a root, the
  // answering screen (not on screen) and the result screen on top.
  struct Stack {
    std::shared_ptr<ui::NavigationController> nav;
    std::shared_ptr<ui::ViewController> root;
    std::shared_ptr<ExerciseViewController> exercise;
    std::shared_ptr<ResultViewController> result;
  };
  static Stack openResult(ScreenDriver& s, const QString& dmeid = "77", const QString& unitid = "12") {
    Stack st;
    st.root = std::make_shared<ui::ViewController>();
    st.nav = s.showInNavigation(st.root);
    st.exercise = std::make_shared<ExerciseViewController>();
    st.result = std::make_shared<ResultViewController>();
    st.result->setDmeid(dmeid);
    st.result->setUnitid(unitid);
    st.nav->setViewControllers({st.root, st.exercise, st.result}, false);
    s.runPending();
    return st;
  }
  Stack openResult(const QString& dmeid = "77", const QString& unitid = "12") { return openResult(screen, dmeid, unitid); }

  // Opens the result screen and answers its finish request with `reply`.
  Stack finishWith(const Value& reply) {
    screen.http().onPath("PUT", "/kemoraapi/v1/users/dmes/77/v2").json(reply);
    Stack st = openResult();
    screen.runPending();
    return st;
  }
};

}  // namespace results_test
