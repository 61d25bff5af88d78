// The password change: the local checks, the PUT of both digests, and the
// return to the settings screen.
#include "AccountTestSupport.h"
#include "account/UpdatePadViewController.h"

using namespace account_test;

namespace {

// Stands for the settings screen, which the change knows by its class name.
class SettingsStandIn : public ui::ViewController {
 public:
  // Only the class name matters here, because the change screen finds the settings screen by that
  // name.
  QString className() const override { return QStringLiteral("SetViewController"); }
};

class PasswordChange : public AccountScreens {
 protected:
  // gtest builds a new fixture for each test, so every test gets its own settings and change
  // screens.
  std::shared_ptr<SettingsStandIn> settings = std::make_shared<SettingsStandIn>();
  std::shared_ptr<UpdatePadViewController> change = std::make_shared<UpdatePadViewController>();

  void SetUp() override {
    // The base set-up runs first. The uid and token are set before the PUT, whose path and
    // Authorization header come from them.
    AccountScreens::SetUp();
    user().setUid("10001");
    user().setToken("tok-1");
    auto nav = screen.showInNavigation(std::make_shared<ui::ViewController>());
    nav->pushViewController(settings, false);
    // The change screen is pushed animated over settings, and settle lets the animation finish
    // before a test touches it.
    nav->pushViewController(change, true);
    screen.settle();
  }
  // An empty argument leaves that field as it is.
  void fill(const QString& oldPassword, const QString& newPassword, const QString& again) {
    if (!oldPassword.isEmpty()) ASSERT_TRUE(screen.replaceText(change->oldTf(), oldPassword));
    if (!newPassword.isEmpty()) ASSERT_TRUE(screen.replaceText(change->newTf(), newPassword));
    if (!again.isEmpty()) ASSERT_TRUE(screen.replaceText(change->new2Tf(), again));
  }
};

TEST_F(PasswordChange, ChecksTheEntriesInOrder) {
  const struct {
    const char* oldPassword;
    const char* newPassword;
    const char* again;
    const char* hint;
  } cases[] = {
      {"", "", "", "旧密码不能为空"},
      {"old", "", "new1", "新密码不能为空"},
      {"old", "new1", "", "再次输入新密码不能为空"},
      {"old", "new1", "new2", "两次输入的新密码不一致"},
      {"old", "new1", "New1", "两次输入的新密码不一致"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.hint);
    // All three fields are emptied first because every row reuses the same screen.
    for (const auto& field : {change->oldTf(), change->newTf(), change->new2Tf()}) field->setText(QString());
    fill(c.oldPassword, c.newPassword, c.again);
    ASSERT_TRUE(screen.tap(change->submitBt()));
    EXPECT_EQ(hintOn(*change), QString::fromUtf8(c.hint));
  }
  EXPECT_EQ(screen.http().count(), 0);
}

TEST_F(PasswordChange, SendsBothDigestsAndReturnsToSettings) {
  screen.http().onPath("PUT", "/kemoraapi/v1/users/10001").json(Value::Map{{"code", 0}, {"msg", "密码修改成功"}});
  // No rule on length: the service decides, even on the same password.
  fill("a", "a", "a");
  ASSERT_TRUE(screen.tap(change->submitBt()));
  const auto& request = screen.http().last();
  EXPECT_EQ(request.method, "PUT");
  EXPECT_EQ(request.url, api("/users/10001"));
  EXPECT_EQ(request.header("Authorization"), "Token tok-1");
  // Both passwords travel as MD5 digests.
  EXPECT_EQ(request.jsonBody, Value(Value::Map{{"oldpassword", md5("a")}, {"password", md5("a")}}));
  screen.settle();
  EXPECT_EQ(screen.topViewController(), settings);
  // Returning to settings leaves no hint on it, and the session token is left unchanged.
  EXPECT_TRUE(hintOn(*settings).isNull());
  EXPECT_EQ(user().token().text(), "tok-1");
}

TEST_F(PasswordChange, ARefusalShowsTheServicesMessageAndKeepsTheEntries) {
  const struct {
    const char* name;
    FakeHttp::Reply reply;
    QString hint;
  } cases[] = {
      {"code 1", FakeHttp::Reply::json(Value::Map{{"code", 1}, {"msg", "旧密码不正确"}}), "旧密码不正确"},
      {"HTTP 400", FakeHttp::Reply::withStatus(400, Value::Map{{"detail", "bad"}, {"msg", "x"}}), QString()},
      {"HTML", FakeHttp::Reply::text("<html></html>", "text/html", 200), QString()},
      {"no reply", FakeHttp::Reply::unreachable(), "网络连接失败，请检查网络后重试"},
  };
  // The entries are filled once, and each row then confirms a refusal left them as typed.
  fill("old1", "new1", "new1");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    screen.http().clearRules();
    screen.http().onPath("PUT", "/kemoraapi/v1/users/10001").reply(c.reply);
    // Three seconds let the previous row's hint run out before this row's tap.
    screen.advance(3);
    ASSERT_TRUE(screen.tap(change->submitBt()));
    screen.runPending();
    EXPECT_EQ(hintOn(*change), c.hint);
    EXPECT_EQ(screen.topViewController(), change);
    EXPECT_EQ(change->oldTf()->text(), "old1");
    EXPECT_EQ(change->new2Tf()->text(), "new1");
  }
}

