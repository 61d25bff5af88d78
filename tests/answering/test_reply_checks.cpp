// Every reply the answering road reads, mutated one at a time: the session
// record the study tab hands over, the answers, the two cards, and the
// segments the review is given. Nothing may crash, keep a spinner, show the
// next question or the result for a refused answer, or hold the student.
#include "AnsweringTest.h"
#include "ReplyChecks.h"

#include "platform/ui/AlertController.h"
#include "session/ServerClient.h"
#include "study/ExerciseViewController.h"
#include "study/LookResultViewController.h"
#include "study/ResultViewController.h"

using namespace answering_test;

namespace {

class AnsweringReplies : public AnsweringTest {
 protected:
  void hook(ReplyChecks& checks) {
    checks.prepare([](ScreenDriver&) { freshSession(); });
  }
  // The way off the answering screen, which has no back button: the choice
  // that leaves in any alert; otherwise the questions time out one by one.
  static ::testing::AssertionResult leaveAnswering(ScreenDriver& s, const std::shared_ptr<ui::ViewController>& screen) {
    for (int round = 0; round < 12 && s.topViewController() == screen; ++round) {
      if (auto alert = s.alert()) {
        const QStringList titles = alert->buttonTitles();
        s.chooseInAlert(titles.contains("退出练习") ? QString("退出练习") : titles.last());
      } else {
        s.advance(61);
        s.http().respondAll(FakeHttp::Reply::json(Value::Map{}));
      }
      s.settle();
    }
    if (s.topViewController() != screen) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the answering screen is still on top";
  }
};

// What the study tab does with its start request: the reply, parsed, goes to
// a new answering screen (a failed start pushes nothing).
void startLikeTheStudyTab(ScreenDriver& s, const std::shared_ptr<ui::NavigationController>& nav) {
  ServerClient::manager()->post(
      api("/users/dmes?unitid=101&signature=x"), Value(),
      [nav](const net::HttpResponse& r) {
        auto exercise = std::make_shared<ExerciseViewController>();
        exercise->setDict(Alert::getDict(r.bodyText()));
        exercise->setUnitid("101");
        nav->pushViewController(exercise, false);
      },
      [](const net::HttpError&, const net::HttpResponse&) {});
  s.runPending();
}

TEST_F(AnsweringReplies, AnsweringRoad) {
  ReplyChecks checks(screen(), [](ScreenDriver& s) -> std::shared_ptr<ui::ViewController> {
    s.http().onPath("POST", "/kemoraapi/v1/users/dmes").json(record(2, 60));
    s.http().onPath("PUT", "/kemoraapi/v1/users/dmes/77/segments/501")
        .json(Value::Map{{"nextSegment", segment(502, 77, 60, exercise(2000))}});
    s.http().onPath("PUT", "/kemoraapi/v1/users/dmes/77/segments/502").json(Value::Map{});
    s.http().onPath("POST", "/kemoraapi/v1/users/dmes/77/items/3")
        .json(Value::Map{{"delay", Value::Map{{"seconds", 30}}}, {"item", Value::Map{{"id", 3}, {"icount", 2}}}});
    s.http().onPath("POST", "/kemoraapi/v1/users/dmes/77/items/1")
        .json(Value::Map{{"autoAnswer", Value::Map{{"correctAnswer", 2002}}}, {"item", Value::Map{{"id", 1}, {"icount", 1}}}});
    // Any other address (a mutated id in it) is unknown to the service.
    s.http().onMatch("*", "/kemoraapi/").always().status(404, Value::Map{{"code", 404}, {"msg", "没有这次练习"}});
    auto nav = showStudyStack(s);
    startLikeTheStudyTab(s, nav);
    auto ex = s.topAs<ExerciseViewController>();
    if (!ex) return nullptr;
    s.advance(0.7);
    // Question 1: extend the time, then choose B and confirm.
    if (auto card = ex->daojuButton(1)) s.tap(card);
    s.advance(1.0);
    if (auto b = ex->letterButton(1)) s.tap(b);
    s.tap(ex->querenBt());
    s.advance(0.7);
    // Question 2: the automatic-correct card answers it.
    if (auto card = ex->daojuButton(0)) s.tap(card);
    s.advance(1.0);
    return ex;
  });
  hook(checks);
  checks.leaveBy(&AnsweringReplies::leaveAnswering);
  // An answer went through: the next question came, or the result screen.
  checks.success("PUT", "/kemoraapi/v1/users/dmes/77/segments/501", [](ScreenDriver& s) {
    auto nav = s.topNavigationController();
    if (!nav) return false;
    for (const auto& vc : nav->viewControllers())
      if (auto ex = std::dynamic_pointer_cast<ExerciseViewController>(vc))
        if (ex->questionNumber() > 1) return true;
    return s.topAs<ResultViewController>() != nullptr;
  }).code();
  checks.invariant("a question shows with its countdown, or something else does",
                   [](ScreenDriver& s, const std::shared_ptr<ui::ViewController>& screen) {
                     auto ex = std::dynamic_pointer_cast<ExerciseViewController>(screen);
                     if (!ex || s.topViewController() != ex || s.alert()) return ::testing::AssertionSuccess();
                     using State = ExerciseViewController::State;
                     const auto st = ex->state();
                     if (st == State::Submitting || st == State::Running || st == State::Selected ||
                         st == State::Answering || st == State::Loading)
                       return ::testing::AssertionSuccess();
                     return ::testing::AssertionFailure() << "the answering screen shows nothing to do";
                   });
  EXPECT_TRUE(checks.run());
}

TEST_F(AnsweringReplies, ReviewOfTheSegments) {
  ReplyChecks checks(screen(), [](ScreenDriver& s) -> std::shared_ptr<ui::ViewController> {
    Value::List reply;
    for (int q = 0; q < 2; ++q) {
      Value ex = exercise(100 * (q + 1));
      ex.set("answers", Value::List{Value::Map{{"id", 100 * (q + 1) + 1}, {"correctAnswer", 1}},
                                    Value::Map{{"id", 100 * (q + 1) + 2}, {"correctAnswer", 0}}});
      ex.set("analysis", "<p>解析</p>");
      reply.push_back(Value::Map{{"exercise", ex}, {"results", Value::Map{{"userAnswers", "102"}}}});
    }
    s.http().onPath("GET", "/kemoraapi/v1/users/dmes/77/segments").json(Value(reply));
    auto nav = showStudyStack(s);
    // What the result screen and the history do: a list goes to a new review.
    net::HttpManager manager;
    manager.setHeader("Authorization", "Token tok-study");
    manager.get(api("/users/dmes/77/segments"), [nav](const net::HttpResponse& r) {
      const Value list = Alert::getDict(r.bodyText());
      if (!list.isList()) return;
      auto review = std::make_shared<LookResultViewController>();
      review->setArray(list);
      nav->pushViewController(review, false);
    }, [](const net::HttpError&, const net::HttpResponse&) {});
    s.runPending();
    s.advance(2.0);
    return s.topAs<LookResultViewController>();
  });
  hook(checks);
  EXPECT_TRUE(checks.run());
}

}  // namespace
