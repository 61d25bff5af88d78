// Direct top-up: products and accounts, the confirmations, the top-up's
// answer rules, and the SMS check of a 406 answer with its countdown.
#include "MallTestSupport.h"
#include "mall/MallRequest.h"
#include "mall/QbiViewController.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "session/ServerClient.h"
#include "session/ToolUtils.h"
#include "shell/MakerInfo.h"

#include <QLineEdit>

namespace {

using namespace mall_test;

// Four products for the tests. The second gives "status", "tag" and "par_value" as strings and
// "prodid" as a number, so the page must read either form. The third has "status" 0, so it cannot
// be chosen. The fourth costs 9000, more than most balances used here. Product 0 costs 1000 and
// has par value 10.
Value products() {
  return Value::List{
      Value{{"name", "10元"}, {"points", 1000}, {"status", 1}, {"tag", 0}, {"prodid", "p10"}, {"par_value", 10}},
      Value{{"name", "20元"}, {"points", 2000}, {"status", "1"}, {"tag", "1"}, {"prodid", 20}, {"par_value", "20"}},
      Value{{"name", "50元"}, {"points", 5000}, {"status", 0}, {"tag", 0}, {"prodid", "p50"}, {"par_value", 50}},
      Value{{"name", "100元"}, {"points", 9000}, {"status", 1}, {"tag", 0}, {"prodid", "p100"}, {"par_value", 100}}};
}

// Fixture for one top-up page. Call `open` before `choose`, `message`, `confirm` or `answerTopUp`,
// because they all act on the page that `open` pushed.
class TopUp : public MallScreens {
 protected:
  // Each fixture gets a fresh page. Tests that reopen inside a loop replace it before calling
  // `open` again, so no state carries over from the last round.
  std::shared_ptr<QbiViewController> page = std::make_shared<QbiViewController>();
  std::shared_ptr<ui::NavigationController> nav;

