// The account screens against the stand-in over loopback HTTP, with the
// program's own HTTP client: a new student registers with an SMS code, signs
// out, signs in again, changes the password, forgets it, recovers it with a
// new code and signs in with the new one.
#include "StandinRoad.h"
#include "account/FixPsdViewController.h"
#include "account/ForgetPsdViewController.h"
#include "account/GetCodeViewController.h"
#include "account/LoginViewController.h"
#include "account/RegViewController.h"
#include "account/UpdatePadViewController.h"
#include "account/ZheZhaoViewController.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Scheduler.h"
#include "platform/core/Settings.h"
#include "platform/core/UserDefaults.h"
#include "platform/net/HttpClient.h"
#include "platform/services/IMClient.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/WebView.h"
#include "session/UserInfo.h"
#include "shell/Alert.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <functional>

namespace {

using platform::Value;

// Stands for the settings screen the password change returns to.
class SettingsStandIn : public ui::ViewController {
 public:
  // Only the class name is overridden. The password-change screen is pushed on top of this
  // controller, and the test waits for it to be on top again.
  QString className() const override { return QStringLiteral("SetViewController"); }
};

class AccountRoad : public StandinRoad<> {
 protected:
  void SetUp() override {
    ui::WebView::setDefaultEngine(ui::WebView::Engine::Test);
    ASSERT_TRUE(startStandin("e2e-account-key-0123456789abcdef"));
    services::IMClient::shared().registerApp("e2e", "devPush");
  }


  // The study tab's gate: the pager in a stack of its own, presented.
  std::shared_ptr<ZheZhaoViewController> presentPager(int* opened) {
    // A blank host is shown, and the pager is presented over it inside a NavigationController of
    // its own. runPending lets the presentation finish before the caller taps.
    auto host = std::make_shared<ui::ViewController>();
    screen.show(host);
    auto pager = std::make_shared<ZheZhaoViewController>();
    // `opened` is captured by value as a pointer, so the caller's counter must outlive the pager.
    // Only non-empty tokens count, so a finished registration or login adds exactly one.
    pager->returnText([opened](const QString& token) {
      if (!token.isEmpty()) ++*opened;
    });
    host->presentViewController(ui::NavigationController::create(pager), false);
    screen.runPending();
    return pager;
  }

  // What the settings screen's logout leaves behind.
  static void signOut() {
    // Writes "ABC" under "XYZ" in the user defaults and clears the shared UserInfo, so the next
    // screen finds no token.
    platform::UserDefaults::standard().setObject("XYZ", "ABC");
    UserInfo::shareUserInfo().clearData();
  }

