// The request helper every area shares: what a hand-built GET carries (and
// whether a refusal of it may sign the student out), which failures count as
// a refused session, and how replies and message fields are read.
#include "SessionFixture.h"
#include "platform/net/HttpClient.h"
#include "session/RequestSession.h"
#include "session/ServiceRequest.h"

namespace {

using platform::Value;

class ServiceRequestTest : public SessionFixture {};

// A stored empty token gives "Token " and, like no token, names no session. Only "tok-123" yields
// true.
TEST_F(ServiceRequestTest, AHandBuiltGetCarriesTheTokenAloneAndNamesASessionOnlyWhenSignedIn) {
  struct Case {
    const char* token;  // nullptr: signed out
    const char* signedOut;
    const char* authorization;
    bool namesSession;
  };
  // The signed-out text follows "Token " as given: "(null)" gives "Token (null)" and "" gives
  // "Token ".
  const Case cases[] = {
      {"tok-123", "(null)", "Token tok-123", true},
      {nullptr, "(null)", "Token (null)", false},
      {nullptr, "", "Token ", false},
      {"", "(null)", "Token ", false},  // a stored empty token is no session either
  };
  for (const Case& c : cases) {
    // clearData resets the record, so a case without a token is signed out whatever the previous
    // case stored.
    UserInfo::shareUserInfo().clearData();
    if (c.token) UserInfo::shareUserInfo().setToken(Value(QString::fromUtf8(c.token)));
    const net::HttpRequest request = ServiceRequest::handBuiltGet(ServiceRequest::web("/points/point"),
                                                                  QString::fromUtf8(c.signedOut));
    SCOPED_TRACE(c.authorization);
    EXPECT_EQ(request.method, "GET");
    // Authorization is the only header. Unlike the manager's requests, there is no Content-Type or
    // os header.
    EXPECT_EQ(request.headers.keys(), QStringList{"Authorization"});
    EXPECT_EQ(request.headers.value("Authorization"), QString::fromUtf8(c.authorization));
    EXPECT_EQ(RequestSession::namesSession(request), c.namesSession);
    // A hand-built GET accepts three JSON content types, where the manager accepts only
    // application/json.
    EXPECT_EQ(request.acceptedContentTypes,
              (QStringList{"application/json", "text/json", "text/javascript"}));
  }
}

// classifyReply yields an error for every row, even 200 with text/html, because only
// application/json is accepted. isForbidden is true only for 403, whatever the content type.
TEST_F(ServiceRequestTest, OnlyTheClientsRefusalIsForbidden) {
  const QStringList json{"application/json"};
  struct Case {
    int status;
    const char* contentType;
    bool forbidden;
  };
  const Case cases[] = {
      {403, "application/json", true}, {403, "text/html", true},  {401, "application/json", false},
      {404, "application/json", false}, {500, "text/html", false}, {200, "text/html", false},
  };
  for (const Case& c : cases) {
    const auto error = net::classifyReply(c.status, QString::fromUtf8(c.contentType), json);
    ASSERT_TRUE(error.has_value()) << c.status;
    EXPECT_EQ(ServiceRequest::isForbidden(*error), c.forbidden) << c.status << " " << c.contentType;
  }
  // Timeouts, failed connects and dropped connections carry status 0 and are never taken as a
  // refusal.
  for (const QString& transport :
       {net::timedOutErrorText(), net::cannotConnectErrorText(), net::connectionLostErrorText()})
    EXPECT_FALSE(ServiceRequest::isForbidden(net::HttpError{transport, 0, true})) << transport.toStdString();
}

TEST_F(ServiceRequestTest, RepliesAndMessageFieldsOfEveryShape) {
  auto response = [](const QByteArray& body) {
    net::HttpResponse r;
    r.body = body;
    return r;
  };
  // parse accepts only a JSON map or list.
  EXPECT_TRUE(ServiceRequest::parse(response(R"({"code":0})")).isMap());
  EXPECT_TRUE(ServiceRequest::parse(response("[1,2]")).isList());
  // Scalars, HTML, an empty body and truncated JSON all parse to nothing. object() then gives an
  // empty map, and it also gives one for a list.
  for (const QByteArray& body : {QByteArray("<html>502</html>"), QByteArray("7"), QByteArray("\"x\""), QByteArray(),
                                QByteArray(R"({"code":)")}) {
    EXPECT_TRUE(ServiceRequest::parse(response(body)).isNothing()) << body.toStdString();
    EXPECT_EQ(ServiceRequest::object(response(body)), Value(Value::Map{})) << body.toStdString();
  }
  EXPECT_EQ(ServiceRequest::object(response("[1]")), Value(Value::Map{}));

  const QString fallback = QStringLiteral("网络不给力，请稍后再试");
  struct Case {
    Value value;
    QString shown;
  };
  // messageOr returns text as written, surrounding spaces included, and numbers as their text.
  // Blank or null text, no value, a boolean or a map falls back.
  const Case cases[] = {
      {Value(QStringLiteral("余额不足")), QStringLiteral("余额不足")},
      {Value(QStringLiteral(" 余额不足\n")), QStringLiteral(" 余额不足\n")},  // as written
      {Value(42), QStringLiteral("42")},
      {Value(QStringLiteral("  ")), fallback},
      {Value(QString()), fallback},
      {Value(), fallback},
      {Value(true), fallback},
      {Value(Value::Map{}), fallback},
  };
  for (const Case& c : cases) EXPECT_EQ(ServiceRequest::messageOr(c.value, fallback), c.shown);
}

}  // namespace
