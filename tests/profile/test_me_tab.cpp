// The me tab: the header card from the session record (avatar by gender,
// nickname, grade, public number), the level answer (one badge however many
// answers), the ledger entry, the rows, and the refresh on every return.
#include "shell/test_launch_shell.h"

#include "platform/ui/ImageView.h"
#include "profile/MyViewController.h"
#include "profile/SetViewController.h"
#include "profile/UserViewController.h"
#include "rewards/MyGoldenViewController.h"
#include "session/ToolUtils.h"
#include "study/HistoryViewController.h"

namespace {

using platform::Value;

// Stores a session and a single grade (id 7, ord 7) with the current grade "7" before launch, so
// the header card has a name to show for the grade.
class MeTabTest : public TabShellTest {
 protected:
  void SetUp() override {
    storeSession();
    UserInfo::shareUserInfo().setGrades(Value::List{Value::Map{{"id", 7}, {"name", "初一"}, {"ord", 7}}});
    UserInfo::shareUserInfo().setGrade("7");
    launch();
    screen.runPending();
    // The Me root is taken once after launch; the tests reuse it across tab switches.
    me = root<MyViewController>(KMTabBarController::Me);
  }
  void showMe() {
    // Tapping the tab and then settling lets the root's appear-time requests finish before
    // anything is read.
    ASSERT_TRUE(tapTab(KMTabBarController::Me));
    screen.settle();
  }
  // What the next learning requests get.
  void learning(const Value& reply) {
    // Clearing the rules first means only these two answers apply; both repeat for every request
    // that matches them.
    screen.http().clearRules();
    screen.http().onPath("GET", "/kemoraapi/v1/users/remind").always().json(Value::Map{});
    screen.http().onPath("GET", "/kemoraapi/v1/users/101/learning").always().json(reply);
  }
  int badges() const {
    int n = 0;
    // Counts the image views inside the card that show "lv_bg"; each bool comparison adds 1 per
    // match.
    for (const auto& v : me->zerobgImage()->subviewsOfType<ui::ImageView>()) n += v->image().name() == "lv_bg";
    return n;
  }
  std::shared_ptr<MyViewController> me;
};

TEST_F(MeTabTest, TheCardShowsTheSessionRecord) {
  UserInfo::shareUserInfo().setRealname("小明");
  showMe();
  EXPECT_FALSE(screen.isShowing("个人中心和设置即将开放"));
  EXPECT_EQ(me->nickNameLabel()->text(), "小明");
  EXPECT_EQ(me->kemoraId()->text(), "知岛号:1014");
  EXPECT_EQ(me->headView()->belowButton()->kmlabel()->text(), "初一");
  // On the tab root the tab bar is fully opaque.
  EXPECT_EQ(tabs->tabBarView()->alpha(), 1.0);
  for (const char* row : {"做题历史", "我的金币", "设置"}) EXPECT_TRUE(screen.isShowing(row)) << row;

  const struct {
    Value gender;
    Value avatar;
    QString picture;
    QString url;
  } cases[] = {{Value(), Value(), "male_icon", ""},
               {Value("0"), Value(""), "male_icon", ""},
               {Value(1), Value(), "female_icon", ""},
               {Value("2"), Value(), "dandan_icon", ""},
               {Value("1"), Value("a/1.jpg"), "", ToolUtils::imageServerAddress() + "a/1.jpg"}};
  for (const auto& c : cases) {
    UserInfo::shareUserInfo().setGender(c.gender);
    UserInfo::shareUserInfo().setAvatar(c.avatar);
    // Switching to Study and back makes the Me root appear again, so it re-reads the record
    // changed just above.
    ASSERT_TRUE(tapTab(KMTabBarController::Study));
    showMe();
    auto head = me->headView()->headImageView();
    // Only the field a case fills is checked, so a picture case says nothing about the URL and the
    // reverse.
    if (!c.picture.isEmpty()) EXPECT_EQ(head->image().name(), c.picture) << c.gender.toJson().constData();
    if (!c.url.isEmpty()) EXPECT_EQ(head->imageUrl(), c.url);
  }
}

TEST_F(MeTabTest, ALongNicknameIsCutAndTheBadgeStaysBesideIt) {
  UserInfo::shareUserInfo().setRealname("");
  showMe();
  // With an empty realname the card shows the fallback "没有名字".
  EXPECT_EQ(me->nickNameLabel()->text(), "没有名字");
  UserInfo::shareUserInfo().setRealname(QString("长").repeated(40));
  learning({{"level", 12}, {"exp", 30}, {"expUp", 100}});
  ASSERT_TRUE(tapTab(KMTabBarController::Study));
  showMe();
  // The forty-character name is cut to at most d(200), with half a point allowed for rounding.
  EXPECT_LE(me->nickNameLabel()->diy_width(), ui::d(200) + 0.5);
  // The badge starts exactly at the label's right edge and must still end inside the card's width.
  EXPECT_EQ(me->levelImage()->left(), me->nickNameLabel()->right());
  EXPECT_LE(me->levelImage()->right(), me->zerobgImage()->diy_width());
  EXPECT_EQ(me->levelKMLabel()->text(), "lv.12");
  EXPECT_EQ(me->xuefenLabel()->text(), "学分: 30/100");
}

TEST_F(MeTabTest, EveryReturnRefreshesAndTwoLevelAnswersLeaveOneBadge) {
  learning({{"level", 3}, {"exp", 1}, {"expUp", 9}});
  showMe();
  EXPECT_EQ(badges(), 1);
  EXPECT_EQ(me->levelKMLabel()->text(), "lv.3");

  // Back from a pushed screen: the card asks again and follows the record.
  ASSERT_TRUE(screen.tap(me->zerobgImage()->subviewsOfType<ui::Button>().front()));
  screen.settle();
  ASSERT_TRUE(screen.topAs<UserViewController>());
  // The record and the learning reply change while the user centre is on top, so the pop must read
  // both again; the level arriving as text "4" still shows as "lv.4".
  UserInfo::shareUserInfo().setRealname("小红");
  learning({{"level", "4"}, {"exp", 2}, {"expUp", 9}});
  screen.topNavigationController()->popViewControllerAnimated(false);
  screen.settle();
  EXPECT_EQ(me->nickNameLabel()->text(), "小红");
  // The refresh keeps a single badge, so a second level answer does not add another.
  EXPECT_EQ(badges(), 1);
  EXPECT_EQ(me->levelKMLabel()->text(), "lv.4");

  // A reply without the figures keeps what shows.
  learning({{"msg", "x"}});
  ASSERT_TRUE(tapTab(KMTabBarController::Study));
  showMe();
  EXPECT_EQ(me->levelKMLabel()->text(), "lv.4");
  EXPECT_EQ(me->xuefenLabel()->text(), "学分: 2/9");
  EXPECT_EQ(badges(), 1);
}

TEST_F(MeTabTest, TheRowsOpenHistoryAndSettings) {
  showMe();
  const struct {
    int tag;
    std::function<bool()> opened;
  } rows[] = {{MyViewController::kHistoryTag, [&] { return bool(screen.topAs<HistoryViewController>()); }},
              {MyViewController::kSettingsTag, [&] { return bool(screen.topAs<SetViewController>()); }},
              {MyViewController::kCardTag, [&] { return bool(screen.topAs<UserViewController>()); }}};
  for (const auto& r : rows) {
    ASSERT_TRUE(screen.tapTag(r.tag));
    screen.settle();
    EXPECT_TRUE(r.opened()) << r.tag;
    // While a row's screen is pushed the tab bar has alpha 0.
    EXPECT_EQ(tabs->tabBarView()->alpha(), 0.0);
    // Popping back to the root before the next row means each tap starts from the Me root.
    stack(KMTabBarController::Me)->popToRootViewControllerAnimated(false);
    screen.settle();
  }
}

TEST_F(MeTabTest, TheLedgerOpensOnlyWithEntries) {
  showMe();
  const struct {
    FakeHttp::Reply reply;
    QString hint;
  } cases[] = {{FakeHttp::Reply::json(Value::List{}), "金币数量为0，请尽快去赚金币吧"},
               {FakeHttp::Reply::json(Value::Map{{"code", 0}}), "金币明细暂时打不开，请稍后再试"},
               {FakeHttp::Reply::text("<html>", "application/json"), "金币明细暂时打不开，请稍后再试"}};
  for (const auto& c : cases) {
    ASSERT_TRUE(screen.tapTag(MyViewController::kGoldenTag));
    // A second tap while the first request is pending sends nothing more; the count below allows
    // one request per case.
    ASSERT_TRUE(screen.tapTag(MyViewController::kGoldenTag));  // while it loads
    // &c - cases is the zero-based case index, so by the first case there is one request, by the
    // second two, and so on.
    EXPECT_EQ(screen.http().count("GET", "/promos/points/notes"), int(&c - cases) + 1);
    ASSERT_TRUE(screen.http().respond("GET", "/promos/points/notes", c.reply));
    EXPECT_TRUE(screen.isShowing(c.hint)) << c.hint;
    // For an empty list, a map or a body that is not JSON only a hint shows, and nothing is pushed
    // onto the Me stack.
    EXPECT_EQ(stack(KMTabBarController::Me)->viewControllers().size(), 1u);
    screen.advance(3);
  }
  // With entries the ledger opens holding them.
  ASSERT_TRUE(screen.tapTag(MyViewController::kGoldenTag));
  ASSERT_TRUE(screen.http().respond(
      "GET", "/promos/points/notes",
      FakeHttp::Reply::json(Value::List{Value::Map{{"id", 9}, {"name", "每日签到"}, {"points", 15}, {"cdate", "2025-03-01 08:00:00"}}})));
  screen.settle();
  auto ledger = screen.topAs<MyGoldenViewController>();
  ASSERT_TRUE(ledger);
  // The single entry in the reply becomes the ledger's one-element array.
  EXPECT_EQ(ledger->array().size(), 1);
}

}  // namespace

