// The stand-in's messaging service over loopback HTTP, as a client that signs
// in through the API and then talks "/im/..." itself.
#include "ImArea.h"
#include "StandinHarness.h"

#include <QStringList>
#include <algorithm>

using namespace standin_test;

namespace {

class ImStandin : public ::testing::Test {
 protected:
  Harness h;

  struct Im {
    QString account;
    QString session;
    QString apiToken;  // the sign-in's session on the API
  };
  // Signs in through the API, then into the messaging service.
  Im signIn(const QString& mobile, const QString& password = "123456") {
    const HttpResult me = h.postJson(h.api("/auth"), Harness::signedBody("l", mobile, md5(password)));
    EXPECT_EQ(me.status, 200) << mobile.toStdString() << me.body.toStdString();
    const QJsonObject im = me.object().value("im").toObject();
    Im out{im.value("accid").toString(), {}, me.object().value("token").toString()};
    const HttpResult login =
        h.send("POST", h.web("/im/login"),
               QJsonDocument(QJsonObject{{"accid", out.account}, {"token", im.value("acctoken").toString()}}).toJson(), {},
               {{"AppKey", "kemora-local-im-app-key"}});
    EXPECT_EQ(login.status, 200) << login.body.toStdString();
    out.session = login.object().value("session").toString();
    return out;
  }
  HttpResult call(const Im& who, const QByteArray& method, const QString& path, const QJsonObject& body = {}) {
    return h.send(method, h.web("/im" + path), QJsonDocument(body).toJson(QJsonDocument::Compact), {},
                  {{"Authorization", ("IM " + who.session).toUtf8()}});
  }
  QJsonArray notifications(const Im& who) { return call(who, "GET", "/sync").object().value("notifications").toArray(); }
};

TEST_F(ImStandin, ARepeatedFriendRequestReplacesItsEarlierNotification) {
  const Im demo = signIn("13800000000");
  const Im hong = signIn("13800000001");  // has asked once already (the sample)
  // Another student asks once: a real request among many repeated ones.
  const QString mobile = "13912340000";
  const HttpResult code = h.requestCode(mobile, "1");
  const HttpResult reg = h.postJson(h.api("/users"), Harness::signedBody("r", mobile, md5("secret1"),
                                                                         QString::fromLatin1(code.headers.value("x-debug-code"))));
  ASSERT_EQ(reg.status, 200) << reg.body.toStdString();
  const Im stranger = signIn(mobile, "secret1");
  ASSERT_EQ(call(stranger, "POST", "/friends/requests", {{"to", demo.account}, {"msg", "我是新同学"}}).status, 200);

  for (int i = 0; i < 60; ++i) {
    ASSERT_EQ(call(hong, "POST", "/friends/requests", {{"to", demo.account}, {"msg", QString("第%1次").arg(i)}}).status, 200);
  }
  int fromHong = 0, fromStranger = 0;
  QString postscript;
  for (const QJsonValue& v : notifications(demo)) {
    const QJsonObject n = v.toObject();
    if (n.value("from").toString() == hong.account) {
      ++fromHong;
      postscript = n.value("postscript").toString();
    }
    if (n.value("from").toString() == stranger.account) ++fromStranger;
  }
  EXPECT_EQ(fromHong, 1);
  EXPECT_EQ(postscript, "第59次");
  EXPECT_EQ(fromStranger, 1);
  // The one request still waits and can be answered.
  EXPECT_EQ(call(demo, "POST", "/friends/" + hong.account + "/accept").status, 200);
}

// Every text the service keeps (a message, a request's postscript) holding a
// NUL character is refused, and nothing of it reaches the other student.
TEST_F(ImStandin, TextsHoldingANulCharacterAreRefusedAndNotDelivered) {
  const Im demo = signIn("13800000000");
  const Im jie = signIn("13800000002");  // the demo's friend
  const Im hong = signIn("13800000001");
  const QChar nul(u'\0');
  struct Case {
    const Im& from;
    QString path;
    QJsonObject body;
  };
  const Case cases[] = {
      {demo, "/messages", {{"to", jie.account}, {"text", "hi" + QString(nul) + "there"}}},
      {demo, "/messages", {{"to", jie.account}, {"text", QString(nul)}}},
      {demo, "/messages", {{"to", demo.account}, {"text", QString(3, nul)}}},
      {jie, "/friends/requests", {{"to", hong.account}, {"msg", QStringLiteral("你") + nul + QStringLiteral("好")}}},
  };
  const QJsonObject before = call(jie, "GET", "/sync").object();
  for (const Case& c : cases) {
    const HttpResult r = call(c.from, "POST", c.path, c.body);
    EXPECT_EQ(r.status, 400) << c.path.toStdString() << r.body.toStdString();
    EXPECT_TRUE(r.object().value("msg").toString().contains("无效字符")) << r.body.toStdString();
  }
  EXPECT_EQ(call(jie, "GET", "/sync").object().value("rev"), before.value("rev"));
  for (const Im& who : {demo, jie, hong}) {
    EXPECT_FALSE(call(who, "GET", "/sync?rev=-1&after=-1").body.contains("\\u0000")) << who.account.toStdString();
  }
  EXPECT_EQ(call(demo, "POST", "/messages", {{"to", jie.account}, {"text", "hi there"}}).status, 200);
}

// The invitation page lets a name of 16 characters through, each of them
// perhaps a joined emoji: the request's postscript keeps it whole.
TEST_F(ImStandin, APostscriptCountsEmojiSequencesAsOneCharacterEach) {
  const Im jie = signIn("13800000002");
  const Im hong = signIn("13800000001");
  const QString family = QString::fromUtf8("👨‍👩‍👧");  // 8 UTF-16 units
  const QString longest = QStringLiteral("我是") + family.repeated(16);
  ASSERT_EQ(call(jie, "POST", "/friends/requests", {{"to", hong.account}, {"msg", longest}}).status, 200);
  QString postscript;
  for (const QJsonValue& v : notifications(hong))
    if (v.toObject().value("from").toString() == jie.account) postscript = v.toObject().value("postscript").toString();
  EXPECT_EQ(postscript, longest);
  const HttpResult over =
      call(jie, "POST", "/friends/requests", {{"to", hong.account}, {"msg", family.repeated(standin::ImArea::kMaxPostscript + 1)}});
  EXPECT_EQ(over.status, 400);
  EXPECT_TRUE(over.object().value("msg").toString().contains("最多100个字")) << over.body.toStdString();
}

// Signing out of the API ends the messaging session first; the client's
// logout of it that follows is answered as a logout. A session the service
// never gave (or none) is still refused.
TEST_F(ImStandin, ALogoutOfASessionThatHasEndedIsALogout) {
  const Im signedOut = signIn("13800000000");
  ASSERT_EQ(h.send("DELETE", h.api("/auth"), {}, signedOut.apiToken).status, 200);
  ASSERT_EQ(call(signedOut, "GET", "/sync").status, 401);
  const Im idle = signIn("13800000001");
  Harness::advance(standin::ImArea::kIdleMs + 60 * 1000);
  ASSERT_EQ(call(idle, "GET", "/sync").status, 401);
  const Im unknown{idle.account, "not-a-session", {}};
  const Im none{idle.account, {}, {}};

  struct Case {
    const char* what;
    const Im& who;
    int status;
  };
  const Case cases[] = {
      {"ended by the sign-out", signedOut, 200}, {"again", signedOut, 200}, {"ended idle", idle, 200},
      {"unknown", unknown, 401},                  {"missing", none, 401},
  };
  for (const Case& c : cases) {
    const HttpResult r = call(c.who, "POST", "/logout");
    EXPECT_EQ(r.status, c.status) << c.what << " " << r.body.toStdString();
    if (c.status != 200) EXPECT_FALSE(r.object().value("msg").toString().isEmpty()) << c.what;
  }
}

TEST_F(ImStandin, TheRankBoardsSampleStudentsHaveMessagingAccounts) {
  // A stranger met on the board: its card names its account, which takes a
  // friend request and the blacklist like any student's.
  const QString ts = nowTs();
  const QString sig = signatureFor("a=imappid=bbpnqjoeeyzufaccid=900003friend=0ts=" + ts, ts);
  const HttpResult me = h.postJson(h.api("/auth"), Harness::signedBody("l", "13800000000", md5("123456")));
  const HttpResult card =
      h.get(h.api("/users/im/friends/900003?friend=0&signature=" + sig), me.object().value("token").toString());
  ASSERT_EQ(card.status, 200) << card.body.toStdString();
  EXPECT_EQ(card.object().value("faccid").toString(), "kmim900003");
  EXPECT_EQ(card.object().value("nickname").toString(), "晴天");

  const Im demo = signIn("13800000000");

  EXPECT_EQ(call(demo, "POST", "/friends/requests", {{"to", "kmim900003"}, {"msg", "一起学习吧"}}).status, 200);
  EXPECT_EQ(call(demo, "POST", "/blacklist/kmim900001").status, 200);
  const QJsonObject sync = call(demo, "GET", "/sync").object();
  EXPECT_TRUE(sync.value("blacklist").toArray().contains("kmim900001"));
  const QJsonArray users = call(demo, "GET", "/users?accounts=kmim900003,kmim900017").object().value("users").toArray();
  ASSERT_EQ(users.size(), 2);
  EXPECT_EQ(users.at(0).toObject().value("nickname").toString(), "晴天");
  // Nobody signs in as one of them.
  const HttpResult login = h.postJson(h.api("/auth"), Harness::signedBody("l", "19900900003", md5("123456")));
  EXPECT_NE(login.status, 200);
}

TEST_F(ImStandin, ASyncCarriesTheRecordOfEveryoneItNamesOnceInTheOrderOfTheirIds) {
  const Im demo = signIn("13800000000");
  ASSERT_EQ(call(demo, "POST", "/blacklist/kmim900001").status, 200);
  ASSERT_EQ(call(demo, "POST", "/friends/requests", {{"to", "kmim900003"}, {"msg", "一起学习吧"}}).status, 200);
  const QJsonObject sync = call(demo, "GET", "/sync").object();

  QStringList named{demo.account};
  for (const char* key : {"friends", "blacklist"}) {
    for (const QJsonValue& v : sync.value(key).toArray()) named << v.toString();
  }
  for (const QJsonValue& v : sync.value("sessions").toArray()) named << v.toObject().value("peer").toString();
  for (const QJsonValue& v : sync.value("notifications").toArray()) named << v.toObject().value("from").toString();
  named.removeDuplicates();
  std::sort(named.begin(), named.end(),
            [](const QString& a, const QString& b) { return a.mid(4).toLongLong() < b.mid(4).toLongLong(); });
  ASSERT_GT(named.size(), 2);

  const QJsonArray users = sync.value("users").toArray();
  QStringList listed;
  for (const QJsonValue& v : users) listed << v.toObject().value("account").toString();
  EXPECT_EQ(listed, named);
  // Each record is the one the service gives for that account alone.
  EXPECT_EQ(users, call(demo, "GET", "/users?accounts=" + listed.join(',')).object().value("users").toArray());
}

}  // namespace
