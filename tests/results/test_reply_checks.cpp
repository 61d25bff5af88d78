// Every reply of the result screen and the exercise history, mutated one at a
// time: no crash, no spinner left, no result drawn, session handed over or
// review opened from a refused or broken reply, and a way off the screen.
#include "ResultsTestSupport.h"
#include "ReplyChecks.h"

#include "platform/ui/Screen.h"
#include "rewards/RankViewController.h"
#include "study/HistoryViewController.h"
#include "study/LookResultViewController.h"

using namespace results_test;

namespace {

class ResultReplies : public ResultsScreens {
 protected:
  void hook(ReplyChecks& checks) {
    checks.prepare([](ScreenDriver&) { prepare(); }).cleanup([](ScreenDriver&) { UserInfo::resetSharedForTesting(); });
  }

  // The finish reply of a session with a chest, a level-up and a feature.
  // The stand-in sends "code" 0 and "msg" with it, so "code" is mutated too.
  static Value fullReply() {
    const Value items = Value::List{Value::Map{{"id", 3}, {"name", "延长时间卡"}, {"n", 1}}};
    Value reply = finishReply({1, 0, 1}, ranks(40, 2),
                              Value::Map{{"t", 1}, {"points", 50}, {"exp", 0}, {"hp", 0}, {"items", items}},
                              Value::Map{{"level", 4}, {"lastLevel", 3}, {"hp", 5},
                                         {"features", Value::List{Value::Map{{"fname", "排行榜"}}}}});
    reply.set("code", 0);
    reply.set("msg", "ok");
    return reply;
  }

