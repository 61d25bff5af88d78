// The answering screen: pages placed one under another, the countdown, the
// choice and its confirmation, the two cards, the answers and what follows
// them (the next question, the result screen, a message and a way back, a
// resend after a failure).
#include "AnsweringTest.h"

#include "platform/ui/AlertController.h"
#include "platform/ui/Animation.h"
#include "platform/ui/WebEngineTest.h"
#include "session/ToolUtils.h"
#include "study/ExerciseViewController.h"
#include "study/ResultViewController.h"
#include "platform/ui/Window.h"

using namespace answering_test;
using State = ExerciseViewController::State;

namespace {

// Fixture for the answering screen. Each test pushes an ExerciseViewController over the study
// stack from showStudyStack and drives it through the shared driver's clock and FakeHttp. The
// helpers find the last answer sent, tell whether one is still open, and reply to an answer PUT or
// a card POST.
class Exercise : public AnsweringTest {
 protected:
  // The stack of the latest start call; tests that push over the exercise or pop back to it reach
  // it here, and each start replaces it.
  std::shared_ptr<ui::NavigationController> nav;

  // By default this is session 77 with three questions, 60 seconds and the card list from items(),
  // in unit 101. The record and unit are set before the push so the screen has them when it
  // appears.
  std::shared_ptr<ExerciseViewController> start(const Value& rec = record(), const QString& unit = "101") {
    nav = showStudyStack(screen());
    auto exercise = std::make_shared<ExerciseViewController>();
    exercise->setDict(rec);
    exercise->setUnitid(unit);
    nav->pushViewController(exercise, false);
    // Lets the five page loads answer so the pages are placed and the countdown runs before the
    // test looks; tests of the loading phase push by hand and skip this.
    screen().runPending();
    return exercise;
  }
  // The question shows 0.6 s after its last page was placed.
  void reveal() { screen().advance(0.61); }

