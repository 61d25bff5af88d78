// The rewards tab: its segment bar over the two pages, the segment dots and
// the tab's dot, "RefreashRedNumber", and the first-run claim guide over the
// claim button of task 1 (and the rank guide over the discovery tab's rank
// entry).
#include "RewardsTestSupport.h"

#include "platform/core/NotificationCenter.h"
#include "platform/core/UserDefaults.h"
#include "rewards/FindViewController.h"
#include "rewards/RankRewardViewController.h"
#include "rewards/RankViewController.h"
#include "rewards/RewardViewController.h"
#include "rewards/TaskRewardViewController.h"

using namespace rewards_test;

namespace {

class RewardTab : public RewardsTest {
 protected:
  // showTab() opens tab 1 and returns its root.
  std::shared_ptr<RewardViewController> showTab() {
    EXPECT_TRUE(tapTab(1));
    screen.settle();
    return root<RewardViewController>(1);
  }
  // reminders() counts the requests sent to /users/remind.
  int reminders() { return screen.http().count("GET", "/users/remind"); }
};

TEST_F(RewardTab, SegmentDotsAndTheTabDotFollowTheCounts) {
  auto tab = showTab();
  const qreal s = ui::screenWidth() / 750;
  struct Case {
    Value reply;
    bool tasksDot, rankDot, tabDot;
  };
  // The tasks dot follows jobRewards > 0 and the rank dot follows messageBonus > 0. The tab dot
  // lights for any nonzero count, so -1 lights only the tab dot. Texts such as "3" count as
  // numbers, and an empty map shows nothing.
  const Case cases[] = {
      {Value{{"jobRewards", 2}, {"messageBonus", 0}}, true, false, true},
      {Value{{"jobRewards", 0}, {"messageBonus", 1}}, false, true, true},
      {Value{{"jobRewards", 0}, {"messageBonus", 0}}, false, false, false},
      {Value{{"jobRewards", -1}, {"messageBonus", 0}}, false, false, true},  // a negative count: no segment dot
      {Value{{"jobRewards", "3"}, {"messageBonus", "2"}}, true, true, true},
      {Value(Value::Map{}), false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reply.toJson().toStdString());
    tab->initRedDianWithDict(c.reply);
    tab->initRedDianWithDict(c.reply);  // a second answer replaces, never doubles
    EXPECT_EQ(bool(tab->tasksDot()), c.tasksDot);
    EXPECT_EQ(bool(tab->rankDot()), c.rankDot);
    EXPECT_EQ(tabs->redDot(KMTabBarController::Rewards)->alpha(), c.tabDot ? 1.0 : 0.0);
    int dots = 0;
    // Red views of 20 x 20 design units are counted, so dots left over from an earlier answer
    // would be caught.
    for (const auto& v : tab->view()->subviews())
      if (v->frame().size() == QSizeF(20 * s, 20 * s) && v->backgroundColor() == QColor(Qt::red)) ++dots;
    EXPECT_EQ(dots, int(c.tasksDot) + int(c.rankDot));
  }
  tab->initRedDianWithDict(Value{{"jobRewards", 1}, {"messageBonus", 1}});
  // At s = 0.5, the dots are 10 x 10 points at (160, 89) and (315, 89).
  EXPECT_TRUE(near(tab->tasksDot()->frame(), QRectF(320 * s, 178 * s, 20 * s, 20 * s)));
  EXPECT_TRUE(near(tab->rankDot()->frame(), QRectF(630 * s, 178 * s, 20 * s, 20 * s)));
  screen.snapshot("rewards-tab-dots");
}

TEST_F(RewardTab, TheDotsStayUntilAnAnswerComesAndARefreshAsksAgain) {
  // Clearing the rules and answering only the polls leaves every reminder waiting for the manual
  // replies below.
  screen.http().clearRules();
  answerPolls();
  auto tab = showTab();
  // Every reminder of this visit answers "something to claim on both pages".
  screen.http().respondAll(FakeHttp::Reply::json(Value{{"jobRewards", 1}, {"messageBonus", 1}}));
  screen.runPending();
  ASSERT_TRUE(tab->tasksDot() && tab->rankDot());

  const int before = reminders();
  platform::NotificationCenter::shared().post("RefreashRedNumber");
  // Each post sends one reminder at once.
  EXPECT_EQ(reminders(), before + 1);
  EXPECT_TRUE(tab->tasksDot()) << "the dots wait for the answer";
  ASSERT_TRUE(screen.http().respond("GET", "/users/remind", FakeHttp::Reply::timedOut()));
  screen.runPending();
  EXPECT_TRUE(tab->tasksDot() && tab->rankDot()) << "a failed request leaves the dots as they were";

  platform::NotificationCenter::shared().post("RefreashRedNumber");
  // A jobRewards of 0 and a missing messageBonus clear both dots, and the itip count is stored as
  // the text "4".
  ASSERT_TRUE(screen.http().respond("GET", "/users/remind", FakeHttp::Reply::json(Value{{"jobRewards", 0}, {"itip", 4}})));
  screen.runPending();
  EXPECT_FALSE(tab->tasksDot());
  EXPECT_FALSE(tab->rankDot());
  EXPECT_EQ(UserInfo::shareUserInfo().itip().text(), "4");
}

TEST_F(RewardTab, AVisitSendsItsOwnReminderAndBothPollsAndAForbiddenOneSignsOut) {
  showTab();
  ASSERT_TRUE(tapTab(0));
  screen.settle();
  const int before = reminders();
  const int actives = screen.http().count("GET", "/promos/active/");
  ASSERT_TRUE(tapTab(1));
  screen.settle();
  // The tab controller's own, the tab's own for its dots, the tab-root poll.
  EXPECT_EQ(reminders(), before + 3);
  EXPECT_EQ(screen.http().count("GET", "/promos/active/"), actives + 1);

  // With the rules cleared, the reminder waits for the 403 below.
  screen.http().clearRules();
  platform::NotificationCenter::shared().post("RefreashRedNumber");
  ASSERT_TRUE(screen.http().respond("GET", "/users/remind", FakeHttp::Reply::withStatus(403, Value{{"detail", "x"}})));
  screen.runPending();
  screen.settle();
  EXPECT_TRUE(UserInfo::shareUserInfo().token().isNothing()) << "unlike the tab-root poll, this one signs out";
}

TEST_F(RewardTab, TheSegmentBarSwitchesThePagesWithACrossDissolve) {
  screen.http().onPath("GET", "/kemoraapi/v1/users/jobs/v2").always().json(jobList({group("新手任务", {task(1, "注册", 1)})}));
  screen.http().onPath("GET", "/kemoraapi/v1/users/ranks/bonus").always().json(Value{{"tips", "每天5:00发放奖励"}, {"rankBonus", Value::List{}}});
  auto tab = showTab();
  EXPECT_FALSE(screen.isShowingPart("即将开放"));
  EXPECT_EQ(tab->segmentBar()->imageName(), "lingshang_task_bar");
  EXPECT_EQ(tab->currentVC(), std::static_pointer_cast<ui::ViewController>(tab->trvc()));
  EXPECT_EQ(tab->trvc()->view()->superview(), tab->contentView());
  EXPECT_EQ(tab->trvc()->view()->frame(), QRectF(QPointF(0, 0), tab->contentView()->size()));
  const qreal s = ui::screenWidth() / 750;
  // The content view is 633 x 909 design units, centred on a 375-point width. At s = 0.5 it is
  // 316.5 wide at x = 29.25 and y = 131.5.
  EXPECT_TRUE(near(tab->contentView()->frame(), QRectF((375 - 633 * s) / 2, 263 * s, 633 * s, 909 * s)));

  // The tasks half while the tasks page shows: the page stays.
  ASSERT_TRUE(screen.tap(tab->segmentButton(0)));
  screen.settle();
  EXPECT_EQ(tab->trvc()->view()->superview(), tab->contentView());
  // The half that is showing is disabled.
  EXPECT_FALSE(tab->segmentButton(0)->isEnabled());

  const int bonus = screen.http().count("GET", "/users/ranks/bonus");
  ASSERT_TRUE(screen.tap(tab->segmentButton(1)));
  EXPECT_EQ(tab->segmentBar()->imageName(), "lingshang_rank_bar");
  EXPECT_EQ(screen.http().count("GET", "/users/ranks/bonus"), bonus + 1) << "the page loads as it comes";
  screen.advance(0.05);
  // Halfway through the 0.1 s dissolve, the new page is partly visible.
  EXPECT_GT(tab->rrvc()->view()->presentedAlpha(), 0.0);
  EXPECT_LT(tab->rrvc()->view()->presentedAlpha(), 1.0) << "a cross-dissolve of 0.1 s";
  screen.advance(0.1);
  EXPECT_EQ(tab->currentVC(), std::static_pointer_cast<ui::ViewController>(tab->rrvc()));
  // Once the dissolve ends, the old page's view is removed.
  EXPECT_FALSE(tab->trvc()->view()->superview());
  EXPECT_TRUE(tab->segmentButton(0)->isEnabled());
  EXPECT_FALSE(tab->segmentButton(1)->isEnabled());
  EXPECT_TRUE(screen.isShowing("10级解锁排行榜"));
  screen.snapshot("rewards-tab-rank-rewards-empty");

  // The disabled half does nothing.
  const int again = screen.http().count("GET", "/users/ranks/bonus");
  screen.tap(tab->segmentButton(1));
  EXPECT_EQ(screen.http().count("GET", "/users/ranks/bonus"), again);

  const int jobs = screen.http().count("GET", "/users/jobs/v2");
  ASSERT_TRUE(screen.tap(tab->segmentButton(0)));
  screen.settle();
  // Going back to tasks reloads the job list once.
  EXPECT_EQ(screen.http().count("GET", "/users/jobs/v2"), jobs + 1);
  EXPECT_EQ(tab->currentVC(), std::static_pointer_cast<ui::ViewController>(tab->trvc()));
  EXPECT_FALSE(tab->rrvc()->view()->superview());
  EXPECT_TRUE(tab->rrvc()->view()->subviews().empty()) << "the rank rewards page keeps nothing between visits";
}

// The claim guide's spotlight and the rank guide's stand at fixed places; the
// claim button of task 1 and the rank entry must lie under them.
TEST_F(RewardTab, TheGuidesSpotlightTheClaimButtonOfTaskOneAndTheRankEntry) {
  // The destructor restores the 375 x 667 screen even when an ASSERT leaves the test early.
  struct RestoreScreen {
    ~RestoreScreen() { platform::Settings::current().screen = QSize(375, 667); }
  } restore;
  for (const QSize size : {QSize(375, 667), QSize(320, 568), QSize(414, 736)}) {
    SCOPED_TRACE(size.width());
    platform::Settings::current().screen = size;
    // Each size gets a fresh application, so the layout uses that size.
    relaunch();
    screen.http().onPath("GET", "/kemoraapi/v1/users/jobs/v2").always().json(jobList(
        {group("新手任务", {task(1, "注册成为知岛课堂的同学", 1, 0, 0, 50), task(2, "完成第一次练习", 0, 0, 8)})}));
    auto tab = showTab();
    screen.runPending();
    // Section 1, row 0 is task 1.
    auto cell = tab->trvc()->table()->cellForRow(ui::IndexPath{1, 0});
    ASSERT_TRUE(cell);
    auto claim = cell->contentView()->viewWithTag(TaskRewardViewController::kAction);
    ASSERT_TRUE(claim);
    EXPECT_EQ(std::dynamic_pointer_cast<ui::Button>(claim)->currentImageName(), "lingqubt");
    tabs->addLingshangGuideView();
    const QRectF spot = tabs->imageView()->frame();
    const QRectF button = claim->convertRectToView(claim->bounds(), nullptr);
    EXPECT_TRUE(spot.contains(button.center())) << str(spot) << " over " << str(button);
    const QRectF overlap = spot.intersected(button);
    // The spot must cover more than 60% of the button. For example, a 57.5 x 32.5 button has an
    // area of 1868.75, so the overlap must exceed 1121.25.
    EXPECT_GT(overlap.width() * overlap.height(), 0.6 * button.width() * button.height());
    if (size.width() == 375) screen.snapshot("rewards-claim-guide");

    // The spot's tap claims task 1 through the tab controller's reward panel.
    ASSERT_TRUE(screen.tap(tabs->imageView()));
    EXPECT_EQ(screen.http().count("GET", "/users/jobs/1/rewards"), 1);
    EXPECT_EQ(platform::UserDefaults::standard().string("rewardPoints"), "50") << "written by the shown task list";
    ASSERT_TRUE(screen.http().respond("GET", "/users/jobs/1/rewards", FakeHttp::Reply::json(Value{{"code", 0}})));
    screen.runPending();
    screen.advance(1.0);
    EXPECT_TRUE(screen.isShowing("获得50"));
    // The overlay is removed before the next guide is shown.
    tabs->clearBlackBgView();

    // The discovery tab's rank entry under guide 3's spotlight.
    ASSERT_TRUE(tapTab(3));
    screen.settle();
    auto find = root<FindViewController>(3);
    auto entry = find->entryButton(FindViewController::kRank);
    ASSERT_TRUE(entry);
    tabs->addThirdView();
    const QRectF rankSpot = tabs->imageView()->frame();
    const QRectF rank = entry->convertRectToView(entry->bounds(), nullptr);
    EXPECT_TRUE(rankSpot.intersects(rank));
    // The rank entry must hold the spotlight's centre.
    EXPECT_TRUE(rank.contains(rankSpot.center())) << str(rankSpot) << " over " << str(rank);
    if (size.width() == 375) screen.snapshot("discovery-rank-guide");
    tabs->clearBlackBgView();
  }
}

TEST_F(RewardTab, TheClaimGuideOfTheTabControllerReachesThisRootAndTheRankGuideDoesNothingHere) {
  auto tab = showTab();
  // The tab root is the delegate that the tab controller's guides call.
  EXPECT_EQ(tabs->delegate1(), std::dynamic_pointer_cast<KMTabBarControllerDelegate>(tab));
  tab->clickToRank();
  // clickToRank() pushes nothing on the rewards tab's stack.
  EXPECT_EQ(stack(1)->viewControllers().size(), 1u);
  tabs->addLingshangGuideView();
  auto timer = tabs->timer();
  tab->lingquJinbi();
  // lingquJinbi() stops the guide's timer and sends task 1's claim exactly once.
  EXPECT_FALSE(timer->isValid());
  EXPECT_EQ(screen.http().count("GET", "/users/jobs/1/rewards"), 1);
  ASSERT_TRUE(tabs->blackBgView()) << "the reward overlay";
}

}  // namespace
