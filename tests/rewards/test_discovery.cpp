// The discovery tab: the fixed entries from the start, tipping by the
// promotions flag, the two dots, the probes behind the rank board, gold mine
// and tipping entries, and the end of the rank guide.
#include "RewardsTestSupport.h"

#include "rewards/DaShangViewController.h"
#include "rewards/FindViewController.h"
#include "rewards/QianDaoViewController.h"
#include "rewards/RankViewController.h"
#include "social/FriendViewController.h"
#include "shell/KMlabel.h"

using namespace rewards_test;

namespace {

// Fixture for the discovery tab, which the tests reach as tab index 3; `find` is only set by
// show(), so each test calls show() before using it.
class Discovery : public RewardsTest {
 protected:
  // Taps tab 3, lets the screen settle so layout and the requests it starts run, then keeps that
  // tab's root controller. EXPECT rather than ASSERT means a failed tap is recorded but the test
  // goes on.
  std::shared_ptr<FindViewController> show() {
    EXPECT_TRUE(tapTab(3));
    screen.settle();
    find = root<FindViewController>(3);
    return find;
  }
  std::shared_ptr<FindViewController> find;
};

TEST_F(Discovery, TheFixedEntriesStandFromTheStartAndTippingFollowsItsFlag) {
  // The promotions state does not come: the three fixed entries stand anyway.
  screen.http().clearRules();
  show();
  // With no HTTP rule answering, the three fixed entries are expected in this order. Tags 200 to
  // 202 are their buttons; 203, the tipping entry, is absent until the flag arrives.
  EXPECT_EQ(find->nomalArray(), (QStringList{"排行榜", "签到", "友谊金矿"}));
  for (int tag : {200, 201, 202}) EXPECT_TRUE(find->entryButton(tag)) << tag;
  EXPECT_FALSE(find->entryButton(203));
  EXPECT_FALSE(screen.isShowingPart("即将开放"));

  // Answers the pending promotions request with all three flags at 1. runPending lets the reply be
  // handled, which adds the fourth entry.
  ASSERT_TRUE(screen.http().respond("GET", "/promos/active/",
                                    FakeHttp::Reply::json(Value{{"sign_enabled", 1}, {"itip_enabled", 1}, {"apps_enabled", 1}})));
  screen.runPending();
  EXPECT_EQ(find->nomalArray().size(), 4);
  EXPECT_EQ(find->imageArray().last(), "find_item_dashang");
  EXPECT_TRUE(find->entryButton(203));
  EXPECT_EQ(find->appsEnabled(), 1);
  // s scales the 750-point design width to the screen; on a 375-point screen s is 0.5.
  const qreal s = ui::screenWidth() / 750;
  auto entry3 = find->entryButton(203)->superview();
  // The fourth entry sits 67*s from the top plus three 120*s rows, centred inside 704*s. With s =
  // 0.5: x = (352 − 315.5) / 2 = 18.25, y = 33.5 + 180 = 213.5, size 315.5 × 49.
  EXPECT_TRUE(near(entry3->frame(), QRectF((704 * s - 631 * s) / 2, 67 * s + 120 * s * 3, 631 * s, 98 * s)));
  // The tipping title is found by its text and must be a KMlabel drawn in the colour (182, 127,
  // 45).
  auto title = std::dynamic_pointer_cast<KMlabel>(screen.viewWithText("求打赏"));
  ASSERT_TRUE(title);
  EXPECT_EQ(title->color(), QColor(182, 127, 45));
  screen.snapshot("discovery-tab");

  // Tipping closed again: the next build leaves no tipping entry behind.
  ASSERT_TRUE(tapTab(0));
  ASSERT_TRUE(tapTab(3));
  // The empty loop keeps answering promotions requests with tipping off for as long as respondPath
  // reports one it answered. Whichever fetch the revisit started therefore sees the flag at 0.
  while (respondPath(screen.http(), "GET", "/promos/active/", FakeHttp::Reply::json(Value{{"itip_enabled", 0}}))) {
  }
  screen.runPending();
  // Only itip_enabled is sent, so the count drops back to the three fixed entries.
  EXPECT_EQ(find->nomalArray().size(), 3);
  EXPECT_FALSE(find->entryButton(203));
  EXPECT_FALSE(screen.isShowing("求打赏"));
  // Any image name recorded as missing is joined into the failure message.
  EXPECT_TRUE(ui::Image::missingNames().isEmpty()) << ui::Image::missingNames().join(", ");
}

TEST_F(Discovery, TheDotsOfSignInAndTipping) {
  struct Case {
    int sign;
    Value itip;
    bool signDot, tipDot;
  };
  // The sign-in dot follows sign_enabled alone. The tipping dot shows only for the stored itip
  // texts "1" and "2", and stays off for "0", an absent value and the non-numeric "x".
  const Case cases[] = {
      {1, Value("0"), true, false}, {0, Value("1"), false, true}, {0, Value("2"), false, true},
      {0, Value("0"), false, false}, {0, Value(), false, false},  {0, Value("x"), false, false},
  };
  show();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.itip.toJson().toStdString());
    // The stored itip is set first. takeActiveInfo is then fed a promotions answer directly,
    // without HTTP, always with tipping enabled. An alpha of 1 means the dot shows; 0 means it is
    // hidden.
    UserInfo::shareUserInfo().setItip(c.itip);
    find->takeActiveInfo(Value{{"sign_enabled", c.sign}, {"itip_enabled", 1}});
    EXPECT_EQ(find->qiandaoRedImage()->alpha(), c.signDot ? 1.0 : 0.0);
    EXPECT_EQ(find->qiudashangRedImage()->alpha(), c.tipDot ? 1.0 : 0.0);
  }
}

