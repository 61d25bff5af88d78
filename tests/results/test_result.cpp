// The result screen: the finish request and what its reply draws (stars,
// question rows, the chest row, the rank row, the final layout), the finish
// that fails, and the three ways on (review, study again, the rank board).
#include "ResultsTestSupport.h"

#include "platform/core/Scheduler.h"
#include "platform/ui/Screen.h"
#include "rewards/RankViewController.h"
#include "session/ServerClient.h"
#include "study/LookResultViewController.h"

#include <QtGlobal>

using namespace results_test;
using ui::d;

namespace {

class ResultScreen : public ResultsScreens {};

// ---------------------------------------------------------------- finishing

TEST_F(ResultScreen, FinishesTheSessionOnceWhenItLoadsAndShowsNothingButBackUntilTheReply) {
  // openResult opens the result screen for the session whose finish path ends in 77/v2, as the
  // count shows; the screen sends its finish request as it loads, before any reply is served.
  Stack st = openResult();
  // The count matches on a path fragment, so exactly one PUT proves the screen finishes once;
  // describe() lists every request seen if it does not.
  ASSERT_EQ(screen.http().count("PUT", "/users/dmes/77/v2"), 1) << screen.http().describe();
  const auto& put = *screen.http().find("PUT", "/users/dmes/77/v2");
  EXPECT_EQ(put.url, api("/users/dmes/77/v2"));
  // The finish flag goes as the string "1" in a JSON object, not as a number.
  EXPECT_EQ(put.jsonBody, Value(Value::Map{{"finish", "1"}}));
  EXPECT_EQ(put.header("Authorization"), QString("Token ") + kToken);
  EXPECT_EQ(put.header("Content-Type"), "application/json");
  // Before the reply: both buttons invisible and untappable, the back button works.
  EXPECT_EQ(st.result->lookResultBt()->alpha(), 0);
  EXPECT_EQ(st.result->studyAgainBt()->alpha(), 0);
  EXPECT_FALSE(screen.tap(st.result->lookResultBt()));
  // Back still works during the wait: it pops the result screen and leaves only the root on the
  // stack.
  ASSERT_TRUE(screen.tap(st.result->leftButton()));
  screen.settle();
  EXPECT_EQ(st.nav->viewControllers().size(), 1u);
  // Leaving the screen sends no second finish; the fragment "/v2" still counts one request.
  EXPECT_EQ(screen.http().count("PUT", "/v2"), 1);
}

TEST_F(ResultScreen, DrawsOneRowPerQuestionWithItsPointsAndTheStarsOneAfterAnother) {
  // finishWith serves the given reply and brings the screen past it; the answers {1, 0, 1} mean
  // right, wrong, right.
  Stack st = finishWith(finishReply({1, 0, 1}, ranks(12, 3), Value(), noLevelUp()));
  auto& r = *st.result;
  ASSERT_EQ(r.rowButtons().size(), 3u);
  // One background name per answer: the two right answers share one, the wrong answer has the
  // other.
  const char* backgrounds[] = {"lv", "hong", "lv"};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(r.rowButtons()[i]->kmlabel()->text(), QString::number(i + 1));
    EXPECT_EQ(r.rowButtons()[i]->currentBackgroundImageName(), backgrounds[i]);
  }
  // Rows stand one row height, d(80), plus a 15-point gap apart.
  EXPECT_EQ(r.rowButtons()[1]->top() - r.rowButtons()[0]->top(), d(80) + 15);
  // inScreen converts from the rows view to the screen, so the first row starts 15 points under
  // the plate's bottom.
  EXPECT_EQ(inScreen(r, *r.rowButtons()[0]).top(), r.plate()->bottom() + 15);
  // The last row is the anchor that the chest row and the rank row are laid out under.
  EXPECT_EQ(r.lastSelectAnswerButton(), r.rowButtons()[2]);
  EXPECT_EQ(screen.viewsWithText("正确  学分").size(), 2u);
  EXPECT_TRUE(screen.isShowing("错误  学分"));
  // The points text of each row comes from finishReply, one figure per question.
  EXPECT_TRUE(screen.isShowing("+10"));
  EXPECT_TRUE(screen.isShowing("+11"));
  EXPECT_TRUE(screen.isShowing("+0"));

  // Two right answers: the left star plays, then the middle one 0.25 s later; no third.
  ASSERT_TRUE(r.firstStar() && r.secondStar());
  EXPECT_FALSE(r.thirdStar());
  // Each star stays hidden while its animation view plays and shows once that view is removed.
  EXPECT_TRUE(r.leftImage()->isAnimating());
  EXPECT_TRUE(r.firstStar()->isHidden());
  screen.advance(0.26);
  EXPECT_FALSE(r.firstStar()->isHidden());
  EXPECT_FALSE(r.leftImage()->superview());
  EXPECT_TRUE(r.centerImage()->isAnimating());
  EXPECT_TRUE(r.secondStar()->isHidden());
  // The middle star follows 0.25 s after the left one, so 0.51 s in total has passed.
  screen.advance(0.25);
  EXPECT_FALSE(r.secondStar()->isHidden());
  EXPECT_FALSE(r.centerImage()->superview());
  // After its animation each star rests on its final frame image.
  EXPECT_EQ(r.firstStar()->imageName(), "start_l_000023");
  EXPECT_EQ(r.secondStar()->imageName(), "start_m_000026");

