// The road of one study session against the stand-in over loopback HTTP,
// with the program's own HTTP client, the whole application and the real web
// engine (Chromium, with Debian's MathJax): the demo student signs in, taps a
// unit whose first question holds a formula, lets the first question time
// out, spends the extend-time card on the second and answers it, spends the
// automatic-correct card on the third, answers whatever questions the session
// still holds, opens the reward chest and meets the level-up on the result
// screen and the guide of the rank board it opens, reviews the answers, studies the unit again and opens the exercise
// history from the me tab. Snapshots of the answering screen (the formula
// typeset), the chest, the level-up, the result and the review go to the
// screens folder.
#include "ShellRoad.h"
#include "platform/core/Scheduler.h"
#include "platform/core/Settings.h"
#include "platform/net/HttpClient.h"
#include "platform/services/IMClient.h"
#include "platform/services/ShareClient.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Image.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/WebView.h"
#include "profile/MyViewController.h"
#include "session/UserInfo.h"
#include "shell/AppDelegate.h"
#include "shell/KMTabBarController.h"
#include "study/ExerciseViewController.h"
#include "study/HistoryViewController.h"
#include "study/LookResultViewController.h"
#include "study/ResultViewController.h"
#include "study/StudyViewController.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QWidget>
#include <gtest/gtest.h>
#include <functional>

namespace {

using platform::Value;
using State = ExerciseViewController::State;

class AnsweringRoad : public ShellRoad {
 protected:
  void SetUp() override {
    // The real engine: question pages are laid out by Chromium.
    ui::WebView::setDefaultEngine(ui::WebView::Engine::Qt);
    ASSERT_TRUE(startStandin("e2e-road-key-0123456789abcdef0123"));
  }