  // Registers the GET rule for the kind's resource, then sets the page's type, title and balance.
  // A null balance means unknown. The page is pushed over a blank root controller, so leaving the
  // page later makes that root the top controller. `settle` lets the product request be answered
  // and laid out. Titles map as follows: type 1 gives 充Q币, type 2 gives 充流量, and any other type
  // gives 充话费.
  void open(int type, std::optional<QString> balance, const Value& answer) {
    const QString resource = QbiViewController::resourceFor(type);
    screen.http().onPath("GET", "/promos" + resource).json(answer);
    page->setType(type);
    page->setTitleS(type == 1 ? "充Q币" : type == 2 ? "充流量" : "充话费");
    page->setJinBiNum(balance);
    nav = screen.showInNavigation(std::make_shared<ui::ViewController>());
    nav->pushViewController(page, false);
    screen.settle();
  }
  // Asserts that the tap reached the product button at `index`.
  void choose(int index) { ASSERT_TRUE(screen.tap(page->productButton(index))); }
  // The message dialog's text, or null when none shows.
  QString message() {
    // A missing, detached or web-view-less alert returns a null QString. A later `contains` check
    // against non-empty text then fails instead of crashing.
    auto alert = page->alertView();
    if (!alert || !alert->superview() || !alert->webView()) return QString();
    return alert->webView()->html();
  }
  void confirm() { ASSERT_TRUE(tapCaption(screen, "确认")); }
  // Answers the pending top-up with `reply`.
  void answerTopUp(const FakeHttp::Reply& reply) {
    // Answers the pending top-up POST whose URL contains "/points/mall/direct/". On a miss, the
    // assertion prints the recorded requests.
    ASSERT_TRUE(screen.http().respond("POST", "/points/mall/direct/", reply)) << screen.http().describe();
    screen.settle();
  }
};

TEST_F(TopUp, ProductRequestCarriesTheVersionAndLaysOutTheProducts) {
  // Balance 3000, with an account number and carrier already in the answer.
  open(3, QString("3000"), Value{{"mobile", "13912345678"}, {"sp", "移动"}, {"par_values", products()}});
  // Matches by URL part, so the "/promos" prefix that `open` added does not matter here.
  const auto* get = screen.http().find("GET", "/points/mall/direct/mobile");
  ASSERT_TRUE(get);
  EXPECT_EQ(get->queryItem("version"), ToolUtils::getNeiBuAppVersion());
  EXPECT_EQ(get->header("Authorization"), "Token tok-mall");
  // A number from the server locks the field and hides its clear button.
  EXPECT_EQ(page->textField()->text(), "13912345678");
  EXPECT_FALSE(page->textField()->isEnabled());
  EXPECT_TRUE(page->clearBt()->isHidden());
  EXPECT_EQ(page->yunyingshangLab()->text(), "移动");
  EXPECT_EQ(page->yunyingshangLab()->alpha(), 1.0);
  // "tag" 0 gives the plain background. "tag" "1", a string, gives the hot one.
  EXPECT_EQ(page->productButton(0)->currentBackgroundImageName(), "charg_bg");
  EXPECT_EQ(page->productButton(1)->currentBackgroundImageName(), "hot_charg_bg");
  EXPECT_FALSE(page->productButton(2)->isUserInteractionEnabled());  // "status" 0
  EXPECT_TRUE(page->productButton(3));                                // a fourth, reached by scrolling
  // The price label shows product 0's 1000 points.
  EXPECT_TRUE(screen.isShowing("需1000金币"));
  EXPECT_TRUE(screen.isShowing("请选择充值金额"));
  screen.snapshot("mall-topup-credit");
}

TEST_F(TopUp, ChoosingFollowsTheAccountAndTheBalance) {
  // Balance 2000, with no number from the server, so the field starts empty and editable.
  open(3, QString("2000"), Value{{"par_values", products()}});
  choose(0);
  // An empty field is refused first.
  EXPECT_EQ(hintOn(*page), "请先输入你要充值的手机号");
  // Ten digits are too short.
  ASSERT_TRUE(screen.type(page->textField(), "1391234567"));
  choose(0);
  EXPECT_EQ(hintOn(*page), "请输入合法的手机号码");
  // Appending "8" makes the eleven-digit 13912345678, which is accepted.
  ASSERT_TRUE(screen.type(page->textField(), "8"));
  choose(0);
  EXPECT_TRUE(page->hasChoice());
  EXPECT_EQ(page->productButton(0)->currentBackgroundImageName(), "charg_chose_bg");
  // Once something is chosen, the top-up button turns active and the "can top up" label replaces
  // the other.
  EXPECT_EQ(page->chongzhiBt()->currentBackgroundImageName(), "kit_2");
  EXPECT_EQ(page->chongzhiLab_Can()->alpha(), 1.0);
  EXPECT_EQ(page->chongzhiLab()->alpha(), 0.0);
  // A balance equal to the price is enough.
  choose(1);
  // Price 2000 against balance 2000 passes, because the check allows equality.
  EXPECT_EQ(page->xuyaodeJinbi(), 2000);
  EXPECT_EQ(page->productButton(1)->currentBackgroundImageName(), "hot_charg_chose_bg");
  EXPECT_EQ(page->productButton(0)->currentBackgroundImageName(), "charg_bg");
  // Too dear: the hint, and the earlier choice stands.
  page->selectJInE(303);  // the fourth, scrolled into view
  // Price 9000 against 2000 is refused.
  EXPECT_EQ(hintOn(*page), "金币不足");
  EXPECT_EQ(page->xuyaodeJinbi(), 2000);
  ASSERT_TRUE(screen.tap(page->chongzhiBt()));
  // The confirmation uses the kept choice: 2000 coins and par value 20, read from the string "20".
  EXPECT_TRUE(page->dialogMessage()->text().contains("确定使用2000金币，给手机\n13912345678充值20元话费？"));
}

TEST_F(TopUp, AnUnknownBalanceIsAskedForNotReadAsZero) {
  // A null balance makes the page fetch the points itself.
  open(2, std::nullopt, Value{{"mobile", "13912345678"}, {"par_values", products()}});
  const auto* ask = screen.http().find("GET", "/promos/points/point");
  ASSERT_TRUE(ask);
  // Before that answer arrives, choosing is neither accepted nor refused as "not enough coins".
  choose(0);
  EXPECT_FALSE(page->hasChoice());
  EXPECT_NE(hintOn(*page), "金币不足");
  // 1500 covers product 0's 1000, so the next choice succeeds.
  screen.http().respondJson(ask->index, Value{{"points", 1500}});
  screen.runPending();
  choose(0);
  EXPECT_TRUE(page->hasChoice());
}

TEST_F(TopUp, QQNumberRules) {
  open(1, QString("9000"), Value{{"par_values", products()}});
  struct Case {
    QString number;
    QString chooseHint;  // null: the product is chosen
    QString buttonHint;  // null: the confirmation opens
  };
  // Hint for numbers of 5 to 7 digits. It carries the service QQ from MakerInfo.
  const QString service = QStringLiteral("QQ号码异常，请联系知岛客服QQ：") + MakerInfo::serviceQQ();
  // The refused numbers come first: nothing is chosen before them, so each
  // one must leave the product unchosen.
  const Case cases[] = {
      {"1234", "请准确输入你要充值的QQ号码", {}},
      {"12345", service, {}},
      {"123456", service, {}},
      {"1234567", service, {}},
      {"12345678901", "请准确输入你要充值的QQ号码", {}},
      {"12345678", {}, {}},
      {"1234567890", {}, {}},
  };
  // Each case types a number and chooses product 0. Lengths 4 and 11 get the "enter precisely"
  // hint, lengths 5 to 7 get the service hint, and lengths 8 and 10 are accepted.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number.toStdString());
    // Waiting 3 seconds lets the last hint fade, so `hintOn` reads this case's hint.
    screen.advance(3);  // the last case's hint has gone
    ASSERT_TRUE(screen.replaceText(page->textField(), c.number));
    choose(0);
    if (!c.chooseHint.isNull()) {
      EXPECT_EQ(hintOn(*page), c.chooseHint);
      EXPECT_FALSE(page->hasChoice());
      EXPECT_EQ(page->productButton(0)->currentBackgroundImageName(), "charg_bg") << "shown as chosen";
      EXPECT_NE(page->chongzhiBt()->currentBackgroundImageName(), "kit_2") << "the button offers the top-up";
      continue;
    }
    // An accepted number opens the confirmation panel. `clearView` closes it, so the next case
    // starts with no panel.
    EXPECT_TRUE(page->hasChoice());
    ASSERT_TRUE(screen.tap(page->chongzhiBt()));
    EXPECT_TRUE(page->bgButton());
    page->clearView();
  }
  // A number changed after the choice is checked again at the button.
  ASSERT_TRUE(screen.replaceText(page->textField(), "123456"));
  ASSERT_TRUE(screen.tap(page->chongzhiBt()));
  EXPECT_EQ(hintOn(*page), service);
  ASSERT_TRUE(screen.replaceText(page->textField(), "123456789012"));
  ASSERT_TRUE(screen.tap(page->chongzhiBt()));
  EXPECT_EQ(hintOn(*page), "QQ号码格式不正确");
  // Every confirmation was closed without confirming, so no top-up was ever sent.
  EXPECT_EQ(screen.http().count("POST", "/direct/"), 0);
}

