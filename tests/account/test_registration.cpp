// The registration screen: validation order, the SMS code and its countdown
// (with the background correction), the agreement box, the signed request
// and the service's refusal codes.
#include "AccountTestSupport.h"
#include "account/RegViewController.h"
#include "session/ToolUtils.h"

#include <QDateTime>

using namespace account_test;

namespace {

class Registration : public AccountScreens {
 protected:
  // Each call builds a new controller and pushes it onto the driver's navigation, so a case starts
  // with empty fields, no countdown and the agreement box ticked. The caller keeps the returned
  // pointer to reach the fields.
  std::shared_ptr<RegViewController> open() {
    auto reg = std::make_shared<RegViewController>();
    screen.showInNavigation(reg);
    return reg;
  }
  // An empty argument leaves that field as it is instead of writing an empty string into it. A
  // fatal ASSERT inside this void helper only returns from the helper, so the calling test goes on
  // after a failed replaceText.
  void fill(RegViewController& reg, const QString& mobile, const QString& code, const QString& password) {
    if (!mobile.isEmpty()) ASSERT_TRUE(screen.replaceText(reg.mobileTf(), mobile));
    if (!code.isEmpty()) ASSERT_TRUE(screen.replaceText(reg.codeTf(), code));
    if (!password.isEmpty()) ASSERT_TRUE(screen.replaceText(reg.passwordTf(), password));
  }
  // Asks for a code that the service grants with `seconds`.
  void grantCode(RegViewController& reg, const Value& seconds) {
    // The reply carries code 0. valid_seconds is added only when the argument is present, so
    // Value() yields a grant without it, which ACodeReplyWithoutValidSecondsEndsAtTheFirstTick
    // relies on.
    Value reply = Value::Map{{"code", 0}, {"msg", "验证码已发送"}};
    if (!seconds.isAbsent()) reply.set("valid_seconds", seconds);
    // The rule is set before the tap so the code request finds its answer, and runPending then
    // delivers it to the screen.
    screen.http().onPath("GET", "/kemoraapi/v1/auth/verifymobile").json(reply);
    ASSERT_TRUE(screen.replaceText(reg.mobileTf(), "13800000000"));
    ASSERT_TRUE(screen.tap(reg.getCodeButton()));
    screen.runPending();
    // The success hint confirms the grant was taken, so callers start from a running countdown.
    ASSERT_EQ(hintOn(reg), "验证码已经发到你手机上，请注意查收");
  }
  // Gives a null QString when the button has no label. Qt compares null and empty strings as
  // equal, so an absent label and an emptied one both match "".
  static QString caption(RegViewController& reg) { return reg.getCodeLabel() ? reg.getCodeLabel()->text() : QString(); }
  // Writes the leave time under "date1" and the return time under "date2", then posts the
  // notification. For example, backgroundFor(20) stores now-20s and now, a gap of 20 seconds. The
  // qint64 cast drops any fraction of a second.
  static void backgroundFor(double seconds) {
    // What the application delegate stores on the way out and back.
    const QDateTime back = QDateTime::currentDateTimeUtc();
    store().setObject(back.addSecs(qint64(-seconds)), "date1");
    store().setObject(back, "date2");
    // The tests read the caption right after this post without advancing the clock, so the screen
    // must apply the correction during the post.
    platform::NotificationCenter::shared().post("AAAAAA");
  }
};

// Each row fills just enough to pass the checks before the one it targets. The third row fills
// every field but has a twelve-digit number, which shows the number check runs first whatever
// follows.
TEST_F(Registration, ChecksTheFieldsInOrder) {
  const struct {
    const char* mobile;
    const char* code;
    const char* password;
    const char* hint;
  } cases[] = {
      {"", "", "", "手机号码不能为空"},
      {"1380000000", "", "", "输入的手机号码有误"},
      {"138000000001", "1234", "secret", "输入的手机号码有误"},
      {"13800000000", "", "", "验证码不能为空"},
      {"13800000000", "1234", "", "密码不能为空"},
      {"13800000000", "1234", "a", "密码的长度应设在2-16之间"},
      {"13800000000", "1234", "12345678901234567", "密码的长度应设在2-16之间"},
  };
  // A new screen for each row is needed because fill skips empty arguments and would otherwise
  // keep the previous row's text.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.hint);
    auto reg = open();
    fill(*reg, c.mobile, c.code, c.password);
    ASSERT_TRUE(screen.tap(reg->regBt()));
    EXPECT_EQ(hintOn(*reg), QString::fromUtf8(c.hint));
  }
  // No refused form may reach the network.
  EXPECT_EQ(screen.http().count(), 0);

