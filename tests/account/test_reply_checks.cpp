// Every reply of the sign-in screens, mutated one at a time: no crash, no
// spinner left, no sign-in (or other success) from a refused or broken reply,
// and the screen can still be left.
#include "AccountTestSupport.h"
#include "ReplyChecks.h"
#include "account/FixPsdViewController.h"
#include "account/ForgetPsdViewController.h"
#include "account/GetCodeViewController.h"
#include "account/LoginViewController.h"
#include "account/RegViewController.h"
#include "account/UpdatePadViewController.h"

using namespace account_test;

namespace {

class AccountReplies : public AccountScreens {
 protected:
  // The fixture's own set-up again before each run, and its tear-down after.
  void hook(ReplyChecks& checks) {
    // Every run repeats the fixture's SetUp before it and its TearDown after, so each mutated
    // reply starts from a fresh store, user and screen.
    checks.prepare([this](ScreenDriver&) { SetUp(); }).cleanup([this](ScreenDriver&) { TearDown(); });
  }
  // Signed in: a session token is stored, or the pager's stack has closed.
  static bool signedIn(ScreenDriver& s) {
    // Any one of the three counts as signed in: a token on the user, a token in the store, or an
    // empty stack of presented controllers.
    return !user().token().isNothing() || !store().string("token").isNull() || s.presentedControllers().empty();
  }
};

TEST_F(AccountReplies, Login) {
  // The pager stays alive for the run (it holds the callbacks).
  auto host = std::make_shared<PagerHost>();
  ReplyChecks checks(screen, [&host](ScreenDriver& s) -> std::shared_ptr<ui::ViewController> {
    // The lambda captures host by reference, so each run's new pager replaces the outer one and
    // outlives the lambda.
    host = std::make_shared<PagerHost>();
    s.http().onPath("POST", "/kemoraapi/v1/auth").json(signInReply());
    // The grade list is stubbed so the login flow has an answer for it.
    s.http().onPath("GET", "/kemoraapi/v1/grades").json(
        Value::Map{{"grades", Value::List{Value::Map{{"id", 7}, {"name", "初一"}, {"desc", ""}}}}});
    host->present(s);
    s.tapTag(ZheZhaoViewController::kLoginTag);
    auto login = s.topAs<LoginViewController>();
    if (!login) return nullptr;
    s.replaceText(login->mobileTf(), "13800000000");
    s.replaceText(login->passwordTf(), "secret");
    s.tap(login->loginBt());
    // Half a second lets the sign-in reply and what follows it run before the checks look.
    s.advance(0.5);
    return login;
  });
  hook(checks);
  // signedIn decides whether the auth POST succeeded, and the reply is expected to carry "token"
  // and "user".
  checks.success("POST", "/kemoraapi/v1/auth", &AccountReplies::signedIn).needs({"token", "user"}).code();
  EXPECT_TRUE(checks.run());
}

TEST_F(AccountReplies, Registration) {
  auto host = std::make_shared<PagerHost>();
  ReplyChecks checks(screen);
  // The scenario is set after construction because it captures checks to call checkpoint, and
  // checks must exist before it can be captured.
  checks.scenario([&host, &checks](ScreenDriver& s) -> std::shared_ptr<ui::ViewController> {
    host = std::make_shared<PagerHost>();
    s.http().onPath("GET", "/kemoraapi/v1/auth/verifymobile").json(Value::Map{{"code", 0}, {"valid_seconds", 60}});
    s.http().onPath("POST", "/kemoraapi/v1/users").json(signInReply("tok-r"));
    host->present(s);
    s.tapTag(ZheZhaoViewController::kRegisterTag);
    auto reg = s.topAs<RegViewController>();
    if (!reg) return nullptr;
    s.replaceText(reg->mobileTf(), "13800000000");
    s.tap(reg->getCodeButton());
    s.advance(1.0);
    // Placed after one second, so the first countdown tick has shown on the button.
    checks.checkpoint();  // the countdown runs
    s.replaceText(reg->codeTf(), "1234");
    s.replaceText(reg->passwordTf(), "secret");
    s.tap(reg->regBt());
    s.advance(0.5);
    return reg;
  });
  hook(checks);
  // The code request's success: the countdown runs on the code button.
  checks.success("GET", "/kemoraapi/v1/auth/verifymobile", [](ScreenDriver& s) {
    // Either a seconds caption or the code-sent hint counts as the code request's success.
    return s.isShowingPart("秒") || s.isShowing("验证码已经发到你手机上，请注意查收");
  }).code(QStringLiteral("code"), false);
  checks.success("POST", "/kemoraapi/v1/users", &AccountReplies::signedIn).needs({"token", "user"}).code();
  EXPECT_TRUE(checks.run());
}

TEST_F(AccountReplies, PasswordRecovery) {
  ReplyChecks checks(screen);
  // The login screen is pushed over a plain root so forgetPassword has a navigation stack to push
  // onto. Each later step runs only if its screen came, so a broken reply ends the flow where it
  // stopped.
  checks.scenario([&checks](ScreenDriver& s) -> std::shared_ptr<ui::ViewController> {
    s.http().onPath("GET", "/kemoraapi/v1/auth/verifymobile").json(Value::Map{{"code", 0}, {"valid_seconds", 60}});
    s.http().onPath("POST", "/kemoraapi/v1/auth/forgetpassword/mobile").json(Value::Map{{"code", 0}, {"msg", "ok"}});
    auto login = std::make_shared<LoginViewController>();
    auto nav = s.showInNavigation(std::make_shared<ui::ViewController>());
    nav->pushViewController(login, false);
    login->forgetPassword();
    s.settle();
    auto forget = s.topAs<ForgetPsdViewController>();
    if (!forget) return nullptr;
    s.replaceText(forget->mobileTf(), "13800000000");
    s.tap(forget->submitBt());
    s.settle();
    checks.checkpoint();  // the code screen came
    if (auto code = s.topAs<GetCodeViewController>()) {
      s.replaceText(code->codeTf(), "1234");
      s.tap(code->submitBt());
      s.settle();
    }
    if (auto fix = s.topAs<FixPsdViewController>()) {
      s.replaceText(fix->passwordTf(), "secret");
      s.tap(fix->submitBt());
      s.advance(0.5);
    }
    return s.topViewController();
  });
  hook(checks);
  checks.success("GET", "/kemoraapi/v1/auth/verifymobile", [](ScreenDriver& s) {
    // The code screen counts anywhere in the stack, not only on top, because the later steps push
    // more screens over it.
    auto nav = s.topNavigationController();
    if (!nav) return false;
    for (const auto& vc : nav->viewControllers())
      if (std::dynamic_pointer_cast<GetCodeViewController>(vc)) return true;
    return false;
  }).code(QStringLiteral("code"), false);
  checks.success("POST", "/kemoraapi/v1/auth/forgetpassword/mobile", [](ScreenDriver& s) {
    // Success is either the success hint or a return to the login screen.
    return s.isShowing("修改成功") || s.topAs<LoginViewController>() != nullptr;
  }).code(QStringLiteral("code"), false);
  EXPECT_TRUE(checks.run());
}

TEST_F(AccountReplies, CodeResend) {
  ReplyChecks checks(screen, [](ScreenDriver& s) -> std::shared_ptr<ui::ViewController> {
    s.http().onPath("GET", "/kemoraapi/v1/auth/verifymobile").json(Value::Map{{"code", 0}, {"valid_seconds", 60}});
    auto nav = s.showInNavigation(std::make_shared<ui::ViewController>());
    auto code = std::make_shared<GetCodeViewController>();
    code->setMobile("13800000000");
    // A one-second grant and 2.5 seconds of waiting let the first countdown end before the resend
    // tap.
    code->setValid_seconds("1");
    nav->pushViewController(code, false);
    s.advance(2.5);
    s.tap(code->getCodeButton());
    s.advance(2.5);
    return code;
  });
  hook(checks);
  checks.success("GET", "/kemoraapi/v1/auth/verifymobile",
                 [](ScreenDriver& s) { return s.isShowing("验证码已经发到你手机上，请注意查收"); })
      .code(QStringLiteral("code"), false)
      .anyBody();
  checks.settleFor(1.0);  // the hint lasts two seconds
  EXPECT_TRUE(checks.run());
}

TEST_F(AccountReplies, PasswordChange) {
  ReplyChecks checks(screen, [](ScreenDriver& s) -> std::shared_ptr<ui::ViewController> {
    // The PUT path contains this uid, and the token is what the request sends for authorization.
    user().setUid("10001");
    user().setToken("tok-1");
    s.http().onPath("PUT", "/kemoraapi/v1/users/10001").json(Value::Map{{"code", 0}});
    auto nav = s.showInNavigation(std::make_shared<ui::ViewController>());
    auto pad = std::make_shared<UpdatePadViewController>();
    nav->pushViewController(pad, false);
    s.settle();
    s.replaceText(pad->oldTf(), "old");
    s.replaceText(pad->newTf(), "newer");
    s.replaceText(pad->new2Tf(), "newer");
    s.tap(pad->submitBt());
    s.advance(0.5);
    return pad;
  });
  hook(checks);
  checks.success("PUT", "/kemoraapi/v1/users/10001", [](ScreenDriver& s) {
    // Success means the change screen has left the top.
    return !s.topAs<UpdatePadViewController>();
  }).code(QStringLiteral("code"), false);
  EXPECT_TRUE(checks.run());
}

}  // namespace