// The top-up names the one customer-service QQ number that the about page,
// the settings notice and the binding hint name: in its notice and in the
// hint for a doubtful QQ number.
TEST_F(TopUp, TheServiceQQIsTheOneTheOtherScreensName) {
  // Pins the value, so the literal texts below match what MakerInfo returns.
  ASSERT_EQ(MakerInfo::serviceQQ(), "800012345");
  open(1, QString("9000"), Value{{"par_values", products()}});
  EXPECT_TRUE(screen.isShowingPart("请联系客服姐姐，QQ：800012345"));
  // No visible text may name this other number.
  for (const QString& text : screen.visibleTexts()) EXPECT_FALSE(text.contains("3047652918")) << text;
  // Choose with a valid 8-digit number, then shorten it to 7. The check at the button must show
  // the service hint.
  ASSERT_TRUE(screen.replaceText(page->textField(), "12345678"));
  choose(0);
  ASSERT_TRUE(screen.replaceText(page->textField(), "1234567"));
  ASSERT_TRUE(screen.tap(page->chongzhiBt()));
  EXPECT_EQ(hintOn(*page), "QQ号码异常，请联系知岛客服QQ：800012345");
}

TEST_F(TopUp, UnboundQQAsksTwiceBeforeTheFirstTopUp) {
  // No "qq" in the answer, so the account is unbound.
  open(1, QString("9000"), Value{{"par_values", products()}});
  ASSERT_TRUE(screen.type(page->textField(), "12345678"));
  choose(0);
  ASSERT_TRUE(screen.tap(page->chongzhiBt()));
  // The unbound panel is at least d(500) tall, to hold the binding warning. The bound panel in a
  // later test is d(430).
  EXPECT_GE(page->bgButton()->diy_height(), ui::d(500) - 0.01);
  EXPECT_TRUE(page->dialogMessage()->text().contains("确认后该QQ将与你的账号绑定，\n无法修改"));
  screen.snapshot("mall-topup-confirm-qq");
  // The first confirm opens a second "首次充值" prompt instead of sending.
  confirm();
  EXPECT_TRUE(screen.isShowing("首次充值"));
  // Cancelling that prompt returns to the first confirmation, so it takes confirm, confirm,
  // confirm to send once.
  ASSERT_TRUE(tapCaption(screen, "取消"));
  EXPECT_TRUE(screen.isShowing("确认充值"));  // back to the confirmation
  confirm();
  confirm();
  ASSERT_EQ(screen.http().count("POST", "/points/mall/direct/qq"), 1);
  const auto* post = screen.http().findLast("POST", "/direct/qq");
  // The QQ top-up sends the number, chargetype 0 and the par value 10 of product 0, but no
  // "prodid".
  EXPECT_EQ(post->jsonBody["qq"].text(), "12345678");
  EXPECT_EQ(post->jsonBody["chargetype"].intValue(), 0);
  EXPECT_EQ(post->jsonBody["par_value"].intValue(), 10);
  EXPECT_FALSE(post->jsonBody.contains("prodid"));
  EXPECT_EQ(post->queryItem("version"), ToolUtils::getNeiBuAppVersion());
}

