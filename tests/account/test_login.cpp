// The welcome pager and the login screen: the signed login request, the
// reply written into the session record, refused logins, and the return
// callbacks that close the pager's stack.
#include "AccountTestSupport.h"
#include "account/ForgetPsdViewController.h"
#include "account/LoginViewController.h"
#include "account/RegViewController.h"
#include "account/SignInReply.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/ScrollView.h"

using namespace account_test;

namespace {

// Fixture for the login and pager tests; the inherited screen member drives taps, typing,
// simulated time and the fake HTTP layer that each test reads back.
class Login : public AccountScreens {
 protected:
  // The pager presented as the study tab does, with the login screen pushed.
  std::shared_ptr<LoginViewController> openLogin(PagerHost& host) {
    host.present(screen);
    // The tap has to land on the pager's login button, and runPending is called before topAs so
    // the push the tap queued has run by the time the top controller is read.
    EXPECT_TRUE(screen.tapTag(ZheZhaoViewController::kLoginTag));
    screen.runPending();
    // Callers check the result with ASSERT_TRUE before using it, because it may be empty when the
    // top controller is not a LoginViewController.
    return screen.topAs<LoginViewController>();
  }
  void fill(LoginViewController& login, const QString& name, const QString& password) {
    // An empty name or password leaves that field untouched instead of typing nothing, so empty
    // cases test a field that was never edited; an ASSERT failing here returns only from this
    // helper, not from the calling test.
    if (!name.isEmpty()) ASSERT_TRUE(screen.replaceText(login.mobileTf(), name));
    if (!password.isEmpty()) ASSERT_TRUE(screen.replaceText(login.passwordTf(), password));
  }
};

TEST_F(Login, SendsTheSignedRequestWithTheDeviceRecordAndATwentySecondTimeOut) {
  PagerHost host;
  auto login = openLogin(host);
  ASSERT_TRUE(login);
  // The spaces around the number and the space and mark in the password show that neither field is
  // trimmed or altered before it is sent.
  fill(*login, " 13800000000 ", "p w!");
  ASSERT_TRUE(screen.tap(login->loginBt()));

  const auto& request = screen.http().last();
  // On failure the fake HTTP layer's own description is printed, which shows what it recorded
  // instead of the missing request.
  ASSERT_TRUE(request.isValid()) << screen.http().describe().toStdString();
  EXPECT_EQ(request.method, "POST");
  // api turns the short path into the full URL the request carries; the later tests route the same
  // request through the path /kemoraapi/v1/auth.
  EXPECT_EQ(request.url, api("/auth"));
  EXPECT_EQ(request.timeout, 20.0);
  EXPECT_EQ(request.header("Content-Type"), "application/json");
  const Value& body = request.jsonBody;
  // The user name as typed, spaces included; the password hashed as typed.
  EXPECT_EQ(body["username"].text(), " 13800000000 ");
  EXPECT_EQ(body["password"].text(), md5("p w!"));
  // The values of a and appid are fixed and compared as given; ts only has to be non-empty, and
  // signedCorrectly checks the signature over the whole body, ts included.
  EXPECT_EQ(body["a"].text(), "l");
  EXPECT_EQ(body["appid"].text(), "bbpnqjoeeyzu");
  EXPECT_FALSE(body["ts"].text().isEmpty());
  EXPECT_TRUE(signedCorrectly(body));
  // Only the presence of each device key is checked, not its value, so a renamed key fails with
  // that key printed.
  for (const char* key : {"deviceid", "devicename", "osname", "osversion", "devicetype", "manufactuser", "screensize"})
    EXPECT_TRUE(body["device"].contains(key)) << key;
  // Both fields gave up the keyboard.
  EXPECT_FALSE(login->mobileTf()->isFirstResponder());
  EXPECT_FALSE(login->passwordTf()->isFirstResponder());
}

// The name is checked first: an empty name gives the same hint whether or not a password was
// typed, and the password hint appears only once the name is filled.
TEST_F(Login, ChecksTheFieldsBeforeSending) {
  const struct {
    const char* name;
    const char* password;
    const char* hint;
  } cases[] = {{"", "", "请输入的手机号码或邮箱"}, {"", "secret", "请输入的手机号码或邮箱"}, {"13800000000", "", "密码不能为空"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.hint);
    // Each case gets a fresh login screen, so a hint left by the previous case cannot be read by
    // mistake.
    auto login = std::make_shared<LoginViewController>();
    screen.showInNavigation(login);
    fill(*login, c.name, c.password);
    ASSERT_TRUE(screen.tap(login->loginBt()));
    EXPECT_EQ(hintOn(*login), QString::fromUtf8(c.hint));
  }
  // One count after the loop covers all three cases, because no case may send anything.
  EXPECT_EQ(screen.http().count(), 0);
}

TEST_F(Login, FillsItsUserFieldWithTheLastMobileAndClearsEachFieldByItsOwnButton) {
  // oldMobile is the store key the login screen prefills its user field from, so it is written
  // before the screen is created and shown.
  store().setObject("13912345678", "oldMobile");
  auto login = std::make_shared<LoginViewController>();
  screen.showInNavigation(login);
  EXPECT_EQ(login->mobileTf()->text(), "13912345678");
  ASSERT_TRUE(screen.replaceText(login->passwordTf(), "secret"));
  EXPECT_TRUE(login->passwordTf()->isSecureTextEntry());

  // The password row holds exactly one button, its clear button, and it carries the row's tag.
  auto passwordClear = login->passwordTf()->superview()->subviewsOfType<ui::Button>();
  ASSERT_EQ(passwordClear.size(), 1u);
  EXPECT_EQ(passwordClear[0]->tag(), LoginViewController::kPasswordRowTag);
  // Clearing the password must leave the user field as it was; the user row's own button, reached
  // by tag below, clears only the user field.
  ASSERT_TRUE(screen.tap(passwordClear[0]));
  EXPECT_EQ(login->passwordTf()->text(), "");
  EXPECT_EQ(login->mobileTf()->text(), "13912345678");

  ASSERT_TRUE(screen.tapTag(LoginViewController::kUserRowTag));
  EXPECT_EQ(login->mobileTf()->text(), "");
}

TEST_F(Login, SignsInFillsTheSessionAndClosesTheWholeStackOnce) {
  // The auth reply comes from signInReply and the grade list carries a single grade, so both
  // follow-up effects of a sign-in can be checked after half a second of simulated time.
  screen.http().onPath("POST", "/kemoraapi/v1/auth").json(signInReply());
  screen.http().onPath("GET", "/kemoraapi/v1/grades").json(
      Value::Map{{"grades", Value::List{Value::Map{{"id", 7}, {"name", "初一"}}}}});
  PagerHost host;
  auto login = openLogin(host);
  ASSERT_TRUE(login);
  fill(*login, "13800000000", "secret");
  ASSERT_TRUE(screen.tap(login->loginBt()));
  screen.advance(0.5);

  // Each of these session fields is filled from the sign-in reply; the grade is stored as text.
  EXPECT_EQ(user().token().text(), "tok-1");
  EXPECT_EQ(user().uid().text(), "10001");
  EXPECT_EQ(user().realname().text(), "小明");
  EXPECT_EQ(user().usertype().text(), "VIP");
  EXPECT_EQ(user().grade().text(), "7");
  EXPECT_EQ(user().accid().text(), "kmim10001");
  EXPECT_EQ(user().acctoken().text(), "im-secret");
  // The store's show key is set to "1" by a sign-in; the refusal test checks that it is never
  // written.
  EXPECT_EQ(store().string("show"), "1");
  // Written to the store, not only held in memory.
  EXPECT_EQ(store().string("token"), "tok-1");
  EXPECT_EQ(store().string("acctoken"), "im-secret");
  // The instant-messaging client signs in with that account.
  EXPECT_EQ(services::IMClient::shared().currentAccount(), "kmim10001");
  // The grade list is fetched with the new token.
  const auto* grades = screen.http().find("GET", "/kemoraapi/v1/grades");
  ASSERT_TRUE(grades);
  // The grade list request already carries the token just received, as "Token " followed by the
  // token, so the token has to be stored before that request is sent.
  EXPECT_EQ(grades->header("Authorization"), "Token tok-1");
  EXPECT_EQ(user().grades().at(0)["name"].text(), "初一");

  // Every presented controller is dismissed and the host's first-row callback runs once; three
  // more seconds with the count still at one rule out a delayed second call.
  EXPECT_TRUE(screen.presentedControllers().empty());
  EXPECT_EQ(host.openFirstRow, 1);
  screen.advance(3);
  EXPECT_EQ(host.openFirstRow, 1);
}

TEST_F(Login, AReplyWithoutInstantMessagingStillClosesTheStackAndLeavesNoOldAccount) {
  // Stale instant-messaging values are written first, so the checks below show that a reply
  // without them clears them instead of keeping them.
  user().setAccid("kmim999");
  user().setAcctoken("stale");
  // The false argument gives a reply with no instant-messaging account, and the stack must still
  // close as it does on a full sign-in.
  screen.http().onPath("POST", "/kemoraapi/v1/auth").json(signInReply("tok-2", false));
  PagerHost host;
  auto login = openLogin(host);
  fill(*login, "13800000000", "secret");
  ASSERT_TRUE(screen.tap(login->loginBt()));
  screen.advance(0.5);
  EXPECT_EQ(user().token().text(), "tok-2");
  EXPECT_TRUE(user().accid().text().isEmpty());
  EXPECT_TRUE(user().acctoken().text().isEmpty());
  EXPECT_TRUE(screen.presentedControllers().empty());
  EXPECT_EQ(host.openFirstRow, 1);
}

// Cases fall into four groups: a refusal shows the server's message as given; a reply that fails
// the sign-in rules gets the general failure text, even when it carries a success message; an
// error status without a usable message, or an HTML page, shows nothing; and a transport failure
// gets the network text.
TEST_F(Login, ARefusedLoginShowsWhyAndTouchesNothing) {
  const struct {
    const char* name;
    FakeHttp::Reply reply;
    QString hint;  // null: nothing shows
  } cases[] = {
      {"refused with a code and a message", FakeHttp::Reply::json(Value::Map{{"code", 1}, {"msg", "用户名或密码错误"}}),
       "用户名或密码错误"},
      {"a token beside a non-zero code", FakeHttp::Reply::json(Value::Map{{"code", 5}, {"token", "t"}, {"msg", "账号已冻结"}}),
       "账号已冻结"},
      {"success without token or message", FakeHttp::Reply::json(Value::Map{{"user", Value::Map{{"uid", 3}}}}),
       "登录失败，请稍后重试"},
      {"a body that is not JSON", FakeHttp::Reply::json(Value::List{}), "登录失败，请稍后重试"},
      {"an empty token", FakeHttp::Reply::json(Value::Map{{"code", 0}, {"token", ""}}), "登录失败，请稍后重试"},
      // A reply that says it succeeded but signs nobody in does not announce a success.
      {"a number for a token",
       FakeHttp::Reply::json(Value::Map{{"code", 0}, {"msg", "登录成功"}, {"token", 7}, {"user", Value::Map{{"uid", 3}}}}),
       "登录失败，请稍后重试"},
      {"a list for the user",
       FakeHttp::Reply::json(Value::Map{{"msg", "登录成功"}, {"token", "t"}, {"user", Value::List{}}}),
       "登录失败，请稍后重试"},
      {"a false code", FakeHttp::Reply::json(Value::Map{{"code", false}, {"msg", "登录成功"}, {"token", "t"}}),
       "登录失败，请稍后重试"},
      {"a text code", FakeHttp::Reply::json(Value::Map{{"code", "7"}, {"msg", "账号已冻结"}}), "账号已冻结"},
      {"a message of a million characters",
       FakeHttp::Reply::json(Value::Map{{"code", 1}, {"msg", QStringLiteral("用户名或密码错误。").repeated(100000)}}),
       QStringLiteral("用户名或密码错误。").repeated(100000)},
      {"HTTP 400 with a message", FakeHttp::Reply::withStatus(400, Value::Map{{"code", 1}, {"msg", "用户名或密码错误"}}),
       "用户名或密码错误"},
      {"HTTP 400 without a body", FakeHttp::Reply::withStatus(400), QString()},
      {"an HTML error page", FakeHttp::Reply::text("<html>oops</html>", "text/html", 500), QString()},
      {"no reply at all", FakeHttp::Reply::unreachable(), "网络连接失败，请检查网络后重试"},
      {"a time-out", FakeHttp::Reply::timedOut(), "网络连接失败，请检查网络后重试"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Rules are cleared so each case's auth reply replaces the last one instead of being added
    // after it.
    screen.http().clearRules();
    screen.http().onPath("POST", "/kemoraapi/v1/auth").reply(c.reply);
    auto login = std::make_shared<LoginViewController>();
    screen.showInNavigation(login);
    fill(*login, "13800000000", "secret");
    ASSERT_TRUE(screen.tap(login->loginBt()));
    screen.advance(0.5);
    EXPECT_EQ(hintOn(*login), c.hint);
    // Only the repeated message is over a thousand characters long, so only that case records a
    // snapshot of how the long hint lays out.
    if (c.hint.size() > 1000) screen.snapshot("login-long-refusal");
    // After any refusal there is still no token or uid, no show key, the login screen stays on top
    // with the typed name, and it is not logging in, so a new tap can send again.
    EXPECT_TRUE(user().token().isNothing());
    EXPECT_TRUE(user().uid().isNothing());
    EXPECT_FALSE(store().contains("show"));
    EXPECT_EQ(screen.topViewController(), login);
    EXPECT_EQ(login->mobileTf()->text(), "13800000000");
    EXPECT_FALSE(login->isLoggingIn());
  }
}

// While the first request is pending a second tap sends nothing; once the 400 reply has been
// delivered with respond and run, the screen takes taps again and a second request goes out.
TEST_F(Login, TakesNoSecondTapWhileTheRequestIsOut) {
  auto login = std::make_shared<LoginViewController>();
  screen.showInNavigation(login);
  fill(*login, "13800000000", "secret");
  ASSERT_TRUE(screen.tap(login->loginBt()));
  ASSERT_TRUE(screen.tap(login->loginBt()));
  EXPECT_EQ(screen.http().count("POST", "/auth"), 1);
  ASSERT_TRUE(screen.http().respond("POST", "/auth", FakeHttp::Reply::withStatus(400, Value::Map{{"msg", "错"}})));
  screen.runPending();
  ASSERT_TRUE(screen.tap(login->loginBt()));
  EXPECT_EQ(screen.http().count("POST", "/auth"), 2);
}

// A 403 on the grade list after a successful sign-in runs the re-login path, seen here through the
// store's ABC entry and the token being cleared.
TEST_F(Login, AForbiddenGradeListRunsTheReLogin) {
  screen.http().onPath("POST", "/kemoraapi/v1/auth").json(signInReply());
  screen.http().onPath("GET", "/kemoraapi/v1/grades").status(403, Value::Map{{"detail", "denied"}});
  PagerHost host;
  auto login = openLogin(host);
  fill(*login, "13800000000", "secret");
  ASSERT_TRUE(screen.tap(login->loginBt()));
  screen.advance(0.5);
  EXPECT_EQ(store().string("ABC"), "ABC");
  EXPECT_TRUE(user().token().isNothing());
}

// The point (20, 620) is treated as background; a tap there must take first responder from
// whichever field had it.
TEST_F(Login, ATapOnTheBackgroundTakesTheKeyboardFromBothFields) {
  auto login = std::make_shared<LoginViewController>();
  screen.showInNavigation(login);
  for (const auto& field : {login->mobileTf(), login->passwordTf()}) {
    ASSERT_TRUE(screen.tap(field));
    EXPECT_TRUE(field->isFirstResponder());
    ASSERT_TRUE(screen.tapAt(QPointF(20, 620)));
    EXPECT_FALSE(field->isFirstResponder());
  }
}

// change remembers the last button it disabled: a second call with the same button leaves it
// disabled, and a call with another button enables the remembered one and disables the new one.
TEST_F(Login, ChangeDisablesTheGivenButtonAndGivesTheLastOneBack) {
  auto login = std::make_shared<LoginViewController>();
  screen.showInNavigation(login);
  auto a = KmButton::create();
  auto b = KmButton::create();
  login->change(a);
  EXPECT_FALSE(a->isEnabled());
  login->change(a);
  EXPECT_FALSE(a->isEnabled());
  login->change(b);
  EXPECT_TRUE(a->isEnabled());
  EXPECT_FALSE(b->isEnabled());
}

// ---- The pager ----

TEST_F(Login, PagerLaysOutThreePagesAndFollowsTheScrolling) {
  // Presents the pager alone, without pushing the login screen.
  PagerHost host;
  host.present(screen);
  auto pager = host.pager;
  const QSizeF size = pager->view()->size();
  // The content is three page widths wide and zero high, so the scroll view pages only
  // horizontally; on a 375-point-wide view that is 1125 by 0.
  EXPECT_EQ(pager->scrollview()->contentSize(), QSizeF(3 * size.width(), 0));
  EXPECT_TRUE(pager->scrollview()->isPagingEnabled());
  EXPECT_EQ(pager->pageControl()->numberOfPages(), 3);
  // The page control sits centred 100 points above the bottom and takes no touches, so it only
  // follows the scrolling.
  EXPECT_EQ(pager->pageControl()->center(), QPointF(size.width() / 2, size.height() - 100));
  EXPECT_FALSE(pager->pageControl()->isUserInteractionEnabled());
  // Names are collected in subview order, so each page gives two entries: its background picture,
  // then its tip, which is empty until that page's tip has been loaded.
  const auto tips = [&] {
    QStringList names;
    for (const auto& image : pager->scrollview()->subviewsOfType<ui::ImageView>()) names << image->imageName();
    return names;
  };
  // The first page's picture at once; each other page's as the pages move towards it.
  EXPECT_EQ(tips(), QStringList({"gb_tips.jpg", "tips1", "gb_tips.jpg", "", "gb_tips.jpg", ""}));
  // A fifth of a width towards page two is enough to load the second tip, while the third stays
  // empty.
  pager->scrollview()->setContentOffset(QPointF(size.width() * 0.2, 0));
  EXPECT_EQ(tips(), QStringList({"gb_tips.jpg", "tips1", "gb_tips.jpg", "tips2", "gb_tips.jpg", ""}));
  pager->scrollview()->setContentOffset(QPointF(0, 0));

  auto loginButton = std::dynamic_pointer_cast<ui::Button>(pager->view()->viewWithTag(ZheZhaoViewController::kLoginTag));
  auto regButton = std::dynamic_pointer_cast<ui::Button>(pager->view()->viewWithTag(ZheZhaoViewController::kRegisterTag));
  ASSERT_TRUE(loginButton && regButton);
  // Two buttons 130 wide share the width with three equal gaps; on a 375-point view the gap is
  // (375 - 260) / 3 = 38.33, so login starts at 38.33 and register at 2 × 38.33 + 130 = 206.67,
  // both 80 above the bottom and 50 high.
  const qreal gap = (size.width() - 260) / 3;
  EXPECT_EQ(loginButton->frame(), QRectF(gap, size.height() - 80, 130, 50));
  EXPECT_EQ(regButton->frame(), QRectF(2 * gap + 130, size.height() - 80, 130, 50));
  EXPECT_EQ(loginButton->currentBackgroundImageName(), "dengluliang_");

  // An offset of 1.6 widths gives page 1, not 2, so the current page is the whole number of widths
  // scrolled, not the nearest page.
  pager->scrollview()->setContentOffset(QPointF(size.width() * 1.6, 0));
  EXPECT_EQ(pager->pageControl()->currentPage(), 1);
  pager->scrollview()->setContentOffset(QPointF(size.width() * 2, 0));
  EXPECT_EQ(pager->pageControl()->currentPage(), 2);
  EXPECT_EQ(tips(), QStringList({"gb_tips.jpg", "tips1", "gb_tips.jpg", "tips2", "gb_tips.jpg", "tips3"}));
  // Every collected name, backgrounds included, must exist as an image, so a missing picture fails
  // with its name.
  for (const QString& name : tips()) EXPECT_TRUE(ui::Image::exists(name)) << name.toStdString();
}

TEST_F(Login, PagerButtonsDarkenWhilePressed) {
  PagerHost host;
  host.present(screen);
  auto loginButton = std::dynamic_pointer_cast<ui::Button>(host.pager->view()->viewWithTag(ZheZhaoViewController::kLoginTag));
  // Holding the press shows the darker background; release and runPending then complete the tap,
  // which pushes the login screen.
  ASSERT_TRUE(screen.press(loginButton));
  EXPECT_EQ(loginButton->currentBackgroundImageName(), "denglu_");
  screen.release();
  screen.runPending();
  auto reg = screen.topAs<LoginViewController>();
  EXPECT_TRUE(reg);
}

TEST_F(Login, BackFromTheLoginScreenShowsThePagerAgain) {
  PagerHost host;
  auto login = openLogin(host);
  ASSERT_TRUE(login);
  // While the login screen covers the pager, each of the pager's subviews is fully transparent;
  // going back restores full opacity.
  for (const auto& v : host.pager->view()->subviews()) EXPECT_EQ(v->alpha(), 0);
  ASSERT_TRUE(screen.tap(login->leftButton()));
  screen.runPending();
  EXPECT_EQ(screen.topViewController(), host.pager);
  for (const auto& v : host.pager->view()->subviews()) EXPECT_EQ(v->alpha(), 1);
  // Going back is not a sign-in: the first-row callback does not run and the pager is still the
  // one presented controller.
  EXPECT_EQ(host.openFirstRow, 0);
  EXPECT_EQ(screen.presentedControllers().size(), 1u);
  // The pager reported a null token when the login screen covered it.
  ASSERT_FALSE(host.tokens.isEmpty());
  // Only the first token the host recorded is checked.
  EXPECT_TRUE(host.tokens.front().isEmpty());
}

TEST_F(Login, TheRegistrationButtonOpensTheRegistrationScreen) {
  PagerHost host;
  host.present(screen);
  // The register button is found by its tag and must push the registration screen after pending
  // work runs.
  ASSERT_TRUE(screen.tapTag(ZheZhaoViewController::kRegisterTag));
  screen.runPending();
  EXPECT_TRUE(screen.topAs<RegViewController>());
}

TEST_F(Login, TheSignedInElsewhereNoticeShowsOnce) {
  PagerHost host;
  // The second argument to present is the notice; it shows as a hint and alertString is null
  // straight afterwards, so returning from the login screen cannot show it again.
  host.present(screen, "你的账号正在其他设备上使用，请重新登录。");
  EXPECT_EQ(hintOn(*host.pager), "你的账号正在其他设备上使用，请重新登录。");
  EXPECT_TRUE(host.pager->alertString().isNull());
  // The hint is gone after three seconds.
  screen.advance(3);
  EXPECT_TRUE(hintOn(*host.pager).isNull());

  ASSERT_TRUE(screen.tapTag(ZheZhaoViewController::kLoginTag));
  screen.runPending();
  auto login = screen.topAs<LoginViewController>();
  ASSERT_TRUE(login);
  ASSERT_TRUE(screen.tap(login->leftButton()));
  screen.runPending();
  EXPECT_TRUE(hintOn(*host.pager).isNull());
}

TEST_F(Login, ForgetPasswordOpensTheRecovery) {
  PagerHost host;
  auto login = openLogin(host);
  // The forgotten-password entry is a label, not a button, and a tap on it pushes the recovery
  // screen.
  ASSERT_TRUE(screen.tap(login->forgetPsdLab()));
  screen.settle();
  EXPECT_TRUE(screen.topAs<ForgetPsdViewController>());
  // Covering the login screen is no sign-in.
  EXPECT_EQ(screen.presentedControllers().size(), 1u);
}

// ---- The reply written into the session record ----

TEST(SignInReplyMapping, UserTypesBecomeTheirNames) {
  // 0, 1, "2" and 3 each map to their own name, so usertype is read from text as well as numbers;
  // 4, "x", an absent key and null all expect the same text as 1, which is also the value stored
  // before each case, so these pass whether such values map to that text or leave the field alone.
  const struct {
    Value usertype;
    const char* stored;
  } cases[] = {{Value(0), "普通用户"}, {Value(1), "会员"},     {Value("2"), "VIP"}, {Value(3), "内部员工"},
               {Value(4), "会员"},     {Value("x"), "会员"},   {Value(), "会员"},   {Value::null(), "会员"}};
  // Defaults go to a temporary directory that is removed afterwards, so no test writes the real
  // store.
  QTemporaryDir dir;
  platform::UserDefaults::standard().open(dir.filePath("defaults.json"));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.usertype.toJson().toStdString());
    // The shared record is reset before each case so no earlier case's usertype can carry over.
    UserInfo::resetSharedForTesting();
    user().setUsertype("会员");
    Value u = Value::Map{};
    // Value() stands for a missing key and Value::null() for a JSON null; they are kept apart so
    // both paths are tested.
    if (!c.usertype.isAbsent()) u.set("usertype", c.usertype.isNull() ? Value::null() : c.usertype);
    // realname is read from the top level of the reply and the other fields from its user map.
    SignInReply::applyUserFields(Value::Map{{"user", u}, {"realname", "a"}});
    EXPECT_EQ(user().usertype().text(), QString::fromUtf8(c.stored));
  }
  UserInfo::resetSharedForTesting();
}

