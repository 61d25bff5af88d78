// The messaging client of the program against a scripted service: what it
// sends, how it polls, and that no reply (HTML pages, wrong types, refusals,
// a look answered after a change of ours) breaks what it holds.
#include "FakeHttp.h"
#include "platform/core/TestClock.h"
#include "platform/services/HttpIMClient.h"

#include <gtest/gtest.h>

using platform::Value;
using services::HttpIMClient;

namespace {

// Qt's message handler is a plain function pointer with no captures, so the running test's log is
// reached through this global. It is null outside a test.
QStringList* gLog = nullptr;

// Collects every logged message so the tests can search them for secrets.
void capture(QtMsgType, const QMessageLogContext&, const QString& message) {
  if (gLog) gLog->append(message);
}

// Every request URL the client builds is expected to start with this host.
const QString kHost = "http://im.test:9";

// A snapshot of the service: kmim2 a friend, one conversation with kmim2
// holding `unread` unread messages.
Value snapshot(int rev, int unread) {
  // The one message held. Its id 7 is also the cursor, so the next look asks for messages after 7.
  const Value last{{"id", 7}, {"from", "kmim2"}, {"to", "kmim1"}, {"text", "在吗"}, {"time", 1765584000.5}};
  // rev and cursor come back in the next look's address as rev and after. unread is the
  // conversation's count, which totalUnreadCount reports.
  return Value{{"code", 0},
               {"changed", true},
               {"rev", rev},
               {"account", "kmim1"},
               {"friends", Value::List{"kmim2"}},
               {"blacklist", Value::List{}},
               {"sessions", Value::List{Value{{"peer", "kmim2"}, {"unread", unread}, {"last", last}}}},
               {"notifications", Value::List{Value{{"id", 3}, {"from", "kmim2"}, {"to", "kmim1"}, {"type", 5},
                                                   {"operation", 2}, {"postscript", "我是小明"}, {"read", false},
                                                   {"handled", 0}}}},
               {"unreadNotifications", 1},
               {"users", Value::List{Value{{"account", "kmim2"}, {"nickname", "小明"}, {"avatar", ""}, {"gender", 1}}}},
               {"histories", Value{{"kmim2", Value::List{last}}}},
               {"messages", Value::List{}},
               {"cursor", 7},
               {"more", false}};
}

class HttpIMClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // gLog is set before the handler goes in, so no message reaches capture without a target.
    gLog = &log;
    previous = qInstallMessageHandler(capture);
    // The app key given here comes back as the AppKey header of the login request.
    im->registerApp("app-key", "devPush");
  }
  void TearDown() override {
    // Puts back the handler that was installed before the test and removes the fake service.
    qInstallMessageHandler(previous);
    gLog = nullptr;
    FakeHttp::uninstall();
  }

  // Logs in, answering the login and the first look by hand.
  void loginWith(const Value& first) {
    QString error = "not called";
    // The callback gets an empty string on success; "not called" stays if it never runs.
    im->login("kmim1", "t0ken-xyz", [&](const QString& e) { error = e; });
    // Later requests send the session from this reply as "IM S3ss10n".
    ASSERT_TRUE(http->respond("POST", "/im/login", FakeHttp::Reply::json(Value{{"code", 0}, {"session", "S3ss10n"}})));
    clock.runPending();
    // The first look is answered separately, and the login callback runs only after it.
    ASSERT_TRUE(http->respond("GET", "/im/sync", FakeHttp::Reply::json(first)));
    clock.runPending();
    ASSERT_EQ(error, "");
  }
  int syncs() const { return http->count("GET", "/im/sync"); }

  platform::TestClock clock;
  // Declared before im, so the fake is installed before the client is built.
  std::shared_ptr<FakeHttp> http = FakeHttp::install();
  std::shared_ptr<HttpIMClient> im = std::make_shared<HttpIMClient>(nullptr, kHost);
  QStringList log;
  QtMessageHandler previous = nullptr;
};