  // The final layout: buttons at H - 260, the rank row shown.
  EXPECT_EQ(r.lookResultBt()->alpha(), 1);
  EXPECT_EQ(r.lookResultBt()->top(), ui::screenHeight() - d(260));
  // The figures come from ranks(12, 3): current rank 12, a rise of 3.
  EXPECT_EQ(r.currentRankValue()->text(), "12");
  EXPECT_EQ(r.rankUpValue()->text(), "3");
  // Without a chest row the rule line sits 30 points under the last row.
  EXPECT_EQ(r.xian1()->top(), r.lastSelectAnswerButton()->bottom() + 30);
  EXPECT_TRUE(screen.isSeen(*r.rankButton()));
}

// Stars follow the count of right answers but stop at three: the case of four right answers out of
// five still gets three, and all wrong gets none.
TEST_F(ResultScreen, EarnsAtMostThreeStarsAndTheThirdComesOnTheScreenLast) {
  const struct {
    std::vector<int> answers;
    int stars;
  } cases[] = {{{0, 0, 0}, 0}, {{1, 0, 0}, 1}, {{1, 1, 1}, 3}, {{1, 1, 1, 1, 0}, 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stars);
    // Each case restarts the application and runs prepare again, so no state from the case before
    // carries over.
    screen.restart();
    prepare();
    Stack st = finishWith(finishReply(c.answers, Value(), Value(), noLevelUp()));
    auto& r = *st.result;
    EXPECT_EQ(r.rowButtons().size(), c.answers.size());
    EXPECT_EQ(bool(r.firstStar()), c.stars >= 1);
    EXPECT_EQ(bool(r.secondStar()), c.stars >= 2);
    EXPECT_EQ(bool(r.thirdStar()), c.stars >= 3);
    // The third star is added to the view only later; before 0.8 s it has no superview at all.
    if (r.thirdStar()) EXPECT_FALSE(r.thirdStar()->superview());
    screen.advance(0.8);
    if (r.thirdStar()) {
      EXPECT_TRUE(r.thirdStar()->superview());
      EXPECT_FALSE(r.thirdStar()->isHidden());
      EXPECT_FALSE(r.rightImage()->superview());
    }
    // The plate image stays the same whatever number of stars is earned.
    EXPECT_EQ(r.plate()->imageName(), "home_0star");
  }
}

// Cases: both zero hides the row; a zero current rank with a rise of 5 still shows it; a missing
// or non-object "ranks" leaves both texts empty and the row hidden.
TEST_F(ResultScreen, HidesTheRankRowWhenBothFiguresAreZero) {
  const struct {
    Value ranks;
    bool shown;
    const char* cur;
    const char* up;
  } cases[] = {{ranks(0, 0), false, "0", "0"}, {ranks(0, 5), true, "0", "5"}, {Value(), false, "", ""},
               {Value("x"), false, "", ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ranks.toJson().toStdString());
    screen.restart();
    prepare();
    Stack st = finishWith(finishReply({1, 0, 0}, c.ranks, Value(), noLevelUp()));
    auto& r = *st.result;
    EXPECT_EQ(r.currentRankValue()->text(), c.cur);
    EXPECT_EQ(r.rankUpValue()->text(), c.up);
    // Every part of the rank row, both rules, both keys and the button, shares one alpha.
    for (const auto& v : std::vector<std::shared_ptr<ui::View>>{r.xian1(), r.xian2(), r.currentRankKey(),
                                                                r.rankUpKey(), r.rankButton()})
      EXPECT_EQ(v->alpha(), c.shown ? 1 : 0);
    // The buttons appear whether or not the rank row shows.
    EXPECT_EQ(r.lookResultBt()->alpha(), 1);
  }
}

