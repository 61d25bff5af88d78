// The sex, track, preference and self-evaluation choosers: the ticked row for
// the handed-in text, the PUT body of each row, the profile reload (what it
// stores, and that a reply that is no profile wipes nothing), "fk", the
// explanation overlay, and taps while a change is on its way.
#include "ProfileFixture.h"

#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "profile/LevelViewController.h"
#include "profile/ProfileRequest.h"
#include "profile/SelectAihaoViewController.h"
#include "profile/SelectSexViewController.h"
#include "profile/SelectWenliViewController.h"
#include "profile/UserViewController.h"

using namespace profile_test;

namespace {

// Fixture for the choosers; centre is the personal centre pushed under each chooser, so a test can
// check that an accepted change pops back to it and refreshes its labels.
class ChooserTest : public ProfileTest {
 protected:
  template <class T>
  std::shared_ptr<T> chooser(const QString& handed) {
    auto page = std::make_shared<T>();
    if constexpr (std::is_same_v<T, SelectWenliViewController>)
      page->setWenliString(handed);
    else if constexpr (std::is_same_v<T, LevelViewController>)
      page->setLevelString(handed);
    else
      page->setSexString(handed);
    return page;
  }
  // Opens the chooser above a personal centre.
  template <class T>
  std::shared_ptr<T> openChooser(const QString& handed) {
    // Stubbed with always(), so every GET the personal centre sends to this path, however often,
    // gets an empty map.
    screen.http().onMatch("GET", "/points/mall/direct/qq").always().json(Value::Map{});
    centre = std::make_shared<UserViewController>();
    auto page = chooser<T>(handed);
    // Each call replaces root, nav and centre, giving the stack root, centre, chooser; popping the
    // chooser therefore lands on centre, which the top() checks rely on.
    root = std::make_shared<ui::ViewController>();
    nav = screen.showInNavigation(root);
    nav->pushViewController(centre, false);
    nav->pushViewController(page, false);
    screen.settle();
    return page;
  }
  std::shared_ptr<UserViewController> centre;
};

// Each case builds a fresh chooser from the handed text and reads its ticked row, where -1 means
// no row is ticked: empty text ticks row 1 for sex and nothing for the track, unknown preference
// text falls to row 2, and "学霸" matches no level.
TEST_F(ChooserTest, TheTickFollowsTheHandedText) {
  struct Case {
    std::function<int(const QString&)> ticked;
    QString handed;
    int row;
  };
  // Takes the page as auto so one lambda serves every chooser type; open shows it before tickedRow
  // is read.
  auto ticked = [this](auto page) {
    open(page);
    return page->tickedRow();
  };
  const Case cases[] = {
      {[&](const QString& h) { return ticked(chooser<SelectSexViewController>(h)); }, "帅锅", 0},
      {[&](const QString& h) { return ticked(chooser<SelectSexViewController>(h)); }, "妹纸", 1},
      {[&](const QString& h) { return ticked(chooser<SelectSexViewController>(h)); }, "", 1},
      {[&](const QString& h) { return ticked(chooser<SelectWenliViewController>(h)); }, "文科", 0},
      {[&](const QString& h) { return ticked(chooser<SelectWenliViewController>(h)); }, "不确定", 2},
      {[&](const QString& h) { return ticked(chooser<SelectWenliViewController>(h)); }, "", -1},
      {[&](const QString& h) { return ticked(chooser<SelectAihaoViewController>(h)); }, "妹纸", 1},
      {[&](const QString& h) { return ticked(chooser<SelectAihaoViewController>(h)); }, "我都要", 2},
      {[&](const QString& h) { return ticked(chooser<SelectAihaoViewController>(h)); }, "什么", 2},
      {[&](const QString& h) { return ticked(chooser<LevelViewController>(h)); }, "乖乖の学民", 2},
      // Code 2 has two titles: the personal centre's and the picker's own.
      {[&](const QString& h) { return ticked(chooser<LevelViewController>(h)); }, "帅帅の学星", 1},
      {[&](const QString& h) { return ticked(chooser<LevelViewController>(h)); }, "棒棒の学星", 1},
      {[&](const QString& h) { return ticked(chooser<LevelViewController>(h)); }, "学霸", -1},
  };
  for (const Case& c : cases) EXPECT_EQ(c.ticked(c.handed), c.row) << c.handed;

  // Only the ticked row shows the tick.
  auto sex = chooser<SelectSexViewController>("帅锅");
  open(sex);
  // The tick is the last image view of a row: row 0 of a chooser handed "帅锅" shows "selected", row
  // 1 has no image.
  auto ticks = sex->rows()[0]->subviewsOfType<ui::ImageView>();
  ASSERT_FALSE(ticks.empty());
  EXPECT_EQ(ticks.back()->image().name(), "selected");
  EXPECT_TRUE(sex->rows()[1]->subviewsOfType<ui::ImageView>().back()->image().isNull());
  EXPECT_TRUE(screen.isShowing("请选择性别"));
}

TEST_F(ChooserTest, EachChooserIsSnapshotted) {
  // A snapshot runs the check that every text reads against what is drawn
  // behind it, at the window's own scale too: the white outlined options on
  // the cream rows, the titles and the tick.
  openChooser<SelectSexViewController>("帅锅");
  // Each openChooser builds a new navigation, so each snapshot shows only the chooser just opened.
  screen.snapshot("profile-chooser-sex");
  openChooser<SelectWenliViewController>("理科");
  screen.snapshot("profile-chooser-track");
  openChooser<SelectAihaoViewController>("我都要");
  screen.snapshot("profile-chooser-preference");
  openChooser<LevelViewController>("乖乖の学民");
  screen.snapshot("profile-chooser-level");
}

// The sent code is not the row index: track rows 0, 1, 2 send astype 1, 2, 0, and level row 4
// sends achievement 5.
TEST_F(ChooserTest, EachRowSendsItsCodeAsANumber) {
  struct Case {
    std::function<std::shared_ptr<ChooserViewController>()> open;
    int row;
    Value body;
  };
  const Case cases[] = {
      {[&] { return openChooser<SelectSexViewController>("帅锅"); }, 1, Value::Map{{"gender", 1}}},
      {[&] { return openChooser<SelectWenliViewController>(""); }, 0, Value::Map{{"astype", 1}}},
      {[&] { return openChooser<SelectWenliViewController>(""); }, 1, Value::Map{{"astype", 2}}},
      {[&] { return openChooser<SelectWenliViewController>(""); }, 2, Value::Map{{"astype", 0}}},
      {[&] { return openChooser<SelectAihaoViewController>(""); }, 2, Value::Map{{"tendency", 2}}},
      {[&] { return openChooser<LevelViewController>(""); }, 4, Value::Map{{"achievement", 5}}},
  };
  for (const Case& c : cases) {
    // Cleared per case so find returns this case's PUT and not one left by an earlier case.
    screen.http().reset();
    auto page = c.open();
    ASSERT_TRUE(screen.tap(page->rows()[size_t(c.row)]));
    const auto* put = screen.http().find("PUT", "/users/101");
    ASSERT_TRUE(put) << c.body.toJson().constData();
    EXPECT_EQ(put->jsonBody, c.body);
    // The body must hold exactly one member whose value is an integer, not its decimal text.
    EXPECT_TRUE(put->jsonBody.keys().size() == 1 && put->jsonBody[put->jsonBody.keys()[0]].isIntegral());
  }
}

TEST_F(ChooserTest, AnAcceptedChangeReloadsTheProfileAndReturns) {
  store().setObject("1", "fk");
  auto page = openChooser<SelectWenliViewController>("");
  screen.http().onPath("PUT", "/kemoraapi/v1/users/101").json({{"code", 0}});
  screen.http().onPath("GET", "/kemoraapi/v1/users/101").json(profileReply());
  ASSERT_TRUE(screen.tap(page->rows()[1]));
  screen.settle();
  EXPECT_EQ(top(), centre);
  // The "fk" entry set before the tap must be gone once the change is accepted.
  EXPECT_FALSE(store().contains("fk"));
  // Coded fields as decimal text, the others as given.
  EXPECT_EQ(user().astype(), Value("2"));
  EXPECT_EQ(user().grade(), Value("17"));
  EXPECT_EQ(user().serverid(), Value("2"));
  EXPECT_EQ(user().tendency(), Value("2"));
  EXPECT_EQ(user().gender(), Value("1"));
  EXPECT_EQ(user().school(), Value("杭州一中"));
  EXPECT_EQ(store().string("grade"), "17");
  // The centre's labels follow the stored codes: astype "2" shows 理科 and gender "1" shows 妹纸.
  EXPECT_EQ(centre->wenliLab()->text(), "理科");
  EXPECT_EQ(centre->sexLab()->text(), "妹纸");
}

TEST_F(ChooserTest, AnEmptyNicknameInTheReloadIsStoredAsTheDefault) {
  // Three ways a reload can lack a nickname: an empty string, a JSON null, and an absent Value,
  // whose key is then removed from the reply altogether.
  for (const Value& name : {Value(""), Value::null(), Value()}) {
    auto page = openChooser<SelectSexViewController>("帅锅");
    Value reply = profileReply();
    reply.set("realname", name.isAbsent() ? Value() : name);
    if (name.isAbsent()) reply.remove("realname");
    screen.http().onPath("PUT", "/kemoraapi/v1/users/101").json({{"code", 0}});
    screen.http().onPath("GET", "/kemoraapi/v1/users/101").json(reply);
    ASSERT_TRUE(screen.tap(page->rows()[1]));
    screen.settle();
    EXPECT_EQ(user().realname(), Value("没有名字"));
  }
}

TEST_F(ChooserTest, AReloadThatIsNoProfileWipesNothingAndKeepsTheChoice) {
  // Empty body, a nonzero code, truncated JSON, a list, an empty map, status 500 and a time-out;
  // none of them is taken as a profile.
  const FakeHttp::Reply replies[] = {
      FakeHttp::Reply::text("", "application/json"),
      FakeHttp::Reply::json(Value::Map{{"code", 1}, {"msg", "稍后再试"}}),
      FakeHttp::Reply::text("{\"achievement\": 3, \"gra", "application/json"),
      FakeHttp::Reply::json(Value::List{}),
      FakeHttp::Reply::json(Value::Map{}),
      FakeHttp::Reply::withStatus(500, Value::Map{{"detail", "boom"}}),
      FakeHttp::Reply::timedOut(),
  };
  for (const auto& reply : replies) {
    SCOPED_TRACE(reply.body.toStdString());
    // Seeded again before each reply so a wipe by any of them shows as a changed value.
    user().setSchool("杭州一中");
    user().setGrade("17");
    user().setGender("0");
    auto page = openChooser<SelectSexViewController>("帅锅");
    screen.http().onPath("PUT", "/kemoraapi/v1/users/101").json({{"code", 0}});
    screen.http().onPath("GET", "/kemoraapi/v1/users/101").reply(reply);
    ASSERT_TRUE(screen.tap(page->rows()[1]));
    screen.settle();
    EXPECT_EQ(user().school(), Value("杭州一中"));
    EXPECT_EQ(user().grade(), Value("17"));
    // The PUT was accepted, so gender holds the chosen row's code "1" even though the reload
    // failed.
    EXPECT_EQ(user().gender(), Value("1")) << "the accepted choice stays";
    EXPECT_EQ(page->tickedRow(), 1);
    // Without a usable reload the chooser stays on top instead of returning to the centre.
    EXPECT_EQ(top(), page);
    EXPECT_FALSE(page->isSending()) << "the chooser can be tapped again";
  }
}

TEST_F(ChooserTest, ARefusalShowsItsMessageAndKeepsTheTick) {
  auto page = openChooser<SelectAihaoViewController>("帅锅");
  // The PUT answers only after 1.0 s, so the second tap lands while the chooser is still sending.
  screen.http().onPath("PUT", "/kemoraapi/v1/users/101").after(1.0).json({{"code", 3}, {"msg", "修改太频繁"}});
  ASSERT_TRUE(screen.tap(page->rows()[1]));
  ASSERT_TRUE(screen.tap(page->rows()[2]));  // ignored: the first is on its way
  screen.advance(1.0);
  // One PUT only: the tap on row 2 during the wait sent nothing.
  EXPECT_EQ(count("PUT", "/users/101"), 1);
  EXPECT_EQ(hintOn(*page), "修改太频繁");
  // The refusal leaves the tick on row 0, where "帅锅" put it, and no reload GET follows.
  EXPECT_EQ(page->tickedRow(), 0);
  EXPECT_EQ(count("GET", "/users/101"), 0);
  EXPECT_TRUE(user().tendency().isNothing());
}

TEST_F(ChooserTest, TheLevelPickerExplainsItsTitlesAndReturnsToThePersonalCentre) {
  auto page = openChooser<LevelViewController>("帅帅の学星");
  EXPECT_TRUE(screen.isShowing("学习成绩"));
  // Counts the "tips" image views and the "guanbi" buttons, giving 2 while the explanation is
  // shown and 0 once it is closed.
  auto pictures = [&] {
    int n = 0;
    for (const auto& v : page->view()->descendantsOfType<ui::ImageView>()) n += v->image().name() == "tips";
    for (const auto& b : page->view()->descendantsOfType<ui::Button>()) n += b->currentImageName() == "guanbi";
    return n;
  };
  ASSERT_TRUE(screen.tap(page->rightButton()));
  ASSERT_TRUE(page->explanationView());
  EXPECT_EQ(pictures(), 2);
  // First way of closing: a tap on the explanation view itself.
  ASSERT_TRUE(screen.tap(page->explanationView()));
  EXPECT_FALSE(page->explanationView());
  EXPECT_EQ(pictures(), 0);
  ASSERT_TRUE(screen.tap(page->rightButton()));
  // Second way: reopen it and tap its "guanbi" button.
  for (const auto& b : page->view()->descendantsOfType<ui::Button>())
    if (b->currentImageName() == "guanbi") ASSERT_TRUE(screen.tap(b));
  EXPECT_EQ(pictures(), 0);

  screen.http().onPath("PUT", "/kemoraapi/v1/users/101").json({{"code", 0}});
  Value reply = profileReply();
  reply.set("achievement", 5);
  screen.http().onPath("GET", "/kemoraapi/v1/users/101").json(reply);
  // Row 4 sends achievement 5; the reload carries 5, which is stored as "5" and shown on the
  // centre as 萌萌の学沫.
  ASSERT_TRUE(screen.tap(page->rows()[4]));
  screen.settle();
  EXPECT_EQ(user().achievement(), Value("5"));
  EXPECT_EQ(top(), centre);
  EXPECT_EQ(centre->levelLab()->text(), "萌萌の学沫");
}

}  // namespace