TEST_F(HttpIMClientTest, LogsInLooksAtOnceThenPollsAndNeverLogsASecret) {
  QString error = "not called";
  im->login("kmim1", "t0ken-xyz", [&](const QString& e) { error = e; });
  // last() is the request just sent: the login goes out at once, before any clock step.
  const FakeHttp::Request login = http->last();
  EXPECT_EQ(login.method, "POST");
  EXPECT_EQ(login.url, kHost + "/im/login");
  EXPECT_EQ(login.jsonBody["accid"].text(), "kmim1");
  EXPECT_EQ(login.jsonBody["token"].text(), "t0ken-xyz");
  EXPECT_EQ(login.header("AppKey"), "app-key");
  // No session exists yet, so the login carries no Authorization header.
  EXPECT_FALSE(login.hasHeader("Authorization"));
  EXPECT_FALSE(im->isLoggedIn()) << "logged in by the service's answer";

  ASSERT_TRUE(http->respond("POST", "/im/login", FakeHttp::Reply::json(Value{{"code", 0}, {"session", "S3ss10n"}})));
  clock.runPending();
  const FakeHttp::Request* first = http->findLast("GET", "/im/sync");
  ASSERT_TRUE(first);
  // rev=-1 and after=-1 ask for the whole state and all messages.
  EXPECT_EQ(first->url, kHost + "/im/sync?rev=-1&after=-1");
  EXPECT_EQ(first->header("Authorization"), "IM S3ss10n");
  // The login callback waits for the first look, not just for the login reply.
  EXPECT_EQ(error, "not called") << "the login completes once the first look filled the client";
  ASSERT_TRUE(http->respond("GET", "/im/sync", FakeHttp::Reply::json(snapshot(4, 2))));
  clock.runPending();
  EXPECT_EQ(error, "");
  EXPECT_EQ(im->currentAccount(), "kmim1");
  EXPECT_EQ(im->friends(), QStringList{"kmim2"});
  EXPECT_EQ(im->totalUnreadCount(), 2);
  EXPECT_EQ(im->messages("kmim2", 30).size(), 1);
  EXPECT_EQ(im->user("kmim2").nickname, "小明");
  EXPECT_EQ(im->unreadSystemNotificationCount(), 1);
  // Operation 2 in the snapshot's notification reads back as a friend request.
  EXPECT_EQ(im->systemNotifications().first().operation, services::IMFriendOperation::Request);

  // Every two seconds a look with what is held; nothing new, nothing changes.
  http->onPath("GET", "/im/sync").always().json(Value{{"code", 0}, {"changed", false}, {"rev", 4}});
  // Polling is every two seconds: no look at 1.9, the second look at 2.1, the third at 4.1.
  clock.advance(1.9);
  EXPECT_EQ(syncs(), 1);
  clock.advance(0.2);
  EXPECT_EQ(syncs(), 2);
  // rev 4 and after 7 come from the snapshot's rev and cursor.
  EXPECT_EQ(http->findLast("GET", "/im/sync")->url, kHost + "/im/sync?rev=4&after=7");
  clock.advance(2.0);
  EXPECT_EQ(syncs(), 3);
  EXPECT_EQ(im->friends(), QStringList{"kmim2"});
  // At least every thirty seconds the whole state again (user records change unseen).
  clock.advance(30);
  bool full = false;
  for (const auto* r : http->findAll("GET", "/im/sync")) full |= r->url.contains("rev=-1&after=7");
  EXPECT_TRUE(full);

  // Neither the login token nor the session may appear in any log line captured since SetUp.
  for (const QString& line : log) {
    EXPECT_FALSE(line.contains("t0ken-xyz")) << line.toStdString();
    EXPECT_FALSE(line.contains("S3ss10n")) << line.toStdString();
  }
  // Logged out, it stops looking.
  im->logout(nullptr);
  clock.runPending();
  const int before = syncs();
  clock.advance(10);
  EXPECT_EQ(syncs(), before);
  EXPECT_TRUE(im->friends().isEmpty());
}

