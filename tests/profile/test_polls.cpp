// The tab roots' reminder and promotions polls: what they send, the two red
// dots they decide, the stored tip count, and what their failures do.
#include "shell/test_launch_shell.h"

#include "platform/core/Settings.h"
#include "mall/ExchangeViewController.h"
#include "profile/MyViewController.h"
#include "rewards/FindViewController.h"
#include "rewards/RewardViewController.h"
#include "session/ToolUtils.h"
#include "shell/TabRootPolls.h"

namespace {

class TabRootPollsTest : public TabShellTest {
 protected:
  void SetUp() override {
    storeSession();
    launch();
    screen.runPending();
    screen.http().clearRules();
    screen.http().reset();
    me = root<MyViewController>(KMTabBarController::Me);
    me->loadViewIfNeeded();
  }
  qreal dot(int tab) const { return tabs->redDot(tab)->alpha(); }
  void answerRemind(const FakeHttp::Reply& reply) { ASSERT_TRUE(screen.http().respond("GET", "/users/remind", reply)); }
  void answerActive(const FakeHttp::Reply& reply) { ASSERT_TRUE(screen.http().respond("GET", "/promos/active/", reply)); }

  std::shared_ptr<MyViewController> me;
};

TEST_F(TabRootPollsTest, ComingOnScreenSendsThePromotionsPollThenTheReminderPoll) {
  ASSERT_TRUE(tapTab(KMTabBarController::Me));
  // The tab controller's own reminder poll comes with the switch; the root's two follow.
  const auto active = screen.http().findAll("GET", "/promos/active/");
  const auto remind = screen.http().findAll("GET", "/users/remind");
  ASSERT_EQ(active.size(), 1u);
  ASSERT_EQ(remind.size(), 2u);
  EXPECT_LT(active[0]->index, remind[1]->index);
  EXPECT_EQ(active[0]->url, platform::Settings::current().webHost + "/promos/active/?version=" +
                                ToolUtils::getNeiBuAppVersion());
  EXPECT_EQ(remind[1]->queryItem("ver"), ToolUtils::getNeiBuAppVersion());
  EXPECT_EQ(remind[1]->queryItem("g"), "g1");
  EXPECT_FALSE(remind[1]->queryItem("ts").isEmpty());
  EXPECT_EQ(remind[1]->header("Authorization"), "Token tok-1");

  // Coming back sends both again.
  ASSERT_TRUE(tapTab(KMTabBarController::Study));
  const int active0 = screen.http().count("GET", "/promos/active/");
  const int remind0 = screen.http().count("GET", "/users/remind");
  ASSERT_TRUE(tapTab(KMTabBarController::Me));
  EXPECT_EQ(screen.http().count("GET", "/promos/active/"), active0 + 1);
  EXPECT_EQ(screen.http().count("GET", "/users/remind"), remind0 + 2);
}

TEST_F(TabRootPollsTest, TheRewardsDotFollowsJobRewardsAndMessageBonus) {
  struct Case {
    platform::Value reply;
    bool shows;
  };
  const Case cases[] = {
      {platform::Value{{"jobRewards", 0}, {"messageBonus", 2}}, true},
      {platform::Value{{"jobRewards", 1}, {"messageBonus", 0}}, true},
      {platform::Value{{"jobRewards", "3"}}, true},
      {platform::Value{{"jobRewards", 0}, {"messageBonus", 0}}, false},
      {platform::Value{{"jobRewards", -1}, {"messageBonus", -4}}, false},
      {platform::Value::Map{}, false},
  };
  for (const Case& c : cases) {
    tabs->setNoForRed(c.shows ? -2 : 2);
    me->getTaskRedPointJsonData();
    answerRemind(FakeHttp::Reply::json(c.reply));
    EXPECT_EQ(dot(KMTabBarController::Rewards), c.shows ? 1.0 : 0.0) << c.reply.toJson().constData();
  }
  // A body that is no JSON object reads as an empty one.
  tabs->setNoForRed(2);
  me->getTaskRedPointJsonData();
  answerRemind(FakeHttp::Reply::text("[1,2]", "application/json"));
  EXPECT_EQ(dot(KMTabBarController::Rewards), 0.0);
}

TEST_F(TabRootPollsTest, TheReminderStoresItipAsDecimalTextAndAMissingOneClearsIt) {
  me->getTaskRedPointJsonData();
  answerRemind(FakeHttp::Reply::json({{"itip", 3}}));
  EXPECT_EQ(UserInfo::shareUserInfo().itip(), platform::Value("3"));
  EXPECT_EQ(platform::UserDefaults::standard().string("itip"), "3");
  me->getTaskRedPointJsonData();
  answerRemind(FakeHttp::Reply::json(platform::Value::Map{}));
  EXPECT_TRUE(UserInfo::shareUserInfo().itip().isNothing());
}

TEST_F(TabRootPollsTest, TheDiscoveryDotHidesOnlyWithoutSignInAndWithoutTips) {
  struct Case {
    platform::Value itip;  // stored before the promotions answer
    platform::Value reply;
    bool shows;
  };
  const Case cases[] = {
      {platform::Value("0"), platform::Value{{"sign_enabled", 0}}, false},
      {platform::Value("3"), platform::Value{{"sign_enabled", 0}}, true},
      {platform::Value("0"), platform::Value{{"sign_enabled", 1}}, true},
      {platform::Value("7"), platform::Value{{"sign_enabled", 1}}, true},
      // The count is an integer whatever form it is stored in: nothing, an
      // empty text or a text that is no number all count 0.
      {platform::Value(), platform::Value{{"sign_enabled", 0}}, false},
      {platform::Value(""), platform::Value{{"sign_enabled", 0}}, false},
      {platform::Value("abc"), platform::Value{{"sign_enabled", 0}}, false},
      {platform::Value(" 2"), platform::Value{{"sign_enabled", 0}}, true},
      {platform::Value(4), platform::Value{{"sign_enabled", "0"}}, true},
      // No flag reads as 0.
      {platform::Value("0"), platform::Value::Map{}, false},
  };
  for (const Case& c : cases) {
    UserInfo::shareUserInfo().setItip(c.itip);
    tabs->setNoForRed(c.shows ? -4 : 4);
    me->getActiveInfo();
    answerActive(FakeHttp::Reply::json(c.reply));
    EXPECT_EQ(dot(KMTabBarController::Discovery), c.shows ? 1.0 : 0.0)
        << c.itip.toJson().constData() << " " << c.reply.toJson().constData();
  }
}

TEST_F(TabRootPollsTest, AReminderThatArrivesAfterThePromotionsAnswerDoesNotChangeTheDiscoveryDot) {
  UserInfo::shareUserInfo().setItip("0");
  me->getActiveInfo();
  me->getTaskRedPointJsonData();
  answerActive(FakeHttp::Reply::json({{"sign_enabled", 0}}));
  EXPECT_EQ(dot(KMTabBarController::Discovery), 0.0);
  answerRemind(FakeHttp::Reply::json({{"itip", 5}}));
  EXPECT_EQ(dot(KMTabBarController::Discovery), 0.0);  // decided by the next promotions answer
  me->getActiveInfo();
  answerActive(FakeHttp::Reply::json({{"sign_enabled", 0}}));
  EXPECT_EQ(dot(KMTabBarController::Discovery), 1.0);
}

TEST_F(TabRootPollsTest, TheHookSeesThePromotionsReplyBeforeTheDotRule) {
  UserInfo::shareUserInfo().setItip("0");
  std::vector<platform::Value> seen;
  std::vector<qreal> dotWhenSeen;
  TabRootPolls::getActiveInfo(*me, [&](const platform::Value& reply) {
    seen.push_back(reply);
    dotWhenSeen.push_back(dot(KMTabBarController::Discovery));
  });
  tabs->setNoForRed(4);
  answerActive(FakeHttp::Reply::json({{"sign_enabled", 0}, {"itip_enabled", 1}, {"apps_enabled", 0}}));
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0]["itip_enabled"].integerValue(), 1);
  EXPECT_EQ(dotWhenSeen[0], 1.0);
  EXPECT_EQ(dot(KMTabBarController::Discovery), 0.0);

  // A reply that is no object reaches the hook as an empty map.
  TabRootPolls::getActiveInfo(*me, [&](const platform::Value& reply) { seen.push_back(reply); });
  answerActive(FakeHttp::Reply::text("<html>oops</html>", "application/json"));
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_TRUE(seen[1].isMap());
  EXPECT_EQ(seen[1].size(), 0);
}

