// Password recovery: the mobile number and its code request, the code screen
// with its countdown and resend, the new password and the return to login.
#include "AccountTestSupport.h"
#include "account/FixPsdViewController.h"
#include "account/ForgetPsdViewController.h"
#include "account/GetCodeViewController.h"
#include "account/LoginViewController.h"

using namespace account_test;

namespace {

// Fixture for the recovery screens, sharing the screen driver and fake HTTP layer with the login
// tests.
class Recovery : public AccountScreens {
 protected:
  // login → forget password, as the pager's stack holds them.
  std::shared_ptr<ForgetPsdViewController> openForget(std::shared_ptr<LoginViewController>* loginOut = nullptr) {
    auto login = std::make_shared<LoginViewController>();
    screen.showInNavigation(login);
    // forgetPassword is called directly instead of tapping the label, and settle lets the push
    // finish before topAs reads the top controller.
    login->forgetPassword();
    screen.settle();
    // The login screen is handed back only on request, for tests that check the return to it.
    if (loginOut) *loginOut = login;
    return screen.topAs<ForgetPsdViewController>();
  }
  // Shows the code screen directly, with no code request, setting the mobile number and the
  // seconds as text before it is shown.
  std::shared_ptr<GetCodeViewController> openGetCode(const QString& seconds = "60") {
    auto code = std::make_shared<GetCodeViewController>();
    code->setMobile("13800000000");
    code->setValid_seconds(seconds);
    screen.showInNavigation(code);
    return code;
  }
  // Returns a null text when the code label does not exist.
  static QString caption(GetCodeViewController& s) { return s.getCodeLabel() ? s.getCodeLabel()->text() : QString(); }
};

TEST_F(Recovery, TheMobileNumberIsCheckedBeforeTheCodeIsAskedFor) {
  auto forget = openForget();
  ASSERT_TRUE(forget);
  ASSERT_TRUE(screen.tap(forget->submitBt()));
  // An empty number gets its own hint, and a ten-digit number is refused as not valid; neither
  // sends a request.
  EXPECT_EQ(hintOn(*forget), "手机号码不能为空");
  ASSERT_TRUE(screen.type(forget->mobileTf(), "1380000000"));
  ASSERT_TRUE(screen.tap(forget->submitBt()));
  EXPECT_EQ(hintOn(*forget), "请输入合法的手机号码");
  EXPECT_EQ(screen.http().count(), 0);

  ASSERT_TRUE(screen.replaceText(forget->mobileTf(), "13800000000"));
  ASSERT_TRUE(screen.tap(forget->submitBt()));
  // Two taps with a valid number send only one request.
  ASSERT_TRUE(screen.tap(forget->submitBt()));
  EXPECT_EQ(screen.http().count(), 1);  // one request at a time
  const auto& request = screen.http().last();
  EXPECT_EQ(request.path(), "/kemoraapi/v1/auth/verifymobile");
  EXPECT_EQ(request.queryItem("mobile"), "13800000000");
  EXPECT_EQ(request.queryItem("c"), "2");
  // The signature is three parts split by underscores: the second must equal the signature
  // recomputed over mobile, c, appid, b and ts, and the third is that ts; the first is not
  // checked.
  const QStringList parts = request.queryItem("signature").split('_');
  ASSERT_EQ(parts.size(), 3);
  Value set = Value::Map{{"mobile", "13800000000"}, {"c", "2"}, {"appid", "bbpnqjoeeyzu"}, {"b", "v"}, {"ts", parts[2]}};
  EXPECT_EQ(parts[1], ServerClient::getSignatureWith(set, ServerClient::signingKey(), parts[2]));
}

// Codes are read per screen: code 1 gets a fixed text with no msg, code 3 shows the server's msg,
// code 8 and a non-JSON body get the text-message failure, HTTP 500 shows nothing and no reply
// gets the network text; the screen stays put and stops requesting.
TEST_F(Recovery, TheCodeRepliesOfTheFirstScreen) {
  const struct {
    const char* name;
    FakeHttp::Reply reply;
    QString hint;
  } cases[] = {
      {"code 1", FakeHttp::Reply::json(Value::Map{{"code", 1}}), "该手机号码已经被使用过了"},
      {"code 3", FakeHttp::Reply::json(Value::Map{{"code", 3}, {"msg", "手机号码不存在"}}), "手机号码不存在"},
      {"code 8", FakeHttp::Reply::json(Value::Map{{"code", 8}}), "短信发送失败"},
      {"not JSON", FakeHttp::Reply::json(Value::List{}), "短信发送失败"},
      {"HTTP 500", FakeHttp::Reply::withStatus(500, Value::Map{{"msg", "x"}}), QString()},
      {"no reply", FakeHttp::Reply::unreachable(), "网络连接失败，请检查网络后重试"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    screen.http().clearRules();
    screen.http().onPath("GET", "/kemoraapi/v1/auth/verifymobile").reply(c.reply);
    auto forget = openForget();
    ASSERT_TRUE(screen.replaceText(forget->mobileTf(), "13800000000"));
    ASSERT_TRUE(screen.tap(forget->submitBt()));
    screen.runPending();
    EXPECT_EQ(hintOn(*forget), c.hint);
    EXPECT_EQ(screen.topViewController(), forget);
    EXPECT_FALSE(forget->isRequesting());
  }
}

TEST_F(Recovery, AGrantedCodeOpensTheCodeScreenWithItsCountdown) {
  // The granted reply gives 60 as a number, and the code screen receives it as the text "60".
  screen.http().onPath("GET", "/kemoraapi/v1/auth/verifymobile").json(Value::Map{{"code", 0}, {"valid_seconds", 60}});
  auto forget = openForget();
  ASSERT_TRUE(screen.replaceText(forget->mobileTf(), "13800000000"));
  ASSERT_TRUE(screen.tap(forget->submitBt()));
  screen.runPending();
  auto code = screen.topAs<GetCodeViewController>();
  ASSERT_TRUE(code);
  EXPECT_EQ(code->mobile(), "13800000000");
  EXPECT_EQ(code->valid_seconds(), "60");
  EXPECT_EQ(hintOn(*code), "验证码已经发到你手机上，请注意查收");
  EXPECT_TRUE(screen.isShowing("验证码已发送至你的手机: 13800000000"));
  auto button = code->getCodeButton();
  EXPECT_EQ(button->currentBackgroundImageName(), "yanzhengma_gra");
  EXPECT_FALSE(button->isUserInteractionEnabled());
  // The countdown shows the full value at the first tick: 60 seconds after 1 second, 1 second
  // after 60, and only at 61 is the button enabled with its normal image and an empty caption.
  screen.advance(1);
  EXPECT_EQ(caption(*code), "60秒");
  screen.advance(59);
  EXPECT_EQ(caption(*code), "1秒");
  EXPECT_FALSE(button->isUserInteractionEnabled());
  screen.advance(1);
  EXPECT_TRUE(button->isUserInteractionEnabled());
  EXPECT_EQ(button->currentBackgroundImageName(), "yanzhengma");
  EXPECT_EQ(caption(*code), "");
}

TEST_F(Recovery, TimeAwayDoesNotShortenTheNextCountdown) {
  auto code = openGetCode("10");
  // Ten seconds run out after eleven, so no timer is left.
  screen.advance(11);
  ASSERT_FALSE(code->timer());
  // Back from an hour away, with no countdown running.
  store().setObject(QDateTime::currentDateTimeUtc().addSecs(-3600), "date1");
  store().setObject(QDateTime::currentDateTimeUtc(), "date2");
  platform::NotificationCenter::shared().post("AAAAAA");
  EXPECT_EQ(code->iTimer(), 10);
  ASSERT_TRUE(screen.tap(code->getCodeButton()));
  screen.advance(1);
  EXPECT_EQ(caption(*code), "10秒");
}

TEST_F(Recovery, ResendRestartsTheCountdownAtOnceAndAsksTwoSecondsLaterWithoutBlocking) {
  screen.http().onPath("GET", "/kemoraapi/v1/auth/verifymobile").json(Value::Map{{"code", 3}});
  auto code = openGetCode("5");
  screen.advance(6);
  auto button = code->getCodeButton();
  ASSERT_TRUE(button->isUserInteractionEnabled());

  // The tap starts the countdown at once and turns off the whole view, so a submit tap is refused
  // and nothing is sent for two seconds.
  ASSERT_TRUE(screen.tap(button));
  // The countdown starts at once; the screen takes no input for two seconds.
  EXPECT_TRUE(code->timer());
  EXPECT_FALSE(button->isUserInteractionEnabled());
  EXPECT_FALSE(code->view()->isUserInteractionEnabled());
  EXPECT_FALSE(screen.tap(code->submitBt()));
  EXPECT_EQ(screen.http().count(), 0);
  screen.advance(1);
  // The ticks go on meanwhile.
  EXPECT_EQ(caption(*code), "5秒");
  EXPECT_EQ(screen.http().count(), 0);
  screen.advance(1);
  // The request goes out at the two-second mark, and the view takes input again.
  EXPECT_EQ(screen.http().count(), 1);
  EXPECT_TRUE(code->view()->isUserInteractionEnabled());
  const auto& request = screen.http().last();
  EXPECT_EQ(request.queryItem("mobile"), "13800000000");
  EXPECT_EQ(request.queryItem("c"), "2");
  screen.runPending();
  // The same code means something else here.
  EXPECT_EQ(hintOn(*code), "短信发送失败");
  // The reply leaves the countdown alone.
  EXPECT_EQ(caption(*code), "4秒");
  EXPECT_EQ(code->valid_seconds(), "5");
}

// Whatever the resend reply says, even code 0 with 90 seconds, valid_seconds stays "3" and the
// countdown keeps running.
TEST_F(Recovery, TheResendRepliesOfTheCodeScreen) {
  const struct {
    const char* name;
    FakeHttp::Reply reply;
    QString hint;
  } cases[] = {
      {"code 0", FakeHttp::Reply::json(Value::Map{{"code", 0}, {"valid_seconds", 90}}), "验证码已经发到你手机上，请注意查收"},
      {"code 1", FakeHttp::Reply::json(Value::Map{{"code", 1}}), "该手机号码已经被使用过了"},
      {"HTTP 400", FakeHttp::Reply::withStatus(400, Value::Map{{"msg", "x"}}), QString()},
      {"no reply", FakeHttp::Reply::timedOut(), "网络连接失败，请检查网络后重试"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    screen.http().clearRules();
    screen.http().onPath("GET", "/kemoraapi/v1/auth/verifymobile").reply(c.reply);
    auto code = openGetCode("3");
    // Four seconds let the three-second countdown run out so the button can be tapped.
    screen.advance(4);
    ASSERT_TRUE(screen.tap(code->getCodeButton()));
    screen.advance(2);
    screen.runPending();
    EXPECT_EQ(hintOn(*code), c.hint);
    EXPECT_EQ(code->valid_seconds(), "3");
    EXPECT_TRUE(code->timer());
  }
}

TEST_F(Recovery, TheCodeScreenHandsTheCodeOn) {
  auto code = openGetCode();
  ASSERT_TRUE(screen.tap(code->submitBt()));
  // An empty code is refused; a typed code is passed with the mobile number to the new-password
  // screen, and no request is sent.
  EXPECT_EQ(hintOn(*code), "验证码不能为空");
  ASSERT_TRUE(screen.type(code->codeTf(), "4821"));
  ASSERT_TRUE(screen.tap(code->submitBt()));
  screen.settle();
  auto fix = screen.topAs<FixPsdViewController>();
  ASSERT_TRUE(fix);
  EXPECT_EQ(fix->mobile(), "13800000000");
  EXPECT_EQ(fix->code(), "4821");
  EXPECT_EQ(screen.http().count(), 0);
}

// Lengths 2 to 16 are accepted, 1 and 17 refused, and an empty password has its own hint; an
// accepted password is sent as its md5 in a POST with a 60-second time-out.
TEST_F(Recovery, TheNewPasswordIsCheckedAndSentHashedAsTyped) {
  const struct {
    const char* password;
    const char* hint;  // null: accepted
  } cases[] = {{"", "密码不能为空"},
               {"a", "密码必须设置为2-16位"},
               {"12345678901234567", "密码必须设置为2-16位"},
               {"ab", nullptr},
               {"1234567890123456", nullptr}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.password);
    // Recorded requests are reset per case, so each count covers only that case.
    screen.http().reset();
    auto fix = std::make_shared<FixPsdViewController>();
    fix->setMobile("13800000000");
    fix->setCode("4821");
    screen.showInNavigation(fix);
    // The empty case leaves the field untouched instead of typing nothing.
    if (*c.password) ASSERT_TRUE(screen.replaceText(fix->passwordTf(), c.password));
    ASSERT_TRUE(screen.tap(fix->submitBt()));
    if (c.hint) {
      EXPECT_EQ(hintOn(*fix), QString::fromUtf8(c.hint));
      EXPECT_EQ(screen.http().count(), 0);
      continue;
    }
    ASSERT_EQ(screen.http().count(), 1);
    const auto& request = screen.http().last();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.url, api("/auth/forgetpassword/mobile"));
    EXPECT_EQ(request.timeout, 60.0);
    EXPECT_EQ(request.jsonBody,
              Value(Value::Map{{"mobile", "13800000000"}, {"password", md5(c.password)}, {"verifycode", "4821"}}));
  }
}

TEST_F(Recovery, ASuccessfulResetReturnsToLoginOneSecondLater) {
  screen.http().onPath("GET", "/kemoraapi/v1/auth/verifymobile").json(Value::Map{{"code", 0}, {"valid_seconds", 60}});
  screen.http().onPath("POST", "/kemoraapi/v1/auth/forgetpassword/mobile").json(Value::Map{{"code", 0}, {"msg", "ok"}});
  store().setObject("13800000000", "oldMobile");
  std::shared_ptr<LoginViewController> login;
  auto forget = openForget(&login);
  ASSERT_TRUE(screen.replaceText(forget->mobileTf(), "13800000000"));
  ASSERT_TRUE(screen.tap(forget->submitBt()));
  screen.settle();
  auto code = screen.topAs<GetCodeViewController>();
  ASSERT_TRUE(code);
  ASSERT_TRUE(screen.type(code->codeTf(), "4821"));
  ASSERT_TRUE(screen.tap(code->submitBt()));
  screen.settle();
  auto fix = screen.topAs<FixPsdViewController>();
  ASSERT_TRUE(fix);
  ASSERT_TRUE(screen.type(fix->passwordTf(), "newpass"));
  ASSERT_TRUE(screen.tap(fix->submitBt()));
  screen.runPending();
  EXPECT_EQ(hintOn(*fix), "修改成功");
  // After the success hint a second tap sends nothing more.
  ASSERT_TRUE(screen.tap(fix->submitBt()));
  EXPECT_EQ(screen.http().count("POST", "/forgetpassword"), 1);
  // The return to login happens at one second: still on the new-password screen at 0.9, back on
  // login at 1.0 with a stack of one and the number prefilled from oldMobile.
  screen.advance(0.9);
  EXPECT_EQ(screen.topViewController(), fix);
  screen.advance(0.1);
  screen.settle();
  EXPECT_EQ(screen.topViewController(), login);
  EXPECT_EQ(screen.topNavigationController()->viewControllers().size(), 1u);
  EXPECT_EQ(login->mobileTf()->text(), "13800000000");
  // None of it touched the session record.
  EXPECT_TRUE(user().token().isNothing());
}

// A failure status with any body, JSON or HTML, gets the wrong-code text; a failure with no body
// and a 200 reply with another code show nothing; no reply gets the network text; the screen never
// moves.
TEST_F(Recovery, AFailedResetSaysTheCodeIsWrong) {
  const struct {
    const char* name;
    FakeHttp::Reply reply;
    QString hint;
  } cases[] = {
      {"a body", FakeHttp::Reply::withStatus(400, Value::Map{{"code", 4}, {"msg", "anything"}}), "验证码错误"},
      {"a body of another kind", FakeHttp::Reply::text("<html></html>", "text/html", 500), "验证码错误"},
      {"no body", FakeHttp::Reply::withStatus(500), QString()},
      {"no reply", FakeHttp::Reply::unreachable(), "网络连接失败，请检查网络后重试"},
      {"a success with another code", FakeHttp::Reply::json(Value::Map{{"code", 2}, {"msg", "x"}}), QString()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    screen.http().clearRules();
    screen.http().onPath("POST", "/kemoraapi/v1/auth/forgetpassword/mobile").reply(c.reply);
    auto fix = std::make_shared<FixPsdViewController>();
    fix->setMobile("13800000000");
    fix->setCode("4821");
    screen.showInNavigation(fix);
    ASSERT_TRUE(screen.replaceText(fix->passwordTf(), "newpass"));
    ASSERT_TRUE(screen.tap(fix->submitBt()));
    screen.runPending();
    EXPECT_EQ(hintOn(*fix), c.hint);
    screen.advance(2);
    EXPECT_EQ(screen.topViewController(), fix);
    EXPECT_FALSE(fix->isSubmitting());
  }
}

TEST_F(Recovery, BackFromTheNewPasswordReturnsToTheRunningCountdown) {
  auto code = openGetCode("60");
  ASSERT_TRUE(screen.type(code->codeTf(), "1111"));
  ASSERT_TRUE(screen.tap(code->submitBt()));
  screen.settle();
  auto fix = screen.topAs<FixPsdViewController>();
  ASSERT_TRUE(fix);
  // Going back must land on the code screen with its countdown still running and its button still
  // off, since only a few of the sixty seconds have passed.
  ASSERT_TRUE(screen.tap(fix->leftButton()));
  screen.settle();
  EXPECT_EQ(screen.topViewController(), code);
  // Three seconds went by (the two slides and the tap's own turn).
  EXPECT_TRUE(code->timer());
  EXPECT_FALSE(code->getCodeButton()->isUserInteractionEnabled());
}

TEST_F(Recovery, AForbiddenCodeRequestRunsTheReLogin) {
  // A 403 on the code request runs the re-login path, seen through the store's ABC entry and the
  // cleared token, just as on the grade list.
  screen.http().onPath("GET", "/kemoraapi/v1/auth/verifymobile").status(403);
  user().setToken("old");
  auto forget = openForget();
  ASSERT_TRUE(screen.replaceText(forget->mobileTf(), "13800000000"));
  ASSERT_TRUE(screen.tap(forget->submitBt()));
  screen.runPending();
  EXPECT_EQ(store().string("ABC"), "ABC");
  EXPECT_TRUE(user().token().isNothing());
}

}  // namespace