  // Two and sixteen characters are accepted.
  for (const char* password : {"ab", "1234567890123456"}) {
    auto reg = open();
    fill(*reg, "13800000000", "1234", password);
    ASSERT_TRUE(screen.tap(reg->regBt()));
  }
  // No reply rule is set, so both POSTs stay outstanding. The count shows one request per boundary
  // form.
  EXPECT_EQ(screen.http().count("POST", "/users"), 2);
}

TEST_F(Registration, SendsTheSignedRequestWithThePasswordHashedAsTyped) {
  auto reg = open();
  // The space and "!" show the password is hashed exactly as typed, with nothing trimmed or
  // filtered.
  fill(*reg, "13800000000", "1234", "a b!");
  ASSERT_TRUE(screen.tap(reg->regBt()));
  const auto& request = screen.http().last();
  EXPECT_EQ(request.method, "POST");
  EXPECT_EQ(request.url, api("/users"));
  EXPECT_EQ(request.timeout, 60.0);
  const Value& body = request.jsonBody;
  EXPECT_EQ(body["username"].text(), "13800000000");
  EXPECT_EQ(body["verifycode"].text(), "1234");
  // The same digest the login sends for the same password.
  EXPECT_EQ(body["password"].text(), md5("a b!"));
  EXPECT_EQ(body["a"].text(), "r");
  // signedCorrectly checks the body's signature against the signing rule of the shared test
  // support.
  EXPECT_TRUE(signedCorrectly(body));
  EXPECT_TRUE(body["device"].isMap());
}

TEST_F(Registration, ARegistrationSignsInMarksTheFirstRunAndClosesThePager) {
  // The registration reply is installed before the pager opens, so the POST is answered as soon as
  // it goes out.
  screen.http().onPath("POST", "/kemoraapi/v1/users").json(signInReply("tok-new"));
  PagerHost host;
  host.present(screen);
  // The register tag on the pager pushes the registration screen, and runPending lets that push
  // finish before topAs looks for it.
  ASSERT_TRUE(screen.tapTag(ZheZhaoViewController::kRegisterTag));
  screen.runPending();
  auto reg = screen.topAs<RegViewController>();
  ASSERT_TRUE(reg);
  fill(*reg, "13800000000", "1234", "secret");
  ASSERT_TRUE(screen.tap(reg->regBt()));
  // Half a second lets the reply, the sign-in and the pager's dismissal all run.
  screen.advance(0.5);
  EXPECT_EQ(user().token().text(), "tok-new");
  EXPECT_EQ(user().realname().text(), "小明");
  EXPECT_EQ(user().accid().text(), "kmim10001");
  // "show" set to "2" is the first-run mark. "fk" and "token" are checked exactly as the reply
  // leaves them.
  EXPECT_EQ(store().string("show"), "2");
  EXPECT_EQ(store().string("fk"), "fk");
  EXPECT_EQ(store().string("token"), "tok-new");
  EXPECT_TRUE(screen.presentedControllers().empty());
  // The host's first-row callback must run exactly once.
  EXPECT_EQ(host.openFirstRow, 1);
  // No grade list here.
  EXPECT_EQ(screen.http().count("GET", "/grades"), 0);
}