  // Matches by method and URL part, so card POSTs to /users/dmes/77/items/... are never taken for
  // an answer.
  const FakeHttp::Request* lastAnswer() { return screen().http().findLast("PUT", "/users/dmes/"); }
  // True while any PUT has no reply yet; in these tests every PUT is an answer.
  bool answerPending() {
    for (int i : screen().http().pending())
      if (screen().http().at(i).method == "PUT") return true;
    return false;
  }
  // An ASSERT in a void helper only leaves the helper: the failure is recorded, but the calling
  // test goes on.
  void answerWith(const Value& reply) { ASSERT_TRUE(screen().http().respond("PUT", "/segments/", FakeHttp::Reply::json(reply))); }
  void cardWith(const Value& reply) { ASSERT_TRUE(screen().http().respond("POST", "/items/", FakeHttp::Reply::json(reply))); }
};

// With the default record the title reads 1/3, the question number over ecount, and the countdown
// stays empty until its first tick.
TEST_F(Exercise, PagesLoadOneUnderAnotherAndShowTogetherAfterTheLastOne) {
  auto ex = start();
  EXPECT_EQ(ex->titleLab()->text(), "1/3");
  EXPECT_TRUE(ex->timerLab()->text().isEmpty());
  ASSERT_TRUE(ex->webView());
  EXPECT_EQ(ex->webView()->html(), ToolUtils::getHtmlString("<p>题目</p>"));
  // Question page, then A to D, each under the measured height of the one above.
  qreal y = ex->webView()->frame().bottom();
  EXPECT_NEAR(ex->webView()->frame().y(), 5, 0.01);
  for (int i = 0; i < 4; ++i) {
    auto page = ex->optionWebView(i);
    ASSERT_TRUE(page) << i;
    EXPECT_NEAR(page->frame().y(), y, 0.01) << i;
    // Option pages start 40 from the left, which leaves room for the letter button at x 8, and
    // take the rest of the scroll view's width.
    EXPECT_NEAR(page->frame().x(), 40, 0.01);
    EXPECT_NEAR(page->frame().width(), ex->scrollView()->frame().width() - 40, 0.01);
    const qreal measured = ui::WebEngineTest::measureHeight(page->html(), page->frame().width());
    EXPECT_NEAR(page->frame().height(), measured, 0.01) << i;
    EXPECT_TRUE(sameRect(ex->letterButton(i)->frame(), QRectF(8, y + 3, d(66), d(66))));
    EXPECT_EQ(ex->letterButton(i)->title(), QString(QChar('A' + i)));
    EXPECT_TRUE(sameRect(ex->tapArea(i)->frame(), page->frame()));
    y = page->frame().bottom();
  }
  // The content height ends exactly at option D's bottom, so the scroll reaches the last page and
  // no further.
  EXPECT_NEAR(ex->scrollView()->contentSize().height(), y, 0.01);
  EXPECT_EQ(ex->state(), State::Running);
  // All hidden until 0.6 s later, then all at once.
  for (const auto& v : ex->scrollView()->subviews()) EXPECT_TRUE(v->isHidden());
  // 0.5 s is still short of the 0.6 s reveal; the next 0.11 s takes it past.
  screen().advance(0.5);
  EXPECT_TRUE(ex->letterButton(0)->isHidden());
  screen().advance(0.11);
  for (const auto& v : ex->scrollView()->subviews()) EXPECT_FALSE(v->isHidden());
  EXPECT_FALSE(screen().snapshot("answering-question").isEmpty());
}

// Pushed without runPending, so every page is still loading when the test looks.
TEST_F(Exercise, TheFivePagesLoadAtOnceAndArePlacedWhenTheLastIsMeasured) {
  nav = showStudyStack(screen());
  auto ex = std::make_shared<ExerciseViewController>();
  ex->setDict(record());
  nav->pushViewController(ex, false);
  // Before any page has answered, all five are loading.
  ASSERT_TRUE(ex->webView());
  EXPECT_TRUE(ex->webView()->isLoading());
  for (int i = 0; i < 4; ++i) {
    ASSERT_TRUE(ex->optionWebView(i)) << i;
    EXPECT_TRUE(ex->optionWebView(i)->isLoading()) << i;
    // The tap areas do not exist until the pages are placed.
    EXPECT_FALSE(ex->tapArea(i)) << i;
  }
  // Option D answers first, the question last (here each fails, so keeps
  // its first size): nothing is placed until all five have answered, then
  // each one goes under the one above it.
  for (int i : {3, 1, 0, 2}) ex->webViewDidFailLoad(*ex->optionWebView(i), "网页加载失败");
  // Four of the five pages have answered; the question page is still out, so nothing is placed.
  EXPECT_EQ(ex->state(), State::Loading);
  EXPECT_FALSE(ex->tapArea(0));
  ex->webViewDidFailLoad(*ex->webView(), "网页加载失败");
  EXPECT_EQ(ex->state(), State::Running);
  const qreal h = d(66);
  const qreal width = ex->scrollView()->frame().width();
  // Worked layout with every page at height h: question at y 5, option i at 5 + h(i + 1), so A at
  // 5 + h and D at 5 + 4h, and the content ends at 5 + 5h.
  EXPECT_TRUE(sameRect(ex->webView()->frame(), QRectF(0, 5, width, h)));
  for (int i = 0; i < 4; ++i) {
    const qreal y = 5 + h * (i + 1);
    EXPECT_TRUE(sameRect(ex->optionWebView(i)->frame(), QRectF(40, y, width - 40, h))) << i;
    EXPECT_TRUE(sameRect(ex->letterButton(i)->frame(), QRectF(8, y + 3, h, h))) << i;
    EXPECT_TRUE(sameRect(ex->tapArea(i)->frame(), ex->optionWebView(i)->frame())) << i;
  }
  EXPECT_NEAR(ex->scrollView()->contentSize().height(), 5 + 5 * h, 0.01);
  // The loads' own answers come later and change nothing.
  screen().runPending();
  EXPECT_TRUE(sameRect(ex->webView()->frame(), QRectF(0, 5, width, h)));
  for (const auto& v : ex->scrollView()->subviews()) EXPECT_TRUE(v->isHidden());
  reveal();
  for (const auto& v : ex->scrollView()->subviews()) EXPECT_FALSE(v->isHidden());
}

// A 60 s limit reads 0:59 after one second and 0:01 after 59. No answer goes out before the 60th
// second.
TEST_F(Exercise, SixtySecondsShowNoughtFiftyNineAndTimeOutWithoutAnAnswer) {
  auto ex = start(record(3, 60));
  screen().advance(1.0);
  EXPECT_EQ(ex->timerLab()->text(), "0:59");
  screen().advance(58.0);
  EXPECT_EQ(ex->timerLab()->text(), "0:01");
  EXPECT_EQ(screen().http().count("PUT", "/segments/"), 0);
  screen().advance(1.0);
  EXPECT_EQ(hintOn(*ex), "超时！未作答。");
  auto put = lastAnswer();
  ASSERT_TRUE(put);
  EXPECT_EQ(put->url, api("/users/dmes/77/segments/501"));
  // Nothing was chosen, so the body has no userAnswers key. Every value is sent as a string.
  EXPECT_EQ(put->jsonBody, Value(Value::Map{{"finish", "1"}, {"learningTime", "60.1"}, {"reqNextSegment", "1"}}));
  EXPECT_EQ(put->header("Authorization"), "Token tok-study");
  // The question went at once; the countdown is empty and stopped.
  EXPECT_TRUE(ex->scrollView()->subviews().empty());
  EXPECT_FALSE(ex->webView());
  EXPECT_TRUE(ex->timerLab()->text().isEmpty());
  // The loading indicator shows its submit text while the PUT has no reply.
  EXPECT_EQ(loadingOn(*ex), "提交答案中");
  // The hint reads above the loading indicator that came after it.
  screen().advance(0.5);
  auto hint = std::dynamic_pointer_cast<ui::HUD>(ex->view()->viewWithTag(Alert::kHintTag));
  ASSERT_TRUE(hint);
  // The hint's details label must show more than 30 readable light pixels, so a hint drawn under
  // the loading indicator fails this.
  EXPECT_GT(readableLightPixels(screen(), *hint->detailsLabel()), 30);
  screen().snapshot("answering-time-out");
  screen().advance(4.5);
  // Five seconds later there is still one PUT: a time-out does not resend while its answer has no
  // reply.
  EXPECT_EQ(screen().http().count("PUT", "/segments/"), 1);
}

// Minutes are not padded and seconds always have two digits, so 65 gives 1:05 and 600 gives 10:00.
// Negative counts show as 0:00.
TEST_F(Exercise, CountdownTexts) {
  const std::pair<qint64, const char*> cases[] = {{65, "1:05"}, {9, "0:09"}, {0, "0:00"}, {60, "1:00"},
                                                   {59, "0:59"}, {600, "10:00"}, {-3, "0:00"}};
  for (const auto& [seconds, text] : cases) EXPECT_EQ(ExerciseViewController::timeText(seconds), text) << seconds;
  // 66 s gives 65 left after one second (1:05) and 9 left after 56 more (0:09).
  auto ex = start(record(3, 66));
  screen().advance(1.0);
  EXPECT_EQ(ex->timerLab()->text(), "1:05");
  screen().advance(56.0);
  EXPECT_EQ(ex->timerLab()->text(), "0:09");
}

// Limits of 0 and -5 both time out as soon as the question starts, with no answer chosen, and
// limitSecs reads 0 for both.
TEST_F(Exercise, NoTimeAtAllTimesOutAtOnceAndTheCountdownNeverGoesBelowNought) {
  for (int limit : {0, -5}) {
    auto ex = start(record(3, limit));
    EXPECT_EQ(hintOn(*ex), "超时！未作答。") << limit;
    auto put = lastAnswer();
    ASSERT_TRUE(put);
    EXPECT_FALSE(put->jsonBody.contains("userAnswers"));
    EXPECT_EQ(ex->limitSecs(), 0);
    // restart gives a new driver, store and data folder; freshSession then sets the token again,
    // which the answer's Authorization header carries.
    screen().restart();
    freshSession();
  }
}

// Before any choice OK shows ok_gray and refuses taps. A choice turns it to ok_nomal, and a second
// choice takes bt_clicked off A, so only one option is chosen at a time.
TEST_F(Exercise, ChoosingAThenCConfirmsC) {
  auto ex = start();
  reveal();
  // OK cannot be tapped before a choice.
  EXPECT_FALSE(screen().tap(ex->querenBt()));
  EXPECT_EQ(ex->querenBt()->currentImageName(), "ok_gray");
  ASSERT_TRUE(screen().tap(ex->letterButton(0)));
  EXPECT_EQ(ex->letterButton(0)->currentBackgroundImageName(), "bt_clicked");
  EXPECT_EQ(ex->querenBt()->currentImageName(), "ok_nomal");
  ASSERT_TRUE(screen().tap(ex->letterButton(2)));
  EXPECT_EQ(ex->letterButton(0)->currentBackgroundImageName(), "bt_nomal");
  EXPECT_EQ(ex->letterButton(2)->currentBackgroundImageName(), "bt_clicked");
  // Option ids run base + i + 1, so C (i = 2) of question 1000 is 1003.
  EXPECT_EQ(ex->selectAnswerId(), "1003");
  ASSERT_TRUE(screen().tap(ex->querenBt()));
  auto put = lastAnswer();
  ASSERT_TRUE(put);
  EXPECT_EQ(put->jsonBody, Value(Value::Map{{"finish", "1"}, {"userAnswers", "1003"}, {"learningTime", "60.1"},
                                            {"reqNextSegment", "1"}}));
  // The countdown stopped with the confirmation.
  EXPECT_FALSE(ex->timer());
}

// Tap area 1 lies over option B's page and chooses B, id 1002.
TEST_F(Exercise, ATapOnAnOptionsTextChoosesIt) {
  auto ex = start();
  reveal();
  ASSERT_TRUE(screen().tap(ex->tapArea(1)));
  EXPECT_EQ(ex->letterButton(1)->currentBackgroundImageName(), "bt_clicked");
  EXPECT_EQ(ex->selectAnswerId(), "1002");
}

// Before the 0.6 s reveal the tap areas are hidden, so the tap does not land and nothing is
// chosen.
TEST_F(Exercise, NothingCanBeChosenBeforeTheQuestionShows) {
  auto ex = start();
  EXPECT_FALSE(screen().tap(ex->tapArea(0)));
  EXPECT_TRUE(ex->selectAnswerId().isEmpty());
}

// Only "X. " at the very first character is removed, and only when X is the letter for that index.
// Only the first copy goes: "C. 3 C. 4" at index 2 gives "3 C. 4". "D.5" has no space, and " A. 1"
// starts with a space, so both stay whole.
TEST_F(Exercise, AnOptionLosesOnlyItsOwnLettersPrefix) {
  const std::tuple<QString, int, QString> cases[] = {
      {"B. 12", 1, "12"},          {"B. 12", 0, "B. 12"},          {"A. x B. y", 1, "A. x B. y"},
      {"C. 3 C. 4", 2, "3 C. 4"},  {"D.5", 3, "D.5"},              {" A. 1", 0, " A. 1"},
  };
  for (const auto& [content, index, shown] : cases)
    EXPECT_EQ(ExerciseViewController::withoutLetterPrefix(content, index), shown) << content.toStdString();
  // The record is rebuilt level by level: the question with new options goes back into the
  // segment, and the segment goes back into a new segments list.
  Value rec = record();
  Value seg = rec["segments"].at(0);
  Value q = seg["exercise"];
  q.set("options", Value::List{option(1, "A. 1 B. 2"), option(2, "B. 12"), option(3, "C. B. x"), option(4, "D. 4")});
  seg.set("exercise", q);
  rec.set("segments", Value::List{seg});
  auto ex = start(rec);
  // "A. 1 B. 2" loses only its leading "A. "; "C. B. x" loses "C. " and keeps "B. x".
  EXPECT_EQ(ex->optionWebView(0)->html(), ToolUtils::getHtmlString("1 B. 2"));
  EXPECT_EQ(ex->optionWebView(1)->html(), ToolUtils::getHtmlString("12"));
  EXPECT_EQ(ex->optionWebView(2)->html(), ToolUtils::getHtmlString("B. x"));
}

// 0.61 s of reveal plus 19.39 s makes 20 s, leaving 40 on the countdown when the extend-time card
// is spent.
TEST_F(Exercise, ExtendTimeCardAtFortySeconds) {
  auto ex = start(record(3, 60));
  reveal();
  screen().advance(20.0 - 0.61);
  ASSERT_EQ(ex->timerLab()->text(), "0:40");
  ASSERT_TRUE(screen().tap(ex->daojuButton(1)));
  auto post = screen().http().findLast("POST", "/items/");
  ASSERT_TRUE(post);
  // Card button 1 is the extend-time card, card id 3, spent against the current segment, 501.
  EXPECT_EQ(post->url, api("/users/dmes/77/items/3"));
  EXPECT_EQ(post->jsonBody, Value(Value::Map{{"objid", "501"}}));
  // The countdown keeps running until the reply.
  screen().advance(1.0);
  EXPECT_EQ(ex->timerLab()->text(), "0:39");
  // The reply grants 30 seconds, and its item count, 2, replaces the count shown on the card.
  cardWith(Value::Map{{"delay", Value::Map{{"seconds", 30}}}, {"item", Value::Map{{"id", 3}, {"icount", 2}}}});
  EXPECT_EQ(ex->numLabel(1)->text(), "2");
  // The display grows and runs up past a full minute, then shrinks back.
  QStringList shown;
  // Sampling every 10 ms for 0.4 s catches the count-up on its way from 0:39 past 0:59, 1:00 and
  // 1:01. It ends at 1:08 or 1:09, with the label's transform reset.
  for (int i = 0; i < 40; ++i) {
    screen().advance(0.01);
    shown << ex->timerLab()->text();
  }
  EXPECT_TRUE(shown.contains("0:59") && shown.contains("1:00") && shown.contains("1:01")) << shown.join(' ').toStdString();
  EXPECT_TRUE(shown.last() == "1:08" || shown.last() == "1:09") << shown.last().toStdString();
  EXPECT_EQ(ex->timerLab()->transform(), QTransform());
  // Worked value: 39 left when the reply came, plus the 30 granted, less one tick of the countdown
  // during the 0.4 s of sampling, gives 68.
  EXPECT_EQ(ex->limitSecs(), 39 + 30 - 1);
  screen().advance(1.0);
  // One more second takes 68 to 67, shown as 1:07.
  EXPECT_EQ(ex->timerLab()->text(), "1:07");
  // The new countdown stands still while the page is dragged.
  ASSERT_TRUE(ex->timer());
  EXPECT_EQ(ex->timer()->mode(), platform::RunLoopMode::Default);
}

// Here the reply comes at 40 left: 40 + 30 = 70, one tick within 0.31 s gives 69, and one second
// later it reads 1:08.
TEST_F(Exercise, ExtendTimeCardAtFortySecondsGivesSixtyNine) {
  auto ex = start(record(3, 60));
  reveal();
  screen().advance(20.0 - 0.61);
  ASSERT_TRUE(screen().tap(ex->daojuButton(1)));
  cardWith(Value::Map{{"delay", Value::Map{{"seconds", 30}}}, {"item", Value::Map{{"id", 3}, {"icount", 2}}}});
  screen().advance(0.31);
  EXPECT_EQ(ex->limitSecs(), 69);
  screen().advance(1.0);
  EXPECT_EQ(ex->timerLab()->text(), "1:08");
}

// Option D is chosen first so the test can check that the card's reply clears that choice.
TEST_F(Exercise, AutomaticCorrectCardShakesTheRightOptionThenSendsMinusOne) {
  auto ex = start();
  reveal();
  screen().advance(2.0);
  const QString before = ex->timerLab()->text();
  ASSERT_TRUE(screen().tap(ex->letterButton(3)));
  ASSERT_TRUE(screen().tap(ex->daojuButton(0)));
  EXPECT_EQ(screen().http().findLast("POST", "/items/")->url, api("/users/dmes/77/items/1"));
  // The countdown stops at once and OK cannot be tapped.
  EXPECT_EQ(ex->querenBt()->currentImageName(), "ok_gray");
  screen().advance(3.0);
  EXPECT_EQ(ex->timerLab()->text(), before);
  // correctAnswer 1002 is option B of question 1000, so letter button 1 gets bt_clicked and the
  // shake animation under the "earthquake" key.
  cardWith(Value::Map{{"autoAnswer", Value::Map{{"correctAnswer", 1002}}}, {"item", Value::Map{{"id", 1}, {"icount", 1}}}});
  EXPECT_EQ(ex->numLabel(0)->text(), "1");
  EXPECT_EQ(ex->letterButton(1)->backgroundImage(ui::ControlState::Normal).name(), "bt_clicked");
  EXPECT_TRUE(ex->letterButton(1)->animationKeys().contains("earthquake"));
  // The earlier choice is cleared.
  EXPECT_EQ(ex->letterButton(3)->currentBackgroundImageName(), "bt_nomal");
  EXPECT_FALSE(ex->querenBt()->isUserInteractionEnabled());
  // No answer goes out yet; half a second later the PUT sends "-1" in place of the option id.
  EXPECT_EQ(screen().http().count("PUT", "/segments/"), 0);
  screen().advance(0.5);
  auto put = lastAnswer();
  ASSERT_TRUE(put);
  EXPECT_EQ(put->jsonBody["userAnswers"].text(), "-1");
  EXPECT_EQ(put->jsonBody["learningTime"].text(), "60.1");
}

// Both a reply without autoAnswer and a 500 leave the text as it was when paused; one second later
// it has moved, so the countdown runs again.
TEST_F(Exercise, AutomaticCorrectCardThatDoesNotAnswerGivesTheCountdownBack) {
  for (bool fail : {false, true}) {
    auto ex = start();
    reveal();
    ASSERT_TRUE(screen().tap(ex->daojuButton(0)));
    screen().advance(2.0);
    const QString paused = ex->timerLab()->text();
    if (fail)
      ASSERT_TRUE(screen().http().respond("POST", "/items/", FakeHttp::Reply::withStatus(500, Value::Map{{"msg", "稍后再试"}})));
    else
      cardWith(Value::Map{{"item", Value::Map{{"id", 1}, {"icount", 1}}}});
    EXPECT_EQ(ex->timerLab()->text(), paused);
    screen().advance(1.0);
    EXPECT_NE(ex->timerLab()->text(), paused) << fail;
    // OK only once an option is chosen.
    EXPECT_FALSE(ex->querenBt()->isUserInteractionEnabled());
    ASSERT_TRUE(screen().tap(ex->letterButton(0)));
    EXPECT_TRUE(ex->querenBt()->isUserInteractionEnabled());
    EXPECT_EQ(screen().http().count("PUT", "/segments/"), 0);
    screen().restart();
    freshSession();
  }
}

// With counts of 0, each card gives a hint naming it and sends nothing.
TEST_F(Exercise, CardsWithoutAnyLeftOrNotUsableNowSendNothing) {
  // Counts of 0: a hint and no request.
  auto ex = start(record(3, 60, items(0, 0)));
  reveal();
  ASSERT_TRUE(screen().tap(ex->daojuButton(0)));
  EXPECT_EQ(hintOn(*ex), "你现在没有【自动答对卡】");
  screen().advance(2.5);
  ASSERT_TRUE(screen().tap(ex->daojuButton(1)));
  EXPECT_EQ(hintOn(*ex), "你现在没有【延长时间卡】");
  // Buttons 2 and 3 never do anything.
  ASSERT_TRUE(screen().tap(ex->daojuButton(2)));
  ASSERT_TRUE(screen().tap(ex->daojuButton(3)));
  EXPECT_EQ(screen().http().count("POST", "/items/"), 0);
  // The count labels of the two unused cards have alpha 0.
  EXPECT_EQ(ex->numLabel(2)->alpha(), 0);
  EXPECT_EQ(ex->numLabel(3)->alpha(), 0);

  // A status other than 0: gray and untappable.
  screen().restart();
  freshSession();
  ex = start(record(3, 60, items(2, 3, 1)));
  reveal();
  EXPECT_EQ(ex->daojuButton(0)->currentImageName(), "right_gray");
  EXPECT_EQ(ex->daojuButton(1)->currentImageName(), "biao_gray");
  EXPECT_FALSE(screen().tap(ex->daojuButton(0)));
  EXPECT_FALSE(screen().tap(ex->daojuButton(1)));
  EXPECT_EQ(screen().http().count("POST", "/items/"), 0);
}

// Counts follow card ids, not list order: id 1's 7 goes on label 0 and id 3's 5 on label 1. Id 1's
// status 1 grays button 0 while id 3's status 0 lights button 1.
TEST_F(Exercise, CardsAreFoundByTheirIdInAnyOrder) {
  // Extend-time listed first and usable, automatic-correct last and not usable.
  const Value cards = Value::List{Value::Map{{"id", 3}, {"status", 0}, {"icount", 5}},
                                  Value::Map{{"id", 4}, {"status", 0}, {"icount", 9}},
                                  Value::Map{{"id", 1}, {"status", 1}, {"icount", 7}}};
  auto ex = start(record(3, 60, cards));
  reveal();
  EXPECT_EQ(ex->numLabel(0)->text(), "7");
  EXPECT_EQ(ex->numLabel(1)->text(), "5");
  EXPECT_EQ(ex->daojuButton(0)->currentImageName(), "right_gray");
  EXPECT_EQ(ex->daojuButton(1)->currentImageName(), "biao_light");
  ASSERT_TRUE(screen().tap(ex->daojuButton(1)));
  EXPECT_EQ(screen().http().findLast("POST", "/items/")->url, api("/users/dmes/77/items/3"));

  // A short list: the missing kind shows no count and cannot be spent.
  screen().restart();
  freshSession();
  // A list with id 1 only leaves label 1 empty and button 1 untappable, while button 0 still posts
  // to items/1.
  ex = start(record(3, 60, Value::List{Value::Map{{"id", 1}, {"status", 0}, {"icount", 2}}}));
  reveal();
  EXPECT_TRUE(ex->numLabel(1)->text().isEmpty());
  EXPECT_FALSE(screen().tap(ex->daojuButton(1)));
  ASSERT_TRUE(screen().tap(ex->daojuButton(0)));
  EXPECT_EQ(screen().http().findLast("POST", "/items/")->url, api("/users/dmes/77/items/1"));
}

// The click handler is called directly while the screen is loading, so the check is on the
// handler's own guard rather than on whether a hidden button can be tapped.
TEST_F(Exercise, TheCardRowAnswersOnlyWhileAQuestionRunsAndOneCardAtATime) {
  nav = screen().showInNavigation(std::make_shared<StudyRoot>());
  auto ex = std::make_shared<ExerciseViewController>();
  ex->setDict(record());
  nav->pushViewController(ex, false);
  // Still loading (the countdown has not started): nothing happens.
  ASSERT_EQ(ex->state(), State::Loading);
  ex->daojuBtClick(ex->daojuButton(1));
  ex->daojuBtClick(ex->daojuButton(0));
  EXPECT_EQ(screen().http().count("POST", "/items/"), 0);
  screen().runPending();
  reveal();
  // Two extend taps and an auto tap while the first card request is open give a single POST.
  ASSERT_TRUE(screen().tap(ex->daojuButton(1)));
  ASSERT_TRUE(screen().tap(ex->daojuButton(1)));
  ASSERT_TRUE(screen().tap(ex->daojuButton(0)));
  EXPECT_EQ(screen().http().count("POST", "/items/"), 1);
  // A reply that comes after the question was answered changes nothing but the count.
  ASSERT_TRUE(screen().tap(ex->letterButton(0)));
  ASSERT_TRUE(screen().tap(ex->querenBt()));
  // The answer moves the screen to question 502 before the card's reply arrives.
  answerWith(Value::Map{{"nextSegment", segment(502, 77, 60, exercise(2000))}});
  cardWith(Value::Map{{"delay", Value::Map{{"seconds", 30}}}, {"item", Value::Map{{"id", 3}, {"icount", 2}}}});
  // The late reply still updates the count, but its 30 seconds are not added: the new 60 s
  // question reads 59 after one second, with no scaling left on the label.
  EXPECT_EQ(ex->numLabel(1)->text(), "2");
  screen().advance(1.0);
  EXPECT_EQ(ex->limitSecs(), 59);
  EXPECT_EQ(ex->timerLab()->text(), "0:59");
  EXPECT_EQ(ex->timerLab()->transform(), QTransform());
}

// Unit "-1" is handed on to the result screen. On round n the title reads n/4, the answer goes to
// segment 500 + n, and for n < 4 the reply brings segment 501 + n with question 1000(n + 1).
TEST_F(Exercise, ProgressCountsEveryQuestionAndTheLastAnswerOpensTheResult) {
  auto ex = start(record(4, 60), "-1");
  for (int n = 1; n <= 4; ++n) {
    EXPECT_EQ(ex->titleLab()->text(), QString("%1/4").arg(n));
    reveal();
    ASSERT_TRUE(screen().tap(ex->letterButton(0)));
    ASSERT_TRUE(screen().tap(ex->querenBt()));
    EXPECT_EQ(lastAnswer()->url, api(QString("/users/dmes/77/segments/%1").arg(500 + n)));
    if (n < 4) answerWith(Value::Map{{"nextSegment", segment(501 + n, 77, 60, exercise(1000 * (n + 1)))}});
  }
  // The card row and its counts carry over.
  EXPECT_EQ(ex->numLabel(0)->text(), "2");
  // A reply with neither nextSegment nor code ends the session: the result screen gets session id
  // 77 and the loading indicator is gone.
  answerWith(Value::Map{});
  screen().settle();
  auto result = screen().topAs<ResultViewController>();
  ASSERT_TRUE(result);
  EXPECT_EQ(result->dmeid(), "77");
  EXPECT_EQ(result->unitid(), "-1");
  EXPECT_EQ(loadingOn(*ex), QString());
}

// A next segment without dmeid keeps session 77, so the next answer goes to /77/segments/502; one
// that carries dmeid 88 switches the session to 88.
TEST_F(Exercise, ANextQuestionWithoutItsSessionIdStaysInThisSession) {
  auto ex = start();
  reveal();
  ASSERT_TRUE(screen().tap(ex->letterButton(0)));
  ASSERT_TRUE(screen().tap(ex->querenBt()));
  Value next = segment(502, 77, 60, exercise(2000));
  next.remove("dmeid");
  answerWith(Value::Map{{"nextSegment", next}});
  EXPECT_EQ(ex->dmeid(), "77");
  reveal();
  ASSERT_TRUE(screen().tap(ex->letterButton(1)));
  ASSERT_TRUE(screen().tap(ex->querenBt()));
  EXPECT_EQ(lastAnswer()->url, api("/users/dmes/77/segments/502"));
  answerWith(Value::Map{{"nextSegment", segment(503, 88, 60, exercise(3000))}});
  EXPECT_EQ(ex->dmeid(), "88");
  EXPECT_EQ(ex->titleLab()->text(), "3/3");
}

// broken applies one change to a copy of record(); withSegment and withOptions wrap changes to the
// first segment and to its question.
TEST_F(Exercise, ARecordOrNextQuestionThatCannotBeAskedEndsInAMessageAndAWayBack) {
  auto broken = [](const std::function<void(Value&)>& change) {
    Value rec = record();
    change(rec);
    return rec;
  };
  auto withSegment = [](const std::function<void(Value&)>& change) {
    return [change](Value& rec) {
      Value seg = rec["segments"].at(0);
      change(seg);
      rec.set("segments", Value::List{seg});
    };
  };
  auto withOptions = [](Value::List options) {
    return [options](Value& seg) {
      Value q = seg["exercise"];
      q.set("options", Value(options));
      seg.set("exercise", q);
    };
  };
  // Each case starts from a record the screen cannot ask: none at all, a refusal with code 1,
  // missing or empty segments, no session id, no question, and three or five options where four
  // are needed.
  const std::pair<const char*, Value> cases[] = {
      {"no record", Value()},
      {"a refusal", Value::Map{{"code", 1}, {"msg", "体力不足，休息一下吧"}}},
      {"no segments", broken([](Value& r) { r.remove("segments"); })},
      {"empty segments", broken([](Value& r) { r.set("segments", Value::List{}); })},
      {"no session id", broken([](Value& r) { r.remove("id"); })},
      {"no exercise", broken(withSegment([](Value& s) { s.remove("exercise"); }))},
      {"three options", broken(withSegment(withOptions({option(1, "A. 1"), option(2, "B. 2"), option(3, "C. 3")})))},
      {"five options", broken(withSegment(withOptions({option(1, "A"), option(2, "B"), option(3, "C"), option(4, "D"), option(5, "E")})))},
  };
  for (const auto& [name, rec] : cases) {
    auto ex = start(rec);
    auto alert = screen().alert();
    ASSERT_TRUE(alert) << name;
    // Only the refusal's alert is checked for the message the record carries.
    if (QString(name) == "a refusal") EXPECT_EQ(alert->message(), "体力不足，休息一下吧");
    // Every case ends the screen with no request sent, and the alert's last button leads back to
    // the study root.
    EXPECT_EQ(ex->state(), State::Ended) << name;
    EXPECT_EQ(screen().http().count(), 0) << name;
    ASSERT_TRUE(screen().chooseInAlert(alert->buttonTitles().last()));
    screen().settle();
    EXPECT_TRUE(screen().topAs<StudyRoot>()) << name;
    screen().restart();
    freshSession();
  }
  // The same for a next question.
  auto ex = start();
  reveal();
  screen().tap(ex->letterButton(0));
  screen().tap(ex->querenBt());
  Value next = segment(502, 77, 60, exercise(2000));
  next.remove("exercise");
  answerWith(Value::Map{{"nextSegment", next}});
  ASSERT_TRUE(screen().alert());
  EXPECT_EQ(loadingOn(*ex), QString());
  ASSERT_TRUE(screen().chooseInAlert(screen().alert()->buttonTitles().last()));
  screen().settle();
  EXPECT_TRUE(screen().topAs<StudyRoot>());
}

// A timed-out answer hides the loading indicator and offers quit or resend. The resend repeats the
// same body to the same segment URL and shows the indicator again.
TEST_F(Exercise, AFailedAnswerCanBeSentAgainOrLeft) {
  auto ex = start();
  reveal();
  ASSERT_TRUE(screen().tap(ex->letterButton(2)));
  ASSERT_TRUE(screen().tap(ex->querenBt()));
  ASSERT_TRUE(screen().http().respond("PUT", "/segments/", FakeHttp::Reply::timedOut()));
  EXPECT_EQ(loadingOn(*ex), QString());
  auto alert = screen().alert();
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->buttonTitles(), QStringList({"退出练习", "重新提交"}));
  const Value firstBody = lastAnswer()->jsonBody;
  ASSERT_TRUE(screen().chooseInAlert("重新提交"));
  EXPECT_EQ(screen().http().count("PUT", "/segments/"), 2);
  EXPECT_EQ(lastAnswer()->jsonBody, firstBody);
  EXPECT_EQ(lastAnswer()->url, api("/users/dmes/77/segments/501"));
  EXPECT_EQ(loadingOn(*ex), "提交答案中");
  // A reply that carries a non-zero "code" is a failure too, not the end.
  answerWith(Value::Map{{"code", 500}, {"msg", "服务器开小差了"}});
  EXPECT_FALSE(screen().topAs<ResultViewController>());
  ASSERT_TRUE(screen().alert());
  EXPECT_EQ(screen().alert()->message(), "服务器开小差了");
  ASSERT_TRUE(screen().chooseInAlert("退出练习"));
  screen().settle();
  EXPECT_TRUE(screen().topAs<StudyRoot>());
  // Quitting sends nothing more, so there are still two PUTs.
  EXPECT_EQ(screen().http().count("PUT", "/segments/"), 2);
}