  // Runs the loop (real sockets, real pages) until `done`. The test clock
  // follows the real one, in steps of 50 ms at most: the pages (MathJax
  // typesetting) take real time, and the screens wait for them on the clock.
  bool waitFor(const std::function<bool()>& done, const char* what, int ms = 60000) {
    QElapsedTimer guard;
    guard.start();
    qint64 last = 0;
    while (!done()) {
      if (guard.elapsed() > ms) {
        ADD_FAILURE() << "timed out waiting for " << what << "\n"
                      << serverLog.mid(std::max<qsizetype>(0, serverLog.size() - 30)).join('\n').toStdString()
                      << "\n" << screen.dump().left(6000).toStdString();
        return false;
      }
      QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
      const qint64 now = guard.elapsed();
      screen.advance(std::min<qint64>(now - last, 50) / 1000.0);
      last = now;
    }
    return true;
  }
  // Real time and the test clock together, for animations and pages.
  void pump(double seconds) {
    for (int k = 0; k < int(seconds / 0.05); ++k) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
      screen.advance(0.05);
    }
  }
  // Real time for the pages, the test clock standing still.
  void settlePages(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  // The result of a script in a page, waiting for the answer (the test clock stands still).
  Value evaluate(const std::shared_ptr<ui::WebView>& page, const QString& script) {
    Value out;
    bool done = false;
    if (!page) return out;
    page->evaluateJavaScript(script, [&](const Value& v) {
      out = v;
      done = true;
    });
    QElapsedTimer guard;
    guard.start();
    while (!done && guard.elapsed() < 5000) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return out;
  }
  std::shared_ptr<StudyViewController> study() const { return root<StudyViewController>(0); }
  // The question shows: its last option and its countdown are there.
  static bool questionShows(const std::shared_ptr<ExerciseViewController>& ex) {
    return ex && (ex->state() == State::Running || ex->state() == State::Selected) && ex->letterButton(3) &&
           !ex->letterButton(3)->isHidden();
  }
  // Taps a button of the result screen once its overlays (chest, level-up,
  // the guide's band on the right) have gone, tapping them away first.
  ::testing::AssertionResult tapPastOverlays(const std::shared_ptr<ui::Button>& button) {
    ::testing::AssertionResult last = ::testing::AssertionFailure();
    for (int i = 0; i < 12; ++i) {
      if (button->alpha() > 0.99 && (last = screen.tap(button))) return last;
      screen.tapAt(QPointF(340, 420));
      pump(2.0);
    }
    return last;
  }
};

TEST_F(AnsweringRoad, SignInAnswerEveryWayResultReviewStudyAgainAndHistory) {
  launch();

  // ---- Sign in as the demo student from the study tab's gate ----
  ASSERT_NO_FATAL_FAILURE(signInAsDemoFromPager());
  auto tab = study();
  // The zone splash of a student back on this device, then the books.
  auto splash = [&] { return tab->goButton() && screen.isSeen(*tab->goButton()); };
  ASSERT_TRUE(waitFor([&] { return splash() || tab->resultArray().size() > 0; }, "the zone splash or the books"));
  if (splash()) {
    screen.settle();
    ASSERT_TRUE(screen.tap(tab->goButton()));
  }
  ASSERT_TRUE(waitFor([&] { return tab->resultArray().size() > 0; }, "the book list"));
  screen.settle();
  // Whatever guide came with the sign-in goes with a tap on the dark area.
  for (int i = 0; i < 4 && tabs->blackBgView(); ++i) {
    screen.tapAt(QPointF(5, 5));
    screen.settle();
  }
  if (!tab->isOpen()) ASSERT_TRUE(screen.tap(screen.viewWithText("七年级数学（上册）")));
  ASSERT_TRUE(waitFor([&] { return tab->isOpen(); }, "the first book open"));
  screen.settle();

  // ---- Tap the second unit of the first book: its first question holds a formula ----
  std::shared_ptr<ui::View> unitRow = screen.viewWithText("第二章 整式的加减");
  ASSERT_TRUE(unitRow) << screen.visibleTexts().join(" | ").toStdString();
  // The row under the unit's name takes the tap.
  ASSERT_TRUE(screen.tapAt(unitRow->superview()->convertPointToView(unitRow->frame().center(), nullptr)));
  ASSERT_TRUE(waitFor([&] { return screen.topAs<ExerciseViewController>() != nullptr; }, "the answering screen"));
  auto ex = screen.topAs<ExerciseViewController>();
  const QString firstSession = ex->dmeid();
  // However many questions the unit's session holds: the road needs three.
  const int count = ex->ecount().toInt();
  ASSERT_GE(count, 3) << ex->ecount().toStdString();
  auto progress = [count](int n) { return QString("%1/%2").arg(n).arg(count); };
  ASSERT_TRUE(waitFor([&] { return questionShows(ex); }, "the first question"));
  EXPECT_EQ(ex->titleLab()->text(), progress(1));
  // Every formula is typeset by MathJax, and each page was measured after it.
  ASSERT_TRUE(ex->webView()->html().contains("MathJax.js"));
  for (int i = -1; i < 4; ++i) {
    auto page = i < 0 ? ex->webView() : ex->optionWebView(i);
    ASSERT_TRUE(page) << i;
    if (page->html().contains("MathJax.js"))
      EXPECT_GT(evaluate(page, "document.querySelectorAll('.MathJax_CHTML').length").integerValue(), 0)
          << "MathJax typeset nothing on page " << i;
    EXPECT_NEAR(page->frame().height(), evaluate(page, "document.body.scrollHeight").doubleValue(), 1.0) << i;
  }
  settlePages(300);
  EXPECT_FALSE(screen.snapshot("e2e-answering-tex-question").isEmpty());
  // Each page shows in the window (the tap area laid over an option hides none).
  for (int i = -1; i < 4; ++i) {
    auto page = i < 0 ? ex->webView() : ex->optionWebView(i);
    ASSERT_TRUE(page->nativeWidget()) << i;
    EXPECT_TRUE(page->nativeWidget()->isVisible()) << i;
    const QString shown = evaluate(page, "document.body.innerText").text();
    EXPECT_FALSE(shown.trimmed().isEmpty()) << i;
    EXPECT_FALSE(shown.contains('$') || shown.contains("\\frac")) << "raw TeX on page " << i << ": " << shown.toStdString();
  }

  // ---- Question 1: the time runs out ----
  screen.advance(1.0);
  EXPECT_EQ(ex->timerLab()->text(), ExerciseViewController::timeText(ex->limitSecs()));
  EXPECT_LT(ex->limitSecs(), 60);
  screen.advance(double(ex->limitSecs()));
  ASSERT_TRUE(waitFor([&] { return ex->questionNumber() == 2 && questionShows(ex); }, "the second question"));
  EXPECT_EQ(ex->titleLab()->text(), progress(2));

  // ---- Question 2: the extend-time card, then an answer ----
  const int extendBefore = ex->numLabel(1)->text().toInt();
  ASSERT_GT(extendBefore, 0);
  screen.advance(2.0);
  const qint64 left = ex->limitSecs();
  ASSERT_TRUE(screen.tap(ex->daojuButton(1)));
  ASSERT_TRUE(waitFor([&] { return ex->limitSecs() > left + 20 && ex->timer() && ex->timer()->interval() == 1.0; },
                      "the extra time"));
  EXPECT_EQ(ex->numLabel(1)->text().toInt(), extendBefore - 1);
  ASSERT_TRUE(screen.tap(ex->tapArea(1)));
  ASSERT_TRUE(screen.tap(ex->querenBt()));
  ASSERT_TRUE(waitFor([&] { return ex->questionNumber() == 3 && questionShows(ex); }, "the third question"));

  // ---- Question 3: the automatic-correct card answers it; then the rest ----
  const int autoBefore = ex->numLabel(0)->text().toInt();
  ASSERT_GT(autoBefore, 0);
  ASSERT_TRUE(screen.tap(ex->daojuButton(0)));
  for (int n = 4; n <= count; ++n) {
    ASSERT_TRUE(waitFor([&] { return ex->questionNumber() == n && questionShows(ex); }, "a later question"));
    if (n == 4) EXPECT_EQ(ex->numLabel(0)->text().toInt(), autoBefore - 1);
    ASSERT_TRUE(screen.tap(ex->tapArea(0)));
    ASSERT_TRUE(screen.tap(ex->querenBt()));
  }
  ASSERT_TRUE(waitFor([&] { return screen.topAs<ResultViewController>() != nullptr; }, "the result screen"));
  EXPECT_EQ(ex->numLabel(0)->text().toInt(), autoBefore - 1);
  auto result = screen.topAs<ResultViewController>();
  EXPECT_EQ(result->dmeid(), firstSession);
  EXPECT_EQ(result->unitid(), "102");

  // ---- The result: a chest for the right answer, then the level-up ----
  ASSERT_TRUE(waitFor([&] { return int(result->rowButtons().size()) == count; }, "the finished session"));
  const Value& finish = result->dict();
  // The card's right answer earns a chest, and its points take the demo
  // student, a few short of the next level, over it.
  ASSERT_TRUE(finish["chests"].isMap()) << finish.toJson().toStdString();
  ASSERT_GT(finish["bonus"]["level"].integerValue(), finish["bonus"]["lastLevel"].integerValue())
      << finish.toJson().toStdString();
  ASSERT_TRUE(waitFor([&] { return result->chestImage() && result->blackView() && screen.isSeen(*result->chestImage()); },
                      "the chest"));
  pump(1.0);  // dropped, and shaking
  EXPECT_FALSE(screen.snapshot("e2e-answering-chest").isEmpty());
  ASSERT_TRUE(screen.tap(result->chestImage()));
  ASSERT_TRUE(waitFor([&] { return result->prizeImage() && result->amountLabel() && !result->amountLabel()->text().isEmpty(); },
                      "what the chest held"));
  pump(1.5);  // the caption slides in, then the overlay answers a tap
  EXPECT_TRUE(screen.isSeen(*result->prizeImage()));
  ASSERT_TRUE(screen.tap(result->blackView()));
  ASSERT_TRUE(waitFor([&] { return result->shengjiImage() && screen.isSeen(*result->shengjiImage()); }, "the level-up"));
  ASSERT_TRUE(waitFor([&] { return result->newRank() != nullptr; }, "the new level on the panel"));
  pump(0.5);
  EXPECT_EQ(result->newRank()->text().toLongLong(), finish["bonus"]["level"].integerValue());
  EXPECT_FALSE(screen.snapshot("e2e-answering-level-up").isEmpty());
  ASSERT_TRUE(screen.tap(result->blackView()));
  pump(0.5);
  EXPECT_FALSE(result->shengjiImage());
  // The demo's first session takes it to level 10, which opens the rank
  // board: its guide stays over the result; its band beside the hint closes it.
  EXPECT_EQ(finish["bonus"]["features"].at(0)["fname"].text(), "排行榜") << finish.toJson().toStdString();
  ASSERT_TRUE(result->whiteView()) << "the guide of the opened feature";
  EXPECT_FALSE(screen.snapshot("e2e-answering-feature-guide").isEmpty());
  ASSERT_TRUE(screen.tapAt(QPointF(340, 420)));
  pump(0.5);
  EXPECT_FALSE(result->whiteView());
  EXPECT_FALSE(screen.snapshot("e2e-answering-result").isEmpty());

  // ---- Review: the three answers as given ----
  ASSERT_TRUE(tapPastOverlays(result->lookResultBt()));
  ASSERT_TRUE(waitFor([&] { return screen.topAs<LookResultViewController>() != nullptr; }, "the review"));
  auto review = screen.topAs<LookResultViewController>();
  ASSERT_EQ(review->questionCount(), count);
  EXPECT_EQ(review->myAnswerArray()[0], "未做答");
  EXPECT_EQ(review->resultArray()[0], "回答错误");
  EXPECT_EQ(review->myAnswerArray()[2], review->rightAnswerArray()[2]);
  EXPECT_EQ(review->resultArray()[2], "回答正确!");
  ASSERT_TRUE(waitFor([&] { return review->page(0).explanation && !review->page(0).webView->isHidden(); },
                      "the first question of the review"));
  screen.settle();  // the loading indicator fades
  settlePages(300);
  EXPECT_FALSE(screen.snapshot("e2e-answering-review").isEmpty());
  EXPECT_TRUE(review->page(0).letters[std::size_t(review->rightAnswerArray()[0].at(0).unicode() - 'A')]
                  ->currentBackgroundImageName() == "lv");
  ASSERT_TRUE(screen.tap(review->leftButton()));
  ASSERT_TRUE(waitFor([&] { return screen.topViewController() == result; }, "back to the result"));
  screen.settle();

  // ---- Study again: the answering screen comes back at 1/N with a new session ----
  ASSERT_TRUE(tapPastOverlays(result->studyAgainBt()));
  ASSERT_TRUE(waitFor([&] { return screen.topViewController() == ex && ex->dmeid() != firstSession; }, "study again"));
  ASSERT_TRUE(waitFor([&] { return questionShows(ex); }, "the first question again"));
  EXPECT_EQ(ex->titleLab()->text(), progress(1));
  // A fresh card row, from the new session's own list.
  for (const Value& card : ex->dict()["items"].list()) {
    if (card["id"].integerValue() == 1) EXPECT_EQ(ex->numLabel(0)->text(), card["icount"].text());
    if (card["id"].integerValue() == 3) EXPECT_EQ(ex->numLabel(1)->text(), card["icount"].text());
  }

  // An answer to each question later the second result; back goes to the study tab.
  for (int n = 1; n <= count; ++n) {
    ASSERT_TRUE(waitFor([&] { return questionShows(ex) && ex->questionNumber() == n; }, "a question"));
    ASSERT_TRUE(screen.tap(ex->tapArea(0)));
    ASSERT_TRUE(screen.tap(ex->querenBt()));
  }
  ASSERT_TRUE(waitFor([&] { return screen.topAs<ResultViewController>() != nullptr; }, "the second result"));
  auto second = screen.topAs<ResultViewController>();
  ASSERT_TRUE(waitFor([&] { return int(second->rowButtons().size()) == count; }, "the second finish"));
  ASSERT_TRUE(tapPastOverlays(second->leftButton()));
  ASSERT_TRUE(waitFor([&] { return screen.topViewController() == tab; }, "the study tab"));
  EXPECT_EQ(stack(0)->viewControllers().size(), 1u);

  // ---- The exercise history, from the me tab's "做题历史", lists both sessions first ----
  ASSERT_TRUE(screen.tap(tabs->barButton(4)));
  screen.settle();
  ASSERT_TRUE(root<MyViewController>(4));
  auto historyRow = screen.viewWithText("做题历史");
  ASSERT_TRUE(historyRow) << screen.visibleTexts().join(" | ").toStdString();
  ASSERT_TRUE(screen.tapAt(historyRow->superview()->convertPointToView(historyRow->frame().center(), nullptr)));
  ASSERT_TRUE(waitFor([&] { return top<HistoryViewController>(4) != nullptr; }, "the history screen"));
  auto history = top<HistoryViewController>(4);
  ASSERT_TRUE(waitFor([&] { return history->table() && history->table()->numberOfSections() > 0 && history->table()->numberOfRows(0) >= 2; },
                      "the history"));
  screen.settle();
  EXPECT_FALSE(screen.snapshot("e2e-answering-history").isEmpty());
  EXPECT_TRUE(ui::Image::missingNames().isEmpty()) << ui::Image::missingNames().join(", ").toStdString();
}

}  // namespace
