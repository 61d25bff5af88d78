// Friends and messages end to end: the screens of one student (A) with the
// program's own HTTP and messaging clients against the in-process stand-in
// over loopback, and two other students (B, C) on messaging clients of their
// own in the same process. What one does reaches the others only through the
// service (each client polls it on the test clock). A asks B to be a friend
// from B's card, C asks A and A accepts on the requests page; A and B chat
// both ways with unread counts and recent conversations; A blacklists B, whose
// messages then stop; A deletes B. A's mailbox lists, marks read and claims a
// message's coins once; the gold mine pays out. Snapshots of each step go to
// the screens folder.
#include "PointsArea.h"
#include "SocialArea.h"
#include "RoadScreen.h"
#include "StandinApi.h"
#include "StandinServer.h"
#include "platform/core/Scheduler.h"
#include "platform/core/Settings.h"
#include "platform/net/HttpClient.h"
#include "platform/net/ImageLoader.h"
#include "platform/services/HttpIMClient.h"
#include "platform/services/ShareClient.h"
#include "platform/ui/Image.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TextField.h"
#include "platform/ui/WebView.h"
#include "session/UserInfo.h"
#include "shell/Alert.h"
#include "social/AddFriendsViewController.h"
#include "social/ChatViewController.h"
#include "social/DetialInfoViewController.h"
#include "social/FriendViewController.h"
#include "social/FriendsInviteViewController.h"
#include "social/JoinBlackListViewController.h"
#include "social/MessageChuliViewController.h"
#include "social/MessagesViewController.h"
#include "social/MyFriendViewController.h"
#include "social/NoticeViewController.h"
#include "standin/StandinHarness.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <functional>
#include <ostream>

// Lets gtest and streams print QString values in failure messages by converting them to
// std::string.
inline std::ostream& operator<<(std::ostream& os, const QString& s) { return os << s.toStdString(); }
// The double quotes make an empty or space-only QString visible when an EXPECT_EQ on strings
// fails.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

using namespace standin_test;
using platform::Value;
using services::HttpIMClient;

// One enrolled student as the service knows them, filled by enrol: the login token for HTTP calls,
// the numeric uid as decimal text, the messaging account with its token, and that student's own
// messaging client.
struct Student {
  QString uid;
  QString token;
  QString account;
  QString imToken;
  // Held by shared_ptr so signInOnScreens can install A's client as the process-wide messaging
  // client while the test keeps calling the same object directly.
  std::shared_ptr<HttpIMClient> im;
};

class SocialRoad : public RoadScreen {
 protected:
  // Owns the server, its ports and its collected log lines; waitFor prints the tail of that log
  // when it times out.
  Harness h;
  // Copy of the settings taken when the fixture is built, before SetUp rewrites the hosts and key;
  // TearDown puts it back.
  platform::Settings saved = platform::Settings::current();

