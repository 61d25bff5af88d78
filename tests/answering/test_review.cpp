// The answer review: one page per question, built page under page; the
// letters, colours and marks of the right and the student's answers; the
// page counter; the first question shown with the loading indicator gone.
#include "AnsweringTest.h"

#include "platform/ui/WebEngineTest.h"
#include "session/ToolUtils.h"
#include "study/LookResultViewController.h"

using namespace answering_test;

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
    if (q == 2) {
      // The third page is made as the student comes near it.
      review->scrollView()->setContentOffset(QPointF(review->scrollView()->frame().width(), 0));
      screen().runPending();
    }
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

TEST_F(Review, EveryQuestionGetsItsPageAndFarPagesAreGivenUp) {
  Value::List reply;
  for (int q = 0; q < 18; ++q) reply.push_back(entry(100 * (q + 1), q % 4, QString::number(100 * (q + 1) + 1)));
  auto review = open(Value(reply));
  EXPECT_EQ(review->questionCount(), 18);
  EXPECT_EQ(review->titleLab()->text(), "1/18");
  EXPECT_EQ(review->livePageCount(), 12);
  const qreal w = review->scrollView()->frame().width();
  for (int q = 1; q < 18; ++q) {
    review->scrollView()->setContentOffset(QPointF(w * q, 0));
    screen().runPending();
    const auto& page = review->page(q);
    ASSERT_TRUE(page.explanation) << q;
    EXPECT_FALSE(page.webView->isHidden()) << q;
    EXPECT_EQ(page.webView->html(), ToolUtils::getHtmlString(QString("<p>第%1题</p>").arg(100 * (q + 1))));
    EXPECT_EQ(page.values[0]->text(), QString(QChar('A' + q % 4)));
    // Two questions' pages at most: the one shown and the next; the one
    // left behind is given up.
    EXPECT_LE(review->livePageCount(), 12) << q;
    EXPECT_FALSE(review->page(q - 1).webView) << q;
    if (q + 1 < 18) EXPECT_TRUE(review->page(q + 1).webView) << q;
  }
  // Paging back: the question before is made ahead, the one left given up.
  review->scrollView()->setContentOffset(QPointF(w * 16, 0));
  screen().runPending();
  EXPECT_FALSE(review->page(16).webView->isHidden());
  EXPECT_TRUE(review->page(15).explanation);
  EXPECT_FALSE(review->page(17).webView);
  EXPECT_LE(review->livePageCount(), 12);
  // Back to one given up: it is made again.
  review->scrollView()->setContentOffset(QPointF(0, 0));
  screen().runPending();
  EXPECT_TRUE(review->page(0).explanation);
  EXPECT_FALSE(review->page(0).webView->isHidden());
  EXPECT_LE(review->livePageCount(), 12);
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
