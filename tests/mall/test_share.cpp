// The share record, its picture and the share panel: what each entry hands
// the QQ, WeChat and Weibo clients (their outbox), when the entries are live,
// that a cleared record never sends an earlier answer, what a hosting page
// registers, what the Weibo post carries and what the reply handlers log.
#include "MallTestSupport.h"
#include "mall/ExchangeSuccessViewController.h"
#include "mall/SharePanel.h"
#include "mall/SharePicture.h"
#include "mall/ShareRecord.h"
#include "mall/ShareReplies.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ViewController.h"
#include "shell/AppDelegate.h"

namespace {

using namespace mall_test;

// A full answer with a web picture; the outbox lines in EachTargetHandsItsClientTheRecord are
// compared against its title, summary and link.
const Value kAnswer{{"shareImage", "http://img.test/envelope.png"},
                    {"shareTitle", "我抢到了知岛红包"},
                    {"shareSummary", "快来一起抢金币"},
                    {"shareLink", "http://promo.test/red/77"}};

// A share client that keeps what it was handed, to read what the outbox
// does not keep (the identifiers registered, the Weibo post's access token).
class RecordingShareClient : public services::ShareClient {
 public:
  explicit RecordingShareClient(services::ShareService service) : service_(service) {}
  services::ShareService service() const override { return service_; }
  // Every key is appended, so a second registration would show up as a second entry; the
  // hosting-page test expects exactly one.
  bool registerApp(const QString& appKey) override {
    registered.append(appKey);
    return true;
  }
  bool isRegistered() const override { return !registered.isEmpty(); }
  bool isInstalled() const override { return true; }
  void setDebugMode(bool) override {}
  bool debugMode() const override { return false; }
  // Only the title is kept; the other arguments are ignored.
  bool sendWebPage(const QString& title, const QString&, const QImage&, const QString&,
                   services::ShareScene) override {
    sent.append(title);
    return true;
  }
  bool sendWeiboPost(const services::WeiboPostRequest& request) override {
    posts.push_back(request);
    return true;
  }

  QStringList registered;
  QStringList sent;
  std::vector<services::WeiboPostRequest> posts;

 private:
  services::ShareService service_;
};

// Makes the recording client the shared client for that service, so code that reaches it through
// ShareClient records into the returned object.
std::shared_ptr<RecordingShareClient> install(services::ShareService service) {
  auto client = std::make_shared<RecordingShareClient>(service);
  services::ShareClient::setShared(service, client);
  return client;
}

class SharePanelTest : public MallScreens {
 protected:
  // gtest builds a new fixture per test, so each test starts with a fresh host, an empty record
  // and no panel until openPanel.
  std::shared_ptr<ui::ViewController> host = std::make_shared<ui::ViewController>();
  std::shared_ptr<ShareRecord> record = ShareRecord::create();
  std::shared_ptr<SharePanel> panel;

