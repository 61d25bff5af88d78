// The application's own request factory and HTTP client against the stand-in
// over loopback HTTP: register, sign in, study a unit and the smart set with
// both cards and a time-out, finish, review, history to its end, and the
// "forbidden" text once the session has ended.
#include "StandinServer.h"
#include "platform/core/Settings.h"
#include "platform/core/UserDefaults.h"
#include "platform/net/HttpClient.h"
#include "session/ServerClient.h"
#include "session/ToolUtils.h"
#include "session/UserInfo.h"

#include <QEventLoop>
#include <QJsonDocument>
#include <QSet>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>
#include <functional>

namespace {

using platform::Value;

// Not the harness's key (standin_test::kKey): the road configures its own.
const QByteArray kRoadSigningKey = "fedcba9876543210fedcba9876543210";

struct Outcome {
  bool called = false;
  bool ok = false;
  net::HttpResponse response;
  net::HttpError error;
  Value json() const { return Value::fromJson(response.body); }
};

using Send = std::function<void(net::SuccessHandler, net::FailureHandler)>;

class ServerClientRoad : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    saved_ = platform::Settings::current();
    auto& s = platform::Settings::current();
    s.signingKey = QString::fromLatin1(kRoadSigningKey);
    // No key given: the stand-in takes the one the program is configured with.
    standin::StandinServer::Options options;
    options.revealSmsCodes = true;  // the road reads the SMS code from its reply header
    server_ = std::make_unique<standin::StandinServer>(options);
    const auto ports = server_->start(0, 0);
    ASSERT_TRUE(ports) << server_->errorString().toStdString();
    s.apiHost = QString("http://127.0.0.1:%1").arg(ports->api);
    s.webHost = s.apiHost;
    s.imageHost = QString("http://127.0.0.1:%1").arg(ports->images);
    s.dataDir = dir_.path();
    platform::UserDefaults::standard().open(dir_.filePath("defaults.json"));
    UserInfo::resetSharedForTesting();
    net::HttpClient::setShared(nullptr);  // the program's own client
  }
  void TearDown() override {
    UserInfo::resetSharedForTesting();
    platform::Settings::current() = saved_;
  }

  // One request through the program's client, waited for on Qt's own loop.
  Outcome run(const Send& send) {
    Outcome outcome;
    QEventLoop loop;
    QTimer guard;  // a hung request fails the test instead of hanging it
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, &loop, &QEventLoop::quit);
    send(
        [&](const net::HttpResponse& r) {
          outcome = Outcome{true, true, r, {}};
          loop.quit();
        },
        [&](const net::HttpError& e, const net::HttpResponse& r) {
          outcome = Outcome{true, false, r, e};
          loop.quit();
        });
    if (!outcome.called) {
      guard.start(20000);
      loop.exec();
    }
    EXPECT_TRUE(outcome.called) << "no reply";
    return outcome;
  }

  static QString api(const QString& path) { return platform::Settings::current().apiHost + "/kemoraapi/v1" + path; }

  Outcome get(const QString& url) {
    return run([&](auto ok, auto fail) { ServerClient::manager()->get(url, ok, fail); });
  }
  Outcome post(const QString& url, const Value& body) {
    return run([&](auto ok, auto fail) { ServerClient::manager()->post(url, body, ok, fail); });
  }
  Outcome put(const QString& url, const Value& body) {
    return run([&](auto ok, auto fail) { ServerClient::manager()->put(url, body, ok, fail); });
  }
  // The hand-built requests (review, first history page, logout): the token
  // header alone, or nothing at all.
  Outcome handBuilt(const QString& method, const QString& url, bool withToken) {
    net::HttpRequest request;
    request.method = method;
    request.url = url;
    if (withToken) request.headers.insert("Authorization", "Token " + UserInfo::shareUserInfo().token().text());
    request.acceptedContentTypes = {"application/json", "text/json", "text/javascript"};
    return run([&](auto ok, auto fail) { net::HttpClient::shared().send(request, ok, fail); });
  }

  // Signs in the way the login screen does, and keeps the token.
  Outcome signIn(const QString& username, const QString& password) {
    Value params = Value::Map{{"username", username}, {"password", ToolUtils::md5HexDigest(password)}};
    const Value body = ServerClient::parametersWith(params, QString("l"));
    Outcome r = run([&](auto ok, auto fail) {
      auto manager = ServerClient::manager();
      manager->setTimeout(20);
      manager->post(api("/auth"), body, ok, fail);
    });
    if (r.ok) UserInfo::shareUserInfo().setToken(r.json()["token"]);
    return r;
  }

  // Answers a whole session: the first question right, the second with the
  // extend-time card and then the automatic-correct card, the third by letting
  // the time run out. Gives the session id.
  QString answerSession(const Value& session) {
    const QString dmeid = session["id"].text();
    EXPECT_FALSE(dmeid.isEmpty());
    const Value items = session["items"];
    // The card row reads the first two entries and sends the third's id.
    EXPECT_EQ(items.at(0)["id"].integerValue(), 1);
    EXPECT_EQ(items.at(0)["status"].text(), items.at(1)["status"].text());
    EXPECT_EQ(items.at(2)["id"].integerValue(), 3);
    Value segment = session["segments"].at(0);
    int asked = 0;
    while (segment.isMap()) {
      const QString segmentId = segment["id"].text();
      const QString segmentUrl = api(QString("/users/dmes/%1/segments/%2").arg(segment["dmeid"].text().isEmpty() ? dmeid : segment["dmeid"].text(), segmentId));
      Value answer = Value::Map{{"finish", "1"}, {"learningTime", "60.1"}, {"reqNextSegment", "1"}};
      if (asked == 0) {
        const Value answers = segment["exercise"]["answers"];
        for (qsizetype i = 0; i < answers.size(); ++i) {
          if (answers.at(i)["correctAnswer"].integerValue() == 1) answer.set("userAnswers", answers.at(i)["id"].text());
        }
      } else if (asked == 1) {
        const QString cardUrl = api(QString("/users/dmes/%1/items/%2").arg(dmeid));
        const Outcome extend = post(cardUrl.arg(items.at(2)["id"].text()), Value::Map{{"objid", segmentId}});
        EXPECT_TRUE(extend.ok) << extend.error.text.toStdString();
        EXPECT_EQ(extend.json()["delay"]["seconds"].integerValue(), 30);
        EXPECT_EQ(extend.json()["item"]["icount"].integerValue(), items.at(2)["icount"].integerValue() - 1);
        const Outcome autoCard = post(cardUrl.arg(items.at(0)["id"].text()), Value::Map{{"objid", segmentId}});
        EXPECT_TRUE(autoCard.ok) << autoCard.error.text.toStdString();
        EXPECT_TRUE(autoCard.json()["autoAnswer"]["correctAnswer"].isNumber());
        answer.set("userAnswers", "-1");
      }  // the third: no "userAnswers", the time ran out
      const Outcome r = put(segmentUrl, answer);
      EXPECT_TRUE(r.ok) << r.error.text.toStdString() << " " << r.response.bodyText().toStdString();
      if (!r.ok) break;
      segment = r.json()["nextSegment"];
      ++asked;
    }
    EXPECT_EQ(asked, 3);
    return dmeid;
  }

  std::unique_ptr<standin::StandinServer> server_;

 private:
  QTemporaryDir dir_;
  platform::Settings saved_;
};