TEST_F(HttpIMClientTest, NoReplyBreaksWhatItHolds) {
  loginWith(snapshot(4, 2));
  const struct {
    const char* name;
    FakeHttp::Reply reply;
  } replies[] = {
      {"an HTML page", FakeHttp::Reply::text("<html>502 Bad Gateway</html>", "text/html")},
      {"an error page", FakeHttp::Reply::text("<html>oops</html>", "text/html", 500)},
      {"a list", FakeHttp::Reply::json(Value::List{1, 2})},
      {"null", FakeHttp::Reply::text("null", "application/json")},
      {"truncated", FakeHttp::Reply::text("{\"code\":0,\"changed\":tr", "application/json")},
      {"empty", FakeHttp::Reply::text("", "application/json")},
      {"a refusal", FakeHttp::Reply::json(Value{{"code", 500}, {"msg", "服务器忙"}}, 500)},
      {"a code of text", FakeHttp::Reply::json(Value{{"code", "x"}, {"changed", true}, {"friends", Value::List{}}})},
      {"wrong types",
       FakeHttp::Reply::json(Value{{"code", 0},
                                   {"changed", true},
                                   {"rev", Value::null()},
                                   {"friends", 5},
                                   {"blacklist", "kmim3"},
                                   {"sessions", "x"},
                                   {"users", Value::List{Value::null(), 3, Value{{"account", 7}}}},
                                   {"notifications", Value{{"id", 1}}},
                                   {"unreadNotifications", "many"},
                                   {"histories", 4},
                                   {"messages", Value::List{Value::Map{}, Value{{"id", 9}, {"text", 1}}}},
                                   {"cursor", "abc"}})},
      {"nulls in lists",
       FakeHttp::Reply::json(Value{{"code", 0},
                                   {"changed", true},
                                   {"friends", Value::List{"kmim2", Value::null()}},
                                   {"sessions", Value::List{Value::null(), Value{{"peer", "kmim2"}, {"unread", 2},
                                                                                 {"last", Value{{"id", 7}, {"from", "kmim2"},
                                                                                                {"to", "kmim1"}}}}}},
                                   {"notifications", Value::List{Value::null(), Value{{"id", 3}, {"type", "5"}}}}})},
      {"no answer", FakeHttp::Reply::timedOut()},
  };
  // After each bad reply the state from login must hold in full: the account, the friend, 2
  // unread, one session, one message and one notification.
  for (const auto& c : replies) {
    SCOPED_TRACE(c.name);
    // Time passes so the next look is sent; respond then answers that pending look.
    clock.advance(HttpIMClient::kRetryInterval);
    ASSERT_TRUE(http->respond("GET", "/im/sync", c.reply));
    clock.runPending();
    EXPECT_EQ(im->currentAccount(), "kmim1");
    EXPECT_EQ(im->friends(), QStringList{"kmim2"});
    EXPECT_EQ(im->totalUnreadCount(), 2);
    EXPECT_EQ(im->recentSessions().size(), 1);
    EXPECT_EQ(im->messages("kmim2", 30).size(), 1);
    EXPECT_EQ(im->systemNotifications().size(), 1);
    // Whatever came, it looks again.
    clock.advance(HttpIMClient::kRetryInterval);
    // After any bad reply exactly one new look is pending, so the client neither stops nor sends
    // several.
    EXPECT_EQ(http->pendingCount(), 1);
    // A nothing-new reply closes the cycle, so the next case starts from the same state.
    http->respond("GET", "/im/sync", FakeHttp::Reply::json(Value{{"code", 0}, {"changed", false}, {"rev", 4}}));
    clock.runPending();
  }
}

// A look answered after a change of ours started may predate the change: it
// is not taken; the look after the change is.
TEST_F(HttpIMClientTest, ALookOlderThanAChangeOfOursIsNotTaken) {
  loginWith(snapshot(4, 2));
  // After one poll interval a look is in flight, sent before the change below.
  clock.advance(HttpIMClient::kPollInterval);
  ASSERT_EQ(http->pendingCount(), 1);  // a look on its way
  QStringList heard;
  // The int only serves as the listener's owner key and lives until the end of the test.
  auto page = std::make_shared<int>(0);
  im->addRecentSessionListener(page, [&](services::IMSessionChange, const services::IMRecentSession& s, int total) {
    // Records peer:unread:total for each change the listener hears.
    heard << QString("%1:%2:%3").arg(s.peer).arg(s.unreadCount).arg(total);
  });
  // The change is applied locally at once and sent as a POST carrying the session header.
  im->markAllMessagesRead("kmim2");
  EXPECT_EQ(im->totalUnreadCount(), 0) << "at once";
  const FakeHttp::Request* read = http->findLast("POST", "/im/sessions/kmim2/read");
  ASSERT_TRUE(read);
  EXPECT_EQ(read->header("Authorization"), "IM S3ss10n");

  // This look has a higher rev but was started before the change, so its unread count of 2 must be
  // ignored.
  ASSERT_TRUE(http->respond("GET", "/im/sync", FakeHttp::Reply::json(snapshot(5, 2))));
  clock.runPending();
  EXPECT_EQ(im->totalUnreadCount(), 0) << "the older look is not taken";
  // Only one session change is heard, the local one to 0; the discarded look causes none.
  EXPECT_EQ(heard, QStringList{"kmim2:0:0"});

  ASSERT_TRUE(http->respond("POST", "/im/sessions/kmim2/read", FakeHttp::Reply::json(Value{{"code", 0}})));
  clock.runPending();
  // Once the POST is answered, a new look goes out without waiting for the poll interval.
  ASSERT_EQ(http->pendingCount(), 1) << "the change done, it looks again at once";
  // This look began after the change, so it is taken.
  ASSERT_TRUE(http->respond("GET", "/im/sync", FakeHttp::Reply::json(snapshot(6, 0))));
  clock.runPending();
  EXPECT_EQ(im->totalUnreadCount(), 0);
}

