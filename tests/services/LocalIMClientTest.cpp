// The local instant-messaging client: accounts, chat between two accounts of
// the same process, listeners, friends, blacklist and notifications.
#include "platform/core/TestClock.h"
#include "platform/services/LocalIMClient.h"

#include <gtest/gtest.h>

using services::IMFriendOperation;
using services::IMMessage;
using services::IMNotificationType;
using services::IMSessionChange;
using services::LocalIMClient;

namespace {

// Each test gets a fresh TestClock and LocalIMClient; completions and listener calls only run when
// clock.runPending() drains the queued work, as the tests below check.
class LocalIMClientTest : public ::testing::Test {
 protected:
  // Registering comes before any login, because a client that never registered refuses login with
  // its own error (see LoginRefusals).
  void SetUp() override { im.registerApp("0123456789abcdef0123456789abcdef", "devPush"); }

  // Logs in and lets the completion run; gives the error text.
  QString loginNow(const QString& account, const QString& token = "t0ken") {
    // The sentinel stays if the completion never runs, so a missing callback shows up as a
    // mismatch rather than passing as the empty success text.
    QString error = "not called";
    im.login(account, token, [&](const QString& e) { error = e; });
    clock.runPending();
    return error;
  }
  // Generic form of loginNow for any call taking an IMCompletion: passes a completion that records
  // the error, drains the clock and returns the text, where an empty string means success.
  QString run(const std::function<void(services::IMCompletion)>& call) {
    QString error = "not called";
    call([&](const QString& e) { error = e; });
    clock.runPending();
    return error;
  }