// Cases: a missing "t" reads as type 0; "exp", "points" and "hp" choose the label's second word;
// "hp" wins over "points"; "items" shows the item's name centred; an unknown type 9 leaves both
// words and the amount empty.
TEST_F(ResultScreen, NamesTheChestAndItsContentInTheChestRow) {
  const Value item = Value::List{Value::Map{{"id", 3}, {"name", "延长时间卡"}, {"n", 1}}};
  const struct {
    Value chest;
    const char* type;
    const char* amount;
    bool centred;
  } cases[] = {
      {Value::Map{{"t", 0}, {"exp", 5}}, "随机宝箱  学分", "+5", false},
      {Value::Map{{"exp", 5}}, "随机宝箱  学分", "+5", false},
      {Value::Map{{"t", 4}, {"points", 30}}, "小破宝箱  金币", "+30", false},
      {Value::Map{{"t", 2}, {"points", 10}, {"hp", 3}}, "大型宝箱  体力", "+3", false},
      {Value::Map{{"t", 1}, {"points", 10}, {"items", item}}, "超大宝箱  ", "延长时间卡", true},
      {Value::Map{{"t", 9}}, "  ", "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    screen.restart();
    prepare();
    Stack st = finishWith(finishReply({1, 1, 0}, ranks(5, 1), c.chest, noLevelUp()));
    auto& r = *st.result;
    ASSERT_TRUE(r.baoxiangType());
    EXPECT_EQ(r.baoxiangType()->text(), c.type);
    EXPECT_EQ(r.baoxiangValue()->text(), c.amount);
    // Only the items case centres the type label.
    EXPECT_EQ(r.baoxiangType()->textAlignment() == ui::TextAlignment::Center, c.centred);
    // The chest row starts 20 points under the last row.
    EXPECT_EQ(r.baoxiangType()->top(), r.lastSelectAnswerButton()->bottom() + 20);
    // The rule line leaves room for the chest row.
    EXPECT_EQ(r.xian1()->top(), r.lastSelectAnswerButton()->bottom() + 30 + d(80) + 30);
    // Hidden behind the chest overlay, buttons raised.
    EXPECT_EQ(r.baoxiangType()->alpha(), 0);
    EXPECT_EQ(r.lookResultBt()->top(), ui::screenHeight() - d(500));
    ASSERT_TRUE(r.blackView());
  }
}

// A reply with no "segments" key draws no rows and no stars, so the chest and rank rows anchor on
// the plate's bottom.
TEST_F(ResultScreen, LaysOutTheChestAndRankRowsUnderThePlateWhenTheReplyHasNoSegments) {
  Value reply = Value::Map{{"ranks", ranks(3, 1)}, {"chests", Value::Map{{"t", 3}, {"exp", 10}}}};
  Stack st = finishWith(reply);
  auto& r = *st.result;
  EXPECT_TRUE(r.rowButtons().empty());
  EXPECT_FALSE(r.firstStar());
  EXPECT_EQ(inScreen(r, *r.baoxiangType()).top(), r.plate()->bottom() + 20);
  EXPECT_EQ(inScreen(r, *r.xian1()).top(), r.plate()->bottom() + 30 + d(80) + 30);
}

// Each case checks the end state once any chest overlay has been opened and dismissed.
TEST_F(ResultScreen, ComesToTheFinalLayoutWhateverTheBonus) {
  // "bonus" missing, or not an object, with and without a chest.
  const Value chest = Value::Map{{"t", 3}, {"exp", 10}};
  const struct {
    Value chests;
    Value bonus;
  } cases[] = {{Value(), Value()}, {Value(), Value("x")}, {chest, Value()}, {chest, Value::List{}}};
  for (const auto& c : cases) {
    screen.restart();
    prepare();
    Stack st = finishWith(finishReply({1, 1, 0}, ranks(5, 2), c.chests, c.bonus));
    auto& r = *st.result;
    // The first tap opens the chest; 2 s later the second tap dismisses the prize.
    if (r.blackView()) {
      // Open the chest and dismiss the prize.
      ASSERT_TRUE(screen.tap(r.blackView()));
      screen.advance(2.0);
      ASSERT_TRUE(screen.tap(r.blackView()));
    }
    screen.settle();
    // The screen dump is attached as the trace so a failing case shows the whole layout.
    SCOPED_TRACE(screen.dump().toStdString());
    EXPECT_FALSE(r.blackView());
    EXPECT_EQ(r.lookResultBt()->top(), ui::screenHeight() - d(260));
    EXPECT_EQ(r.currentRankKey()->alpha(), 1);
    if (r.baoxiangType()) EXPECT_EQ(r.baoxiangType()->alpha(), 1);
  }
}

// Cases: a 500 or a refusal code shows the reply's own "msg"; a list body, an HTML page served
// with 200, or no network shows the generic message.
TEST_F(ResultScreen, OffersToFinishAgainWhenTheFinishFailsOrIsRefused) {
  const struct {
    const char* name;
    FakeHttp::Reply reply;
    const char* message;
  } cases[] = {
      {"server error", FakeHttp::Reply::withStatus(500, Value::Map{{"msg", "服务器开小差了"}}), "服务器开小差了"},
      {"refusal", FakeHttp::Reply::json(Value::Map{{"code", 3}, {"msg", "练习已过期"}}), "练习已过期"},
      {"no object", FakeHttp::Reply::json(Value::List{}), "成绩提交失败，请检查网络后重试"},
      {"html page", FakeHttp::Reply::text("<html>502</html>", "text/html", 200), "成绩提交失败，请检查网络后重试"},
      {"no network", FakeHttp::Reply::unreachable(), "成绩提交失败，请检查网络后重试"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    screen.restart();
    prepare();
    screen.http().onPath("PUT", "/kemoraapi/v1/users/dmes/77/v2").reply(c.reply);
    Stack st = openResult();
    // runPending delivers the failed reply so that its message is drawn.
    screen.runPending();
    auto& r = *st.result;
    EXPECT_TRUE(screen.isShowing(c.message)) << screen.visibleTexts().join(" | ");
    EXPECT_EQ(r.lookResultBt()->alpha(), 0);
    // No plate is drawn from a finish that did not go through.
    EXPECT_FALSE(r.plate());

    // The next finish is served a good reply, so the retry draws the full result.
    screen.http().onPath("PUT", "/kemoraapi/v1/users/dmes/77/v2").json(finishReply({1, 0, 0}, ranks(4, 1), Value(), noLevelUp()));
    ASSERT_TRUE(screen.tap(r.retryButton()));
    screen.runPending();
    // The retry sends a second PUT; then the message and the retry label are gone and three rows
    // are drawn.
    EXPECT_EQ(screen.http().count("PUT", "/v2"), 2);
    EXPECT_FALSE(screen.isShowing(c.message));
    EXPECT_FALSE(screen.isShowing("重新结算"));
    EXPECT_EQ(r.rowButtons().size(), 3u);
    EXPECT_EQ(r.lookResultBt()->alpha(), 1);
  }
}

// ---------------------------------------------------------------- any number of rows

class ResultRows : public ResultScreen {
 protected:
  // The screen size is saved at construction and restored after the base TearDown, so later tests
  // start at the original size.
  QSize savedScreen = platform::Settings::current().screen;
  void TearDown() override {
    ResultScreen::TearDown();
    platform::Settings::current().screen = savedScreen;
  }

  // A finished session of `count` questions with a chest and a rank row,
  // brought to its final layout (chest opened, prize dismissed).
  Stack finishedSession(int count) {
    std::vector<int> answers;
    // Every third answer, starting at index 1, is wrong: a count of 5 gives 1, 0, 1, 1, 0.
    for (int i = 0; i < count; ++i) answers.push_back(i % 3 == 1 ? 0 : 1);
    // A coin chest (t 4) and a rank row make sure the chest row, the overlay and the rank row are
    // all present.
    Stack st = finishWith(finishReply(answers, ranks(12, 3), Value::Map{{"t", 4}, {"points", 30}}, noLevelUp()));
    auto& r = *st.result;
    // Every session here has a chest, so the overlay must be up; it is opened, then dismissed.
    EXPECT_TRUE(r.blackView());
    if (r.blackView()) {
      EXPECT_TRUE(screen.tap(r.blackView()));
      screen.advance(2.0);
      EXPECT_TRUE(screen.tap(r.blackView()));
    }
    screen.settle();
    return st;
  }

  // The same on a screen of another size, the application started anew on it.
  Stack finishedSession(const QSize& size, int count) {
    // The size is set before restart so the application starts on it.
    platform::Settings::current().screen = size;
    screen.restart();
    prepare();
    return finishedSession(count);
  }

  // What of the view shows on the window: its frame there, cut by the
  // scroll view that holds the rows.
  static QRectF shownRect(ResultViewController& r, const ui::View& v) {
    // The view's frame on the window is cut by the rows view's frame there; it is empty when the
    // view is scrolled out.
    const QRectF inRows = v.convertRectToView(v.bounds(), nullptr);
    return inRows.intersected(r.rowsView()->convertRectToView(r.rowsView()->bounds(), nullptr));
  }
  // Unlike shownRect, no clipping is applied.
  static QRectF onWindow(const ui::View& v) { return v.convertRectToView(v.bounds(), nullptr); }
};

TEST_F(ResultRows, NoRowLiesOverTheButtonsAndEachButtonTakesItsOwnTapsWhateverTheCount) {
  for (const QSize size : {QSize(320, 568), QSize(375, 667), QSize(414, 736)}) {
    // Each count runs on each of the three screen sizes, twelve sessions in all.
    for (const int count : {1, 3, 5, 10}) {
      SCOPED_TRACE(QStringLiteral("%1 points, %2 rows").arg(size.width()).arg(count).toStdString());
      Stack st = finishedSession(size, count);
      auto& r = *st.result;
      ASSERT_EQ(ui::screenWidth(), size.width());
      ASSERT_EQ(int(r.rowButtons().size()), count);
      ASSERT_EQ(r.lookResultBt()->top(), ui::screenHeight() - d(260));
      ASSERT_EQ(r.rankButton()->alpha(), 1);
      ASSERT_EQ(r.baoxiangType()->alpha(), 1);

      // Up to three rows everything stands where it always stood (the
      // screen's own coordinates), and nothing scrolls.
      if (count <= 3) {
        const qreal rowsTop = r.plate()->bottom();
        for (int i = 0; i < count; ++i)
          EXPECT_DOUBLE_EQ(inScreen(r, *r.rowButtons()[i]).top(), rowsTop + 15 + i * (d(80) + 15));
        const qreal last = inScreen(r, *r.lastSelectAnswerButton()).bottom();
        EXPECT_DOUBLE_EQ(inScreen(r, *r.baoxiangType()).top(), last + 20);
        EXPECT_DOUBLE_EQ(inScreen(r, *r.xian1()).top(), last + 30 + d(80) + 30);
        EXPECT_DOUBLE_EQ(inScreen(r, *r.rankButton()).top(), last + 30 + d(80) + 30);
        // The rank row is d(122) tall, from one rule line to the other.
        EXPECT_DOUBLE_EQ(inScreen(r, *r.xian2()).top(), inScreen(r, *r.xian1()).top() + d(122));
        EXPECT_FALSE(r.rowsView()->canScrollVertically());
      }

      // Nothing of the rows, the chest row or the rank row shows over a
      // button, at the top of the rows or scrolled to their end.
      const QRectF buttons[] = {onWindow(*r.lookResultBt()), onWindow(*r.studyAgainBt())};
      // Both ends of the scroll are checked: offset 0 and the maximum offset.
      for (const qreal offset : {qreal(0), r.rowsView()->maximumContentOffset().y()}) {
        r.rowsView()->setContentOffset(QPointF(0, offset));
        for (const auto& v : r.rowsView()->subviews()) {
          const QRectF shown = shownRect(r, *v);
          // Hidden views and views clipped out of sight are skipped.
          if (shown.isEmpty() || v->alpha() == 0) continue;
          for (const QRectF& b : buttons)
            EXPECT_FALSE(shown.intersects(b)) << ScreenDriver::describe(*v).toStdString() << " at offset " << offset;
        }
      }
      r.rowsView()->setContentOffset(QPointF(0, 0));

      // Taps anywhere on a button reach it, and only it: its top edge
      // (where the rank row used to lie), its middle, its bottom corners.
      screen.http().onPath("GET", "/kemoraapi/v1/users/dmes/77/segments").always().status(500);
      screen.http().onPath("POST", "/kemoraapi/v1/users/dmes").always().status(500, Value::Map{{"msg", "稍后再试"}});
      screen.http().onPath("GET", "/kemoraapi/v1/users/ranks/board").always().status(500);
      int reviews = 0, again = 0;
      for (const auto& button : {r.lookResultBt(), r.studyAgainBt()}) {
        const QRectF b = onWindow(*button);
        // Four points per button: just under the top edge, the centre, and both bottom corners
        // inset.
        for (const QPointF& p : {QPointF(b.center().x(), b.top() + 1), b.center(), QPointF(b.left() + 2, b.bottom() - 1),
                                 QPointF(b.right() - 2, b.bottom() - 1)}) {
          ASSERT_TRUE(screen.tapAt(p));
          screen.runPending();
          // The counts add up: after k taps on review, k segment requests are expected and none of
          // any other kind.
          if (button == r.lookResultBt()) ++reviews;
          else ++again;
          EXPECT_EQ(screen.http().count("GET", "/segments"), reviews) << p.x() << "," << p.y();
          EXPECT_EQ(screen.http().count("POST", "/users/dmes"), again) << p.x() << "," << p.y();
          EXPECT_EQ(screen.http().count("GET", "/ranks/board"), 0) << p.x() << "," << p.y();
        }
      }

      // The rank row is still within reach: scrolled to, it opens the check.
      r.rowsView()->setContentOffset(r.rowsView()->maximumContentOffset());
      ASSERT_TRUE(screen.tap(r.rankButton()));
      screen.runPending();
      EXPECT_EQ(screen.http().count("GET", "/ranks/board"), 1);
      // Snapshots are taken only at width 375 with 5 or 10 rows.
      if (size.width() == 375 && (count == 5 || count == 10)) screen.snapshot(QStringLiteral("result-%1-rows").arg(count));
    }
  }
}

// With more rows than the area between the plate and the buttons shows, the
// rank row, the way to the rank board, lies below the fold: a scroll cue at
// the area's right edge shows it. Up to three rows everything fits and no cue
// shows. Dragged to, the rank row shows whole, the cue goes, and the rank row
// opens the board check.
TEST_F(ResultRows, RowsBelowTheFoldShowAScrollCueUntilTheRankRowIsScrolledTo) {
  for (const QSize size : {QSize(320, 568), QSize(375, 667), QSize(414, 736)}) {
    for (const int count : {3, 5, 10}) {
      SCOPED_TRACE(QStringLiteral("%1 points, %2 rows").arg(size.width()).arg(count).toStdString());
      Stack st = finishedSession(size, count);
      auto& r = *st.result;
      ASSERT_EQ(ui::screenWidth(), size.width());
      const QRectF area = onWindow(*r.rowsView());
      // The rank row is below the fold exactly when there are more than three rows.
      const bool below = onWindow(*r.rankButton()).bottom() > area.bottom();
      ASSERT_EQ(below, count > 3) << "the rank row below the fold";
      auto cue = r.moreCue();
      // The cue may be absent, which counts as not shown.
      const bool cueShows = cue && screen.isSeen(*cue);
      EXPECT_EQ(cueShows, below);
      if (!cueShows) continue;

      // At the area's right edge, clear of the rows and of the rank row's arrow.
      const QRectF c = onWindow(*cue);
      EXPECT_TRUE(area.contains(c));
      // The cue lies inside the rows area, within 12 points of its right edge.
      EXPECT_GE(c.left(), area.right() - 12);
      for (const auto& row : r.rowsView()->subviews()) {
        if (row->alpha() == 0) continue;
        // The rank button's frame is trimmed by one point on its right; every other row is taken
        // as shown inside the area.
        const QRectF drawn = row == r.rankButton() ? onWindow(*row).adjusted(0, 0, -1, 0) : shownRect(r, *row);
        if (auto label = std::dynamic_pointer_cast<ui::Label>(row)) {
          // Asking for the size at a width of 9999 gives the label's text width on one line, so
          // the text must end before the cue.
          const qreal textWidth = label->sizeThatFits(QSizeF(9999, label->diy_height())).width();
          EXPECT_LT(drawn.left() + textWidth, c.left()) << label->text().toStdString();
        }
      }
      EXPECT_LE(onWindow(*r.rankButton()).right(), c.left());
      // Drawn on the window: light against the dark page.
      const QImage image = screen.windowPixels(1.0);
      // The cue's rect is clipped to the image so the loop never reads outside it.
      const QRect cr = c.toAlignedRect().intersected(image.rect());
      int light = 0;
      for (int y = cr.top(); y <= cr.bottom(); ++y)
        for (int x = cr.left(); x <= cr.right(); ++x)
          if (image.pixelColor(x, y).lightness() > 170) ++light;
      EXPECT_GT(light, 40) << "the cue shows on the window";
      if (size.width() == 375 && count == 5) screen.snapshot("result-5-rows-cue");

      // The student drags the rows to their end: the cue goes, the rank row shows whole.
      ASSERT_TRUE(screen.drag(r.rowsView(), QPointF(0, -(r.rowsView()->maximumContentOffset().y() + 40))));
      screen.advance(2);
      EXPECT_FALSE(screen.isSeen(*cue));
      // The area was measured before the drag; the rows view itself does not move, only its
      // content.
      EXPECT_TRUE(area.contains(onWindow(*r.rankButton()))) << "the rank row scrolled into view";
      // The check, then the board (which loads its own data).
      screen.http().onPath("GET", "/kemoraapi/v1/users/ranks/board").always().json(Value::Map{{"code", 0}});
      ASSERT_EQ(screen.http().count("GET", "/ranks/board"), 0);
      ASSERT_TRUE(screen.tap(r.rankButton()));
      screen.settle();
      // At least one board request is expected, since the board loads its own data after the
      // check.
      EXPECT_GE(screen.http().count("GET", "/ranks/board"), 1);
      EXPECT_TRUE(screen.topAs<RankViewController>());
    }
  }
}

// The cue stays for as long as something lies below the area, whatever the
// student has scrolled before: part way down it still shows, its thumb moved
// along the track as far as the rows are scrolled; with the content's end in
// view it hides; back at the top it shows again with its thumb at the top.
TEST_F(ResultRows, TheScrollCueFollowsTheRowsAndShowsWheneverSomethingLiesBelow) {
  for (const int count : {5, 10}) {
    SCOPED_TRACE(QStringLiteral("%1 rows").arg(count).toStdString());
    Stack st = finishedSession(QSize(375, 667), count);
    auto& r = *st.result;
    auto rows = r.rowsView();
    auto cue = r.moreCue();
    auto thumb = r.moreCueThumb();
    ASSERT_TRUE(cue && thumb);
    // Must exceed 20 so that the part-way offsets differ from the top.
    const qreal maxOffset = rows->maximumContentOffset().y();
    const qreal track = cue->diy_height();
    const qreal length = thumb->diy_height();
    ASSERT_GT(maxOffset, 20);
    ASSERT_LT(length, track);
    // The offset at which the content's end (the rank row's closing line)
    // has just come into view, short of the end of the scroll.
    const qreal endInView = r.xian2()->bottom() - rows->diy_height();
    ASSERT_LT(endInView, maxOffset);

    const struct {
      const char* what;
      qreal offset;
      bool shows;
    } steps[] = {{"at the top", 0, true},
                 {"part way", maxOffset / 3, true},
                 {"the end in view", endInView, false},
                 {"at the end", maxOffset, false},
                 {"part way back", maxOffset / 2, true},
                 {"back at the top", 0, true}};
    for (const auto& step : steps) {
      SCOPED_TRACE(step.what);
      rows->setContentOffset(QPointF(0, step.offset));
      screen.advance(1);
      // Whether the rank row lies below is measured after each scroll, not once.
      const bool rankBelow = onWindow(*r.rankButton()).bottom() > onWindow(*rows).bottom();
      EXPECT_EQ(screen.isSeen(*cue), step.shows);
      if (step.shows) EXPECT_TRUE(rankBelow) << "the cue shows while the rank row lies below";
      if (!step.shows) continue;
      // The thumb's length does not change with the offset.
      EXPECT_DOUBLE_EQ(thumb->diy_height(), length) << "the share shown does not change";
      // The thumb moves in proportion: with a track of 100, a thumb of 40 and a third of the
      // scroll, its top is at 20.
      EXPECT_NEAR(thumb->top(), (track - length) * step.offset / maxOffset, 0.01);
      if (step.offset > 0) EXPECT_GT(thumb->top(), 1) << "the thumb moved down from the top";
      EXPECT_LE(thumb->bottom(), track + 0.01);
    }
  }
}

namespace {
// Qt's message handler is a plain function with no context, so the list to fill is reached through
// this pointer; while it is null, messages are dropped.
QStringList* g_resultLog = nullptr;
void captureResultLog(QtMsgType, const QMessageLogContext&, const QString& message) {
  if (g_resultLog) g_resultLog->append(message);
}
}  // namespace

// A missing "ranks" logs the same hidden line as two zeros.
TEST_F(ResultScreen, TheRankLogLineSaysWhatTheRankRowShows) {
  const struct {
    Value ranks;
    const char* line;
  } cases[] = {{ranks(12, 3), "排名行：当前排名:12  排名上升:3"},
               {ranks(0, 5), "排名行：当前排名:0  排名上升:5"},
               {ranks(0, 0), "排名行：不显示（当前排名与排名上升都是0）"},
               {Value(), "排名行：不显示（当前排名与排名上升都是0）"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    screen.restart();
    prepare();
    QStringList lines;
    g_resultLog = &lines;
    // The previous handler is restored and the pointer cleared right after settle, so no later
    // message is written to the list once it goes out of scope.
    const QtMessageHandler previous = qInstallMessageHandler(captureResultLog);
    Stack st = finishWith(finishReply({1, 0, 1}, c.ranks, Value(), noLevelUp()));
    screen.settle();
    qInstallMessageHandler(previous);
    g_resultLog = nullptr;
    EXPECT_TRUE(lines.contains(c.line)) << lines.join("\n").toStdString();
    // The rank button shows exactly when the logged line carries the current rank.
    EXPECT_EQ(st.result->rankButton()->alpha() == 1, QString(c.line).contains("当前排名:"));
  }
}

// ---------------------------------------------------------------- ways on

TEST_F(ResultScreen, ReviewFetchesTheSegmentsWithTheTokenAloneAndPushesTheReviewOnce) {
  Stack st = finishWith(finishReply({1, 0, 1}, ranks(5, 1), Value(), noLevelUp()));
  screen.settle();
  ASSERT_TRUE(screen.tap(st.result->lookResultBt()));
  // The second tap is taken while the first request is pending, yet still only one GET is made.
  ASSERT_TRUE(screen.tap(st.result->lookResultBt()));
  ASSERT_EQ(screen.http().count("GET", "/users/dmes/77/segments"), 1);
  const auto& get = *screen.http().find("GET", "/segments");
  EXPECT_EQ(get.url, api("/users/dmes/77/segments"));
  // The segments request carries the token header and no other.
  EXPECT_EQ(get.headers.keys(), QStringList{"Authorization"});
  EXPECT_EQ(get.header("Authorization"), QString("Token ") + kToken);
  EXPECT_TRUE(get.acceptedContentTypes.contains("text/javascript"));

  // respond answers the pending request by hand, so the push happens only now.
  ASSERT_TRUE(screen.http().respond("GET", "/segments", FakeHttp::Reply::json(segmentsReply(3))));
  screen.settle();
  auto review = screen.topAs<LookResultViewController>();
  ASSERT_TRUE(review);
  EXPECT_EQ(review->array(), segmentsReply(3));
  // The stack now holds the root, the answering screen, the result screen and the review.
  EXPECT_EQ(st.nav->viewControllers().size(), 4u);
}

TEST_F(ResultScreen, TheSessionIdIsPercentEncodedInTheFinishAndTheSegmentsPaths) {
  // A session id is the service's text: "/", "?", "#" or a space in it must
  // not change which resource is asked for.
  const QString id = "a/b c?d#1";
  // Each reserved character is percent-encoded: "/" as %2F, space as %20, "?" as %3F, "#" as %23.
  const QString encoded = "a%2Fb%20c%3Fd%231";
  // Matched by fragment, since the exact path carries the encoded id.
  screen.http().onMatch("PUT", "/v2").json(finishReply({1, 0, 1}, ranks(5, 1), Value(), noLevelUp()));
  Stack st = openResult(id);
  screen.settle();
  ASSERT_EQ(screen.http().count("PUT", "/v2"), 1) << screen.http().describe();
  EXPECT_EQ(screen.http().find("PUT", "/v2")->url, api("/users/dmes/" + encoded + "/v2"));
  ASSERT_TRUE(screen.tap(st.result->lookResultBt()));
  ASSERT_EQ(screen.http().count("GET", "/segments"), 1) << screen.http().describe();
  EXPECT_EQ(screen.http().find("GET", "/segments")->url, api("/users/dmes/" + encoded + "/segments"));
}

TEST_F(ResultScreen, ReviewStaysWhenTheReplyIsNoListOfQuestions) {
  Stack st = finishWith(finishReply({1, 0, 1}, ranks(5, 1), Value(), noLevelUp()));
  screen.settle();
  // A reply with a code and a message, not a list, leaves the screen in place and shows the
  // message as a hint.
  screen.http().onPath("GET", "/kemoraapi/v1/users/dmes/77/segments").json(Value::Map{{"code", 1}, {"msg", "练习不存在"}});
  ASSERT_TRUE(screen.tap(st.result->lookResultBt()));
  screen.runPending();
  EXPECT_EQ(screen.topViewController(), st.result);
  EXPECT_EQ(hintOn(*st.result), "练习不存在");
  // A failed request is only logged; the button answers again.
  screen.http().onPath("GET", "/kemoraapi/v1/users/dmes/77/segments").status(500);
  ASSERT_TRUE(screen.tap(st.result->lookResultBt()));
  screen.runPending();
  EXPECT_EQ(screen.http().count("GET", "/segments"), 2);
  EXPECT_EQ(screen.topViewController(), st.result);
}

TEST_F(ResultScreen, StudyAgainSignsTheUnitAndHandsTheNewSessionToTheAnsweringScreen) {
  const struct {
    const char* unit;
    bool smart;
  } cases[] = {{"12", false}, {"-1", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.unit);
    screen.restart();
    prepare();
    screen.http().onPath("PUT", "/kemoraapi/v1/users/dmes/77/v2").json(finishReply({1, 0, 1}, ranks(5, 1), Value(), noLevelUp()));
    // The session is 77 and the unit is the case's.
    Stack st = openResult(screen, "77", c.unit);
    screen.runPending();
    screen.settle();
    ASSERT_TRUE(screen.tap(st.result->studyAgainBt()));
    // The loading indicator takes the second tap.
    EXPECT_FALSE(screen.tap(st.result->studyAgainBt()));
    ASSERT_EQ(screen.http().count("POST", "/users/dmes"), 1) << screen.http().describe();
    const auto& post = *screen.http().find("POST", "/users/dmes");
    const QString signature = post.queryItem("signature");
    // Only the signature's prefix is checked.
    EXPECT_TRUE(signature.startsWith("bbpnqjoeeyzu_"));
    if (c.smart) {
      EXPECT_EQ(post.url, api("/users/dmes?signature=") + signature);
      EXPECT_EQ(post.jsonBody, Value(Value::Map{{"unitid", "-1"}, {"signature", signature}}));
    } else {
      EXPECT_EQ(post.queryItem("unitid"), "12");
      EXPECT_EQ(post.jsonBody, Value(Value::Map{{"signature", signature}}));
    }
    // The loading text shows while the POST is pending.
    EXPECT_TRUE(screen.isShowing("取题中..."));

    ASSERT_TRUE(screen.http().respond("POST", "/users/dmes", FakeHttp::Reply::json(sessionReply(78))));
    screen.settle();
    // The existing answering screen, not a new one, comes back to the top with the new session and
    // the same unit; the result screen is popped, leaving two screens.
    EXPECT_EQ(screen.topViewController(), st.exercise);
    EXPECT_EQ(st.exercise->dict(), sessionReply(78));
    EXPECT_EQ(st.exercise->unitid(), c.unit);
    EXPECT_EQ(st.nav->viewControllers().size(), 2u);
  }
}

TEST_F(ResultScreen, StudyAgainStaysWithTheMessageWhenNoSessionComes) {
  const struct {
    const char* name;
    FakeHttp::Reply reply;
    // Cases: a refusal code shows its "msg"; a session with an empty segment list shows the
    // no-question hint; a 400 shows its "msg".
    const char* hint;
  } cases[] = {
      {"refused", FakeHttp::Reply::json(Value::Map{{"code", 2}, {"msg", "体力不足"}}), "体力不足"},
      {"no question", FakeHttp::Reply::json(Value::Map{{"id", 5}, {"segments", Value::List{}}}), "暂时没有题目，请稍后再试"},
      {"failed", FakeHttp::Reply::withStatus(400, Value::Map{{"msg", "签名错误"}}), "签名错误"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    screen.restart();
    prepare();
    Stack st = finishWith(finishReply({1, 0, 1}, ranks(5, 1), Value(), noLevelUp()));
    screen.settle();
    screen.http().onPath("POST", "/kemoraapi/v1/users/dmes").reply(c.reply);
    ASSERT_TRUE(screen.tap(st.result->studyAgainBt()));
    screen.runPending();
    EXPECT_EQ(screen.topViewController(), st.result);
    EXPECT_EQ(hintOn(*st.result), c.hint);
    screen.settle();
    // After settle the loading text is gone.
    EXPECT_FALSE(screen.isShowing("取题中..."));
    // It can try again.
    ASSERT_TRUE(screen.tap(st.result->studyAgainBt()));
    EXPECT_EQ(screen.http().count("POST", "/users/dmes"), 2);
  }
}

// Four kinds of failure, including a timeout and an HTML page, all show the same hint, whatever
// message the reply carries.
TEST_F(ResultScreen, RankBoardOpensOnlyBehindItsCheck) {
  Stack st = finishWith(finishReply({1, 0, 1}, ranks(5, 1), Value(), noLevelUp()));
  screen.settle();
  // Any failure: the same message.
  for (const auto& failure : {FakeHttp::Reply::withStatus(403), FakeHttp::Reply::withStatus(500, Value::Map{{"msg", "x"}}),
                              FakeHttp::Reply::timedOut(), FakeHttp::Reply::text("<html/>", "text/html")}) {
    screen.http().onPath("GET", "/kemoraapi/v1/users/ranks/board").reply(failure);
    ASSERT_TRUE(screen.tap(st.result->rankButton()));
    screen.runPending();
    EXPECT_EQ(hintOn(*st.result), "你的排名太低，暂时还无法看到排行榜");
    EXPECT_EQ(screen.topViewController(), st.result);
  }
  // A 403 from the check leaves the stored token in place.
  EXPECT_FALSE(UserInfo::shareUserInfo().token().isNothing()) << "the check never signs the student out";

  ASSERT_TRUE(screen.tap(st.result->rankButton()));
  // A second tap while the check is pending sends nothing: only one request is pending.
  ASSERT_TRUE(screen.tap(st.result->rankButton()));
  const auto* check = screen.http().findLast("GET", "/users/ranks/board");
  ASSERT_TRUE(check);
  EXPECT_EQ(check->headers.keys(), QStringList{"Authorization"});
  EXPECT_EQ(screen.http().pendingCount(), 1);
  ASSERT_TRUE(screen.http().respond("GET", "/ranks/board", FakeHttp::Reply::json(Value::Map{{"code", 0}})));
  screen.settle();
  auto board = screen.topAs<RankViewController>();
  ASSERT_TRUE(board);
  // The board opened from the result screen has its animation flag off.
  EXPECT_FALSE(board->ishaveAnimation());
}

// Back after the finish pops both the result and the answering screen, leaving only the root.
TEST_F(ResultScreen, BackReturnsToTheRootOfTheStudyStack) {
  Stack st = finishWith(finishReply({1, 0, 1}, ranks(5, 1), Value(), noLevelUp()));
  screen.settle();
  ASSERT_TRUE(screen.tap(st.result->leftButton()));
  screen.runPending();
  EXPECT_EQ(st.nav->viewControllers().size(), 1u);
  EXPECT_EQ(screen.topViewController(), st.root);
}

}  // namespace