// The first try is unreachable, and the resend gets a 409 that carries nextSegment. The screen
// takes that as accepted and moves to 502 with no alert.
TEST_F(Exercise, AnAnswerTheServiceHasAlreadyGoesOnFromThere) {
  auto ex = start();
  reveal();
  ASSERT_TRUE(screen().tap(ex->letterButton(0)));
  ASSERT_TRUE(screen().tap(ex->querenBt()));
  ASSERT_TRUE(screen().http().respond("PUT", "/segments/", FakeHttp::Reply::unreachable()));
  ASSERT_TRUE(screen().chooseInAlert("重新提交"));
  // The first try had reached the service: the resend is refused as answered, with the next question.
  ASSERT_TRUE(screen().http().respond(
      "PUT", "/segments/",
      FakeHttp::Reply::withStatus(409, Value::Map{{"code", 409}, {"msg", "这道题已经回答过了"},
                                                  {"nextSegment", segment(502, 77, 60, exercise(2000))}})));
  EXPECT_FALSE(screen().alert());
  EXPECT_EQ(ex->segmentid(), "502");
  EXPECT_EQ(ex->titleLab()->text(), "2/3");
  reveal();
  ASSERT_TRUE(screen().tap(ex->letterButton(0)));
  ASSERT_TRUE(screen().tap(ex->querenBt()));
  // A conflict on a first send is no "already recorded": nothing went
  // before it. It says why and leaves the choice to the student.
  const Value conflict = Value::Map{{"code", 409}, {"msg", "这道题已经回答过了"}};
  // A 409 on a first send gets the alert with the reply's msg and the same two buttons as any
  // failure.
  ASSERT_TRUE(screen().http().respond("PUT", "/segments/", FakeHttp::Reply::withStatus(409, conflict)));
  screen().settle();
  EXPECT_FALSE(screen().topAs<ResultViewController>()) << "the session goes on";
  ASSERT_TRUE(screen().alert());
  EXPECT_EQ(screen().alert()->message(), "这道题已经回答过了");
  EXPECT_EQ(screen().alert()->buttonTitles(), QStringList({"退出练习", "重新提交"}));
  // Sent again and refused as answered without a next question: the session is over.
  ASSERT_TRUE(screen().chooseInAlert("重新提交"));
  // A 409 to a resend that has no nextSegment opens the result screen. Four PUTs in all: two for
  // question 501 and two for 502.
  ASSERT_TRUE(screen().http().respond("PUT", "/segments/", FakeHttp::Reply::withStatus(409, conflict)));
  screen().settle();
  EXPECT_TRUE(screen().topAs<ResultViewController>());
  EXPECT_EQ(screen().http().count("PUT", "/segments/"), 4);
}