// The first binding's warning ends with the red "无法修改" that says the
// binding is for good: at every width, and with the longest number, the
// whole text fits its label, the buttons lie under it inside the panel, and
// the red words show on the window.
class TopUpWidths : public TopUp {
 protected:
  // Read when the fixture is built, before the test changes the global screen size.
  QSize savedScreen = platform::Settings::current().screen;
  void TearDown() override {
    TopUp::TearDown();
    // Restored after the base teardown, so later tests get the original size.
    platform::Settings::current().screen = savedScreen;
  }
  // Pure red pixels of the window within the rectangle.
  int redPixels(const QRectF& rect) {
    const QImage image = screen.windowPixels(1.0);
    const QRect r = rect.toAlignedRect().intersected(image.rect());
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
      for (int x = r.left(); x <= r.right(); ++x) {
        const QColor c = image.pixelColor(x, y);
        if (c.red() > 190 && c.green() < 90 && c.blue() < 90) ++n;
      }
    return n;
  }
};

TEST_F(TopUpWidths, TheFirstBindingWarningShowsWholeWithItsRedLastLine) {
  // Three phone sizes, narrowest first.
  for (const QSize size : {QSize(320, 568), QSize(375, 667), QSize(414, 736)}) {
    SCOPED_TRACE(size.width());
    // The size only takes effect after the screen restarts. `SetUp` and a fresh page then rebuild
    // the fixture's state for this size.
    platform::Settings::current().screen = size;
    screen.restart();
    SetUp();
    page = std::make_shared<QbiViewController>();
    open(1, QString("9000"), Value{{"par_values", products()}});
    // Confirms the restart really applied the width.
    ASSERT_EQ(ui::screenWidth(), size.width());
    // Ten digits is the longest accepted QQ number, so it gives the longest warning.
    ASSERT_TRUE(screen.type(page->textField(), "1234567890"));
    choose(0);
    ASSERT_TRUE(screen.tap(page->chongzhiBt()));
    auto panel = page->bgButton();
    auto message = page->dialogMessage();
    ASSERT_TRUE(panel && message);
    ASSERT_TRUE(message->text().endsWith("\n无法修改"));

    // The text's lines all fit the label.
    const qreal needed = message->sizeThatFits(QSizeF(message->diy_width(), 9999)).height();
    EXPECT_LE(needed, message->diy_height() + 0.01) << message->renderedLineCount() << " lines";
    // The buttons under the message, inside the panel.
    for (const char* caption : {"取消", "确认"}) {
      auto button = screen.viewWithText(caption);
      ASSERT_TRUE(button);
      // A caption may sit in its own row view. Measure the panel's direct child: the button
      // itself, or else its parent.
      auto row = button->superview() == panel ? button : button->superview();
      EXPECT_GE(row->top(), message->bottom()) << caption;
      EXPECT_LE(row->bottom(), panel->diy_height()) << caption;
    }
    // With a null target view the rectangle is converted to window coordinates, and it must lie
    // inside the screen.
    const QRectF shown = message->convertRectToView(message->bounds(), nullptr);
    EXPECT_GE(shown.top(), 0);
    EXPECT_LE(shown.bottom(), ui::screenHeight());

    // On the window: with "无法修改" in the message's brown instead of red,
    // fewer red pixels show; so the red last line is drawn.
    const int withRed = redPixels(shown);
    ui::AttributedString plain = *message->attributedText();
    ui::TextAttributes brown;
    brown.color = QColor(182, 127, 45);
    plain.addAttributes(brown, int(plain.text.lastIndexOf("无法修改")), 4);
    message->setAttributedText(plain);
    const int withoutRed = redPixels(shown);
    EXPECT_GT(withRed - withoutRed, 40) << withRed << " against " << withoutRed;
    if (size.width() == 320) screen.snapshot("mall-topup-confirm-qq-320");
    // Closes the panel before the next size reopens the page.
    page->clearView();
  }
}

