#pragma once
// One listening HTTP endpoint on the loopback address: turns each request into
// a Request, hands it to a handler and writes the Reply. Requests larger than
// the limit are answered 413 and their connection is closed without reading
// the rest.
#include "Reply.h"
#include "Request.h"

#include <QAbstractHttpServer>
#include <functional>

class QTcpServer;

namespace standin {

class HttpFront : public QAbstractHttpServer {
 public:
  using Handler = std::function<Reply(const Request&)>;
  // Called after each reply: method, path (no query), status.
  using Logger = std::function<void(const QString& method, const QString& path, int status)>;

  static constexpr qint64 kMaxRequestBytes = 4 * 1024 * 1024;

  HttpFront(Handler handler, Logger logger, QObject* parent = nullptr);

  // Listens on 127.0.0.1 at `port` (0 picks a free one); gives the port taken,
  // or 0 with the reason in `error`.
  quint16 start(quint16 port, QString* error);

 protected:
  bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override;
  void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override;

 private:
  void send(const QHttpServerRequest& request, QTcpSocket* socket, const Reply& reply, const QString& path);
  Handler handler_;
  Logger logger_;
};

}  // namespace standin