  // The Weibo key is registered before setUpShareClients, so the outbox can report every target as
  // registered.
  void SetUp() override {
    MallScreens::SetUp();
    screen.show(host);
    services::ShareClient::weibo().registerApp("test-weibo-key");  // done at start-up
    ShareRecord::setUpShareClients();
  }
  void openPanel() {
    // Each call opens a new panel over the host's view; the name passed here is what the Weibo
    // userInfo reports as ShareMessageFrom.
    panel = SharePanel::open(host->view(), record, "SharePanelTest", nullptr);
    screen.settle();
  }
  // Fills the record from `answer`, answering its picture with `picture`.
  void fillWith(const Value& answer, const FakeHttp::Reply& picture = pictureReply()) {
    // The first runPending lets fill issue its picture request and the second delivers the
    // picture; an image that isGiven rejects gets no respond at all.
    record->fill(answer);
    screen.runPending();
    if (SharePicture::isGiven(answer["shareImage"])) screen.http().respond("GET", answer["shareImage"].text(), picture);
    screen.runPending();
  }
};

TEST_F(SharePanelTest, EachTargetHandsItsClientTheRecord) {
  fillWith(kAnswer);
  ASSERT_TRUE(record->isFilled());
  // Tags 200 to 203 and 300 are the five sending entries, each paired with the service, scene,
  // kind and picture size its outbox line should show.
  struct Case {
    int tag;
    QString service, scene, kind;
    QSize picture;
  };
  // QQ and Weibo get the picture re-encoded small; WeChat a 140 × 140 thumbnail.
  const std::vector<Case> cases = {{200, "qq", "chat", "webpage", {300, 200}},
                                   {201, "qq", "zone", "webpage", {300, 200}},
                                   {202, "wechat", "chat", "webpage", {140, 140}},
                                   {203, "wechat", "timeline", "webpage", {140, 140}},
                                   {300, "weibo", "", "post", {300, 200}}};
  // The panel is reopened for every case because a tap on an entry closes it, and the overlay must
  // be gone too.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tag);
    openPanel();
    ASSERT_TRUE(screen.tap(panel->entry(c.tag)));
    screen.settle();
    EXPECT_FALSE(panel->isOpen());
    EXPECT_EQ(panel->blackView()->superview(), nullptr);
    // Each case adds one line, so only the last line is checked; the count at the end confirms
    // five in all.
    const auto lines = outbox();
    ASSERT_FALSE(lines.isEmpty());
    const Value& line = lines.last();
    EXPECT_EQ(line["service"].text(), c.service);
    EXPECT_EQ(line["kind"].text(), c.kind);
    EXPECT_TRUE(line["registered"].boolValue());
    if (c.kind == "webpage") {
      EXPECT_EQ(line["scene"].text(), c.scene);
      EXPECT_EQ(line["title"].text(), "我抢到了知岛红包");
      EXPECT_EQ(line["description"].text(), "快来一起抢金币");
      EXPECT_EQ(line["link"].text(), "http://promo.test/red/77");
      EXPECT_EQ(line["thumbnail"]["width"].intValue(), c.picture.width());
      EXPECT_EQ(line["thumbnail"]["height"].intValue(), c.picture.height());
    } else {
      // Weibo gets the title and link joined by a newline rather than title and description as
      // separate fields.
      EXPECT_EQ(line["text"].text(), "我抢到了知岛红包\nhttp://promo.test/red/77");
      EXPECT_EQ(line["image"]["width"].intValue(), c.picture.width());
      // Beside the message: the authorisation request, the record naming the
      // sending page, and no token, since Weibo never answered one.
      EXPECT_EQ(line["authorize"]["redirectURI"].text(), "https://api.weibo.com/oauth2/default.html");
      EXPECT_EQ(line["authorize"]["scope"].text(), "all");
      EXPECT_EQ(line["userInfo"]["ShareMessageFrom"].text(), "SharePanelTest");
      EXPECT_EQ(line["userInfo"]["Other_Info_1"].intValue(), 123);
      EXPECT_EQ(line["userInfo"]["Other_Info_2"], Value(Value::List{Value("obj1"), Value("obj2")}));
      EXPECT_EQ(line["userInfo"]["Other_Info_3"], Value({{"key1", "obj1"}, {"key2", "obj2"}}));
      EXPECT_FALSE(line["accessToken"].boolValue());
    }
  }
  EXPECT_EQ(outbox().size(), 5);
}

TEST_F(SharePanelTest, EntriesWaitForTheRecordAndItsPicture) {
  // Opening the panel before any fill shows the entries' state when the record is empty.
  openPanel();
  // Nothing taken in yet: the sending entries are off, the three others live.
  EXPECT_FALSE(panel->entriesLive());
  for (int tag : {200, 201, 202, 203, 300}) EXPECT_FALSE(panel->entry(tag)->isEnabled()) << tag;
  for (int tag : {301, 302, 303}) EXPECT_TRUE(panel->entry(tag)->isEnabled()) << tag;

  record->fill(kAnswer);
  screen.runPending();
  // The record stays in the filling state while its picture request is outstanding, and the
  // sending entries stay off.
  EXPECT_TRUE(record->isFilling());
  EXPECT_FALSE(panel->entry(202)->isEnabled());  // the picture is still on its way
  // The screen is not held while it downloads.
  EXPECT_TRUE(host->view()->isUserInteractionEnabled());

  // Answering the picture completes the fill and turns the WeChat entry on.
  ASSERT_TRUE(screen.http().respond("GET", "envelope.png", pictureReply()));
  screen.runPending();
  EXPECT_TRUE(panel->entry(202)->isEnabled());
  ASSERT_TRUE(screen.tap(panel->entry(202)));
  screen.settle();
  ASSERT_EQ(outbox().size(), 1);
}