TEST_F(TopUp, BoundQQIsLockedAndConfirmedOnce) {
  // A "qq" in the answer fills and locks the field, marking the account as bound.
  open(1, QString("9000"), Value{{"qq", "87654321"}, {"par_values", products()}});
  EXPECT_EQ(page->textField()->text(), "87654321");
  EXPECT_FALSE(page->textField()->isEnabled());
  EXPECT_TRUE(page->clearBt()->isHidden());
  choose(0);
  ASSERT_TRUE(screen.tap(page->chongzhiBt()));
  // A bound account gets the shorter panel and no binding warning.
  EXPECT_NEAR(page->bgButton()->diy_height(), ui::d(430), 0.01);
  EXPECT_EQ(page->dialogMessage()->text(), "确定使用1000金币，给QQ\n87654321充值10个Q币？");
  // One confirm sends immediately, with no "首次充值" step.
  confirm();
  EXPECT_EQ(screen.http().count("POST", "/direct/qq"), 1);
}

TEST_F(TopUp, SuccessOnlyOnStatusOneAndNoSecondTapWhileItRuns) {
  open(2, QString("9000"), Value{{"mobile", "13912345678"}, {"par_values", products()}});
  choose(0);
  ASSERT_TRUE(screen.tap(page->chongzhiBt()));
  confirm();
  // Calls the send path directly while the first POST is pending. Neither call may add a request.
  page->postJsonData();  // a second "确认" while the first runs
  page->chongzhi();
  EXPECT_EQ(screen.http().count("POST", "/direct/mflow"), 1);
  EXPECT_FALSE(screen.http().findLast("POST", "/direct/mflow")->jsonBody.contains("prodid"));
  // "status" 0 is a refusal. Its "prompt" is shown and the page stays on top.
  answerTopUp(FakeHttp::Reply::json(Value{{"status", 0}, {"prompt", "今日已售罄"}}));
  EXPECT_TRUE(message().contains("今日已售罄"));
  ASSERT_TRUE(tapCaption(screen, "朕知道了"));
  EXPECT_EQ(screen.topViewController(), page);

  ASSERT_TRUE(screen.tap(page->chongzhiBt()));
  confirm();
  // The string "1" counts as success. Dismissing the message then leaves the page.
  answerTopUp(FakeHttp::Reply::json(Value{{"status", "1"}}));
  EXPECT_TRUE(page->success());
  EXPECT_TRUE(message().contains("充值成功"));
  ASSERT_TRUE(tapCaption(screen, "朕知道了"));
  screen.settle();
  EXPECT_NE(screen.topViewController(), page);
}

