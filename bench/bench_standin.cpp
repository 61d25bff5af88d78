// The stand-in's cost per request as students accumulate: a finished session
// (which places the student on the rank board) with 60 and with 5,000
// registered students, driven through the API object without sockets.
#include "StandinServer.h"
#include "StandinApi.h"
#include "RequestSignature.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonArray>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

// Passed below as the server's signing key, so the digests this file computes are the ones the
// server checks.
const QByteArray kKey = "bench-key-0123456789abcdef012345";

// Adds appid and the current time in milliseconds to the fields before digesting them, and gives
// "appid_digest_ts". The set is taken by value, so the caller's copy stays unchanged.
QString sign(standin::SignedSet set) {
  const QString ts = QString::number(QDateTime::currentMSecsSinceEpoch());
  set.insert("appid", standin::kAppId);
  set.insert("ts", ts);
  return QString(standin::kAppId) + "_" + standin::digest(set, kKey) + "_" + ts;
}

// The path and query are parsed against a placeholder host only to split them apart. A body is set
// only when it is non-empty, and the authorization header only when a token is given.
standin::Request request(const QString& method, const QString& pathAndQuery, const QJsonObject& body = {},
                         const QString& token = {}) {
  standin::Request r;
  r.method = method;
  const QUrl url("http://x" + pathAndQuery);
  r.path = url.path();
  r.query = QUrlQuery(url);
  if (!body.isEmpty()) r.body = QJsonDocument(body).toJson(QJsonDocument::Compact);
  if (!token.isEmpty()) r.headers.insert("authorization", ("Token " + token).toUtf8());
  return r;
}

// Any status other than 200 ends the process with method, path, status and body, so no failed
// request is ever timed.
QJsonObject call(standin::StandinApi& api, const standin::Request& r) {
  const standin::Reply reply = api.handle(r);
  if (reply.status != 200) qFatal("%s %s -> %d %s", qPrintable(r.method), qPrintable(r.path), reply.status, reply.body.constData());
  return QJsonDocument::fromJson(reply.body).object();
}

// Asks for a code, reads it straight from the API's pending codes instead of an SMS, then
// registers and gives the new student's token.
QString registerStudent(standin::StandinApi& api, const QString& mobile) {
  const QString sig = sign({{"mobile", mobile}, {"c", "1"}, {"b", "v"}});
  call(api, request("GET", "/kemoraapi/v1/auth/verifymobile?mobile=" + mobile + "&c=1&signature=" + sig));
  const QString code = api.pendingSmsCode(mobile, "1");
  const QString pw = QString::fromLatin1(QCryptographicHash::hash("pw", QCryptographicHash::Md5).toHex());
  const QString ts = QString::number(QDateTime::currentMSecsSinceEpoch());
  standin::SignedSet set{{"a", "r"}, {"appid", standin::kAppId}, {"ts", ts}, {"username", mobile}, {"password", pw}, {"verifycode", code}};
  QJsonObject body;
  // The body carries every signed field, so the server can rebuild the digest from the body alone.
  for (auto it = set.begin(); it != set.end(); ++it) body.insert(it.key(), it.value());
  body.insert("signature", QString(standin::kAppId) + "_" + standin::digest(set, kKey) + "_" + ts);
  return call(api, request("POST", "/kemoraapi/v1/users", body)).value("token").toString();
}

// Gives the id of the first answer whose correctAnswer is 1, or 0 when none is.
qint64 rightOption(const QJsonObject& exercise) {
  for (const QJsonValue& a : exercise.value("answers").toArray()) {
    if (a.toObject().value("correctAnswer").toInt() == 1) return a.toObject().value("id").toInteger();
  }
  return 0;
}

// Starts a session of unit 101 and answers its three questions; gives its id.
qint64 answeredSession(standin::StandinApi& api, const QString& token) {
  const QString sig = sign({{"id", "101"}, {"a", "dmes"}});
  QJsonObject start = call(api, request("POST", "/kemoraapi/v1/users/dmes?unitid=101&signature=" + sig, {}, token));
  const qint64 id = start.value("id").toInteger();
  QJsonObject seg = start.value("segments").toArray().at(0).toObject();
  // Each answer's reply carries the next segment; an empty one ends the session.
  while (!seg.isEmpty()) {
    QJsonObject reply = call(api, request("PUT", QString("/kemoraapi/v1/users/dmes/%1/segments/%2").arg(id).arg(seg.value("id").toInteger()),
                                          {{"userAnswers", QString::number(rightOption(seg.value("exercise").toObject()))}}, token));
    seg = reply.value("nextSegment").toObject();
  }
  return id;
}

void BM_FinishWithStudents(benchmark::State& state) {
  standin::StandinServer::Options options;
  options.signingKey = kKey;
  standin::StandinServer server(options);
  if (!server.start(0, 0)) qFatal("%s", qPrintable(server.errorString()));
  server.setLog({});
  standin::StandinApi& api = *server.api();
  QString token;
  // Mobiles are "139" and i padded to eight digits, e.g. i = 7 gives 13900000007. Only the last
  // student's token is kept, and it runs every session.
  for (int i = 0; i < state.range(0); ++i) token = registerStudent(api, QString("139%1").arg(i, 8, 10, QChar('0')));
  for (auto _ : state) {
    // Starting and answering a session is left out of the timing, so only the finishing request is
    // measured.
    state.PauseTiming();
    const qint64 id = answeredSession(api, token);
    state.ResumeTiming();
    call(api, request("PUT", QString("/kemoraapi/v1/users/dmes/%1/v2").arg(id), {{"finish", "1"}}, token));
  }
}
BENCHMARK(BM_FinishWithStudents)->Arg(60)->Arg(5000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
