// The request factory's client configuration and the keyed request signature.
#include "FakeHttp.h"
#include "SessionFixture.h"
#include "platform/net/HttpClient.h"
#include "session/ServerClient.h"

#include <QMutex>
#include <QStringList>

namespace {

using platform::Value;

// The fixture gives each test the signing key kSigningKey, a test clock at 1400000000.0 seconds
// and a 375*667 screen, so every timestamp and signature below is fixed.
class ServerClientTest : public SessionFixture {};

// ---- key order ------------------------------------------------------------

TEST(ServerClientKeyOrder, NumericAwareCaseSensitiveComparison) {
  struct Case {
    const char* smaller;
    const char* larger;
  };
  // Digit runs compare by value, so "a2" comes before "a10" and "a002" before "a10" (2 < 10).
  // Other characters compare by code, so "A" and "Z" come before "a" and "9" comes before "a". A
  // prefix comes first, so "a" comes before "a0".
  const Case cases[] = {
      {"a2", "a10"},     {"id9", "id10"},  {"id1", "id9"},   {"a", "appid"},    {"appid", "id"},
      {"id", "ts"},      {"a", "b"},       {"A", "a"},       {"Z", "a"},        {"x9y", "x10a"},
      {"v2.9", "v2.10"}, {"a7b", "a7c"},   {"a", "a0"},      {"2", "10"},       {"a10", "b1"},
      {"c", "mobile"},   {"faccid", "friend"}, {"a002", "a10"}, {"9", "a"},
  };
  // Each pair is checked both ways, so the order is antisymmetric on every case. Failure messages
  // name the pair.
  for (const Case& c : cases) {
    EXPECT_LT(ServerClient::numericCompare(c.smaller, c.larger), 0) << c.smaller << " < " << c.larger;
    EXPECT_GT(ServerClient::numericCompare(c.larger, c.smaller), 0) << c.larger << " > " << c.smaller;
  }
  EXPECT_EQ(ServerClient::numericCompare("id10", "id10"), 0);
  // Equal by value but not by text still gets a fixed order, so sorting is total.
  EXPECT_NE(ServerClient::numericCompare("a01", "a1"), 0);
  // For runs equal in value but not in text, swapping the arguments flips the sign. A sort needs
  // that to stay consistent.
  EXPECT_EQ(ServerClient::numericCompare("a01", "a1"), -ServerClient::numericCompare("a1", "a01"));
}

// sortedKeys orders keys by numericCompare, not by insertion order.
TEST(ServerClientKeyOrder, SortsTheKeysOfAMap) {
  const Value signedSet = {{"ts", "1"}, {"id", "12"}, {"appid", "x"}, {"a", "dmes"}};
  EXPECT_EQ(ServerClient::sortedKeys(signedSet), (QStringList{"a", "appid", "id", "ts"}));

  const Value numbered = {{"id10", "1"}, {"id9", "1"}, {"a10", "1"}, {"a2", "1"}, {"id1", "1"}, {"B", "1"}};
  // "B" leads because upper case sorts before lower case. "a2" before "a10" and "id9" before
  // "id10" follow from the digit values.
  EXPECT_EQ(ServerClient::sortedKeys(numbered), (QStringList{"B", "a2", "a10", "id1", "id9", "id10"}));
}

// ---- digest and signature -------------------------------------------------

// Expected digests below were computed independently (Python's hmac module)
// with the key 0123456789abcdef0123456789abcdef.

TEST_F(ServerClientTest, DigestOfTheAnsweringSessionExample) {
  // "a=dmesappid=bbpnqjoeeyzuid=12ts=1400000000000"
  const Value set = {{"id", "12"}, {"ts", "1400000000000"}, {"appid", "bbpnqjoeeyzu"}, {"a", "dmes"}};
  // The digest covers the key-sorted pairs joined with no separators. The third argument here is
  // "ignored", and the expected value is still the independently computed digest of the four
  // pairs.
  EXPECT_EQ(ServerClient::getSignatureWith(set, kSigningKey, "ignored"),
            QStringLiteral("43A5EC74743B3FE3CAF9A9296A3DCD67"));
}

// signWith puts "appid", "ts" (clock milliseconds) and "a" = tag into the caller's map. It returns
// appid, digest and ts joined by underscores. The signed set equals the previous test's, so the
// digest matches it.
TEST_F(ServerClientTest, SignWithAddsAppidTsAndTagAndReturnsTheSignatureString) {
  Value params = {{"id", "12"}};
  const QString signature = ServerClient::signWith(params, QStringLiteral("dmes"));
  EXPECT_EQ(signature, QStringLiteral("bbpnqjoeeyzu_43A5EC74743B3FE3CAF9A9296A3DCD67_1400000000000"));
  // The caller's map is changed in place. It keeps its own field and gains the three signed ones.
  EXPECT_EQ(params, (Value{{"id", "12"}, {"appid", "bbpnqjoeeyzu"}, {"ts", "1400000000000"}, {"a", "dmes"}}));
}

// ts has millisecond resolution, so the same input within one millisecond signs identically.
TEST_F(ServerClientTest, SameMillisecondSameSignatureNextMillisecondAnother) {
  Value first = {{"id", "12"}};
  Value second = {{"id", "12"}};
  const QString a = ServerClient::signWith(first, QStringLiteral("dmes"));
  // 1400000000.0 + 0.0004 s is still 1400000000000 ms after truncation.
  clock().advance(0.0004);  // still within the same millisecond
  const QString b = ServerClient::signWith(second, QStringLiteral("dmes"));
  EXPECT_EQ(a, b);

  // The total advance is 0.001 s, so ts becomes 1400000000001 and the digest changes with it.
  clock().advance(0.0006);  // one millisecond after the first
  Value third = {{"id", "12"}};
  const QString c = ServerClient::signWith(third, QStringLiteral("dmes"));
  EXPECT_EQ(third["ts"].text(), QStringLiteral("1400000000001"));
  EXPECT_EQ(c, QStringLiteral("bbpnqjoeeyzu_6C22764997C1FCC4572E3F470A48F4BA_1400000000001"));
}

// getSign tags the set with "b" = "v" instead of "a". No "a" entry is added, and the signature
// keeps the appid_digest_ts form.
TEST_F(ServerClientTest, GetSignTagsTheSetWithBv) {
  Value params = {{"mobile", "13800138000"}, {"c", "1"}};
  const QString signature = ServerClient::getSign(params);
  EXPECT_EQ(params["b"].text(), QStringLiteral("v"));
  EXPECT_FALSE(params.contains("a"));
  EXPECT_EQ(signature, QStringLiteral("bbpnqjoeeyzu_8D588E7DD4FEBA46EB5F73F301C3FA26_1400000000000"));
}

// Existing "appid", "ts" and "a" entries are overwritten, not kept. The result is byte for byte
// the first example's signature.
TEST_F(ServerClientTest, SigningReplacesEntriesTheCallerAlreadyHad) {
  Value params = {{"id", "12"}, {"appid", "someone-else"}, {"ts", "1"}, {"a", "old"}};
  const QString signature = ServerClient::signWith(params, QStringLiteral("dmes"));
  EXPECT_EQ(signature, QStringLiteral("bbpnqjoeeyzu_43A5EC74743B3FE3CAF9A9296A3DCD67_1400000000000"));
  EXPECT_EQ(params["appid"].text(), QStringLiteral("bbpnqjoeeyzu"));
  EXPECT_EQ(params["a"].text(), QStringLiteral("dmes"));
}

// Clearing the configured key makes signing use Settings::defaultSigningKey(). The line below
// proves this by recomputing the digest with that key.
TEST_F(ServerClientTest, AnEmptyConfiguredKeyFallsBackToTheBuiltInKey) {
  platform::Settings::current().signingKey.clear();
  Value params = {{"id", "12"}};
  const QString signature = ServerClient::signWith(params, QStringLiteral("dmes"));
  // params already holds appid, ts and "a" from the signWith call, so this digest covers the same
  // set that was signed.
  const QString digest = ServerClient::getSignatureWith(params, platform::Settings::defaultSigningKey(), {});
  EXPECT_EQ(signature, QStringLiteral("bbpnqjoeeyzu_") + digest + QStringLiteral("_1400000000000"));
  // The built-in key's digest differs from the fixture key's digest, so this test really exercises
  // the fallback.
  EXPECT_NE(digest, QStringLiteral("43A5EC74743B3FE3CAF9A9296A3DCD67"));
}

TEST_F(ServerClientTest, ParametersWithoutTag) {
  Value params = {{"username", "13800138000"}, {"password", "e14fcd72fc01736928c70c08a0328de5"}};
  // With no tag, parametersWith signs the caller's map, adding only "appid" and "ts". It returns a
  // copy that also holds "signature" and "device".
  const Value body = ServerClient::parametersWith(params);

  // The caller's map: its fields, "appid" and "ts"; no "a", no signature, no device.
  EXPECT_EQ(params.keys(), (QStringList{"appid", "password", "ts", "username"}));
  // The returned map: the same plus "signature" and "device".
  EXPECT_EQ(body.keys(), (QStringList{"appid", "device", "password", "signature", "ts", "username"}));
  // Each field of the caller's map reaches the body unchanged.
  for (const QString& key : params.keys()) EXPECT_EQ(body[key], params[key]) << key.toStdString();

  // A fresh map with the same fields, signed within the same test-clock millisecond, gives the
  // same string. So the body's signature is exactly what signWith returns.
  Value again = {{"username", "13800138000"}, {"password", "e14fcd72fc01736928c70c08a0328de5"}};
  EXPECT_EQ(body["signature"].text(), ServerClient::signWith(again));
}

TEST_F(ServerClientTest, ParametersWithTagAndDeviceRecord) {
  Value params = {{"username", "13800138000"}, {"password", "e14fcd72fc01736928c70c08a0328de5"}};
  // With a tag, "a" goes into both the caller's map and the body, and the signature still starts
  // with appid and ends with ts.
  const Value body = ServerClient::parametersWith(params, QStringLiteral("l"));
  EXPECT_EQ(params["a"].text(), QStringLiteral("l"));
  EXPECT_EQ(body["a"].text(), QStringLiteral("l"));
  EXPECT_TRUE(body["signature"].text().startsWith(QStringLiteral("bbpnqjoeeyzu_")));
  EXPECT_TRUE(body["signature"].text().endsWith(QStringLiteral("_1400000000000")));

  // The device record is a nested map. Its screensize is width*height from
  // Settings::current().screen, which the fixture sets to 375*667.
  const Value& device = body["device"];
  ASSERT_TRUE(device.isMap());
  EXPECT_EQ(device.keys(),
            (QStringList{"deviceid", "devicename", "devicetype", "manufactuser", "osname", "osversion", "screensize"}));
  EXPECT_EQ(device["manufactuser"].text(), QStringLiteral("apple"));
  EXPECT_EQ(device["screensize"].text(), QStringLiteral("375*667"));
  EXPECT_FALSE(device["deviceid"].text().isEmpty());
  EXPECT_FALSE(device["osname"].text().isEmpty());

  // deviceRecord reads the screen setting on each call, so a later change shows up at once.
  platform::Settings::current().screen = QSize(320, 568);
  EXPECT_EQ(ServerClient::deviceRecord()["screensize"].text(), QStringLiteral("320*568"));
}

// The signed string holds the password's MD5 and SMS codes: it, the digest and
// the signature never reach the log.
QMutex logLock;
// Messages are stored only while this points at the test's list; otherwise captureLog drops them.
QStringList* logged = nullptr;
void captureLog(QtMsgType, const QMessageLogContext&, const QString& message) {
  // A Qt message handler can be called from any thread, so appends are serialized.
  QMutexLocker locker(&logLock);
  if (logged) logged->append(message);
}

TEST_F(ServerClientTest, NeverLogsTheSignedStringOrTheSignature) {
  QStringList messages;
  logged = &messages;
  // Only messages logged between installing and restoring the handler are checked.
  const QtMessageHandler previous = qInstallMessageHandler(captureLog);

  Value params = {{"username", "13800138000"}, {"password", "e14fcd72fc01736928c70c08a0328de5"},
                  {"verifycode", "482913"}};
  const Value body = ServerClient::parametersWith(params, QStringLiteral("r"));
  Value sms = {{"mobile", "13800138000"}, {"c", "1"}};
  const QString smsSignature = ServerClient::getSign(sms);

  // The previous handler is restored and the pointer cleared before messages leaves scope, so no
  // later log line writes into it.
  qInstallMessageHandler(previous);
  logged = nullptr;

  // section(u'_', 1, 1) takes the middle field of appid_digest_ts, which is the digest alone.
  const QString digest = body["signature"].text().section(u'_', 1, 1);
  const QString smsDigest = smsSignature.section(u'_', 1, 1);
  for (const QString& m : messages) {
    EXPECT_FALSE(m.contains(QStringLiteral("e14fcd72fc01736928c70c08a0328de5"))) << m.toStdString();
    EXPECT_FALSE(m.contains(QStringLiteral("482913"))) << m.toStdString();
    // The digest is matched case-insensitively, so a lower-case rendering in a log line is caught
    // too.
    EXPECT_FALSE(m.contains(digest, Qt::CaseInsensitive)) << m.toStdString();
    EXPECT_FALSE(m.contains(smsDigest, Qt::CaseInsensitive)) << m.toStdString();
    // The phone number is checked as well.
    EXPECT_FALSE(m.contains(QStringLiteral("13800138000"))) << m.toStdString();
    EXPECT_FALSE(m.contains(QString::fromLatin1(kSigningKey))) << m.toStdString();
  }
}

// ---- the request factory -----------------------------------------------------

TEST_F(ServerClientTest, ClientConfigurationSignedOut) {
  // Before anyone signs in, the Authorization header carries the text "Token (null)".
  auto manager = ServerClient::manager();
  ASSERT_TRUE(manager);
  const auto headers = manager->headers();
  EXPECT_EQ(headers.value("Content-Type"), QStringLiteral("application/json"));
  EXPECT_EQ(headers.value("Authorization"), QStringLiteral("Token (null)"));
  EXPECT_EQ(headers.value("os"), QStringLiteral("iOS"));
  EXPECT_EQ(manager->acceptedContentTypes(), QStringList{"application/json"});
  EXPECT_EQ(manager->timeout(), 60.0);
}

TEST_F(ServerClientTest, EachRequestCarriesTheCurrentToken) {
  // Every request under the test prefix gets an empty JSON map back. The requests below go out
  // only when runPending runs.
  auto http = FakeHttp::install();
  http->onPrefix("*", "http://api.test/").always().json(Value::Map{});

  ServerClient::manager()->get("http://api.test/kemoraapi/v1/grades", [](const net::HttpResponse&) {},
                               [](const net::HttpError&, const net::HttpResponse&) {});
  // All three requests are sent together by runPending. Each still carries the token set before
  // its own call, so the header is taken when the request is made, not when it is sent.
  UserInfo::shareUserInfo().setToken(QStringLiteral("abc123"));
  ServerClient::manager()->post("http://api.test/kemoraapi/v1/auth", Value{{"k", "v"}},
                                [](const net::HttpResponse&) {},
                                [](const net::HttpError&, const net::HttpResponse&) {});
  // A writer that stored the server's number unconverted still gets its text.
  UserInfo::shareUserInfo().setToken(42);
  ServerClient::manager()->put("http://api.test/kemoraapi/v1/users/7", Value{{"k", "v"}},
                               [](const net::HttpResponse&) {},
                               [](const net::HttpError&, const net::HttpResponse&) {});
  // This runs the three queued requests.
  clock().runPending();

  // On failure, describe() lists what was recorded.
  ASSERT_EQ(http->count(), 3) << http->describe().toStdString();
  EXPECT_EQ(http->at(0).header("Authorization"), QStringLiteral("Token (null)"));
  EXPECT_EQ(http->at(1).header("Authorization"), QStringLiteral("Token abc123"));
  EXPECT_EQ(http->at(2).header("Authorization"), QStringLiteral("Token 42"));
  // The fixed headers, accepted types and 60.0 timeout are the same for every method.
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(http->at(i).header("Content-Type"), QStringLiteral("application/json"));
    EXPECT_EQ(http->at(i).header("os"), QStringLiteral("iOS"));
    EXPECT_EQ(http->at(i).acceptedContentTypes, QStringList{"application/json"});
    EXPECT_EQ(http->at(i).timeout, 60.0);
  }
  // The post body goes out as JSON equal to the map that was given.
  EXPECT_EQ(http->at(1).jsonBody, (Value{{"k", "v"}}));
  FakeHttp::uninstall();
}

}  // namespace
