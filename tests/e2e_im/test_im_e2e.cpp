// Instant messaging end to end: students registered on the in-process
// stand-in, each with the program's own messaging client over loopback HTTP,
// in one test process. What one does reaches the other through the service
// alone (each client polls it on the test clock); nobody is told by hand.
#include "StandinApi.h"
#include "World.h"
#include "platform/core/Scheduler.h"
#include "platform/core/TestClock.h"
#include "platform/net/HttpClient.h"
#include "platform/services/HttpIMClient.h"
#include "standin/StandinHarness.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <functional>
#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

using namespace standin_test;
using services::HttpIMClient;
using services::IMFriendOperation;
using services::IMMessage;
using services::IMNotificationType;
using services::IMSessionChange;
using services::IMSystemNotification;

namespace {

struct Student {
  QString mobile;
  QString uid;
  QString token;     // the API session
  QString account;   // "kmim" + uid
  QString imToken;
  std::shared_ptr<HttpIMClient> im;
};

class ImRoad : public ::testing::Test {
 protected:
  void SetUp() override { net::HttpClient::setShared(nullptr); }

  QString imHost() const { return QString("http://127.0.0.1:%1").arg(h.ports.api); }

  // Registers a student through the API (SMS code, signed body) and gives
  // the sign-in reply's messaging account.
  Student registerStudent(const QString& mobile) {
    Student s;
    s.mobile = mobile;
    HttpResult code = h.requestCode(mobile, "1");
    HttpResult reg = h.postJson(h.api("/users"), Harness::signedBody("r", mobile, md5("secret1"),
                                                                     QString::fromLatin1(code.headers.value("x-debug-code"))));
    EXPECT_EQ(reg.status, 200) << reg.body.toStdString();
    const QJsonObject o = reg.object();
    s.token = o.value("token").toString();
    s.uid = QString::number(o.value("user").toObject().value("uid").toInteger());
    s.account = o.value("im").toObject().value("accid").toString();
    s.imToken = o.value("im").toObject().value("acctoken").toString();
    EXPECT_EQ(s.account, "kmim" + s.uid);
    return s;
  }

  std::shared_ptr<HttpIMClient> client() {
    auto im = std::make_shared<HttpIMClient>(nullptr, imHost());
    im->registerApp("kemora-local-im-app-key", "devPush");
    return im;
  }

  // Registers and logs the student's client in.
  Student signedIn(const QString& mobile) {
    Student s = registerStudent(mobile);
    s.im = client();
    QString error = "not called";
    s.im->login(s.account, s.imToken, [&](const QString& e) { error = e; });
    EXPECT_TRUE(waitFor([&] { return error != "not called"; }, "the login"));
    EXPECT_EQ(error, "");
    EXPECT_EQ(s.im->currentAccount(), s.account);
    return s;
  }

  // Runs the loop (real sockets, the test clock in small steps) until `done`.
  bool waitFor(const std::function<bool()>& done, const char* what) {
    QElapsedTimer guard;
    guard.start();
    while (!done()) {
      if (guard.elapsed() > 20000) {
        ADD_FAILURE() << "timed out waiting for " << what;
        return false;
      }
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
      clock.advance(0.05);
    }
    return true;
  }
  // Runs an operation and gives its error text once it completed.
  QString run(const std::function<void(services::IMCompletion)>& call) {
    QString error = "not called";
    call([&](const QString& e) { error = e; });
    waitFor([&] { return error != "not called"; }, "a completion");
    return error;
  }
  IMMessage send(Student& from, const Student& to, const QString& text) {
    QString error = "not called";
    IMMessage sent;
    from.im->sendText(to.account, text, [&](const QString& e, const IMMessage& m) {
      error = e;
      sent = m;
    });
    waitFor([&] { return error != "not called"; }, "a send");
    EXPECT_EQ(error, "") << text.toStdString();
    return sent;
  }
  static QStringList texts(const QList<IMMessage>& list) {
    QStringList out;
    for (const IMMessage& m : list) out << m.text;
    return out;
  }