  // A student leaves the result screen: opens and dismisses what overlay is
  // up, takes the guide's way back when it is up, or taps back.
  static ::testing::AssertionResult leaveResult(ScreenDriver& s, const std::shared_ptr<ui::ViewController>& screen) {
    auto r = std::dynamic_pointer_cast<ResultViewController>(screen);
    if (!r) return ::testing::AssertionFailure() << "not the result screen";
    for (int i = 0; i < 4 && r->blackView(); ++i) {
      s.tap(r->blackView());
      s.advance(2.0);
    }
    if (r->whiteView() && r->imageView()) {
      auto result = s.tap(r->imageView());
      s.settle();
      return result;
    }
    return ReplyChecks::tapBackButton(s, screen);
  }
};

TEST_F(ResultReplies, Finish) {
  ReplyChecks checks(screen, [](ScreenDriver& s) -> std::shared_ptr<ui::ViewController> {
    s.http().onPath("PUT", "/kemoraapi/v1/users/dmes/77/v2").json(fullReply());
    Stack st = openResult(s);
    s.advance(0.8);
    if (st.result->blackView()) s.tap(st.result->blackView());
    s.advance(2.0);
    if (st.result->blackView()) s.tap(st.result->blackView());
    s.advance(1.0);
    return st.result;
  });
  hook(checks);
  checks.leaveBy(&ResultReplies::leaveResult);
  checks.success("PUT", "/kemoraapi/v1/users/dmes/77/v2", [](ScreenDriver& s) {
    auto r = std::dynamic_pointer_cast<ResultViewController>(s.topViewController());
    return r && r->lookResultBt()->alpha() == 1;
  }).code();
  // A finish that did not go through leaves a way to try again.
  checks.invariant("a result or a way to finish again", [](ScreenDriver& s, const std::shared_ptr<ui::ViewController>& screen) {
    auto r = std::dynamic_pointer_cast<ResultViewController>(screen);
    if (!r || r->lookResultBt()->alpha() == 1) return ::testing::AssertionSuccess();
    if (r->retryButton() && s.isSeen(*r->retryButton())) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "neither a result nor a retry: " << s.visibleTexts().join(" | ");
  });
  // The overlays end in the final layout whatever the reply held.
  checks.invariant("final layout", [](ScreenDriver& s, const std::shared_ptr<ui::ViewController>& screen) {
    auto r = std::dynamic_pointer_cast<ResultViewController>(screen);
    if (!r || r->lookResultBt()->alpha() != 1 || r->blackView()) return ::testing::AssertionSuccess();
    if (r->lookResultBt()->top() == ui::screenHeight() - ui::d(260)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "buttons left at " << r->lookResultBt()->top();
  });
  EXPECT_TRUE(checks.run());
}

TEST_F(ResultReplies, WaysOn) {
  // Review, then study again after coming back, then the rank board check.
  const int kinds = 3;
  for (int kind = 0; kind < kinds; ++kind) {
    SCOPED_TRACE(kind);
    ReplyChecks checks(screen, [kind](ScreenDriver& s) -> std::shared_ptr<ui::ViewController> {
      s.http().onPath("PUT", "/kemoraapi/v1/users/dmes/77/v2").json(finishReply({1, 0, 1}, ranks(4, 1), Value(), noLevelUp()));
      s.http().onPath("GET", "/kemoraapi/v1/users/dmes/77/segments").json(segmentsReply(3));
      Value session = sessionReply(78);
      session.set("code", 0);
      s.http().onPath("POST", "/kemoraapi/v1/users/dmes").json(session);
      // What the answering screen sends of the new session (an answer that
      // times out at once, the finish after it) is answered too.
      s.http().onMatch("PUT", "/users/dmes/78/").always().json(Value::Map{{"code", 0}});
      s.http().onPath("GET", "/kemoraapi/v1/users/ranks/board").always().json(Value::Map{{"code", 0}, {"board", Value::List{}}});
      Stack st = openResult(s);
      s.settle();
      if (kind == 0) s.tap(st.result->lookResultBt());
      if (kind == 1) s.tap(st.result->studyAgainBt());
      if (kind == 2) s.tap(st.result->rankButton());
      s.settle();
      return st.result;
    });
    hook(checks);
    if (kind == 0) {
      checks.only("GET", "/kemoraapi/v1/users/dmes/77/segments");
      checks.success("GET", "/kemoraapi/v1/users/dmes/77/segments",
                     [](ScreenDriver& s) { return bool(s.topAs<LookResultViewController>()); });
    } else if (kind == 1) {
      checks.only("POST", "/kemoraapi/v1/users/dmes");
      checks.success("POST", "/kemoraapi/v1/users/dmes", [](ScreenDriver& s) {
        return bool(s.topAs<ExerciseViewController>());
      }).needs({"segments"}).code();
    } else {
      checks.only("GET", "/kemoraapi/v1/users/ranks/board", 1);
      checks.success("GET", "/kemoraapi/v1/users/ranks/board",
                     [](ScreenDriver& s) { return bool(s.topAs<RankViewController>()); })
          .anyBody();
    }
    EXPECT_TRUE(checks.run());
  }
}

class HistoryReplies : public ResultReplies {};

TEST_F(HistoryReplies, PagesAndReview) {
  // Which step the scenario is at: each page's success is judged where it
  // should show (the footer's retry of a failed first page is no success of
  // the first reply).
  auto step = std::make_shared<int>(0);
  ReplyChecks checks(screen);
  checks.scenario([&checks, step](ScreenDriver& s) -> std::shared_ptr<ui::ViewController> {
    auto rec = [](long long id, long long unit, int achv) {
      return Value::Map{{"id", id}, {"unitid", unit}, {"createTime", "2015-06-01 15:30:00"}, {"achv", achv}};
    };
    // Always: after a failed first page the footer asks for it again.
    s.http().onPath("GET", "/kemoraapi/v1/users/dmes/history").always().json(Value::List{rec(9, 0, 1), rec(8, 12, 3)});
    s.http().onPath("GET", "/kemoraapi/v1/users/dmes/history/more").json(Value::List{rec(7, 5, 2)});
    s.http().onPath("GET", "/kemoraapi/v1/users/dmes/9/segments").json(segmentsReply(2));
    auto root = std::make_shared<ui::ViewController>();
    auto nav = s.showInNavigation(root);
    auto h = std::make_shared<HistoryViewController>();
    nav->pushViewController(h, false);
    s.settle();
    *step = 1;
    checks.checkpoint();
    h->table()->layoutIfNeeded();
    h->table()->setContentOffset(h->table()->maximumContentOffset());
    h->table()->layoutIfNeeded();
    s.tap(h->alertLab());
    s.settle();
    *step = 2;
    checks.checkpoint();
    h->table()->setContentOffset(QPointF(0, 0));
    h->table()->layoutIfNeeded();
    if (auto cell = h->table()->cellForRow(ui::IndexPath::forRow(0, 0)))
      s.tap(cell->contentView()->viewWithTag(HistoryViewController::kRowButton));
    s.settle();
    *step = 3;
    return h;
  });
  hook(checks);
  auto rows = [](ScreenDriver& s) -> long long {
    auto h = std::dynamic_pointer_cast<HistoryViewController>(s.topViewController());
    return h ? h->historyArray().size() : -1;
  };
  checks.success("GET", "/kemoraapi/v1/users/dmes/history", [step, rows](ScreenDriver& s) { return *step == 1 && rows(s) == 2; });
  checks.success("GET", "/kemoraapi/v1/users/dmes/history/more", [step, rows](ScreenDriver& s) { return *step == 2 && rows(s) == 3; });
  checks.success("GET", "/kemoraapi/v1/users/dmes/9/segments",
                 [](ScreenDriver& s) { return bool(s.topAs<LookResultViewController>()); });
  // The footer never stays in its loading state once the replies are in.
  checks.invariant("footer", [](ScreenDriver& s, const std::shared_ptr<ui::ViewController>& screen) {
    auto h = std::dynamic_pointer_cast<HistoryViewController>(screen);
    if (!h || h->alertLab()->text() != "正在加载中...") return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the footer is still loading";
  });
  EXPECT_TRUE(checks.run());
}

}  // namespace