TEST_F(PasswordChange, TakesNoSecondTapWhileTheChangeIsOut) {
  fill("old1", "new1", "new1");
  ASSERT_TRUE(screen.tap(change->submitBt()));
  ASSERT_TRUE(screen.tap(change->submitBt()));
  // Only one PUT goes out while the first is still unanswered.
  EXPECT_EQ(screen.http().count("PUT", "/users/"), 1);
}

TEST_F(PasswordChange, AForbiddenChangeRunsTheReLogin) {
  screen.http().onPath("PUT", "/kemoraapi/v1/users/10001").status(403, Value::Map{{"detail", "x"}});
  fill("old1", "new1", "new1");
  ASSERT_TRUE(screen.tap(change->submitBt()));
  screen.runPending();
  // A 403 writes "ABC" under the key "ABC" and clears the user's token.
  EXPECT_EQ(store().string("ABC"), "ABC");
  EXPECT_TRUE(user().token().isNothing());
}

TEST_F(PasswordChange, EachClearButtonEmptiesItsOwnField) {
  fill("old1", "new1", "new2");
  const std::shared_ptr<ui::TextField> fields[] = {change->oldTf(), change->newTf(), change->new2Tf()};
  // The clear buttons are tapped in field order, so after the i-th tap the fields up to i are
  // empty and the later ones still hold text.
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    auto clear = fields[i]->superview()->subviewsOfType<ui::Button>();
    ASSERT_EQ(clear.size(), 1u);
    ASSERT_TRUE(screen.tap(clear[0]));
    for (int j = 0; j < 3; ++j) EXPECT_EQ(fields[j]->text().isEmpty(), j <= i) << j;
  }
}

TEST_F(PasswordChange, ATapOnTheBackgroundTakesTheKeyboard) {
  for (const auto& field : {change->oldTf(), change->newTf(), change->new2Tf()}) {
    ASSERT_TRUE(screen.tap(field));
    EXPECT_TRUE(field->isFirstResponder());
    // The point (10, 600) is taken as a tap on the background, away from the three fields.
    ASSERT_TRUE(screen.tapAt(QPointF(10, 600)));
    EXPECT_FALSE(field->isFirstResponder());
  }
  EXPECT_TRUE(change->oldTf()->isSecureTextEntry());
  EXPECT_TRUE(change->new2Tf()->isSecureTextEntry());
}

TEST_F(PasswordChange, BackPopsTheForm) {
  // The back button pops the change screen and returns to settings.
  ASSERT_TRUE(screen.tap(change->leftButton()));
  screen.settle();
  EXPECT_EQ(screen.topViewController(), settings);
}

}  // namespace