  platform::TestClock clock;
  Harness h;
};

TEST_F(ImRoad, TwoStudentsBecomeFriendsChatBlacklistAndPart) {
  Student a = signedIn("13911110001");
  Student b = signedIn("13911110002");
  Student c = signedIn("13911110003");
  auto screenB = std::make_shared<int>(0);
  QList<IMSystemNotification> heardB;
  QList<IMMessage> incomingB;
  b.im->addSystemNotificationListener(screenB, [&](const IMSystemNotification& n) { heardB << n; });
  b.im->addMessageListener(screenB, [&](const IMMessage& m) { incomingB << m; });
  auto pageA = std::make_shared<int>(0);
  QStringList sessionsHeardA;
  a.im->addRecentSessionListener(pageA, [&](IMSessionChange change, const services::IMRecentSession& s, int total) {
    sessionsHeardA << QString("%1 %2 %3").arg(change == IMSessionChange::Added ? "added" : "updated", s.peer).arg(total);
  });

  // ---- A asks; B hears of it without doing anything ----
  EXPECT_EQ(run([&](auto done) { a.im->requestFriend(b.account, "我是小A", done); }), "");
  ASSERT_TRUE(waitFor([&] { return b.im->unreadSystemNotificationCount() == 1; }, "the request at B"));
  const IMSystemNotification request = b.im->systemNotifications(20).first();
  EXPECT_EQ(request.type, IMNotificationType::FriendOperation);
  EXPECT_EQ(int(request.type), 5);
  EXPECT_EQ(request.operation, IMFriendOperation::Request);
  EXPECT_EQ(request.source, a.account);
  EXPECT_EQ(request.postscript, "我是小A");
  EXPECT_EQ(request.handledStatus, 0);
  EXPECT_EQ(b.im->user(a.account).account, a.account) << "the asker's record comes with the notification";
  ASSERT_TRUE(waitFor([&] { return !heardB.isEmpty(); }, "B's notification listener"));
  EXPECT_EQ(heardB.first().notificationId, request.notificationId);
  b.im->markAllSystemNotificationsRead();
  EXPECT_EQ(b.im->unreadSystemNotificationCount(), 0) << "at once";

  // ---- B accepts, keeps the request handled, greets ----
  EXPECT_EQ(run([&](auto done) { b.im->acceptFriend(a.account, done); }), "");
  EXPECT_TRUE(b.im->isMyFriend(a.account)) << "at once";
  b.im->setNotificationHandled(request.notificationId, 1);
  EXPECT_EQ(b.im->systemNotifications(20).first().handledStatus, 1);
  EXPECT_EQ(run([&](auto done) { b.im->acceptFriend(a.account, done); }), "没有找到该好友申请") << "answered once";
  const IMMessage greeting = send(b, a, "我通过了你的好友请求，现在我们可以开始聊天了~");
  EXPECT_TRUE(greeting.outgoing);
  EXPECT_EQ(greeting.from, b.account);

  ASSERT_TRUE(waitFor([&] { return a.im->isMyFriend(b.account) && a.im->totalUnreadCount() == 1; },
                      "the friendship and the greeting at A"));
  const IMSystemNotification accepted = a.im->systemNotifications(20).first();
  EXPECT_EQ(accepted.operation, IMFriendOperation::Accept);
  EXPECT_EQ(accepted.source, b.account);
  ASSERT_EQ(a.im->recentSessions().size(), 1);
  EXPECT_EQ(a.im->recentSessions().first().peer, b.account);
  EXPECT_EQ(a.im->recentSessions().first().unreadCount, 1);
  EXPECT_EQ(a.im->recentSessions().first().lastMessage.text, greeting.text);
  EXPECT_FALSE(a.im->messages(b.account, 30).last().outgoing);
  ASSERT_TRUE(waitFor([&] { return !sessionsHeardA.isEmpty(); }, "A's conversation listener"));
  EXPECT_EQ(sessionsHeardA.first(), "added " + b.account + " 1");

  // A reads the conversation: its unread count is 0 at once, and stays so.
  a.im->markAllMessagesRead(b.account);
  EXPECT_EQ(a.im->totalUnreadCount(), 0);
  EXPECT_EQ(a.im->recentSessions().first().unreadCount, 0);

  // ---- Chat both ways ----
  send(a, b, "你好呀");
  send(a, b, "明天一起做题吧");
  ASSERT_TRUE(waitFor([&] { return b.im->totalUnreadCount() == 2; }, "A's texts at B"));
  EXPECT_EQ(texts(b.im->messages(a.account, 30)),
            QStringList({greeting.text, "你好呀", "明天一起做题吧"}));
  ASSERT_TRUE(waitFor([&] { return incomingB.size() == 2; }, "B's message listener"));
  EXPECT_EQ(incomingB.last().text, "明天一起做题吧");
  EXPECT_EQ(incomingB.last().peer(), a.account);
  EXPECT_EQ(a.im->totalUnreadCount(), 0) << "what A sent is not unread for A";

  // Recent conversations newest first: C writes to B after A did.
  send(c, b, "我是小C，可以加你吗");
  ASSERT_TRUE(waitFor([&] { return b.im->recentSessions().size() == 2; }, "C's conversation at B"));
  EXPECT_EQ(b.im->recentSessions().at(0).peer, c.account);
  EXPECT_EQ(b.im->recentSessions().at(1).peer, a.account);
  EXPECT_EQ(b.im->recentSessions().at(1).unreadCount, 2);
  EXPECT_EQ(b.im->totalUnreadCount(), 3);
  b.im->markAllMessagesRead(a.account);
  b.im->markAllMessagesRead(c.account);
  EXPECT_EQ(b.im->totalUnreadCount(), 0);

  // ---- B blacklists A: A's texts no longer arrive (A is not told) ----
  EXPECT_EQ(run([&](auto done) { b.im->addToBlacklist(a.account, done); }), "");
  EXPECT_TRUE(b.im->isInBlacklist(a.account));
  EXPECT_EQ(b.im->blacklist(), QStringList{a.account});
  const IMMessage blocked = send(a, b, "还在吗？");
  EXPECT_FALSE(blocked.messageId.isEmpty()) << "the sender's side looks sent";
  EXPECT_EQ(a.im->messages(b.account, 30).last().text, "还在吗？");
  send(c, b, "在吗");  // sent after A's: once it arrives, A's would have too
  ASSERT_TRUE(waitFor([&] { return b.im->totalUnreadCount() == 1; }, "C's second text at B"));
  EXPECT_EQ(b.im->recentSessions().first().peer, c.account);
  EXPECT_EQ(texts(b.im->messages(a.account, 30)).last(), "明天一起做题吧") << "A's text never reached B";
  EXPECT_EQ(incomingB.last().text, "在吗");
  // Parted on B's side, and a blacklisted asker's request is not heard of.
  EXPECT_EQ(run([&](auto done) { b.im->deleteFriend(a.account, done); }), "");
  EXPECT_EQ(run([&](auto done) { a.im->requestFriend(b.account, "再加一次", done); }), "");
  send(c, b, "还有我");
  ASSERT_TRUE(waitFor([&] { return b.im->totalUnreadCount() == 2; }, "C's third text at B"));
  EXPECT_EQ(b.im->systemNotifications(20).first().notificationId, request.notificationId);

  // Off the blacklist, A's texts arrive again.
  EXPECT_EQ(run([&](auto done) { b.im->removeFromBlacklist(a.account, done); }), "");
  EXPECT_TRUE(b.im->blacklist().isEmpty());
  send(a, b, "我又来啦");
  ASSERT_TRUE(waitFor([&] { return b.im->messages(a.account, 30).last().text == "我又来啦"; }, "A's text after"));

  // ---- Deleted on one side, the friendship is gone on both ----
  EXPECT_FALSE(b.im->isMyFriend(a.account));
  ASSERT_TRUE(waitFor([&] { return !a.im->isMyFriend(b.account); }, "the deletion at A"));
  EXPECT_EQ(run([&](auto done) { a.im->deleteFriend(b.account, done); }), "对方不是你的好友");

  // ---- The service keeps it all: B on a fresh client finds the conversation ----
  auto again = client();
  QString error = "not called";
  again->login(b.account, b.imToken, [&](const QString& e) { error = e; });
  ASSERT_TRUE(waitFor([&] { return error != "not called"; }, "B's second login"));
  EXPECT_EQ(error, "");
  EXPECT_EQ(texts(again->messages(a.account, 30)),
            QStringList({greeting.text, "你好呀", "明天一起做题吧", "我又来啦"}));
  EXPECT_EQ(again->recentSessions().size(), 2);
  EXPECT_EQ(again->totalUnreadCount(), b.im->totalUnreadCount());
  EXPECT_TRUE(again->friends().isEmpty());

  b.im->removeMessageListener(screenB.get());
  a.im->removeRecentSessionListener(pageA.get());
}

// The service checks who is who: a wrong token logs nobody in, the sender is
// the session's student whatever the request says, and a peer must exist.
TEST_F(ImRoad, TheServiceTrustsOnlyTheSession) {
  Student a = signedIn("13922220001");
  Student b = signedIn("13922220002");

  auto intruder = client();
  QString error = "not called";
  intruder->login(a.account, "not-the-token", [&](const QString& e) { error = e; });
  ASSERT_TRUE(waitFor([&] { return error != "not called"; }, "the refused login"));
  EXPECT_EQ(error, "即时通讯账号或令牌错误");
  EXPECT_FALSE(intruder->isLoggedIn());
  error = "not called";
  intruder->login(a.account, b.imToken, [&](const QString& e) { error = e; });
  ASSERT_TRUE(waitFor([&] { return error != "not called"; }, "another student's token"));
  EXPECT_FALSE(error.isEmpty());
  EXPECT_FALSE(intruder->isLoggedIn());

  // Without a messaging session nothing is served; the API's token is no session.
  EXPECT_EQ(h.get(h.web("/im/sync"), QString()).status, 401);
  EXPECT_EQ(h.send("GET", h.web("/im/sync"), {}, a.token).status, 401);

  // A request naming another sender still comes from the session's student.
  HttpResult login = h.send("POST", h.web("/im/login"),
                            QJsonDocument(QJsonObject{{"accid", a.account}, {"token", a.imToken}}).toJson(), {},
                            {{"AppKey", "k"}});
  const QString session = login.object().value("session").toString();
  ASSERT_FALSE(session.isEmpty()) << login.body.toStdString();
  const QList<QPair<QByteArray, QByteArray>> auth = {{"Authorization", ("IM " + session).toUtf8()}};
  HttpResult sent = h.send("POST", h.web("/im/messages"),
                           QJsonDocument(QJsonObject{{"to", b.account}, {"from", "kmim1"}, {"text", "hi"}}).toJson(), {},
                           auth);
  EXPECT_EQ(sent.object().value("message").toObject().value("from").toString(), a.account) << sent.body.toStdString();
  for (const QString& peer : {QString("kmim999999"), QString("13922220002"), QString("kmim"), QString()}) {
    HttpResult r = h.send("POST", h.web("/im/messages"),
                          QJsonDocument(QJsonObject{{"to", peer}, {"text", "hi"}}).toJson(), {}, auth);
    EXPECT_EQ(r.status, 404) << peer.toStdString();
    EXPECT_EQ(r.object().value("msg").toString(), "对方账号不存在");
  }
  // Another student's notification cannot be marked.
  EXPECT_EQ(run([&](auto done) { b.im->requestFriend(a.account, "", done); }), "");
  ASSERT_TRUE(waitFor([&] { return a.im->unreadSystemNotificationCount() == 1; }, "the request at A"));
  const QString note = a.im->systemNotifications(1).first().notificationId;
  HttpResult bLogin = h.send("POST", h.web("/im/login"),
                             QJsonDocument(QJsonObject{{"accid", b.account}, {"token", b.imToken}}).toJson(), {},
                             {{"AppKey", "k"}});
  const QList<QPair<QByteArray, QByteArray>> bAuth = {
      {"Authorization", ("IM " + bLogin.object().value("session").toString()).toUtf8()}};
  EXPECT_EQ(h.send("POST", h.web("/im/notifications/" + note + "/handled"), R"({"status":1})", {}, bAuth).status, 404);

  // Client-side refusals come back as the service words them.
  EXPECT_EQ(run([&](auto done) { a.im->addToBlacklist("kmim999999", done); }), "对方账号不存在");
  EXPECT_EQ(run([&](auto done) { a.im->requestFriend(a.account, "", done); }), "不能对自己进行此操作");
  QString sendError = "not called";
  a.im->sendText(b.account, "   ", [&](const QString& e, const IMMessage&) { sendError = e; });
  ASSERT_TRUE(waitFor([&] { return sendError != "not called"; }, "a blank send"));
  EXPECT_EQ(sendError, "消息内容不能为空");
}

// User records follow the profile; a session the service forgot is renewed
// with the login's own credentials; logging out forgets everything held.
TEST_F(ImRoad, RecordsFollowTheProfileAndSessionsRenew) {
  Student a = signedIn("13933330001");
  Student b = signedIn("13933330002");
  EXPECT_EQ(h.putJson(h.api("/users/" + b.uid), QJsonObject{{"realname", "小红"}}, b.token).status, 200);
  EXPECT_EQ(h.putJson(h.api("/users/" + b.uid), QJsonObject{{"gender", 1}}, b.token).status, 200);
  QList<services::IMUser> users;
  QString error = "not called";
  a.im->fetchUsers({b.account, "kmim999999"}, [&](const QString& e, const QList<services::IMUser>& u) {
    error = e;
    users = u;
  });
  ASSERT_TRUE(waitFor([&] { return error != "not called"; }, "the user records"));
  ASSERT_EQ(users.size(), 1);
  EXPECT_EQ(users[0].nickname, "小红");
  EXPECT_EQ(users[0].gender, services::IMGenderGirl) << "the profile's girl (1) is the service's 0";
  EXPECT_EQ(a.im->user(b.account).nickname, "小红");

  // The service forgets A's session: A's next look logs in again by itself.
  h.server->api()->world().exec("DELETE FROM im_logins WHERE uid = ?", {a.uid.toLongLong()});
  send(b, a, "还在吗");
  ASSERT_TRUE(waitFor([&] { return a.im->totalUnreadCount() == 1; }, "the text after the session was renewed"));
  EXPECT_EQ(a.im->currentAccount(), a.account);

  EXPECT_EQ(run([&](auto done) { a.im->logout(done); }), "");
  EXPECT_FALSE(a.im->isLoggedIn());
  EXPECT_TRUE(a.im->recentSessions().isEmpty());
  EXPECT_EQ(a.im->totalUnreadCount(), 0);
  QString sendError;
  a.im->sendText(b.account, "hi", [&](const QString& e, const IMMessage&) { sendError = e; });
  ASSERT_TRUE(waitFor([&] { return !sendError.isEmpty(); }, "a send while logged out"));
  EXPECT_EQ(sendError, "尚未登录即时通讯");
}

}  // namespace
