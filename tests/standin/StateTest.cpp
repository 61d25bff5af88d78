// The stand-in's state lives in a folder and outlives the stand-in: a restart
// keeps students signed in with their progress, "fresh" starts empty, a
// request that fails half-way leaves nothing behind, and SMS codes are not
// handed to callers nor guessed.
#include "AccountsArea.h"
#include "StandinApi.h"
#include "StandinHarness.h"
#include "World.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

using namespace standin_test;
using standin::AccountsArea;

namespace {

const QString kRemind = "/users/remind?ver=50142&ts=1&g=g1";

class StandinState : public ::testing::Test {
 protected:
  QTemporaryDir dir;
  Harness h{dir.path()};

  static qint64 rightOption(const QJsonObject& exercise) {
    for (const QJsonValue& a : exercise.value("answers").toArray()) {
      if (a.toObject().value("correctAnswer").toInt() == 1) return a.toObject().value("id").toInteger();
    }
    return -1;
  }

  // Starts a session of `unit` and answers all of it right; gives its id.
  qint64 answeredSession(const QString& token, const QString& unit) {
    HttpResult start = h.startSet(unit, token);
    EXPECT_EQ(start.status, 200) << start.body.toStdString();
    const qint64 id = start.object().value("id").toInteger();
    QJsonObject seg = start.object().value("segments").toArray().at(0).toObject();
    while (!seg.isEmpty()) {
      HttpResult r = h.putJson(h.api(QString("/users/dmes/%1/segments/%2").arg(id).arg(seg.value("id").toInteger())),
                               {{"userAnswers", QString::number(rightOption(seg.value("exercise").toObject()))}}, token);
      EXPECT_EQ(r.status, 200) << r.body.toStdString();
      seg = r.object().value("nextSegment").toObject();
    }
    return id;
  }
};

TEST_F(StandinState, ARestartKeepsStudentsSignedInWithTheirProgress) {
  const QString fresh = h.registerStudent("13933334444", "pw1");
  ASSERT_FALSE(fresh.isEmpty());
  const QString demo = h.login("13800000000", "123456");
  const qint64 session = answeredSession(demo, "101");
  HttpResult done = h.putJson(h.api(QString("/users/dmes/%1/v2").arg(session)), {{"finish", "1"}}, demo);
  ASSERT_EQ(done.status, 200);
  const QJsonArray historyBefore = h.get(h.api("/users/dmes/history"), demo).array();
  const int pointsBefore = h.get(h.web("/promos/active"), demo).object().value("points").toInt();
  const QByteArray jobsBefore = h.get(h.api("/users/jobs/v2"), fresh).body;
  // An unfinished session goes on after the restart.
  const qint64 open = answeredSession(fresh, "201");

  ASSERT_TRUE(h.start(dir.path()));
  EXPECT_FALSE(h.server->seededNow());
  // The old tokens still work; the registered student is still there.
  EXPECT_EQ(h.get(h.api(kRemind), fresh).status, 200);
  EXPECT_EQ(h.get(h.api(kRemind), demo).status, 200);
  EXPECT_EQ(h.get(h.api("/users/dmes/history"), demo).array(), historyBefore);
  EXPECT_EQ(historyBefore.at(0).toObject().value("id").toInteger(), session);
  EXPECT_EQ(h.get(h.web("/promos/active"), demo).object().value("points").toInt(), pointsBefore);
  EXPECT_EQ(h.get(h.api("/users/jobs/v2"), fresh).body, jobsBefore);
  EXPECT_EQ(h.putJson(h.api(QString("/users/dmes/%1/v2").arg(session)), {{"finish", "1"}}, demo).body, done.body);
  EXPECT_EQ(h.putJson(h.api(QString("/users/dmes/%1/v2").arg(open)), {{"finish", "1"}}, fresh).status, 200);
  EXPECT_FALSE(h.login("13933334444", "pw1").isEmpty());
  // Ids go on where they stopped: nothing is given twice.
  const qint64 next = answeredSession(demo, "102");
  EXPECT_GT(next, open);

  // "fresh" starts over from the sample content.
  ASSERT_TRUE(h.start(dir.path(), /*fresh=*/true));
  EXPECT_TRUE(h.server->seededNow());
  EXPECT_EQ(h.get(h.api(kRemind), demo).status, 403);
  HttpResult gone = h.postJson(h.api("/auth"), Harness::signedBody("l", "13933334444", md5("pw1")));
  EXPECT_EQ(gone.status, 400);
  const QString again = h.login("13800000000", "123456");
  EXPECT_EQ(h.get(h.api("/users/dmes/history"), again).array().size(), 20);
}

TEST_F(StandinState, ARequestThatFailsHalfWayChangesNothing) {
  const QString token = h.login("13800000000", "123456");
  const qint64 session = answeredSession(token, "101");
  const QByteArray learning = h.get(h.api(QString("/users/%1/learning").arg(h.server->api()->demoUid())), token).body;
  const QByteArray entries = h.get(h.api("/users/dmes/entries"), token).body;
  // The finish writes the session, the totals, the figures and the cards,
  // then what the smart set knows: break the last step.
  h.server->api()->world().exec("ALTER TABLE study_questions RENAME TO study_questions_away");
  HttpResult failed = h.putJson(h.api(QString("/users/dmes/%1/v2").arg(session)), {{"finish", "1"}}, token);
  EXPECT_EQ(failed.status, 500);
  EXPECT_TRUE(failed.isJson());
  EXPECT_EQ(h.get(h.api(QString("/users/%1/learning").arg(h.server->api()->demoUid())), token).body, learning);
  EXPECT_EQ(h.get(h.api("/users/dmes/entries"), token).body, entries);
  EXPECT_NE(h.get(h.api("/users/dmes/history"), token).array().at(0).toObject().value("id").toInteger(), session);

  h.server->api()->world().exec("ALTER TABLE study_questions_away RENAME TO study_questions");
  HttpResult done = h.putJson(h.api(QString("/users/dmes/%1/v2").arg(session)), {{"finish", "1"}}, token);
  EXPECT_EQ(done.status, 200) << done.body.toStdString();
  EXPECT_EQ(h.get(h.api("/users/dmes/history"), token).array().at(0).toObject().value("id").toInteger(), session);
}

TEST_F(StandinState, SmsCodesStayInTheLogAndDieAfterFiveWrongTries) {
  // Without the debug option no caller gets the code; the log has it, with
  // the mobile masked.
  standin::StandinServer::Options options;
  options.signingKey = kKey;
  standin::StandinServer quiet(options);
  QStringList quietLog;
  quiet.setLog([&](const QString& line) { quietLog << line; });
  const auto ports = quiet.start(0, 0);
  ASSERT_TRUE(ports);
  const QString ts = nowTs();
  const QString sig = signatureFor("appid=bbpnqjoeeyzub=vc=1mobile=13944445555ts=" + ts, ts);
  HttpResult r = h.get(QString("http://127.0.0.1:%1/kemoraapi/v1/auth/verifymobile?mobile=13944445555&c=1&signature=%2")
                           .arg(ports->api)
                           .arg(sig));
  ASSERT_EQ(r.object().value("code").toInt(-1), 0) << r.body.toStdString();
  const QString code = quiet.api()->pendingSmsCode("13944445555", "1");
  ASSERT_EQ(code.size(), 4);
  for (auto it = r.headers.cbegin(); it != r.headers.cend(); ++it) {
    EXPECT_FALSE(it.value().contains(code.toLatin1())) << it.key().toStdString();
  }
  EXPECT_FALSE(r.body.contains(code.toLatin1()));
  EXPECT_TRUE(quietLog.join('\n').contains("SMS code for 139****5555 (c=1): " + code));
  EXPECT_FALSE(quietLog.join('\n').contains("13944445555"));

  // Five wrong tries void the code: the right one is refused after them.
  const QString mobile = "13955554444";
  const QString sms = QString::fromLatin1(h.requestCode(mobile, "1").headers.value("x-debug-code"));
  ASSERT_EQ(sms.size(), 4);
  const QString wrong = sms == "1111" ? "2222" : "1111";
  for (int i = 0; i < standin::AccountsArea::kSmsTries - 1; ++i) {
    HttpResult bad = h.postJson(h.api("/users"), Harness::signedBody("r", mobile, md5("pw"), wrong));
    EXPECT_EQ(bad.object().value("code").toInt(), 4);
    EXPECT_EQ(h.server->api()->pendingSmsCode(mobile, "1"), sms) << "try " << i + 1;
  }
  HttpResult last = h.postJson(h.api("/users"), Harness::signedBody("r", mobile, md5("pw"), wrong));
  EXPECT_EQ(last.status, 400);
  EXPECT_EQ(last.object().value("code").toInt(), 4);
  EXPECT_TRUE(h.server->api()->pendingSmsCode(mobile, "1").isEmpty());
  EXPECT_EQ(h.postJson(h.api("/users"), Harness::signedBody("r", mobile, md5("pw"), sms)).status, 400);
  // A new code (a minute later) works, and wrong tries before the right one are forgiven.
  Harness::advance(standin::AccountsArea::kSmsIntervalSeconds * 1000);
  const QString renewed = QString::fromLatin1(h.requestCode(mobile, "1").headers.value("x-debug-code"));
  EXPECT_EQ(h.postJson(h.api("/users"), Harness::signedBody("r", mobile, md5("pw"), renewed == "1111" ? "2222" : "1111")).status, 400);
  EXPECT_EQ(h.postJson(h.api("/users"), Harness::signedBody("r", mobile, md5("pw"), renewed)).status, 200);

  // The same for the password reset.
  const QString reset = QString::fromLatin1(h.requestCode(mobile, "2").headers.value("x-debug-code"));
  const QString wrongReset = reset == "1111" ? "2222" : "1111";
  for (int i = 0; i < standin::AccountsArea::kSmsTries; ++i) {
    h.postJson(h.api("/auth/forgetpassword/mobile"), {{"mobile", mobile}, {"password", md5("new")}, {"verifycode", wrongReset}});
  }
  HttpResult late = h.postJson(h.api("/auth/forgetpassword/mobile"), {{"mobile", mobile}, {"password", md5("new")}, {"verifycode", reset}});
  EXPECT_EQ(late.status, 400);
  EXPECT_FALSE(h.login(mobile, "pw").isEmpty());
}

// A state from before the devices an account uses were told apart kept one
// count of wrong passwords per account. Upgraded, the count goes on whole for
// the devices the account has not used: the lock in force, the wrong
// passwords counted so far, and the locks before it (the next one is longer).
TEST_F(StandinState, AnUpgradeKeepsTheWrongPasswordCountsOfAnOlderState) {
  const QString mobile = "13933335555";
  h.registerStudent(mobile, "pw");
  h.server.reset();
  {
    QSqlDatabase old = QSqlDatabase::addDatabase("QSQLITE", "older-state");
    old.setDatabaseName(standin::StandinServer::databasePath(dir.path()));
    ASSERT_TRUE(old.open());
    QSqlQuery q(old);
    ASSERT_TRUE(q.exec("CREATE TABLE accounts_signin_failures (uid INTEGER PRIMARY KEY, failures INTEGER NOT NULL, "
                       "first_ms INTEGER NOT NULL, locked_until_ms INTEGER NOT NULL, locks INTEGER NOT NULL)"));
    // Held for two more minutes, after two locks in a row; four wrong passwords counted since.
    const qint64 now = testNowMs();
    ASSERT_TRUE(q.exec(QString("INSERT INTO accounts_signin_failures SELECT uid, %1, %2, %3, 2 FROM students "
                               "WHERE mobile = '%4'")
                           .arg(AccountsArea::kSignInTries - 1)
                           .arg(now)
                           .arg(now + 2 * AccountsArea::kSignInLockMs)
                           .arg(mobile)));
    ASSERT_EQ(q.numRowsAffected(), 1);
  }
  QSqlDatabase::removeDatabase("older-state");
  ASSERT_TRUE(h.start(dir.path()));

  auto signIn = [&](const QString& password) {
    return h.postJson(h.api("/auth"), Harness::signedBody("l", mobile, md5(password), {}, "a-classmates-phone")).status;
  };
  EXPECT_EQ(signIn("pw"), 429) << "the lock in force";
  Harness::advance(2 * AccountsArea::kSignInLockMs + 1000);
  EXPECT_EQ(signIn("guess"), 400);
  EXPECT_EQ(signIn("pw"), 429) << "the count went on: one more wrong password locked again";
  // The third lock in a row lasts four times the first.
  Harness::advance(3 * AccountsArea::kSignInLockMs);
  EXPECT_EQ(signIn("pw"), 429);
  Harness::advance(AccountsArea::kSignInLockMs + 1000);
  EXPECT_EQ(signIn("pw"), 200);
}

// The program killed outright (no chance to tidy up) keeps every request it
// answered, and a student signed in before the kill stays signed in.
TEST(StandinStateProgram, AKilledStandInKeepsWhatItAnswered) {
  const QString program = QDir(QCoreApplication::applicationDirPath()).filePath("../kemora-standin");
  if (!QFileInfo::exists(program)) GTEST_SKIP() << "kemora-standin is not built";
  QTemporaryDir dir;
  Harness client;  // its HTTP client and signing; its own stand-in is not used here
  auto launch = [&](QProcess& p) -> int {
    p.start(program, {"--port", "0", "--image-port", "0", "--state", dir.path(), "--signing-key", QString::fromLatin1(kKey)});
    if (!p.waitForStarted(20000)) return 0;
    for (int i = 0; i < 200 && !p.canReadLine(); ++i) p.waitForReadyRead(100);
    const auto m = QRegularExpression("^port=(\\d+) ").match(QString::fromUtf8(p.readLine()));
    return m.hasMatch() ? m.captured(1).toInt() : 0;
  };
  QProcess first;
  const int port = launch(first);
  ASSERT_GT(port, 0);
  const QString api = QString("http://127.0.0.1:%1/kemoraapi/v1").arg(port);
  HttpResult me = client.postJson(api + "/auth", Harness::signedBody("l", "13800000000", md5("123456")));
  const QString token = me.object().value("token").toString();
  ASSERT_FALSE(token.isEmpty()) << me.body.toStdString();
  HttpResult start = client.send("POST", api + "/users/dmes?unitid=101&signature=" + Harness::dmesSignature("101"), {}, token);
  ASSERT_EQ(start.status, 200);
  const qint64 id = start.object().value("id").toInteger();
  first.kill();
  first.waitForFinished();

  QProcess second;
  const int again = launch(second);
  ASSERT_GT(again, 0);
  const QString api2 = QString("http://127.0.0.1:%1/kemoraapi/v1").arg(again);
  EXPECT_EQ(client.get(api2 + "/users/remind?ver=50142&ts=1&g=g1", token).status, 200);
  const qint64 seg = start.object().value("segments").toArray().at(0).toObject().value("id").toInteger();
  EXPECT_EQ(client.putJson(api2 + QString("/users/dmes/%1/segments/%2").arg(id).arg(seg), {{"finish", "1"}}, token).status, 200);
  second.kill();
  second.waitForFinished();
  EXPECT_TRUE(QString::fromUtf8(second.readAllStandardOutput()).contains("kept from the last run"));
}

}  // namespace
