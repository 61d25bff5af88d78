// The Qt client against a real HTTP server on the loopback interface, with
// Qt's own event loop (not the test clock): what arrives at the server, and
// how replies become successes and failures.
#include "LocalHttpServer.h"
#include "platform/net/CookieStore.h"
#include "platform/net/HttpClient.h"
#include "platform/net/QtHttpClient.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkCookie>
#include <QNetworkReply>
#include <QTcpServer>
#include <QTimer>
#include <gtest/gtest.h>

using net::HttpError;
using net::HttpRequest;
using net::HttpResponse;
using platform::Value;

namespace {

// called stays false when neither handler ran before the guard fired; ok tells which of the two
// handlers ran.
struct Outcome {
  bool called = false;
  bool ok = false;
  HttpResponse response;
  HttpError error;
};

// Sends one request and waits on Qt's loop (at most 1.5 s) for its handler.
Outcome sendAndWait(const HttpRequest& request) {
  // The handlers capture outcome and loop by reference; that holds because loop.exec blocks until
  // one of them, or the guard, quits the loop.
  Outcome outcome;
  QEventLoop loop;
  QTimer guard;
  guard.setSingleShot(true);
  QObject::connect(&guard, &QTimer::timeout, &loop, &QEventLoop::quit);
  // The client lives only for this call, so every request in these tests goes through a fresh
  // client.
  net::QtHttpClient client;
  client.send(
      request,
      [&](const HttpResponse& response) {
        outcome = Outcome{true, true, response, {}};
        loop.quit();
      },
      [&](const HttpError& error, const HttpResponse& response) {
        outcome = Outcome{true, false, response, error};
        loop.quit();
      });
  // Started after send, the guard makes a request that never ends return with called false instead
  // of hanging the test.
  guard.start(1500);
  loop.exec();
  return outcome;
}

// Only the URL is set; every other field keeps its HttpRequest default.
HttpRequest get(const QString& url) {
  HttpRequest request;
  request.url = url;
  return request;
}

class QtHttpClientTest : public ::testing::Test {
 protected:
  // Asserting here stops the test before any request is sent when the server could not bind a
  // port.
  void SetUp() override { ASSERT_TRUE(server.listening()); }
  LocalHttpServer server;
};

TEST_F(QtHttpClientTest, HeadersAndJsonBodyArriveAsSet) {
  // The answer is registered without the query string, since the server matches on path alone and
  // "?x=1" would otherwise get the 404.
  server.answer("/kemoraapi/v1/auth", {200, "application/json", R"({"code":0})", {}});
  HttpRequest request;
  request.method = "POST";
  request.url = server.url("/kemoraapi/v1/auth?x=1");
  request.headers = {{"Content-Type", "application/json"}, {"Authorization", "Token (null)"}, {"os", "iOS"}};
  request.jsonBody = Value{{"username", "13800000000"}, {"n", 3}, {"list", Value::List{1, "a"}}};

  const Outcome outcome = sendAndWait(request);

  ASSERT_TRUE(outcome.called);
  EXPECT_TRUE(outcome.ok) << outcome.error.text.toStdString();
  EXPECT_EQ(outcome.response.status, 200);
  EXPECT_EQ(outcome.response.bodyText(), R"({"code":0})");
  ASSERT_EQ(server.seen().size(), 1u);
  const auto& seen = server.seen()[0];
  EXPECT_EQ(seen.method, "POST");
  EXPECT_EQ(seen.path, "/kemoraapi/v1/auth");
  EXPECT_EQ(seen.query, "x=1");
  EXPECT_EQ(seen.headers.value("authorization"), "Token (null)");
  EXPECT_EQ(seen.headers.value("os"), "iOS");
  EXPECT_EQ(seen.headers.value("content-type"), "application/json");
  // The body is compared after parsing, so key order and spacing do not matter, only the values.
  EXPECT_EQ(Value::fromJson(seen.body), request.jsonBody);
}

TEST_F(QtHttpClientTest, EachVerbArrivesWithItsMethodAndBodyOnlyWhenGiven) {
  struct Case {
    QString method;
    Value body;
    QByteArray expectedBody;
  };
  // A null body means nothing is sent, even for POST; the PUT case compares exact bytes, so the
  // encoder must write compact JSON and leave the non-ASCII text unescaped.
  const Case cases[] = {
      {"GET", Value(), ""},
      {"PUT", Value{{"nickname", "小明"}}, R"({"nickname":"小明"})"},
      {"DELETE", Value(), ""},
      {"POST", Value(), ""},
  };
  server.answer("/r", {200, "application/json", "{}", {}});
  // The server is shared by all cases, so seen().back() is always the request this case just sent.
  for (const Case& c : cases) {
    HttpRequest request = get(server.url("/r"));
    request.method = c.method;
    request.jsonBody = c.body;
    const Outcome outcome = sendAndWait(request);
    EXPECT_TRUE(outcome.ok) << c.method.toStdString() << ": " << outcome.error.text.toStdString();
    ASSERT_FALSE(server.seen().empty());
    EXPECT_EQ(server.seen().back().method, c.method);
    EXPECT_EQ(server.seen().back().body, c.expectedBody) << c.method.toStdString();
  }
}

// A non-2xx status reaches the failure handler with its lower-case reason and code in the text,
// transport false, and the response's status and body still delivered.
TEST_F(QtHttpClientTest, StatusOutsideSuccessFailsWithTheReasonAndKeepsTheBody) {
  const struct {
    int status;
    const char* text;
  } cases[] = {
      {403, "Request failed: forbidden (403)"},
      {404, "Request failed: not found (404)"},
      {500, "Request failed: internal server error (500)"},
  };
  for (const auto& c : cases) {
    server.answer("/s", {c.status, "application/json", R"({"code":1,"msg":"no"})", {}});
    const Outcome outcome = sendAndWait(get(server.url("/s")));
    ASSERT_TRUE(outcome.called);
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(outcome.error.text, c.text);
    EXPECT_EQ(outcome.error.status, c.status);
    EXPECT_FALSE(outcome.error.transport);
    EXPECT_EQ(outcome.response.status, c.status);
    EXPECT_EQ(outcome.response.bodyText(), R"({"code":1,"msg":"no"})");
  }
}

// The status is judged before the content type, so an HTML 403 page is reported as forbidden.
TEST_F(QtHttpClientTest, ForbiddenHtmlPageReportsTheStatusNotTheContentType) {
  server.answer("/s", {403, "text/html", "<html>denied</html>", {}});
  const Outcome outcome = sendAndWait(get(server.url("/s")));
  EXPECT_EQ(outcome.error.text, "Request failed: forbidden (403)");
  EXPECT_EQ(outcome.response.bodyText(), "<html>denied</html>");
}

// Content types are compared without their parameters and ignoring case, and an empty accepted
// list takes any type: "application/json; charset=utf-8" reduces to "application/json", which the
// list holds, so that case succeeds. The body is delivered in every case, success or failure.
TEST_F(QtHttpClientTest, ContentTypeDecidesASuccessfulStatus) {
  const struct {
    QByteArray contentType;
    QStringList accepted;
    bool ok;
  } cases[] = {
      {"application/json; charset=utf-8", {"application/json"}, true},
      {"Application/JSON", {"application/json"}, true},
      {"text/html", {"application/json"}, false},
      {"text/javascript", {"application/json", "text/json", "text/javascript"}, true},
      {"image/png", {}, true},
  };
  for (const auto& c : cases) {
    server.answer("/c", {200, c.contentType, "<html>page</html>", {}});
    HttpRequest request = get(server.url("/c"));
    request.acceptedContentTypes = c.accepted;
    const Outcome outcome = sendAndWait(request);
    ASSERT_TRUE(outcome.called) << c.contentType.constData();
    EXPECT_EQ(outcome.ok, c.ok) << c.contentType.constData();
    EXPECT_EQ(outcome.response.bodyText(), "<html>page</html>");
  }
  // A request that sets no accepted types still rejects text/html; the error names the type
  // without its "; charset" part and keeps status 200.
  server.answer("/c", {200, "text/html; charset=utf-8", "<html>page</html>", {}});
  const Outcome html = sendAndWait(get(server.url("/c")));
  EXPECT_EQ(html.error.text, "Request failed: unacceptable content-type: text/html");
  EXPECT_EQ(html.error.status, 200);
  EXPECT_EQ(html.response.bodyText(), "<html>page</html>");
}

TEST_F(QtHttpClientTest, RefusedConnectionIsATransportFailureThatIsNotForbidden) {
  // Binding a free port and closing it at once gives a port where nothing listens, so the
  // connection is refused.
  QTcpServer probe;
  ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
  const quint16 closedPort = probe.serverPort();
  probe.close();

  const Outcome outcome = sendAndWait(get(QStringLiteral("http://127.0.0.1:%1/x").arg(closedPort)));

  ASSERT_TRUE(outcome.called);
  EXPECT_FALSE(outcome.ok);
  EXPECT_TRUE(outcome.error.transport);
  // Transport failures carry status 0, which keeps them apart from any HTTP status.
  EXPECT_EQ(outcome.error.status, 0);
  EXPECT_EQ(outcome.error.text, "Could not connect to the server.");
  EXPECT_FALSE(outcome.error.text.contains("forbidden"));
}

TEST_F(QtHttpClientTest, TimeOutEndsARequestTheServerNeverAnswers) {
  // The held path never answers, and the request's time-out is far shorter than the 1.5 s guard,
  // so called being true shows that the client's own time-out ended it.
  server.hold("/slow");
  HttpRequest request = get(server.url("/slow"));
  request.timeout = 0.2;

  const Outcome outcome = sendAndWait(request);

  ASSERT_TRUE(outcome.called) << "no answer within the guard: the time-out was not honoured";
  EXPECT_FALSE(outcome.ok);
  EXPECT_TRUE(outcome.error.transport);
  EXPECT_EQ(outcome.error.text, "The request timed out.");
  EXPECT_FALSE(outcome.error.text.contains("forbidden"));
  // The request reached the server exactly once, so the client did not retry after timing out.
  EXPECT_EQ(server.seen().size(), 1u);
}

TEST_F(QtHttpClientTest, MultipartFormArrivesWithItsOwnContentType) {
  server.answer("/kemoraapi/v1/files/upload", {200, "application/json", R"({"code":0})", {}});
  HttpRequest request = get(server.url("/kemoraapi/v1/files/upload"));
  request.method = "POST";
  // The request factory's default header must not replace the form's boundary.
  request.headers = {{"Content-Type", "application/json"}, {"Authorization", "Token t"}};
  const QByteArray png("\x89PNG\r\n\x1a\n-picture-bytes-\x00\x01", 23);
  // Each part is name, file name, type and data; the second part, with an empty file name and
  // type, is sent as a plain form field.
  request.multipart = {{"file", "image.png", "image/png", png}, {"uid", "", "", "42"}};

  const Outcome outcome = sendAndWait(request);

  EXPECT_TRUE(outcome.ok) << outcome.error.text.toStdString();
  ASSERT_EQ(server.seen().size(), 1u);
  const auto& seen = server.seen()[0];
  // The form's own Content-Type with its boundary has to win over the application/json header set
  // above.
  EXPECT_TRUE(seen.headers.value("content-type").startsWith("multipart/form-data; boundary="))
      << seen.headers.value("content-type").toStdString();
  EXPECT_EQ(seen.headers.value("authorization"), "Token t");
  EXPECT_TRUE(seen.body.contains(R"(Content-Disposition: form-data; name="file"; filename="image.png")"));
  EXPECT_TRUE(seen.body.contains("Content-Type: image/png"));
  EXPECT_TRUE(seen.body.contains(png));
  EXPECT_TRUE(seen.body.contains(R"(form-data; name="uid")"));
}

TEST_F(QtHttpClientTest, NoHandlerRunsOnceTheOwnerIsGone) {
  server.answer("/o", {200, "application/json", "{}", {}});
  int calls = 0;
  auto owner = std::make_shared<int>(1);
  net::QtHttpClient client;
  client.send(
      get(server.url("/o")), [&](const HttpResponse&) { ++calls; },
      [&](const HttpError&, const HttpResponse&) { ++calls; }, owner);
  // The owner is gone before any answer can arrive, so neither handler may run, even though the
  // request still goes out.
  owner.reset();

  // The manager signals a finished reply before the client's own handler
  // runs; a queued quit lets that handler run first.
  QEventLoop loop;
  // The single-shot timer keeps the test from hanging if no finished signal arrives.
  QTimer::singleShot(1500, &loop, &QEventLoop::quit);
  QObject::connect(&net::QtHttpClient::networkManager(), &QNetworkAccessManager::finished, &loop,
                   &QEventLoop::quit, Qt::QueuedConnection);
  loop.exec();

  EXPECT_EQ(server.seen().size(), 1u);
  EXPECT_EQ(calls, 0);
}

TEST_F(QtHttpClientTest, CookiesSetByTheServerLandInTheSharedStoreAndCanBeDeleted) {
  // The cookie store is shared across tests, so it is emptied first to make the count start at
  // zero.
  net::CookieStore::shared().deleteAllCookies();
  server.answer("/login", {200, "application/json", "{}", {{"Set-Cookie", "sid=abc; Path=/"}}});
  ASSERT_TRUE(sendAndWait(get(server.url("/login"))).ok);
  EXPECT_EQ(net::CookieStore::shared().cookieCount(), 1);

  server.answer("/next", {200, "application/json", "{}", {}});
  sendAndWait(get(server.url("/next")));
  // The cookie stored from /login has Path=/, so it goes with the next request to the same host.
  EXPECT_EQ(server.seen().back().headers.value("cookie"), "sid=abc");

  net::CookieStore::shared().deleteAllCookies();
  EXPECT_EQ(net::CookieStore::shared().cookieCount(), 0);
  sendAndWait(get(server.url("/next")));
  // After deleting the cookies, the next request carries no Cookie header at all.
  EXPECT_FALSE(server.seen().back().headers.contains("cookie"));
}

}  // namespace