// A 403 to the answer clears the stored token, hides the loading indicator, shows no alert and
// returns to the study root.
TEST_F(Exercise, ARefusedSessionSignsTheStudentOutAndReturnsToTheStudyTab) {
  auto ex = start();
  reveal();
  ASSERT_TRUE(screen().tap(ex->letterButton(0)));
  ASSERT_TRUE(screen().tap(ex->querenBt()));
  ASSERT_TRUE(screen().http().respond("PUT", "/segments/", FakeHttp::Reply::withStatus(403, Value::Map{{"detail", "x"}})));
  screen().settle();
  EXPECT_TRUE(UserInfo::shareUserInfo().token().isNothing());
  EXPECT_FALSE(screen().alert());
  EXPECT_EQ(loadingOn(*ex), QString());
  EXPECT_TRUE(screen().topAs<StudyRoot>());
}

// Finishes a session, using the extend-time card on the second question, then gives the same
// screen session 78 with 45 s and counts 1 and 8, and pops back to it.
TEST_F(Exercise, StudyAgainComesBackAtTheFirstQuestionWithAFreshCardRow) {
  auto ex = start(record(3, 60), "101");
  reveal();
  ASSERT_TRUE(screen().tap(ex->letterButton(0)));
  ASSERT_TRUE(screen().tap(ex->querenBt()));
  answerWith(Value::Map{{"nextSegment", segment(502, 77, 60, exercise(2000))}});
  reveal();
  ASSERT_TRUE(screen().tap(ex->daojuButton(1)));
  cardWith(Value::Map{{"delay", Value::Map{{"seconds", 30}}}, {"item", Value::Map{{"id", 3}, {"icount", 2}}}});
  screen().advance(1.0);
  ASSERT_TRUE(screen().tap(ex->letterButton(0)));
  ASSERT_TRUE(screen().tap(ex->querenBt()));
  answerWith(Value::Map{});
  screen().settle();
  auto result = screen().topAs<ResultViewController>();
  ASSERT_TRUE(result);
  // The countdown's timer is gone once the result screen is up.
  EXPECT_FALSE(ex->timer());

  // What the result screen's study again does.
  Value again = record(3, 45, items(1, 8));
  again.set("id", 78);
  Value seg = segment(601, 78, 45, exercise(6000));
  again.set("segments", Value::List{seg});
  ex->setDict(again);
  ex->setUnitid("101");
  nav->popToViewController(ex, false);
  screen().runPending();
  EXPECT_EQ(screen().topViewController(), ex);
  EXPECT_EQ(ex->titleLab()->text(), "1/3");
  EXPECT_EQ(ex->dmeid(), "78");
  EXPECT_EQ(ex->numLabel(0)->text(), "1");
  EXPECT_EQ(ex->numLabel(1)->text(), "8");
  EXPECT_EQ(ex->querenBt()->currentImageName(), "ok_gray");
  // Option A of question 6000 is "A. a6000", shown as "a6000" once its prefix goes.
  EXPECT_EQ(ex->optionWebView(0)->html(), ToolUtils::getHtmlString("a6000"));
  screen().advance(1.0);
  // The new 45 s limit reads 0:44 after one second, so the countdown restarted with the new
  // record.
  EXPECT_EQ(ex->timerLab()->text(), "0:44");
  reveal();
  ASSERT_TRUE(screen().tap(ex->letterButton(3)));
  ASSERT_TRUE(screen().tap(ex->querenBt()));
  EXPECT_EQ(lastAnswer()->url, api("/users/dmes/78/segments/601"));
}

