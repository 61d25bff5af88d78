// What keeps one student's account the student's own on a stand-in a whole
// class shares: a sign-in name names one account, SMS codes cannot be
// guessed, messaging ends with the session, and passwords cannot be guessed
// at full speed. Time is the harness's clock, moved on by hand.
#include "AccountsArea.h"
#include "ImArea.h"
#include "StandinApi.h"
#include "StandinHarness.h"
#include "World.h"

#include <QRegularExpression>
#include <QNetworkCookieJar>

using namespace standin_test;
using standin::AccountsArea;

namespace {

constexpr qint64 kMinute = 60 * 1000;
const QString kUnknown;  // no "deviceid" in the device record

struct Student {
  QString mobile;
  QString password;
  qint64 uid = 0;
  QString token;
  QString imToken;
};

class AccountGuard : public ::testing::Test {
 protected:
  Harness h;

  QString code(const QString& mobile, const QString& c) {
    HttpResult r = h.requestCode(mobile, c);
    EXPECT_EQ(r.status, 200) << r.body.toStdString();
    EXPECT_EQ(r.object().value("code").toInt(-1), 0) << r.body.toStdString();
    return QString::fromLatin1(r.headers.value("x-debug-code"));
  }

  Student registered(const QString& mobile, const QString& password) {
    Student s;
    s.mobile = mobile;
    s.password = password;
    HttpResult reg = h.postJson(h.api("/users"), Harness::signedBody("r", mobile, md5(password), code(mobile, "1")));
    EXPECT_EQ(reg.status, 200) << reg.body.toStdString();
    s.uid = reg.object().value("user").toObject().value("uid").toInteger();
    s.token = reg.object().value("token").toString();
    s.imToken = reg.object().value("im").toObject().value("acctoken").toString();
    return s;
  }

  // A sign-in from `device` (kUnknown: a device record without "deviceid").
  HttpResult signIn(const QString& name, const QString& password, const QString& device = "test-device") {
    return h.postJson(h.api("/auth"), Harness::signedBody("l", name, md5(password), {}, device));
  }
  int signInFrom(const QString& device, const QString& name, const QString& password) {
    return signIn(name, password, device).status;
  }
  // Wrong passwords from devices the account has never seen, until they are held back.
  void lockOutUnknownDevices(const Student& s) {
    for (int i = 0; i < AccountsArea::kSignInTries; ++i) signInFrom("classmate-phone", s.mobile, "guess");
    ASSERT_EQ(signInFrom("classmate-phone", s.mobile, s.password), 429);
  }
  // The account a sign-in reached; 0 when refused.
  qint64 signedInUid(const QString& name, const QString& password, const QString& device = "test-device") {
    return signIn(name, password, device).object().value("user").toObject().value("uid").toInteger();
  }
  HttpResult setEmail(const Student& s, const QString& email) {
    return h.putJson(h.api(QString("/users/%1").arg(s.uid)), {{"email", email}}, s.token);
  }
  // A password reset as the application sends it (no device record), or from `device`.
  HttpResult reset(const QString& mobile, const QString& password, const QString& sms, const QString& device = {}) {
    QJsonObject body{{"mobile", mobile}, {"password", md5(password)}, {"verifycode", sms}};
    if (!device.isEmpty()) body.insert("device", QJsonObject{{"deviceid", device}});
    return h.postJson(h.api("/auth/forgetpassword/mobile"), body);
  }