TEST_F(TopUp, RefusalsShowAMessageNeverAnEmptyDialog) {
  // Mobile top-up, which must send "prodid".
  open(3, QString("9000"), Value{{"mobile", "13912345678"}, {"par_values", products()}});
  choose(0);
  struct Case {
    const char* name;
    FakeHttp::Reply reply;
    QString shows;
  };
  // Cases: a 400 with "msg", a 500 with no body, a timeout, a 406 whose "msg" is not a phone
  // number, and a success body with no "status". Each one must show text and must not count as
  // success. Cases without usable text fall back to MallRequest's message.
  const Case cases[] = {
      {"refused with msg", FakeHttp::Reply::withStatus(400, Value{{"code", 3}, {"msg", "余额不足"}}), "余额不足"},
      {"500 without a body", FakeHttp::Reply::withStatus(500), MallRequest::fallbackFailureMessage()},
      {"no network", FakeHttp::Reply::timedOut(), MallRequest::fallbackFailureMessage()},
      {"406 whose msg is no phone", FakeHttp::Reply::withStatus(406, Value{{"code", 406}, {"msg", "rm -rf /"}}),
       "rm -rf /"},
      {"success without status", FakeHttp::Reply::json(Value{{"prompt", Value::null()}}),
       MallRequest::fallbackFailureMessage()},
  };
  // The same choice is reused for every case. Each round opens a new confirmation and sends again.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(screen.tap(page->chongzhiBt()));
    confirm();
    const auto* post = screen.http().findLast("POST", "/direct/mobile");
    EXPECT_EQ(post->jsonBody["prodid"].text(), "p10");
    answerTopUp(c.reply);
    EXPECT_TRUE(message().contains(c.shows)) << message().toStdString();
    EXPECT_FALSE(page->success());
    // Not even the 406 case may start the SMS check, because its "msg" is no phone number.
    EXPECT_EQ(screen.http().count("GET", "/auth/verifymobile"), 0);
    ASSERT_TRUE(tapCaption(screen, "朕知道了"));
  }
}

TEST_F(TopUp, TheServicesMessagesAreShownAsWrittenNeverAsMarkup) {
  open(3, QString("9000"), Value{{"mobile", "13912345678"}, {"par_values", products()}});
  choose(0);
  const QString text = "<img src=x onerror=alert(1)>请<b>稍后</b>\n再试";
  // Angle brackets are escaped, and the newline becomes a line break.
  const QString shown = "&lt;img src=x onerror=alert(1)&gt;请&lt;b&gt;稍后&lt;/b&gt;<br/>再试";
  // A refusal's "prompt", a failure's "msg", and last a success's "prompt".
  const FakeHttp::Reply replies[] = {FakeHttp::Reply::json(Value{{"status", 0}, {"prompt", text}}),
                                     FakeHttp::Reply::withStatus(400, Value{{"code", 3}, {"msg", text}}),
                                     FakeHttp::Reply::json(Value{{"status", 1}, {"prompt", text}})};
  for (const auto& reply : replies) {
    ASSERT_TRUE(screen.tap(page->chongzhiBt()));
    confirm();
    answerTopUp(reply);
    EXPECT_TRUE(message().contains(shown)) << message().toStdString();
    EXPECT_FALSE(message().contains("<img")) << message().toStdString();
    EXPECT_FALSE(message().contains("<b>")) << message().toStdString();
    ASSERT_TRUE(tapCaption(screen, "朕知道了"));
    // Lets the dismissal finish before the next round taps the button.
    screen.settle();
  }
  EXPECT_TRUE(page->success());
}

class SmsCheck : public TopUp {
 protected:
  // Opens a kind's page, chooses, confirms and answers 406 for `phone`.
  void reach406(int type, const QString& phone = "13812345678") {
    // Type 1 gets a bound QQ, so one confirm sends. Other types get a mobile number.
    const Value answer = type == 1 ? Value{{"qq", "87654321"}, {"par_values", products()}}
                                   : Value{{"mobile", "13912345678"}, {"par_values", products()}};
    open(type, QString("9000"), answer);
    choose(0);
    ASSERT_TRUE(screen.tap(page->chongzhiBt()));
    confirm();
    // A 406 whose "msg" is a phone number opens the code dialog.
    answerTopUp(FakeHttp::Reply::withStatus(406, Value{{"code", 406}, {"msg", phone}, {"mtype", 1}}));
    ASSERT_TRUE(page->codeTf());
  }
};