TEST_F(ServerClientRoad, RegisterStudyReviewHistoryAndSignOut) {
  // Registration: the SMS code, then the signed POST.
  const QString mobile = "13966667777";
  Value codeParams = Value::Map{{"mobile", mobile}, {"c", "1"}};
  const QString codeSig = ServerClient::getSign(codeParams);
  const Outcome code = get(api("/auth/verifymobile?mobile=" + mobile + "&c=1&signature=" + codeSig));
  ASSERT_TRUE(code.ok) << code.error.text.toStdString();
  EXPECT_EQ(code.json()["code"].text(), "0");
  const QString sms = code.response.headers.value("x-debug-code");
  ASSERT_EQ(sms.size(), 4);

  Value regParams = Value::Map{{"username", ToolUtils::encodingUTF8(mobile)},
                               {"password", ToolUtils::md5HexDigest(ToolUtils::encodingUTF8("abc 123!"))},
                               {"verifycode", ToolUtils::encodingUTF8(sms)}};
  const Outcome reg = post(api("/users"), ServerClient::parametersWith(regParams, QString("r")));
  ASSERT_TRUE(reg.ok) << reg.error.text.toStdString() << reg.response.bodyText().toStdString();
  const Value user = reg.json()["user"];
  EXPECT_FALSE(reg.json()["token"].text().isEmpty());
  EXPECT_EQ(reg.json()["im"]["accid"].text(), "kmim" + user["uid"].text());

  // Sign in with the password as the registration hashed it.
  const Outcome login = signIn(mobile, ToolUtils::encodingUTF8("abc 123!"));
  ASSERT_TRUE(login.ok) << login.error.text.toStdString() << login.response.bodyText().toStdString();
  const Outcome grades = get(api("/grades"));
  ASSERT_TRUE(grades.ok);
  EXPECT_TRUE(grades.json()["grades"].isList());

  // A unit from the study tab: signed set {"id"}, query form, no body.
  const Outcome entries = get(api("/users/dmes/entries"));
  ASSERT_TRUE(entries.ok);
  const QString unit = entries.json()["books"].at(2)["units"].at(0)["id"].text();
  ASSERT_FALSE(unit.isEmpty());
  Value unitParams = Value::Map{{"id", unit}};
  const QString unitSig = ServerClient::signWith(unitParams, QString("dmes"));
  const Outcome unitStart = post(api("/users/dmes?unitid=" + unit + "&signature=" + unitSig), Value());
  ASSERT_TRUE(unitStart.ok) << unitStart.error.text.toStdString() << unitStart.response.bodyText().toStdString();
  const QString unitSession = answerSession(unitStart.json());

  const Outcome finished = put(api("/users/dmes/" + unitSession + "/v2"), Value::Map{{"finish", "1"}});
  ASSERT_TRUE(finished.ok) << finished.error.text.toStdString();
  const Value rows = finished.json()["segments"];
  ASSERT_EQ(rows.size(), 3);
  EXPECT_EQ(rows.at(0)["userCorrect"].text(), "1");
  EXPECT_EQ(rows.at(1)["userCorrect"].text(), "1");
  EXPECT_EQ(rows.at(2)["userCorrect"].text(), "0");
  EXPECT_TRUE(finished.json()["ranks"].isMap());
  EXPECT_TRUE(finished.json()["chests"].isMap());
  EXPECT_TRUE(finished.json()["bonus"].isMap());

  // The review, as the result screen fetches it by hand.
  const Outcome review = handBuilt("GET", api("/users/dmes/" + unitSession + "/segments"), true);
  ASSERT_TRUE(review.ok) << review.error.text.toStdString();
  ASSERT_EQ(review.json().size(), 3);
  EXPECT_EQ(review.json().at(2)["results"]["userAnswers"].text(), "");
  EXPECT_FALSE(review.json().at(0)["exercise"]["analysis"].text().isEmpty());

  // The smart set, as the result screen's study again sends it.
  Value smartParams = Value::Map{{"id", "-1"}};
  const QString smartSig = ServerClient::signWith(smartParams, QString("dmes"));
  const Outcome smartStart =
      post(api("/users/dmes?signature=" + smartSig), Value::Map{{"unitid", "-1"}, {"signature", smartSig}});
  ASSERT_TRUE(smartStart.ok) << smartStart.error.text.toStdString() << smartStart.response.bodyText().toStdString();
  const QString smartSession = answerSession(smartStart.json());
  ASSERT_TRUE(put(api("/users/dmes/" + smartSession + "/v2"), Value::Map{{"finish", "1"}}).ok);

  // History: the first page by hand, then the "more" pages to an empty one.
  const Outcome first = handBuilt("GET", api("/users/dmes/history"), true);
  ASSERT_TRUE(first.ok);
  Value page = first.json();
  ASSERT_EQ(page.size(), 2);
  EXPECT_EQ(page.at(0)["id"].text(), smartSession);
  EXPECT_EQ(page.at(0)["unitid"].integerValue(), 0);
  EXPECT_EQ(page.at(1)["id"].text(), unitSession);
  QString lastId = page.at(1)["id"].text();
  int pages = 0;
  for (;;) {
    const Outcome more = get(api("/users/dmes/history/more?lastid=" + lastId + "&n=20"));
    ASSERT_TRUE(more.ok) << more.error.text.toStdString();
    ++pages;
    if (more.json().size() == 0) break;
    lastId = more.json().at(more.json().size() - 1)["id"].text();
    ASSERT_LT(pages, 10);
  }
  EXPECT_EQ(pages, 1);

  // Logout names no token; the sign-in cookie names the session it ends. The
  // ended token then meets "forbidden".
  const Outcome logout = handBuilt("DELETE", api("/auth"), false);
  ASSERT_TRUE(logout.ok) << logout.error.text.toStdString();
  EXPECT_EQ(logout.json()["code"].text(), "0");
  const Outcome after = get(api("/users/remind?ver=50142&ts=1&g=g1"));
  EXPECT_FALSE(after.ok);
  EXPECT_EQ(after.error.status, 403);
  EXPECT_TRUE(after.error.text.contains("forbidden")) << after.error.text.toStdString();
  EXPECT_EQ(Value::fromJson(after.response.body)["code"].integerValue(), 403);
}

