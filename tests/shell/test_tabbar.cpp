// The tab controller's bar: tab switching, red dots, the reminder poll and
// the grade reload, hiding under pushed base pages, and the re-login's return.
#include "test_launch_shell.h"

#include "platform/ui/Button.h"
#include "platform/ui/Screen.h"
#include "shell/Alert.h"
#include "shell/BaseViewController.h"
#include "study/StudyViewController.h"

namespace {

// Every test starts launched with a stored session. dot(tab) reads the alpha of that tab's red
// dot: 0 means hidden and 1 means lit.
class TabBarTest : public TabShellTest {
 protected:
  void SetUp() override {
    storeSession();
    launch();
    screen.runPending();
  }
  qreal dot(int tab) const { return tabs->redDot(tab)->alpha(); }
  // Answers the next reminder poll with `reply` and runs it.
  void poll(const platform::Value& reply) {
    screen.http().clearRules();
    screen.http().onPath("GET", "/kemoraapi/v1/users/remind").always().json(reply);
    screen.http().onPath("GET", "/kemoraapi/v1/grades").always().json({{"grades", platform::Value::List{
                                                                              platform::Value{{"id", 7}, {"name", "七年级"}}}}});
    tabs->getJsonData();
    screen.runPending();
  }
};

// The bar is 52 points tall at the bottom, with five equal buttons. On a 375-wide screen each
// button is 75 wide and its dot sits at x 55, y 7. The "_01" picture is the disabled state, and
// disabled is how the selected tab is shown.
TEST_F(TabBarTest, TheBarIsA52PointStripOfFiveButtonsWithTransparentDots) {
  const qreal w = ui::screenWidth(), h = ui::screenHeight();
  EXPECT_EQ(tabs->tabBarView()->frame(), QRectF(0, h - 52, w, 52));
  EXPECT_EQ(tabs->tabBarView()->backgroundColor(), ui::rgb(23, 67, 69));
  ASSERT_EQ(tabs->tabBarView()->subviews().size(), 5u);
  const QStringList pictures = {"study", "money", "mall", "discovery", "me"};
  for (int i = 0; i < 5; ++i) {
    auto b = tabs->barButton(i);
    EXPECT_EQ(b->frame(), QRectF(i * w / 5, 0, w / 5, 52));
    EXPECT_EQ(b->image(ui::ControlState::Normal).name(), pictures[i] + "_02");
    EXPECT_EQ(b->image(ui::ControlState::Disabled).name(), pictures[i] + "_01");
    EXPECT_EQ(b->titleColor(ui::ControlState::Disabled), ui::rgb(248, 183, 74));
    EXPECT_EQ(b->className(), "KmButton");
    EXPECT_EQ(dot(i), 0.0);
    EXPECT_EQ(tabs->redDot(i)->frame(), QRectF(w / 5 - 20, 7, ui::d(16), ui::d(16)));
  }
  // Every picture of the bar is drawn.
  for (const QString& p : pictures) {
    EXPECT_TRUE(ui::Image::exists(p + "_01")) << p;
    EXPECT_TRUE(ui::Image::exists(p + "_02")) << p;
  }
}

// Selecting a tab disables its button, so a second tap is swallowed and adds no poll. Calling
// changeViewController directly with that same button bypasses the disabled state: it keeps the
// tab selected and still polls once more.
TEST_F(TabBarTest, TappingATabSelectsItAndPollsAgainTheSelectedButtonDoesNothing) {
  const int before = polls();
  ASSERT_TRUE(tapTab(2));
  EXPECT_EQ(tabs->selectedIndex(), 2);
  EXPECT_FALSE(tabs->barButton(2)->isEnabled());
  EXPECT_TRUE(tabs->barButton(0)->isEnabled());
  EXPECT_EQ(tabs->previousBtn(), tabs->barButton(2));
  // The tab controller's poll, and the exchange root's own as it comes on screen.
  EXPECT_EQ(polls(), before + 2);
  EXPECT_TRUE(screen.isShowing("兑换记录"));

  screen.tap(tabs->barButton(2));  // disabled: no action
  EXPECT_EQ(tabs->selectedIndex(), 2);
  EXPECT_EQ(polls(), before + 2);

  // From code with the selected button: it stays selected and polls again.
  tabs->changeViewController(tabs->barButton(2));
  EXPECT_FALSE(tabs->barButton(2)->isEnabled());
  EXPECT_EQ(polls(), before + 3);
}

// setNoForRed(n) with n in 1..5 lights dot n−1, and with n in −1..−5 clears dot |n|−1. Any other
// value, such as 0, ±6, 7 or 1000000, changes no dot, although noForRed still returns it. For
// example, −3 clears only index 2.
TEST_F(TabBarTest, SetNoForRedLightsAndClearsOnlyInRange) {
  struct Case {
    long long n;
    std::array<qreal, 5> expected;  // after lighting every dot first
  };
  const Case cases[] = {
      {0, {1, 1, 1, 1, 1}},  {6, {1, 1, 1, 1, 1}},  {-6, {1, 1, 1, 1, 1}}, {7, {1, 1, 1, 1, 1}},
      {-1, {0, 1, 1, 1, 1}}, {-3, {1, 1, 0, 1, 1}}, {-5, {1, 1, 1, 1, 0}}, {1000000, {1, 1, 1, 1, 1}},
  };
  for (const Case& c : cases) {
    // Each case first lights all five dots, so any dot that reads 0 afterwards was cleared by the
    // case.
    for (int i = 1; i <= 5; ++i) tabs->setNoForRed(i);
    tabs->setNoForRed(c.n);
    EXPECT_EQ(tabs->noForRed(), c.n);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(dot(i), c.expected[size_t(i)]) << "n " << c.n << " tab " << i;
  }
  // All five dots are cleared first, so 4 is shown to light index 3 alone.
  for (int i = 1; i <= 5; ++i) tabs->setNoForRed(-i);
  tabs->setNoForRed(4);
  EXPECT_EQ(dot(3), 1.0) << "4 lights the discovery tab";
  EXPECT_EQ(dot(4), 0.0);
}

// The rewards dot (index 1) lights when jobRewards or messageBonus is a positive number, including
// numeric text such as "2". A count of −1 alone does not light it. Lists and nulls count as
// nothing. "itip" is stored as text, so 2 becomes "2". A reply without "itip" leaves the stored
// tip empty, even after an earlier case stored "0".
TEST_F(TabBarTest, TheReminderPollDecidesTheRewardsDotAndTheStoredTipCount) {
  struct Case {
    const char* what;
    platform::Value reply;
    qreal rewardsDot;
    QString itip;  // null: not stored
  };
  const Case cases[] = {
      {"nothing waiting", {{"jobRewards", 0}, {"messageBonus", 0}, {"itip", 2}}, 0, "2"},
      {"rewards waiting", {{"jobRewards", 3}, {"itip", 0}}, 1, "0"},
      {"a bonus with a negative count", {{"jobRewards", -1}, {"messageBonus", 1}}, 1, QString()},
      {"counts as text", {{"jobRewards", "2"}, {"itip", "5"}}, 1, "5"},
      {"an empty reply", platform::Value::Map{}, 0, QString()},
      {"wrong types", {{"jobRewards", platform::Value::List{}}, {"messageBonus", platform::Value::null()}}, 0,
       QString()},
  };
  for (const Case& c : cases) {
    // Starting from the opposite state proves the poll itself set the dot: −2 clears index 1 and 2
    // lights it.
    tabs->setNoForRed(c.rewardsDot > 0 ? -2 : 2);  // start from the opposite
    poll(c.reply);
    EXPECT_EQ(dot(1), c.rewardsDot) << c.what;
    EXPECT_EQ(UserInfo::shareUserInfo().itip().text(), c.itip) << c.what;
  }
}

// A 502 HTML reply to the poll leaves the lit dot, the stored tip "4" and the token untouched.
TEST_F(TabBarTest, AFailedPollChangesNothing) {
  tabs->setNoForRed(2);
  UserInfo::shareUserInfo().setItip(platform::Value("4"));
  screen.http().clearRules();
  screen.http().onPath("GET", "/kemoraapi/v1/users/remind").always().text("<html>502</html>", "text/html", 502);
  tabs->getJsonData();
  screen.runPending();
  EXPECT_EQ(dot(1), 1.0);
  EXPECT_EQ(UserInfo::shareUserInfo().itip().text(), "4");
  EXPECT_FALSE(UserInfo::shareUserInfo().token().isNothing()) << "no re-login from the poll";
}

// Only gradeInfo 1, whether given as a number or as the text "1", triggers one grades request. The
// values 2 and 0, or a missing key, trigger none. A default Value counts as absent, so no
// "gradeInfo" key is set at all.
TEST_F(TabBarTest, OnlyGradeInfoOneReloadsTheGradeList) {
  const struct {
    platform::Value gradeInfo;
    bool reloads;
  } cases[] = {{2, false}, {0, false}, {platform::Value(), false}, {1, true}, {"1", true}};
  for (const auto& c : cases) {
    const int before = screen.http().count("GET", "/kemoraapi/v1/grades");
    platform::Value reply = platform::Value::Map{};
    if (!c.gradeInfo.isAbsent()) reply.set("gradeInfo", c.gradeInfo);
    poll(reply);
    EXPECT_EQ(screen.http().count("GET", "/kemoraapi/v1/grades") - before, c.reloads ? 1 : 0)
        << c.gradeInfo.toJson().toStdString();
  }
  EXPECT_EQ(UserInfo::shareUserInfo().grades().at(0)["name"].text(), "七年级");
}

// A 403 on the grade reload clears the token and selects tab 0. The value under "ABC" survives the
// sign-out.
TEST_F(TabBarTest, AForbiddenGradeReloadSignsTheStudentOut) {
  ASSERT_TRUE(tapTab(2));
  screen.http().clearRules();
  screen.http().onPath("GET", "/kemoraapi/v1/users/remind").always().json({{"gradeInfo", 1}});
  screen.http().onPath("GET", "/kemoraapi/v1/grades").always().status(403, {{"detail", "no"}});
  tabs->getJsonData();
  screen.runPending();
  screen.settle();
  EXPECT_TRUE(UserInfo::shareUserInfo().token().isNothing());
  EXPECT_EQ(platform::UserDefaults::standard().string("ABC"), "ABC");
  EXPECT_EQ(tabs->selectedIndex(), 0);
  // The re-login's own poll asks for the grades again; signed out, that ends there.
  EXPECT_EQ(screen.http().count("GET", "/kemoraapi/v1/grades"), 2);
}

// Pushing a BaseViewController onto the study stack hides the bar by setting its alpha to 0.
// Popping the page restores alpha 1.
TEST_F(TabBarTest, TheBarHidesUnderAPushedBasePageAndShowsAfterItsPop) {
  auto page = std::make_shared<BaseViewController>();
  stack(0)->pushViewController(page, true);
  screen.settle();
  EXPECT_TRUE(tabs->isShowKMTabbar());
  EXPECT_EQ(tabs->tabBarView()->alpha(), 0.0);
  // Hidden, the bar lets touches through to the page beneath.
  const QPointF onBar = tabs->barButton(2)->convertPointToView(QPointF(10, 10), nullptr);
  auto hit = screen.window().touches().hitTest(onBar);
  EXPECT_FALSE(hit && hit->isDescendantOfView(tabs->tabBarView().get()));

  stack(0)->popViewControllerAnimated(true);
  screen.settle();
  EXPECT_FALSE(tabs->isIsShowKMTabbar());
  EXPECT_EQ(tabs->tabBarView()->alpha(), 1.0);

  // The tab roots built on the base page show the bar again when they appear.
  for (int tab : {1, 3, 4}) {
    ASSERT_TRUE(tapTab(tab));
    screen.settle();
    EXPECT_EQ(tabs->tabBarView()->alpha(), 1.0) << tab;
  }
}

// Each pass rebuilds the shell with startOver and SetUp, stores a "message" draft, and pushes two
// screens onto the chosen tab's stack plus one onto a neighbouring stack. It then calls reLogin
// from the top screen.
TEST_F(TabBarTest, ReLoginFromAScreenOfTheRewardsExchangeDiscoveryOrMeStackReturnsThatStackAndSelectsStudy) {
  for (int tab : {1, 2, 3, 4}) {
    SCOPED_TRACE(tab);
    startOver();
    SetUp();
    platform::UserDefaults::standard().setObject("draft", "message");
    ASSERT_TRUE(tapTab(tab));
    // Two screens deep, and another tab's stack with a screen of its own.
    auto detail = std::make_shared<BaseViewController>();
    auto page = std::make_shared<BaseViewController>();
    stack(tab)->pushViewController(detail, false);
    stack(tab)->pushViewController(page, false);
    // The neighbour is the next tab, with 4 wrapping to 1 so that the study stack (0) is never the
    // one used.
    const int other = tab == 4 ? 1 : tab + 1;
    stack(other)->pushViewController(std::make_shared<BaseViewController>(), false);
    screen.settle();
    ASSERT_EQ(stack(tab)->viewControllers().size(), 3u);

    Alert::reLogin(*page);
    screen.settle();

    EXPECT_EQ(stack(tab)->viewControllers().size(), 1u);
    EXPECT_EQ(stack(other)->viewControllers().size(), 2u) << "only the calling screen's stack returns";
    EXPECT_EQ(tabs->selectedIndex(), 0);
    EXPECT_FALSE(tabs->barButton(0)->isEnabled());
    EXPECT_TRUE(tabs->barButton(tab)->isEnabled());
    EXPECT_TRUE(UserInfo::shareUserInfo().token().isNothing());
    auto& store = platform::UserDefaults::standard();
    // Sign-out keeps "ABC" and "oldMobile" but removes "message".
    EXPECT_EQ(store.string("ABC"), "ABC");
    EXPECT_EQ(store.string("oldMobile"), "13800000000");
    EXPECT_FALSE(store.contains("message"));
    EXPECT_FALSE(im->isLoggedIn());
    EXPECT_EQ(tabs->tabBarView()->alpha(), 1.0);
    // The study tab, on screen again without a session, asks with the notice.
    EXPECT_TRUE(welcomePagerShown(screen));
    EXPECT_TRUE(screen.isShowing(StudyViewController::kReLoginNotice));
  }
}

// The study stack's own screen is also popped back to its root before the pager asks the student
// to sign in.
TEST_F(TabBarTest, ReLoginFromAStudyStackScreenReturnsTheStudyStackToItsRoot) {
  auto page = std::make_shared<BaseViewController>();
  stack(0)->pushViewController(page, false);
  screen.settle();

  Alert::reLogin(*page);
  screen.settle();

  EXPECT_EQ(stack(0)->viewControllers().size(), 1u) << "no screen of the study stack stays over a signed-out student";
  EXPECT_EQ(tabs->selectedIndex(), 0);
  EXPECT_FALSE(im->isLoggedIn());
  EXPECT_TRUE(welcomePagerShown(screen));
}

}  // namespace
