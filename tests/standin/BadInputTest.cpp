// Every route of the stand-in fed with nonsense: path segments that are no ids,
// bodies that are no objects or carry the wrong types. Each answer is JSON
// with a status the application knows how to read, and the stand-in keeps
// serving afterwards.
#include "StandinApi.h"
#include "StandinHarness.h"

using namespace standin_test;

namespace {

TEST(StandinBadInput, EveryRouteAnswersNonsenseWithJson) {
  Harness h;
  QString token = h.login("13800000000", "123456");
  ASSERT_FALSE(token.isEmpty());

  const QStringList segments = {"abc", "-1", "0", "99999999999999999999", "%E4%B8%AD", "10001"};
  const QList<QByteArray> bodies = {
      "",
      "null",
      "[]",
      "{bad",
      "\"text\"",
      R"({"userAnswers":{},"objid":[],"unitid":{},"finish":true,"signature":5})",
      R"({"grade":"x","realname":7,"password":1,"oldpassword":null})",
      R"({"mobile":1,"password":[],"verifycode":{}})",
      R"({"username":"13800000000","password":"x","a":"l","appid":"bbpnqjoeeyzu","ts":"1","signature":"bbpnqjoeeyzu_00_1"})",
  };
  const QSet<int> allowed = {200, 400, 403, 404, 409};
  int sent = 0;
  for (const auto& [method, pattern] : h.server->api()->routeTable()) {
    for (const QString& seg : segments) {
      QString path = pattern;
      path.replace("*", seg);
      // Bodies matter to the writing methods only.
      const QList<QByteArray> tried = method == "POST" || method == "PUT" ? bodies : QList<QByteArray>{""};
      for (const QByteArray& body : tried) {
        for (const bool withToken : {true, false}) {
          const QString t = withToken ? token : QString();
          HttpResult r = h.send(method.toLatin1(), h.web(path + "?lastid=" + seg + "&n=" + seg + "&unitid=" + seg +
                                                         "&mobile=" + seg + "&c=" + seg + "&signature=" + seg),
                                body, t.isEmpty() ? QString() : t);
          ++sent;
          // The messaging service's routes want a messaging session, which no request here has.
          const bool messaging = path.startsWith("/im/");
          ASSERT_TRUE(allowed.contains(r.status) || (messaging && r.status == 401))
              << method.toStdString() << " " << path.toStdString() << " " << body.toStdString() << " -> " << r.status;
          if (path != "/agreement.html" && path != "/promos/invit/join") {
            ASSERT_TRUE(r.isJson()) << method.toStdString() << " " << path.toStdString();
            ASSERT_FALSE(QJsonDocument::fromJson(r.body).isNull()) << path.toStdString();
          }
          if (r.status != 200) {
            ASSERT_TRUE(r.object().value("code").isDouble()) << path.toStdString() << " " << r.body.toStdString();
            ASSERT_TRUE(r.object().contains("msg"));
          }
          // With a live token the answer is never "forbidden".
          if (withToken) ASSERT_NE(r.status, 403) << method.toStdString() << " " << path.toStdString();
          // Logout ends the session (named by the token or the sign-in cookie).
          if (method == "DELETE") token = h.login("13800000000", "123456");
        }
      }
    }
  }
  EXPECT_GT(sent, 500);
  // Nonsense changed nothing that matters: the demo student still signs in
  // and studies.
  const QString again = h.login("13800000000", "123456");
  ASSERT_FALSE(again.isEmpty());
  EXPECT_EQ(h.send("POST", h.api("/users/dmes?unitid=101&signature=" + Harness::dmesSignature("101")), {}, again).status, 200);
}

}  // namespace
