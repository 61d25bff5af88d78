#pragma once
// Drives an in-process stand-in over loopback HTTP with Qt's own network
// client, and signs requests on its own (independently of the stand-in's
// signing code), so that tests see what any client would see.
#include "StandinServer.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageAuthenticationCode>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <gtest/gtest.h>
#include <limits>
#include <memory>

namespace standin_test {

inline const QByteArray kKey = "0123456789abcdef0123456789abcdef";

struct HttpResult {
  int status = 0;
  QByteArray contentType;
  QByteArray body;
  QMap<QByteArray, QByteArray> headers;  // lower-case names
  QJsonObject object() const { return QJsonDocument::fromJson(body).object(); }
  QJsonArray array() const { return QJsonDocument::fromJson(body).array(); }
  bool isJson() const { return contentType == "application/json"; }
};

inline QString md5(const QString& s) {
  return QString::fromLatin1(QCryptographicHash::hash(s.toUtf8(), QCryptographicHash::Md5).toHex());
}

// "bbpnqjoeeyzu_<HEX>_<ts>" over the given canonical text, which the tests
// write out by hand in the documented key order.
inline QString signatureFor(const QString& canonical, const QString& ts) {
  const QByteArray mac = QMessageAuthenticationCode::hash(canonical.toUtf8(), kKey, QCryptographicHash::Md5);
  return "bbpnqjoeeyzu_" + QString::fromLatin1(mac.toHex()).toUpper() + "_" + ts;
}

// The clock of the stand-ins a Harness starts, and of the signatures the
// tests make: the wall clock moved on by what the test skipped (advance()),
// or, once a test holds it still (holdClockStill()), the moment it was held
// at moved on only by advance(): a test then meets a bound's edge exactly.
inline qint64 clockSkewMs = 0;
inline qint64 stillAtMs = 0;  // 0: the wall clock runs
inline qint64 testNowMs() { return (stillAtMs ? stillAtMs : QDateTime::currentMSecsSinceEpoch()) + clockSkewMs; }

inline QString nowTs() { return QString::number(testNowMs()); }

class Harness {
 public:
  // `stateDir` empty: a state of the server's own, gone with it.
  explicit Harness(const QString& stateDir = {}) {
    clockSkewMs = 0;
    stillAtMs = 0;
    start(stateDir);
  }

  // Moves the clock of the stand-in (and of the signatures) on by `ms`.
  static void advance(qint64 ms) { clockSkewMs += ms; }
  static void holdClockStill() {
    if (!stillAtMs) stillAtMs = QDateTime::currentMSecsSinceEpoch();
  }

  // Starts a stand-in (the debug option on: SMS codes in a reply header).
  bool start(const QString& stateDir, bool fresh = false) {
    server.reset();
    standin::StandinServer::Options options;
    options.signingKey = kKey;
    options.stateDir = stateDir;
    options.fresh = fresh;
    options.revealSmsCodes = true;
    options.nowMs = testNowMs;
    server = std::make_unique<standin::StandinServer>(options);
    server->setLog([this](const QString& line) { log << line; });
    auto p = server->start(0, 0);
    if (!p) {
      ADD_FAILURE() << server->errorString().toStdString();
      return false;
    }
    ports = *p;
    return true;
  }

  QString api(const QString& path) const { return QString("http://127.0.0.1:%1/kemoraapi/v1%2").arg(ports.api).arg(path); }
  QString web(const QString& path) const { return QString("http://127.0.0.1:%1%2").arg(ports.api).arg(path); }
  QString image(const QString& path) const { return QString("http://127.0.0.1:%1%2").arg(ports.images).arg(path); }

  HttpResult send(const QByteArray& method, const QString& url, const QByteArray& body = {},
                  const QString& token = {}, QList<QPair<QByteArray, QByteArray>> extraHeaders = {}) {
    QNetworkRequest req{QUrl(url)};
    req.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
    if (!token.isNull()) req.setRawHeader("Authorization", ("Token " + token).toUtf8());
    for (const auto& h : extraHeaders) req.setRawHeader(h.first, h.second);
    QNetworkReply* reply = nam.sendCustomRequest(req, method, body);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer guard;  // a hung server fails the test instead of hanging it
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, &loop, &QEventLoop::quit);
    guard.start(20000);
    loop.exec();
    HttpResult r;
    EXPECT_TRUE(reply->isFinished()) << "no reply from " << url.toStdString();
    r.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    r.contentType = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
    for (const auto& h : reply->rawHeaderPairs()) r.headers.insert(h.first.toLower(), h.second);
    r.body = reply->readAll();
    reply->deleteLater();
    return r;
  }
  HttpResult get(const QString& url, const QString& token = {}) { return send("GET", url, {}, token); }
  HttpResult postJson(const QString& url, const QJsonObject& o, const QString& token = {}) {
    return send("POST", url, QJsonDocument(o).toJson(QJsonDocument::Compact), token);
  }
  HttpResult putJson(const QString& url, const QJsonObject& o, const QString& token = {}) {
    return send("PUT", url, QJsonDocument(o).toJson(QJsonDocument::Compact), token);
  }

