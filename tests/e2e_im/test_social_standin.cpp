// The stand-in's routes behind the friends and messages screens, over
// loopback HTTP: the mailbox with its pages, read marks and coin claims,
// another student's signed card, and the gold mine's invitation details and
// daily claim.
#include "SocialArea.h"
#include "StandinApi.h"
#include "World.h"
#include "StandinRoutes.h"
#include "standin/StandinHarness.h"

#include <QRegularExpression>
#include <QSet>
#include <algorithm>

using namespace standin_test;

namespace {

// Fixture over StandinRoutes with three helpers: the unread count from the remind route, a mailbox
// entry picked by its text, and a signed request for another student's friend card.
class SocialStandin : public StandinRoutes {
 protected:
  int unread(const QString& token) {
    // Reads "messages" from the remind reply and falls back to -1, so a missing or non-numeric
    // field fails the count checks instead of passing as zero unread.
    return h.get(h.api("/users/remind?ver=50142&ts=1&g=g1"), token).object().value("messages").toInt(-1);
  }
  QJsonObject byText(const QJsonArray& list, const QString& part) {
    // Takes the first entry whose "msg" contains part, so list order decides between several
    // matches.
    for (const QJsonValue& v : list) {
      if (v.toObject().value("msg").toString().contains(part)) return v.toObject();
    }
    // A non-fatal failure and an empty object, so later value() calls give defaults and the test
    // reports every mismatch instead of stopping here.
    ADD_FAILURE() << "no message with " << part.toStdString();
    return {};
  }
  // The friend card, signed over {"faccid": the path's id, "friend": "0"} with the tag "im".
  HttpResult card(const QString& id, const QString& token, const QString& signedId = {}) {
    // One timestamp feeds both the signed text and signatureFor, so they always agree.
    const QString ts = nowTs();
    // A null signedId (the default) signs the path's id. The check is isNull rather than isEmpty,
    // so passing "" signs an empty id.
    const QString sig = signatureFor("a=imappid=bbpnqjoeeyzufaccid=" + (signedId.isNull() ? id : signedId) +
                                         "friend=0ts=" + ts,
                                     ts);
    // The id goes into the path unencoded, which lets a test pass an already percent-encoded id.
    return h.get(h.api("/users/im/friends/" + id + "?m=0&friend=0&signature=" + sig), token);
  }
};

TEST_F(SocialStandin, TheMailboxMarksReadAndPaysEachClaimOnce) {
  const QString token = registerStudent("13944440001");
  const QJsonArray list = h.get(h.api("/users/messages"), token).array();
  ASSERT_EQ(list.size(), 2);
  EXPECT_EQ(unread(token), 2);
  // Each notice's mtime must lie within 60 seconds of the test clock's present, in either
  // direction.
  const QDateTime made = QDateTime::fromMSecsSinceEpoch(testNowMs());
  for (const QJsonValue& v : list) {
    const QDateTime at = QDateTime::fromString(v.toObject().value("mtime").toString(), "yyyy-MM-dd HH:mm:ss");
    EXPECT_LE(qAbs(at.secsTo(made)), 60) << "a notice comes with the account, not before it";
  }
  const QJsonObject welcome = byText(list, "欢迎来到知岛课堂");
  // The welcome notice has no action: an empty name and an empty address.
  EXPECT_EQ(welcome.value("aname").toString(), "");
  EXPECT_EQ(welcome.value("aurl").toString(), "");
  const QJsonObject gift = byText(list, "见面礼");
  EXPECT_EQ(gift.value("aname").toString(), "领取50金币");
  const QString aurl = gift.value("aurl").toString();
  // The claim address is absolute and built from the API port and the message's own id.
  EXPECT_EQ(aurl, QString("http://127.0.0.1:%1/kemoraapi/v1/users/messages/%2/rewards")
                      .arg(h.ports.api)
                      .arg(gift.value("id").toInteger()))
      << "absolute, on the API host";
  // This expiry is compared with the wall clock, not the test clock.
  EXPECT_GT(QDateTime::fromString(gift.value("etime").toString(), "yyyy-MM-dd HH:mm:ss"), QDateTime::currentDateTime());

  // Read marks: the student's own messages only.
  const QString id = QString::number(welcome.value("id").toInteger());
  // Marking the welcome read returns code 0, drops unread from 2 to 1, and turns its status to 1.
  HttpResult mark = h.get(h.api("/users/messages/" + id + "/markread?stype=0"), token);
  EXPECT_EQ(mark.object().value("code").toInt(-1), 0) << mark.body.toStdString();
  EXPECT_EQ(unread(token), 1);
  EXPECT_EQ(byText(h.get(h.api("/users/messages"), token).array(), "欢迎来到知岛课堂").value("status").toInt(), 1);
  // The demo student marking this student's message gets 404, the same answer as for a message
  // that does not exist.
  EXPECT_EQ(h.get(h.api("/users/messages/" + id + "/markread?stype=0"), demo).status, 404);
  // A non-numeric id is refused as a bad request.
  EXPECT_EQ(h.get(h.api("/users/messages/x/markread?stype=0"), token).status, 400);

  // The claim address pays once.
  EXPECT_EQ(h.get(aurl, demo).status, 404) << "not another student's coins";
  const int before = balance(token);
  HttpResult claim = h.get(aurl, token);
  EXPECT_EQ(claim.object().value("code").toInt(-1), 0) << claim.body.toStdString();
  // The reply's detail carries the paid amount as text.
  EXPECT_EQ(claim.object().value("detail").toString(), "50");
  EXPECT_EQ(balance(token), before + 50);
  // The newest ledger line names the mailbox reward.
  EXPECT_EQ(h.get(h.web("/promos/points/notes"), token).array().at(0).toObject().value("name").toString(), "信箱奖励");
  // Status 2 marks a claimed gift, one step past read (1).
  EXPECT_EQ(byText(h.get(h.api("/users/messages"), token).array(), "见面礼").value("status").toInt(), 2);
  HttpResult again = h.get(aurl, token);
  // A repeat claim gets 409 with code 2 and leaves the balance at before + 50.
  EXPECT_EQ(again.status, 409);
  EXPECT_EQ(again.object().value("code").toInt(), 2);
  EXPECT_EQ(again.object().value("detail").toString(), "奖励已经领取过了") << "shown to the student as it stands";
  EXPECT_EQ(balance(token), before + 50);

  // A message without coins, and a gift left past its seven days.
  EXPECT_EQ(h.get(h.api("/users/messages/" + id + "/rewards"), token).status, 404);
  EXPECT_EQ(balance(token), before + 50);
  const QString late = registerStudent("13944440003");
  const QString lateAurl = byText(h.get(h.api("/users/messages"), late).array(), "见面礼").value("aurl").toString();
  // 7 × 24 × 3600 × 1000 = 604,800,000 ms, so the late student's unclaimed gift is at least seven
  // days old when it is claimed.
  Harness::advance(7LL * 24 * 3600 * 1000);
  HttpResult expired = h.get(lateAurl, late);
  EXPECT_EQ(expired.status, 409);
  EXPECT_EQ(expired.object().value("detail").toString(), "奖励已过期");
  // A new student starts at zero and an expired gift adds nothing.
  EXPECT_EQ(balance(late), 0);
}

TEST_F(SocialStandin, TheMailboxPagesToItsEnd) {
  standin::World& w = h.server->api()->world();
  // The total comes straight from the World's table, so it does not depend on the routes under
  // test.
  const int total = w.value("SELECT COUNT(*) FROM social_messages WHERE uid = ?", {h.server->api()->demoUid()}).toInt();
  const QJsonArray first = h.get(h.api("/users/messages"), demo).array();
  ASSERT_GE(total, 3);
  // The first page holds at most 30 entries.
  ASSERT_EQ(first.size(), std::min(total, 30));
  // From its newest message on, two at a time, the whole mailbox, newest first.
  QJsonArray all{first.at(0)};
  for (QJsonArray page;; ) {
    // The cursor is the id of the last entry collected, and each page continues after it.
    const QString cursor = QString::number(all.last().toObject().value("id").toInteger());
    page = h.get(h.api("/users/messages/more?lastid=" + cursor + "&n=2"), demo).array();
    if (page.isEmpty()) break;
    EXPECT_LE(page.size(), 2);
    for (const QJsonValue& v : page) all.append(v);
  }
  ASSERT_EQ(all.size(), total);
  QSet<qint64> ids;
  // "9999" sorts above any "yyyy-MM-dd HH:mm:ss" text, so the first entry passes. That fixed-width
  // format also makes text order the same as time order.
  QString previous = "9999";
  for (const QJsonValue& v : all) {
    ids.insert(v.toObject().value("id").toInteger());
    const QString mtime = v.toObject().value("mtime").toString();
    // LE allows equal times on neighbouring entries.
    EXPECT_LE(mtime, previous) << "newest first across the pages";
    previous = mtime;
  }
  EXPECT_EQ(ids.size(), total);
  for (qsizetype i = 0; i < first.size(); ++i) EXPECT_EQ(first.at(i), all.at(i)) << i;
  const QString cursor = QString::number(first.first().toObject().value("id").toInteger());
  EXPECT_EQ(h.get(h.api("/users/messages/more?lastid=abc&n=30"), demo).status, 400);
  // Both a non-numeric cursor and n = 0 are refused with 400.
  EXPECT_EQ(h.get(h.api("/users/messages/more?lastid=" + cursor + "&n=0"), demo).status, 400);
  // Another student's cursor shows nothing of the demo's.
  const QString other = registerStudent("13944440002");
  // The demo's newest id used as another student's cursor yields an empty list, not the demo's
  // older messages.
  EXPECT_TRUE(h.get(h.api("/users/messages/more?lastid=" + cursor + "&n=30"), other).array().isEmpty());
}

TEST_F(SocialStandin, AnotherStudentsCardIsSignedAndFoundByEitherId) {
  HttpResult byAccount = card("kmim10001", demo);
  ASSERT_EQ(byAccount.status, 200) << byAccount.body.toStdString();
  const QJsonObject c = byAccount.object();
  EXPECT_EQ(c.value("faccid").toString(), "kmim10001");
  EXPECT_EQ(c.value("nickname").toString(), "小明");
  EXPECT_EQ(c.value("province").toString(), "浙江省");
  EXPECT_EQ(c.value("city").toString(), "杭州市");
  EXPECT_EQ(c.value("school").toString(), "杭州市第一中学");
  EXPECT_EQ(c.value("psign").toString(), "每天进步一点点");
  EXPECT_EQ(c.value("gender").toInt(-1), 0);
  // Only the type of level is checked.
  EXPECT_TRUE(c.value("level").isDouble());
  EXPECT_EQ(c.value("avatar").toString(), "images/avatar_demo.png");

  // A plain numeric uid resolves to the same card as its account id.
  HttpResult byUid = card("10001", demo);
  EXPECT_EQ(byUid.object().value("faccid").toString(), "kmim10001") << "a plain id from the rank board";
  EXPECT_EQ(card("900001", demo).object().value("nickname").toString(), "学霸小林") << "a sample of the board";

  // The signature binds the id: a valid signature for kmim10002 does not open kmim10001.
  EXPECT_EQ(card("kmim10001", demo, "kmim10002").status, 400) << "signed for another id";
  // Malformed ids, including percent-encoded non-ASCII, get 400. A well-formed unknown id gets
  // 404.
  EXPECT_EQ(card("kmimx", demo).status, 400);
  EXPECT_EQ(card("%E4%B8%AD", demo).status, 400);
  EXPECT_EQ(card("kmim99999", demo).status, 404);
  // A correctly signed request without a session token gets 403.
  EXPECT_EQ(card("kmim10001", QString()).status, 403);
}

TEST_F(SocialStandin, TheGoldMinePaysTheDayOnceWhateverIsAsked) {
  const QJsonObject info = h.get(h.web("/promos/invit/info"), demo).object();
  EXPECT_EQ(info.value("code").toInt(-1), 0);
  EXPECT_FALSE(info.value("shareTitle").toString().isEmpty());
  EXPECT_FALSE(info.value("shareSummary").toString().isEmpty());
  EXPECT_FALSE(info.contains("shareImage")) << "the application shares its own icon";
  EXPECT_EQ(info.value("enable").toInt(), 1);
  // The share link is fetched without a token and comes back as HTML.
  HttpResult page = h.get(info.value("shareLink").toString());
  EXPECT_EQ(page.status, 200);
  EXPECT_TRUE(page.contentType.startsWith("text/html"));

  standin::World& w = h.server->api()->world();
  const qint64 uid = w.studentByUsername("13800000000");
  // The mine's state is read directly from the World through SocialArea::goldMine, bypassing the
  // routes.
  EXPECT_EQ(standin::SocialArea::goldMine(w, uid).value("currentBalance").toInt(), 4);
  const int before = balance(demo);
  HttpResult claim = h.get(h.web("/promos/invit/rewards?points=99999"), demo);
  EXPECT_EQ(claim.object().value("code").toInt(-1), 0) << claim.body.toStdString();
  // 99999 is asked for but 4 is paid, because the amount comes from the mine's balance, not from
  // the query.
  EXPECT_EQ(claim.object().value("msg").toString(), "4") << "the stand-in's own amount";
  EXPECT_EQ(balance(demo), before + 4);
  EXPECT_EQ(h.get(h.web("/promos/points/notes"), demo).array().at(0).toObject().value("name").toString(), "友谊金矿收入");
  const QJsonObject mine = standin::SocialArea::goldMine(w, uid);
  EXPECT_EQ(mine.value("todayAdded").toInt(), 4);
  EXPECT_EQ(mine.value("currentBalance").toInt(), 0);
  // 8 − 4 = 4 came from the sample ledger's earlier claim.
  EXPECT_EQ(mine.value("historyTotal").toInt(), 8) << "the claim of the sample ledger and today's";

  HttpResult again = h.get(h.web("/promos/invit/rewards?points=5"), demo);
  // A second claim on the same day gets 409, a nonzero code, and a message that mentions tomorrow.
  EXPECT_EQ(again.status, 409);
  EXPECT_NE(again.object().value("code").toInt(0), 0);
  EXPECT_TRUE(again.object().value("msg").toString().contains("明天")) << again.body.toStdString();
  EXPECT_EQ(balance(demo), before + 4);

  // A new student has invited nobody: nothing to claim, whatever it asks.
  const QString other = registerStudent("13944440003");
  const QJsonObject none = h.get(h.web("/promos/points/"), other).object().value("invitations").toObject();
  EXPECT_TRUE(none.value("invitees").toArray().isEmpty());
  EXPECT_EQ(none.value("currentBalance").toInt(-1), 0);
  EXPECT_EQ(none.value("historyTotal").toInt(-1), 0);
  EXPECT_EQ(none.value("currentInvitees").toInt(-1), 0);
  // With nothing to claim, even an unparsable points value gets 409 and pays nothing.
  EXPECT_EQ(h.get(h.web("/promos/invit/rewards?points=abc"), other).status, 409);
  EXPECT_EQ(balance(other), 0);

  // Its own invitee's income pays, and any "points" text, or none, claims the same.
  standin::SocialArea::addInvitee(w, w.studentByUsername("13944440003"), "小刚", 0, 70);
  // After addInvitee, the same unparsable request pays 7, so the query's points never set the
  // amount.
  EXPECT_EQ(h.get(h.web("/promos/invit/rewards?points=abc"), other).object().value("msg").toString(), "7");
  EXPECT_EQ(balance(other), 7);
}

}  // namespace
