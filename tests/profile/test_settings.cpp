// Settings: the bullet switch and what it stores, the version row, the
// feedback notice, the rows that open other screens, and logout (its
// sequence, a refusal, a session the service no longer knows, double taps).
#include "shell/test_launch_shell.h"

#include "account/UpdatePadViewController.h"
#include "platform/core/Settings.h"
#include "platform/net/CookieStore.h"

#include <QNetworkCookie>
#include "profile/AboutViewController.h"
#include "profile/MyViewController.h"
#include "profile/SetViewController.h"
#include "shell/MakerInfo.h"
#include "social/MyFriendViewController.h"
#include "session/ToolUtils.h"
#include "study/StudyViewController.h"

namespace {

using platform::Value;

// Each test starts with a stored session and the shell launched. It opens the Me tab and taps its
// settings entry, leaving SetViewController on top and kept in settings.
class SettingsTest : public TabShellTest {
 protected:
  void SetUp() override {
    storeSession();
    launch();
    screen.runPending();
    ASSERT_TRUE(tapTab(KMTabBarController::Me));
    screen.settle();
    ASSERT_TRUE(screen.tapTag(MyViewController::kSettingsTag));
    screen.settle();
    settings = screen.topAs<SetViewController>();
    ASSERT_TRUE(settings);
  }
  // Answers as the services do: every request, and a request that names no
  // session is refused (403).
  void serveLikeTheServices() {
    // The pattern "." answers every GET, POST and PUT with an empty map. The filter then turns any
    // request whose Authorization header is missing, "Token (null)" or a bare "Token" into a 403.
    // After logout, the screens' reloads therefore get the refusal the services would give.
    for (const char* method : {"GET", "POST", "PUT"}) screen.http().onMatch(method, ".").always().json(Value::Map{});
    screen.http().setReplyFilter([](const FakeHttp::Request& request, const FakeHttp::Reply& reply) {
      const QString auth = request.header("Authorization");
      if (auth.isEmpty() || auth == "Token (null)" || auth.trimmed() == "Token")
        return FakeHttp::Reply::withStatus(403, Value{{"detail", "Authentication credentials were not provided."}});
      return reply;
    });
  }
  std::shared_ptr<SetViewController> settings;
};

TEST_F(SettingsTest, TheSwitchFollowsWhatTheStudyTabShows) {
  const struct {
    const char* stored;  // null: no key
    bool on;
    const char* afterTap;
  } cases[] = {{nullptr, true, "NO"}, {"YES", true, "NO"}, {"NO", false, "YES"}};
  for (const auto& c : cases) {
    auto& store = platform::UserDefaults::standard();
    if (c.stored)
      store.setObject(c.stored, "YESorNo");
    else
      store.remove("YESorNo");
    // A fresh page each time makes the switch read the value just stored.
    auto page = std::make_shared<SetViewController>();
    stack(KMTabBarController::Me)->pushViewController(page, false);
    screen.settle();
    auto sw = page->switchButton();
    EXPECT_EQ(sw->isSelected(), c.on);
    EXPECT_EQ(sw->currentImageName(), c.on ? "barrages_on" : "barrages_off");
    ASSERT_TRUE(screen.tap(sw));
    EXPECT_EQ(store.string("YESorNo"), c.afterTap);
    EXPECT_EQ(sw->isSelected(), !c.on);
  }
}

TEST_F(SettingsTest, TheRowsShowTheVersionTheNoticeAndOpenTheirScreens) {
  for (const char* title : {"弹幕显示", "版本号", "意见反馈", "修改密码", "黑名单", "关于知岛", "退出登录"})
    EXPECT_TRUE(screen.isShowing(title)) << title;
  auto version = settings->row(SetViewController::kVersionTag);
  EXPECT_EQ(version->currentTitle(), ToolUtils::getCurrentAppVersion());
  // The version row shows the app version and does not take a tap.
  EXPECT_FALSE(screen.tap(version));

  ASSERT_TRUE(screen.tap(settings->row(SetViewController::kFeedbackTag)));
  EXPECT_TRUE(screen.isShowing(QString("请联系客服姐姐反馈，QQ：%1。").arg(MakerInfo::serviceQQ())));
  // The notice closes either by its own button or by a tap outside it at (5, 5), and both remove
  // blackView.
  ASSERT_TRUE(screen.tap(settings->bgButton()->subviewsOfType<ui::Button>().front()));  // "朕知道了"
  EXPECT_FALSE(settings->blackView());
  ASSERT_TRUE(screen.tap(settings->row(SetViewController::kFeedbackTag)));
  ASSERT_TRUE(screen.tapAt(QPointF(5, 5)));
  EXPECT_FALSE(settings->blackView());

  ASSERT_TRUE(screen.tap(settings->passwordEntry()));
  screen.settle();
  EXPECT_TRUE(screen.topAs<UpdatePadViewController>());
  // Popping back to settings between rows means each row is tapped on the settings page itself.
  stack(KMTabBarController::Me)->popToViewController(settings, false);
  screen.settle();
  ASSERT_TRUE(screen.tap(settings->row(SetViewController::kBlacklistTag)));
  screen.settle();
  auto blacklist = screen.topAs<MyFriendViewController>();
  ASSERT_TRUE(blacklist);
  EXPECT_EQ(blacklist->type(), "friends");
  stack(KMTabBarController::Me)->popToViewController(settings, false);
  screen.settle();
  ASSERT_TRUE(screen.tap(settings->row(SetViewController::kAboutTag)));
  screen.settle();
  ASSERT_TRUE(screen.topAs<AboutViewController>());
  for (const QString& line : {QString("边学习，边赚零花钱！"), MakerInfo::companyName(),
                              "客服QQ：" + MakerInfo::serviceQQ(), "微信公众号：" + MakerInfo::weChatAccount()})
    EXPECT_TRUE(screen.isShowing(line)) << line;
  EXPECT_FALSE(screen.topAs<AboutViewController>()->table()->bounces());
}

TEST_F(SettingsTest, LogoutEndsTheSessionAndReturnsToTheStudyTab) {
  auto& store = platform::UserDefaults::standard();
  store.setObject("draft", "message");
  net::CookieStore::shared().setCookies({QNetworkCookie("sid", "1")}, QUrl(platform::Settings::current().apiHost));
  ASSERT_FALSE(net::CookieStore::shared().cookies().isEmpty());
  // The DELETE is answered only after one second, so the second tap lands while the first logout
  // is still running. Exactly one DELETE must go out.
  screen.http().onPath("DELETE", "/kemoraapi/v1/auth").after(1.0).json({{"code", 0}});
  serveLikeTheServices();
  const int before = screen.http().count();
  ASSERT_TRUE(screen.tap(settings->logoutButton()));
  ASSERT_TRUE(screen.tap(settings->logoutButton()));  // while the first runs
  screen.advance(1.0);
  screen.settle();
  ASSERT_EQ(screen.http().count("DELETE", "/kemoraapi/v1/auth"), 1);
  // Built by hand: the session token is its only header.
  const auto* logout = screen.http().findAll("DELETE", "/kemoraapi/v1/auth").front();
  EXPECT_EQ(logout->headers, (QMap<QString, QString>{{"Authorization", "Token tok-1"}}));
  EXPECT_EQ(logout->url, platform::Settings::current().apiHost + "/kemoraapi/v1/auth");
  // What the me root and the study tab send as they come back on screen is
  // answered (refused, signed out) before anything is checked.
  screen.settle();
  // Besides the DELETE, the screens coming back on view send at least one request. Every one must
  // be answered, and none may carry an empty uid.
  ASSERT_GT(screen.http().count(), before + 1);
  for (int i = before; i < screen.http().count(); ++i) {
    const auto& request = screen.http().requests()[size_t(i)];
    EXPECT_TRUE(request.answered) << request.url.toStdString();
    EXPECT_FALSE(request.url.contains("/users//")) << request.url.toStdString();
  }
  // After logout the "ABC" mark and oldMobile stay set. The draft, token, uid and cookies are
  // gone, the IM client logged out once, the Me stack is back at its root, and the Study tab is
  // selected.
  EXPECT_EQ(store.string("ABC"), "XYZ");
  EXPECT_EQ(store.string("oldMobile"), "13800000000");
  EXPECT_FALSE(store.contains("message"));
  EXPECT_FALSE(store.contains("token"));
  EXPECT_TRUE(UserInfo::shareUserInfo().uid().isNothing());
  EXPECT_TRUE(net::CookieStore::shared().cookies().isEmpty());
  EXPECT_EQ(im->logouts, 1);
  EXPECT_EQ(stack(KMTabBarController::Me)->viewControllers().size(), 1u);
  EXPECT_EQ(tabs->selectedIndex(), KMTabBarController::Study);
  EXPECT_TRUE(welcomePagerShown(screen));
  EXPECT_FALSE(screen.isShowing(StudyViewController::kReLoginNotice));
}

TEST_F(SettingsTest, ALogoutTheServiceNoLongerKnowsIsStillAPlainLogout) {
  // A 403 on the DELETE itself still ends the session the same way code 0 does.
  screen.http().onPath("DELETE", "/kemoraapi/v1/auth").status(403, Value::Map{{"detail", "invalid token"}});
  ASSERT_TRUE(screen.tap(settings->logoutButton()));
  screen.settle();
  EXPECT_EQ(platform::UserDefaults::standard().string("ABC"), "XYZ");
  EXPECT_TRUE(UserInfo::shareUserInfo().token().isNothing());
  EXPECT_TRUE(welcomePagerShown(screen));
  EXPECT_FALSE(screen.isShowing(StudyViewController::kReLoginNotice));
}

TEST_F(SettingsTest, ARefusedOrFailedLogoutKeepsTheSession) {
  // The four replies are a nonzero code, a map with no code, a 500 and a timeout. Each must keep
  // token tok-1, leave settings on top and clear the logging-out flag. The clock then moves three
  // seconds before the next reply is set.
  const FakeHttp::Reply replies[] = {FakeHttp::Reply::json({{"code", 5}, {"msg", "请稍后再试"}}),
                                     FakeHttp::Reply::json(Value::Map{}), FakeHttp::Reply::withStatus(500),
                                     FakeHttp::Reply::timedOut()};
  for (const auto& reply : replies) {
    screen.http().onPath("DELETE", "/kemoraapi/v1/auth").reply(reply);
    ASSERT_TRUE(screen.tap(settings->logoutButton()));
    screen.runPending();
    EXPECT_EQ(UserInfo::shareUserInfo().token().text(), "tok-1");
    EXPECT_EQ(screen.topViewController(), settings);
    EXPECT_FALSE(settings->isLoggingOut());
    screen.advance(3);
  }
}

}  // namespace