  void SetUp() override {
    ui::WebView::setDefaultEngine(ui::WebView::Engine::Test);
    // A stand-in whose clock is the test clock, so that the claims' end
    // times read alike on both sides.
    standin::StandinServer::Options options;
    options.signingKey = kKey;
    options.revealSmsCodes = true;
    // The server reads time from the scheduler's wall clock in milliseconds, so each
    // screen.advance also moves the server's time; enrol signs with the same expression, so
    // timestamps agree.
    options.nowMs = [] { return qint64(platform::Scheduler::main().wallTime() * 1000.0); };
    h.server = std::make_unique<standin::StandinServer>(options);
    h.server->setLog([this](const QString& line) { h.log << line; });
    // Port 0 for both servers lets the system pick free ports; if starting fails, the test stops
    // and reports the server's error text.
    const auto ports = h.server->start(0, 0);
    ASSERT_TRUE(ports) << h.server->errorString().toStdString();
    h.ports = *ports;
    auto& s = platform::Settings::current();
    // API, web and messaging traffic all go to the one API port; only images use the second port.
    s.apiHost = QString("http://127.0.0.1:%1").arg(ports->api);
    s.webHost = s.apiHost;
    s.imHost = s.apiHost;
    s.imageHost = QString("http://127.0.0.1:%1").arg(ports->images);
    // The client signs with the same key the server was given, so the signatures built in enrol
    // verify.
    s.signingKey = QString::fromLatin1(kKey);
    // A null client makes the program use its own HTTP client, so every request crosses real
    // loopback sockets.
    net::HttpClient::setShared(nullptr);  // the program's own client
    net::ImageLoader::shared().reset();
    UserInfo::resetSharedForTesting();
    ui::Image::clearMissingNames();
    // Each of the three share services is reset to a null client so nothing carries over from an
    // earlier test.
    for (auto service : {services::ShareService::QQ, services::ShareService::WeChat, services::ShareService::Weibo})
      services::ShareClient::setShared(service, nullptr);
  }
  void TearDown() override {
    // Whatever the road did, every student's coins are the sum of its ledger.
    if (h.server && h.server->api())
      EXPECT_TRUE(standin::PointsArea::ledgerMismatches(h.server->api()->world()).isEmpty());
    // The shared messaging client is dropped before the session is reset, so A's client does not
    // stay installed for later tests.
    services::IMClient::setShared(nullptr);
    UserInfo::resetSharedForTesting();
    net::ImageLoader::shared().reset();
    // The data folder in use now is kept while every other setting returns to the saved copy.
    const QString dataDir = platform::Settings::current().dataDir;
    platform::Settings::current() = saved;
    platform::Settings::current().dataDir = dataDir;
  }

  // A new student with a nickname, and a messaging client logged in.
  Student enrol(const QString& mobile, const QString& nickname) {
    // Registration takes two requests: verifying the mobile, which returns the SMS code in a debug
    // header because SetUp turned revealSmsCodes on, then posting the user with that code; a PUT
    // then sets the nickname and the messaging client logs in.
    Student s;
    // Signed on the test clock, which is the stand-in's clock here.
    const QString ts = QString::number(qint64(platform::Scheduler::main().wallTime() * 1000.0));
    HttpResult code = h.get(h.api("/auth/verifymobile?mobile=" + mobile + "&c=1&signature=" +
                                  signatureFor("appid=bbpnqjoeeyzub=vc=1mobile=" + mobile + "ts=" + ts, ts)));
    const QString smsCode = QString::fromLatin1(code.headers.value("x-debug-code"));
    // Every student gets the same password, sent as the MD5 hash of the plain text.
    const QString password = md5("secret1");
    QJsonObject body{{"a", "r"}, {"appid", "bbpnqjoeeyzu"}, {"ts", ts}, {"username", mobile}, {"password", password},
                     {"verifycode", smsCode}};
    // The signed text joins the body's fields in alphabetical key order (a, appid, password, ts,
    // username, verifycode) with the same values as the body.
    body.insert("signature", signatureFor("a=rappid=bbpnqjoeeyzupassword=" + password + "ts=" + ts + "username=" +
                                              mobile + "verifycode=" + smsCode,
                                          ts));
    body.insert("device", QJsonObject{{"deviceid", "e2e-social"}, {"osname", "Linux"}, {"screensize", "375*667"}});
    HttpResult reg = h.postJson(h.api("/users"), body);
    EXPECT_EQ(reg.status, 200) << reg.body.toStdString();
    const QJsonObject o = reg.object();
    s.token = o.value("token").toString();
    // The uid arrives as a JSON number and is kept as decimal text because it is only used inside
    // URLs and screen setters.
    s.uid = QString::number(o.value("user").toObject().value("uid").toInteger());
    s.account = o.value("im").toObject().value("accid").toString();
    s.imToken = o.value("im").toObject().value("acctoken").toString();
    EXPECT_EQ(h.putJson(h.api("/users/" + s.uid), QJsonObject{{"realname", nickname}}, s.token).status, 200);
    s.im = std::make_shared<HttpIMClient>(nullptr, platform::Settings::current().imHost);
    s.im->registerApp("kemora-local-im-app-key", "devPush");
    // The sentinel tells "no callback yet" apart from success, which reports an empty error
    // string; the same pattern recurs throughout the test.
    QString error = "not called";
    s.im->login(s.account, s.imToken, [&](const QString& e) { error = e; });
    EXPECT_TRUE(waitFor([&] { return error != "not called"; }, "a login"));
    EXPECT_EQ(error, "");
    return s;
  }
  // A is the student of the screens: the session record and the process's client.
  void signInOnScreens(const Student& a, const QString& nickname) {
    // Fills the shared session with A's token, uid, nickname and messaging credentials, gender
    // fixed at "1", then installs A's client so the screens read the same conversations and
    // notifications the test inspects.
    auto& user = UserInfo::shareUserInfo();
    user.setToken(Value(a.token));
    user.setUid(Value(a.uid));
    user.setRealname(Value(nickname));
    user.setGender(Value("1"));
    user.setAccid(Value(a.account));
    user.setAcctoken(Value(a.imToken));
    services::IMClient::setShared(a.im);
  }

