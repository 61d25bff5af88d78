// Every reply of the profile's screens mutated one at a time (ReplyChecks):
// nothing may crash, keep spinning, show a success for a refused or broken
// reply, or leave the student without a way off the screen.
#include "ProfileFixture.h"

#include "ReplyChecks.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImagePicker.h"
#include "platform/ui/TableView.h"
#include "profile/AddQQMobileViewController.h"
#include "profile/ChangeZoneViewController.h"
#include "profile/ClassViewController.h"
#include "profile/FixNicknameViewController.h"
#include "profile/FixSignatrueViewController.h"
#include "profile/LevelViewController.h"
#include "profile/ProvinceViewController.h"
#include "profile/SelectAihaoViewController.h"
#include "profile/SelectSexViewController.h"
#include "profile/SelectWenliViewController.h"
#include "profile/SetViewController.h"
#include "profile/UserViewController.h"
#include "study/StudyViewController.h"

using namespace profile_test;

namespace {

// ReplyChecks reruns a scenario once for each mutated reply. hook makes each run start with SetUp
// and end by dropping the fixture's pointers to centre, nav and root before TearDown, so one run's
// screens are not held into the next.
class ProfileReplies : public ProfileTest {
 protected:
  void hook(ReplyChecks& checks) {
    checks.prepare([this](ScreenDriver&) { SetUp(); }).cleanup([this](ScreenDriver&) {
      centre.reset();
      nav.reset();
      root.reset();
      TearDown();
    });
  }
  // The page on a stack above a personal centre (whose QQ request is answered).
  template <class T>
  std::shared_ptr<T> aboveCentre(ScreenDriver& s, const std::shared_ptr<T>& page) {
    s.http().onMatch("GET", "/points/mall/direct/qq").always().json(Value::Map{{"qq", ""}});
    // The stack is root, then the centre, then the page, all pushed without animation. settle lets
    // the pages' opening requests go out and be answered before the scenario goes on.
    root = std::make_shared<ui::ViewController>();
    nav = s.showInNavigation(root);
    centre = std::make_shared<UserViewController>();
    nav->pushViewController(centre, false);
    nav->pushViewController(page, false);
    s.settle();
    return page;
  }
  // Taps the list row showing `name` of the top picker.
  static void pickRow(ScreenDriver& s, const QString& name) {
    // Unlike RegionTest::pick, this reports nothing and taps every button in every matching cell.
    // When no picker, no row or no button is there, it only settles, so a mutated reply that stops
    // the chain lets the scenario return whatever screen is on top.
    auto list = std::dynamic_pointer_cast<RegionListViewController>(s.topViewController());
    if (!list) return;
    for (int i = 0; i < list->table()->numberOfRows(0); ++i)
      if (list->nameOf(i) == name)
        if (auto cell = list->table()->cellForRow(ui::IndexPath{0, i}))
          for (const auto& b : cell->descendantsOfType<ui::Button>()) s.tap(b);
    s.settle();
  }
  // Set by the scenarios, then read by success predicates and invariants after each run.
  std::shared_ptr<UserViewController> centre;
};

TEST_F(ProfileReplies, PersonalCentreAndItsQQNumber) {
  // The centre shows QQ "12345678". With a well-formed reply, the success predicate expects the QQ
  // button to be hidden.
  ReplyChecks checks(screen, [this](ScreenDriver& s) -> std::shared_ptr<ui::ViewController> {
    s.http().onMatch("GET", "/points/mall/direct/qq").json(Value::Map{{"qq", "12345678"}});
    root = std::make_shared<ui::ViewController>();
    nav = s.showInNavigation(root);
    centre = std::make_shared<UserViewController>();
    nav->pushViewController(centre, false);
    s.settle();
    return centre;
  });
  hook(checks);
  checks.success("GET", "/promos/points/mall/direct/qq", [this](ScreenDriver&) {
    return centre && centre->qqBttt()->isHidden();
  }).needs({"qq"});
  EXPECT_TRUE(checks.run());
}

TEST_F(ProfileReplies, AvatarUpload) {
  // The testing chooser makes the image picker hand back a filled 32x32 image as soon as it is
  // asked. The upload replies with a plain-text path, and the profile PUT then answers code 0.
  ReplyChecks checks(screen, [this](ScreenDriver& s) -> std::shared_ptr<ui::ViewController> {
    QImage picture(32, 32, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    ui::ImagePicker::setChooserForTesting([picture](ui::ImagePicker& p) { p.pickImage(picture); });
    s.http().onPath("POST", "/kemoraapi/v1/files/upload").reply(FakeHttp::Reply::text("avatars/101.jpg", "text/plain"));
    s.http().onPath("PUT", "/kemoraapi/v1/users/101").json({{"code", 0}});
    // A blank page is pushed and popped again, leaving the centre on top. Its picture row is then
    // tapped and the album entry chosen in the alert.
    auto page = aboveCentre(s, std::make_shared<ui::ViewController>());
    nav->popViewControllerAnimated(false);
    s.settle();
    s.tap(centre->rowButton(UserViewController::kPicture));
    s.chooseInAlert("从手机相册上传");
    s.settle();
    return centre;
  });
  hook(checks);
  // Besides repeating hook's steps, this also clears the testing chooser so later tests get the
  // normal picker.
  checks.cleanup([this](ScreenDriver&) {
    ui::ImagePicker::setChooserForTesting({});
    centre.reset();
    nav.reset();
    root.reset();
    TearDown();
  });
  checks.success("PUT", "/kemoraapi/v1/users/101", [](ScreenDriver&) { return !user().avatar().isNothing(); }).code();
  // Whatever the reply, the centre's blackView overlay must be gone once the run ends.
  checks.invariant("the overlay goes with the upload", [this](ScreenDriver&, const std::shared_ptr<ui::ViewController>&) {
    if (centre && centre->blackView()) return ::testing::AssertionFailure() << "the upload overlay stays";
    return ::testing::AssertionSuccess();
  });
  EXPECT_TRUE(checks.run());
}

TEST_F(ProfileReplies, NicknameAndSignature) {
  // The same checks run for both edit pages, and SCOPED_TRACE labels any failure with the page
  // name. On the nickname page, success is judged by realname being stored.
  for (bool nickname : {true, false}) {
    SCOPED_TRACE(nickname ? "nickname" : "signature");
    ReplyChecks checks(screen, [this, nickname](ScreenDriver& s) -> std::shared_ptr<ui::ViewController> {
      s.http().onPath("PUT", "/kemoraapi/v1/users/101").json({{"code", 0}, {"msg", "ok"}});
      if (nickname) {
        auto page = std::make_shared<FixNicknameViewController>();
        page->setNickname("小明");
        aboveCentre(s, page);
        s.tap(page->confirmButton());
        s.settle();
        return page;
      }
      auto page = std::make_shared<FixSignatrueViewController>();
      page->setSignature("加油");
      aboveCentre(s, page);
      s.tap(page->confirmButton());
      s.settle();
      return page;
    });
    hook(checks);
    checks.success("PUT", "/kemoraapi/v1/users/101", [nickname](ScreenDriver&) {
      return !(nickname ? user().realname() : user().signature()).isNothing();
    }).code();
    EXPECT_TRUE(checks.run());
  }
}

TEST_F(ProfileReplies, ChoosersAndTheProfileReload) {
  // Each chooser is preset with a value, and tapping its second row sends the PUT. A good PUT must
  // lead to a profile reload by GET, and a good GET must bring the stack back to the centre, so
  // the two success checks follow one chain.
  const std::function<std::shared_ptr<ChooserViewController>()> makers[] = {
      [] { auto p = std::make_shared<SelectSexViewController>(); p->setSexString("帅锅"); return p; },
      [] { auto p = std::make_shared<SelectWenliViewController>(); p->setWenliString(""); return p; },
      [] { auto p = std::make_shared<SelectAihaoViewController>(); p->setSexString(""); return p; },
      [] { auto p = std::make_shared<LevelViewController>(); p->setLevelString(""); return p; },
  };
  for (const auto& make : makers) {
    ReplyChecks checks(screen, [this, make](ScreenDriver& s) -> std::shared_ptr<ui::ViewController> {
      s.http().onPath("PUT", "/kemoraapi/v1/users/101").json({{"code", 0}});
      s.http().onPath("GET", "/kemoraapi/v1/users/101").json(profileReply());
      auto page = aboveCentre(s, make());
      s.tap(page->rows()[1]);
      s.settle();
      return page;
    });
    hook(checks);
    checks.success("PUT", "/kemoraapi/v1/users/101", [](ScreenDriver& s) {
      return s.http().count("GET", "/kemoraapi/v1/users/101") > 0;
    }).code();
    checks.success("GET", "/kemoraapi/v1/users/101", [this](ScreenDriver& s) {
      return s.topViewController() == centre;
    });
    EXPECT_TRUE(checks.run());
  }
}

TEST_F(ProfileReplies, Binding) {
  ReplyChecks checks(screen, [this](ScreenDriver& s) -> std::shared_ptr<ui::ViewController> {
    s.http().onPath("PUT", "/kemoraapi/v1/users/101").json({{"code", 0}});
    auto page = std::make_shared<AddQQMobileViewController>();
    page->setType(AddQQMobileViewController::kQQ);
    aboveCentre(s, page);
    s.replaceText(page->numberField(), "12345678");
    s.tap(page->confirmButton());
    // The confirm panel is tapped through its go-on button at most twice, each time only if a
    // panel is showing.
    if (page->panel()) s.tap(page->panel()->viewWithTag(AddQQMobileViewController::kGoOnTag));
    if (page->panel()) s.tap(page->panel()->viewWithTag(AddQQMobileViewController::kGoOnTag));
    s.settle();
    return page;
  });
  hook(checks);
  checks.success("PUT", "/kemoraapi/v1/users/101", [](ScreenDriver&) { return !user().qq().isNothing(); }).code();
  EXPECT_TRUE(checks.run());
}

TEST_F(ProfileReplies, GradePicker) {
  // reloads counts "rfereash_study_list" notifications and is reset at the start of each run. It
  // is captured by reference, and the test's frame outlives checks.run(). owner is captured by
  // value, so the observer's owner stays alive across the runs.
  int reloads = 0;
  auto owner = std::make_shared<int>(0);
  ReplyChecks checks(screen, [this, &reloads, owner](ScreenDriver& s) -> std::shared_ptr<ui::ViewController> {
    reloads = 0;
    platform::NotificationCenter::shared().addObserver("rfereash_study_list", owner,
                                                       [&reloads](const Value&) { ++reloads; });
    s.http().onPath("PUT", "/kemoraapi/v1/users/101").json({{"code", 0}});
    s.http().onPath("GET", "/kemoraapi/v1/users/101").json(profileReply());
    auto page = std::make_shared<ClassViewController>();
    page->setGradeString("初一");
    aboveCentre(s, page);
    s.tap(page->rows()[4]);
    // runPending rather than settle lets the confirmation dialog appear so its right button can be
    // tapped.
    s.runPending();
    if (page->dialog() && page->dialog()->rightButton()) s.tap(page->dialog()->rightButton());
    s.settle();
    return page;
  });
  hook(checks);
  checks.success("PUT", "/kemoraapi/v1/users/101", [&reloads](ScreenDriver&) { return reloads > 0; }).code();
  checks.success("GET", "/kemoraapi/v1/users/101", [this](ScreenDriver& s) { return s.topViewController() == centre; });
  // A dialog left on screen is closed by its left button.
  checks.leaveBy([](ScreenDriver& s, const std::shared_ptr<ui::ViewController>& page) {
    // For any page other than the grade picker the cast gives null, and only the back button is
    // used.
    auto picker = std::dynamic_pointer_cast<ClassViewController>(page);
    if (picker && picker->dialog() && picker->dialog()->leftButton()) s.tap(picker->dialog()->leftButton());
    return ReplyChecks::tapBackButton(s, page);
  });
  EXPECT_TRUE(checks.run());
}

TEST_F(ProfileReplies, ZonePicker) {
  std::shared_ptr<StudyViewController> study;
  ReplyChecks checks(screen, [this, &study](ScreenDriver& s) -> std::shared_ptr<ui::ViewController> {
    // The study screen sits under the zone page, whose only zone is id 12. Tapping "十二区" posts to
    // servers/12. only limits the mutations to that request, and success means the study screen
    // now shows the new zone name.
    s.http().onPath("POST", "/kemoraapi/v1/users/servers/12").json({{"code", 0}, {"msg", "ok"}});
    study = std::make_shared<StudyViewController>();
    auto page = std::make_shared<ChangeZoneViewController>();
    page->setResultArray(Value::List{Value::Map{{"id", 12}, {"name", "十二区"}}});
    nav = s.showInNavigation(study);
    nav->pushViewController(page, false);
    s.settle();
    s.tap(s.viewWithText("十二区"));
    s.settle();
    return page;
  });
  hook(checks);
  checks.only("POST", "/kemoraapi/v1/users/servers/12");
  checks.success("POST", "/kemoraapi/v1/users/servers/12", [&study](ScreenDriver&) {
    return study && study->zoneName() == "十二区";
  }).code().anyBody();
  // Leaving is done by a tap at point (5, 5) instead of a back button.
  checks.leaveBy([](ScreenDriver& s, const std::shared_ptr<ui::ViewController>&) { return s.tapAt(QPointF(5, 5)); });
  EXPECT_TRUE(checks.run());
}

TEST_F(ProfileReplies, ProvinceCityAndSchool) {
  // The three picks run with pickRow, and the scenario returns whichever screen the mutated reply
  // left on top.
  ReplyChecks checks(screen, [this](ScreenDriver& s) -> std::shared_ptr<ui::ViewController> {
    s.http().onPath("GET", "/kemoraapi/v1/provinces").json(Value::List{Value::Map{{"id", 33}, {"province", "浙江"}}});
    s.http().onPath("GET", "/kemoraapi/v1/provinces/33/citys").json(Value::List{Value::Map{{"id", 571}, {"city", "杭州"}}});
    s.http().onPath("GET", "/kemoraapi/v1/provinces/33/citys/571/schools")
        .json(Value::List{Value::Map{{"id", 1}, {"school", "杭州一中"}}});
    s.http().onPath("PUT", "/kemoraapi/v1/users/101").json({{"code", 0}});
    auto page = std::make_shared<ProvinceViewController>();
    aboveCentre(s, page);
    pickRow(s, "浙江");
    pickRow(s, "杭州");
    pickRow(s, "杭州一中");
    return s.topViewController();
  });
  hook(checks);
  checks.success("PUT", "/kemoraapi/v1/users/101", [](ScreenDriver&) { return user().school() == Value("杭州一中"); }).code();
  checks.invariant("names only with the school", [](ScreenDriver&, const std::shared_ptr<ui::ViewController>&) {
    // A stored province with no stored school would mean the names were saved before the school
    // was accepted.
    if (user().school().isNothing() && !user().province().isNothing())
      return ::testing::AssertionFailure() << "a province stored without a school";
    return ::testing::AssertionSuccess();
  });
  EXPECT_TRUE(checks.run());
}

TEST_F(ProfileReplies, DeliveryRegions) {
  ReplyChecks checks(screen, [this](ScreenDriver& s) -> std::shared_ptr<ui::ViewController> {
    auto at = [&](int parent, const Value& list) {
      s.http().on("GET", web(QString("/points/mall/address?parent=%1").arg(parent))).json(list);
    };
    // parent=11 has an empty list, so picking 杭州市 ends the path and the picker returns.
    at(0, Value::List{Value::Map{{"id", 1}, {"name", "浙江省"}}});
    at(1, Value::List{Value::Map{{"id", 11}, {"name", "杭州市"}}});
    at(11, Value::List{});
    auto page = std::make_shared<ProvinceViewController>();
    page->setFrom(ProvinceViewController::kDeliveryMode);
    root = std::make_shared<ui::ViewController>();
    nav = s.showInNavigation(root);
    nav->pushViewController(page, false);
    s.settle();
    pickRow(s, "浙江省");
    pickRow(s, "杭州市");
    return page;
  });
  hook(checks);
  checks.invariant("the region text follows the path", [](ScreenDriver&, const std::shared_ptr<ui::ViewController>& page) {
    auto picker = std::dynamic_pointer_cast<ProvinceViewController>(page);
    // IdArray begins with "0", which has no name, so the text holds one space fewer than the path
    // has ids. For example, {"0", "1"} must go with "浙江省 ", which has one space.
    if (picker && picker->zoneString().count(' ') != picker->IdArray().size() - 1)
      return ::testing::AssertionFailure() << "path " << picker->IdArray().join(",").toStdString() << " but text \""
                                           << picker->zoneString().toStdString() << "\"";
    return ::testing::AssertionSuccess();
  });
  // Back goes up a level at a time, then leaves.
  checks.leaveBy([](ScreenDriver& s, const std::shared_ptr<ui::ViewController>& page) {
    // At most four taps, and the loop stops as soon as the picker is no longer on top.
    for (int i = 0; i < 4 && s.topViewController() == page; ++i) {
      ReplyChecks::tapBackButton(s, page);
      s.settle();
    }
    return s.topViewController() == page ? ::testing::AssertionFailure() << "still on the picker"
                                         : ::testing::AssertionSuccess();
  });
  EXPECT_TRUE(checks.run());
}

TEST_F(ProfileReplies, Logout) {
  // The settings page on a plain stack taps logout, and the DELETE answers code 0 unless it is
  // mutated.
  ReplyChecks checks(screen, [this](ScreenDriver& s) -> std::shared_ptr<ui::ViewController> {
    s.http().onPath("DELETE", "/kemoraapi/v1/auth").json({{"code", 0}, {"msg", "ok"}});
    auto page = std::make_shared<SetViewController>();
    root = std::make_shared<ui::ViewController>();
    nav = s.showInNavigation(root);
    nav->pushViewController(page, false);
    s.settle();
    s.tap(page->logoutButton());
    s.settle();
    return page;
  });
  hook(checks);
  // A refused session ("forbidden") is the same logout, so only the code decides here.
  checks.invariant("signed out only on code 0 or forbidden", [](ScreenDriver& s, const std::shared_ptr<ui::ViewController>&) {
    // The check passes while the token is still held or before any DELETE was sent. Only a
    // sign-out that followed the DELETE is checked.
    const auto* del = s.http().findLast("DELETE", "/auth");
    if (!user().token().isNothing() || !del) return ::testing::AssertionSuccess();
    if (platform::UserDefaults::standard().string("ABC") != "XYZ")
      return ::testing::AssertionFailure() << "signed out without the voluntary mark";
    return ::testing::AssertionSuccess();
  });
  EXPECT_TRUE(checks.run());
}

}  // namespace