// After clear, the second answer has no shareImage, so it fills at once with the fallback picture;
// the first answer's picture then arriving must change neither title nor picture.
TEST_F(SharePanelTest, ClearingDropsAnEarlierAnswerStillWaitingForItsPicture) {
  record->fill(kAnswer);
  screen.runPending();
  record->clear();
  const Value second{{"shareTitle", "第二个红包"}, {"shareLink", "http://promo.test/red/78"}};
  record->fill(second);
  screen.runPending();
  ASSERT_TRUE(record->isFilled());
  // The first answer's picture arrives late: it changes nothing.
  screen.http().respond("GET", "envelope.png", pictureReply(QSize(640, 480)));
  screen.runPending();
  EXPECT_EQ(record->sTitle(), "第二个红包");
  EXPECT_EQ(record->sImage().size(), SharePicture::fallback().size());
  EXPECT_TRUE(record->isFilled());
}

// For each image value: whether a download is requested, and whether the record ends with the
// fallback picture; a local file and a failed download leave it with no picture at all.
TEST_F(SharePanelTest, PictureRules) {
  struct Case {
    const char* name;
    Value image;
    bool request;
    bool fallback;
  };
  const std::vector<Case> cases = {
      {"missing", Value(), false, true},
      {"empty", Value(""), false, true},
      {"null", Value::null(), false, true},
      {"a number", Value(12), false, true},
      {"a local file", Value("file:///etc/passwd"), false, false},
      {"a web address that fails", Value("http://img.test/gone.png"), true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // reset clears earlier requests so that count reflects only this case's fill.
    screen.http().reset();
    Value answer{{"shareTitle", "标题"}, {"shareLink", "http://promo.test/x"}};
    if (!c.image.isAbsent()) answer.set("shareImage", c.image);
    record->clear();
    record->fill(answer);
    screen.runPending();
    EXPECT_EQ(screen.http().count(), c.request ? 1 : 0);
    // Every pending request fails with 404, the failed-download case.
    if (c.request) screen.http().respondAll(FakeHttp::Reply::withStatus(404));
    screen.runPending();
    ASSERT_TRUE(record->isFilled());
    // A non-null picture is expected exactly when the fallback is, so the local file and
    // failed-download cases must end with a null picture.
    EXPECT_EQ(!record->sImage().isNull(), c.fallback);
    if (c.fallback) EXPECT_EQ(record->sImage().size(), SharePicture::fallback().size());
  }
  // A record without a picture still sends, with no thumbnail.
  openPanel();
  // The record still holds the last case, a failed download, so it has no picture and the QQ line
  // carries a null thumbnail.
  ASSERT_TRUE(screen.tap(panel->entry(200)));
  screen.settle();
  ASSERT_EQ(outbox().size(), 1);
  EXPECT_TRUE(outbox().last()["thumbnail"].isNull());
}

// Each value lacks a usable page: an empty map, a list, a string, no shareLink, and a blank
// shareLink.
TEST_F(SharePanelTest, AnAnswerWithoutAPageFillsNothing) {
  for (const Value& answer : {Value(Value::Map{}), Value(Value::List{kAnswer}), Value("oops"),
                              Value{{"shareTitle", "标题"}, {"shareImage", "http://img.test/a.png"}},
                              Value{{"shareTitle", "标题"}, {"shareLink", "  "}}}) {
    // The callback is the fill's ready notice; it must never run for these answers.
    record->fill(answer, [] { ADD_FAILURE() << "ready for an answer without a page"; });
    screen.runPending();
    EXPECT_FALSE(record->isFilled());
    EXPECT_FALSE(record->isFilling());
    EXPECT_TRUE(record->sTitle().isEmpty());
  }
  // Even the answer with a web shareImage fetched nothing, because it was refused before any
  // download.
  EXPECT_EQ(screen.http().count(), 0);  // no picture was fetched
}

// Tags 301 to 303 close the panel but send nothing and leave the pasteboard as it was set.
TEST_F(SharePanelTest, SmsCopyAndMoreOnlyClose) {
  fillWith(kAnswer);
  ui::Pasteboard::setString("before");
  for (int tag : {301, 302, 303}) {
    openPanel();
    ASSERT_TRUE(screen.tap(panel->entry(tag)));
    screen.settle();
    EXPECT_FALSE(panel->isOpen());
    EXPECT_EQ(panel->inviteView()->superview(), nullptr);
  }
  EXPECT_TRUE(outbox().isEmpty());
  EXPECT_EQ(ui::Pasteboard::string(), "before");
}

TEST_F(SharePanelTest, SheetSlidesUpAndTheOverlayClosesItSlidingDown) {
  // Opened without openPanel's settle, so the sheet can be seen before its slide finishes.
  panel = SharePanel::open(host->view(), record, "SharePanelTest", nullptr);
  const qreal h = ui::screenHeight();
  // The frame is already the final position while the presented frame still lies below the screen
  // until settle brings it up.
  EXPECT_DOUBLE_EQ(panel->inviteView()->frame().y(), h - ui::d(448));
  EXPECT_GT(panel->inviteView()->presentedFrame().y(), h - 1);  // starts below the edge
  screen.settle();
  EXPECT_DOUBLE_EQ(panel->inviteView()->presentedFrame().y(), h - ui::d(448));
  // The entries: two rows of four, tags kept.
  EXPECT_EQ(panel->entry(203)->frame(), QRectF(ui::d(58 + 174 * 3), ui::d(48), ui::d(104), ui::d(104)));
  EXPECT_EQ(panel->entry(300)->frame().y(), ui::d(238));
  EXPECT_TRUE(screen.isShowing("朋友圈"));

  // A tap at y 100 lands on the overlay and closes the panel at once, while the sheet still has to
  // slide down.
  ASSERT_TRUE(screen.tapAt(QPointF(ui::screenWidth() / 2, 100)));
  EXPECT_FALSE(panel->isOpen());
  // At 0.25 s the sheet is still attached; by 0.55 s both the sheet and the overlay are removed.
  screen.advance(0.25);
  EXPECT_NE(panel->inviteView()->superview(), nullptr);  // still sliding
  screen.advance(0.3);
  EXPECT_EQ(panel->inviteView()->superview(), nullptr);
  EXPECT_EQ(panel->blackView()->superview(), nullptr);
  EXPECT_TRUE(outbox().isEmpty());

  // Opened again: a fresh sheet with the same tags.
  auto first = panel->inviteView();
  // Reopening builds a new sheet instead of reusing the closed one, but the entry tags stay the
  // same.
  openPanel();
  EXPECT_NE(panel->inviteView(), first);
  EXPECT_EQ(panel->entry(200)->tag(), 200);
}

// Registration happens when the page is shown, not when it is created, and exactly once for each
// client.
TEST_F(SharePanelTest, AHostingPageRegistersWithTheDeploymentsIdentifiersWhenItLoads) {
  auto wechat = install(services::ShareService::WeChat);
  auto qq = install(services::ShareService::QQ);
  auto page = std::make_shared<ExchangeSuccessViewController>();
  page->setDict(Value{{"code", 0}, {"id", 901}});
  EXPECT_TRUE(wechat->registered.isEmpty());
  screen.show(page);
  ASSERT_EQ(wechat->registered.size(), 1);
  // The identifiers are checked only by their shape: wx followed by sixteen hex digits, and ten
  // digits.
  EXPECT_TRUE(wechat->registered.front().contains(QRegularExpression("^wx[0-9a-f]{16}$")));
  ASSERT_EQ(qq->registered.size(), 1);
  EXPECT_TRUE(qq->registered.front().contains(QRegularExpression("^[0-9]{10}$")));
  // Nobody is signed in to QQ: it is handed nothing else.
  EXPECT_TRUE(qq->sent.isEmpty());
}

// The first post, made before any application is launched, carries an empty token; once the
// delegate receives a Weibo response with a token, later posts carry it.
TEST_F(SharePanelTest, TheWeiboPostCarriesTheTokenTheApplicationKept) {
  auto weibo = install(services::ShareService::Weibo);
  fillWith(kAnswer);
  ASSERT_TRUE(record->share2sinawb("SharePanelTest"));
  ASSERT_EQ(weibo->posts.size(), 1u);
  EXPECT_TRUE(weibo->posts[0].accessToken.isEmpty()) << "no application, no token";

  auto delegate = std::make_shared<AppDelegate>();
  screen.launch(delegate);
  // The token reaches the record only through the launched delegate; the record is not handed it
  // directly.
  delegate->didReceiveWeiboResponse("wb-token-1");
  ASSERT_TRUE(record->share2sinawb("ExchangeSuccessViewController"));
  ASSERT_EQ(weibo->posts.size(), 2u);
  const auto& post = weibo->posts[1];
  EXPECT_EQ(post.accessToken, "wb-token-1");
  EXPECT_EQ(post.text, "我抢到了知岛红包\nhttp://promo.test/red/77");
  EXPECT_EQ(post.authorize.redirectURI, "https://api.weibo.com/oauth2/default.html");
  EXPECT_EQ(post.authorize.scope, "all");
  EXPECT_EQ(post.userInfo["ShareMessageFrom"].text(), "ExchangeSuccessViewController");
  EXPECT_FALSE(post.image.isNull());
}

// The reply handlers only log: what each reply makes them write, or nothing.
TEST_F(SharePanelTest, ReplyHandlersLogWhatTheyAreTold) {
  // The fields are, in order, whether it is shown, title, description, extra text and five bytes
  // of data.
  services::WeChatRequest shown{true, "标题", "描述", "附加", QByteArray(5, 'x')};
  // The line is title, newline, description, the extra text, then the data as its length only.
  EXPECT_EQ(ShareReplies::weChatRequestLine(shown), "标题\n描述附加{length = 5}");
  EXPECT_TRUE(ShareReplies::weChatRequestLine(services::WeChatRequest{}).isEmpty());

  EXPECT_EQ(ShareReplies::weChatResponseLine({true, 0}), "成功");
  // Status -2 and a reply that does not answer a send both log nothing.
  EXPECT_TRUE(ShareReplies::weChatResponseLine({true, -2}).isEmpty()) << "cancelled";
  EXPECT_TRUE(ShareReplies::weChatResponseLine({false, 0}).isEmpty()) << "not a send";

  services::WeiboResponse sent;
  sent.answersSendMessage = true;
  sent.statusCode = 0;
  sent.accessToken = "wb-secret";
  sent.userInfo = Value{{"uid", "7"}};
  sent.requestUserInfo = Value{{"ShareMessageFrom", "ExchangeSuccessViewController"}};
  // The line gives the status, the reply's userInfo and the request's userInfo as compact JSON,
  // each on its own line.
  const QString line = ShareReplies::weiboResponseLine(sent);
  EXPECT_EQ(line, "新浪微博发送消息:响应状态: 0\n响应UserInfo数据: {\"uid\":\"7\"}\n"
                  "原请求UserInfo数据: {\"ShareMessageFrom\":\"ExchangeSuccessViewController\"}");
  // The token is never written to the log; a reply without one, or one that does not answer a
  // send, logs nothing at all.
  EXPECT_FALSE(line.contains("wb-secret"));
  auto withoutToken = sent;
  withoutToken.accessToken.clear();
  EXPECT_TRUE(ShareReplies::weiboResponseLine(withoutToken).isEmpty());
  auto notASend = sent;
  notASend.answersSendMessage = false;
  EXPECT_TRUE(ShareReplies::weiboResponseLine(notASend).isEmpty());
}

}  // namespace