TEST_F(TabRootPollsTest, OnlyAForbiddenPromotionsPollSignsTheStudentOut) {
  tabs->setNoForRed(2);
  tabs->setNoForRed(4);
  UserInfo::shareUserInfo().setItip("2");
  me->getTaskRedPointJsonData();
  answerRemind(FakeHttp::Reply::withStatus(403, platform::Value{{"detail", "no"}}));
  EXPECT_FALSE(UserInfo::shareUserInfo().token().isNothing());
  EXPECT_EQ(UserInfo::shareUserInfo().itip(), platform::Value("2"));
  EXPECT_EQ(dot(KMTabBarController::Rewards), 1.0);

  me->getActiveInfo();
  answerActive(FakeHttp::Reply::withStatus(500, platform::Value{{"detail", "boom"}}));
  EXPECT_FALSE(UserInfo::shareUserInfo().token().isNothing());
  EXPECT_EQ(dot(KMTabBarController::Discovery), 1.0);

  me->getActiveInfo();
  answerActive(FakeHttp::Reply::withStatus(403, platform::Value{{"detail", "no"}}));
  EXPECT_TRUE(UserInfo::shareUserInfo().token().textOr(QString()).isEmpty());
  EXPECT_EQ(platform::UserDefaults::standard().string("ABC"), "ABC");
  EXPECT_EQ(tabs->selectedIndex(), KMTabBarController::Study);
}

