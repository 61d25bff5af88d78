// The reward result of the first task: it waits for the claim; a granted
// claim plays the red envelope and shows the panel, a refused or failed one
// says why.
#include "test_launch_shell.h"

#include "platform/core/NotificationCenter.h"
#include "platform/ui/Screen.h"
#include "shell/ComButtom.h"
#include "shell/KMlabel.h"

namespace {

// Fixture for the first-task claim: it signs in, launches the shell, stores a reward amount of
// "30" and counts each "RefreashRedNumber" notification in `refreshes`, so each test can tell
// whether the claim's outcome asked for the red dots to be refreshed.
class RewardResultTest : public TabShellTest {
 protected:
  void SetUp() override {
    storeSession();
    launch();
    screen.runPending();
    // The granted panel reads this stored amount into its caption. The refused cases check that it
    // is still there afterwards, and a granted claim removes it.
    platform::UserDefaults::standard().setObject("30", "rewardPoints");
    refreshes = 0;
    // The observer is registered with `owner` as its owner object. The lambda captures `this`, so
    // every post increments this fixture's counter.
    platform::NotificationCenter::shared().addObserver("RefreashRedNumber", owner,
                                                       [this](const platform::Value&) { ++refreshes; });
  }
  const char* claimPath = "/kemoraapi/v1/users/jobs/1/rewards";
  std::shared_ptr<int> owner = std::make_shared<int>(0);
  int refreshes = 0;
};

TEST_F(RewardResultTest, AGrantedClaimPlaysTheEnvelopeThenShowsThePanel) {
  // addHuluView raises the dark overlay and sends the claim exactly once. Until that request is
  // answered, no envelope view exists.
  tabs->addHuluView();
  auto overlay = tabs->blackBgView();
  ASSERT_TRUE(overlay);
  EXPECT_EQ(overlay->backgroundColor(), ui::black(0.71));
  ASSERT_EQ(screen.http().count("GET", claimPath), 1);
  EXPECT_FALSE(tabs->hongbaoImageView()) << "nothing plays before the claim is answered";

  ASSERT_TRUE(screen.http().respond("GET", claimPath, FakeHttp::Reply::json({{"code", 0}})));
  screen.runPending();
  auto envelope = tabs->hongbaoImageView();
  ASSERT_TRUE(envelope);
  // s scales a 750-wide design canvas to the screen, so the 428×659 envelope becomes 428·s by
  // 659·s. On a 375-point-wide screen, s = 0.5, giving 214×329.5 at x = (375 − 214) / 2 = 80.5.
  const qreal s = ui::screenWidth() / 750;
  EXPECT_EQ(envelope->frame(), QRectF((375 - 428 * s) / 2, (ui::screenHeight() - 659 * s) / 2, 428 * s, 659 * s));
  ASSERT_EQ(envelope->animationImages().size(), 6u);
  EXPECT_EQ(envelope->animationImages()[5].name(), "icon_job6");
  EXPECT_TRUE(envelope->isAnimating());
  // The grant posts the refresh once and requests jobs/v2 once, both before the panel appears.
  EXPECT_EQ(refreshes, 1);
  EXPECT_EQ(screen.http().count("GET", "/kemoraapi/v1/users/jobs/v2"), 1);
  EXPECT_FALSE(screen.isShowing("可以换奖品哦"));

  screen.advance(1.0);
  EXPECT_TRUE(screen.isShowing("获得30"));
  EXPECT_TRUE(screen.isShowing("可以换奖品哦"));
  EXPECT_TRUE(screen.isShowing("100")) << "the exchange rate: 100 coins are worth 1 yuan";
  // "30" is not showing even though "获得30" is. This means isShowing matches a view's whole text,
  // so the amount appears only inside the caption.
  EXPECT_FALSE(screen.isShowing("30"));
  EXPECT_TRUE(screen.isShowing(" = 1元钱"));
  EXPECT_FALSE(platform::UserDefaults::standard().contains("rewardPoints"));
  auto label = std::dynamic_pointer_cast<KMlabel>(screen.viewWithText("获得30"));
  ASSERT_TRUE(label);
  EXPECT_EQ(label->textColor(), ui::rgb(182, 127, 45));
  EXPECT_EQ(label->color(), ui::white());
  // Tag 100 is the left button, which leads to the prizes. Tag 101 is the right button, which
  // keeps earning.
  auto left = std::dynamic_pointer_cast<ComButtom>(screen.viewWithTag(100));
  auto right = std::dynamic_pointer_cast<ComButtom>(screen.viewWithTag(101));
  ASSERT_TRUE(left && right);
  EXPECT_EQ(left->kmlabel()->text(), "去看看奖品");
  EXPECT_EQ(right->kmlabel()->text(), "继续赚金币");
  EXPECT_EQ(left->frame().size(), QSizeF(275 * s, 107 * s));
  // The gap from the screen's left edge to the left button must equal the gap between the two
  // buttons, to within 1e-9.
  EXPECT_NEAR(left->frame().left() - 0, right->frame().left() - left->frame().right(), 1e-9)
      << "equal gaps around the buttons";
  screen.snapshot("reward-result");
  EXPECT_TRUE(ui::Image::missingNames().isEmpty()) << ui::Image::missingNames().join(", ");

  // A tap beside the buttons changes nothing.
  ASSERT_TRUE(screen.tapAt(QPointF(5, 5)));
  // A tap outside the buttons leaves the very same overlay object in place.
  EXPECT_EQ(tabs->blackBgView(), overlay);

  const int before = polls();
  // The left button detaches the overlay from its superview and selects tab 2.
  ASSERT_TRUE(screen.tap(left));
  EXPECT_FALSE(tabs->blackBgView());
  EXPECT_FALSE(overlay->superview());
  EXPECT_EQ(tabs->selectedIndex(), 2);
  EXPECT_EQ(polls(), before + 2);  // the tab controller's and the exchange root's own
}

// A reply that has no "code" at all counts as granted. Tag 101 then selects tab 0 even though the
// claim started from tab 1.
TEST_F(RewardResultTest, AClaimAnsweredWithoutCodeIsGrantedAndKeepEarningReturnsToTheStudyTab) {
  ASSERT_TRUE(tapTab(1));
  tabs->addHuluView();
  screen.http().respond("GET", claimPath, FakeHttp::Reply::json({{"msg", "领取成功"}}));
  screen.runPending();
  EXPECT_TRUE(tabs->hongbaoImageView());
  // The reply's "msg" is not turned into a hint.
  EXPECT_FALSE(screen.isShowing("领取成功")) << "no hint: the panel says it";
  EXPECT_EQ(refreshes, 1);
  screen.advance(1.0);
  EXPECT_TRUE(screen.isShowing("获得30"));
  ASSERT_TRUE(screen.tap(screen.viewWithTag(101)));
  EXPECT_FALSE(tabs->blackBgView());
  EXPECT_EQ(tabs->selectedIndex(), 0);
}

// With no stored amount, the caption is exactly the prefix "获得" (matched as whole text), and the
// rate "100" still shows.
TEST_F(RewardResultTest, WithoutAStoredAmountThePanelStillReads) {
  platform::UserDefaults::standard().remove("rewardPoints");
  tabs->addHuluView();
  screen.http().respond("GET", claimPath, FakeHttp::Reply::json({{"code", 0}}));
  screen.runPending();
  screen.advance(1.0);
  EXPECT_TRUE(screen.isShowing("获得"));
  EXPECT_TRUE(screen.isShowing("100"));
}

TEST_F(RewardResultTest, ARefusedOrFailedClaimSaysWhyAndShowsNoPanel) {
  struct Case {
    const char* what;
    FakeHttp::Reply reply;
    QString hint;
  };
  // A present "msg" becomes the hint, even under status 400. A refusal with no message, or with a
  // null code, gets the refusal fallback. A non-object body, an HTML 500 or a timeout gets the
  // network fallback.
  const Case cases[] = {
      {"refused with a message", FakeHttp::Reply::json({{"code", 2}, {"msg", "任务还没有完成哦"}}), "任务还没有完成哦"},
      {"refused without a message", FakeHttp::Reply::json({{"code", 2}}), "领取失败，请稍后再试"},
      {"code as null", FakeHttp::Reply::json({{"code", platform::Value::null()}}), "领取失败，请稍后再试"},
      {"a list instead of an object", FakeHttp::Reply::json(platform::Value::List{1, 2}), "网络不给力，请稍后再试"},
      {"a server error page", FakeHttp::Reply::text("<html>oops</html>", "text/html", 500), "网络不给力，请稍后再试"},
      {"refused with an error status", FakeHttp::Reply::withStatus(400, {{"code", 9}, {"msg", "已经领取过了"}}),
       "已经领取过了"},
      {"no network", FakeHttp::Reply::timedOut(), "网络不给力，请稍后再试"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case calls addHuluView again, so each case sends its own claim, which respond then
    // answers.
    tabs->addHuluView();
    ASSERT_TRUE(screen.http().respond("GET", claimPath, c.reply));
    screen.runPending();
    EXPECT_FALSE(tabs->blackBgView());
    EXPECT_FALSE(tabs->hongbaoImageView());
    EXPECT_TRUE(screen.isShowing(c.hint)) << screen.visibleTexts().join(" | ");
    screen.advance(1.0);
    EXPECT_FALSE(screen.isShowing("可以换奖品哦"));
    EXPECT_TRUE(platform::UserDefaults::standard().contains("rewardPoints")) << "the amount is not spent";
    screen.advance(3.0);  // the hint goes away
    EXPECT_FALSE(screen.isShowing(c.hint));
  }
  // None of the seven outcomes posts the refresh.
  EXPECT_EQ(refreshes, 0);
}

// A 403 on the claim clears the token, removes the overlay, selects tab 0 and shows the welcome
// pager. settle lets the transitions finish first.
TEST_F(RewardResultTest, AForbiddenClaimSignsTheStudentOut) {
  ASSERT_TRUE(tapTab(1));  // the claim guide runs on the rewards tab
  tabs->addHuluView();
  screen.http().respond("GET", claimPath, FakeHttp::Reply::withStatus(403, {{"detail", "token"}}));
  screen.runPending();
  screen.settle();
  EXPECT_FALSE(tabs->blackBgView());
  EXPECT_TRUE(UserInfo::shareUserInfo().token().isNothing());
  EXPECT_EQ(tabs->selectedIndex(), 0);
  EXPECT_TRUE(welcomePagerShown(screen));
}

}  // namespace