// Rules checked: a missing key clears the field, a null keeps it, numbers are stored as text, an
// empty realname is replaced by a fixed text, and uid changes only when the reply has one.
TEST(SignInReplyMapping, MissingKeysClearNullsKeepAndNumbersBecomeTexts) {
  QTemporaryDir dir;
  platform::UserDefaults::standard().open(dir.filePath("defaults.json"));
  UserInfo::resetSharedForTesting();
  user().setCity("旧城");
  user().setSchool("旧校");
  user().setUid("77");
  user().setRealname("旧名");
  SignInReply::applyUserFields(Value::Map{
      {"realname", ""},
      {"user", Value::Map{{"gender", 0}, {"level", 12}, {"school", Value::null()}, {"avatar", "p.png"}}}});
  EXPECT_EQ(user().realname().text(), "没有名字");
  // A gender of 0 becomes the text "0", so zero is not treated as missing.
  EXPECT_TRUE(user().gender().isText());
  EXPECT_EQ(user().gender().text(), "0");
  EXPECT_EQ(user().level().text(), "12");
  EXPECT_EQ(user().avatar().text(), "p.png");
  EXPECT_TRUE(user().city().isNothing());      // missing: cleared
  EXPECT_EQ(user().school().text(), "旧校");   // null: kept
  EXPECT_EQ(user().uid().text(), "77");        // uid only when present

  user().setRealname("小红");
  // A second reply checks that a null realname keeps the name set just before, and that a uid
  // present as the number 9 is stored as "9".
  SignInReply::applyUserFields(Value::Map{{"realname", Value::null()}, {"user", Value::Map{{"uid", 9}}}});
  EXPECT_EQ(user().realname().text(), "小红");  // a null realname keeps the field
  EXPECT_EQ(user().uid().text(), "9");
  UserInfo::resetSharedForTesting();
}

