// The tab roots and the neighbouring screens the shell and the study tab call:
// each root's framed look (snapshots), the study tab's sign-in gate, settings
// (switch and logout), the zone list, the grade save, the notices head row.
#include "test_launch_shell.h"

#include "mall/ExchangeViewController.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/Screen.h"
#include "profile/ChangeZoneViewController.h"
#include "profile/ClassViewController.h"
#include "profile/MyViewController.h"
#include "profile/SetViewController.h"
#include "profile/UserViewController.h"
#include "profile/XieyiViewController.h"
#include "rewards/FindViewController.h"
#include "rewards/RankViewController.h"
#include "rewards/RewardViewController.h"
#include "rewards/TaskRewardViewController.h"
#include "social/NoticeViewController.h"
#include "study/StudyViewController.h"

namespace {

// Adds a signed-in start to the shell fixture.
class NeighbourTest : public TabShellTest {
 protected:
  // Stores a session with an IM token, launches, and runs pending work so the study gate sees the
  // session before any assertion.
  void signedIn() {
    storeSession();
    launch();
    screen.runPending();
  }
};

TEST_F(NeighbourTest, EachTabRootShowsItsFramedLookAndAnHonestEmptyState) {
  signedIn();
  struct Case {
    int tab;
    const char* shot;
    const char* says;
    const char* title;  // title picture, or null
  };
  // Tab 0 has no text or title picture to check here. Tabs 2 and 4 name a label their root must
  // show, and tabs 1, 3 and 4 name their title picture.
  const Case cases[] = {
      {0, "tab-study", nullptr, nullptr},  // the built tabs' own tests look at them
      {1, "tab-rewards", nullptr, "lingshang"},
      {2, "tab-exchange", "兑换记录", nullptr},
      {3, "tab-discovery", nullptr, "discovery_tittle"},
      {4, "tab-me", "做题历史", "me_tittle"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shot);
    // Tab 0 is already selected after launch, so it is not tapped; the others are tapped as a
    // student would.
    if (c.tab != 0) ASSERT_TRUE(tapTab(c.tab));
    screen.settle();
    // Where no text is expected, the root must at least show no text containing "即将开放".
    if (c.says)
      EXPECT_TRUE(screen.isShowing(c.says));
    else
      EXPECT_FALSE(screen.isShowingPart("即将开放"));
    // On a tab root the bar is fully opaque; pushed pages bring it to 0, as the settings and
    // pushed-page cases check.
    EXPECT_EQ(tabs->tabBarView()->alpha(), 1.0);
    auto root = stack(c.tab)->rootViewController();
    EXPECT_EQ(root->view()->backgroundColor(), ui::rgb(45, 92, 93));
    if (c.title) {
      // Only roots that have a title picture are expected to be CommonViewController.
      auto common = std::dynamic_pointer_cast<CommonViewController>(root);
      ASSERT_TRUE(common);
      EXPECT_EQ(common->titleButton()->backgroundImage(ui::ControlState::Normal).name(), c.title);
      EXPECT_TRUE(common->leftButton()->isHidden()) << "no back button on a tab root";
    }
    EXPECT_FALSE(screen.snapshot(c.shot).isEmpty());
  }
  // Every picture these screens and the bar asked for exists.
  EXPECT_TRUE(ui::Image::missingNames().isEmpty()) << ui::Image::missingNames().join(", ");
}

TEST_F(NeighbourTest, StudyGateWithoutATokenAsksToSignInWithTheNoticeAfterAForcedReLogin) {
  auto& store = platform::UserDefaults::standard();
  // An "ABC" entry with no session token: the gate opens the pager and shows the re-login notice.
  store.setObject("ABC", "ABC");
  store.synchronize();
  launch();
  screen.runPending();
  EXPECT_TRUE(welcomePagerShown(screen));
  EXPECT_TRUE(screen.isShowing(StudyViewController::kReLoginNotice));
  auto study = root<StudyViewController>(0);
  ASSERT_TRUE(study->signInStack());
  // The pager is the only presented controller; the gate does not stack a second one.
  EXPECT_EQ(screen.presentedControllers().size(), 1u);
  // Half a second of simulated time lets the notice finish fading in before the snapshot.
  screen.advance(0.5);  // the notice has faded in
  screen.snapshot("study-sign-in");
}

TEST_F(NeighbourTest, StudyGateTakesTheSessionTokenAloneAsTheSignIn) {
  // A sign-in reply without an instant-messaging account must not send the
  // student back to the pager on every visit of the study tab.
  storeSession(false);
  platform::UserDefaults::standard().setObject("ABC", "ABC");
  platform::UserDefaults::standard().synchronize();
  launch();
  screen.runPending();
  EXPECT_FALSE(welcomePagerShown(screen));
  EXPECT_FALSE(screen.isShowing(StudyViewController::kReLoginNotice));
}

TEST_F(NeighbourTest, SettingsSwitchStoresTheBulletChoice) {
  signedIn();
  ASSERT_TRUE(tapTab(4));
  // Settings is pushed directly onto the stack of tab 4; the push hides the tab bar, so its alpha
  // reads 0.
  auto settings = std::make_shared<SetViewController>();
  stack(4)->pushViewController(settings, false);
  screen.settle();
  EXPECT_EQ(tabs->tabBarView()->alpha(), 0.0);
  auto sw = settings->switchButton();
  ASSERT_TRUE(sw->isSelected()) << "bullet comments are on until switched off";
  // Each tap flips the switch and stores "NO" or "YES" under YESorNo.
  ASSERT_TRUE(screen.tap(sw));
  EXPECT_EQ(platform::UserDefaults::standard().string("YESorNo"), "NO");
  EXPECT_FALSE(sw->isSelected());
  ASSERT_TRUE(screen.tap(sw));
  EXPECT_EQ(platform::UserDefaults::standard().string("YESorNo"), "YES");
  EXPECT_EQ(settings->passwordEntry()->tag(), 203);
}

TEST_F(NeighbourTest, LogoutSendsTheTokenAndSignsOutToTheStudyTab) {
  signedIn();
  ASSERT_TRUE(tapTab(4));
  auto settings = std::make_shared<SetViewController>();
  stack(4)->pushViewController(settings, false);
  screen.settle();
  // A stored "message" entry that logout must remove.
  platform::UserDefaults::standard().setObject("draft", "message");
  screen.http().onPath("DELETE", "/kemoraapi/v1/auth").json({{"code", 0}});

  ASSERT_TRUE(screen.tap(settings->logoutButton()));
  screen.settle();

  const auto* del = screen.http().find("DELETE", "/kemoraapi/v1/auth");
  ASSERT_TRUE(del);
  // The DELETE carries the session token in the form "Token <token>".
  EXPECT_EQ(del->header("Authorization"), "Token tok-1") << "the services must know which session ends";
  auto& store = platform::UserDefaults::standard();
  // After logout "ABC" holds "XYZ", the mobile number survives as oldMobile, "message" is gone,
  // the token is nothing and the client is logged out.
  EXPECT_EQ(store.string("ABC"), "XYZ");
  EXPECT_EQ(store.string("oldMobile"), "13800000000");
  EXPECT_FALSE(store.contains("message"));
  EXPECT_TRUE(UserInfo::shareUserInfo().token().isNothing());
  EXPECT_FALSE(im->isLoggedIn());
  // Stack 4 is popped back to its root and tab 0 is selected; its gate shows the pager without the
  // re-login notice.
  EXPECT_EQ(stack(4)->viewControllers().size(), 1u);
  EXPECT_EQ(tabs->selectedIndex(), 0);
  EXPECT_TRUE(welcomePagerShown(screen));
  EXPECT_FALSE(screen.isShowing(StudyViewController::kReLoginNotice));
}

TEST_F(NeighbourTest, ARefusedLogoutKeepsTheSession) {
  signedIn();
  ASSERT_TRUE(tapTab(4));
  auto settings = std::make_shared<SetViewController>();
  stack(4)->pushViewController(settings, false);
  screen.settle();
  // A non-zero code: its msg is shown and the session, the token and the stack stay as they were.
  screen.http().onPath("DELETE", "/kemoraapi/v1/auth").json({{"code", 5}, {"msg", "请稍后再试"}});
  // logout is called directly rather than through a tap; runPending delivers the reply.
  settings->logout();
  screen.runPending();
  EXPECT_TRUE(screen.isShowing("请稍后再试"));
  EXPECT_EQ(UserInfo::shareUserInfo().token().text(), "tok-1");
  EXPECT_EQ(stack(4)->topViewController(), settings);
}

TEST_F(NeighbourTest, ChoosingAZoneTellsTheServiceAndHandsTheNameToTheStudyTab) {
  signedIn();
  auto zones = std::make_shared<ChangeZoneViewController>();
  // Two zones; the list shows each name under the "所有服务器" heading.
  zones->setResultArray(platform::Value::List{platform::Value{{"id", 3}, {"name", "一区"}},
                                              platform::Value{{"id", 7}, {"name", "七区"}}});
  stack(0)->pushViewController(zones, false);
  screen.settle();
  EXPECT_TRUE(screen.isShowing("所有服务器"));
  EXPECT_TRUE(screen.isShowing("七区"));
  screen.snapshot("zone-list");
  screen.http().onPath("POST", "/kemoraapi/v1/users/servers/7").json({{"code", 0}});

  // Tapping the row (the label's superview) posts to the chosen zone's id, 7, with no body.
  ASSERT_TRUE(screen.tap(screen.viewWithText("七区")->superview()));
  screen.settle();
  const auto* post = screen.http().find("POST", "/users/servers/7");
  ASSERT_TRUE(post);
  EXPECT_TRUE(post->jsonBody.isAbsent());
  // On code 0 the name is handed to the study root and the list is popped.
  EXPECT_EQ(root<StudyViewController>(0)->zoneName(), "七区");
  EXPECT_EQ(stack(0)->viewControllers().size(), 1u);

  // A failed choice stays on the list.
  auto again = std::make_shared<ChangeZoneViewController>();
  // A result that is not a list gives a table with zero rows rather than a failure.
  again->setResultArray(platform::Value("not a list"));
  stack(0)->pushViewController(again, false);
  screen.settle();
  EXPECT_EQ(again->table()->numberOfRows(0), 0);
}

TEST_F(NeighbourTest, TheGradeSaveTellsTheStudyListOnlyWhenAccepted) {
  signedIn();
  // Two grades; the picker starts at "五年级" and lists both rows.
  UserInfo::shareUserInfo().setGrades(platform::Value::List{platform::Value{{"id", 5}, {"name", "五年级"}, {"ord", 5}},
                                                            platform::Value{{"id", 6}, {"name", "六年级"}, {"ord", 6}}});
  int reloads = 0;
  auto owner = std::make_shared<int>(0);
  // Counts the reload notifications; only an accepted save may post one.
  platform::NotificationCenter::shared().addObserver("rfereash_study_list", owner,
                                                     [&](const platform::Value&) { ++reloads; });
  auto picker = std::make_shared<ClassViewController>();
  picker->setGradeString("五年级");
  stack(0)->pushViewController(picker, false);
  screen.settle();
  ASSERT_EQ(picker->rows().size(), 2u);

  // The first answer refuses with code 1 and a msg that must be shown.
  screen.http().onPath("PUT", "/kemoraapi/v1/users/101").json({{"code", 1}, {"msg", "年级暂时不能修改"}});
  // Tapping the second row (id 6) opens the confirm dialog, and clickRight confirms it.
  ASSERT_TRUE(screen.tap(picker->rows()[1]));
  screen.runPending();
  ASSERT_TRUE(picker->dialog());
  picker->clickRight();  // "确认修改"
  screen.runPending();
  EXPECT_TRUE(screen.isShowing("年级暂时不能修改"));
  EXPECT_EQ(reloads, 0);
  const auto* put = screen.http().find("PUT", "/users/101");
  ASSERT_TRUE(put);
  // The body carries the chosen grade's id: {"grade": 6}.
  EXPECT_EQ(put->jsonBody, platform::Value({{"grade", 6}}));

  // Second try: the PUT is accepted and the user is read again with grade 6.
  screen.http().onPath("PUT", "/kemoraapi/v1/users/101").json({{"code", 0}});
  screen.http().onPath("GET", "/kemoraapi/v1/users/101").json({{"grade", 6}});
  // The dialog is still open after the refusal, so clickRight works again without a new tap on the
  // row.
  picker->clickRight();  // the dialog stays after a refusal
  screen.runPending();
  screen.settle();
  EXPECT_EQ(reloads, 1);
  // One reload, and the shared record holds the grade from the GET.
  EXPECT_EQ(UserInfo::shareUserInfo().grade().integerValue(), 6);
}

TEST_F(NeighbourTest, NoticesHeadRowShowsTheFirstMessageOrSaysThereIsNone) {
  signedIn();
  struct Case {
    platform::Value messages;
    QStringList shows;
  };
  // Four cases: the first of two messages, with "<br>" shown as a space, its type-1 title and a
  // reformatted time; an unreadable mtime shown as it stands; an empty list giving the no-message
  // text and a welcome line; a map giving only the no-message text.
  const Case cases[] = {
      {platform::Value::List{platform::Value{{"msg", "恭喜<br>获奖"}, {"mtype", 1}, {"mtime", "2016-03-05 14:07:00"}},
                             platform::Value{{"msg", "second"}, {"mtype", 0}}},
       {"排行榜奖励", "恭喜 获奖", "03月05日 14:07"}},
      {platform::Value::List{platform::Value{{"msg", "花"}, {"mtype", 4}, {"mtime", "bad"}}}, {"鲜花消息", "花", "bad"}},
      {platform::Value::List{}, {"暂无系统消息", "欢迎来到知岛课堂~"}},
      {platform::Value({{"error", 1}}), {"暂无系统消息"}},
  };
  // A fresh controller for each case, popped afterwards so each case starts again from the study
  // root.
  for (const Case& c : cases) {
    auto notices = std::make_shared<NoticeViewController>();
    notices->setTitleImageW(ui::d(364.8));
    notices->setTitleImageH(ui::d(100));
    notices->setKmArray(c.messages);
    stack(0)->pushViewController(notices, false);
    screen.settle();
    for (const QString& text : c.shows) EXPECT_TRUE(screen.isShowing(text)) << text;
    stack(0)->popToRootViewControllerAnimated(false);
    screen.settle();
  }
  // Type 0 gives "系统消息".
  EXPECT_EQ(NoticeViewController::titleForType(platform::Value(0)), "系统消息");
}

TEST_F(NeighbourTest, ThePushedPagesOfTheNeighboursShowTheirTitles) {
  signedIn();
  // Each page is pushed onto the study stack, must show its title and hide the bar, and is popped
  // before the next.
  const struct {
    std::shared_ptr<ui::ViewController> page;
    const char* title;
  } pages[] = {{std::make_shared<UserViewController>(), "个人中心"},
               {std::make_shared<XieyiViewController>(), "用户协议"},
               {std::make_shared<RankViewController>(), "规则"}};
  for (const auto& p : pages) {
    stack(0)->pushViewController(p.page, false);
    screen.settle();
    EXPECT_TRUE(screen.isShowing(p.title)) << p.title;
    EXPECT_EQ(tabs->tabBarView()->alpha(), 0.0);
    stack(0)->popViewControllerAnimated(false);
    screen.settle();
  }
  // At least one of the pushed pages requests the ranks board.
  EXPECT_TRUE(screen.http().find("GET", "/users/ranks/board"));
}

TEST_F(NeighbourTest, TheFirstTaskClaimOnAFreshTasksPage) {
  signedIn();
  int refreshes = 0;
  auto owner = std::make_shared<int>(0);
  platform::NotificationCenter::shared().addObserver("RefreashRedNumber", owner,
                                                     [&](const platform::Value&) { ++refreshes; });
  // Code 3 from the task-1 rewards call posts no RefreashRedNumber.
  screen.http().onPath("GET", "/kemoraapi/v1/users/jobs/1/rewards").json({{"code", 3}});
  // A temporary controller is enough: reloadTable alone issues the request, with no push needed.
  std::make_shared<TaskRewardViewController>()->reloadTable();
  screen.runPending();
  EXPECT_EQ(refreshes, 0) << "another code is ignored";
  screen.http().onPath("GET", "/kemoraapi/v1/users/jobs/1/rewards").json({{"code", 0}});
  // Code 0 posts exactly one refresh.
  std::make_shared<TaskRewardViewController>()->reloadTable();
  screen.runPending();
  EXPECT_EQ(refreshes, 1);
  // Across both reloads the jobs/v2 list is fetched once.
  EXPECT_EQ(screen.http().count("GET", "/kemoraapi/v1/users/jobs/v2"), 1);
}

}  // namespace
