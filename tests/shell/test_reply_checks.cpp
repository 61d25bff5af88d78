// The shell's replies mutated one at a time (ReplyChecks): the reminder poll
// and the grade list at launch, and the claim of the first task's reward.
#include "test_launch_shell.h"

#include "ReplyChecks.h"
#include "platform/core/Settings.h"
#include "platform/net/HttpClient.h"
#include "platform/ui/Button.h"
#include "session/ServerClient.h"
#include "shell/Alert.h"
#include "shell/BaseViewController.h"
#include "test_helpers_fixture.h"

namespace {

class ShellReplies : public TabShellTest {
 protected:
  void hook(ReplyChecks& checks) {
    checks.prepare([this](ScreenDriver&) { setUpServices(); }).cleanup([this](ScreenDriver&) {
      delegate.reset();
      tabs.reset();
      services::IMClient::setShared(nullptr);
      UserInfo::resetSharedForTesting();
    });
    // A tab root is left by another tab's button.
    checks.leaveBy([this](ScreenDriver& s, const std::shared_ptr<ui::ViewController>&) {
      return s.tap(tabs->barButton(tabs->selectedIndex() == 3 ? 4 : 3));
    });
  }
};

TEST_F(ShellReplies, ReminderPollAndGradeList) {
  ReplyChecks checks(screen, [this](ScreenDriver& s) -> std::shared_ptr<ui::ViewController> {
    // Only the tab controller's own poll is answered (the dot has other
    // pollers): it finds rewards waiting and a new grade list.
    s.http().clearRules();
    s.http().onPath("GET", "/kemoraapi/v1/grades").json(
        {{"grades", platform::Value::List{platform::Value{{"id", 7}, {"name", "七年级"}, {"desc", ""}}}}});
    storeSession();
    launch();
    s.runPending();
    tabs->getJsonData();
    s.http().respond(s.http().findLast("GET", "/users/remind")->index,
                     FakeHttp::Reply::json({{"itip", "2"}, {"jobRewards", 3}, {"messageBonus", 0}, {"gradeInfo", 1}}));
    s.runPending();
    return root<ui::ViewController>(0);
  });
  hook(checks);
  checks.success("GET", "/kemoraapi/v1/users/remind", [this](ScreenDriver&) {
    return tabs->redDot(1)->alpha() > 0;
  }).needs({"jobRewards"});
  checks.success("GET", "/kemoraapi/v1/grades", [](ScreenDriver&) {
    return UserInfo::shareUserInfo().grades().isList();
  }).needs({"grades"});
  // A refused session ends in the sign-in, never in a dead tab.
  checks.invariant("signed out means asked to sign in", [](ScreenDriver& s, const std::shared_ptr<ui::ViewController>&) {
    if (UserInfo::shareUserInfo().token().isNothing() && !welcomePagerShown(s))
      return ::testing::AssertionFailure() << "signed out, but nothing asks to sign in again";
    return ::testing::AssertionSuccess();
  });
  EXPECT_TRUE(checks.run());
}

TEST_F(ShellReplies, FirstTaskClaim) {
  ReplyChecks checks(screen, [this](ScreenDriver& s) -> std::shared_ptr<ui::ViewController> {
    storeSession();
    launch();
    s.runPending();
    platform::UserDefaults::standard().setObject("30", "rewardPoints");
    s.http().onPath("GET", "/kemoraapi/v1/users/jobs/1/rewards").json({{"code", 0}});
    tapTab(1);
    tabs->addHuluView();
    s.runPending();
    s.advance(1.5);
    return root<ui::ViewController>(1);
  });
  hook(checks);
  checks.only("GET", "/kemoraapi/v1/users/jobs/1/rewards");
  // The panel shows for "code" 0 or a reply without "code", never for
  // another code or a failure.
  checks.success("GET", "/kemoraapi/v1/users/jobs/1/rewards", [](ScreenDriver& s) {
    return s.isShowing("可以换奖品哦");
  }).code();
  // The panel's own buttons take the student on; the checks leave by the bar.
  checks.leaveBy([this](ScreenDriver& s, const std::shared_ptr<ui::ViewController>&) {
    if (s.isShowing("继续赚金币")) return s.tapTag(101);
    return s.tap(tabs->barButton(3));
  });
  EXPECT_TRUE(checks.run());
}

}  // namespace

// ---- The checks themselves ----

namespace {

// A page with every fault the checks look for: it takes any reply for a
// success, leaves its spinner up and hides its back button when the request
// fails, and shows a failed reply's body as it came.
class CarelessPage : public BaseViewController {
 public:
  QString className() const override { return QStringLiteral("CarelessPage"); }
  void viewDidLoad() override {
    BaseViewController::viewDidLoad();
    std::weak_ptr<CarelessPage> weak = weakSelfAs<CarelessPage>();
    leftButton()->setHidden(false);
    leftButton()->onTouchUpInside([weak] {
      if (auto self = weak.lock()) self->navigationController()->popViewControllerAnimated(false);
    });
    Alert::showLoadingView(*this, QStringLiteral("加载中..."));
    ServerClient::manager()->get(
        platform::Settings::current().apiHost + QStringLiteral("/kemoraapi/v1/users/things"),
        [weak](const net::HttpResponse&) {
          auto self = weak.lock();
          if (!self) return;
          Alert::hideLoadingView(*self, false);
          self->titleLab()->setText(QStringLiteral("已领取"));
        },
        [weak](const net::HttpError&, const net::HttpResponse& response) {
          auto self = weak.lock();
          if (!self) return;
          self->leftButton()->setHidden(true);
          Alert::showHintMessageView(*self, response.bodyText());
        },
        lifetime());
  }
};

class ReplyChecksOwnTest : public ShellTest {};

TEST_F(ReplyChecksOwnTest, ACarelessPageIsCaughtOnEveryCount) {
  ReplyChecks checks(screen(), [](ScreenDriver& s) -> std::shared_ptr<ui::ViewController> {
    s.http().onPath("GET", "/kemoraapi/v1/users/things").json({{"code", 0}, {"msg", "好"}});
    auto nav = s.showInNavigation(std::make_shared<ui::ViewController>());
    auto page = std::make_shared<CarelessPage>();
    nav->pushViewController(page, false);
    s.runPending();
    return page;
  });
  checks.success("GET", "/kemoraapi/v1/users/things", [](ScreenDriver& s) { return s.isShowing("已领取"); })
      .code(QStringLiteral("code"), false);
  const auto result = checks.run();
  EXPECT_FALSE(result);
  const QString all = checks.findings().join('\n');
  for (const char* expected :
       {"#1, \"code\" removed: success shows", "#1, \"code\" → false: success shows", "#1, truncated JSON: success shows",
        "#1, status 500: a loading indicator still shows", "#1, status 500: the screen cannot be left",
        "#1, an HTML error page (502): a raw reply shows", "#1, status 400: a raw reply shows",
        "#1, a transport failure: a loading indicator still shows"})
    EXPECT_TRUE(all.contains(QString::fromUtf8(expected))) << expected << "\nfound:\n" << all.toStdString();
  // Removing "msg" is no failure: the reply still says 0.
  EXPECT_FALSE(all.contains("\"msg\" removed")) << all.toStdString();
  // The unmutated run, then every mutation of the one reply.
  EXPECT_GT(checks.runCount(), 15);
}

}  // namespace