  // A messaging session for the account and token; empty when refused.
  QString imLogin(qint64 uid, const QString& imToken) {
    HttpResult r = h.send("POST", h.web("/im/login"),
                          QJsonDocument(QJsonObject{{"accid", QString("kmim%1").arg(uid)}, {"token", imToken}}).toJson(),
                          {}, {{"AppKey", "k"}});
    return r.object().value("session").toString();
  }
  int imSync(const QString& session) {
    return h.send("GET", h.web("/im/sync?rev=-1&after=-1"), {}, {}, {{"Authorization", ("IM " + session).toUtf8()}}).status;
  }
  int imSend(const QString& session, qint64 to) {
    return h.send("POST", h.web("/im/messages"),
                  QJsonDocument(QJsonObject{{"to", QString("kmim%1").arg(to)}, {"text", "hi"}}).toJson(), {},
                  {{"Authorization", ("IM " + session).toUtf8()}})
        .status;
  }
};

// ---------------------------------------------------------------- one name, one account

TEST_F(AccountGuard, AClassmatesMobileNamesOnlyTheClassmatesAccount) {
  // The first to register has the lower uid, which a shared lookup preferred.
  const Student mallory = registered("13900000011", "mallory-pw");
  const Student victim = registered("13900000022", "victim-pw");

  // An e-mail must look like one and belong to nobody else, as a mobile or a name.
  struct Case {
    const char* email;
    const char* refusal;  // nullptr: saved
  };
  const Case cases[] = {
      {"13900000022", "邮箱格式不正确"},     {"13900000099", "邮箱格式不正确"},
      {"not an address", "邮箱格式不正确"},  {"a@b", "邮箱格式不正确"},
      {"Mallory@Example.cn", nullptr},       {"", nullptr},
      {"mallory@example.cn", nullptr},
  };
  for (const Case& c : cases) {
    const QJsonObject o = setEmail(mallory, c.email).object();
    EXPECT_EQ(o.value("code").toInt(-1), c.refusal ? 1 : 0) << c.email;
    if (c.refusal) EXPECT_EQ(o.value("msg").toString(), QString::fromUtf8(c.refusal)) << c.email;
  }
  EXPECT_EQ(setEmail(victim, "MALLORY@example.cn").object().value("msg").toString(), "该邮箱已被其他账号使用");
  EXPECT_EQ(setEmail(victim, "victim@example.cn").object().value("code").toInt(-1), 0);
  EXPECT_EQ(signedInUid("Mallory@EXAMPLE.cn", "mallory-pw"), mallory.uid) << "an e-mail signs in in any case";

  // A state from before the rule, where the e-mail is the classmate's mobile:
  // the mobile still names the classmate's account alone.
  h.server->api()->world().exec("UPDATE students SET email = ? WHERE uid = ?", {victim.mobile, mallory.uid});
  EXPECT_EQ(signedInUid(victim.mobile, "victim-pw"), victim.uid);
  HttpResult stolen = signIn(victim.mobile, "mallory-pw");
  EXPECT_EQ(stolen.status, 400) << stolen.body.toStdString();
  EXPECT_EQ(stolen.object().value("code").toInt(), 1);

  // "Forgot password" for the classmate's mobile resets the classmate's account.
  HttpResult done = reset(victim.mobile, "victim-new", code(victim.mobile, "2"));
  EXPECT_EQ(done.object().value("code").toInt(-1), 0) << done.body.toStdString();
  EXPECT_EQ(signedInUid(victim.mobile, "victim-new"), victim.uid);
  EXPECT_EQ(signedInUid(mallory.mobile, "mallory-pw"), mallory.uid) << "the other password is untouched";

  // Nobody blocks a mobile that is not registered yet, whatever they store.
  h.server->api()->world().exec("UPDATE students SET email = ?, username = ? WHERE uid = ?",
                                {"13900000033", "13900000033", mallory.uid});
  const Student newcomer = registered("13900000033", "newcomer-pw");
  EXPECT_NE(newcomer.uid, 0);
  EXPECT_NE(newcomer.uid, mallory.uid);
  EXPECT_EQ(signedInUid("13900000033", "newcomer-pw"), newcomer.uid);
}

// ---------------------------------------------------------------- SMS codes

TEST_F(AccountGuard, OneCodePerMinuteAndAFewAnHourPerMobile) {
  const QString mobile = "13900000044";
  const qint64 hourStart = testNowMs();
  // 30 rapid requests: one code goes out, the rest are refused with code 2
  // (what every SMS screen shows as a failure to send) and a wait to read.
  int sent = 0;
  for (int i = 0; i < 30; ++i) {
    HttpResult r = h.requestCode(mobile, "1");
    EXPECT_EQ(r.status, 200);
    const int c = r.object().value("code").toInt(-1);
    if (c == 0) ++sent;
    else {
      EXPECT_EQ(c, 2) << r.body.toStdString();
      // "…请60秒后再试", or "…请1分钟后再试" for a request within the
      // millisecond of the one that sent the code.
      static const QRegularExpression wait("^获取验证码太频繁，请(\\d+秒|1分钟)后再试$");
      EXPECT_TRUE(wait.match(r.object().value("msg").toString()).hasMatch()) << r.body.toStdString();
      EXPECT_FALSE(r.headers.contains("x-debug-code"));
    }
  }
  EXPECT_EQ(sent, 1);
  EXPECT_EQ(h.log.filter("SMS code for 139****0044").size(), 1);
  // Another purpose is another countdown.
  code(mobile, "4");

  // A minute later the next; within the hour no more than kSmsPerHour in all.
  for (int i = 2; i < AccountsArea::kSmsPerHour; ++i) {
    Harness::advance(AccountsArea::kSmsIntervalSeconds * 1000);
    EXPECT_EQ(h.requestCode(mobile, "1").object().value("code").toInt(-1), 0) << "code " << i + 1;
  }
  Harness::advance(AccountsArea::kSmsIntervalSeconds * 1000);
  HttpResult capped = h.requestCode(mobile, "1");
  EXPECT_EQ(capped.object().value("code").toInt(-1), 2);
  EXPECT_TRUE(capped.object().value("msg").toString().contains("分钟后再试")) << capped.body.toStdString();
  EXPECT_EQ(h.requestCode("13900000045", "1").object().value("code").toInt(-1), 0) << "other mobiles are not held up";

  // The block ends by itself once the first code is an hour old.
  Harness::advance(hourStart + 60 * kMinute - testNowMs() - 5000);
  EXPECT_EQ(h.requestCode(mobile, "1").object().value("code").toInt(-1), 2);
  Harness::advance(10000);
  const QString late = QString::fromLatin1(h.requestCode(mobile, "1").headers.value("x-debug-code"));
  ASSERT_EQ(late.size(), 4);
  EXPECT_EQ(h.postJson(h.api("/users"), Harness::signedBody("r", mobile, md5("pw"), late)).status, 200);
}

TEST_F(AccountGuard, WrongCodesCountPerMobileAcrossCodes) {
  const QString mobile = "13900000055";
  registered(mobile, "old-pw");
  auto wrongFor = [](const QString& sms) { return sms == "1111" ? QString("2222") : QString("1111"); };

  // The attack at full speed for an hour: ask for a code, try five
  // guesses, ask again. Few guesses are ever checked, and none resets the password.
  const qint64 hourStart = testNowMs();
  int checked = 0, codes = 0;
  while (testNowMs() < hourStart + 60 * kMinute) {
    HttpResult c = h.requestCode(mobile, "2");
    if (c.object().value("code").toInt(-1) == 0) ++codes;
    const QString sms = QString::fromLatin1(c.headers.value("x-debug-code"));
    for (int i = 0; i < AccountsArea::kSmsTries; ++i) {
      HttpResult r = reset(mobile, "stolen", sms.isEmpty() ? "1234" : wrongFor(sms));
      ASSERT_EQ(r.status, 400) << r.body.toStdString();
      if (!sms.isEmpty() && r.object().value("msg").toString() == "验证码错误") ++checked;
    }
    Harness::advance(15000);
  }
  EXPECT_LE(codes, AccountsArea::kSmsPerHour);
  EXPECT_LE(checked, AccountsArea::kSmsWrongPerHour);
  EXPECT_EQ(signedInUid(mobile, "stolen"), 0);

  // While blocked, even the right code of a new request is not taken; the
  // block ends within the hour of the last counted try.
  Harness::advance(60 * kMinute);
  const QString first = code(mobile, "2");
  for (int i = 0; i < AccountsArea::kSmsTries; ++i) reset(mobile, "stolen", wrongFor(first));
  Harness::advance(AccountsArea::kSmsIntervalSeconds * 1000);
  const QString second = code(mobile, "2");
  for (int i = 0; i < AccountsArea::kSmsWrongPerHour - AccountsArea::kSmsTries - 1; ++i) {
    EXPECT_EQ(reset(mobile, "stolen", wrongFor(second)).object().value("msg").toString(), "验证码错误") << "try " << i;
  }
  HttpResult last = reset(mobile, "stolen", wrongFor(second));
  EXPECT_TRUE(last.object().value("msg").toString().contains("分钟后再获取验证码")) << last.body.toStdString();
  EXPECT_EQ(reset(mobile, "mine", second).status, 400) << "the code is void";
  Harness::advance(AccountsArea::kSmsIntervalSeconds * 1000);
  HttpResult refused = h.requestCode(mobile, "2");
  EXPECT_EQ(refused.object().value("code").toInt(-1), 2);
  EXPECT_TRUE(refused.object().value("msg").toString().contains("验证码错误次数过多")) << refused.body.toStdString();
  Harness::advance(60 * kMinute);
  EXPECT_EQ(reset(mobile, "mine", code(mobile, "2")).object().value("code").toInt(-1), 0);
  EXPECT_EQ(signedInUid(mobile, "mine"), h.server->api()->world().studentByMobile(mobile));
}

// ---------------------------------------------------------------- messaging

TEST_F(AccountGuard, MessagingEndsWithTheSession) {
  Student a = registered("13900000066", "pw-a");
  const Student b = registered("13900000077", "pw-b");
  const QString session = imLogin(a.uid, a.imToken);
  ASSERT_FALSE(session.isEmpty());
  EXPECT_EQ(imSync(session), 200);

  // Sign-out: the old session neither reads nor sends, and its token opens no new one.
  EXPECT_EQ(h.send("DELETE", h.api("/auth"), {}, a.token).status, 200);
  EXPECT_EQ(imSync(session), 401);
  EXPECT_EQ(imSend(session, b.uid), 401);
  EXPECT_TRUE(imLogin(a.uid, a.imToken).isEmpty());

  // Each sign-in hands out a new messaging token and ends the sessions before it.
  HttpResult in = signIn(a.mobile, a.password);
  const QString imToken = in.object().value("im").toObject().value("acctoken").toString();
  EXPECT_FALSE(imToken.isEmpty());
  EXPECT_NE(imToken, a.imToken);
  const QString second = imLogin(a.uid, imToken);
  ASSERT_FALSE(second.isEmpty());
  const QString staleApi = in.object().value("token").toString();
  HttpResult elsewhere = signIn(a.mobile, a.password);
  EXPECT_EQ(imSync(second), 401) << "signed in elsewhere";
  EXPECT_TRUE(imLogin(a.uid, imToken).isEmpty());
  const QString third = imLogin(a.uid, elsewhere.object().value("im").toObject().value("acctoken").toString());
  ASSERT_FALSE(third.isEmpty());
  // The signed-out device's sign-out (its own cookie, not the new device's)
  // leaves the new device's messaging alone.
  h.nam.setCookieJar(new QNetworkCookieJar);
  h.send("DELETE", h.api("/auth"), {}, staleApi, {{"Cookie", ("sessionid=" + staleApi).toUtf8()}});
  EXPECT_EQ(imSync(third), 200);

  // A password reset ends it too.
  EXPECT_EQ(reset(a.mobile, "pw-new", code(a.mobile, "2")).object().value("code").toInt(-1), 0);
  EXPECT_EQ(imSync(third), 401);
  EXPECT_EQ(imSend(third, b.uid), 401);

  // Idle sessions end; a client that keeps looking keeps its session.
  HttpResult again = signIn(a.mobile, "pw-new");
  const QString fresh = again.object().value("im").toObject().value("acctoken").toString();
  const QString idle = imLogin(a.uid, fresh);
  const QString busy = imLogin(a.uid, fresh);
  for (int i = 0; i < 4; ++i) {
    Harness::advance(standin::ImArea::kIdleMs / 3);
    EXPECT_EQ(imSync(busy), 200) << i;
  }
  EXPECT_EQ(imSync(idle), 401);
  EXPECT_FALSE(imLogin(a.uid, fresh).isEmpty()) << "the token still opens a session";
}

// ---------------------------------------------------------------- passwords

// From devices the account has not seen, as from any one of its own.
TEST_F(AccountGuard, WrongPasswordsHoldSigningInBackBriefly) {
  const Student s = registered("13900000088", "right-pw");
  const Student other = registered("13900000099", "other-pw");
  int wrong = 0, held = 0;
  for (int i = 0; i < 30; ++i) {
    HttpResult r = signIn(s.mobile, "guess" + QString::number(i), kUnknown);
    if (r.status == 400) {
      EXPECT_EQ(r.object().value("msg").toString(), "用户名或密码错误");
      ++wrong;
    } else {
      EXPECT_EQ(r.status, 429) << r.body.toStdString();
      EXPECT_TRUE(r.isJson());
      EXPECT_TRUE(r.object().value("msg").toString().contains("后再试")) << r.body.toStdString();
      ++held;
    }
  }
  EXPECT_EQ(wrong, AccountsArea::kSignInTries);
  EXPECT_EQ(held, 30 - AccountsArea::kSignInTries);
  EXPECT_EQ(signIn(s.mobile, "right-pw", kUnknown).status, 429) << "the password is not checked while held back";
  EXPECT_EQ(signedInUid(other.mobile, "other-pw"), other.uid) << "other accounts are not held back";

  // The first hold lasts a minute; the next ones longer, never beyond the cap.
  Harness::advance(AccountsArea::kSignInLockMs);
  EXPECT_EQ(signedInUid(s.mobile, "right-pw", kUnknown), s.uid);
  for (int round = 0; round < 8; ++round) {
    for (int i = 0; i < AccountsArea::kSignInTries; ++i) signIn(s.mobile, "guess", kUnknown);
    EXPECT_EQ(signIn(s.mobile, "right-pw", kUnknown).status, 429);
    Harness::advance(AccountsArea::kSignInLockMaxMs);
  }
  EXPECT_EQ(signedInUid(s.mobile, "right-pw", kUnknown), s.uid);

  // A password reset lifts a hold at once.
  for (int i = 0; i < AccountsArea::kSignInTries; ++i) signIn(s.mobile, "guess", kUnknown);
  EXPECT_EQ(signIn(s.mobile, "right-pw", kUnknown).status, 429);
  EXPECT_EQ(reset(s.mobile, "reset-pw", code(s.mobile, "2")).object().value("code").toInt(-1), 0);
  EXPECT_EQ(signedInUid(s.mobile, "reset-pw", kUnknown), s.uid);
}

// A new count begins at its own first wrong password, not at the hold before
// it: guesses that start exactly one window after a hold, a millisecond
// apart, make a full count and a new hold. On a still clock, so that the
// window's edge is met in every build.
TEST_F(AccountGuard, ACountAfterAHoldStartsAtItsOwnFirstWrongPassword) {
  const Student s = registered("13900000089", "right-pw");
  Harness::holdClockStill();
  for (int i = 0; i < AccountsArea::kSignInTries; ++i) signIn(s.mobile, "guess", kUnknown);
  ASSERT_EQ(signIn(s.mobile, "right-pw", kUnknown).status, 429);
  // Exactly as long as a count lasts, which is longer than this first hold.
  static_assert(AccountsArea::kSignInCountMs >= AccountsArea::kSignInLockMs);
  Harness::advance(AccountsArea::kSignInCountMs);
  for (int i = 0; i < AccountsArea::kSignInTries; ++i) {
    EXPECT_EQ(signIn(s.mobile, "guess", kUnknown).status, 400) << i;
    Harness::advance(1);
  }
  EXPECT_EQ(signIn(s.mobile, "right-pw", kUnknown).status, 429) << "five wrong passwords hold signing in back";
}

// A classmate's wrong passwords hold back devices the account has not seen;
// the devices the student signed in with are checked as usual.
TEST_F(AccountGuard, AClassmatesWrongPasswordsKeepNoneOfTheStudentsOwnDevicesOut) {
  const Student s = registered("13900000111", "right-pw");  // from "test-device"
  const QString zeros = "00000000-0000-0000-0000-000000000000";  // a phone's id with ad tracking limited
  ASSERT_EQ(signInFrom("tablet", s.mobile, s.password), 200);
  ASSERT_EQ(signInFrom(zeros, s.mobile, s.password), 200);

  // Unknown devices (another id each time, none, or the shared zero one) are held back together.
  int wrong = 0;
  for (int i = 0; i < 30; ++i) {
    const QString device = i % 3 == 0 ? kUnknown : i % 3 == 1 ? zeros : QString("stranger-%1").arg(i);
    const int status = signInFrom(device, s.mobile, "guess");
    if (status == 400) ++wrong;
    else EXPECT_EQ(status, 429) << i;
  }
  EXPECT_EQ(wrong, AccountsArea::kSignInTries);

  struct Case {
    const char* device;
    const char* password;
    int status;
  };
  const Case whileHeld[] = {
      {"", "right-pw", 429},            {"stranger-99", "right-pw", 429},
      {"00000000-0000-0000-0000-000000000000", "right-pw", 429},
      {"test-device", "right-pw", 200}, {"tablet", "right-pw", 200},
      {"tablet", "typo", 400},
  };
  for (const Case& c : whileHeld) EXPECT_EQ(signInFrom(c.device, s.mobile, c.password), c.status) << c.device << " " << c.password;

  // Five wrong tries from one of the student's devices hold that device back only.
  for (int i = 1; i < AccountsArea::kSignInTries; ++i) EXPECT_EQ(signInFrom("tablet", s.mobile, "typo"), 400) << i;
  EXPECT_EQ(signInFrom("tablet", s.mobile, "right-pw"), 429);
  EXPECT_EQ(signInFrom("test-device", s.mobile, "right-pw"), 200);
  Harness::advance(AccountsArea::kSignInLockMs);
  EXPECT_EQ(signInFrom("tablet", s.mobile, "right-pw"), 200);
}

TEST_F(AccountGuard, TheLastFewDevicesAreRememberedAndAResetKeepsOnlyItsOwn) {
  const Student s = registered("13900000122", "right-pw");  // from "test-device"
  ASSERT_EQ(signInFrom("tablet", s.mobile, s.password), 200);

  // A reset from a device forgets the others; one without a device forgets them all.
  ASSERT_EQ(reset(s.mobile, "pw-2", code(s.mobile, "2"), "tablet").object().value("code").toInt(-1), 0);
  lockOutUnknownDevices({s.mobile, "pw-2"});
  EXPECT_EQ(signInFrom("test-device", s.mobile, "pw-2"), 429);
  EXPECT_EQ(signInFrom("tablet", s.mobile, "pw-2"), 200);
  Harness::advance(AccountsArea::kSmsIntervalSeconds * 1000);
  ASSERT_EQ(reset(s.mobile, "pw-3", code(s.mobile, "2")).object().value("code").toInt(-1), 0);
  lockOutUnknownDevices({s.mobile, "pw-3"});
  EXPECT_EQ(signInFrom("tablet", s.mobile, "pw-3"), 429);

  // The last kRememberedDevices devices to sign in are kept, the oldest forgotten.
  Harness::advance(AccountsArea::kSignInLockMaxMs);
  for (int i = 0; i <= AccountsArea::kRememberedDevices; ++i) {
    ASSERT_EQ(signInFrom(QString("device-%1").arg(i), s.mobile, "pw-3"), 200) << i;
  }
  lockOutUnknownDevices({s.mobile, "pw-3"});
  EXPECT_EQ(signInFrom("device-0", s.mobile, "pw-3"), 429);
  for (int i = 1; i <= AccountsArea::kRememberedDevices; ++i) {
    EXPECT_EQ(signInFrom(QString("device-%1").arg(i), s.mobile, "pw-3"), 200) << i;
  }
}

}  // namespace