TEST_F(ServerClientRoad, SigningInElsewhereEndsTheSession) {
  ASSERT_TRUE(signIn(server_->demoMobile(), server_->demoPassword()).ok);
  const Value first = UserInfo::shareUserInfo().token();
  ASSERT_TRUE(get(api("/users/bulletscreens")).ok);
  ASSERT_TRUE(signIn(server_->demoMobile(), server_->demoPassword()).ok);
  UserInfo::shareUserInfo().setToken(first);
  const Outcome stale = get(api("/users/bulletscreens"));
  EXPECT_FALSE(stale.ok);
  EXPECT_TRUE(stale.error.text.contains("forbidden")) << stale.error.text.toStdString();

  // Signed out, the factory sends "Token (null)": also forbidden.
  UserInfo::shareUserInfo().setToken(Value());
  EXPECT_TRUE(get(api("/users/dmes/entries")).error.text.contains("forbidden"));
  // A wrong password is a plain refusal with a message, never "forbidden".
  const Outcome wrong = signIn(server_->demoMobile(), "654321");
  EXPECT_FALSE(wrong.ok);
  EXPECT_FALSE(wrong.error.text.contains("forbidden"));
  EXPECT_FALSE(Value::fromJson(wrong.response.body)["msg"].text().isEmpty());
}

}  // namespace