  // Runs the loop (real sockets, the test clock in small steps) until `done`.
  bool waitFor(const std::function<bool()>& done, const char* what) {
    // The guard measures real time, not the test clock: after 30 real seconds the wait fails and
    // prints the last 20 server log lines.
    QElapsedTimer guard;
    guard.start();
    while (!done()) {
      if (guard.elapsed() > 30000) {
        ADD_FAILURE() << "timed out waiting for " << what << "\n" << h.log.mid(h.log.size() - 20).join('\n').toStdString();
        return false;
      }
      // Each round handles socket events for up to 5 ms and then moves the test clock 0.05 s, so
      // the clients' poll timers keep firing.
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
      screen.advance(0.05);
    }
    return true;
  }
  // Lets a few polls of every client go by.
  void polls(double seconds) {
    // The deadline is on the test clock, so polls(5) runs roughly 100 rounds of 0.05 s whatever
    // the real time.
    const double end = platform::Scheduler::main().now() + seconds;
    waitFor([&] { return platform::Scheduler::main().now() >= end; }, "some polls");
  }
  // True only while the hint overlay, found by Alert's tag, is visible and one of its labels
  // matches the text exactly.
  bool hintIs(const std::shared_ptr<ui::ViewController>& page, const QString& text) {
    auto hud = page->view()->viewWithTag(Alert::kHintTag);
    if (!hud || !hud->isVisibleInTree()) return false;
    for (const auto& label : hud->descendantsOfType<ui::Label>())
      if (label->text() == text) return true;
    return false;
  }
  std::shared_ptr<ui::NavigationController> nav() { return screen.topNavigationController(); }
  // Pops without animation and settles so the page underneath is laid out before the next check.
  void back() {
    nav()->popViewControllerAnimated(false);
    screen.settle();
  }
  // Reads the student's balance from the web service; QJsonValue::toInt yields 0 when the field is
  // absent.
  int coins(const Student& s) { return h.get(h.web("/promos/points/point"), s.token).object().value("points").toInt(); }
  QStringList texts(const QList<services::IMMessage>& list) {
    QStringList out;
    for (const auto& m : list) out << m.text;
    return out;
  }
};

