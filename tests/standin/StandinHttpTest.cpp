// The stand-in over loopback HTTP, seen through Qt's network client: accounts,
// refusals, the study road and the pictures.
#include "StandinApi.h"
#include "StandinHarness.h"

#include <QRegularExpression>

using namespace standin_test;

namespace {

class StandinHttp : public ::testing::Test {
 protected:
  Harness h;

  // Checks the shape every refusal shares: the expected HTTP status, a JSON content type, a
  // numeric non-zero "code", a non-empty "msg" and a "detail" key, whatever its value.
  void expectRefusal(const HttpResult& r, int status) {
    EXPECT_EQ(r.status, status) << r.body.toStdString();
    EXPECT_TRUE(r.isJson()) << r.contentType.toStdString();
    const QJsonObject o = r.object();
    EXPECT_TRUE(o.value("code").isDouble());
    EXPECT_NE(o.value("code").toInt(), 0);
    EXPECT_FALSE(o.value("msg").toString().isEmpty());
    EXPECT_TRUE(o.contains("detail"));
  }
};

TEST_F(StandinHttp, StartsOnFreePortsAndAnswersJsonForEveryRefusal) {
  EXPECT_NE(h.ports.api, 0);
  EXPECT_NE(h.ports.images, 0);
  EXPECT_NE(h.ports.api, h.ports.images);

  expectRefusal(h.get(h.api("/no/such/thing")), 404);
  // "/grades" exists for GET, so a PATCH there shows that an unknown method on a known path is
  // refused as 404, not with another status.
  expectRefusal(h.send("PATCH", h.api("/grades")), 404);
  // Unparsable JSON and valid JSON that is not an object are both refused as 400 before any field
  // is read.
  expectRefusal(h.send("POST", h.api("/auth"), "{not json"), 400);
  expectRefusal(h.send("POST", h.api("/auth"), "[1,2]"), 400);
  // Signed fields must be texts.
  QJsonObject body = Harness::signedBody("l", "13800000000", md5("123456"));
  // The signature was made over the text username, so swapping in a number leaves the field's type
  // as the only thing wrong.
  body.insert("username", 13800000000.0);
  expectRefusal(h.postJson(h.api("/auth"), body), 400);
  // A body above the limit is refused without being read.
  expectRefusal(h.send("POST", h.api("/auth"), QByteArray(5 * 1024 * 1024, 'x')), 413);
}

TEST_F(StandinHttp, ForbiddenOnlyForMissingUnknownOrEndedTokens) {
  // With no token, `send` adds no Authorization header at all; the next two send the text "(null)"
  // and a 32-character token that no sign-in gave.
  expectRefusal(h.get(h.api("/users/remind?ver=50142&ts=1&g=g1")), 403);
  expectRefusal(h.get(h.api("/users/remind?ver=50142&ts=1&g=g1"), "(null)"), 403);
  expectRefusal(h.get(h.api("/users/remind?ver=50142&ts=1&g=g1"), "0123456789abcdef0123456789abcdef"), 403);

  const QString token = h.login("13800000000", "123456");
  ASSERT_FALSE(token.isEmpty());
  HttpResult remind = h.get(h.api("/users/remind?ver=50142&ts=1&g=g1"), token);
  EXPECT_EQ(remind.status, 200);
  for (const char* key : {"itip", "messages", "jobRewards", "messageBonus", "gradeInfo"}) {
    EXPECT_TRUE(remind.object().value(key).isDouble()) << key;
  }

  // Signing in elsewhere ends this device's session.
  const QString second = h.login("13800000000", "123456");
  // After the second sign-in the first token is refused while the second is served.
  expectRefusal(h.get(h.api("/users/remind?ver=50142&ts=1&g=g1"), token), 403);
  EXPECT_EQ(h.get(h.api("/grades"), second).status, 200);

  // Logout ends the session it names (by token header or by the sign-in cookie).
  EXPECT_EQ(h.send("DELETE", h.api("/auth"), {}, second).object().value("code").toInt(-1), 0);
  expectRefusal(h.get(h.api("/grades"), second), 403);
  const QString third = h.login("13800000000", "123456");
  // No token is passed; the Harness keeps one QNetworkAccessManager for all its requests, so the
  // cookie set by the third sign-in is what names the session.
  EXPECT_EQ(h.send("DELETE", h.api("/auth")).status, 200);  // the cookie jar names it
  expectRefusal(h.get(h.api("/grades"), third), 403);
}

TEST_F(StandinHttp, SmsCodesTravelInTheDebugHeaderOnly) {
  HttpResult r = h.requestCode("13912345678", "1");
  ASSERT_EQ(r.status, 200);
  const QByteArray code = r.headers.value("x-debug-code");
  EXPECT_TRUE(QRegularExpression("^\\d{4}$").match(QString::fromLatin1(code)).hasMatch()) << code.toStdString();
  EXPECT_FALSE(r.body.contains(code));
  EXPECT_EQ(r.object().value("code").toInt(-1), 0);
  EXPECT_EQ(r.object().value("valid_seconds").toInt(), 60);
  EXPECT_TRUE(h.log.join("\n").contains(QString::fromLatin1(code)));
  // Pending codes are kept per number and per kind: the same number asked for with kind "2" has
  // none.
  EXPECT_EQ(h.server->api()->pendingSmsCode("13912345678", "1"), QString::fromLatin1(code));
  EXPECT_TRUE(h.server->api()->pendingSmsCode("13912345678", "2").isEmpty());

  // The screens' codes: a registered number for registration, an unknown one
  // for the reset, an invalid number.
  EXPECT_EQ(h.requestCode("13800000000", "1").object().value("code").toInt(), 1);
  EXPECT_EQ(h.requestCode("13912345670", "2").object().value("code").toInt(), 3);
  EXPECT_EQ(h.requestCode("1391234567", "1").object().value("code").toInt(), 3);

  // A bad signature is refused.
  const QString ts = nowTs();
  const QString forged = signatureFor("appid=bbpnqjoeeyzub=vc=1mobile=13900000000ts=" + ts, ts);
  expectRefusal(h.get(h.api("/auth/verifymobile?mobile=13912345678&c=1&signature=" + forged)), 400);
  // No signature parameter at all is refused the same way.
  expectRefusal(h.get(h.api("/auth/verifymobile?mobile=13912345678&c=1")), 400);
}

TEST_F(StandinHttp, RegistrationGivesTheLoginReplyShape) {
  HttpResult code = h.requestCode("13912345678", "1");
  const QString sms = QString::fromLatin1(code.headers.value("x-debug-code"));
  // Picks a four-digit code that is certain to differ from the one that was sent.
  const QString wrong = sms == "1111" ? "2222" : "1111";
  HttpResult bad = h.postJson(h.api("/users"), Harness::signedBody("r", "13912345678", md5("pw"), wrong));
  expectRefusal(bad, 400);
  // A wrong code is a 400 refusal whose "code" is 4.
  EXPECT_EQ(bad.object().value("code").toInt(), 4);

  HttpResult reg = h.postJson(h.api("/users"), Harness::signedBody("r", "13912345678", md5("pw"), sms));
  ASSERT_EQ(reg.status, 200) << reg.body.toStdString();
  const QJsonObject o = reg.object();
  EXPECT_EQ(o.value("code").toInt(-1), 0);
  EXPECT_EQ(o.value("token").toString().size(), 32);
  const QJsonObject user = o.value("user").toObject();
  const int uid = user.value("uid").toInt();
  EXPECT_GT(uid, 0);
  EXPECT_EQ(user.value("mobilenumber").toString(), "13912345678");
  for (const char* number : {"gender", "grade", "usertype", "achievement", "astype", "groupid", "serverid",
                             "teachmaterial", "tendency", "level"}) {
    EXPECT_TRUE(user.value(number).isDouble()) << number;
  }
  for (const char* text : {"avatar", "username", "birthdate", "city", "creationdate", "email", "mobilenumber",
                           "modificationdate", "nceetime", "province", "qq", "school", "signature"}) {
    EXPECT_TRUE(user.value(text).isString()) << text;
  }
  EXPECT_TRUE(o.value("realname").isString());
  // The messaging account id is "kmim" followed by the uid.
  EXPECT_EQ(o.value("im").toObject().value("accid").toString(), QString("kmim%1").arg(uid));
  EXPECT_FALSE(o.value("im").toObject().value("acctoken").toString().isEmpty());

  // The code is spent, and the number is now taken.
  HttpResult again = h.postJson(h.api("/users"), Harness::signedBody("r", "13912345678", md5("pw"), sms));
  // The same code again gives 409 with code 2: the number is already registered.
  expectRefusal(again, 409);
  EXPECT_EQ(again.object().value("code").toInt(), 2);
  EXPECT_FALSE(h.login("13912345678", "pw").isEmpty());
}

TEST_F(StandinHttp, PasswordResetAndChange) {
  const QString token = h.registerStudent("13955556666", "old-pw");
  HttpResult code = h.requestCode("13955556666", "2");
  ASSERT_EQ(code.object().value("code").toInt(-1), 0);
  const QString sms = QString::fromLatin1(code.headers.value("x-debug-code"));
  // The reset request is neither signed nor authorised; only the SMS code proves the owner, and
  // "x" cannot be one.
  HttpResult wrong = h.postJson(h.api("/auth/forgetpassword/mobile"),
                                {{"mobile", "13955556666"}, {"password", md5("new-pw")}, {"verifycode", "x"}});
  expectRefusal(wrong, 400);
  HttpResult reset = h.postJson(h.api("/auth/forgetpassword/mobile"),
                                {{"mobile", "13955556666"}, {"password", md5("new-pw")}, {"verifycode", sms}});
  EXPECT_EQ(reset.object().value("code").toInt(-1), 0) << reset.body.toStdString();
  // The reset signs every device out.
  expectRefusal(h.get(h.api("/grades"), token), 403);
  // Signing in with the old password is a 400 refusal, not a 403.
  HttpResult oldLogin = h.postJson(h.api("/auth"), Harness::signedBody("l", "13955556666", md5("old-pw")));
  expectRefusal(oldLogin, 400);
  const QString fresh = h.login("13955556666", "new-pw");
  ASSERT_FALSE(fresh.isEmpty());

  // A further sign-in, only to read the uid; its token is the one used below.
  HttpResult me = h.postJson(h.api("/auth"), Harness::signedBody("l", "13955556666", md5("new-pw")));
  const QString myUid = QString::number(me.object().value("user").toObject().value("uid").toInt());
  const QString myToken = me.object().value("token").toString();
  // A wrong old password is answered in-band: HTTP 200 with code 1 and a message, so expectRefusal
  // does not apply.
  HttpResult refused = h.putJson(h.api("/users/" + myUid), {{"oldpassword", md5("nope")}, {"password", md5("x2")}}, myToken);
  EXPECT_EQ(refused.status, 200);
  EXPECT_EQ(refused.object().value("code").toInt(), 1);
  EXPECT_FALSE(refused.object().value("msg").toString().isEmpty());
  HttpResult changed = h.putJson(h.api("/users/" + myUid), {{"oldpassword", md5("new-pw")}, {"password", md5("x2")}}, myToken);
  EXPECT_EQ(changed.object().value("code").toInt(-1), 0);
  // Unlike the reset, a change keeps the session that made it.
  EXPECT_EQ(h.get(h.api("/grades"), myToken).status, 200);  // the token stays
  EXPECT_FALSE(h.login("13955556666", "x2").isEmpty());
}

TEST_F(StandinHttp, ProfileFieldsSaveOneAtATime) {
  HttpResult me = h.postJson(h.api("/auth"), Harness::signedBody("l", "13800000000", md5("123456")));
  const QString token = me.object().value("token").toString();
  const QString uid = QString::number(me.object().value("user").toObject().value("uid").toInt());

  struct Case {
    QJsonObject body;
    int status;
    int code;
  };
  // Grade takes a number or a numeric text; an out-of-range grade or astype, or an empty real
  // name, is a 200 with code 1; an array value, an unknown field or an empty body is a 400 whose
  // code is also 400.
  const Case cases[] = {
      {{{"grade", 8}}, 200, 0},          {{{"grade", "9"}}, 200, 0},      {{{"grade", 99}}, 200, 1},
      {{{"astype", 2}}, 200, 0},         {{{"astype", 7}}, 200, 1},       {{{"achievement", 5}}, 200, 0},
      {{{"gender", 1}}, 200, 0},         {{{"tendency", 2}}, 200, 0},     {{{"realname", "小红"}}, 200, 0},
      {{{"realname", ""}}, 200, 1},      {{{"gender", QJsonArray{}}}, 400, 400},
      {{{"nosuchfield", 1}}, 400, 400},  {{}, 400, 400},
  };
  for (const Case& c : cases) {
    HttpResult r = h.putJson(h.api("/users/" + uid), c.body, token);
    EXPECT_EQ(r.status, c.status) << QJsonDocument(c.body).toJson().toStdString() << r.body.toStdString();
    EXPECT_EQ(r.object().value("code").toInt(-1), c.code) << QJsonDocument(c.body).toJson().toStdString();
  }
  // Each field holds its last accepted value: grade is 9 from the text "9", since 99 was refused,
  // and astype stays 2 after 7 was refused.
  const QJsonObject profile = h.get(h.api("/users/" + uid), token).object();
  EXPECT_EQ(profile.value("grade").toInt(), 9);
  EXPECT_EQ(profile.value("astype").toInt(), 2);
  EXPECT_EQ(profile.value("gender").toInt(), 1);
  EXPECT_EQ(profile.value("realname").toString(), "小红");
  // Another student's record is not served.
  expectRefusal(h.get(h.api("/users/1"), token), 404);

  const QJsonArray grades = h.get(h.api("/grades"), token).object().value("grades").toArray();
  ASSERT_FALSE(grades.isEmpty());
  for (const QJsonValue& g : grades) {
    for (const char* key : {"id", "name", "desc", "ord"}) EXPECT_TRUE(g.toObject().contains(key)) << key;
  }

  const QJsonObject zones = h.get(h.api("/users/servers"), token).object();
  EXPECT_TRUE(zones.contains("suggestServer"));
  // The choice flag comes as the text "0", not a number.
  EXPECT_EQ(zones.value("choiceService").toString(), "0");
  const int zone = zones.value("servers").toArray().at(0).toObject().value("id").toInt();
  // Choosing the first listed zone is echoed by the profile's serverid; an unknown zone id is a
  // 404.
  EXPECT_EQ(h.postJson(h.api(QString("/users/servers/%1").arg(zone)), {}, token).object().value("code").toInt(-1), 0);
  EXPECT_EQ(h.get(h.api("/users/" + uid), token).object().value("serverid").toInt(), zone);
  expectRefusal(h.postJson(h.api("/users/servers/999"), {}, token), 404);
}

TEST_F(StandinHttp, TabFiguresHaveTheirShapes) {
  HttpResult me = h.postJson(h.api("/auth"), Harness::signedBody("l", "13800000000", md5("123456")));
  const QString token = me.object().value("token").toString();
  const QString uid = QString::number(me.object().value("user").toObject().value("uid").toInt());

  const QJsonObject learning = h.get(h.api("/users/" + uid + "/learning"), token).object();
  for (const char* key : {"level", "usercp", "hp", "hpMax", "activityRate", "accuracyRate"}) {
    EXPECT_TRUE(learning.value(key).isDouble()) << key;
  }
  // Only one bound of each rate is checked here.
  EXPECT_GE(learning.value("activityRate").toDouble(), 0.0);
  EXPECT_LE(learning.value("accuracyRate").toDouble(), 1.0);

  const QJsonObject active = h.get(h.web("/promos/active/?version=50142"), token).object();
  EXPECT_TRUE(active.value("points").isDouble());
  EXPECT_TRUE(active.value("sign_enabled").isDouble());

  const QJsonArray bullets = h.get(h.api("/users/bulletscreens"), token).array();
  ASSERT_FALSE(bullets.isEmpty());
  EXPECT_TRUE(bullets.at(0).toObject().value("bmsg").isString());

  const QJsonArray messages = h.get(h.api("/users/messages"), token).array();
  ASSERT_FALSE(messages.isEmpty());
  for (const char* key : {"id", "msg", "mtype", "mtime", "status"}) EXPECT_TRUE(messages.at(0).toObject().contains(key)) << key;
  // Message times are local "yyyy-MM-dd HH:mm:ss" texts, with no zone or milliseconds.
  EXPECT_TRUE(QRegularExpression("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d$")
                  .match(messages.at(0).toObject().value("mtime").toString()).hasMatch());

  const QJsonArray groups = h.get(h.api("/users/jobs/v2"), token).object().value("jobgroups").toArray();
  ASSERT_FALSE(groups.isEmpty());
  // Passes when any job in the first group has id 1.
  bool firstGroupHasTaskOne = false;
  for (const QJsonValue& j : groups.at(0).toObject().value("jobs").toArray()) {
    firstGroupHasTaskOne |= j.toObject().value("id").toInt() == 1;
  }
  EXPECT_TRUE(firstGroupHasTaskOne);

  // A new student is at level 1: the board opens at level 10.
  HttpResult board = h.get(h.api("/users/ranks/board"), h.registerStudent("13912340009"));
  expectRefusal(board, 409);

  // The agreement page is served on the API port without a token.
  HttpResult page = h.get(h.web("/agreement.html"));
  EXPECT_EQ(page.status, 200);
  EXPECT_TRUE(page.contentType.startsWith("text/html"));
}

TEST_F(StandinHttp, ANewStudentClaimsTheFirstTaskOnce) {
  const QString token = h.registerStudent("13977778888");
  HttpResult remind = h.get(h.api("/users/remind?ver=50142&ts=1&g=g1"), token);
  // A fresh student has at least one reward waiting, which is what makes task 1 claimable right
  // away.
  EXPECT_GE(remind.object().value("jobRewards").toInt(), 1);
  const int before = h.get(h.web("/promos/active/?version=50142"), token).object().value("points").toInt();
  HttpResult claim = h.get(h.api("/users/jobs/1/rewards"), token);
  EXPECT_EQ(claim.object().value("code").toInt(-1), 0) << claim.body.toStdString();
  // The reward is measured through the promos page's points: exactly 50 more.
  EXPECT_EQ(h.get(h.web("/promos/active/?version=50142"), token).object().value("points").toInt(), before + 50);
  // A second claim of the same task is a conflict, as is a task not yet done; an unknown task id
  // is a 404.
  expectRefusal(h.get(h.api("/users/jobs/1/rewards"), token), 409);
  expectRefusal(h.get(h.api("/users/jobs/2/rewards"), token), 409);  // not done yet
  expectRefusal(h.get(h.api("/users/jobs/77/rewards"), token), 404);
}

TEST_F(StandinHttp, PicturesComeFromTheImagePort) {
  HttpResult png = h.get(h.image("/images/avatar_demo.png"));
  EXPECT_EQ(png.status, 200);
  EXPECT_EQ(png.contentType, "image/png");
  // A PNG body begins with the byte 0x89 followed by "PNG".
  EXPECT_TRUE(png.body.startsWith("\x89PNG"));
  EXPECT_EQ(h.get(h.image("/images/avatar_demo.png.s")).body, png.body);  // the thumbnail form
  EXPECT_EQ(h.get(h.image("/images/q_st_graph.png")).status, 200);
  // A path that climbs out of the images folder is refused as not found.
  expectRefusal(h.get(h.image("/images/../books.json")), 404);
  expectRefusal(h.get(h.image("/images/missing.png")), 404);
  // The same picture path on the API port is not served.
  expectRefusal(h.get(h.api("/images/avatar_demo.png")), 404);  // not on the API port
}

// The week's page marks today's slot open exactly when a sign-in now would be
// taken: not before 5:00, when the sign-in refuses.
TEST_F(StandinHttp, TheWeekOffersTodayOnlyWhenASignInIsTaken) {
  const QString token = h.registerStudent("13977779999");
  struct Case {
    int day;  // days from today
    QTime time;
    bool taken;
  };
  const Case cases[] = {
      {1, QTime(0, 0), false}, {1, QTime(2, 0), false}, {1, QTime(4, 59), false}, {1, QTime(5, 0), true},
      {1, QTime(23, 0), false},  // signed at 5:00 already
      {2, QTime(3, 0), false},   {2, QTime(12, 0), true},
  };
  // This fixture never holds the clock still, so each advance lands on the target time plus the
  // few milliseconds the wall clock runs on; those milliseconds cannot carry 4:59 to 5:00.
  const QDate today = QDateTime::fromMSecsSinceEpoch(standin_test::testNowMs()).date();
  for (const Case& c : cases) {
    // Moves the test clock to the case's local date and time, e.g. day 1 at 05:00 is tomorrow at
    // five; the cases run in time order, so each step goes forward.
    Harness::advance(QDateTime(today.addDays(c.day), c.time).toMSecsSinceEpoch() - standin_test::testNowMs());
    const std::string when = QString("day %1 %2").arg(c.day).arg(c.time.toString("HH:mm")).toStdString();
    int open = 0;
    for (const QJsonValue& slot : h.get(h.web("/promos/sign/week"), token).array())
      open += slot.toObject().value("status").toInt() == 2 ? 1 : 0;
    // The sign-in is asked for after the week is read, so the week shows the state before it.
    const HttpResult sign = h.get(h.web("/promos/sign/signin1"), token);
    EXPECT_EQ(open, c.taken ? 1 : 0) << when;
    // The 23:00 case is refused with 409 because day 1 was already signed at 05:00; day 2 at 12:00
    // is taken again.
    EXPECT_EQ(sign.status, c.taken ? 200 : 409) << when << sign.body.toStdString();
    // Only refusals before 5:00 must carry code 3; the repeat at 23:00 has no code checked.
    if (c.time.hour() < 5) EXPECT_EQ(sign.object().value("code").toInt(), 3) << when;
  }
}

}  // namespace