TEST_F(SmsCheck, EachKindRepeatsItsTopUpWithTheCode) {
  for (int type : {1, 2, 3}) {
    SCOPED_TRACE(type);
    // Clears the request log, so the count at the end covers this kind only.
    screen.http().reset();
    page = std::make_shared<QbiViewController>();
    reach406(type);
    EXPECT_TRUE(screen.isShowing("亲爱的小主，为保护你的金币安全，请你填写验证码"));
    EXPECT_EQ(page->codeTf()->keyboardType(), ui::KeyboardType::PhonePad);
    if (type == 3) screen.snapshot("mall-topup-sms-check");
    // "code" 0 means the SMS was sent.
    screen.http().onPath("GET", "/kemoraapi/v1/auth/verifymobile").json(Value{{"code", 0}});
    ASSERT_TRUE(screen.tap(page->getCodeButton()));
    const auto* sms = screen.http().findLast("GET", "/auth/verifymobile");
    ASSERT_TRUE(sms);
    // The number comes from the 406 answer, not from the account.
    EXPECT_EQ(sms->queryItem("mobile"), "13812345678");
    EXPECT_EQ(sms->queryItem("c"), "4");
    // Only the prefix is checked.
    EXPECT_TRUE(sms->queryItem("signature").startsWith("bbpnqjoeeyzu_"));
    // Delivers the scheduled SMS answer.
    screen.runPending();
    EXPECT_EQ(hintOn(*page), "验证码已经发到你手机上，请注意查收");

    ASSERT_TRUE(screen.type(page->codeTf(), "4821"));
    // Confirming closes the dialog and repeats the same kind's top-up with the code in a "code"
    // header.
    ASSERT_TRUE(tapCaption(screen, "确定"));
    EXPECT_FALSE(page->codeTf());  // the dialog closed
    const auto* again = screen.http().findLast("POST", QbiViewController::resourceFor(type));
    ASSERT_TRUE(again);
    EXPECT_EQ(again->header("code"), "4821");
    answerTopUp(FakeHttp::Reply::json(Value{{"status", 1}, {"prompt", "充值成功，请留意到账"}}));
    EXPECT_TRUE(message().contains("充值成功，请留意到账"));
    ASSERT_TRUE(tapCaption(screen, "朕知道了"));
    screen.settle();
    EXPECT_NE(screen.topViewController(), page);
    // The code is cleared after success.
    EXPECT_TRUE(page->codeString().isEmpty());
    // Two POSTs: the first top-up and its repeat with the code.
    EXPECT_EQ(screen.http().count("POST", "/direct/"), 2);
  }
}

// The hint that the code is on its way lies over the code field: it shows
// there, on the window's own pixels, as it fades in, while it stays and as
// it fades out; and the field still takes the code typed into it.
TEST_F(SmsCheck, TheCodeSentHintShowsOverTheCodeField) {
  reach406(3);
  // Without this rule, the SMS request would stay pending and no hint would appear.
  screen.http().onPath("GET", "/kemoraapi/v1/auth/verifymobile").json(Value{{"code", 0}});
  ASSERT_TRUE(screen.tap(page->getCodeButton()));
  screen.runPending();
  ASSERT_EQ(hintOn(*page), "验证码已经发到你手机上，请注意查收");
  auto field = page->codeTf();
  // Shared helper that checks the hint's pixels over the field through fade-in, hold and fade-out.
  expectHintOverFieldAsItFades(screen, *page, *field);
  ASSERT_TRUE(screen.type(field, "4821"));
  // The field's native widget must stay visible and hold the typed text, so the hint does not
  // block input.
  auto* edit = qobject_cast<QLineEdit*>(field->nativeWidget());
  ASSERT_TRUE(edit);
  EXPECT_TRUE(edit->isVisible());
  EXPECT_EQ(edit->text(), "4821");
}