TEST_F(SocialRoad, TwoStudentsBefriendChatBlacklistAndPartAndTheMailboxAndGoldMinePayOnce) {
  Student a = enrol("13966660001", "小A");
  Student b = enrol("13966660002", "小B");
  Student c = enrol("13966660003", "小C");
  signInOnScreens(a, "小A");
  // A bare root controller at the bottom of the navigation stack; the mailbox section later checks
  // that the pops have returned to it.
  auto root = std::make_shared<ui::ViewController>();
  screen.showInNavigation(root);

  // ---- A asks B from B's card (as the rank board opens it: the plain uid) ----
  auto card = std::make_shared<DetialInfoViewController>();
  card->setIddd(b.uid);
  card->setMasterid("0");
  nav()->pushViewController(card, false);
  // Waits for the card to load B's profile; its faccid must then be B's messaging account,
  // resolved from the plain uid alone.
  ASSERT_TRUE(waitFor([&] { return screen.isShowing("加好友") && screen.isShowing("小B"); }, "B's card"));
  EXPECT_EQ(card->faccid(), b.account);
  screen.snapshot("e2e-social-card");
  ASSERT_TRUE(tapCaption("加好友"));
  screen.settle();
  // topAs yields null unless the top page is the request form; the form's name field comes
  // prefilled with A's nickname from the session.
  auto form = screen.topAs<FriendsInviteViewController>();
  ASSERT_TRUE(form);
  EXPECT_EQ(form->nameTf()->text(), "小A");
  screen.snapshot("e2e-social-request-form");
  ASSERT_TRUE(tapCaption("发 送"));
  // After sending, the form pops itself and the success hint shows on the card, so both conditions
  // are awaited together.
  ASSERT_TRUE(waitFor([&] { return screen.topViewController() == card && hintIs(card, "好友申请发送成功"); },
                      "the request's result on the card"));
  ASSERT_TRUE(waitFor([&] { return b.im->unreadSystemNotificationCount() == 1; }, "the request at B"));
  // The postscript B receives is the form's prefix followed by A's nickname.
  EXPECT_EQ(b.im->systemNotifications(20).first().postscript, "我是小A");

  // ---- B accepts; the card then offers chat ----
  QString error = "not called";
  b.im->acceptFriend(a.account, [&](const QString& e) { error = e; });
  // Waits for both B's accept callback and A's own client learning of the friendship through its
  // polls.
  ASSERT_TRUE(waitFor([&] { return error == "" && a.im->isMyFriend(b.account); }, "the friendship at A"));
  back();

  // ---- C asks A; A accepts on the requests page ----
  c.im->requestFriend(a.account, "我是小C", [](const QString&) {});
  // A may also hold B's acceptance as a notification, so the count is only at least one and the
  // newest entry must come from C.
  ASSERT_TRUE(waitFor([&] { return a.im->unreadSystemNotificationCount() >= 1 &&
                                   !a.im->systemNotifications(20).isEmpty() &&
                                   a.im->systemNotifications(20).first().source == c.account; },
                      "C's request at A"));
  auto friends = std::make_shared<MyFriendViewController>();
  nav()->pushViewController(friends, false);
  screen.settle();
  // With B as the only friend, the list has one entry and the red button shows that a request is
  // waiting.
  EXPECT_FALSE(friends->redBt()->isHidden()) << "a request waits";
  EXPECT_EQ(friends->resultArray().size(), 1);
  screen.snapshot("e2e-social-friends");
  // Taps the centre of the head row in root coordinates, which opens the requests page.
  ASSERT_TRUE(screen.tapAt(friends->headRow()->presentedRectInRoot().center()));
  screen.settle();
  auto requests = screen.topAs<AddFriendsViewController>();
  ASSERT_TRUE(requests);
  ASSERT_EQ(requests->notifications().size(), 1) << "C's request; B's acceptance is left out";
  int cRow = -1;
  // C's row is searched for by source rather than assumed to be row 0.
  for (int r = 0; r < requests->notifications().size(); ++r)
    if (requests->notifications().at(r).source == c.account) cRow = r;
  ASSERT_GE(cRow, 0);
  auto cell = requests->table()->cellForRow(ui::IndexPath::forRow(cRow, 0));
  ASSERT_TRUE(cell);
  screen.snapshot("e2e-social-requests");
  ASSERT_TRUE(screen.tap(cell->contentView()->viewWithTag(AddFriendsViewController::kAccept)));
  ASSERT_TRUE(waitFor([&] { return hintIs(requests, "验证成功"); }, "the acceptance"));
  // Accepting sends a greeting; it reaches C only through C's polls, and C's latest message must
  // be the page's greeting text.
  ASSERT_TRUE(waitFor([&] { return !c.im->messages(a.account, 30).isEmpty(); }, "the greeting at C"));
  EXPECT_EQ(c.im->messages(a.account, 30).last().text, AddFriendsViewController::greeting());
  EXPECT_TRUE(c.im->isMyFriend(a.account));
  back();
  // Back on the friends page, the list holds B and C and the red button is hidden because no
  // request is left.
  EXPECT_EQ(friends->resultArray().size(), 2);
  EXPECT_TRUE(friends->redBt()->isHidden());
  back();

  // ---- B writes twice; A sees the conversation with its count ----
  for (const char* text : {"你好，小A", "一起做题吧"}) {
    QString sent = "not called";
    b.im->sendText(a.account, text, [&](const QString& e, const services::IMMessage&) { sent = e; });
    // Each send is awaited before the next, so the two texts reach A in order.
    ASSERT_TRUE(waitFor([&] { return sent == ""; }, "B's text"));
  }
  ASSERT_TRUE(waitFor([&] { return a.im->totalUnreadCount() == 2; }, "B's texts at A"));
  // The mailbox list is fetched here with A's token and handed to the notices page along with the
  // title image sizes.
  const Value mail = Value::fromJson(h.get(h.api("/users/messages"), a.token).body);
  ASSERT_TRUE(mail.isList());
  auto notices = std::make_shared<NoticeViewController>();
  notices->setTitleImageW(ui::d(364.8));
  notices->setTitleImageH(ui::d(100));
  notices->setKmArray(mail);
  nav()->pushViewController(notices, false);
  ASSERT_TRUE(waitFor([&] { return notices->meilNoBt() && !notices->meilNoBt()->isHidden(); }, "the mailbox badge"));
  QStringList peers;
  for (const auto& s : notices->shownSessions()) peers << s.peer;
  // B's conversation comes first because B wrote last; C's conversation exists from the greeting
  // sent to C earlier.
  EXPECT_EQ(peers, (QStringList{b.account, c.account})) << "newest first";
  // Yields null when the cell or the tagged view is not built.
  auto row = [&](int r, int tag) {
    auto cell = notices->table()->cellForRow(ui::IndexPath::forRow(r, 0));
    return cell ? cell->contentView()->viewWithTag(tag) : nullptr;
  };
  // B's row shows the unread count 2, B's nickname and B's second text.
  EXPECT_EQ(ScreenDriver::textOf(*row(0, NoticeViewController::kBadge)), "2");
  EXPECT_FALSE(row(0, NoticeViewController::kBadge)->isHidden());
  EXPECT_EQ(ScreenDriver::textOf(*row(0, NoticeViewController::kName)), "小B");
  EXPECT_EQ(ScreenDriver::textOf(*row(0, NoticeViewController::kLastMessage)), "一起做题吧");
  screen.snapshot("e2e-social-notices");

  // ---- The chat, both ways ----
  ASSERT_TRUE(screen.tap(row(0, NoticeViewController::kRowButton)));
  screen.settle();
  auto chat = screen.topAs<ChatViewController>();
  ASSERT_TRUE(chat);
  EXPECT_EQ(texts(chat->resultArray()), (QStringList{"你好，小A", "一起做题吧"}));
  // Opening the chat marks the conversation read, so A's total drops from 2 to 0.
  EXPECT_EQ(a.im->totalUnreadCount(), 0);
  ASSERT_TRUE(screen.replaceText(chat->contentTf(), "好呀，做第三单元"));
  screen.settle();  // the page rises above the keyboard
  EXPECT_TRUE(chat->isRaised());
  ASSERT_TRUE(tapCaption("发送"));
  // A's text makes three messages in the chat, and the field is cleared after sending.
  ASSERT_TRUE(waitFor([&] { return chat->resultArray().size() == 3; }, "A's text in the chat"));
  EXPECT_TRUE(chat->contentTf()->text().isEmpty());
  // B sees the text only after polling; its newest recent session is A with one unread and A's
  // text last.
  ASSERT_TRUE(waitFor([&] { return b.im->totalUnreadCount() == 1; }, "A's text at B, unread"));
  ASSERT_FALSE(b.im->recentSessions().isEmpty());
  EXPECT_EQ(b.im->recentSessions().first().peer, a.account);
  EXPECT_EQ(b.im->recentSessions().first().unreadCount, 1);
  EXPECT_EQ(b.im->recentSessions().first().lastMessage.text, "好呀，做第三单元");
  b.im->markAllMessagesRead(a.account);
  QString replied = "not called";
  b.im->sendText(a.account, "那开始吧", [&](const QString& e, const services::IMMessage&) { replied = e; });
  // B's answer reaches the open chat through A's polls, making four messages.
  ASSERT_TRUE(waitFor([&] { return chat->resultArray().size() == 4; }, "B's answer in the open chat"));
  EXPECT_EQ(chat->resultArray().last().text, "那开始吧");
  screen.snapshot("e2e-social-chat");
  back();
  // The badge stays hidden because the chat had read everything, including the answer that arrived
  // while it was open.
  EXPECT_TRUE(row(0, NoticeViewController::kBadge)->isHidden()) << "read in the chat";
  EXPECT_EQ(a.im->totalUnreadCount(), 0);

  // ---- A blacklists B from B's card: B's messages stop ----
  ASSERT_TRUE(screen.tap(notices->friendsButton()));
  screen.settle();
  // The friends variable now points at the page the notices screen opened, not the earlier one.
  friends = screen.topAs<MyFriendViewController>();
  ASSERT_TRUE(friends);
  int bSection = -1, bRow = -1;
  // B is located by section and row in the letter-sorted groups, since the list is grouped by
  // letter.
  for (int sct = 0; sct < friends->letterSortArray().size(); ++sct)
    for (int r = 0; r < friends->letterSortArray().at(sct).size(); ++r)
      if (friends->letterSortArray().at(sct).at(r).account == b.account) bSection = sct, bRow = r;
  ASSERT_GE(bSection, 0);
  friends->table()->tapRow(ui::IndexPath::forRow(bRow, bSection));
  screen.runPending();
  card = screen.topAs<DetialInfoViewController>();
  ASSERT_TRUE(card);
  // The card shows a friend's buttons only after it has loaded the friendship state.
  ASSERT_TRUE(waitFor([&] { return card->faMessageBt() && !card->explainBt()->isHidden(); }, "B's card as a friend"));
  EXPECT_EQ(card->faMessageBt()->kmlabel()->text(), "发消息");
  screen.settle();
  ASSERT_TRUE(tapCaption("更多"));
  screen.settle();
  auto options = screen.topAs<JoinBlackListViewController>();
  ASSERT_TRUE(options);
  ASSERT_TRUE(screen.tap(options->blacklistSwitch()));
  // The switch's result shows as a hint on the card once the options page has closed.
  ASSERT_TRUE(waitFor([&] { return screen.topViewController() == card && hintIs(card, "拉黑成功"); }, "the blacklisting"));
  ASSERT_TRUE(waitFor([&] { return card->alertLab() && !card->alertLab()->text().isEmpty(); }, "the card's line"));
  screen.advance(0.5);
  screen.snapshot("e2e-social-card-blacklisted");
  QString kept = "not called";
  b.im->sendText(a.account, "在吗？", [&](const QString& e, const services::IMMessage&) { kept = e; });
  ASSERT_TRUE(waitFor([&] { return kept != "not called"; }, "B's text to a blacklist"));
  // A is expected to receive nothing, checked after five seconds of polls.
  EXPECT_EQ(kept, "") << "the sender is not told";
  polls(5);
  EXPECT_FALSE(texts(a.im->messages(b.account, 30)).contains("在吗？"));
  EXPECT_EQ(a.im->totalUnreadCount(), 0);

  // ---- A deletes B: the card offers a request again, and B is told ----
  screen.advance(3);
  ASSERT_TRUE(tapCaption("更多"));
  screen.settle();
  ASSERT_TRUE(tapCaption("删除好友"));
  // Deleting shows a hint, turns the card's button back to the add-friend caption, and B's client,
  // after polling, no longer lists A.
  ASSERT_TRUE(waitFor([&] { return hintIs(card, "删除成功"); }, "the deletion"));
  ASSERT_TRUE(waitFor([&] { return card->faMessageBt() && card->faMessageBt()->kmlabel()->text() == "加好友"; },
                      "the card of a stranger"));
  ASSERT_TRUE(waitFor([&] { return !b.im->isMyFriend(a.account); }, "the parting at B"));
  // Three pops leave the card, the friends page and the notices page, returning to the root.
  back();
  back();
  back();

  // ---- The mailbox: listed, marked read, the coins claimed once ----
  EXPECT_EQ(screen.topViewController(), root);
  // The same notices page instance is pushed again.
  nav()->pushViewController(notices, false);
  screen.settle();
  ASSERT_TRUE(screen.tap(notices->headView()->subviewsOfType<ui::Button>().front()));
  screen.settle();
  auto box = screen.topAs<MessagesViewController>();
  ASSERT_TRUE(box);
  ASSERT_TRUE(waitFor([&] { return box->msgArray().size() > 0; }, "the mailbox"));
  screen.snapshot("e2e-social-mailbox");
  int gift = -1;
  for (int r = 0; r < box->msgArray().size(); ++r)
    if (box->msgArray().at(r)["aname"].text() == "领取50金币") gift = r;
  ASSERT_GE(gift, 0);
  const QString giftId = box->msgArray().at(gift)["id"].text();
  EXPECT_EQ(box->msgArray().at(gift)["status"].integerValue(), 0);
  // Scrolls the row into view so its cell is built before clickAction.
  box->table()->scrollToRow(ui::IndexPath::forRow(gift, 0), ui::TableView::ScrollPosition::Top, false);
  screen.settle();
  box->clickAction(gift);
  ASSERT_TRUE(waitFor([&] { return screen.topAs<MessageChuliViewController>() != nullptr; }, "the marked message"));
  auto message = screen.topAs<MessageChuliViewController>();
  ASSERT_TRUE(message->isActive());
  screen.settle();
  screen.snapshot("e2e-social-message");
  // The balance is read just before the claim so the check after it can require an increase of
  // exactly 50.
  const int before = coins(a);
  ASSERT_TRUE(screen.tap(message->lingquBt()));
  ASSERT_TRUE(waitFor([&] { return message->amountLabel() != nullptr; }, "the coins"));
  screen.settle();
  EXPECT_EQ(message->amountLabel()->text(), "+50");
  EXPECT_EQ(coins(a), before + 50);
  screen.snapshot("e2e-social-message-coins");
  screen.tapAt(QPointF(20, 300));
  screen.settle();
  back();
  ASSERT_TRUE(waitFor([&] {
    // Searches by id; after returning, the refreshed list must show the gift with status 2.
    for (const Value& m : box->msgArray().list())
      if (m["id"].text() == giftId) return m["status"].integerValue() == 2;
    return false;
  }, "the claimed state on return"));
  box->clickAction(gift);
  screen.settle();
  message = screen.topAs<MessageChuliViewController>();
  ASSERT_TRUE(message);
  EXPECT_FALSE(message->isActive()) << "claimed: the block is spent";
  // Requesting the claim address from the message's dict a second time is refused with 409, and
  // the balance stays at before + 50.
  EXPECT_EQ(h.get(message->dict()["aurl"].text(), a.token).status, 409) << "the service pays once";
  EXPECT_EQ(coins(a), before + 50);
  // Three pops close the message, the mailbox and the notices page.
  back();
  back();
  back();

  // ---- The gold mine pays out, once a day, for A's own invitees ----
  // A invited B and C, who earned 30 and 24 coins today (the invitation
  // itself happens outside the program, on the page its link opens).
  EXPECT_TRUE(h.get(h.web("/promos/points/"), a.token).object().value("invitations").toObject().value("invitees").toArray().isEmpty());
  // The invitees are written straight into the server's world with their coins earned today.
  standin::SocialArea::addInvitee(h.server->api()->world(), a.uid.toLongLong(), "小B", 1, 30);
  standin::SocialArea::addInvitee(h.server->api()->world(), a.uid.toLongLong(), "小C", 0, 24);
  // Fetched after the additions so the invitations object includes both invitees.
  const QJsonObject points = h.get(h.web("/promos/points/"), a.token).object();
  auto mine = std::make_shared<FriendViewController>();
  mine->setTitleImageName("invate_title");
  mine->setTitleImageW(ui::d(497));
  mine->setTitleImageH(ui::d(125));
  // The invitations object is serialised back to JSON to build the Value the page reads.
  mine->setDict(Value::fromJson(QJsonDocument(points.value("invitations").toObject()).toJson()));
  nav()->pushViewController(mine, false);
  ASSERT_TRUE(waitFor([&] { return mine->inviteBt() && !mine->inviteBt()->isHidden(); }, "the invitation details"));
  screen.snapshot("e2e-social-goldmine");
  const int beforeMine = coins(a);
  ASSERT_TRUE(screen.tap(mine->lingquBt()));
  ASSERT_TRUE(waitFor([&] { return mine->lingquBt()->currentBackgroundImageName() == "button_gray"; }, "the claim"));
  // paid is taken from the balance difference, so the label check below uses the amount actually
  // paid.
  const int paid = coins(a) - beforeMine;
  EXPECT_EQ(paid, 5);  // a tenth of their 54
  EXPECT_EQ(mine->todayLingquLab()->text(), QString("今日领取  %1").arg(paid));
  screen.snapshot("e2e-social-goldmine-claimed");
  // A second claim is refused with 409 whatever amount it asks for, and the balance does not
  // change.
  EXPECT_EQ(h.get(h.web("/promos/invit/rewards?points=999"), a.token).status, 409) << "once a day";
  EXPECT_EQ(coins(a), beforeMine + paid);

  // The next visit shows the day's claim and nothing left to claim.
  back();
  // A fresh fetch after the claim; the revisit page gets only the data, without title image
  // settings.
  const QJsonObject again = h.get(h.web("/promos/points/"), a.token).object().value("invitations").toObject();
  auto revisit = std::make_shared<FriendViewController>();
  revisit->setDict(Value::fromJson(QJsonDocument(again).toJson()));
  nav()->pushViewController(revisit, false);
  screen.settle();
  EXPECT_EQ(revisit->todayLingquLab()->text(), QString("今日领取  %1").arg(paid));
  EXPECT_EQ(revisit->canLingquLab()->text(), "可以领取  0");
  EXPECT_EQ(revisit->lingquBt()->currentBackgroundImageName(), "button_gray");
  // Any image name requested but not found during the run fails the test; SetUp clears the list
  // first.
  EXPECT_TRUE(ui::Image::missingNames().isEmpty()) << ui::Image::missingNames().join(", ").toStdString();
}

}  // namespace
