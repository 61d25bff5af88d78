// The request factory's clients against a real HTTP server on 127.0.0.1: what
// the services receive, and which replies the callers see as failures.
#include "SessionFixture.h"
#include "net/LocalHttpServer.h"
#include "platform/net/HttpClient.h"
#include "session/ServerClient.h"

#include <QEventLoop>
#include <QTimer>
#include <functional>

namespace {

using platform::Value;

// called tells whether either handler ran before run returned, and ok tells which one.
struct Outcome {
  bool called = false;
  bool ok = false;
  net::HttpResponse response;
  net::HttpError error;
};

using Send = std::function<void(net::SuccessHandler, net::FailureHandler)>;

class ServerClientHttpTest : public SessionFixture {
 protected:
  void SetUp() override {
    SessionFixture::SetUp();
    dropTestClock();  // the real client delivers on Qt's loop
    // Resets any client installed by an earlier test, so requests go through the real client to
    // the local server.
    net::HttpClient::setShared(nullptr);
    ASSERT_TRUE(server.listening());
  }

  // Runs one request and waits (at most 3 s) for its outcome.
  Outcome run(const Send& send) {
    Outcome outcome;
    QEventLoop loop;
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, &loop, &QEventLoop::quit);
    send(
        [&](const net::HttpResponse& response) {
          outcome = Outcome{true, true, response, {}};
          loop.quit();
        },
        [&](const net::HttpError& error, const net::HttpResponse& response) {
          outcome = Outcome{true, false, response, error};
          loop.quit();
        });
    // A handler may run inside send itself; calling quit before exec would not stop the loop, so
    // the loop starts only if nothing ran yet. The guard quits it after 3000 ms, leaving called
    // false.
    if (!outcome.called) {
      guard.start(3000);
      loop.exec();
    }
    return outcome;
  }

  // Sends a GET through the factory's shared manager to the local server's URL for the path.
  Outcome get(const QString& path) {
    return run([&](net::SuccessHandler ok, net::FailureHandler fail) {
      ServerClient::manager()->get(server.url(path), std::move(ok), std::move(fail));
    });
  }

  LocalHttpServer server;
};

// With no token the authorization header reads "Token (null)". Header names are looked up in lower
// case.
TEST_F(ServerClientHttpTest, SignedOutRequestCarriesTheFactoryHeaders) {
  server.answer("/kemoraapi/v1/grades", {200, "application/json", R"({"grades":[]})", {}});
  const Outcome outcome = get("/kemoraapi/v1/grades");
  ASSERT_TRUE(outcome.called);
  EXPECT_TRUE(outcome.ok) << outcome.error.text.toStdString();
  EXPECT_EQ(outcome.response.bodyText(), R"({"grades":[]})");
  ASSERT_EQ(server.seen().size(), 1u);
  const auto& headers = server.seen()[0].headers;
  EXPECT_EQ(headers.value("authorization"), "Token (null)");
  EXPECT_EQ(headers.value("os"), "iOS");
  EXPECT_EQ(headers.value("content-type"), "application/json");
}

// A 403 and a 200 with text/html both fail, each with its own message, and the failure keeps the
// response body. A JSON type with a charset parameter is still accepted.
TEST_F(ServerClientHttpTest, ForbiddenAndHtmlRepliesFail) {
  server.answer("/kemoraapi/v1/users/remind", {403, "application/json", R"({"detail":"Invalid token."})", {}});
  server.answer("/kemoraapi/v1/grades", {200, "text/html", "<html><body>502 Bad Gateway</body></html>", {}});
  server.answer("/kemoraapi/v1/jobs", {200, "application/json; charset=utf-8", R"({"code":0})", {}});

  // The answer registered for the bare path also serves this URL with a query string, so the
  // server matches on the path alone.
  const Outcome forbidden = get("/kemoraapi/v1/users/remind?ver=50142");
  ASSERT_TRUE(forbidden.called);
  EXPECT_FALSE(forbidden.ok);
  EXPECT_EQ(forbidden.error.text, QStringLiteral("Request failed: forbidden (403)"));
  EXPECT_EQ(forbidden.response.bodyText(), R"({"detail":"Invalid token."})");

  const Outcome html = get("/kemoraapi/v1/grades");
  ASSERT_TRUE(html.called);
  EXPECT_FALSE(html.ok);
  EXPECT_EQ(html.error.text, QStringLiteral("Request failed: unacceptable content-type: text/html"));
  EXPECT_FALSE(html.error.text.contains(QStringLiteral("forbidden")));

  const Outcome charset = get("/kemoraapi/v1/jobs");
  EXPECT_TRUE(charset.ok) << charset.error.text.toStdString();
}

// parametersWith adds signing fields to the two given, and the body must arrive unchanged as JSON.
// The token set beforehand goes into the authorization header.
TEST_F(ServerClientHttpTest, SignedSignInBodyArrivesWhole) {
  UserInfo::shareUserInfo().setToken(QStringLiteral("tok-1"));
  server.answer("/kemoraapi/v1/auth", {200, "application/json", R"({"token":"t"})", {}});
  Value params = {{"username", "13800138000"}, {"password", "e14fcd72fc01736928c70c08a0328de5"}};
  const Value body = ServerClient::parametersWith(params, QStringLiteral("l"));

  const Outcome outcome = run([&](net::SuccessHandler ok, net::FailureHandler fail) {
    ServerClient::manager()->post(server.url("/kemoraapi/v1/auth"), body, std::move(ok), std::move(fail));
  });
  ASSERT_TRUE(outcome.called);
  EXPECT_TRUE(outcome.ok) << outcome.error.text.toStdString();
  ASSERT_EQ(server.seen().size(), 1u);
  EXPECT_EQ(server.seen()[0].headers.value("authorization"), "Token tok-1");
  const Value received = Value::fromJson(server.seen()[0].body);
  EXPECT_EQ(received, body);
  // The received keys are exactly the two given plus a, appid, device, signature and ts.
  EXPECT_EQ(received.keys(), (QStringList{"a", "appid", "device", "password", "signature", "ts", "username"}));
}

}  // namespace