// A sign-in needs all three: a code that is missing, 0 or "0"; a token that is non-empty text; and
// a user that is a map. false, "", null and a list are all refused as codes, and a reply that is
// not a map is refused whatever it holds.
TEST(SignInReplyMapping, ASignInNeedsAZeroOrMissingCodeATextTokenAndAUserMap) {
  const Value user = Value::Map{{"uid", 3}};
  const struct {
    const char* name;
    Value reply;
    bool signIn;
  } cases[] = {
      {"no code", Value::Map{{"token", "t"}, {"user", user}}, true},
      {"code 0", Value::Map{{"token", "t"}, {"user", user}, {"code", 0}}, true},
      {"code \"0\"", Value::Map{{"token", "t"}, {"user", user}, {"code", "0"}}, true},
      {"code 3", Value::Map{{"token", "t"}, {"user", user}, {"code", 3}}, false},
      {"code false", Value::Map{{"token", "t"}, {"user", user}, {"code", false}}, false},
      {"code \"\"", Value::Map{{"token", "t"}, {"user", user}, {"code", ""}}, false},
      {"code null", Value::Map{{"token", "t"}, {"user", user}, {"code", Value::null()}}, false},
      {"code []", Value::Map{{"token", "t"}, {"user", user}, {"code", Value::List{}}}, false},
      {"empty token", Value::Map{{"token", ""}, {"user", user}}, false},
      {"token 7", Value::Map{{"token", 7}, {"user", user}}, false},
      {"token true", Value::Map{{"token", true}, {"user", user}}, false},
      {"token false", Value::Map{{"token", false}, {"user", user}}, false},
      {"null token", Value::Map{{"token", Value::null()}, {"user", user}}, false},
      {"token map", Value::Map{{"token", Value::Map{}}, {"user", user}}, false},
      {"no user", Value::Map{{"token", "t"}}, false},
      {"user a list", Value::Map{{"token", "t"}, {"user", Value::List{user}}}, false},
      {"user a text", Value::Map{{"token", "t"}, {"user", "10001"}}, false},
      {"a list", Value::List{Value("t")}, false},
      {"nothing", Value(), false},
  };
  // The case name is printed with each failure, since the loop gives no other trace.
  for (const auto& c : cases) EXPECT_EQ(SignInReply::isSignIn(c.reply), c.signIn) << c.name;
}

}  // namespace