TEST_F(TabRootPollsTest, SignedOutNeitherPollIsSent) {
  // After a logout every root may come on screen once more (the me root
  // does, under the settings page). Refused signed out, the polls would
  // greet someone who merely logged out with the "signed in elsewhere"
  // notice; so would a request for "/users//learning". Every service
  // refuses here.
  auto& store = platform::UserDefaults::standard();
  store.setObject("XYZ", "ABC");
  UserInfo::shareUserInfo().clearData();
  screen.http().onMatch("GET", ".").always().status(403, platform::Value{{"detail", "no"}});
  const std::vector<std::shared_ptr<ui::ViewController>> roots = {
      root<RewardViewController>(KMTabBarController::Rewards), root<ExchangeViewController>(KMTabBarController::Exchange),
      root<FindViewController>(KMTabBarController::Discovery), me};
  for (const auto& r : roots) {
    ASSERT_TRUE(r);
    r->loadViewIfNeeded();
    r->viewWillAppear(false);
    screen.runPending();
  }
  TabRootPolls::poll(*me);
  screen.runPending();

  EXPECT_EQ(screen.http().count("GET", "/promos/active/"), 0) << screen.http().describe().toStdString();
  // The rewards root's own reminder request for its segment dots is not one
  // of the polls: it goes, and its refusal ends no session.
  EXPECT_EQ(screen.http().count("GET", "/users/remind"), 1) << screen.http().describe().toStdString();
  EXPECT_EQ(screen.http().count("GET", "/users//"), 0) << screen.http().describe().toStdString();
  EXPECT_EQ(store.string("ABC"), "XYZ");
  EXPECT_FALSE(screen.isShowingPart("其他设备"));
}

}  // namespace
