// The rank board: both layouts with the student's own row, an unmatched
// "rankid", medals and numbers, titles in reused rows, taps on rows, the
// guide laid over the student's row after the scroll, the rules popup and
// the student card.
#include "RewardsTestSupport.h"
#include "ShadePixels.h"

#include "platform/ui/WebEngineTest.h"
#include "rewards/FindViewController.h"
#include "rewards/RankViewController.h"
#include "shell/GuideShade.h"
#include "shell/KMLabel894000_2.h"
#include "social/DetialInfoViewController.h"

using namespace rewards_test;

namespace {

// Builds count entries with ranks starting at from and ids starting at firstId, named after their
// rank. The last two arguments cycle through i % 3 and i % 7.
Value::List entries(int from, int count, int firstId) {
  Value::List out;
  for (int i = 0; i < count; ++i) out.push_back(entry(firstId + i, from + i, QString("同学%1").arg(from + i), i % 3, i % 7));
  return out;
}

// A full board answer: rankid picks the student's entry by id, top is the leading list and user is
// the list around the student.
Value board(const Value::List& top, const Value::List& user, int rankid) {
  return Value{{"code", 0},
               {"rankid", rankid},
               {"bounsPoints", 20},
               {"ruleDesc", "排行榜按学分排名\n每天5点发奖励\n名次越高奖励越多"},
               {"ruleDetail", "<p>规则<b>详情</b></p>"},
               {"rankIntervalStart", 1},
               {"rankIntervalEnd", 100},
               {"top", Value(top)},
               {"user", Value(user)}};
}

class RankBoard : public RewardsTest {
 protected:
  // Opens a board on the discovery tab; the clock stands at the answer.
  std::shared_ptr<RankViewController> open(const Value& answer, bool guide = false) {
    screen.http().onPath("GET", "/kemoraapi/v1/users/ranks/board").always().json(answer);
    auto page = std::make_shared<RankViewController>();
    // The guide flag is set before the page is pushed.
    page->setIshaveAnimation(guide);
    board_ = push(page, 3, false);
    return board_;
  }
  // Returns the medal image name if the mark button has one, otherwise the number label's text. It
  // returns "?" when the table has no cell for that row.
  QString rankOf(int section, int row) {
    auto cell = board_->table()->cellForRow(ui::IndexPath{section, row});
    if (!cell) return "?";
    auto mark = std::dynamic_pointer_cast<ui::Button>(cell->contentView()->viewWithTag(RankViewController::kRankMark));
    auto number = std::dynamic_pointer_cast<ui::Label>(mark->viewWithTag(RankViewController::kRankNumber));
    return mark->currentImageName().isEmpty() ? number->text() : mark->currentImageName();
  }
  // Rows in the student's own section use the own background: section 3 in the WithUser layout,
  // section 1 in the TopOnly layout.
  QString background(int section, int row) {
    auto cell = board_->table()->cellForRow(ui::IndexPath{section, row});
    auto bg = cell->contentView()->viewWithTag(section == 3 || (board_->layout() == RankViewController::Layout::TopOnly && section == 1)
                                                   ? RankViewController::kMeBackground
                                                   : RankViewController::kBackground);
    return std::dynamic_pointer_cast<ui::ImageView>(bg)->image().name();
  }
  std::shared_ptr<RankViewController> board_;
};

TEST_F(RankBoard, WithUserEntriesFiveSectionsAroundTheStudent) {
  // Top ranks 1 to 10 have ids 1 to 10, and user ranks 20 to 24 have ids 50 to 54. rankid 52
  // therefore makes the student rank 22.
  open(board(entries(1, 10, 1), entries(20, 5, 50), 52));
  EXPECT_EQ(board_->layout(), RankViewController::Layout::WithUser);
  auto table = board_->table();
  // The five sections are the 10 top rows, one 72*s row, ranks 20 and 21, the student's 265*s row,
  // and ranks 23 and 24.
  ASSERT_EQ(table->numberOfSections(), 5);
  EXPECT_EQ(table->numberOfRows(0), 10);
  EXPECT_EQ(table->numberOfRows(1), 1);
  EXPECT_EQ(table->numberOfRows(2), 2);
  EXPECT_EQ(table->numberOfRows(3), 1);
  EXPECT_EQ(table->numberOfRows(4), 2);
  const qreal s = ui::screenWidth() / 750;
  EXPECT_NEAR(table->rectForRow(ui::IndexPath{1, 0}).height(), 72 * s, 1e-9);
  EXPECT_NEAR(table->rectForRow(ui::IndexPath{3, 0}).height(), 265 * s, 1e-9);
  EXPECT_EQ(board_->meList().at(0)["curRank"].integerValue(), 22);
  // Ranks 1 to 3 show medal images, rank 4 shows its number, and top rows use bg_1.
  EXPECT_EQ(rankOf(0, 0), "frist_rank");
  EXPECT_EQ(rankOf(0, 2), "third_rank");
  EXPECT_EQ(rankOf(0, 3), "4");
  EXPECT_EQ(background(0, 3), "bg_1");

  // 0.5 s after the answer the student's row scrolls to the middle.
  screen.advance(0.5);
  screen.settle();
  EXPECT_TRUE(board_->meIndexPath());
  EXPECT_EQ(rankOf(3, 0), "22");
  EXPECT_EQ(rankOf(2, 0), "20");
  EXPECT_EQ(background(3, 0), "bg_2");
  // The expected text includes its trailing spaces exactly.
  EXPECT_TRUE(screen.isShowing("保持当前排名今日可获得 20金币        "));
  EXPECT_TRUE(screen.isShowing("年级越高金币奖励越多"));
  const QRectF me = table->rectForRow(ui::IndexPath{3, 0});
  // The student's row is centred: the offset is the row centre minus half the table height, capped
  // at the maximum offset.
  EXPECT_NEAR(table->contentOffset().y(), std::min(me.center().y() - table->diy_height() / 2, table->maximumContentOffset().y()), 0.5);
  EXPECT_FALSE(board_->guideLayer()) << "no guide unless the rank guide opened the board";
  screen.snapshot("rank-board-with-user");
  EXPECT_TRUE(ui::Image::missingNames().isEmpty()) << ui::Image::missingNames().join(", ");
}

TEST_F(RankBoard, WithoutUserEntriesTheTopListIsSplitAtTheStudent) {
  // rankid 5 among 12 gives ranks 1 to 4, then the student alone, then ranks 6 to 12.
  open(board(entries(1, 12, 1), {}, 5));  // the student is the fifth of twelve
  EXPECT_EQ(board_->layout(), RankViewController::Layout::TopOnly);
  auto table = board_->table();
  ASSERT_EQ(table->numberOfSections(), 3);
  EXPECT_EQ(table->numberOfRows(0), 4);
  EXPECT_EQ(table->numberOfRows(1), 1);
  EXPECT_EQ(table->numberOfRows(2), 7);
  screen.advance(0.5);
  screen.settle();
  EXPECT_EQ(rankOf(1, 0), "5");
  EXPECT_EQ(background(1, 0), "bg_1");
  table->scrollToRow(ui::IndexPath{2, 6}, ui::TableView::ScrollPosition::Bottom, false);
  screen.runPending();
  // In section 2, row 5 is rank 11 and row 4 is rank 10: rows from rank 11 on switch to bg_2.
  EXPECT_EQ(background(2, 5), "bg_2") << "rank 11";
  EXPECT_EQ(background(2, 4), "bg_1") << "rank 10";
  EXPECT_EQ(rankOf(2, 6), "12");
  screen.snapshot("rank-board-top-only");

  // The student at the top of the board shows a medal in the own row.
  relaunch();
  // With the student at rank 1, section 0 is empty and the own row shows the first medal.
  open(board(entries(1, 12, 1), {}, 1));
  screen.advance(0.5);
  EXPECT_EQ(board_->table()->numberOfRows(0), 0);
  EXPECT_EQ(rankOf(1, 0), "frist_rank");
}

TEST_F(RankBoard, AnUnmatchedRankidMakesNoRowTheStudentsAndTheListStaysAtItsTop) {
  // rankid 999 matches no id. The guide flag is set, but no guide appears and the list is not
  // scrolled.
  open(board(entries(1, 10, 1), entries(20, 5, 50), 999), true);
  EXPECT_FALSE(board_->meIndexPath());
  EXPECT_EQ(board_->table()->numberOfRows(3), 0);
  EXPECT_EQ(board_->table()->numberOfRows(2), 5) << "the students around are all shown";
  screen.advance(0.5);
  screen.settle();
  EXPECT_EQ(board_->table()->contentOffset().y(), 0);
  EXPECT_FALSE(board_->guideLayer()) << "no row is the student's: no guide";
  EXPECT_FALSE(screen.isShowingPart("保持当前排名"));

  relaunch();
  // In the TopOnly layout with no match, all 12 rows stay in section 0 and section 1 is empty.
  open(board(entries(1, 12, 1), {}, 999), true);
  EXPECT_EQ(board_->table()->numberOfRows(0), 12);
  EXPECT_EQ(board_->table()->numberOfRows(1), 0);
  screen.advance(1.5);
  EXPECT_FALSE(board_->guideLayer());
}

TEST_F(RankBoard, TitlesNamesAndSexIconsOfReusedRowsAreTheirOwn) {
  EXPECT_EQ(RankViewController::achievementTitle(Value(1)), "酷酷の学神");
  EXPECT_EQ(RankViewController::achievementTitle(Value(2)), "帅帅の学星");
  EXPECT_EQ(RankViewController::achievementTitle(Value(5)), "萌萌の学沫");
  EXPECT_EQ(RankViewController::achievementTitle(Value(0)), "");
  EXPECT_EQ(RankViewController::achievementTitle(Value(7)), "");
  Value::List user;
  for (int i = 0; i < 30; ++i) {
    // Odd i gives a name, gender 1 and a fifth argument of 3, which should read as "乖乖の学民". Even i
    // gives no name, gender 9 and 7, which should leave the title and icon empty and show the
    // placeholder name.
    Value e = entry(100 + i, 40 + i, i % 2 ? QString("同学%1").arg(i) : QString(), i % 2 ? 1 : 9, i % 2 ? 3 : 7);
    user.push_back(e);
  }
  open(board(entries(1, 3, 1), user, 100));
  auto table = board_->table();
  // Scrolling to the bottom and then back to the top reuses cells in both directions. Only section
  // 4 is checked, against belowList by row.
  for (int pass = 0; pass < 2; ++pass) {
    table->setContentOffset(QPointF(0, pass == 0 ? table->maximumContentOffset().y() : 0));
    screen.runPending();
    for (const auto& ip : table->indexPathsForVisibleRows()) {
      if (ip.section != 4) continue;
      auto cell = table->cellForRow(ip);
      const Value& e = board_->belowList().at(ip.row);
      auto title = std::dynamic_pointer_cast<ui::Label>(cell->contentView()->viewWithTag(RankViewController::kTitle));
      auto name = std::dynamic_pointer_cast<ui::Label>(cell->contentView()->viewWithTag(RankViewController::kName));
      auto sex = std::dynamic_pointer_cast<ui::ImageView>(cell->contentView()->viewWithTag(RankViewController::kSexIcon));
      const bool odd = e["gender"].integerValue() == 1;
      EXPECT_EQ(title->text(), odd ? "乖乖の学民" : "");
      EXPECT_EQ(name->text(), odd ? e["nickName"].text() : "没有名字");
      EXPECT_EQ(sex->image().name(), odd ? "female" : "");
    }
  }
}

TEST_F(RankBoard, ARowOpensNothingButTheDetailOfAStudentAndTheConnectorNothing) {
  open(board(entries(1, 3, 1), entries(20, 3, 50), 51));
  // Tapping the single row in section 1 opens nothing, and the board stays on top.
  board_->table()->tapRow(ui::IndexPath{1, 0});
  EXPECT_TRUE(board_->clickDict().isAbsent());
  EXPECT_EQ(top<RankViewController>(3), board_);
  board_->table()->tapRow(ui::IndexPath{0, 1});
  board_->table()->tapRow(ui::IndexPath{0, 1});  // a second tap while the card slides in
  // The second tap must not push a second card: the stack holds the root, the board and one card,
  // which gets uid 1002 and masterid 2002 as text.
  EXPECT_EQ(board_->clickDict()["uid"].integerValue(), 1002);
  screen.settle();
  auto card = top<DetialInfoViewController>(3);
  ASSERT_TRUE(card);
  EXPECT_EQ(card->iddd(), "1002");
  EXPECT_EQ(card->masterid(), "2002");
  EXPECT_EQ(stack(3)->viewControllers().size(), 3u);
}

TEST_F(RankBoard, TheGuideStandsOverTheStudentsRowAfterTheScrollAndItsSpotOpensTheCard) {
  // A grades list is set so the card can show grade id 7 by its name.
  UserInfo::shareUserInfo().setGrades(Value::List{Value{{"id", 7}, {"name", "初一"}, {"ord", 1}}});
  open(board(entries(1, 10, 1), entries(20, 5, 50), 52), true);
  EXPECT_FALSE(board_->guideLayer());
  screen.advance(0.5);
  // The guide is not laid at 0.5 s, while the scroll runs; it is laid by 0.9 s, after the scroll
  // has ended.
  EXPECT_FALSE(board_->guideLayer()) << "laid when the scroll has ended";
  screen.advance(0.4);
  ASSERT_TRUE(board_->guideLayer());
  auto cell = board_->table()->cellForRow(ui::IndexPath{3, 0});
  ASSERT_TRUE(cell);
  auto avatar = cell->contentView()->viewWithTag(RankViewController::kAvatar);
  // The avatar's rect is taken in the board view's coordinates; the spot must be centred on it
  // within half a point.
  const QRectF onScreen = avatar->convertRectToView(avatar->bounds(), board_->view().get());
  const QRectF spot = board_->spotView()->frame();
  EXPECT_NEAR(spot.center().x(), onScreen.center().x(), 0.5);
  EXPECT_NEAR(spot.center().y(), onScreen.center().y(), 0.5);
  // The spot is 135.05 design units wide, scaled by screen width / 750.
  EXPECT_NEAR(spot.width(), 135.05 * ui::screenWidth() / 750, 1e-6);
  EXPECT_EQ(board_->spotView()->imageName(), "bbb");
  EXPECT_EQ(board_->pulseView()->imageName(), "www");
  auto tip = std::dynamic_pointer_cast<ui::ImageView>(board_->guideLayer()->subviews().back());
  EXPECT_EQ(tip->imageName(), "guide_tip_19");
  ASSERT_TRUE(board_->pulseTimer() && board_->pulseTimer()->isValid());
  screen.advance(1.25);
  // After 1.25 s the pulse view's presented scale is below 1.
  EXPECT_LT(board_->pulseView()->presentedTransform().m11(), 1.0) << "the spot breathes";
  screen.snapshot("rank-board-guide");

  // The timer is kept so the test can see it invalidated once the guide closes.
  auto timer = board_->pulseTimer();
  // Tapping the spot closes the guide and opens the card of the rank-22 student.
  ASSERT_TRUE(screen.tap(board_->spotView()));
  EXPECT_FALSE(board_->guideLayer());
  EXPECT_FALSE(timer->isValid());
  EXPECT_TRUE(screen.isShowing("同学22"));
  EXPECT_TRUE(screen.isShowing("浙江省 杭州市"));
  EXPECT_TRUE(screen.isShowing("杭州中学"));
  EXPECT_TRUE(screen.isShowing("初一"));
  EXPECT_TRUE(screen.isShowing("   加油"));
  screen.snapshot("rank-board-card");
  EXPECT_TRUE(ui::Image::missingNames().isEmpty()) << ui::Image::missingNames().join(", ");
}

// The guide's dark views meet on whole points: no lighter line runs down
// from the spotlight's sides or along its top and bottom, drawn at the
// window's scale or a snapshot's.
TEST_F(RankBoard, TheGuidesDarkAreaHasNoSeam) {
  open(board(entries(1, 10, 1), entries(20, 5, 50), 52), true);
  screen.advance(2.0);
  ASSERT_TRUE(board_->guideLayer());
  const QRectF spot = board_->spotView()->frame();
  // The spot's left edge must not fall on a whole point, or the seam check would prove nothing;
  // both scale 1 and scale 2 are checked.
  ASSERT_NE(spot.left(), std::round(spot.left())) << "a spotlight on whole points shows nothing";
  for (const qreal scale : {1.0, 2.0}) {
    const shade_pixels::Seams seams = shade_pixels::in(*board_->guideLayer(), scale, GuideShade::kAlpha);
    EXPECT_EQ(seams.count, 0) << "scale " << scale << ", first at " << seams.first.x() << "," << seams.first.y()
                              << " alpha " << seams.firstAlpha;
  }
}

TEST_F(RankBoard, TheDarkAreaClosesTheGuideAndNothingElse) {
  open(board(entries(1, 10, 1), entries(20, 5, 50), 52), true);
  screen.advance(2.0);
  ASSERT_TRUE(board_->guideLayer());
  auto timer = board_->pulseTimer();
  // A tap at the corner lands on the dark area. It closes the guide, stops the pulse and opens no
  // popup.
  ASSERT_TRUE(screen.tapAt(QPointF(5, 5)));
  EXPECT_FALSE(board_->guideLayer());
  EXPECT_FALSE(timer->isValid());
  EXPECT_TRUE(board_->popupViews().empty());
}

TEST_F(RankBoard, TheCardsRowsSayUnknownWhereTheEntryIsSilent) {
  Value e = entry(1, 1, "");
  e.set("city", Value());
  e.set("school", "");
  e.set("grade", 99);
  e.set("psign", "");
  e.set("gender", "x");
  // A null city and an empty school both read "未知", and grade 99 reads "其他". The card shows
  // exactly two "未知" rows.
  EXPECT_EQ(RankViewController::locationText(e), "未知");
  EXPECT_EQ(RankViewController::schoolText(e), "未知");
  EXPECT_EQ(RankViewController::gradeText(e), "其他");
  // Entry id 1 is alone in the top list and rankid 1 matches it, so its row carries the guide.
  open(board({e}, {}, 1), true);
  screen.advance(2.0);
  ASSERT_TRUE(board_->guideLayer());
  ASSERT_TRUE(screen.tap(board_->spotView()));
  EXPECT_TRUE(screen.isShowing("没有名字"));
  EXPECT_TRUE(screen.isShowing("   这个家伙很懒，什么都没留下"));
  EXPECT_EQ(screen.viewsWithText("未知").size(), 2u);
}

TEST_F(RankBoard, TheRulesPopupShowsTheDetailAsInertHtmlAndOneLinePerRule) {
  open(board(entries(1, 3, 1), {}, 2));
  ASSERT_TRUE(screen.tap(board_->rightButton()));
  screen.settle();
  auto web = board_->ruleWebView();
  ASSERT_TRUE(web);
  // The rule detail is wrapped in a div, and the page carries a script-src 'none' policy and a
  // format-detection tag.
  EXPECT_TRUE(web->html().contains("<div><p>规则<b>详情</b></p></div>"));
  EXPECT_TRUE(web->html().contains("script-src 'none'")) << "the service's HTML runs no script";
  EXPECT_TRUE(web->html().contains("format-detection"));
  int lines = 0;
  // ruleDesc holds three lines separated by newlines, so three KMLabel894000_2 labels are
  // expected.
  for (const auto& v : board_->view()->subviews())
    if (std::dynamic_pointer_cast<KMLabel894000_2>(v)) ++lines;
  EXPECT_EQ(lines, 3);
  EXPECT_TRUE(screen.isShowing("每天5点发奖励"));
  screen.snapshot("rank-board-rules");

  // The dimming view does not close it; the close button does, rule lines and all.
  ASSERT_TRUE(screen.tapAt(QPointF(5, 5)));
  // The tap on the dimming view leaves the popup open; the last popup view is the close button.
  EXPECT_FALSE(board_->popupViews().empty());
  ASSERT_TRUE(screen.tap(board_->popupViews().back()));
  EXPECT_TRUE(board_->popupViews().empty());
  EXPECT_FALSE(screen.isShowing("每天5点发奖励"));
  EXPECT_TRUE(screen.isShowing("规则")) << "the rules button keeps its caption";
}

TEST_F(RankBoard, ARefusedBoardSaysWhyAndAnErrorPageSaysTheNetwork) {
  struct Case {
    FakeHttp::Reply reply;
    QString hint;
  };
  // A 409 shows the server's msg, while an HTML 500 and a timeout show the network hint. In every
  // case the table has no sections.
  const Case cases[] = {
      {FakeHttp::Reply::withStatus(409, Value{{"code", 1}, {"msg", "排行榜将在10级开通"}}), "排行榜将在10级开通"},
      {FakeHttp::Reply::text("<html>500</html>", "text/html", 500), "网络不给力，请稍后再试"},
      {FakeHttp::Reply::timedOut(), "网络不给力，请稍后再试"},
  };
  for (const Case& c : cases) {
    relaunch();
    screen.http().onPath("GET", "/kemoraapi/v1/users/ranks/board").always().reply(c.reply);
    board_ = push(std::make_shared<RankViewController>());
    EXPECT_EQ(hintOn(*board_), c.hint);
    EXPECT_EQ(board_->table()->numberOfSections(), 0);
  }
}

}  // namespace
