// The rank rewards page: the header of each day, the message's line breaks,
// the claim button, claimed and expired marks, a claim, the list that
// scrolls with its foot line after the last block, and the panda page.
#include "RewardsTestSupport.h"

#include "platform/core/NotificationCenter.h"
#include "rewards/RankRewardViewController.h"
#include "rewards/RewardViewController.h"

#include <algorithm>

using namespace rewards_test;

namespace {

// Builds one rank-bonus record in the shape the bonus service sends it. The tests below use status
// 0 as claimable, 1 as claimed and 5 as expired. The default message holds a <br/> that the page
// must show as a line break. The id is a Value so that callers can pass integers wider than 32
// bits, or texts.
Value bonus(const Value& id, const QString& date, int status, const QString& msg = "恭喜你<br/>获得排名奖励", int bnum = 20) {
  return Value{{"id", id}, {"bonusDate", date}, {"msg", msg}, {"bnum", bnum}, {"status", status}};
}

// show() answers the bonus request with a given body, opens tab 1 and then that tab's second
// segment. It keeps the rank rewards page in page for the test's later checks.
class RankRewards : public RewardsTest {
 protected:
  std::shared_ptr<RankRewardViewController> show(const Value& answer) {
    // The rule is registered with always(), so every load of the page in this test gets the same
    // answer.
    screen.http().onPath("GET", "/kemoraapi/v1/users/ranks/bonus").always().json(answer);
    EXPECT_TRUE(tapTab(1));
    screen.settle();
    auto tab = root<RewardViewController>(1);
    // The segment is tapped only after settle(), so that the tab's root and its segment bar are in
    // place first.
    EXPECT_TRUE(screen.tap(tab->segmentButton(1)));
    screen.settle();
    page = tab->rrvc();
    return page;
  }
  std::shared_ptr<RankRewardViewController> page;
};

TEST_F(RankRewards, HeadersMessagesAndTheThreeMarks) {
  // Only the yyyy-MM-dd form is rewritten: month 07 and day 03 become the heading. The other forms
  // are shown unchanged, and a null value gives an empty text.
  EXPECT_EQ(RankRewardViewController::headerText(Value("2016-07-03")), "07月03日排行榜奖励");
  EXPECT_EQ(RankRewardViewController::headerText(Value("2016/07/03")), "2016/07/03") << "shown as it is";
  EXPECT_EQ(RankRewardViewController::headerText(Value("07-03")), "07-03");
  EXPECT_EQ(RankRewardViewController::headerText(Value()), "");

  show(Value{{"tips", "每天5:00发放奖励"},
             {"rankBonus", Value::List{bonus(11, "2016-07-03", 0), bonus(12, "2016-07-02", 1), bonus(13, "2016-07-01", 5)}},
             {"footNote", "年级越高奖励越多"}});
  EXPECT_TRUE(screen.isShowing("每天5:00发放奖励"));
  EXPECT_TRUE(screen.isShowing("07月03日排行榜奖励"));
  EXPECT_TRUE(screen.isShowing("恭喜你\n获得排名奖励"));
  // Controls are looked up by record id: 11 is claimable, 12 is claimed and 13 is expired.
  auto open = page->controlFor(11), claimed = page->controlFor(12), expired = page->controlFor(13);
  ASSERT_TRUE(open && claimed && expired);
  EXPECT_EQ(open->currentImageName(), "lingqubt");
  EXPECT_TRUE(open->isUserInteractionEnabled());
  EXPECT_EQ(claimed->currentImageName(), "lingqu");
  EXPECT_FALSE(claimed->isUserInteractionEnabled());
  EXPECT_EQ(expired->currentImageName(), "guoqi");
  EXPECT_FALSE(expired->isUserInteractionEnabled());
  // s scales the 750-unit design width to points. At a width of 375, s is 0.5, so the claimed mark
  // is 39.5 x 21.5 and the claim button is 57.5 x 32.5.
  const qreal s = ui::screenWidth() / 750;
  EXPECT_EQ(claimed->frame().size(), QSizeF(79 * s, 43 * s));
  EXPECT_EQ(open->frame().size(), QSizeF(115 * s, 65 * s));
  // The mark sits 17 design units to the right of the button. It sits 5 points lower, and that
  // offset does not scale.
  EXPECT_NEAR(claimed->frame().x() - open->frame().x(), 17 * s, 1e-6);
  EXPECT_NEAR(claimed->frame().y() - open->frame().y(), 5, 1e-6);
  screen.snapshot("rewards-rank-rewards");
  // Every image name the page asked for while it was built must exist.
  EXPECT_TRUE(ui::Image::missingNames().isEmpty()) << ui::Image::missingNames().join(", ");
}

TEST_F(RankRewards, AGrantedClaimTurnsTheButtonIntoTheClaimedMarkInPlace) {
  int refreshes = 0;
  // owner is the object the observer is registered under, and it stays alive for the whole test.
  auto owner = std::make_shared<int>(0);
  platform::NotificationCenter::shared().addObserver("RefreashRedNumber", owner, [&](const Value&) { ++refreshes; });
  show(Value{{"rankBonus", Value::List{bonus(41, "2016-07-03", 0), bonus(42, "2016-07-02", 1)}}});
  auto open = page->controlFor(41);
  const QRectF markFrame = page->controlFor(42)->frame();
  ASSERT_TRUE(screen.tap(open));
  // While the first claim is still waiting, a second tap must not send another request; the count
  // below expects exactly one.
  ASSERT_TRUE(screen.tap(open)) << "a second tap while the claim runs";
  EXPECT_EQ(screen.http().count("GET", "/users/ranks/rewards?bid=41"), 1);
  EXPECT_EQ(screen.http().last().header("Authorization"), "Token tok-1");

  // Refusals and replies without "code" change nothing.
  bool first = true;
  // The three replies are a body with no "code", a nonzero "code", and an HTTP 409 that carries
  // "code" 2. None of them may change the button or post "RefreashRedNumber".
  for (const FakeHttp::Reply& reply : {FakeHttp::Reply::json(Value{{"msg", "ok"}}), FakeHttp::Reply::json(Value{{"code", 2}}),
                                       FakeHttp::Reply::withStatus(409, Value{{"code", 2}, {"msg", "已领取"}})}) {
    // The first reply answers the taps above. Each refusal leaves the button tappable, so each
    // later reply needs a new claim to answer.
    if (!first) ASSERT_TRUE(screen.tap(open));
    first = false;
    ASSERT_TRUE(screen.http().respond("GET", "/users/ranks/rewards", reply));
    screen.runPending();
    EXPECT_EQ(open->currentImageName(), "lingqubt");
    EXPECT_EQ(refreshes, 0);
  }
  ASSERT_TRUE(screen.tap(open));
  // Only "code" 0 grants the claim.
  ASSERT_TRUE(screen.http().respond("GET", "/users/ranks/rewards", FakeHttp::Reply::json(Value{{"code", 0}})));
  screen.runPending();
  EXPECT_EQ(open->currentImageName(), "lingqu");
  EXPECT_FALSE(open->isUserInteractionEnabled());
  // The same button becomes the mark: it is resized and moved to where a claimed record draws its
  // mark, rather than being replaced.
  EXPECT_EQ(open->frame().size(), markFrame.size());
  EXPECT_NEAR(open->frame().x(), markFrame.x(), 1e-6) << "where a claimed record shows its mark";
  // A granted claim posts "RefreashRedNumber" exactly once.
  EXPECT_EQ(refreshes, 1);
}

TEST_F(RankRewards, AClaimSendsTheWholeIdHoweverLarge) {
  // 2^32 + 1 and 2^32 + 2 would be 1 and 2 cut to 32 bits, and 2^31 would
  // turn negative; ids given as texts count as well.
  const long long big = 4294967297LL;
  // The ids are 2^32 + 1 as an integer, 2^32 + 2 as a text, 2^31, and 1, in that order.
  show(Value{{"rankBonus", Value::List{bonus(Value(big), "2016-07-03", 0), bonus(Value("4294967298"), "2016-07-02", 0),
                                       bonus(Value(2147483648LL), "2016-07-01", 0), bonus(Value(1), "2016-06-30", 0)}}});
  const struct {
    long long id;
    const char* bid;
  } cases[] = {{big, "4294967297"}, {big + 1, "4294967298"}, {2147483648LL, "2147483648"}, {1, "1"}};
  for (const auto& c : cases) {
    auto button = page->controlFor(c.id);
    ASSERT_TRUE(button) << c.id;
    auto scroll = page->scrollView();
    // most is the furthest offset the scroll view can take. For example, content 1600 high in a
    // view 600 high gives a most of 1000.
    const qreal most = std::max(0.0, scroll->contentSize().height() - scroll->diy_height());
    // The clamp puts the button's block 100 points below the top, without scrolling above the
    // start or past the end.
    scroll->setContentOffset(QPointF(0, std::clamp(button->superview()->top() - 100, 0.0, most)));
    // runPending() lets the new offset apply before the tap.
    screen.runPending();
    ASSERT_TRUE(screen.tap(button)) << c.id;
    ASSERT_EQ(screen.http().last().method, "GET");
    EXPECT_EQ(screen.http().last().queryItem("bid"), c.bid);
  }
  // One claim is sent for each record, and no more.
  EXPECT_EQ(screen.http().count("GET", "/users/ranks/rewards?bid="), 4);
}

TEST_F(RankRewards, ALongListScrollsAndItsFootLineFollowsTheLastBlock) {
  Value::List list;
  // Ids 60 to 65 are dated from 07-06 down to 07-01, and only the last one, id 65, is claimable.
  for (int i = 0; i < 6; ++i) list.push_back(bonus(60 + i, QString("2016-07-0%1").arg(6 - i), i == 5 ? 0 : 1));
  show(Value{{"tips", "提示"}, {"rankBonus", list}, {"footNote", "年级越高奖励越多"}});
  const qreal s = ui::screenWidth() / 750;
  auto scroll = page->scrollView();
  ASSERT_TRUE(scroll);
  auto foot = page->footLabel();
  ASSERT_TRUE(foot);
  // The foot line starts below the 80-unit top and six blocks of 388 units: 2408 * s in all, which
  // is 1204 points when s is 0.5.
  EXPECT_NEAR(foot->frame().top(), (80 + 388 * 6) * s, 1e-6);
  // The content reaches at least the foot line's bottom, so the foot line can be scrolled into
  // view.
  EXPECT_GE(scroll->contentSize().height(), foot->frame().bottom());
  EXPECT_TRUE(scroll->canScrollVertically());
  // The last reward can be reached and claimed.
  auto last = page->controlFor(65);
  ASSERT_TRUE(last);
  // The button's rect is turned into scroll-view coordinates and brought into view without
  // animation.
  scroll->scrollRectToVisible(last->convertRectToView(last->bounds(), scroll.get()), false);
  screen.runPending();
  ASSERT_TRUE(screen.tap(last));
  EXPECT_EQ(screen.http().count("GET", "/users/ranks/rewards?bid=65"), 1);
  screen.snapshot("rewards-rank-rewards-end");
}

TEST_F(RankRewards, WithoutRewardsThePandaPageShowsAndEachVisitAsksAgain) {
  // The three answers give rankBonus as an empty map, as an empty list, and not at all. Each one
  // must show the tips and the panda page, and no foot line.
  for (const Value& answer : {Value{{"tips", "提示"}, {"rankBonus", Value::Map{}}}, Value{{"tips", "提示"}, {"rankBonus", Value::List{}}},
                              Value{{"tips", "提示"}}}) {
    // relaunch() gives each answer a fresh application.
    relaunch();
    show(answer);
    EXPECT_TRUE(screen.isShowing("提示"));
    EXPECT_TRUE(screen.isShowing("每天登陆领金币!"));
    EXPECT_TRUE(screen.isShowing("10级解锁排行榜"));
    EXPECT_FALSE(page->footLabel());
  }
  auto tab = root<RewardViewController>(1);
  const int before = screen.http().count("GET", "/users/ranks/bonus");
  ASSERT_TRUE(screen.tap(tab->segmentButton(0)));
  screen.settle();
  // Leaving the segment empties the page's view.
  EXPECT_TRUE(page->view()->subviews().empty());
  ASSERT_TRUE(screen.tap(tab->segmentButton(1)));
  screen.settle();
  // Coming back sends exactly one new bonus request.
  EXPECT_EQ(screen.http().count("GET", "/users/ranks/bonus"), before + 1);
}

TEST_F(RankRewards, AFailedLoadLeavesThePageBlankAndAForbiddenOneSignsOut) {
  // A 502 reply with an HTML body must leave the page without a scroll view.
  screen.http().onPath("GET", "/kemoraapi/v1/users/ranks/bonus").always().text("<html>busy</html>", "text/html", 502);
  EXPECT_TRUE(tapTab(1));
  screen.settle();
  auto tab = root<RewardViewController>(1);
  ASSERT_TRUE(screen.tap(tab->segmentButton(1)));
  screen.settle();
  EXPECT_FALSE(tab->rrvc()->scrollView());
  // With the rules cleared and only the polls answered, the next bonus request waits for the
  // manual 403 reply below.
  screen.http().clearRules();
  answerPolls();
  ASSERT_TRUE(screen.tap(tab->segmentButton(0)));
  screen.settle();
  ASSERT_TRUE(screen.tap(tab->segmentButton(1)));
  ASSERT_TRUE(screen.http().respond("GET", "/users/ranks/bonus", FakeHttp::Reply::withStatus(403, Value{{"detail", "x"}})));
  screen.runPending();
  screen.settle();
  // A 403 on the bonus load clears the stored token.
  EXPECT_TRUE(UserInfo::shareUserInfo().token().isNothing());
}

}  // namespace