#include "ReplyChecks.h"

namespace {

// The me tab's own replies (the level and the ledger) mutated one at a time.
TEST_F(MeTabTest, SurvivesEveryReplyOfItsOwn) {
  // Each run launches afresh, stubs the learning and ledger replies, opens the Me tab and taps the
  // ledger, then hands back the Me root.
  ReplyChecks checks(screen, [this](ScreenDriver& s) -> std::shared_ptr<ui::ViewController> {
    storeSession();
    launch();
    s.runPending();
    me = root<MyViewController>(KMTabBarController::Me);
    s.http().clearRules();
    s.http().onPath("GET", "/kemoraapi/v1/users/remind").always().json(Value::Map{});
    s.http().onPath("GET", "/kemoraapi/v1/users/101/learning").always().json({{"level", 3}, {"exp", 10}, {"expUp", 90}});
    s.http().onPath("GET", "/promos/points/notes").json(Value::List{Value::Map{{"id", 1}, {"points", 5}, {"note", "签到"}}});
    tapTab(KMTabBarController::Me);
    s.settle();
    s.tapTag(MyViewController::kGoldenTag);
    s.settle();
    return me;
  });
  // prepare sets the services up again before each run; cleanup drops the fixture's references and
  // resets the shared IM client and user record, so the next run starts from nothing.
  checks.prepare([this](ScreenDriver&) { setUpServices(); }).cleanup([this](ScreenDriver&) {
    me.reset();
    delegate.reset();
    tabs.reset();
    services::IMClient::setShared(nullptr);
    UserInfo::resetSharedForTesting();
  });
  // Only these two requests are mutated; the reminder keeps its empty-map answer.
  checks.only("GET", "/kemoraapi/v1/users/101/learning").only("GET", "/promos/points/notes");
  checks.success("GET", "/kemoraapi/v1/users/101/learning", [this](ScreenDriver&) {
    // A run counts as successful when the level label shows "lv.3", and the reply must contain the
    // "level" field for that to hold.
    return me && me->levelKMLabel()->text() == "lv.3";
  }).needs({"level"});
  checks.leaveBy([this](ScreenDriver& s, const std::shared_ptr<ui::ViewController>&) {
    // Each run leaves the screen by tapping the Study tab's bar button.
    return s.tap(tabs->barButton(KMTabBarController::Study));
  });
  EXPECT_TRUE(checks.run());
}

}  // namespace
