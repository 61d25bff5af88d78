// The answer review: one page per question, built page under page; the
// letters, colours and marks of the right and the student's answers; the
// page counter; the first question shown with the loading indicator gone;
// the questions around the one shown held whole, so that a swipe either way,
// or one given up halfway, never shows an empty page.
#include "AnsweringTest.h"
#include "ReviewReads.h"

#include "platform/ui/WebEngineTest.h"
#include "platform/ui/Window.h"
#include "session/ToolUtils.h"
#include "study/LookResultViewController.h"

#include <algorithm>
#include <vector>

using namespace answering_test;
using namespace review_reads;

namespace {

// One entry of the segments reply: the question of `base` (options
// base+1 .. base+4, the right one at `right`), the answer the student sent.
Value entry(qint64 base, int right, const Value& userAnswers) {
  Value q = exercise(base, QStringLiteral("<p>第%1题</p>").arg(base));
  Value::List answers;
  for (int i = 0; i < 4; ++i) answers.push_back(Value::Map{{"id", base + i + 1}, {"correctAnswer", i == right ? 1 : 0}});
  q.set("answers", Value(answers));
  q.set("analysis", QStringLiteral("<p>解析%1</p>").arg(base));
  return Value::Map{{"id", base}, {"exercise", q}, {"results", Value::Map{{"userAnswers", userAnswers}}}};
}

class Review : public AnsweringTest {
 protected:
  std::shared_ptr<ui::NavigationController> nav;
  std::shared_ptr<LookResultViewController> open(const Value& reply) {
    nav = screen().showInNavigation(std::make_shared<StudyRoot>());
    auto review = std::make_shared<LookResultViewController>();
    review->setArray(reply);
    nav->pushViewController(review, false);
    screen().runPending();
    return review;
  }
  // A right answer (B), a wrong one (C for A) and no answer (right D).
  static Value threeQuestions() {
    return Value::List{entry(100, 1, "102"), entry(200, 0, "203"), entry(300, 3, "")};
  }
  static Value questions(int count) {
    Value::List reply;
    for (int q = 0; q < count; ++q) reply.push_back(entry(100 * (q + 1), q % 4, QString::number(100 * (q + 1) + 1)));
    return Value(reply);
  }