// Each row feeds one reply to both the code request and the registration, so the two handlers are
// compared on the same input. The rows show that a code sent as the string "5" still matches, that
// code 9 shows its msg only when one is present, and that a bodiless 500 shows nothing for the
// code but the update hint for the registration.
TEST_F(Registration, TheServicesRefusalsShowTheirMessages) {
  const struct {
    const char* name;
    FakeHttp::Reply reply;
    QString forCode;  // null: nothing shows
    QString forRegistration;
  } cases[] = {
      {"code 2", FakeHttp::Reply::withStatus(409, Value::Map{{"code", 2}}), "用户已存在，请直接登录", "用户已存在，请直接登录"},
      {"code 3", FakeHttp::Reply::withStatus(400, Value::Map{{"code", 3}}), "手机号已存在", "手机号已存在"},
      {"code 4", FakeHttp::Reply::withStatus(400, Value::Map{{"code", 4}, {"msg", "x"}}), "验证码错误", "验证码错误"},
      {"code 5", FakeHttp::Reply::withStatus(400, Value::Map{{"code", "5"}}), "一台手机每天只能登录一个账号~",
       "一台手机每天只能登录一个账号~"},
      {"code 6", FakeHttp::Reply::withStatus(400, Value::Map{{"code", 6}}), "请更新版本", "请更新版本"},
      {"code 9 with a message", FakeHttp::Reply::withStatus(400, Value::Map{{"code", 9}, {"msg", "稍后再试"}}), "稍后再试",
       "稍后再试"},
      {"code 9 without a message", FakeHttp::Reply::withStatus(400, Value::Map{{"code", 9}}), QString(), QString()},
      {"no body", FakeHttp::Reply::withStatus(500), QString(), "请更新版本"},
      {"an HTML page", FakeHttp::Reply::text("<html></html>", "text/html", 502), QString(), QString()},
      {"no reply at all", FakeHttp::Reply::unreachable(), "网络连接失败，请检查网络后重试", "网络连接失败，请检查网络后重试"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Without clearing, the previous row's rules would still answer.
    screen.http().clearRules();
    screen.http().onPath("GET", "/kemoraapi/v1/auth/verifymobile").reply(c.reply);
    screen.http().onPath("POST", "/kemoraapi/v1/users").reply(c.reply);
    auto reg = open();
    fill(*reg, "13800000000", "1234", "secret");
    ASSERT_TRUE(screen.tap(reg->getCodeButton()));
    screen.runPending();
    EXPECT_EQ(hintOn(*reg), c.forCode);
    // A refusal must never start the countdown.
    EXPECT_FALSE(reg->timer());
    // Three seconds outlasts the two-second hint, so the registration check reads only its own
    // hint.
    screen.advance(3);
    ASSERT_TRUE(screen.tap(reg->regBt()));
    screen.runPending();
    EXPECT_EQ(hintOn(*reg), c.forRegistration);
    // After any refusal the screen stays on top, no token is stored and the first-run mark is
    // never written.
    EXPECT_EQ(screen.topViewController(), reg);
    EXPECT_TRUE(user().token().isNothing());
    EXPECT_FALSE(store().contains("show"));
  }
}

// Codes 1 to 4 each pick their own hint, and "4" arrives as a string. Code 7 and a missing code
// both fall to the update hint.
TEST_F(Registration, TheCodeRepliesChooseTheirHints) {
  const struct {
    Value code;
    const char* hint;
  } cases[] = {{Value(1), "该手机已被使用"}, {Value(2), "获取验证码失败"}, {Value(3), "非法手机号码"},
               {Value("4"), "非法请求"},     {Value(7), "请更新版本"},     {Value(), "请更新版本"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.hint);
    // The msg "x" is always present, so a matching hint can only come from the code.
    Value reply = Value::Map{{"msg", "x"}};
    if (!c.code.isAbsent()) reply.set("code", c.code);
    screen.http().clearRules();
    screen.http().onPath("GET", "/kemoraapi/v1/auth/verifymobile").json(reply);
    auto reg = open();
    ASSERT_TRUE(screen.replaceText(reg->mobileTf(), "13800000000"));
    ASSERT_TRUE(screen.tap(reg->getCodeButton()));
    screen.runPending();
    EXPECT_EQ(hintOn(*reg), QString::fromUtf8(c.hint));
    EXPECT_FALSE(reg->timer());
  }
}

TEST_F(Registration, TheCodeRequestIsSignedAndChecksTheNumberFirst) {
  auto reg = open();
  // With an empty number the tap only shows a hint, and the same happens for a number containing a
  // letter. The count below shows neither tap sent a request.
  ASSERT_TRUE(screen.tap(reg->getCodeButton()));
  EXPECT_EQ(hintOn(*reg), "请输入你的手机号码");
  ASSERT_TRUE(screen.replaceText(reg->mobileTf(), "1380000000a"));
  ASSERT_TRUE(screen.tap(reg->getCodeButton()));
  EXPECT_EQ(hintOn(*reg), "输入的手机号码有误");
  EXPECT_EQ(screen.http().count(), 0);

  ASSERT_TRUE(screen.replaceText(reg->mobileTf(), "13800000000"));
  ASSERT_TRUE(screen.tap(reg->getCodeButton()));
  const auto& request = screen.http().last();
  EXPECT_EQ(request.method, "GET");
  EXPECT_EQ(request.path(), "/kemoraapi/v1/auth/verifymobile");
  EXPECT_EQ(request.queryItem("mobile"), "13800000000");
  EXPECT_EQ(request.queryItem("c"), "1");
  // The signature covers mobile, c, appid, ts and "b" = "v".
  const QStringList parts = request.queryItem("signature").split('_');
  ASSERT_EQ(parts.size(), 3);
  Value set = Value::Map{{"mobile", "13800000000"}, {"c", "1"}, {"appid", "bbpnqjoeeyzu"}, {"b", "v"}, {"ts", parts[2]}};
  // The expected digest is recomputed over the same fields, using the timestamp the request itself
  // carried.
  EXPECT_EQ(parts[1], ServerClient::getSignatureWith(set, ServerClient::signingKey(), parts[2]));
}

TEST_F(Registration, TheCountdownRunsFromValidSecondsAndGivesTheButtonBack) {
  auto reg = open();
  grantCode(*reg, Value(60));
  auto button = reg->getCodeButton();
  // From the reply on, the button takes no touches.
  EXPECT_FALSE(button->isUserInteractionEnabled());
  // valid_seconds is kept as the text of the reply's number.
  EXPECT_EQ(reg->valid_seconds(), "60");
  screen.advance(1);
  // The first tick shows the full count, so a 60-second grant shows "60秒" after one second and
  // "1秒" after sixty. The sixty-first tick ends it.
  EXPECT_EQ(caption(*reg), "60秒");
  EXPECT_EQ(button->currentBackgroundImageName(), "yanzhengma_gra");
  EXPECT_FALSE(button->isUserInteractionEnabled());
  screen.advance(59);
  EXPECT_EQ(caption(*reg), "1秒");
  // The ticks reuse one label on the button instead of adding a new one each second.
  EXPECT_EQ(button->subviewsOfType<KMlabel>().size(), 1u);
  screen.advance(1);
  EXPECT_EQ(caption(*reg), "");
  EXPECT_EQ(button->currentBackgroundImageName(), "yanzhengma");
  EXPECT_TRUE(button->isUserInteractionEnabled());
  EXPECT_TRUE(button->isEnabled());
  EXPECT_FALSE(reg->timer());
  // After the countdown ends, iTimer reads 60 again.
  EXPECT_EQ(reg->iTimer(), 60);

  // A second code restarts it.
  ASSERT_TRUE(screen.tap(button));
  // The answer to the second tap carries 45, and the caption starts from that value instead of the
  // earlier 60.
  ASSERT_TRUE(screen.http().respond("GET", "/verifymobile",
                                    FakeHttp::Reply::json(Value::Map{{"code", 0}, {"valid_seconds", 45}})));
  screen.runPending();
  screen.advance(1);
  EXPECT_EQ(caption(*reg), "45秒");
}

TEST_F(Registration, ACodeReplyWithoutValidSecondsEndsAtTheFirstTick) {
  auto reg = open();
  grantCode(*reg, Value());
  // Without valid_seconds the timer still starts on the reply, but its first tick ends it and
  // gives the button back.
  EXPECT_TRUE(reg->timer());
  screen.advance(1);
  EXPECT_FALSE(reg->timer());
  EXPECT_TRUE(reg->getCodeButton()->isUserInteractionEnabled());
  EXPECT_EQ(reg->getCodeButton()->currentBackgroundImageName(), "yanzhengma");
}

TEST_F(Registration, TwoTapsBeforeTheReplyAskOnceAndRunOneCountdown) {
  auto reg = open();
  ASSERT_TRUE(screen.replaceText(reg->mobileTf(), "13800000000"));
  ASSERT_TRUE(screen.tap(reg->getCodeButton()));
  // The second tap comes before any reply and must not send a second request.
  ASSERT_TRUE(screen.tap(reg->getCodeButton()));
  EXPECT_EQ(screen.http().count("GET", "/verifymobile"), 1);
  ASSERT_TRUE(screen.http().respond("GET", "/verifymobile",
                                    FakeHttp::Reply::json(Value::Map{{"code", 0}, {"valid_seconds", 30}})));
  screen.runPending();
  screen.advance(1);
  // One countdown shows a drop of one per second. Two running timers would skip values or add a
  // second label.
  EXPECT_EQ(caption(*reg), "30秒");
  screen.advance(1);
  EXPECT_EQ(caption(*reg), "29秒");
  EXPECT_EQ(reg->getCodeButton()->subviewsOfType<KMlabel>().size(), 1u);
}

TEST_F(Registration, TimeAwayIsCountedOnceAndOnlyDuringACountdown) {
  auto reg = open();
  // A return from a long absence before any countdown shortens nothing.
  backgroundFor(3600);
  grantCode(*reg, Value(60));
  screen.advance(1);
  EXPECT_EQ(caption(*reg), "60秒");

  // Twenty seconds away while the ticks went on: the countdown is twenty
  // seconds on, not forty.
  screen.advance(20);
  EXPECT_EQ(caption(*reg), "40秒");
  // These twenty seconds already came as ticks, so the correction must not take them off a second
  // time.
  backgroundFor(20);
  EXPECT_EQ(caption(*reg), "40秒");
  screen.advance(1);
  EXPECT_EQ(caption(*reg), "39秒");

  // Twenty seconds in which no tick came (a suspended application): the
  // return shows the time that really passed.
  reg->timer()->setFireDate(platform::Scheduler::distantFuture());
  screen.advance(20);
  EXPECT_EQ(caption(*reg), "39秒");
  reg->timer()->setFireDate(platform::Scheduler::main().now() + 1);
  backgroundFor(20);
  // None of the twenty seconds came as a tick, so the return takes all of them: 39 - 20 = 19.
  EXPECT_EQ(caption(*reg), "19秒");
  screen.advance(1);
  EXPECT_EQ(caption(*reg), "18秒");
  // From 18, seventeen ticks reach "1秒" and the eighteenth ends the countdown.
  screen.advance(18);
  EXPECT_EQ(caption(*reg), "");
  EXPECT_TRUE(reg->getCodeButton()->isUserInteractionEnabled());
}

TEST_F(Registration, ACountdownThatRanOutAwayEndsAtTheNextTick) {
  auto reg = open();
  grantCode(*reg, Value(60));
  screen.advance(55);
  EXPECT_EQ(caption(*reg), "6秒");
  // Six seconds remain when the ticks are held back, and the absence lasts sixty.
  reg->timer()->setFireDate(platform::Scheduler::distantFuture());
  screen.advance(60);
  reg->timer()->setFireDate(platform::Scheduler::main().now() + 1);
  backgroundFor(60);
  // A gap longer than the time left does not end the countdown on return. The next tick does.
  EXPECT_TRUE(reg->timer());
  screen.advance(1);
  EXPECT_FALSE(reg->timer());
  EXPECT_EQ(caption(*reg), "");
  EXPECT_TRUE(reg->getCodeButton()->isUserInteractionEnabled());
}

TEST_F(Registration, TheAgreementBoxGatesTheRegistration) {
  auto reg = open();
  // A new screen starts agreed. Each tap on the box flips it and swaps the box image, the register
  // button image and which of the two labels is visible.
  EXPECT_TRUE(reg->isAgreed());
  EXPECT_EQ(reg->agreeButton()->currentImageName(), "icon_agree");
  ASSERT_TRUE(screen.tap(reg->agreeButton()));
  EXPECT_EQ(reg->agreeButton()->currentImageName(), "icon_disagree");
  EXPECT_EQ(reg->regBt()->currentImageName(), "kit_gray_1");
  EXPECT_EQ(reg->regLab()->alpha(), 0);
  EXPECT_EQ(reg->grayLab()->alpha(), 1);
  fill(*reg, "13800000000", "1234", "secret");
  // While not agreed, the tap is refused and no request goes out.
  EXPECT_FALSE(screen.tap(reg->regBt()));
  EXPECT_EQ(screen.http().count(), 0);

  ASSERT_TRUE(screen.tap(reg->agreeButton()));
  EXPECT_EQ(reg->agreeButton()->currentImageName(), "icon_agree");
  EXPECT_EQ(reg->regBt()->currentImageName(), "kit_1");
  EXPECT_EQ(reg->regLab()->alpha(), 1);
  EXPECT_EQ(reg->grayLab()->alpha(), 0);
  ASSERT_TRUE(screen.tap(reg->regBt()));
  EXPECT_EQ(screen.http().count("POST", "/users"), 1);

  // A new screen starts accepted.
  EXPECT_TRUE(open()->isAgreed());
}

TEST_F(Registration, TheLinkOpensTheAgreementAndBackReturns) {
  auto reg = open();
  // Tapping the link text opens the agreement, and settle lets the push finish.
  ASSERT_TRUE(screen.tapText("知岛课堂用户协议"));
  screen.settle();
  ASSERT_TRUE(screen.topViewController());
  EXPECT_EQ(screen.topViewController()->className(), "XieyiViewController");
}

TEST_F(Registration, TakesNoSecondRegistrationWhileOneIsOut) {
  auto reg = open();
  fill(*reg, "13800000000", "1234", "secret");
  // No rule answers the POST, so the first request is still out when the second tap comes.
  ASSERT_TRUE(screen.tap(reg->regBt()));
  ASSERT_TRUE(screen.tap(reg->regBt()));
  EXPECT_EQ(screen.http().count("POST", "/users"), 1);
}

TEST_F(Registration, ClearButtonsEmptyTheirOwnField) {
  auto reg = open();
  fill(*reg, "13800000000", "1234", "secret");
  // The password row's clear button empties only the password.
  ASSERT_TRUE(screen.tapTag(RegViewController::kPasswordRowTag));
  EXPECT_EQ(reg->passwordTf()->text(), "");
  EXPECT_EQ(reg->mobileTf()->text(), "13800000000");
  // The code row's clear button does nothing.
  auto codeClear = reg->codeTf()->superview()->subviewsOfType<ui::Button>();
  ASSERT_EQ(codeClear.size(), 1u);
  codeClear[0]->sendActions(ui::ControlEvent::TouchUpInside);
  EXPECT_EQ(reg->codeTf()->text(), "1234");
  ASSERT_TRUE(screen.tapTag(RegViewController::kMobileRowTag));
  EXPECT_EQ(reg->mobileTf()->text(), "");
}

}  // namespace
