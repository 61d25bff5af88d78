// The first run on the study tab: the three profile pages after a
// registration, each saved before it is left, the arts-or-science overlay and
// the grade confirmation, the zone splash with its zone list, and the profile
// reload that ends the first run.
#include "StudyFixture.h"

#include "platform/ui/ScrollView.h"
#include "profile/ChangeZoneViewController.h"
#include "shell/Alert.h"

namespace {

// Builds on StudyTest, whose screen, tabs, study() and storeSession() the tests use; the helpers
// below find the profile-page buttons and read back what was sent.
class Onboarding : public StudyTest {
 protected:
  // The PUT bodies sent so far, in order.
  QStringList saves() {
    QStringList out;
    // Each PUT whose path findAll matches to the user is serialized back to text, so a test can
    // compare whole bodies in the order they were sent, e.g. {"grade":7} then {"achievement":3}.
    for (const auto* r : screen.http().findAll("PUT", "/users/101")) out << QString::fromUtf8(r->jsonBody.toJson());
    return out;
  }
  std::shared_ptr<KmButton> choice(const QString& caption) {
    // The caption is found on a view inside the button, so the walk climbs superviews to the first
    // KmButton, and yields null when none encloses the text.
    auto v = screen.viewWithText(caption);
    for (; v; v = v->superview())
      if (auto b = std::dynamic_pointer_cast<KmButton>(v)) return b;
    return nullptr;
  }
  ::testing::AssertionResult tapChoice(const QString& caption) {
    auto b = choice(caption);
    // A failure names the missing caption, so an ASSERT_TRUE on the result reports which choice
    // was absent.
    if (!b) return ::testing::AssertionFailure() << "no choice " << caption.toStdString();
    return screen.tap(b);
  }
  // The sex (300, 301) and friend-preference (400-402) buttons share captions.
  std::shared_ptr<KmButton> tagged(int tag) {
    // Looks only inside the current profile page, so a tag used on another screen is not found,
    // and the result is null once the pages are gone.
    auto page = study()->blueView();
    return page ? std::dynamic_pointer_cast<KmButton>(page->viewWithTag(tag)) : nullptr;
  }
  ::testing::AssertionResult tapTagged(int tag) {
    auto b = tagged(tag);
    if (!b) return ::testing::AssertionFailure() << "no button tagged " << tag;
    return screen.tap(b);
  }
  ::testing::AssertionResult tapNext() { return screen.tap(study()->nextBt()); }
  bool nextLive() {
    auto next = study()->nextBt();
    // Live needs both the enabled state and the "xiayibu" image; the inert button shows
    // "chang_hui", as the first test checks before any choice.
    return next && next->isUserInteractionEnabled() && next->currentImageName() == "xiayibu";
  }
  void serveSplash(const QString& choiceService = "0") {
    // The suggested server "2" matches the entry named 二区, which is why the splash label starts
    // with 二区 unless a zone is chosen; passing "1" as choiceService makes the zone button refuse,
    // as in the last test.
    screen.http().onPath("GET", "/kemoraapi/v1/users/servers").always().json(
        Value{{"code", 0},
              {"suggestServer", "2"},
              {"choiceService", choiceService},
              {"servers", Value::List{Value{{"id", 1}, {"name", "一区"}}, Value{{"id", 2}, {"name", "二区"}}}}});
  }
  static Value profile() {
    // Grade 11 checks that codes come back as text, the empty realname that a default name is
    // shown, gender 0 the male head image, and the null school that the stored key is removed.
    return Value{{"code", 0},       {"uid", 101},       {"realname", ""},  {"grade", 11},
                 {"astype", 2},     {"gender", 0},      {"tendency", 2},   {"achievement", 3},
                 {"school", Value::null()}, {"serverid", 2}, {"avatar", ""}};
  }
};

TEST_F(Onboarding, ARegisteredStudentSavesEachPageThenMeetsTheSplashAndTheFirstTaskGuide) {
  // Session "2" starts on the profile pages; the sign-in tests use "1", which goes straight to the
  // zone splash.
  storeSession("2");
  // Set to "NO" here, so the check after the go button shows the first run turning it to "YES".
  platform::UserDefaults::standard().setObject("NO", "YESorNo");
  // A stored school, which the profile's JSON null must remove.
  platform::UserDefaults::standard().setObject("一中", "school");
  screen.http().onPath("PUT", "/kemoraapi/v1/users/101").always().json(Value{{"code", 0}, {"msg", "保存成功"}});
  screen.http().onPath("GET", "/kemoraapi/v1/users/101").always().json(profile());
  // The task list takes its time: the splash waits for it.
  screen.http().onPath("GET", "/kemoraapi/v1/users/jobs/v2").always().after(1.0).json(
      Value{{"code", 0}, {"jobgroups", Value::List{Value{{"jobs", Value::List{Value{{"id", 1}}}}}}}});
  // The splash reads the zone list; it is registered before launch so the splash can show it when
  // the pages end.
  serveSplash();
  serveStudy();
  launch();
  auto tab = study();
  ASSERT_TRUE(tab->blueView());
  EXPECT_EQ(tabs->tabBarView()->alpha(), 0.0) << "the bar is hidden for the pages";
  // During the pages neither the mailbox entries nor the bullet rows are loaded; the entries load
  // once, after the go button.
  EXPECT_EQ(screen.http().count("GET", "/users/dmes/entries"), 0);
  EXPECT_EQ(screen.http().count("GET", "/users/bulletscreens"), 0);

  // Grade.
  EXPECT_TRUE(screen.isShowing("完善资料"));
  EXPECT_TRUE(screen.isShowing("你的年级"));
  EXPECT_FALSE(tab->nextBt()->isUserInteractionEnabled()) << "inert until a choice";
  EXPECT_EQ(tab->nextBt()->currentImageName(), "chang_hui");
  // 初一 is grade 7, as the saved body and UserInfo show after the next tap.
  ASSERT_TRUE(tapChoice("初一"));
  EXPECT_TRUE(nextLive());
  EXPECT_FALSE(choice("初一")->isEnabled()) << "the chosen look";
  screen.snapshot("study-onboarding-grade");
  ASSERT_TRUE(tapNext());
  screen.runPending();
  EXPECT_EQ(saves(), QStringList{"{\"grade\":7}"});
  EXPECT_EQ(UserInfo::shareUserInfo().grade().text(), "7");

  // Self-evaluation.
  EXPECT_TRUE(screen.isShowing("你眼中的自己"));
  EXPECT_FALSE(screen.isShowing("你的年级"));
  ASSERT_TRUE(tapChoice("乖乖の学民"));
  screen.snapshot("study-onboarding-self");
  ASSERT_TRUE(tapNext());
  screen.runPending();
  EXPECT_EQ(saves().last(), "{\"achievement\":3}");

  // Sex and friend preference.
  EXPECT_TRUE(screen.isShowing("你是"));
  EXPECT_TRUE(screen.isShowing("你希望在知岛课堂认识"));
  // A request count taken before the preference tap, so any save it triggered would show up.
  const int before = screen.http().count();
  // A preference tapped before the gender is saved shows a hint and sends nothing.
  ASSERT_TRUE(tapTagged(402));
  EXPECT_TRUE(screen.isShowing("请选选择性别"));
  EXPECT_EQ(screen.http().count(), before) << "no save before the gender";
  ASSERT_TRUE(tapTagged(301));
  screen.runPending();
  EXPECT_EQ(saves().last(), "{\"gender\":0}");
  // The sex id becomes "-1" once the gender save is accepted; a refused save leaves it otherwise.
  EXPECT_EQ(tab->sexId(), "-1");
  EXPECT_FALSE(nextLive()) << "the sex does not finish the page";
  ASSERT_TRUE(tapTagged(402));
  screen.runPending();
  EXPECT_EQ(saves().last(), "{\"tendency\":2}");
  EXPECT_TRUE(nextLive());
  // Three seconds pass before the snapshot, as after the failed saves in a later test.
  screen.advance(3);
  screen.snapshot("study-onboarding-other");
  ASSERT_TRUE(tapNext());
  screen.runPending();

  // The zone splash.
  EXPECT_FALSE(tab->blueView());
  ASSERT_TRUE(tab->blackView());
  EXPECT_TRUE(screen.isShowing("边学习，边赚零花钱！"));
  // The zone name is followed by 17 spaces before the words to tap.
  EXPECT_EQ(tab->huanquLab()->text(), QString("二区") + QString(17, ' ') + "点击换区");
  EXPECT_EQ(tabs->tabBarView()->alpha(), 0.0);
  screen.snapshot("study-zone-splash");

  // The go button: the profile comes back and the first run ends in the
  // guide on the rewards tab. A second tap while the task list loads starts
  // nothing again.
  auto sent = [this](const QString& path) {
    int n = 0;
    // Only exact path matches count, so any other request findAll returns for a path is left out.
    for (const auto* r : screen.http().findAll("GET", path)) n += r->path() == path;
    return n;
  };
  // The first tap sends the profile reload and the task-list load, each once.
  ASSERT_TRUE(screen.tap(tab->goButton()));
  screen.runPending();
  ASSERT_EQ(sent("/kemoraapi/v1/users/101"), 1);
  ASSERT_EQ(sent("/kemoraapi/v1/users/jobs/v2"), 1);
  // The task list answers after one second, so the splash is still up when the second tap comes.
  ASSERT_TRUE(tab->blackView()) << "the splash waits for the task list";
  ASSERT_TRUE(screen.tap(tab->goButton()));
  screen.settle();
  // Settling lets the task list arrive; the counts show the second tap started nothing.
  EXPECT_EQ(sent("/kemoraapi/v1/users/101"), 1);
  EXPECT_EQ(sent("/kemoraapi/v1/users/jobs/v2"), 1);
  EXPECT_EQ(sent("/kemoraapi/v1/users/dmes/entries"), 1);
  EXPECT_FALSE(tab->blackView());
  EXPECT_EQ(platform::UserDefaults::standard().string("show"), "0");
  EXPECT_EQ(platform::UserDefaults::standard().string("YESorNo"), "YES");
  EXPECT_EQ(tabs->tabBarView()->alpha(), 1.0);
  UserInfo& user = UserInfo::shareUserInfo();
  EXPECT_EQ(user.realname().text(), "没有名字");
  EXPECT_EQ(user.grade().text(), "11");
  // The profile's numeric grade 11 is kept as the text "11".
  EXPECT_TRUE(user.grade().isText()) << "codes are kept as their text";
  EXPECT_TRUE(user.school().isNothing()) << "a JSON null removes the stored key";
  EXPECT_FALSE(platform::UserDefaults::standard().contains("school"));
  EXPECT_EQ(tab->nickNameLabel()->text(), "没有名字");
  EXPECT_EQ(tab->headView()->headImageView()->imageName(), "male_icon");
  EXPECT_EQ(tab->resultArray().size(), 3);
  // The task list returned one job group with a job, and after a registration that brings up the
  // first-task guide on the tab bar.
  ASSERT_TRUE(tabs->blackBgView()) << "the first-task guide";
  EXPECT_EQ(tabs->imageView()->imageName(), "bbb");
  // Lists any image name that could not be found, so every image drawn in the run exists.
  EXPECT_TRUE(ui::Image::missingNames().isEmpty()) << ui::Image::missingNames().join(", ");
  tab->clearBlackBgView();
  screen.advance(2);
  // After clearing and two seconds, no further guide appears behind the first.
  EXPECT_FALSE(tabs->blackBgView()) << "one guide, not a second behind it";
}

TEST_F(Onboarding, ArtsOrScienceOverlayAndTheGradeConfirmation) {
  // The grade list here reaches the overlay without any zone splash setup, as the test ends on the
  // pages.
  storeSession("2");
  screen.http().onPath("PUT", "/kemoraapi/v1/users/101").always().json(Value{{"code", 0}});
  serveStudy();
  launch();
  auto tab = study();

  // An "astype" grade: the overlay, and the grade is taken at once.
  ASSERT_TRUE(tapChoice("高二"));
  ASSERT_TRUE(tab->blackView() && tab->bgImage());
  EXPECT_EQ(tab->gradeId(), "11");
  EXPECT_TRUE(nextLive());
  screen.snapshot("study-onboarding-wenli");
  ASSERT_TRUE(tapCaption("确定"));
  // Confirming with no choice shows a hint and keeps the overlay.
  EXPECT_TRUE(screen.isShowing("你还没有选择你是"));
  EXPECT_TRUE(tab->blackView()) << "no way past it without a choice";
  ASSERT_TRUE(tapCaption("理科"));
  // 理科 is stored as "2".
  EXPECT_EQ(tab->wenliId(), "2");
  ASSERT_TRUE(tapCaption("确定"));
  EXPECT_FALSE(tab->blackView());
  EXPECT_FALSE(tab->bgImage());

  // A second "astype" grade: the earlier choice is still held.
  ASSERT_TRUE(tapChoice("高三"));
  ASSERT_TRUE(tab->blackView());
  ASSERT_TRUE(tapCaption("确定"));
  EXPECT_FALSE(tab->blackView());
  EXPECT_EQ(tab->gradeId(), "12");

  // A grade with a confirmation: "取消" keeps the grade and its choice.
  ASSERT_TRUE(tapChoice("初三"));
  // 初三 asks for confirmation instead of the overlay.
  ASSERT_TRUE(tab->alertView());
  screen.runPending();
  screen.advance(0.5);
  screen.snapshot("study-onboarding-confirm");
  // clickLeft acts as 取消: grade 12, its 理科 and its chosen look stay, and 初三 is left unchosen.
  tab->clickLeft();
  EXPECT_FALSE(tab->alertView());
  EXPECT_EQ(tab->gradeId(), "12");
  EXPECT_EQ(tab->wenliId(), "2");
  EXPECT_FALSE(choice("高三")->isEnabled());
  EXPECT_TRUE(choice("初三")->isEnabled());
  ASSERT_TRUE(tapNext());
  screen.runPending();
  // Next sends the arts-or-science save before the grade save, as two separate PUTs.
  EXPECT_EQ(saves(), (QStringList{"{\"astype\":2}", "{\"grade\":12}"}));

  // Back on a grade page: "确认" takes the confirmed grade without the choice.
  tab->selectGradeView();
  ASSERT_TRUE(tapChoice("高二"));
  ASSERT_TRUE(tapCaption("文科"));
  ASSERT_TRUE(tapCaption("确定"));
  ASSERT_TRUE(tapChoice("初三"));
  // clickRight acts as 确认: grade 9 is taken and the arts-or-science choice from 高二 is cleared.
  tab->clickRight();
  EXPECT_EQ(tab->gradeId(), "9");
  EXPECT_TRUE(tab->wenliId().isEmpty());
  EXPECT_FALSE(choice("初三")->isEnabled());
  EXPECT_TRUE(choice("高二")->isEnabled());
}

TEST_F(Onboarding, ARefusedOrFailedSaveKeepsThePageAndTheChoice) {
  storeSession("2");
  auto& http = screen.http();
  // These rules are used once each, in order: a refusal, a timeout, a reply with no code, then a
  // success.
  http.onPath("PUT", "/kemoraapi/v1/users/101").json(Value{{"code", 1}, {"msg", "没有这个年级"}});
  http.onPath("PUT", "/kemoraapi/v1/users/101").timedOut();
  http.onPath("PUT", "/kemoraapi/v1/users/101").json(Value{{"msg", "ok"}});  // no "code": no success
  http.onPath("PUT", "/kemoraapi/v1/users/101").json(Value{{"code", 0}});
  serveStudy();
  launch();
  auto tab = study();
  ASSERT_TRUE(tapChoice("初一"));
  // A refusal shows the service's msg, a timeout the network hint, and a reply without a code its
  // own msg.
  const char* hints[] = {"没有这个年级", "网络不给力，请稍后再试", "ok"};
  for (const char* hint : hints) {
    SCOPED_TRACE(hint);
    ASSERT_TRUE(tapNext());
    screen.runPending();
    EXPECT_TRUE(screen.isShowing(hint));
    EXPECT_TRUE(screen.isShowing("你的年级")) << "the page stays";
    EXPECT_FALSE(choice("初一")->isEnabled()) << "with its choice";
    EXPECT_TRUE(nextLive()) << "for another try";
    screen.advance(3);
  }
  ASSERT_TRUE(tapNext());
  screen.runPending();
  EXPECT_TRUE(screen.isShowing("你眼中的自己"));
  // All four replies were used, one PUT per tap of next.
  EXPECT_EQ(saves().size(), 4);
}

TEST_F(Onboarding, ARefusedArtsOrScienceChoiceKeepsTheGradePageForAnotherTry) {
  storeSession("2");
  auto& http = screen.http();
  // The arts-or-science save is refused while the grade save after it is accepted.
  http.onPath("PUT", "/kemoraapi/v1/users/101").json(Value{{"code", 1}, {"msg", "文理选择无效"}});  // astype
  http.onPath("PUT", "/kemoraapi/v1/users/101").json(Value{{"code", 0}});                           // grade
  http.onPath("PUT", "/kemoraapi/v1/users/101").always().json(Value{{"code", 0}});
  serveStudy();
  launch();
  auto tab = study();
  ASSERT_TRUE(tapChoice("高二"));
  ASSERT_TRUE(tapCaption("理科"));
  ASSERT_TRUE(tapCaption("确定"));
  ASSERT_TRUE(tapNext());
  screen.runPending();
  EXPECT_EQ(saves(), (QStringList{"{\"astype\":2}", "{\"grade\":11}"}));
  EXPECT_TRUE(screen.isShowing("文理选择无效"));
  ASSERT_TRUE(screen.isShowing("你的年级")) << "the choice is not lost behind the next page";
  EXPECT_FALSE(choice("高二")->isEnabled());
  EXPECT_TRUE(nextLive());
  // With one save refused the stored grade keeps its earlier "7".
  EXPECT_EQ(UserInfo::shareUserInfo().grade().text(), "7");
  screen.advance(3);
  ASSERT_TRUE(tapNext());
  screen.runPending();
  // The retry sends both saves again, grade included, though the grade was accepted the first
  // time.
  EXPECT_EQ(saves().mid(2), (QStringList{"{\"astype\":2}", "{\"grade\":11}"}));
  EXPECT_TRUE(screen.isShowing("你眼中的自己"));
  EXPECT_EQ(UserInfo::shareUserInfo().grade().text(), "11");
}

TEST_F(Onboarding, AFriendPreferenceNotSavedLeavesNoFinishBehind) {
  storeSession("2");
  auto& http = screen.http();
  // The first two PUTs answer the grade and the self-evaluation.
  http.onPath("PUT", "/kemoraapi/v1/users/101").times(2).json(Value{{"code", 0}});  // grade, achievement
  http.onPath("PUT", "/kemoraapi/v1/users/101").json(Value{{"code", 1}, {"msg", "性别选择无效"}});
  http.onPath("PUT", "/kemoraapi/v1/users/101").json(Value{{"code", 0}});  // the gender again
  http.onPath("PUT", "/kemoraapi/v1/users/101").json(Value{{"code", 1}, {"msg", "交友意向选择无效"}});
  http.onPath("PUT", "/kemoraapi/v1/users/101").always().json(Value{{"code", 0}});
  serveStudy();
  launch();
  auto tab = study();
  ASSERT_TRUE(tapChoice("初一"));
  ASSERT_TRUE(tapNext());
  screen.runPending();
  ASSERT_TRUE(tapChoice("萌萌の学沫"));
  ASSERT_TRUE(tapNext());
  screen.runPending();
  ASSERT_TRUE(screen.isShowing("你是"));

  // A refused gender: the button answers again for another try, and the
  // preferences still wait for a saved gender.
  ASSERT_TRUE(tapTagged(300));
  screen.runPending();
  EXPECT_TRUE(screen.isShowing("性别选择无效"));
  // A refused gender leaves the sex id unmarked and its button enabled again.
  EXPECT_NE(tab->sexId(), "-1");
  EXPECT_TRUE(tagged(300)->isEnabled());
  screen.advance(3);
  ASSERT_TRUE(tapTagged(400));
  // With the gender still unsaved, a preference tap only repeats the hint.
  EXPECT_TRUE(screen.isShowing("请选选择性别"));
  screen.advance(3);
  ASSERT_TRUE(tapTagged(300));
  screen.runPending();
  EXPECT_EQ(tab->sexId(), "-1");
  EXPECT_FALSE(tagged(300)->isEnabled());

  // A refused preference: "完成" stays inert and the choice is undone.
  ASSERT_TRUE(tapTagged(402));
  // The preference does not make the page finishable until its save is answered.
  EXPECT_FALSE(nextLive()) << "not before the service has it";
  screen.runPending();
  EXPECT_TRUE(screen.isShowing("交友意向选择无效"));
  EXPECT_FALSE(nextLive());
  // The refused preference is undone: its button answers again and next stays inert.
  EXPECT_TRUE(tagged(402)->isEnabled());
  ASSERT_TRUE(tapTagged(402));
  screen.runPending();
  EXPECT_TRUE(nextLive());
  EXPECT_FALSE(tagged(402)->isEnabled());
}

TEST_F(Onboarding, AFailedGradeListOffersAnotherTry) {
  storeSession("2");
  // This failing rule answers once, so the reload reaches a working grade list.
  screen.http().onPath("GET", "/kemoraapi/v1/grades").status(500, Value("<html>oops</html>"));
  serveStudy();
  launch();
  auto tab = study();
  // The tab itself stays visible behind the retry view.
  EXPECT_FALSE(tab->view()->isHidden());
  ASSERT_TRUE(tab->gradeRetryView());
  EXPECT_TRUE(screen.isShowing("网络不给力，请稍后再试"));
  screen.snapshot("study-onboarding-grades-failed");
  ASSERT_TRUE(tapCaption("重新加载"));
  screen.runPending();
  EXPECT_TRUE(screen.isShowing("你的年级"));
  EXPECT_TRUE(choice("高三"));
}

TEST_F(Onboarding, ALongZoneNameGivesWayToTheWordsToTap) {
  // A sign-in session, so the splash comes without pages.
  storeSession("1");
  const QString longName = QStringLiteral("华东师范大学第二附属中学实验区");
  screen.http().onPath("GET", "/kemoraapi/v1/users/servers").always().json(
      Value{{"code", 0}, {"suggestServer", "2"}, {"choiceService", "0"},
            {"servers", Value::List{Value{{"id", 2}, {"name", longName}}}}});
  serveStudy();
  launch();
  auto tab = study();
  ASSERT_TRUE(tab->blackView());
  screen.runPending();
  const QString shown = tab->huanquLab()->text();
  // A long name is cut with an ellipsis after its first four characters and keeps two spaces
  // before the words to tap.
  EXPECT_TRUE(shown.endsWith("  点击换区")) << shown.toStdString();
  EXPECT_TRUE(shown.startsWith(longName.left(4))) << shown.toStdString();
  EXPECT_TRUE(shown.contains(QStringLiteral("…"))) << shown.toStdString();
  screen.snapshot("study-splash-long-zone");
  // Clear of the arrows at the button's right end, as far as a short name's words reach.
  const qreal end = tab->huanquLab()->sizeThatFits(QSizeF(1e6, 1e6)).width();
  tab->huanquLab()->setText(QString("二区") + QString(17, ' ') + "点击换区");
  EXPECT_LE(end, tab->huanquLab()->sizeThatFits(QSizeF(1e6, 1e6)).width() + 1);
}

TEST_F(Onboarding, TheSplashAfterASignInItsZoneListAndItsGoButton) {
  storeSession("1");
  serveSplash();
  // Choosing zone 1 from the list posts to that zone's path.
  screen.http().onPath("POST", "/kemoraapi/v1/users/servers/1").json(Value{{"code", 0}});
  // The first profile reload fails: the splash stays for another try.
  screen.http().onPath("GET", "/kemoraapi/v1/users/101").reply(FakeHttp::Reply::timedOut().after(0.5));
  screen.http().onPath("GET", "/kemoraapi/v1/users/101").json(profile());
  serveStudy();
  launch();
  auto tab = study();
  ASSERT_TRUE(tab->blackView());
  EXPECT_FALSE(tab->blueView());
  // The flag for the first-run animation is off after a sign-in.
  EXPECT_FALSE(tab->kongzhiXinshouDonghuaShow());
  EXPECT_EQ(tabs->tabBarView()->alpha(), 0.0);
  EXPECT_EQ(tab->choiceService(), "0");

  // The zone list, and back with the chosen zone.
  ASSERT_TRUE(screen.tap(tab->huanquBt()));
  screen.settle();
  auto zones = screen.topAs<ChangeZoneViewController>();
  ASSERT_TRUE(zones);
  EXPECT_EQ(zones->table()->numberOfRows(0), 2);
  EXPECT_FALSE(tab->blackView()) << "the splash leaves with the tab";
  // The tapped view is the one holding the zone's text, so its superview is the row itself.
  ASSERT_TRUE(screen.tap(screen.viewWithText("一区")->superview()));
  screen.settle();
  EXPECT_EQ(screen.topViewController(), tab);
  ASSERT_TRUE(tab->blackView()) << "built anew";
  EXPECT_EQ(tab->zoneName(), "一区");
  // Pending replies include a fresh zone list, whose suggestion must not replace the chosen zone.
  screen.runPending();
  EXPECT_EQ(tab->huanquLab()->text(), QString("一区") + QString(17, ' ') + "点击换区")
      << "the chosen zone, not the suggestion of the new zone list";

  // Go: a failed reload keeps the splash; a second tap meanwhile sends nothing.
  ASSERT_TRUE(screen.tap(tab->goButton()));
  // This second tap falls while the first reload is still waiting for its timeout.
  ASSERT_TRUE(screen.tap(tab->goButton()));
  // One second passes, beyond the half-second timeout, so the failure has arrived.
  screen.advance(1);
  int reloads = 0;
  for (const auto* r : screen.http().findAll("GET", "/kemoraapi/v1/users/101")) reloads += r->path() == "/kemoraapi/v1/users/101";
  EXPECT_EQ(reloads, 1);
  EXPECT_TRUE(tab->blackView());
  EXPECT_TRUE(screen.isShowing("网络不给力，请稍后再试"));
  // "show" stays "1" until a reload succeeds.
  EXPECT_EQ(platform::UserDefaults::standard().string("show"), "1");
  screen.advance(3);
  ASSERT_TRUE(screen.tap(tab->goButton()));
  screen.settle();
  EXPECT_FALSE(tab->blackView());
  EXPECT_EQ(platform::UserDefaults::standard().string("show"), "0");
  EXPECT_FALSE(tabs->blackBgView()) << "no first-task guide after a sign-in";
  // A sign-in run ends without the task list load or its guide.
  EXPECT_EQ(screen.http().count("GET", "/users/jobs/v2"), 0);
}

TEST_F(Onboarding, ZonesMayNotChangeAndTheListComesBackToTheSplashAfterThePages) {
  storeSession("2");
  // choiceService "1" makes the zone button refuse to change zones.
  serveSplash("1");
  screen.http().onPath("PUT", "/kemoraapi/v1/users/101").always().json(Value{{"code", 0}});
  screen.http().onPath("GET", "/kemoraapi/v1/users/101").always().json(profile());
  serveStudy();
  launch();
  auto tab = study();
  // A button without a page's tag leads nowhere: the grade page stays whole
  // and nothing is saved.
  ASSERT_TRUE(tapChoice("初一"));
  const int sentBefore = screen.http().count();
  const auto pageViews = tab->blueView()->subviews().size();
  // A fresh button carries none of the pages' tags, so nextAction finds no page to act on.
  tab->nextAction(*ui::Button::create());
  screen.runPending();
  EXPECT_EQ(screen.http().count(), sentBefore);
  EXPECT_EQ(tab->blueView()->subviews().size(), pageViews);
  EXPECT_TRUE(screen.isShowing("你的年级"));
  EXPECT_TRUE(nextLive());
  ASSERT_TRUE(tapNext());
  screen.runPending();
  ASSERT_TRUE(tapChoice("棒棒の学星"));
  ASSERT_TRUE(tapNext());
  screen.runPending();
  ASSERT_TRUE(tapTagged(301));
  screen.runPending();
  ASSERT_TRUE(tapTagged(400));
  screen.runPending();
  ASSERT_TRUE(tapNext());
  screen.runPending();

  ASSERT_TRUE(screen.tap(tab->huanquBt()));
  // The refusal is a hint on the splash; no zone list is pushed.
  EXPECT_TRUE(screen.isShowing("暂时不能换区O(∩_∩)O~~"));
  EXPECT_EQ(screen.topViewController(), tab);

  // Back from the zone list (pushed here by hand): the splash only.
  auto zones = std::make_shared<ChangeZoneViewController>();
  stack(0)->pushViewController(zones, false);
  screen.settle();
  stack(0)->popViewControllerAnimated(false);
  screen.settle();
  // Coming back from the zone list rebuilds only the splash, since the pages were finished.
  EXPECT_FALSE(tab->blueView()) << "no profile pages again";
  ASSERT_TRUE(tab->blackView());
  // After a registration's pages the first-run animation flag is on, unlike after a sign-in.
  EXPECT_TRUE(tab->kongzhiXinshouDonghuaShow());
  ASSERT_TRUE(screen.tap(tab->goButton()));
  screen.settle();
  EXPECT_EQ(screen.http().count("GET", "/users/jobs/v2"), 1) << "the registration's first run ends in the task guide load";
  EXPECT_EQ(platform::UserDefaults::standard().string("show"), "0");
}

}  // namespace