TEST_F(HttpIMClientTest, AForgottenSessionLogsInAgainAndARefusedLoginLogsOut) {
  loginWith(snapshot(4, 2));
  clock.advance(HttpIMClient::kPollInterval);
  // A 401 on a look means the session is gone. The client logs in again with the stored token and
  // keeps the account and what it held.
  ASSERT_TRUE(http->respond("GET", "/im/sync",
                            FakeHttp::Reply::json(Value{{"code", 401}, {"msg", "即时通讯登录已失效，请重新登录"}}, 401)));
  clock.runPending();
  EXPECT_EQ(im->currentAccount(), "kmim1") << "still the student's";
  ASSERT_EQ(http->count("POST", "/im/login"), 2);
  EXPECT_EQ(http->findLast("POST", "/im/login")->jsonBody["token"].text(), "t0ken-xyz");
  EXPECT_EQ(im->totalUnreadCount(), 2) << "what was held stays";

  // The token itself is refused now: logged out, nothing held.
  ASSERT_TRUE(http->respond("POST", "/im/login",
                            FakeHttp::Reply::json(Value{{"code", 403}, {"msg", "即时通讯账号或令牌错误"}}, 403)));
  // A 403 on that login refuses the token itself, which ends the login and empties the state.
  clock.runPending();
  EXPECT_FALSE(im->isLoggedIn());
  EXPECT_EQ(im->totalUnreadCount(), 0);
  // Sixty seconds pass with no request pending, so polling and retries have stopped.
  clock.advance(60);
  EXPECT_EQ(http->pendingCount(), 0);
}

// Another student signing in on the same client: the first one's session
// ends at the service and nothing of the first stays behind.
TEST_F(HttpIMClientTest, ALoginAsAnotherStudentEndsTheFirst) {
  loginWith(snapshot(4, 2));
  // Logging in as another account first ends the old session at the service, using the old session
  // header. It then clears everything held before the new login is answered.
  im->login("kmim9", "other", nullptr);
  const FakeHttp::Request* ended = http->findLast("POST", "/im/logout");
  ASSERT_TRUE(ended);
  EXPECT_EQ(ended->header("Authorization"), "IM S3ss10n");
  EXPECT_EQ(im->currentAccount(), "");
  EXPECT_TRUE(im->friends().isEmpty());
  EXPECT_EQ(im->totalUnreadCount(), 0);
  EXPECT_TRUE(im->messages("kmim2", 30).isEmpty());
  // The new login does not carry the old session.
  EXPECT_FALSE(http->findLast("POST", "/im/login")->hasHeader("Authorization"));
}

TEST_F(HttpIMClientTest, AnUnreachableServiceIsTriedAgain) {
  QString error = "not called";
  im->login("kmim1", "t0ken-xyz", [&](const QString& e) { error = e; });
  // An unreachable service fails the login at once with this message, and the client is not logged
  // in.
  ASSERT_TRUE(http->respond("POST", "/im/login", FakeHttp::Reply::unreachable()));
  clock.runPending();
  EXPECT_EQ(error, "网络不给力，请稍后再试");
  EXPECT_FALSE(im->isLoggedIn());
  // After kRetryInterval the login is sent again without a new call.
  clock.advance(HttpIMClient::kRetryInterval);
  ASSERT_EQ(http->count("POST", "/im/login"), 2);
  ASSERT_TRUE(http->respond("POST", "/im/login", FakeHttp::Reply::json(Value{{"code", 0}, {"session", "S2"}})));
  clock.runPending();
  // The account is set by the login reply, while the unread count waits for the first look.
  EXPECT_EQ(im->currentAccount(), "kmim1");
  ASSERT_TRUE(http->respond("GET", "/im/sync", FakeHttp::Reply::json(snapshot(1, 1))));
  clock.runPending();
  EXPECT_EQ(im->totalUnreadCount(), 1);
}

}  // namespace