  // The ASSERTs here return only from this helper, which is why the caller wraps it in
  // ASSERT_NO_FATAL_FAILURE. Success means the pager is dismissed, the callback has fired once,
  // and a token is stored.
  void signIn(const QString& mobile, const QString& password) {
    int opened = 0;
    presentPager(&opened);
    ASSERT_TRUE(screen.tapTag(ZheZhaoViewController::kLoginTag));
    screen.runPending();
    auto login = screen.topAs<LoginViewController>();
    ASSERT_TRUE(login);
    ASSERT_TRUE(screen.replaceText(login->mobileTf(), mobile));
    ASSERT_TRUE(screen.replaceText(login->passwordTf(), password));
    ASSERT_TRUE(screen.tap(login->loginBt()));
    ASSERT_TRUE(waitFor([&] { return screen.presentedControllers().empty(); }, "the login"));
    EXPECT_EQ(opened, 1);
    EXPECT_FALSE(UserInfo::shareUserInfo().token().text().isEmpty());
  }
};

TEST_F(AccountRoad, RegisterSignOutSignInChangeRecoverAndSignInAgain) {
  const QString mobile = "13911112222";
  UserInfo& user = UserInfo::shareUserInfo();

  // ---- Registration with the SMS code ----
  int opened = 0;
  presentPager(&opened);
  ASSERT_TRUE(screen.tapTag(ZheZhaoViewController::kRegisterTag));
  screen.runPending();
  auto reg = screen.topAs<RegViewController>();
  ASSERT_TRUE(reg);
  ASSERT_TRUE(screen.replaceText(reg->mobileTf(), mobile));
  ASSERT_TRUE(screen.tap(reg->getCodeButton()));
  // A non-null timer shows the code request has been answered. lastSmsCode("1") reads the
  // registration code, while "2" below reads the reset code.
  ASSERT_TRUE(waitFor([&] { return reg->timer() != nullptr; }, "the registration code"));
  const QString regCode = lastSmsCode("1");
  ASSERT_FALSE(regCode.isEmpty());
  EXPECT_EQ(reg->valid_seconds(), "60");
  ASSERT_TRUE(screen.replaceText(reg->codeTf(), regCode));
  // The password contains a space and "!", and the sign-in below must accept it exactly as typed.
  ASSERT_TRUE(screen.replaceText(reg->passwordTf(), "pa ss!"));
  ASSERT_TRUE(screen.tap(reg->regBt()));
  ASSERT_TRUE(waitFor([&] { return screen.presentedControllers().empty(); }, "the registration"));
  EXPECT_EQ(opened, 1);
  const QString uid = user.uid().text();
  EXPECT_FALSE(uid.isEmpty());
  // The IM account id is "kmim" followed by the uid. The "show" flag reads "2" after registration
  // and "1" after a later sign-in.
  EXPECT_EQ(user.accid().text(), "kmim" + uid);
  EXPECT_FALSE(user.acctoken().text().isEmpty());
  EXPECT_EQ(user.mobilenumber().text(), mobile);
  EXPECT_EQ(platform::UserDefaults::standard().string("show"), "2");

  // ---- Out and in again with the password as registered ----
  signOut();
  ASSERT_NO_FATAL_FAILURE(signIn(mobile, "pa ss!"));
  EXPECT_EQ(user.uid().text(), uid);
  EXPECT_EQ(platform::UserDefaults::standard().string("show"), "1");
  // The grade list arrives after the sign-in completes, so the test waits for it.
  ASSERT_TRUE(waitFor([&] { return user.grades().isList(); }, "the grade list"));

  // ---- The password change from the settings screen ----
  auto nav = screen.showInNavigation(std::make_shared<ui::ViewController>());
  auto settings = std::make_shared<SettingsStandIn>();
  nav->pushViewController(settings, false);
  auto change = std::make_shared<UpdatePadViewController>();
  nav->pushViewController(change, false);
  screen.runPending();
  ASSERT_TRUE(screen.replaceText(change->oldTf(), "pa ss!"));
  ASSERT_TRUE(screen.replaceText(change->newTf(), "n3w pass"));
  ASSERT_TRUE(screen.replaceText(change->new2Tf(), "n3w pass"));
  ASSERT_TRUE(screen.tap(change->submitBt()));
  ASSERT_TRUE(waitFor([&] { return screen.topViewController() == settings; }, "the password change"));

  // ---- Forgotten: recovery with a new code ----
  signOut();
  presentPager(&opened);
  ASSERT_TRUE(screen.tapTag(ZheZhaoViewController::kLoginTag));
  screen.runPending();
  auto login = screen.topAs<LoginViewController>();
  ASSERT_TRUE(login);
  // Forgetting runs across screens: mobile number, then the code screen, then the new password,
  // ending back on this same login controller with no token.
  ASSERT_TRUE(screen.tap(login->forgetPsdLab()));
  screen.settle();
  auto forget = screen.topAs<ForgetPsdViewController>();
  ASSERT_TRUE(forget);
  ASSERT_TRUE(screen.replaceText(forget->mobileTf(), mobile));
  ASSERT_TRUE(screen.tap(forget->submitBt()));
  ASSERT_TRUE(waitFor([&] { return screen.topAs<GetCodeViewController>() != nullptr; }, "the reset code"));
  screen.settle();
  auto code = screen.topAs<GetCodeViewController>();
  const QString resetCode = lastSmsCode("2");
  ASSERT_FALSE(resetCode.isEmpty());
  ASSERT_TRUE(screen.replaceText(code->codeTf(), resetCode));
  ASSERT_TRUE(screen.tap(code->submitBt()));
  screen.settle();
  auto fix = screen.topAs<FixPsdViewController>();
  ASSERT_TRUE(fix);
  ASSERT_TRUE(screen.replaceText(fix->passwordTf(), "recovered1"));
  ASSERT_TRUE(screen.tap(fix->submitBt()));
  ASSERT_TRUE(waitFor([&] { return screen.topViewController() == login; }, "the return to login"));
  screen.settle();
  EXPECT_TRUE(user.token().isNothing());

  // ---- The changed password no longer works; the recovered one does ----
  ASSERT_TRUE(screen.replaceText(login->mobileTf(), mobile));
  ASSERT_TRUE(screen.replaceText(login->passwordTf(), "n3w pass"));
  ASSERT_TRUE(screen.tap(login->loginBt()));
  // The old changed password is refused: the error text is shown, the login screen stays on top,
  // and no token is stored.
  ASSERT_TRUE(waitFor([&] { return !login->isLoggingIn(); }, "the refused login"));
  EXPECT_TRUE(screen.isShowing("用户名或密码错误"));
  EXPECT_TRUE(user.token().isNothing());
  EXPECT_EQ(screen.topViewController(), login);

  screen.advance(3);
  ASSERT_TRUE(screen.replaceText(login->passwordTf(), "recovered1"));
  ASSERT_TRUE(screen.tap(login->loginBt()));
  ASSERT_TRUE(waitFor([&] { return screen.presentedControllers().empty(); }, "the login with the recovered password"));
  // The recovered password signs into the same uid the registration created.
  EXPECT_EQ(user.uid().text(), uid);
  EXPECT_FALSE(user.token().text().isEmpty());
}

}  // namespace