TEST_F(Discovery, TheRankEntryProbesTheBoardOnceAndSaysWhyItIsClosed) {
  show();
  const auto board = [this] { return countPath(screen.http(), "GET", "/kemoraapi/v1/users/ranks/board"); };
  // Two taps before any answer must send only one probe, because the second tap lands while the
  // first request is still pending.
  ASSERT_TRUE(screen.tap(find->entryButton(200)));
  ASSERT_TRUE(screen.tap(find->entryButton(200)));
  EXPECT_EQ(board(), 1) << "a second tap while the probe runs";
  // A 409 with code 1 and msg "x" is expected to give the fixed level hint, not the server's msg.
  // No page is pushed, so stack 3 keeps only its root.
  ASSERT_TRUE(respondPath(screen.http(), "GET", "/kemoraapi/v1/users/ranks/board",
                          FakeHttp::Reply::withStatus(409, Value{{"code", 1}, {"msg", "x"}})));
  screen.runPending();
  EXPECT_EQ(hintOn(*find), "排行榜将在10级开通");
  EXPECT_EQ(stack(3)->viewControllers().size(), 1u);

  struct Case {
    FakeHttp::Reply reply;
    QString hint;
  };
  // A server error, an HTML gateway page and an unreachable host all give the same network hint.
  const Case cases[] = {
      {FakeHttp::Reply::withStatus(500, Value{{"detail", "boom"}}), "网络不给力，请稍后再试"},
      {FakeHttp::Reply::text("<html>bad gateway</html>", "text/html", 502), "网络不给力，请稍后再试"},
      {FakeHttp::Reply::unreachable(), "网络不给力，请稍后再试"},
  };
  for (const Case& c : cases) {
    screen.advance(3);
    ASSERT_TRUE(screen.tap(find->entryButton(200)));
    ASSERT_TRUE(respondPath(screen.http(), "GET", "/kemoraapi/v1/users/ranks/board", c.reply));
    screen.runPending();
    EXPECT_EQ(hintOn(*find), c.hint);
  }

  // From here on every board request succeeds, so the probe passes and the rank page is pushed.
  screen.http().onPath("GET", "/kemoraapi/v1/users/ranks/board").always().json(Value{{"rankid", 1}, {"top", Value::List{entry(1, 1, "我")}}});
  ASSERT_TRUE(screen.tap(find->entryButton(200)));
  screen.settle();
  auto rank = top<RankViewController>(3);
  ASSERT_TRUE(rank);
  // Opened from the entry, the board runs without its guide animation.
  EXPECT_FALSE(rank->ishaveAnimation());
  // Six requests in all: the first probe, the three failing probes, the passing probe, and the one
  // request the pushed board makes for itself.
  EXPECT_EQ(board(), 6) << "the board fetches its own answer";
}