// Pushing another screen stops the timer. Coming back without setDict keeps segment 501 and sends
// no request.
TEST_F(Exercise, ComingBackWithoutANewRecordDoesNotStartItAgain) {
  auto ex = start();
  reveal();
  auto other = std::make_shared<StudyRoot>();
  nav->pushViewController(other, false);
  screen().runPending();
  EXPECT_FALSE(ex->timer());
  nav->popViewControllerAnimated(false);
  screen().runPending();
  EXPECT_EQ(ex->segmentid(), "501");
  EXPECT_EQ(screen().http().count(), 0);
}

// The question page fails before its load is reported and keeps its first height, d(66); the other
// pages are still placed below it.
TEST_F(Exercise, APageThatFailsToLoadDoesNotStopTheQuestion) {
  nav = screen().showInNavigation(std::make_shared<StudyRoot>());
  auto ex = std::make_shared<ExerciseViewController>();
  ex->setDict(record());
  nav->pushViewController(ex, false);
  ASSERT_TRUE(ex->webView());
  // The question page fails before its load is reported: it keeps its first size.
  ex->webViewDidFailLoad(*ex->webView(), "网页加载失败");
  EXPECT_NEAR(ex->webView()->frame().height(), d(66), 0.01);
  ASSERT_TRUE(ex->optionWebView(0));
  screen().runPending();
  EXPECT_EQ(ex->state(), State::Running);
  EXPECT_NEAR(ex->optionWebView(0)->frame().y(), 5 + d(66), 0.01);
  // 13 matches the five pages, four letter buttons and four tap areas.
  EXPECT_EQ(ex->scrollView()->subviews().size(), 13u);
}

