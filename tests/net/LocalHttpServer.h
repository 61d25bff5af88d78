/*
 * Runs a QHttpServer that has only a missing-route handler, so every request, whatever its path,
 * goes through handle. handle first appends a Seen record and only then decides the answer: a held
 * path parks its responder, and any other path gets the Answer registered for that exact path, or
 * a 404 HTML page when none was registered. Port 0 is passed to listen so the system picks a free
 * port; a failed listen leaves port_ at 0, which is what listening() reports. answer and hold are
 * read when a request arrives, so they must be set before the client sends.
 */
#pragma once
// A real HTTP server on 127.0.0.1 (a free port), in the test's own process,
// for tests of the Qt client. Every request is recorded; answers are canned
// per path, and a path can be held so that its request never gets an answer.
#include <QHostAddress>
#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QMap>
#include <QString>
#include <memory>
#include <vector>

class LocalHttpServer {
 public:
  struct Seen {
    QString method;
    QString path;
    QString query;
    QMap<QString, QString> headers;  // names lower-case
    QByteArray body;
  };
  struct Answer {
    int status = 200;
    QByteArray contentType = "application/json";
    QByteArray body = "{}";
    QList<QPair<QByteArray, QByteArray>> headers;
  };

  LocalHttpServer() {
    server_.setMissingHandler([this](const QHttpServerRequest& request, QHttpServerResponder&& responder) {
      handle(request, std::move(responder));
    });
    port_ = server_.listen(QHostAddress::LocalHost, 0);
  }

  bool listening() const { return port_ != 0; }
  QString url(const QString& pathAndQuery) const {
    return QStringLiteral("http://127.0.0.1:%1%2").arg(port_).arg(pathAndQuery);
  }
  void answer(const QString& path, const Answer& answer) { answers_[path] = answer; }
  void hold(const QString& path) { held_.append(path); }
  const std::vector<Seen>& seen() const { return seen_; }

 private:
  // Only these five verbs get a name; any other method is recorded as "OTHER".
  static QString methodName(QHttpServerRequest::Method method) {
    switch (method) {
      case QHttpServerRequest::Method::Get: return "GET";
      case QHttpServerRequest::Method::Post: return "POST";
      case QHttpServerRequest::Method::Put: return "PUT";
      case QHttpServerRequest::Method::Delete: return "DELETE";
      case QHttpServerRequest::Method::Head: return "HEAD";
      default: return "OTHER";
    }
  }

  void handle(const QHttpServerRequest& request, QHttpServerResponder&& responder) {
    Seen seen;
    seen.method = methodName(request.method());
    seen.path = request.url().path();
    seen.query = request.url().query();
    for (const auto& header : request.headers()) {
      // Names are lower-cased so tests can look up "authorization" whatever case the client sent;
      // for a repeated name, QMap insert keeps the last value.
      seen.headers.insert(QString::fromUtf8(header.first).toLower(), QString::fromUtf8(header.second));
    }
    seen.body = request.body();
    seen_.push_back(seen);

    if (held_.contains(seen.path)) {
      // Keeping the responder keeps the connection open with no answer.
      heldResponders_.push_back(std::make_unique<QHttpServerResponder>(std::move(responder)));
      return;
    }
    // Answers are keyed by path alone, so a request for "/a?x=1" gets whatever was registered for
    // "/a".
    const Answer a = answers_.value(seen.path, Answer{404, "text/html", "<html>missing</html>", {}});
    responder.writeStatusLine(static_cast<QHttpServerResponder::StatusCode>(a.status));
    responder.writeHeader("Content-Type", a.contentType);
    // An explicit Content-Length lets the client know where the body ends on the open connection.
    responder.writeHeader("Content-Length", QByteArray::number(a.body.size()));
    for (const auto& h : a.headers) responder.writeHeader(h.first, h.second);
    responder.writeBody(a.body);
  }

  QHttpServer server_;
  quint16 port_ = 0;
  QMap<QString, Answer> answers_;
  QStringList held_;
  std::vector<Seen> seen_;
  // Parked responders are destroyed only with the server, so a held request stays unanswered for
  // the whole test.
  std::vector<std::unique_ptr<QHttpServerResponder>> heldResponders_;
};