  // A finger on the pager moves by each of `moves` (points, sideways) in
  // turn, rests, lifts, and the pager settles on its page. What shows is
  // checked after every move and every tick of the settling, and at no time
  // are more than three questions' pages held; the first fault is reported.
  ::testing::AssertionResult swipe(const std::shared_ptr<LookResultViewController>& review,
                                   const std::vector<qreal>& moves) {
    auto& touches = screen().window().touches();
    QPointF finger = review->scrollView()->presentedRectInRoot().center();
    ::testing::AssertionResult fault = ::testing::AssertionSuccess();
    auto check = [&](const char* when) {
      if (!fault) return;
      if (auto r = shownQuestionsLaidOut(*review); !r) fault = r << " " << when;
      else if (review->livePageCount() > 18)
        fault = ::testing::AssertionFailure() << review->livePageCount() << " pages held " << when;
    };
    touches.press(finger);
    for (qreal move : moves) {
      for (int i = 0; i < 10; ++i) {
        screen().clock().advance(0.02);
        finger.rx() += move / 10;
        touches.move(finger);
        check("while the finger moves");
      }
    }
    for (int i = 0; i < 10; ++i) {  // a finger that rests has no speed left when it lifts
      screen().clock().advance(0.05);
      touches.move(finger);
    }
    touches.release(finger);
    check("as the finger lifts");
    for (int i = 0; i < 60; ++i) {
      screen().clock().advance(1.0 / 60);
      check("while the pager settles");
    }
    screen().runPending();
    return fault;
  }
  // The question shown, the one before it and the one after it are whole.
  static void expectNeighboursLaidOut(const LookResultViewController& review, int shown) {
    const qreal w = review.scrollView()->frame().width();
    ASSERT_NEAR(review.scrollView()->contentOffset().x(), w * shown, 0.01);
    EXPECT_EQ(review.currentQuestion(), shown);
    for (int q = std::max(shown - 1, 0); q <= std::min(shown + 1, review.questionCount() - 1); ++q)
      EXPECT_TRUE(questionLaidOut(review, q)) << "shown " << shown;
  }
};

TEST_F(Review, LettersColoursAndMarksOfRightWrongAndUnanswered) {
  auto review = open(threeQuestions());
  EXPECT_EQ(review->rightAnswerArray(), QStringList({"B", "A", "D"}));
  EXPECT_EQ(review->myAnswerArray(), QStringList({"B", "C", "未做答"}));
  EXPECT_EQ(review->resultArray(), QStringList({"回答正确!", "回答错误", "回答错误"}));
  const QColor green(143, 214, 63), red(255, 1, 13);
  struct Expect {
    QString mine;
    QColor mineColour;
    QString result;
    qreal resultAlpha;
    QStringList marks;  // background of A to D
  };
  const Expect expects[3] = {
      {"B", green, "回答正确!", 1, {"bt_nomal", "lv", "bt_nomal", "bt_nomal"}},
      {"C", red, "回答错误", 1, {"lv", "bt_nomal", "hong", "bt_nomal"}},
      {"未做答", red, "回答错误", 0, {"bt_nomal", "bt_nomal", "bt_nomal", "lv"}},
  };
  for (int q = 0; q < 3; ++q) {
    const auto& page = review->page(q);
    ASSERT_TRUE(page.explanation) << q;
    EXPECT_EQ(page.captions[0]->text(), "正确答案:");
    EXPECT_EQ(page.values[0]->text(), review->rightAnswerArray()[q]);
    EXPECT_EQ(page.values[0]->textColor(), green);
    EXPECT_EQ(page.captions[1]->text(), "我的答案:");
    EXPECT_EQ(page.values[1]->text(), expects[q].mine) << q;
    EXPECT_EQ(page.values[1]->textColor(), expects[q].mineColour) << q;
    EXPECT_EQ(page.captions[2]->text(), expects[q].result) << q;
    EXPECT_EQ(page.captions[2]->alpha(), expects[q].resultAlpha) << q;
    EXPECT_EQ(page.values[2]->alpha(), 0);
    for (int i = 0; i < 4; ++i)
      EXPECT_EQ(page.letters[std::size_t(i)]->currentBackgroundImageName(), expects[q].marks[i]) << q << " " << i;
  }
}

TEST_F(Review, PagesOfAQuestionFollowEachOtherDown) {
  auto review = open(threeQuestions());
  const auto& page = review->page(0);
  ASSERT_TRUE(page.webView && page.explanation);
  EXPECT_TRUE(sameRect(page.webView->frame().adjusted(0, 0, 0, -page.webView->frame().height()),
                       QRectF(d(30), 5, page.webView->frame().width(), 0)));
  EXPECT_EQ(page.webView->html(), ToolUtils::getHtmlString("<p>第100题</p>"));
  qreal y = page.webView->frame().bottom();
  for (int i = 0; i < 4; ++i) {
    const auto& option = page.options[std::size_t(i)];
    EXPECT_NEAR(option->frame().y(), y, 0.01) << i;
    EXPECT_NEAR(option->frame().x(), d(30) + d(22) + d(66), 0.01);
    EXPECT_TRUE(sameRect(page.letters[std::size_t(i)]->frame(), QRectF(d(30) + d(22), y + d(12), d(66), d(66))));
    y = option->frame().bottom();
  }
  EXPECT_NEAR(page.captions[0]->frame().y(), y + d(30), 0.01);
  EXPECT_NEAR(page.explanation->frame().y(), y + d(30) + d(36) + d(30), 0.01);
  EXPECT_EQ(page.explanation->html(), ToolUtils::getHtmlString("<p>解析100</p>"));
  EXPECT_NEAR(page.scrollView->contentSize().height(), page.explanation->frame().bottom(), 0.01);
  // The option pages lose their own letter's prefix.
  EXPECT_EQ(page.options[2]->html(), ToolUtils::getHtmlString("c100"));
}

TEST_F(Review, TheFirstQuestionShowsWithTheLoadingGoneOneAndAHalfSecondsAfterItsExplanation) {
  auto review = open(threeQuestions());
  EXPECT_EQ(loadingOn(*review), "加载中...");
  const auto& page = review->page(0);
  ASSERT_TRUE(page.explanation);
  EXPECT_TRUE(page.webView->isHidden());
  screen().advance(1.4);
  EXPECT_TRUE(page.webView->isHidden());
  EXPECT_EQ(loadingOn(*review), "加载中...");
  screen().advance(0.11);
  for (const auto& v : page.scrollView->subviews()) EXPECT_FALSE(v->isHidden());
  EXPECT_EQ(loadingOn(*review), QString());
  // The second question, made beside it, shows as soon as it is complete.
  EXPECT_FALSE(review->page(1).webView->isHidden());
  screen().settle();
  EXPECT_FALSE(screen().snapshot("review-first-question").isEmpty());
}

TEST_F(Review, TheCounterFollowsThePager) {
  auto review = open(threeQuestions());
  EXPECT_EQ(review->titleLab()->text(), "1/3");
  screen().advance(1.6);
  const qreal w = review->scrollView()->frame().width();
  EXPECT_NEAR(review->scrollView()->contentSize().width(), 3 * w, 0.01);
  review->scrollView()->setContentOffset(QPointF(w, 0));
  EXPECT_EQ(review->titleLab()->text(), "2/3");
  review->scrollView()->setContentOffset(QPointF(2 * w, 0));
  EXPECT_EQ(review->titleLab()->text(), "3/3");
  ASSERT_TRUE(screen().drag(review->scrollView(), QPointF(w * 0.8, 0)));
  screen().settle();
  EXPECT_EQ(review->titleLab()->text(), "2/3");
}

TEST_F(Review, SwipingBackAndGivingUpASwipeHalfwayNeverShowAnEmptyPage) {
  auto review = open(questions(6));
  screen().advance(1.6);
  ASSERT_TRUE(questionLaidOut(*review, 0));
  const qreal w = review->scrollView()->frame().width();
  struct Step {
    const char* what;
    std::vector<qreal> moves;
    int shown;  // the question the pager rests on after it
  };
  const Step steps[] = {
      {"forwards", {-0.8 * w}, 1},
      {"forwards", {-0.8 * w}, 2},
      {"forwards", {-0.8 * w}, 3},
      {"back", {0.8 * w}, 2},
      {"forwards, given up past halfway", {-0.7 * w, 0.5 * w}, 2},
      {"back, given up past halfway", {0.7 * w, -0.5 * w}, 2},
      {"back", {0.8 * w}, 1},
      {"back", {0.8 * w}, 0},
      {"forwards, given up past halfway", {-0.7 * w, 0.5 * w}, 0},
      {"forwards", {-0.8 * w}, 1},
      {"back, given up past halfway", {0.7 * w, -0.5 * w}, 1},
  };
  auto heldPages = [&] {
    std::vector<const void*> held;  // the question pages, by address
    for (int q = 0; q < review->questionCount(); ++q) held.push_back(review->page(q).webView.get());
    return held;
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(std::string(step.what) + " to question " + std::to_string(step.shown));
    const auto before = heldPages();
    const int from = review->currentQuestion();
    EXPECT_TRUE(swipe(review, step.moves));
    expectNeighboursLaidOut(*review, step.shown);
    EXPECT_EQ(review->titleLab()->text(), QString("%1/6").arg(step.shown + 1));
    // A swipe given up gives up and makes no page again.
    if (step.shown == from) EXPECT_EQ(heldPages(), before);
  }
}

TEST_F(Review, ThreeQuestionsLoadTogetherAndStayLoaded) {
  auto review = open(threeQuestions());
  EXPECT_EQ(review->livePageCount(), 18);
  screen().advance(1.6);
  for (int q = 0; q < 3; ++q) EXPECT_TRUE(questionLaidOut(*review, q)) << q;
  const qreal w = review->scrollView()->frame().width();
  for (int q : {1, 2, 1, 0}) {
    review->scrollView()->setContentOffset(QPointF(w * q, 0));
    for (int p = 0; p < 3; ++p) EXPECT_TRUE(questionLaidOut(*review, p)) << "shown " << q << ", question " << p;
  }
}

TEST_F(Review, EveryQuestionGetsItsPageAndFarPagesAreGivenUp) {
  auto review = open(questions(18));
  EXPECT_EQ(review->questionCount(), 18);
  EXPECT_EQ(review->titleLab()->text(), "1/18");
  // Three questions' pages at a time: the first and the two after it.
  EXPECT_EQ(review->livePageCount(), 18);
  EXPECT_TRUE(review->page(2).webView);
  EXPECT_FALSE(review->page(3).webView);
  const qreal w = review->scrollView()->frame().width();
  for (int q = 1; q < 18; ++q) {
    review->scrollView()->setContentOffset(QPointF(w * q, 0));
    screen().runPending();
    const auto& page = review->page(q);
    ASSERT_TRUE(page.explanation) << q;
    EXPECT_FALSE(page.webView->isHidden()) << q;
    EXPECT_EQ(page.webView->html(), ToolUtils::getHtmlString(QString("<p>第%1题</p>").arg(100 * (q + 1))));
    EXPECT_EQ(page.values[0]->text(), QString(QChar('A' + q % 4)));
    // The one shown and one on either side are held whole; those further
    // away are given up, so that never more than three are held.
    EXPECT_EQ(review->livePageCount(), 18) << q;
    EXPECT_TRUE(questionLaidOut(*review, q - 1)) << q;
    if (q + 1 < 18) EXPECT_TRUE(questionLaidOut(*review, q + 1)) << q;
    for (int far = 0; far < 18; ++far)
      if (std::abs(far - q) > 2) EXPECT_FALSE(review->page(far).webView) << q << " " << far;
  }
  // Paging back: nothing is given up or made again.
  const std::shared_ptr<ui::WebView> last = review->page(17).webView;
  review->scrollView()->setContentOffset(QPointF(w * 16, 0));
  screen().runPending();
  for (int q : {15, 16, 17}) EXPECT_TRUE(questionLaidOut(*review, q)) << q;
  EXPECT_EQ(review->page(17).webView, last);
  EXPECT_EQ(review->livePageCount(), 18);
  // Back to one given up: it is made again, with its neighbour.
  review->scrollView()->setContentOffset(QPointF(0, 0));
  screen().runPending();
  for (int q : {0, 1, 2}) EXPECT_TRUE(questionLaidOut(*review, q)) << q;
  EXPECT_FALSE(review->page(17).webView);
  EXPECT_EQ(review->livePageCount(), 18);
}

TEST_F(Review, TheAutomaticCorrectCardsMinusOneIsTheRightLetterMarkedRight) {
  auto review = open(Value::List{entry(100, 2, "-1")});
  EXPECT_EQ(review->myAnswerArray(), QStringList({"C"}));
  EXPECT_EQ(review->resultArray(), QStringList({"回答正确!"}));
  const auto& page = review->page(0);
  EXPECT_EQ(page.letters[2]->currentBackgroundImageName(), "lv");
  EXPECT_EQ(page.values[1]->textColor(), QColor(143, 214, 63));
  EXPECT_EQ(page.captions[2]->alpha(), 1);
}

TEST_F(Review, OneLetterPerQuestionWhateverTheEntriesHold) {
  Value odd = entry(300, 1, "999");  // an answer that is none of the options
  Value noAnswers = entry(400, 0, "401");
  Value q = noAnswers["exercise"];
  q.remove("answers");
  noAnswers.set("exercise", q);
  Value number = entry(500, 3, "");
  number.set("results", Value::Map{{"userAnswers", 504}});  // a number instead of a text
  auto review = open(Value::List{entry(100, 0, "101"), Value("x"), odd, noAnswers, number});
  EXPECT_EQ(review->questionCount(), 5);
  for (const QStringList* list : {&review->rightAnswerArray(), &review->myAnswerArray(), &review->resultArray(),
                                  &review->jiexiArray()})
    EXPECT_EQ(list->size(), 5);
  EXPECT_EQ(review->rightAnswerArray(), QStringList({"A", "", "B", "", "D"}));
  EXPECT_EQ(review->myAnswerArray(), QStringList({"A", "未做答", "未做答", "未做答", "D"}));
  EXPECT_EQ(review->resultArray(), QStringList({"回答正确!", "回答错误", "回答错误", "回答错误", "回答正确!"}));
}

TEST_F(Review, NothingToLoadLeavesNoLoadingIndicator) {
  for (const Value& reply : {Value(Value::List{}), Value(Value::Map{{"code", 1}, {"msg", "x"}}), Value()}) {
    auto review = open(reply);
    EXPECT_EQ(loadingOn(*review), QString());
    EXPECT_EQ(review->titleLab()->text(), "0/0");
    screen().advance(3);
    ASSERT_TRUE(screen().tap(review->leftButton()));
    screen().settle();
    EXPECT_TRUE(screen().topAs<StudyRoot>());
  }
}

TEST_F(Review, BackReturnsToTheOpener) {
  auto review = open(threeQuestions());
  EXPECT_EQ(review->BaseViewController::titleLab()->text(), "查看解析");
  screen().advance(1.6);
  EXPECT_FALSE(nav->isInteractivePopGestureEnabled());
  ASSERT_TRUE(screen().tap(review->leftButton()));
  screen().settle();
  EXPECT_TRUE(screen().topAs<StudyRoot>());
}

}  // namespace