  // GET /auth/verifymobile, signed; the SMS code comes back in the debug header.
  HttpResult requestCode(const QString& mobile, const QString& c) {
    const QString ts = nowTs();
    const QString sig = signatureFor("appid=bbpnqjoeeyzub=vc=" + c + "mobile=" + mobile + "ts=" + ts, ts);
    return get(api("/auth/verifymobile?mobile=" + mobile + "&c=" + c + "&signature=" + sig));
  }

  // Answers every question of the set `started` (a start's reply) right and
  // finishes it: the finish reply.
  QJsonObject finishAllRight(const QJsonObject& started, const QString& token) {
    return finishWithRight(started, token, std::numeric_limits<int>::max());
  }

  // Answers the first `right` questions of the set `started` right and the
  // others wrong, and finishes it: the finish reply.
  QJsonObject finishWithRight(const QJsonObject& started, const QString& token, int right) {
    const qint64 id = started.value("id").toInteger();
    QJsonObject segment = started.value("segments").toArray().at(0).toObject();
    for (int answered = 0; !segment.isEmpty(); ++answered) {
      qint64 option = 0;
      for (const QJsonValue& a : segment.value("exercise").toObject().value("answers").toArray()) {
        const bool isRight = a.toObject().value("correctAnswer").toInt() == 1;
        if (isRight == (answered < right)) option = a.toObject().value("id").toInteger();
      }
      const HttpResult r = putJson(api(QString("/users/dmes/%1/segments/%2").arg(id).arg(segment.value("id").toInteger())),
                                   {{"userAnswers", QString::number(option)}}, token);
      EXPECT_EQ(r.status, 200) << r.body.toStdString();
      if (r.status != 200) break;
      segment = r.object().value("nextSegment").toObject();
    }
    const HttpResult done = putJson(api(QString("/users/dmes/%1/v2").arg(id)), {{"finish", "1"}}, token);
    EXPECT_EQ(done.status, 200) << done.body.toStdString();
    return done.object();
  }

  // Registers a new student with the SMS code it is sent; gives its token.
  QString registerStudent(const QString& mobile, const QString& password = "secret1") {
    const HttpResult code = requestCode(mobile, "1");
    EXPECT_EQ(code.object().value("code").toInt(-1), 0) << code.body.toStdString();
    const QString sms = QString::fromLatin1(code.headers.value("x-debug-code"));
    const HttpResult reg = postJson(api("/users"), signedBody("r", mobile, md5(password), sms));
    EXPECT_EQ(reg.status, 200) << reg.body.toStdString();
    return reg.object().value("token").toString();
  }

  // A signed sign-in or registration body: the set plus "signature" and the
  // "device" record of `deviceId` (empty: a record without "deviceid").
  static QJsonObject signedBody(const QString& tag, const QString& username, const QString& passwordMd5,
                                const QString& verifycode = {}, const QString& deviceId = "test-device") {
    const QString ts = nowTs();
    QString canonical = "a=" + tag + "appid=bbpnqjoeeyzupassword=" + passwordMd5 + "ts=" + ts + "username=" + username;
    QJsonObject o{{"a", tag}, {"appid", "bbpnqjoeeyzu"}, {"ts", ts}, {"username", username}, {"password", passwordMd5}};
    if (!verifycode.isNull()) {
      canonical += "verifycode=" + verifycode;
      o.insert("verifycode", verifycode);
    }
    o.insert("signature", signatureFor(canonical, ts));
    QJsonObject device{{"osname", "Linux"}, {"screensize", "375*667"}};
    if (!deviceId.isEmpty()) device.insert("deviceid", deviceId);
    o.insert("device", device);
    return o;
  }

  QString login(const QString& username, const QString& password) {
    HttpResult r = postJson(api("/auth"), signedBody("l", username, md5(password)));
    EXPECT_EQ(r.status, 200) << r.body.toStdString();
    return r.object().value("token").toString();
  }

  // Starts a set of `unit` as the study tab does: the unit in the query, no body.
  HttpResult startSet(const QString& unit, const QString& token) {
    return send("POST", api("/users/dmes?unitid=" + unit + "&signature=" + dmesSignature(unit)), {}, token);
  }

  static QString dmesSignature(const QString& unitId) {
    const QString ts = nowTs();
    return signatureFor("a=dmesappid=bbpnqjoeeyzuid=" + unitId + "ts=" + ts, ts);
  }

  std::unique_ptr<standin::StandinServer> server;
  standin::StandinServer::Ports ports;
  QNetworkAccessManager nam;
  QStringList log;
};

// A fixture with its own stand-in and the sample world's demo student
// ("13800000000", "123456") signed in: `token` and `uid` are the sign-in's.
class DemoSignedIn : public ::testing::Test {
 protected:
  Harness h;
  QString token;
  QString uid;

  void SetUp() override {
    const HttpResult me = h.postJson(h.api("/auth"), Harness::signedBody("l", "13800000000", md5("123456")));
    ASSERT_EQ(me.status, 200) << me.body.toStdString();
    token = me.object().value("token").toString();
    uid = QString::number(me.object().value("user").toObject().value("uid").toInt());
  }
};

}  // namespace standin_test
