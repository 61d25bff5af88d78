// The scripted client the screen tests use, and the configured HttpManager
// that sends through whichever client is installed.
#include "FakeHttp.h"
#include "platform/core/TestClock.h"

#include <gtest/gtest.h>

using net::HttpError;
using net::HttpResponse;
using platform::Value;

namespace {

// Records each callback as "tag ok body" or "tag fail error text", in the order the callbacks run,
// so tests can compare the whole sequence.
struct Log {
  QStringList events;
  net::SuccessHandler ok(const QString& tag) {
    return [this, tag](const HttpResponse& r) { events << tag + " ok " + r.bodyText(); };
  }
  net::FailureHandler fail(const QString& tag) {
    return [this, tag](const HttpError& e, const HttpResponse&) { events << tag + " fail " + e.text; };
  }
};

// `http` is installed as the fixture is built, before `manager` is declared, so every request the
// manager sends goes to the fake. `TearDown` uninstalls it, so the next test installs its own.
class FakeHttpTest : public ::testing::Test {
 protected:
  void TearDown() override { FakeHttp::uninstall(); }
  platform::TestClock clock;
  std::shared_ptr<FakeHttp> http = FakeHttp::install();
  Log log;
  net::HttpManager manager;
};

// Each setting must reach every method, including the multipart upload.
TEST_F(FakeHttpTest, HttpManagerSendsItsConfigurationThroughTheInstalledClient) {
  manager.setHeader("Content-Type", "application/json");
  manager.setHeader("Authorization", "Token abc");
  manager.setTimeout(20);
  manager.setAcceptedContentTypes({"application/json", "text/json"});

  manager.post("http://h/auth", Value{{"username", "u"}}, log.ok("a"), log.fail("a"));
  manager.put("http://h/users/7", Value{{"nickname", "n"}}, log.ok("b"), log.fail("b"));
  manager.get("http://h/grades?x=1", log.ok("c"), log.fail("c"));
  manager.del("http://h/auth", log.ok("d"), log.fail("d"));
  manager.postMultipart("http://h/files/upload", {{"file", "image.png", "image/png", "png"}}, log.ok("e"),
                        log.fail("e"));

  ASSERT_EQ(http->count(), 5) << http->describe().toStdString();
  const QStringList methods{"POST", "PUT", "GET", "DELETE", "POST"};
  for (int i = 0; i < 5; ++i) {
    const auto& r = http->at(i);
    EXPECT_EQ(r.method, methods[i]);
    // A lowercase name finds the "Authorization" header, so header lookup ignores case.
    EXPECT_EQ(r.header("authorization"), "Token abc");
    EXPECT_EQ(r.timeout, 20);
    EXPECT_EQ(r.acceptedContentTypes, QStringList({"application/json", "text/json"}));
  }
  EXPECT_EQ(http->at(0).jsonBody, Value({{"username", "u"}}));
  EXPECT_EQ(http->at(1).jsonBody["nickname"].text(), "n");
  // A GET carries no JSON body, but its query is parsed.
  EXPECT_TRUE(http->at(2).jsonBody.isAbsent());
  EXPECT_EQ(http->at(2).queryItem("x"), "1");
  ASSERT_NE(http->last().part("file"), nullptr);
  EXPECT_EQ(http->last().part("file")->fileName, "image.png");
  // No rules exist, so all five stay pending and no callback has run.
  EXPECT_EQ(http->pendingCount(), 5);
  EXPECT_TRUE(log.events.isEmpty());
}

TEST_F(FakeHttpTest, RuleAnswersArriveOnTheSchedulerNeverInsideTheCall) {
  http->on("GET", "http://h/now").json({{"code", 0}});
  http->onPath("GET", "/later").after(2.0).json({{"code", 1}});

  // Even an answer with no delay waits for the clock, so nothing runs inside `get`.
  manager.get("http://h/now", log.ok("now"), log.fail("now"));
  manager.get("http://other/later?ts=5", log.ok("later"), log.fail("later"));
  EXPECT_TRUE(log.events.isEmpty());

  clock.runPending();
  EXPECT_EQ(log.events, QStringList({R"(now ok {"code":0})"}));
  // At 1.9 s the delayed answer has not arrived. At 2.0 s it has, and no request is left pending.
  clock.advance(1.9);
  EXPECT_EQ(log.events.size(), 1);
  clock.advance(0.1);
  EXPECT_EQ(log.events.last(), R"(later ok {"code":1})");
  EXPECT_EQ(http->pendingCount(), 0);
}

TEST_F(FakeHttpTest, FirstLiveRuleWinsAndOnceRulesAreSpent) {
  // The prefix rule is used once by default. After that, the regex rule marked `always` answers
  // every match.
  http->onPrefix("GET", "http://h/a").json({{"n", 1}});
  http->onMatch("*", "/a\\?page=\\d+$").always().json({{"n", 2}});

  // Three matching GETs: the first spends the prefix rule and the next two get n 2. "page=x" fails
  // the `\d+` pattern and stays pending as request 3.
  for (int i = 0; i < 3; ++i) manager.get("http://h/a?page=1", log.ok(QString::number(i)), log.fail("x"));
  manager.get("http://h/a?page=x", log.ok("unmatched"), log.fail("unmatched"));
  clock.runPending();

  EXPECT_EQ(log.events, QStringList({R"(0 ok {"n":1})", R"(1 ok {"n":2})", R"(2 ok {"n":2})"}));
  EXPECT_EQ(http->pending(), std::vector<int>{3});
}

// A 403 fails with its status. text/html is refused until accepted, and text/javascript is
// accepted only by requests sent after it is added. A timeout fails with the client's timeout
// text.
TEST_F(FakeHttpTest, FailuresFollowTheRealClientsRules) {
  http->onPath("*", "/forbidden").status(403, "<html>denied</html>");
  http->onPath("*", "/html").text("<html>ok</html>", "text/html; charset=utf-8");
  http->onPath("*", "/js").text("{}", "text/javascript");
  http->onPath("*", "/slow").timedOut();

  manager.get("http://h/forbidden", log.ok("403"), log.fail("403"));
  manager.get("http://h/html", log.ok("html"), log.fail("html"));
  manager.setAcceptedContentTypes({"application/json", "text/json", "text/javascript"});
  manager.get("http://h/js", log.ok("js"), log.fail("js"));
  manager.get("http://h/slow", log.ok("slow"), log.fail("slow"));
  clock.runPending();

  EXPECT_EQ(log.events, QStringList({"403 fail Request failed: forbidden (403)",
                                     "html fail Request failed: unacceptable content-type: text/html", "js ok {}",
                                     "slow fail The request timed out."}));
}

// The failure handler also receives the reply, so its status and JSON body stay readable. The
// mall's 406 handling needs that "msg".
TEST_F(FakeHttpTest, FailedReplyStillCarriesItsBodyAndStatus) {
  http->onPath("POST", "/points/mall/direct/qq").status(406, Value{{"code", 406}, {"msg", "138****0000"}});
  HttpResponse kept;
  HttpError error;
  manager.post("http://h/points/mall/direct/qq", Value{{"qq", "1"}}, log.ok("x"),
               [&](const HttpError& e, const HttpResponse& r) {
                 error = e;
                 kept = r;
               });
  clock.runPending();
  EXPECT_EQ(error.status, 406);
  EXPECT_EQ(kept.status, 406);
  EXPECT_EQ(Value::fromJson(kept.body)["msg"].text(), "138****0000");
}

// Answering by hand runs the callback at once, without advancing the clock. Requests are found by
// method and URL part, or by index.
TEST_F(FakeHttpTest, PendingRequestIsAnsweredByHandAtOnce) {
  manager.get("http://h/users/learning", log.ok("learning"), log.fail("learning"));
  manager.get("http://h/grades", log.ok("grades"), log.fail("grades"));
  ASSERT_EQ(http->pendingCount(), 2);

  EXPECT_TRUE(http->respond("GET", "/grades", FakeHttp::Reply::json(Value::List{})));
  EXPECT_EQ(log.events, QStringList({"grades ok []"}));
  EXPECT_TRUE(http->respondJson(0, {{"code", 0}}));
  EXPECT_EQ(log.events.last(), R"(learning ok {"code":0})");
  // Request 0 was already answered, so a second answer is refused and runs no callback.
  EXPECT_FALSE(http->respond(0, FakeHttp::Reply::json({})));  // already answered
  EXPECT_EQ(log.events.size(), 2);
}

// Passes an owner as the fourth argument. Once the owner is reset, neither the scheduled answer
// nor the hand answer runs a callback.
TEST_F(FakeHttpTest, OwnerGoneBeforeTheAnswerGetsNoCallback) {
  http->onPath("GET", "/x").after(1.0).json({});
  auto screen = std::make_shared<int>(0);
  manager.get("http://h/x", log.ok("x"), log.fail("x"), screen);
  manager.get("http://h/y", log.ok("y"), log.fail("y"), screen);
  screen.reset();
  clock.advance(1.0);
  http->respondJson(1, {});
  EXPECT_TRUE(log.events.isEmpty());
}

// A null failure handler is allowed. The success lambda holds `captured` until the request is
// answered.
TEST_F(FakeHttpTest, HandlersAreReleasedOnceAnswered) {
  auto captured = std::make_shared<int>(0);
  std::weak_ptr<int> watch = captured;
  manager.get("http://h/x", [captured](const HttpResponse&) {}, nullptr);
  captured.reset();
  EXPECT_FALSE(watch.expired()) << "a pending request keeps what its callback holds";
  http->respondJson(0, {});
  EXPECT_TRUE(watch.expired());
}

// `find` returns the first match and `findLast` the last. "*" matches any method, and `count`
// matches any part of the URL. An out-of-range index and a reset log both give an invalid record.
TEST_F(FakeHttpTest, FindsRequestsByMethodAndUrlPart) {
  manager.get("http://h/users/remind?ver=1", nullptr, nullptr);
  manager.post("http://h/users/dmes?unitid=3", Value{{"a", 1}}, nullptr, nullptr);
  manager.get("http://h/users/remind?ver=2", nullptr, nullptr);

  ASSERT_NE(http->find("GET", "/users/remind"), nullptr);
  EXPECT_EQ(http->find("GET", "/users/remind")->queryItem("ver"), "1");
  EXPECT_EQ(http->findLast("*", "/users/remind")->queryItem("ver"), "2");
  EXPECT_EQ(http->find("POST", "/users/remind"), nullptr);
  EXPECT_EQ(http->count("GET", "remind"), 2);
  EXPECT_EQ(http->last().url, "http://h/users/remind?ver=2");
  EXPECT_FALSE(http->at(7).isValid());
  http->reset();
  EXPECT_FALSE(http->last().isValid());
}

}  // namespace
