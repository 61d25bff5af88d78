// The failure texts that screens search ("forbidden" starts the re-login).
#include "platform/net/HttpClient.h"

#include <gtest/gtest.h>

namespace {

// Every status text reads "Request failed: <lower-case reason> (<code>)"; a code with no known
// phrase, such as 599, uses "unknown status", and a 3xx such as 301 fails like any other non-2xx.
TEST(ReplyClassification, StatusTextsUseTheLowerCaseReasonPhrase) {
  const struct {
    int status;
    const char* text;
  } cases[] = {
      {400, "Request failed: bad request (400)"},
      {401, "Request failed: unauthorized (401)"},
      {403, "Request failed: forbidden (403)"},
      {404, "Request failed: not found (404)"},
      {500, "Request failed: internal server error (500)"},
      {502, "Request failed: bad gateway (502)"},
      {599, "Request failed: unknown status (599)"},
      {301, "Request failed: moved permanently (301)"},
  };
  for (const auto& c : cases) EXPECT_EQ(net::statusErrorText(c.status), c.text) << c.status;
  EXPECT_EQ(net::reasonPhrase(403), "forbidden");
}

// Only 200 to 299 can succeed, so 199 and 300 fail on their status. A 2xx then needs its type in a
// non-empty accepted list: an empty type fails with nothing after the colon, while an empty list
// takes any type. A 403 fails whatever the list holds.
TEST(ReplyClassification, StatusIsCheckedBeforeContentType) {
  const struct {
    int status;
    const char* contentType;
    QStringList accepted;
    const char* error;  // nullptr: success
  } cases[] = {
      {200, "application/json", {"application/json"}, nullptr},
      {204, "application/json; charset=UTF-8", {"application/json"}, nullptr},
      {299, "TEXT/JSON", {"application/json", "text/json"}, nullptr},
      {200, "text/html; charset=utf-8", {"application/json"}, "Request failed: unacceptable content-type: text/html"},
      {200, "", {"application/json"}, "Request failed: unacceptable content-type: "},
      {200, "text/html", {}, nullptr},
      {403, "text/html", {"application/json"}, "Request failed: forbidden (403)"},
      {403, "application/json", {}, "Request failed: forbidden (403)"},
      {199, "application/json", {"application/json"}, "Request failed: unknown status (199)"},
      {300, "application/json", {"application/json"}, "Request failed: multiple choices (300)"},
  };
  for (const auto& c : cases) {
    // An empty optional means success; a failure carries the text, the status it was judged on,
    // and transport false.
    const auto failure = net::classifyReply(c.status, c.contentType, c.accepted);
    if (!c.error) {
      EXPECT_FALSE(failure.has_value()) << c.status << " " << c.contentType;
      continue;
    }
    ASSERT_TRUE(failure.has_value()) << c.status << " " << c.contentType;
    EXPECT_EQ(failure->text, c.error);
    EXPECT_EQ(failure->status, c.status);
    EXPECT_FALSE(failure->transport);
  }
}

TEST(ReplyClassification, TransportTextsNeverLookLikeAForbiddenReply) {
  for (const QString& text :
       {net::timedOutErrorText(), net::cannotConnectErrorText(), net::connectionLostErrorText()}) {
    // Checked ignoring case, so no spelling of a transport failure can match the "forbidden"
    // search, and each text must also say something.
    EXPECT_FALSE(text.contains("forbidden", Qt::CaseInsensitive)) << text.toStdString();
    EXPECT_FALSE(text.isEmpty());
  }
}

TEST(ReplyClassification, OwnerGoneOnlyForAnOwnerThatExisted) {
  // An empty weak_ptr stands for "no owner given" and is never gone, so a request sent without an
  // owner always gets its handler called.
  EXPECT_FALSE(net::ownerIsGone(std::weak_ptr<const void>()));
  auto owner = std::make_shared<int>(0);
  std::weak_ptr<const void> weak = owner;
  EXPECT_FALSE(net::ownerIsGone(weak));
  owner.reset();
  // Only a weak pointer that once held a live object and has since expired counts as gone.
  EXPECT_TRUE(net::ownerIsGone(weak));
}

}  // namespace
