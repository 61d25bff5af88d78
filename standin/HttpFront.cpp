/*
 * Serves HTTP on the loopback address on top of Qt's abstract HTTP server. start listens through a
 * BoundedTcpServer and binds it. Each parsed request is copied into a Request and passed to the
 * handler, and send writes the Reply and then calls the logger. Oversized requests are stopped
 * twice: the socket-level counter refuses a connection before the HTTP layer buffers it, and
 * handleRequest refuses a body over the limit that got through.
 */
#include "HttpFront.h"

#include <QHostAddress>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QHttpServerResponse>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

namespace standin {

namespace {

// Counts what each connection sends between two replies and cuts off a client
// that sends more than a request may hold, before the HTTP layer buffers it all.
// Its slot is connected before the HTTP layer's, so it sees the bytes first.
class BoundedTcpServer : public QTcpServer {
 public:
  using QTcpServer::QTcpServer;

 protected:
  void incomingConnection(qintptr descriptor) override {
    auto* socket = new QTcpSocket(this);
    if (!socket->setSocketDescriptor(descriptor)) {
      delete socket;
      return;
    }
    // Both lambdas share this counter of bytes received since the last write; resetting it on
    // bytesWritten gives a kept-alive connection a fresh allowance after each reply.
    auto pending = std::make_shared<qint64>(0);
    QObject::connect(socket, &QTcpSocket::bytesWritten, socket, [pending](qint64) { *pending = 0; });
    QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket, pending]() {
      if (socket->property("kemoraRefused").toBool()) {
        // Keep draining so that the client can finish sending and read the
        // refusal; it closes the connection then ("Connection: close"). A
        // client that never stops is cut off.
        *pending += socket->readAll().size();
        // A refused client may send up to 16 times the limit (64 MiB) while it drains before it is
        // cut off.
        if (*pending > 16 * HttpFront::kMaxRequestBytes) socket->abort();
        return;
      }
      *pending += socket->bytesAvailable();
      // The 64 KiB margin leaves room for headers: with the 4 MiB limit, refusal starts after 4
      // MiB plus 64 KiB.
      if (*pending <= HttpFront::kMaxRequestBytes + 64 * 1024) return;
      socket->setProperty("kemoraRefused", true);
      // The buffered bytes are dropped so that the HTTP layer's slot, which runs next, finds
      // nothing of this request to parse.
      socket->readAll();
      const QByteArray body =
          R"({"code":413,"msg":"请求内容太大","detail":"request larger than the stand-in accepts"})";
      socket->write("HTTP/1.1 413 Payload Too Large\r\nContent-Type: application/json\r\nConnection: close\r\n"
                    "Content-Length: " +
                    QByteArray::number(body.size()) + "\r\n\r\n" + body);
    });
    // The socket is queued for nextPendingConnection, where the bound HTTP layer picks it up.
    addPendingConnection(socket);
  }
};

QString methodName(QHttpServerRequest::Method m) {
  switch (m) {
    case QHttpServerRequest::Method::Get: return "GET";
    case QHttpServerRequest::Method::Put: return "PUT";
    case QHttpServerRequest::Method::Delete: return "DELETE";
    case QHttpServerRequest::Method::Post: return "POST";
    case QHttpServerRequest::Method::Head: return "HEAD";
    case QHttpServerRequest::Method::Options: return "OPTIONS";
    case QHttpServerRequest::Method::Patch: return "PATCH";
    default: return "OTHER";
  }
}

}  // namespace

HttpFront::HttpFront(Handler handler, Logger logger, QObject* parent)
    : QAbstractHttpServer(parent), handler_(std::move(handler)), logger_(std::move(logger)) {}

quint16 HttpFront::start(quint16 port, QString* error) {
  auto* server = new BoundedTcpServer(this);
  if (!server->listen(QHostAddress::LocalHost, port)) {
    if (error) *error = server->errorString();
    delete server;
    return 0;
  }
  // On success the server stays a child of this object; on failure it was deleted above.
  bind(server);
  return server->serverPort();
}

bool HttpFront::handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) {
  Request r;
  r.method = methodName(request.method());
  r.path = request.url().path();
  r.query = request.query();
  // Header names are lower-cased so that lookups such as header("authorization") match whatever
  // case the client sent.
  for (const auto& h : request.headers()) r.headers.insert(h.first.toLower(), h.second);
  r.body = request.body();
  // This catches a body over the limit that stayed under the socket counter's extra 64 KiB margin.
  if (r.body.size() > kMaxRequestBytes) {
    send(request, socket, Reply::error(413, 413, "请求内容太大", "request larger than the stand-in accepts"), r.path);
    // Returning true tells the base class the request was answered, so missingHandler is not
    // called.
    return true;
  }
  send(request, socket, handler_(r), r.path);
  return true;
}

void HttpFront::missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) {
  send(request, socket, Reply::error(404, 404, "没有这个接口", "no handler"), request.url().path());
}

void HttpFront::send(const QHttpServerRequest& request, QTcpSocket* socket, const Reply& reply, const QString& path) {
  QHttpServerResponse response(reply.contentType, reply.body,
                               static_cast<QHttpServerResponse::StatusCode>(reply.status));
  for (const auto& h : reply.headers) response.addHeader(h.first, h.second);
  response.write(makeResponder(request, socket));
  // The path is logged without its query, and only after the response has been written.
  if (logger_) logger_(methodName(request.method()), path, reply.status);
}

}  // namespace standin
