// The tipping page and its preview: faces and buttons by "itype", which
// parent each button asks, "去做题", "炫耀一下" and the preview's send
// (WeChat messages in the share outbox, sent when their picture has come),
// the rules page, and the service's HTML shown without its scripts.
#include "RewardsTestSupport.h"

#include "platform/services/ShareClient.h"
#include "platform/ui/ImageCodec.h"
#include "rewards/DaShangViewController.h"
#include "rewards/DashangYulanViewController.h"
#include "rewards/FindViewController.h"
#include "rewards/MeiliShowViewController.h"
#include "shell/ExplainViewController.h"

using namespace rewards_test;

namespace {

// Tests the tipping page and its preview against the fake HTTP service and the share outbox.
// open() sets the page's title picture and dict, then pushes it on the discovery tab (3). Other
// tests push a preview or charm page directly. Taps send requests that the test answers by path,
// and runPending or settle lets the replies land. picture() serves a 300x200 PNG to use as a share
// thumbnail. info() builds a preview dict for a named parent whose message includes a script tag.
FakeHttp::Reply picture() {
  QImage image(QSize(300, 200), QImage::Format_RGB32);
  image.fill(QColor(200, 80, 40));
  FakeHttp::Reply reply;
  reply.contentType = "image/png";
  reply.body = ui::ImageCodec::pngData(image);
  return reply;
}

Value info(const QString& who) {
  return Value{{"title", "请" + who + "打赏"},
               {"wxcontent", "亲爱的" + who + "：<br/>请给我打赏<script>document.title='x'</script>"},
               {"buttontext", "发给" + who},
               {"tooltip", "点击按钮发到微信"},
               {"footnote", "付款后金币直接到账"}};
}

class Dashang : public RewardsTest {
 protected:
  // The push settles, so the page has laid out and its message view has loaded before the caller
  // reads them. The page is kept in the field for captions() and the checks.
  std::shared_ptr<DaShangViewController> open(const Value& dict) {
    auto p = std::make_shared<DaShangViewController>();
    p->setTitleImageName("qiudashang_title");
    p->setTitleImageW(ui::d(497));
    p->setTitleImageH(ui::d(125));
    p->setDict(dict);
    page = push(p);
    return page;
  }
  // Captions come in the page's button order and are compared whole with a case's list, so order
  // matters.
  QStringList captions() const {
    QStringList out;
    for (const auto& b : page->buttons()) out << b->kmlabel()->text();
    return out;
  }
  std::shared_ptr<DaShangViewController> page;
};

TEST_F(Dashang, FacesAndButtonsByTheStateOfTheWeek) {
  struct Case {
    int itype;
    QString face;
    QStringList buttons;
    QList<int> tags;
  };
  // itype picks the face and buttons. 2 and 3 offer practice, 4 asks the father (老爸), 5 asks the
  // mother (老妈), 6 asks both with the mother first, and 7 shows off. 0 and 8 give no face, message
  // or buttons, but the rules button is still there. A tag of 0 means that button's tag is not
  // checked.
  const Case cases[] = {
      {2, "p_ku", {"去做题"}, {0}},
      {3, "p_ku", {"去做题"}, {0}},
      {4, "p_xiao", {"请老爸打赏"}, {102}},
      {5, "p_xiao", {"请老妈打赏"}, {103}},
      {6, "p_xiao", {"请老妈打赏", "请老爸打赏"}, {100, 101}},
      {7, "p_xiao", {"炫耀一下"}, {0}},
      {0, QString(), {}, {}},
      {8, QString(), {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.itype);
    // A new application for each case, so no pushed page or pending request carries over into the
    // next case.
    relaunch();
    open(Value{{"itype", c.itype}, {"msg", "本周<b>很努力</b>"}});
    EXPECT_TRUE(page->shuomingButton());
    if (c.face.isNull()) {
      EXPECT_FALSE(page->faceView());
      EXPECT_FALSE(page->messageView());
      EXPECT_TRUE(page->buttons().empty());
      continue;
    }
    EXPECT_EQ(page->faceView()->imageName(), c.face);
    ASSERT_TRUE(page->messageView());
    EXPECT_FALSE(page->messageView()->isHidden()) << "shown once loaded";
    // The message's markup is kept as it is, with a line break added after it.
    EXPECT_TRUE(page->messageView()->html().contains("本周<b>很努力</b><br/>"));
    EXPECT_EQ(captions(), c.buttons);
    for (int i = 0; i < c.tags.size(); ++i)
      if (c.tags[i]) EXPECT_EQ(page->buttons()[size_t(i)]->tag(), c.tags[i]);
    // Layout is in units of a 750-wide design. On a 375-point screen s is 0.5, so the first
    // button's top sits 60 points below the message's bottom.
    const qreal s = ui::screenWidth() / 750;
    EXPECT_NEAR(page->buttons().front()->frame().top(), page->messageView()->frame().bottom() + 120 * s, 1e-6);
    if (c.itype == 6) screen.snapshot("rewards-tipping-both");
    if (c.itype == 2) screen.snapshot("rewards-tipping-practise");
  }
  // Tags 100 and 103 (the mother's buttons above) map to ptype 2, and 101 and 102 (the father's)
  // map to ptype 1.
  EXPECT_EQ(DaShangViewController::ptypeForTag(100), 2);
  EXPECT_EQ(DaShangViewController::ptypeForTag(103), 2);
  EXPECT_EQ(DaShangViewController::ptypeForTag(101), 1);
  EXPECT_EQ(DaShangViewController::ptypeForTag(102), 1);
  // Checked here because this fixture's TearDown does not check missing pictures.
  EXPECT_TRUE(ui::Image::missingNames().isEmpty()) << ui::Image::missingNames().join(", ");
}

TEST_F(Dashang, TheServicesHtmlRunsNoScriptOfItsOwn) {
  // The message holds both an inline handler and a script tag. The test looks for a no-script
  // Content-Security-Policy ahead of the body, not for the tags being removed.
  open(Value{{"itype", 6}, {"msg", "<img src=x onerror=alert(1)><script>alert(2)</script>"}});
  const QString html = page->messageView()->html();
  EXPECT_TRUE(html.contains("Content-Security-Policy"));
  EXPECT_TRUE(html.contains("script-src 'none'"));
  EXPECT_TRUE(html.indexOf("Content-Security-Policy") < html.indexOf("<body")) << "the policy stands in the head";
}

TEST_F(Dashang, AskingAParentOpensThePreviewOnce) {
  open(Value{{"itype", 6}, {"msg", "x"}});
  ASSERT_TRUE(tapCaption(screen, "请老妈打赏"));
  // A second tap before any reply must not start a second info request.
  ASSERT_TRUE(tapCaption(screen, "请老妈打赏"));
  EXPECT_EQ(screen.http().count("GET", "/itips/info?ptype=2"), 1) << "a second tap while it asks";
  ASSERT_TRUE(screen.http().respond("GET", "/itips/info", FakeHttp::Reply::json(info("老妈"))));
  screen.settle();
  auto preview = top<DashangYulanViewController>(3);
  ASSERT_TRUE(preview);
  EXPECT_EQ(preview->ptype(), 2);
  EXPECT_EQ(preview->titleLab()->text(), "请老妈打赏");
  // Root, tipping page and preview.
  EXPECT_EQ(stack(3)->viewControllers().size(), 3u);
  stack(3)->popViewControllerAnimated(false);
  screen.settle();
  ASSERT_TRUE(tapCaption(screen, "请老爸打赏"));
  EXPECT_EQ(screen.http().count("GET", "/itips/info?ptype=1"), 1);
  // A failure opens nothing; a forbidden one signs out.
  ASSERT_TRUE(screen.http().respond("GET", "/itips/info", FakeHttp::Reply::withStatus(500, Value{{"detail", "x"}})));
  screen.settle();
  // After the 500 only the root and the tipping page remain.
  EXPECT_EQ(stack(3)->viewControllers().size(), 2u);
  ASSERT_TRUE(tapCaption(screen, "请老爸打赏"));
  ASSERT_TRUE(screen.http().respond("GET", "/itips/info", FakeHttp::Reply::withStatus(403, Value{{"detail", "x"}})));
  screen.settle();
  // The 403 clears the stored token.
  EXPECT_TRUE(UserInfo::shareUserInfo().token().isNothing());
}

TEST_F(Dashang, ThePreviewSendsAWeChatMessageWhenItsPictureHasCome) {
  auto preview = std::make_shared<DashangYulanViewController>();
  preview->setDict(info("老爸"));
  preview->setPtype(1);
  push(preview);
  // Showing the preview registers the WeChat client before any send.
  EXPECT_TRUE(services::ShareClient::wechat().isRegistered());
  EXPECT_FALSE(preview->messageView()->isHidden());
  EXPECT_FALSE(preview->footnoteView()->isHidden());
  EXPECT_TRUE(preview->messageView()->html().contains("script-src 'none'"));
  EXPECT_EQ(preview->sendButton()->kmlabel()->text(), "发给老爸");
  EXPECT_TRUE(screen.isShowing("点击按钮发到微信"));
  screen.snapshot("rewards-tipping-preview");

  ASSERT_TRUE(screen.tap(preview->sendButton()));
  // This tap comes while the share info is still pending.
  ASSERT_TRUE(screen.tap(preview->sendButton()));
  EXPECT_EQ(screen.http().count("GET", "/itips/shareinfo?ptype=1"), 1) << "a second tap while it sends";
  ASSERT_TRUE(screen.http().respond("GET", "/itips/shareinfo",
                                    FakeHttp::Reply::json(Value{{"shareImage", "http://pics.example/tip.png"},
                                                                {"shareTitle", "请老爸给我打赏"},
                                                                {"shareSummary", "我完成了学习目标"},
                                                                {"shareLink", "http://web.example/tip"}})));
  screen.runPending();
  EXPECT_TRUE(outbox().isEmpty()) << "the message waits for its picture";
  EXPECT_TRUE(preview->isSending());
  // The outbox stays empty until the picture's own URL is answered, and this PNG then goes in as
  // the thumbnail.
  ASSERT_TRUE(screen.http().respond("GET", "http://pics.example/tip.png", picture()));
  screen.runPending();
  ASSERT_EQ(outbox().size(), 1);
  const Value sent = outbox().last();
  EXPECT_EQ(sent["service"].text(), "wechat");
  EXPECT_EQ(sent["scene"].text(), "chat");
  EXPECT_EQ(sent["title"].text(), "请老爸给我打赏");
  EXPECT_EQ(sent["description"].text(), "我完成了学习目标");
  EXPECT_EQ(sent["link"].text(), "http://web.example/tip");
  EXPECT_FALSE(sent["thumbnail"].isNothing());

  // Sent again: a second request and a second message; a picture that
  // cannot be had sends the message without one.
  ASSERT_TRUE(screen.tap(preview->sendButton()));
  ASSERT_TRUE(screen.http().respond("GET", "/itips/shareinfo",
                                    FakeHttp::Reply::json(Value{{"shareImage", "http://pics.example/gone.png"}, {"shareTitle", "再来"}, {"shareLink", "http://l"}})));
  // Run twice so that the share-info reply, and whatever it queues, have both run before the
  // picture request is answered.
  screen.runPending();
  screen.runPending();
  ASSERT_TRUE(screen.http().respond("GET", "http://pics.example/gone.png", FakeHttp::Reply::withStatus(404)));
  screen.runPending();
  ASSERT_EQ(outbox().size(), 2);
  EXPECT_TRUE(outbox().last()["thumbnail"].isNothing());
  // Each send asks for share info again, so nothing from an earlier answer is reused.
  EXPECT_EQ(screen.http().count("GET", "/itips/shareinfo"), 2);

  // Without a picture address the application's share picture goes.
  ASSERT_TRUE(screen.tap(preview->sendButton()));
  ASSERT_TRUE(screen.http().respond("GET", "/itips/shareinfo",
                                    FakeHttp::Reply::json(Value{{"shareImage", ""}, {"shareTitle", "t"}, {"shareLink", "http://l"}})));
  screen.runPending();
  screen.runPending();
  ASSERT_EQ(outbox().size(), 3);
  EXPECT_FALSE(outbox().last()["thumbnail"].isNothing());

  // An answer that names no page sends nothing and says so.
  ASSERT_TRUE(screen.tap(preview->sendButton()));
  // No shareLink in the answer.
  ASSERT_TRUE(screen.http().respond("GET", "/itips/shareinfo", FakeHttp::Reply::json(Value{{"shareTitle", "t"}})));
  screen.runPending();
  screen.runPending();
  EXPECT_EQ(outbox().size(), 3);
  EXPECT_FALSE(preview->isSending());
  // The hint is the page's network-trouble message, and the sending flag is cleared so the button
  // works again.
  EXPECT_EQ(hintOn(*preview), "网络不给力，请稍后再试");

  // A failed request sends nothing and leaves the button usable.
  ASSERT_TRUE(screen.tap(preview->sendButton()));
  // A timed-out request puts nothing in the outbox and also clears the sending flag.
  ASSERT_TRUE(screen.http().respond("GET", "/itips/shareinfo", FakeHttp::Reply::timedOut()));
  screen.runPending();
  EXPECT_EQ(outbox().size(), 3);
  EXPECT_FALSE(preview->isSending());
}

TEST_F(Dashang, ShowingOffSendsTheAnswersShareInfo) {
  // Showing off makes no request: the share info comes in the page's own dict, and the message
  // goes to a WeChat chat.
  open(Value{{"itype", 7},
             {"msg", "都打赏过啦"},
             {"shareInfo", Value{{"shareTitle", "我收到了打赏"}, {"shareSummary", "快来看"}, {"shareLink", "http://l"}}}});
  ASSERT_TRUE(tapCaption(screen, "炫耀一下"));
  screen.runPending();
  screen.runPending();
  ASSERT_EQ(outbox().size(), 1);
  EXPECT_EQ(outbox().last()["title"].text(), "我收到了打赏");
  EXPECT_EQ(outbox().last()["scene"].text(), "chat");
  EXPECT_TRUE(services::ShareClient::wechat().isRegistered()) << "registered before the send";
}

TEST_F(Dashang, PractisingReturnsToTheDiscoveryRootAndTheStudyTab) {
  open(Value{{"itype", 2}, {"msg", "再做几道题"}});
  // A push and pop on top of the tipping page before the tap. The stack is root plus tipping page,
  // and after the tap only the root remains.
  stack(3)->pushViewController(std::make_shared<MeiliShowViewController>(), false);
  stack(3)->popViewControllerAnimated(false);
  screen.settle();
  ASSERT_TRUE(tapCaption(screen, "去做题"));
  screen.settle();
  EXPECT_EQ(stack(3)->viewControllers().size(), 1u);
  EXPECT_TRUE(std::dynamic_pointer_cast<FindViewController>(stack(3)->topViewController()));
  // Practising also switches to the study tab (index 0).
  EXPECT_EQ(tabs->selectedIndex(), 0);
  // The bar marks the selected tab by disabling its button.
  EXPECT_FALSE(tabs->barButton(0)->isEnabled()) << "the study tab's button marked";
}

TEST_F(Dashang, TheRulesPageShowsTheServicesRulesOrTheBuiltInOnes) {
  open(Value{{"itype", 6}, {"msg", "x"}});
  ASSERT_TRUE(screen.tap(page->shuomingButton()));
  screen.settle();
  auto rules = top<ExplainViewController>(3);
  ASSERT_TRUE(rules);
  EXPECT_EQ(rules->titleImageName(), "dashang_plain");
  // With no URL, the built-in rules text fills content1, and the test checks its first rule and
  // that a line mentioning 188 coins (金币) is on screen.
  EXPECT_TRUE(rules->urlString().isNull());
  EXPECT_TRUE(rules->content1().startsWith("1.每星期做题达到50题以上即可向老爸/老妈求打赏。 \n\n2."));
  EXPECT_TRUE(screen.isShowingPart("188金币"));
  screen.snapshot("rewards-tipping-rules");

  // With ruleDesc in the dict, the rules page shows that HTML in a web view under the same
  // no-script policy.
  relaunch();
  open(Value{{"itype", 6}, {"msg", "x"}, {"ruleDesc", "<p>服务的规则</p><script>alert(1)</script>"}});
  ASSERT_TRUE(screen.tap(page->shuomingButton()));
  screen.settle();
  rules = top<ExplainViewController>(3);
  ASSERT_TRUE(rules && rules->webView());
  EXPECT_TRUE(rules->webView()->html().contains("<p>服务的规则</p>"));
  EXPECT_TRUE(rules->webView()->html().contains("script-src 'none'"));
}

TEST_F(Dashang, TheCharmPageShowsItsFlowerAndGoesBackAtOnce) {
  auto charm = push(std::make_shared<MeiliShowViewController>());
  EXPECT_EQ(charm->titleLab()->text(), "魅力");
  EXPECT_EQ(charm->flowerView()->imageName(), "xianhua");
  const qreal s = ui::screenWidth() / 750;
  // The flower is centred on a 375-wide screen. With s = 0.5 it is 73 by 66.5 at x = (375 - 73) /
  // 2 = 151 and y = 84 + 20 = 104.
  EXPECT_TRUE(near(charm->flowerView()->frame(), QRectF((375 - 146 * s) / 2, 168 * s + 20, 146 * s, 133 * s)));
  screen.snapshot("rewards-charm");
  // The left button pops without the slide, so the stack is back to the root with no settle.
  ASSERT_TRUE(screen.tap(charm->leftButton()));
  EXPECT_EQ(stack(3)->viewControllers().size(), 1u) << "popped without the slide";
}

}  // namespace