TEST_F(Discovery, SignInGoldMineAndTipping) {
  screen.http().clearRules();
  screen.http().onPath("GET", "/kemoraapi/v1/users/remind").always().json(Value::Map{});
  // The remind request gets an empty map and polls report tipping as enabled, so entry 203 exists
  // for the last part.
  answerPolls(Value{{"itip_enabled", 1}});
  show();
  // The second tap's result is discarded; the check is only that one sign-in page ends up on the
  // stack.
  ASSERT_TRUE(screen.tap(find->entryButton(201)));
  (void)screen.tap(find->entryButton(201));  // a second tap while the page slides in
  screen.settle();
  EXPECT_TRUE(top<QianDaoViewController>(3));
  EXPECT_EQ(stack(3)->viewControllers().size(), 2u) << "one sign-in page";
  // Popping without animation and settling returns to the root before the next entry is tried.
  stack(3)->popToRootViewControllerAnimated(false);
  screen.settle();

  ASSERT_TRUE(screen.tap(find->entryButton(202)));
  ASSERT_TRUE(screen.tap(find->entryButton(202)));
  EXPECT_EQ(countPath(screen.http(), "GET", "/promos/points/"), 1) << "a second tap while it asks";
  const Value invitations{{"currentBalance", 5}, {"invitees", Value::List{}}};
  // The answer carries no code field, yet the gold mine is still expected to open.
  ASSERT_TRUE(respondPath(screen.http(), "GET", "/promos/points/", FakeHttp::Reply::json(Value{{"invitations", invitations}})));
  screen.settle();
  auto mine = top<FriendViewController>(3);
  ASSERT_TRUE(mine) << "the gold mine, without looking at the answer's code";
  EXPECT_EQ(mine->titleImageName(), "invate_title");
  stack(3)->popToRootViewControllerAnimated(false);
  screen.settle();

  // A numeric 1 and the text "1" in itype both keep tipping closed: the page shows a hint and
  // pushes nothing.
  for (const Value& answer : {Value{{"itype", 1}}, Value{{"itype", "1"}}}) {
    screen.advance(3);
    ASSERT_TRUE(screen.tap(find->entryButton(203)));
    ASSERT_TRUE(respondPath(screen.http(), "GET", "/promos/itips/entries", FakeHttp::Reply::json(answer)));
    screen.runPending();
    EXPECT_EQ(hintOn(*find), "未开放\"求打赏\"");
  }
  // The search uses part of the path; the full URL must end with the version query.
  const auto* entries = screen.http().findLast("GET", "/itips/entries");
  EXPECT_TRUE(entries->url.endsWith("/promos/itips/entries?version=50142")) << entries->url;
  // An itype of 6, or no itype at all, opens the tipping page with the whole answer as its dict.
  // Two taps still push exactly one page.
  for (const Value& answer : {Value{{"itype", 6}, {"msg", "可以求打赏"}}, Value{{"msg", "没有状态"}}}) {
    stack(3)->popToRootViewControllerAnimated(false);
    screen.settle();
    ASSERT_TRUE(screen.tap(find->entryButton(203)));
    ASSERT_TRUE(screen.tap(find->entryButton(203)));
    ASSERT_TRUE(respondPath(screen.http(), "GET", "/promos/itips/entries", FakeHttp::Reply::json(answer)));
    screen.settle();
    auto page = top<DaShangViewController>(3);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->dict(), answer) << "handed the whole answer";
    EXPECT_EQ(page->titleImageName(), "qiudashang_title");
    EXPECT_EQ(stack(3)->viewControllers().size(), 2u);
  }
}

TEST_F(Discovery, TheRankGuideEndsOnTheBoardWithItsOwnGuideAndNoProbe) {
  show();
  // addThirdView lays the rank guide, with its dark background view, over the tabs.
  tabs->addThirdView();
  ASSERT_TRUE(tabs->blackBgView());
  // The count is taken before the guide's image is tapped, so the check after it can be relative.
  const int probes = countPath(screen.http(), "GET", "/kemoraapi/v1/users/ranks/board");
  ASSERT_TRUE(screen.tap(tabs->imageView()));
  EXPECT_FALSE(tabs->blackBgView());
  EXPECT_FALSE(tabs->timer());
  screen.settle();
  auto rank = top<RankViewController>(3);
  ASSERT_TRUE(rank);
  EXPECT_TRUE(rank->ishaveAnimation());
  // Exactly one more board request is expected, the board's own load, with no probe from the
  // entry.
  EXPECT_EQ(countPath(screen.http(), "GET", "/kemoraapi/v1/users/ranks/board"), probes + 1) << "only the board's own";
  // Called on the discovery root directly, lingquJinbi must send no jobs rewards request.
  find->lingquJinbi();  // not this root's guide
  EXPECT_EQ(countPath(screen.http(), "GET", "/kemoraapi/v1/users/jobs/1/rewards"), 0);
}

}  // namespace
