// The personal centre: the value tables, the rows that close once a number is
// bound (an empty number is none), the QQ answer, the public number and its
// copy, what each editor is handed, and values shown at once after an edit.
#include "ProfileFixture.h"

#include <algorithm>

#include "platform/ui/Pasteboard.h"
#include "platform/ui/Screen.h"
#include "session/ToolUtils.h"
#include "profile/AddQQMobileViewController.h"
#include "profile/ClassViewController.h"
#include "profile/FixNicknameViewController.h"
#include "profile/FixSignatrueViewController.h"
#include "profile/LevelViewController.h"
#include "profile/ProvinceViewController.h"
#include "profile/SelectAihaoViewController.h"
#include "profile/SelectSexViewController.h"
#include "profile/SelectWenliViewController.h"
#include "profile/UserViewController.h"

using namespace profile_test;

namespace {

class UserCentreTest : public ProfileTest {
 protected:
  // Registers a rule that answers every GET of the QQ path with `qqReply` before the centre opens,
  // so its first lookup already has an answer. `always()` keeps the rule for the later
  // reappearances that some tests trigger. The default empty map carries no number.
  std::shared_ptr<UserViewController> openCentre(const Value& qqReply = Value::Map{}) {
    screen.http().onMatch("GET", "/points/mall/direct/qq").always().json(qqReply);
    return open(std::make_shared<UserViewController>());
  }
};

// Table-driven: each case writes one stored field, reopens the centre and reads one label. Numbers
// and numeric strings (`"0"`, `1`) are both expected to map to the same text, and codes outside
// the table (`"7"`, `"9"`) are expected to give an empty label.
TEST_F(UserCentreTest, EachCodedFieldShowsItsText) {
  // `value` left absent means the field stays missing from the store, which is how the tendency
  // case with `Value()` expects `"我都要"`.
  struct Case {
    const char* field;
    Value value;
    std::function<QString(UserViewController&)> label;
    QString shown;
  };
  auto sex = [](UserViewController& c) { return c.sexLab()->text(); };
  auto love = [](UserViewController& c) { return c.lovlyLab()->text(); };
  auto wenli = [](UserViewController& c) { return c.wenliLab()->text(); };
  auto level = [](UserViewController& c) { return c.levelLab()->text(); };
  auto nick = [](UserViewController& c) { return c.nickLab()->text(); };
  auto grade = [](UserViewController& c) { return c.classLab()->text(); };
  // `realname` set to `"没有名字"` is expected to show an empty nickname, unlike an ordinary name such
  // as `"小明"`.
  const Case cases[] = {
      {"gender", Value("0"), sex, "帅锅"},          {"gender", Value(1), sex, "妹纸"},
      {"gender", Value("7"), sex, ""},              {"tendency", Value("0"), love, "帅锅"},
      {"tendency", Value(1), love, "妹纸"},         {"tendency", Value(), love, "我都要"},
      {"astype", Value("1"), wenli, "文科"},        {"astype", Value(2), wenli, "理科"},
      {"astype", Value("0"), wenli, "不确定"},      {"achievement", Value("1"), level, "酷酷の学神"},
      {"achievement", Value(2), level, "帅帅の学星"}, {"achievement", Value("5"), level, "萌萌の学沫"},
      {"achievement", Value("9"), level, ""},       {"realname", Value("没有名字"), nick, ""},
      {"realname", Value("小明"), nick, "小明"},    {"grade", Value("17"), grade, "初一"},
      {"grade", Value("99"), grade, "其他"},
  };
  for (const Case& c : cases) {
    // The field is removed first, so a value written by the previous case cannot leak into a case
    // that leaves it absent.
    store().remove(c.field);
    signIn();
    if (!c.value.isAbsent()) store().setObject(c.value, c.field);
    // The shared record is reset after the store is written. The grade list is set again
    // afterwards, so each case opens on its own stored value together with the grade table the
    // `grade` cases look up.
    UserInfo::resetSharedForTesting();
    user().setGrades(gradeList());
    auto centre = openCentre();
    // The streamed field name and JSON value identify which of the seventeen cases failed.
    EXPECT_EQ(c.label(*centre), c.shown) << c.field << " " << c.value.toJson().constData();
  }
}

TEST_F(UserCentreTest, AnUndecidedTrackShowsNothingUntilTheRegistrationMarkIsGone) {
  user().setAstype("0");
  store().setObject("1", "fk");
  auto centre = openCentre();
  EXPECT_EQ(centre->wenliLab()->text(), "");
  store().remove("fk");
  // Pushing and popping a bare controller makes the centre appear again. That reappearance is what
  // the test relies on to refresh the label once `fk` is gone.
  nav->pushViewController(std::make_shared<ui::ViewController>(), false);
  screen.settle();
  nav->popViewControllerAnimated(false);
  screen.settle();
  EXPECT_EQ(centre->wenliLab()->text(), "不确定");
}

TEST_F(UserCentreTest, BoundNumbersCloseTheirRows) {
  // An empty string is set rather than no number, to check that emptiness alone counts as unbound.
  user().setMobilenumber("");
  auto centre = openCentre(Value::Map{{"qq", "12345678"}});
  EXPECT_FALSE(centre->mobileBttt()->isHidden()) << "an empty number is no binding";
  EXPECT_TRUE(centre->qqBttt()->isHidden());
  EXPECT_EQ(centre->qqLab()->text(), "12345678");

  user().setMobilenumber("13800000000");
  // Old rules are cleared before the new reply is registered, so the earlier `12345678` answer
  // cannot match the reappearance.
  screen.http().clearRules();
  screen.http().onMatch("GET", "/points/mall/direct/qq").always().json(Value::Map{{"qq", Value::null()}});
  nav->pushViewController(std::make_shared<ui::ViewController>(), false);
  screen.settle();
  nav->popViewControllerAnimated(false);
  screen.settle();
  EXPECT_TRUE(centre->mobileBttt()->isHidden());
  // A bound mobile row is both hidden and disabled, so it can take no tap even if it is shown
  // again.
  EXPECT_FALSE(centre->mobileBttt()->isEnabled());
  EXPECT_EQ(centre->mobileLab()->text(), "13800000000");
  EXPECT_FALSE(centre->qqBttt()->isHidden()) << "unbound on the service: the row opens again";
  EXPECT_EQ(centre->qqLab()->text(), "");

  // A failed or broken answer leaves the row as it was.
  screen.http().clearRules();
  // A known bound number is set first, so the two broken replies below can be checked against it.
  screen.http().onMatch("GET", "/points/mall/direct/qq").always().json(Value::Map{{"qq", "87654321"}});
  nav->pushViewController(std::make_shared<ui::ViewController>(), false);
  screen.settle();
  nav->popViewControllerAnimated(false);
  screen.settle();
  // A 500 status, then a body that is not JSON despite its JSON content type. After each one, the
  // row is expected to keep `87654321`.
  for (const auto& reply : {FakeHttp::Reply::withStatus(500), FakeHttp::Reply::text("oops", "application/json")}) {
    screen.http().clearRules();
    screen.http().onMatch("GET", "/points/mall/direct/qq").always().reply(reply);
    nav->pushViewController(std::make_shared<ui::ViewController>(), false);
    screen.settle();
    nav->popViewControllerAnimated(false);
    screen.settle();
    EXPECT_TRUE(centre->qqBttt()->isHidden());
    EXPECT_EQ(centre->qqLab()->text(), "87654321");
  }
  // The last lookup, made during the broken replies, still carries the version query item and the
  // token header.
  const auto* qq = screen.http().findLast("GET", "/points/mall/direct/qq");
  EXPECT_EQ(qq->queryItem("version"), ToolUtils::getNeiBuAppVersion());
  EXPECT_EQ(qq->header("Authorization"), "Token tok-1");
}

// Each uid is expected to show the paired public number. The derivation itself lives in the
// controller.
TEST_F(UserCentreTest, ThePublicNumberAndItsCopy) {
  const struct {
    const char* uid;
    const char* number;
  } cases[] = {{"1203", "12030"}, {"57", "577"}, {"101", "1014"}};
  for (const auto& c : cases) {
    user().setUid(c.uid);
    auto centre = openCentre();
    EXPECT_EQ(centre->kemoraIdLabel()->text(), c.number);
  }
  // The uid is still `"101"` from the last case, which is why the copied text is expected to be
  // `"1014"`.
  auto centre = openCentre();
  // Pasteboard availability is switched to drive both outcomes of the copy. It is restored at the
  // end so later tests get a working pasteboard.
  ui::Pasteboard::setAvailableForTesting(true);
  centre->fuzhiAction();
  EXPECT_EQ(hintOn(*centre), "复制成功");
  EXPECT_EQ(ui::Pasteboard::string(), "1014");
  ui::Pasteboard::setAvailableForTesting(false);
  centre->fuzhiAction();
  EXPECT_EQ(hintOn(*centre), "复制失败");
  ui::Pasteboard::setAvailableForTesting(true);
}

TEST_F(UserCentreTest, EachRowHandsItsEditorTheTextShown) {
  user().setRealname("小明");
  user().setGender("1");
  user().setTendency("2");
  user().setSignature("加油");
  user().setAchievement("2");
  user().setGrade("17");
  user().setAstype("1");
  auto centre = openCentre();
  // Returns to the centre before each row, scrolls the row's button into view, taps it and hands
  // back whatever controller is then on top.
  auto openRow = [&](int tag) {
    nav->popToViewController(centre, false);
    screen.settle();
    // Rows below the screen's edge are scrolled into view first.
    auto button = centre->rowButton(tag);
    auto scroll = centre->scrollView();
    // The button's position in the scroll content is its superview's top plus its own top.
    const qreal y = button->superview()->top() + button->top();
    // This is the largest offset the scroll view allows: content height minus visible height. It
    // is floored at zero below, for content shorter than the view.
    const qreal most = scroll->contentSize().height() - scroll->diy_height();
    // Aims 100 points above the button, clamped into range. For example, y 900, content 1200 and
    // height 600 give `most` 600, so the offset is clamp(800, 0, 600) = 600.
    scroll->setContentOffset(QPointF(0, std::clamp(y - 100, 0.0, std::max(most, 0.0))));
    // Pending work runs so the new offset is applied before the tap is hit-tested.
    screen.runPending();
    EXPECT_TRUE(screen.tap(button)) << tag;
    screen.settle();
    return top();
  };
  EXPECT_EQ(std::dynamic_pointer_cast<FixNicknameViewController>(openRow(UserViewController::kNick))->nickname(), "小明");
  EXPECT_EQ(std::dynamic_pointer_cast<SelectSexViewController>(openRow(UserViewController::kSex))->sexString(), "妹纸");
  // Tendency `"2"` is expected to hand the editor `"我都要"`, the same text the table test expects
  // for an absent tendency.
  EXPECT_EQ(std::dynamic_pointer_cast<SelectAihaoViewController>(openRow(UserViewController::kLovely))->sexString(), "我都要");
  EXPECT_EQ(std::dynamic_pointer_cast<FixSignatrueViewController>(openRow(UserViewController::kSignature))->signature(), "加油");
  EXPECT_EQ(std::dynamic_pointer_cast<LevelViewController>(openRow(UserViewController::kLevel))->levelString(), "帅帅の学星");
  EXPECT_EQ(std::dynamic_pointer_cast<ClassViewController>(openRow(UserViewController::kClass))->gradeString(), "初一");
  EXPECT_EQ(std::dynamic_pointer_cast<SelectWenliViewController>(openRow(UserViewController::kWenli))->wenliString(), "文科");
  // The mobile and QQ rows open the same editor, told apart by `type` 0 and 1.
  EXPECT_EQ(std::dynamic_pointer_cast<AddQQMobileViewController>(openRow(UserViewController::kMobile))->type(), 0);
  EXPECT_EQ(std::dynamic_pointer_cast<AddQQMobileViewController>(openRow(UserViewController::kQQ))->type(), 1);
  EXPECT_EQ(std::dynamic_pointer_cast<ProvinceViewController>(openRow(UserViewController::kSchool))->from(), "1");
  // The public number's row takes no tap.
  EXPECT_FALSE(screen.tap(centre->rowButton(UserViewController::kKemoraId)));
}

TEST_F(UserCentreTest, ASavedNicknameShowsAtOnceWithoutARequest) {
  user().setRealname("小明");
  user().setSignature("加油");
  auto centre = openCentre();
  // The request count is taken before the tap, so only requests made during the edit and return
  // are checked.
  const int requests = screen.http().count();
  ASSERT_TRUE(screen.tap(centre->rowButton(UserViewController::kNick)));
  screen.settle();
  // The stored values are changed while the editor is on top, standing in for what the editor
  // saves before popping.
  user().setRealname("大明");
  // Six repeats give a signature long enough to need several lines.
  user().setSignature(QString("很长的签名").repeated(6));
  nav->popViewControllerAnimated(false);
  screen.settle();
  EXPECT_EQ(centre->nickLab()->text(), "大明");
  EXPECT_EQ(centre->qianmingLab()->text(), QString("很长的签名").repeated(6));
  // The label's width is capped at `d(550)`, with half a point of slack for rounding.
  EXPECT_LE(centre->qianmingLab()->diy_width(), ui::d(550) + 0.5);
  EXPECT_GT(centre->qianmingLab()->renderedLineCount(), 1);
  // Every request after the baseline must be the QQ lookup that reappearing triggers; none may
  // reload the profile.
  for (int i = requests; i < screen.http().count(); ++i)
    EXPECT_TRUE(screen.http().at(i).url.contains("/points/mall/direct/qq")) << screen.http().at(i).url;
}

}  // namespace