// With their delegates cleared, the question page and option C never report. kQuestionWait bounds
// the wait: 0.1 s before it the screen is still loading, 0.1 s after it everything is placed.
TEST_F(Exercise, PagesTheEngineNeverReportsAreStillPlacedAfterABoundedWait) {
  nav = screen().showInNavigation(std::make_shared<StudyRoot>());
  auto ex = std::make_shared<ExerciseViewController>();
  ex->setDict(record());
  nav->pushViewController(ex, false);
  // The engine never tells the screen that the question page and option C have loaded.
  ASSERT_TRUE(ex->webView() && ex->optionWebView(2));
  ex->webView()->setDelegate({});
  ex->optionWebView(2)->setDelegate({});
  screen().runPending();
  screen().advance(ExerciseViewController::kQuestionWait - 0.1);
  EXPECT_EQ(ex->state(), State::Loading);
  EXPECT_FALSE(ex->tapArea(0));
  screen().advance(0.2);
  EXPECT_EQ(ex->state(), State::Running) << "placed, the silent pages at their first size";
  EXPECT_NEAR(ex->webView()->frame().height(), d(66), 0.01);
  EXPECT_NEAR(ex->optionWebView(2)->frame().height(), d(66), 0.01);
  const qreal measuredA = ui::WebEngineTest::measureHeight(ex->optionWebView(0)->html(), ex->optionWebView(0)->frame().width());
  EXPECT_NEAR(ex->optionWebView(0)->frame().height(), measuredA, 0.01) << "the others as measured";
  // Option A starts at 5 + d(66) because the silent question page kept its first height.
  EXPECT_NEAR(ex->optionWebView(0)->frame().y(), 5 + d(66), 0.01);
  EXPECT_NEAR(ex->optionWebView(3)->frame().y(), ex->optionWebView(2)->frame().bottom(), 0.01);
  // A measure that comes late moves nothing.
  ex->webViewDidFinishLoad(*ex->webView());
  screen().runPending();
  EXPECT_NEAR(ex->webView()->frame().height(), d(66), 0.01);
  reveal();
  EXPECT_FALSE(ex->letterButton(3)->isHidden());
  // The 0.61 s of reveal plus 0.4 s is just over a second after placement: one tick has passed.
  screen().advance(0.4);
  EXPECT_EQ(ex->timerLab()->text(), "0:59") << "the countdown runs";
}

// The exercise hides its back button and turns off the stack's swipe-back gesture while it is on
// top.
TEST_F(Exercise, NoBackButtonAndNoSwipeBack) {
  auto ex = start();
  EXPECT_TRUE(ex->leftButton()->isHidden());
  EXPECT_FALSE(nav->isInteractivePopGestureEnabled());
}

}  // namespace