  // Declared before im, so by C++ member order the clock is built before the client and destroyed
  // after it.
  platform::TestClock clock;
  LocalIMClient im;
};

// Login is asynchronous: neither the callback nor isLoggedIn change until runPending, inside the
// callback currentAccount already reports the new account, and logout resets it to the empty
// string.
TEST_F(LocalIMClientTest, LoginCompletesOnTheLoopAndLogoutForgetsTheAccount) {
  bool called = false;
  im.login("kmim12", "t0ken", [&](const QString& error) {
    called = true;
    EXPECT_TRUE(error.isEmpty());
    EXPECT_EQ(im.currentAccount(), "kmim12");
  });
  EXPECT_FALSE(called);
  EXPECT_FALSE(im.isLoggedIn());
  clock.runPending();
  EXPECT_TRUE(called);
  EXPECT_TRUE(im.isLoggedIn());

  EXPECT_EQ(run([&](auto done) { im.logout(done); }), "");
  EXPECT_FALSE(im.isLoggedIn());
  EXPECT_EQ(im.currentAccount(), "");
}

TEST_F(LocalIMClientTest, LoginRefusals) {
  // A whitespace-only account is refused with the same error as an empty one, and an empty token
  // has its own error.
  const struct {
    QString account;
    QString token;
    QString error;
  } cases[] = {
      {"", "t", "账号不能为空"},
      {"  ", "t", "账号不能为空"},
      {"kmim12", "", "登录令牌无效"},
  };
  // Each refusal leaves the client logged out, so every case starts from the same state.
  for (const auto& c : cases) {
    EXPECT_EQ(loginNow(c.account, c.token), c.error) << c.account.toStdString();
    EXPECT_FALSE(im.isLoggedIn());
  }
  // This client never called registerApp; its completion is still delivered by the fixture clock's
  // runPending.
  LocalIMClient unregistered;
  QString error;
  unregistered.login("kmim12", "t", [&](const QString& e) { error = e; });
  clock.runPending();
  EXPECT_EQ(error, "即时通讯服务尚未注册");
  EXPECT_FALSE(unregistered.isLoggedIn());
}

// Logout while a login is still queued cancels it: the queued completion later gets the
// cancellation error instead of success. Logout also accepts a null completion.
TEST_F(LocalIMClientTest, LogoutBeforeALoginCompletesCancelsIt) {
  QString error = "not called";
  im.login("kmim12", "t", [&](const QString& e) { error = e; });
  im.logout(nullptr);
  clock.runPending();
  EXPECT_EQ(error, "登录已取消");
  EXPECT_FALSE(im.isLoggedIn());
}

// autoLogin takes effect without a clock run, and an empty token leaves the client logged out.
TEST_F(LocalIMClientTest, AutomaticLoginTakesEffectAtOnceWithAToken) {
  im.autoLogin("kmim7", "");
  EXPECT_FALSE(im.isLoggedIn());
  im.autoLogin("kmim7", "t");
  EXPECT_EQ(im.currentAccount(), "kmim7");
}

TEST_F(LocalIMClientTest, OperationsWhileLoggedOutFailWithoutEffect) {
  // Each of these five calls fails with the same not-logged-in error through its completion, and
  // the queries afterwards show that none of them left any state behind.
  const std::function<void(services::IMCompletion)> calls[] = {
      [&](auto done) { im.sendText("kmim2", "hi", [done](const QString& e, const IMMessage&) { done(e); }); },
      [&](auto done) { im.addToBlacklist("kmim2", done); },
      [&](auto done) { im.requestFriend("kmim2", "hello", done); },
      [&](auto done) { im.acceptFriend("kmim2", done); },
      [&](auto done) { im.deleteFriend("kmim2", done); },
  };
  for (const auto& call : calls) EXPECT_EQ(run(call), "尚未登录即时通讯");
  EXPECT_EQ(im.totalUnreadCount(), 0);
  EXPECT_TRUE(im.recentSessions().isEmpty());
  EXPECT_TRUE(im.blacklist().isEmpty());
  EXPECT_TRUE(im.systemNotifications().isEmpty());
  // A null completion is accepted, so the queued failure must be dropped rather than called.
  im.sendText("kmim2", "hi", nullptr);  // no completion: nothing to call, nothing to break
  clock.runPending();
}

TEST_F(LocalIMClientTest, TextReachesTheOtherAccountAsUnread) {
  // Sender and receiver share one client: the texts stored for kmim2 are seen after logging out
  // and back in as kmim2.
  ASSERT_EQ(loginNow("kmim1"), "");
  QString error = "not called";
  IMMessage sent;
  im.sendText("kmim2", "你好", [&](const QString& e, const IMMessage& m) {
    error = e;
    sent = m;
  });
  // The clock moves between the two sends, so the second text is strictly newer and becomes the
  // session's lastMessage.
  clock.advance(5);
  im.sendText("kmim2", "在吗", nullptr);
  clock.runPending();
  EXPECT_EQ(error, "");
  EXPECT_TRUE(sent.outgoing);
  EXPECT_EQ(sent.from, "kmim1");
  // Messages sent by the logged-in account never count as unread.
  EXPECT_EQ(im.totalUnreadCount(), 0) << "our own messages are not unread";

  im.logout(nullptr);
  ASSERT_EQ(loginNow("kmim2"), "");
  // Both texts count, including the one sent with a null completion.
  EXPECT_EQ(im.totalUnreadCount(), 2);
  const auto sessions = im.recentSessions();
  ASSERT_EQ(sessions.size(), 1);
  EXPECT_EQ(sessions[0].peer, "kmim1");
  EXPECT_EQ(sessions[0].unreadCount, 2);
  EXPECT_EQ(sessions[0].lastMessage.text, "在吗");
  EXPECT_FALSE(sessions[0].lastMessage.outgoing);

  // markAllMessagesRead acts at once, without a clock run, and zeroes both the total and the
  // session's own count.
  im.markAllMessagesRead("kmim1");
  EXPECT_EQ(im.totalUnreadCount(), 0);
  EXPECT_EQ(im.recentSessions()[0].unreadCount, 0);
}

TEST_F(LocalIMClientTest, RecentSessionsNewestFirstAndLastNMessagesOldestFirst) {
  ASSERT_EQ(loginNow("kmim1"), "");
  // The 35 texts share one clock time. The text to kmim3 is one tick later.
  for (int i = 0; i < 35; ++i) im.sendText("kmim2", QString::number(i), nullptr);
  clock.advance(1);
  im.sendText("kmim3", "later", nullptr);

  // messages(peer, n) keeps the last n in send order: of texts 0..34 the last 30 are 5..34, oldest
  // first. n = 0 and an unknown peer both give an empty list.
  const auto last30 = im.messages("kmim2", 30);
  ASSERT_EQ(last30.size(), 30);
  EXPECT_EQ(last30.first().text, "5");
  EXPECT_EQ(last30.last().text, "34");
  EXPECT_TRUE(im.messages("kmim2", 0).isEmpty());
  EXPECT_TRUE(im.messages("nobody", 30).isEmpty());

  // Sessions are ordered by last message time, newest first, so kmim3's single later text puts it
  // ahead of kmim2.
  const auto sessions = im.recentSessions();
  ASSERT_EQ(sessions.size(), 2);
  EXPECT_EQ(sessions[0].peer, "kmim3");
  EXPECT_EQ(sessions[1].peer, "kmim2");
}

TEST_F(LocalIMClientTest, ListenersHearIncomingTextsUntilTheirOwnerIsGone) {
  ASSERT_EQ(loginNow("kmim1"), "");
  QStringList heard;
  // Listeners are tied to an owner pointer: after screen is reset the first listener is no longer
  // called, while the one added with an empty owner keeps hearing texts.
  auto screen = std::make_shared<int>(0);
  im.addMessageListener(screen, [&](const IMMessage& m) { heard << m.from + ":" + m.text; });
  im.addMessageListener({}, [&](const IMMessage& m) { heard << "always:" + m.text; });

  // receiveText plays an incoming text from another account; delivery is queued, and the two
  // listeners run in the order they were added.
  im.receiveText("kmim9", "一");
  EXPECT_TRUE(heard.isEmpty()) << "delivered on the loop, not inside the call";
  clock.runPending();
  EXPECT_EQ(heard, QStringList({"kmim9:一", "always:一"}));
  EXPECT_EQ(im.totalUnreadCount(), 1);

  // After the reset only the ownerless listener fires, so heard grows from 2 entries to 3.
  screen.reset();
  im.receiveText("kmim9", "二");
  clock.runPending();
  EXPECT_EQ(heard.last(), "always:二");
  EXPECT_EQ(heard.size(), 3);
}

TEST_F(LocalIMClientTest, BlacklistStopsTextsAndFriendRequests) {
  // The blacklist belongs to the account that made it: kmim2's list filters what kmim1 later sends
  // to kmim2.
  ASSERT_EQ(loginNow("kmim2"), "");
  EXPECT_EQ(run([&](auto done) { im.addToBlacklist("kmim1", done); }), "");
  // Blacklisting your own account is refused with the self-operation error.
  EXPECT_EQ(run([&](auto done) { im.addToBlacklist("kmim2", done); }), "不能对自己进行此操作");
  EXPECT_EQ(im.blacklist(), QStringList{"kmim1"});
  im.logout(nullptr);

  ASSERT_EQ(loginNow("kmim1"), "");
  // Both are dropped silently: kmim2 later finds neither an unread text nor a notification.
  im.sendText("kmim2", "hi", nullptr);
  im.requestFriend("kmim2", "加个好友", nullptr);
  clock.runPending();
  im.logout(nullptr);

  ASSERT_EQ(loginNow("kmim2"), "");
  EXPECT_EQ(im.totalUnreadCount(), 0);
  EXPECT_TRUE(im.systemNotifications().isEmpty());
  // Removal is immediate, so isInBlacklist reports false right after it.
  EXPECT_EQ(run([&](auto done) { im.removeFromBlacklist("kmim1", done); }), "");
  EXPECT_FALSE(im.isInBlacklist("kmim1"));
}

// kmim1 asks, kmim2 sees a friend-operation notification and accepts, and kmim1 then sees an
// Accept notification and the friendship on its side too.
TEST_F(LocalIMClientTest, FriendRequestAcceptedMakesBothFriends) {
  ASSERT_EQ(loginNow("kmim1"), "");
  EXPECT_EQ(run([&](auto done) { im.requestFriend("kmim2", "我是小明", done); }), "");
  EXPECT_EQ(run([&](auto done) { im.requestFriend("kmim1", "", done); }), "不能对自己进行此操作");
  im.logout(nullptr);

  ASSERT_EQ(loginNow("kmim2"), "");
  auto notes = im.systemNotifications();
  ASSERT_EQ(notes.size(), 1);
  // Compared as raw integers, so these lines pin the enums' numeric values. A new notification
  // starts with handledStatus 0.
  EXPECT_EQ(int(notes[0].type), 5);
  EXPECT_EQ(int(notes[0].operation), 2);
  EXPECT_EQ(notes[0].source, "kmim1");
  EXPECT_EQ(notes[0].postscript, "我是小明");
  EXPECT_EQ(notes[0].handledStatus, 0);
  EXPECT_EQ(im.unreadSystemNotificationCount(), 1);

  // Accepting an account that sent no request fails with the not-found error.
  EXPECT_EQ(run([&](auto done) { im.acceptFriend("kmim3", done); }), "没有找到该好友申请");
  EXPECT_EQ(run([&](auto done) { im.acceptFriend("kmim1", done); }), "");
  im.setNotificationHandled(notes[0].notificationId, 1);
  EXPECT_EQ(im.systemNotifications()[0].handledStatus, 1);
  EXPECT_TRUE(im.isMyFriend("kmim1"));
  // The first accept consumes the pending request, so a second accept finds none.
  EXPECT_EQ(run([&](auto done) { im.acceptFriend("kmim1", done); }), "没有找到该好友申请") << "answered once";
  im.logout(nullptr);

  ASSERT_EQ(loginNow("kmim1"), "");
  EXPECT_EQ(im.friends(), QStringList{"kmim2"});
  ASSERT_FALSE(im.systemNotifications().isEmpty());
  EXPECT_EQ(im.systemNotifications()[0].type, IMNotificationType::FriendOperation);
  EXPECT_EQ(im.systemNotifications()[0].operation, IMFriendOperation::Accept);
  // Asking an existing friend is refused. A delete then succeeds once, and a second delete reports
  // that the account is not a friend.
  EXPECT_EQ(run([&](auto done) { im.requestFriend("kmim2", "", done); }), "对方已经是你的好友");

  EXPECT_EQ(run([&](auto done) { im.deleteFriend("kmim2", done); }), "");
  EXPECT_FALSE(im.isMyFriend("kmim2"));
  EXPECT_EQ(run([&](auto done) { im.deleteFriend("kmim2", done); }), "对方不是你的好友");
}

// Reject consumes the request without making friends and leaves a Reject notification for the
// asker.
TEST_F(LocalIMClientTest, RejectedRequestTellsTheAsker) {
  ASSERT_EQ(loginNow("kmim1"), "");
  im.requestFriend("kmim2", "", nullptr);
  im.logout(nullptr);
  ASSERT_EQ(loginNow("kmim2"), "");
  EXPECT_EQ(run([&](auto done) { im.rejectFriend("kmim1", done); }), "");
  EXPECT_FALSE(im.isMyFriend("kmim1"));
  im.logout(nullptr);
  ASSERT_EQ(loginNow("kmim1"), "");
  EXPECT_EQ(im.systemNotifications()[0].operation, IMFriendOperation::Reject);
  EXPECT_TRUE(im.friends().isEmpty());
}

TEST_F(LocalIMClientTest, SystemNotificationsAreTheLatestTwentyNewestFirst) {
  ASSERT_EQ(loginNow("kmim1"), "");
  QStringList heard;
  auto screen = std::make_shared<int>(0);
  im.addSystemNotificationListener(screen, [&](const auto& n) { heard << n.postscript; });
  // Of 25 notifications the store keeps the newest 20, numbered 24 down to 5. The listener still
  // heard all 25, and the unread count also covers all 25, more than the list holds.
  for (int i = 0; i < 25; ++i) im.receiveCustomNotification("system", QString::number(i));
  clock.runPending();

  const auto notes = im.systemNotifications();
  ASSERT_EQ(notes.size(), 20);
  EXPECT_EQ(notes.first().postscript, "24");
  EXPECT_EQ(notes.last().postscript, "5");
  EXPECT_EQ(heard.size(), 25);
  EXPECT_EQ(im.unreadSystemNotificationCount(), 25);
  // Marking all read zeroes the count, including the five that were already dropped from the list.
  im.markAllSystemNotificationsRead();
  EXPECT_EQ(im.unreadSystemNotificationCount(), 0);
}

TEST_F(LocalIMClientTest, UserRecords) {
  // setUser and peer().setProfile work before login. user() on an unknown id gives an invalid
  // record whose gender reads as 0.
  im.setUser({"kmim5", "小红", "images/a.png", services::IMGenderGirl});
  im.peer("kmim1").setProfile("小明", "", services::IMGenderBoy);
  ASSERT_EQ(loginNow("kmim1"), "");
  EXPECT_EQ(im.user("kmim1").nickname, "小明");
  EXPECT_EQ(im.user("kmim1").gender, services::IMGenderBoy);
  EXPECT_FALSE(im.user("kmim404").isValid());
  EXPECT_EQ(im.user("kmim404").gender, 0) << "an unknown record reads as gender 0";

  QList<services::IMUser> users;
  // fetchUsers answers on the loop and skips unknown ids: three ids give two records, the first
  // being kmim5's.
  im.fetchUsers({"kmim5", "kmim404", "kmim1"}, [&](const QString&, const QList<services::IMUser>& u) { users = u; });
  clock.runPending();
  ASSERT_EQ(users.size(), 2);
  EXPECT_EQ(users[0].nickname, "小红");
  EXPECT_EQ(users[0].avatarUrl, "images/a.png");
}

// A test playing another student: requests, acceptance, chat both ways,
// blacklist and deletion, as the student logged in sees them.
TEST_F(LocalIMClientTest, APeerPlaysAnotherStudent) {
  ASSERT_EQ(loginNow("kmim1"), "");
  // The handle acts as another account while kmim1 stays logged in. Its calls return their error
  // text directly instead of through a completion.
  auto bob = im.peer("kmim2");
  EXPECT_EQ(bob.requestFriend("我是小明"), "");
  clock.runPending();
  QStringList heard;
  auto screen = std::make_shared<int>(0);
  // The listener is added after the first request, so it hears only the second. Both requests are
  // kept as separate notifications.
  im.addSystemNotificationListener(screen, [&](const auto& n) { heard << n.source; });
  EXPECT_EQ(bob.requestFriend("又是我"), "");
  clock.runPending();
  EXPECT_EQ(heard, QStringList{"kmim2"});
  ASSERT_EQ(im.systemNotifications().size(), 2);
  EXPECT_EQ(im.unreadSystemNotificationCount(), 2);

  EXPECT_EQ(run([&](auto done) { im.acceptFriend("kmim2", done); }), "");
  // Acceptance shows on the peer's side at once, in its friend list and in its newest
  // notification.
  EXPECT_EQ(bob.friends(), QStringList{"kmim1"});
  EXPECT_EQ(bob.notifications().first().operation, IMFriendOperation::Accept);
  im.sendText("kmim2", "你好", nullptr);
  clock.runPending();
  ASSERT_EQ(bob.messages().size(), 1);
  EXPECT_FALSE(bob.messages()[0].outgoing);
  // peer() on a message names the other party as the viewer sees it: kmim1 in the peer's copy,
  // kmim2 in the logged-in account's own list.
  EXPECT_EQ(bob.messages()[0].peer(), "kmim1");

  // The peer's text counts as one unread for the logged-in account.
  EXPECT_EQ(bob.sendText("在吗"), "");
  EXPECT_EQ(im.totalUnreadCount(), 1);
  EXPECT_EQ(im.messages("kmim2", 30).last().peer(), "kmim2");

  // Texts to a student who blacklisted us vanish on the way.
  EXPECT_EQ(bob.addToBlacklist(), "");
  // After the peer blacklists us, our text is kept on our side (3 messages) but never reaches the
  // peer, who stays at 2.
  im.sendText("kmim2", "还在吗", nullptr);
  clock.runPending();
  EXPECT_EQ(bob.messages().size(), 2) << "the blacklisted student's text does not arrive";
  EXPECT_EQ(im.messages("kmim2", 30).size(), 3) << "the sender still sees it";
  // When the peer deletes the friendship it ends for us too, and the peer's second delete fails.
  EXPECT_EQ(bob.deleteFriend(), "");
  EXPECT_FALSE(im.isMyFriend("kmim2"));
  EXPECT_EQ(bob.deleteFriend(), "对方不是你的好友");
}

// The notices page hears of conversations added and updated, once per owner.
TEST_F(LocalIMClientTest, RecentSessionListenersHearAddsAndUpdatesOncePerOwner) {
  ASSERT_EQ(loginNow("kmim1"), "");
  QStringList heard;
  auto page = std::make_shared<int>(0);
  auto listen = [&] {
    im.addRecentSessionListener(page, [&](IMSessionChange change, const services::IMRecentSession& s, int total) {
      heard << QString("%1:%2:%3:%4").arg(change == IMSessionChange::Added ? "added" : "updated", s.peer)
                   .arg(s.unreadCount)
                   .arg(total);
    });
  };
  listen();
  listen();  // registered again: still one registration
  // Each report carries the kind, the peer, that session's unread count and the total. The first
  // text adds kmim2 (1, 1) and the second updates it (2, 2). Our own text adds kmim3 with 0 while
  // the total stays 2, and the read mark reports kmim2 at 0, 0.
  im.receiveText("kmim2", "一");
  EXPECT_TRUE(heard.isEmpty()) << "reported on the loop";
  clock.runPending();
  im.receiveText("kmim2", "二");
  im.sendText("kmim3", "hi", nullptr);
  clock.runPending();
  im.markAllMessagesRead("kmim2");
  im.markAllMessagesRead("kmim2");  // nothing left unread: no report
  clock.runPending();
  EXPECT_EQ(heard, QStringList({"added:kmim2:1:1", "updated:kmim2:2:2", "added:kmim3:0:2", "updated:kmim2:0:0"}));

  // Removal takes the raw owner pointer. Later texts are no longer reported, so heard stays at
  // four entries.
  im.removeRecentSessionListener(page.get());
  im.receiveText("kmim2", "三");
  clock.runPending();
  EXPECT_EQ(heard.size(), 4);
}

TEST_F(LocalIMClientTest, AScriptedFailureFailsTheNextCallOnly) {
  ASSERT_EQ(loginNow("kmim1"), "");
  // The peer's request is made directly, so no clock run is needed before accepting it.
  im.peer("kmim2").requestFriend("hi");
  // failNext arms one failure for the named method. That call fails with the given text and has no
  // effect, and the next identical call succeeds.
  im.failNext("acceptFriend", "网络错误");
  EXPECT_EQ(run([&](auto done) { im.acceptFriend("kmim2", done); }), "网络错误");
  EXPECT_FALSE(im.isMyFriend("kmim2"));
  EXPECT_EQ(run([&](auto done) { im.acceptFriend("kmim2", done); }), "");
  EXPECT_TRUE(im.isMyFriend("kmim2"));
  im.failNext("sendText", "发送失败");
  QString error;
  im.sendText("kmim2", "你好", [&](const QString& e, const IMMessage&) { error = e; });
  clock.runPending();
  EXPECT_EQ(error, "发送失败");
  // The failed send stored nothing in the conversation.
  EXPECT_TRUE(im.messages("kmim2", 30).isEmpty());
}

// setShared swaps the process-wide client. Passing nullptr brings back a different default
// instance that is not logged in.
TEST_F(LocalIMClientTest, SharedClientCanBeReplaced) {
  auto mine = std::make_shared<LocalIMClient>();
  services::IMClient::setShared(mine);
  EXPECT_EQ(&services::IMClient::shared(), mine.get());
  services::IMClient::setShared(nullptr);
  EXPECT_NE(&services::IMClient::shared(), mine.get());
  EXPECT_FALSE(services::IMClient::shared().isLoggedIn());
}

}  // namespace