TEST_F(SmsCheck, CountdownRunsSixtySecondsOnTheButton) {
  reach406(3);
  // No rule is registered, so the SMS request stays pending. The countdown starts on the tap, not
  // on the answer.
  ASSERT_TRUE(screen.tap(page->getCodeButton()));
  EXPECT_FALSE(page->getCodeButton()->isUserInteractionEnabled());
  // The button is disabled, and calling its handler directly must not send a second request
  // either.
  page->clickCodeButton();  // a second tap before the first tick sends nothing more
  EXPECT_EQ(screen.http().count("GET", "/auth/verifymobile"), 1);
  // The first tick, at 1 s, shows 60. The count falls by one each second.
  screen.advance(1.0);
  EXPECT_EQ(page->getCodeButton()->currentTitle(), "60秒");
  EXPECT_EQ(page->getCodeButton()->currentBackgroundImageName(), "yanzhengma_gra");
  // 59 more ticks bring it to 1. The tick after that ends the countdown and restores the empty
  // title, the normal image, the enabled state and a null timer.
  screen.advance(59.0);
  EXPECT_EQ(page->getCodeButton()->currentTitle(), "1秒");
  screen.advance(1.0);
  EXPECT_TRUE(page->getCodeButton()->currentTitle().isEmpty());
  EXPECT_EQ(page->getCodeButton()->currentBackgroundImageName(), "yanzhengma");
  EXPECT_TRUE(page->getCodeButton()->isUserInteractionEnabled());
  EXPECT_FALSE(page->timer());
  // A second request counts down from 60 again.
  ASSERT_TRUE(screen.tap(page->getCodeButton()));
  screen.advance(1.0);
  EXPECT_EQ(page->getCodeButton()->currentTitle(), "60秒");
}

TEST_F(SmsCheck, CodeAnswersAndAnEmptyCode) {
  // Type 2, a mobile number, so the 406 answer opens the code dialog.
  reach406(2);
  // An empty code is refused before any request.
  ASSERT_TRUE(tapCaption(screen, "确定"));
  EXPECT_EQ(hintOn(*page), "请输入验证码");
  // Only the first top-up: the empty code never left the page.
  EXPECT_EQ(screen.http().count("POST", "/direct/"), 1);
  EXPECT_TRUE(page->codeTf());

  // The string "1" is read as the "number already used" answer, and the dialog stays open for
  // another try.
  screen.http().onPath("GET", "/kemoraapi/v1/auth/verifymobile").json(Value{{"code", "1"}});
  ASSERT_TRUE(screen.tap(page->getCodeButton()));
  screen.runPending();
  EXPECT_EQ(hintOn(*page), "该手机号码已经被使用过了");
  EXPECT_TRUE(page->codeTf());  // stays open

  // Waits past the 60-second countdown so the button takes taps again.
  screen.advance(61.0);
  // Any other code closes the dialog and stops the countdown.
  screen.http().onPath("GET", "/kemoraapi/v1/auth/verifymobile").json(Value{{"code", 9}});
  ASSERT_TRUE(screen.tap(page->getCodeButton()));
  screen.runPending();
  EXPECT_EQ(hintOn(*page), "短信发送失败");
  EXPECT_FALSE(page->codeTf());
  EXPECT_FALSE(page->timer());
}

TEST_F(SmsCheck, OkDuringACountdownEndsItAndANew406StartsReady) {
  reach406(1);
  ASSERT_TRUE(screen.tap(page->getCodeButton()));
  // Three seconds into the countdown.
  screen.advance(3.0);
  ASSERT_TRUE(screen.type(page->codeTf(), "1111"));
  ASSERT_TRUE(tapCaption(screen, "确定"));
  // The timer is released at the tick after confirming, not at the tap itself.
  screen.advance(1.0);  // the countdown ends at its next tick
  EXPECT_FALSE(page->timer());
  // This 406 has no "mtype". It still opens a new dialog, and its button starts enabled with the
  // normal image, not mid-countdown.
  answerTopUp(FakeHttp::Reply::withStatus(406, Value{{"code", 406}, {"msg", "13812345678"}}));
  ASSERT_TRUE(page->getCodeButton());
  EXPECT_TRUE(page->getCodeButton()->isUserInteractionEnabled());
  EXPECT_EQ(page->getCodeButton()->currentBackgroundImageName(), "yanzhengma");
  // The overlay closes the dialog without a top-up.
  ASSERT_TRUE(screen.tapAt(QPointF(10, 10)));
  EXPECT_FALSE(page->codeTf());
  // Two QQ top-ups: the first and the coded repeat. Closing on the overlay sent none.
  EXPECT_EQ(screen.http().count("POST", "/direct/qq"), 2);
}

}  // namespace
