/*
 * Sends HttpRequest values through one process-wide QNetworkAccessManager and turns each
 * QNetworkReply into an HttpResponse for the success or failure handler. send() picks the Qt call
 * from the method and body: a multipart POST, GET, DELETE, HEAD, or a JSON body for POST and PUT.
 * It arms an optional time-out timer, and on the reply's finished signal it builds the response.
 * It then checks, in order, for a time-out or transport error, for a failure from classifyReply(),
 * and finally for success. The timer and the finished handler share a flag, so a time-out is
 * reported as such rather than as an abort.
 */
#include "platform/net/QtHttpClient.h"

#include "platform/net/CookieStore.h"

#include <QCoreApplication>
#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include <cmath>

namespace net {

QNetworkAccessManager& QtHttpClient::networkManager() {
  // QPointer turns null if the manager is destroyed with the application, so a later call builds a
  // new one instead of using a freed object.
  static QPointer<QNetworkAccessManager> manager;
  Q_ASSERT(QThread::currentThread() == QCoreApplication::instance()->thread());
  if (!manager) {
    // A child of the application, so it goes before Qt's own teardown.
    manager = new QNetworkAccessManager(QCoreApplication::instance());
    // Follow redirects, but never from https to http.
    manager->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
    // Cookies set by any reply land in the shared store's jar and go out with later requests.
    manager->setCookieJar(CookieStore::shared().jar());
  }
  return *manager;
}

namespace {

bool hasHeader(const QMap<QString, QString>& headers, const QString& name) {
  for (auto it = headers.begin(); it != headers.end(); ++it) {
    // Header names are compared case-insensitively, so a caller's "content-type" counts as set.
    if (it.key().compare(name, Qt::CaseInsensitive) == 0) return true;
  }
  return false;
}

QHttpMultiPart* makeMultipart(const QList<MultipartPart>& parts) {
  // The caller owns the result; send() makes the reply its parent.
  auto* multipart = new QHttpMultiPart(QHttpMultiPart::FormDataType);
  for (const MultipartPart& p : parts) {
    QHttpPart part;
    QString disposition = QStringLiteral("form-data; name=\"%1\"").arg(p.name);
    // The filename parameter is added only for file parts, giving for example: form-data;
    // name="photo"; filename="a.jpg".
    if (!p.fileName.isEmpty()) disposition += QStringLiteral("; filename=\"%1\"").arg(p.fileName);
    part.setRawHeader("Content-Disposition", disposition.toUtf8());
    if (!p.contentType.isEmpty()) part.setRawHeader("Content-Type", p.contentType.toUtf8());
    part.setBody(p.data);
    multipart->append(part);
  }
  return multipart;
}

// Errors in Qt's "network layer" and "proxy" ranges mean no usable HTTP reply.
bool isTransportError(QNetworkReply::NetworkError error) {
  return error != QNetworkReply::NoError && int(error) < 200;
}

QString transportText(QNetworkReply::NetworkError error, bool timedOut) {
  // Our own time-out and Qt's both read as a time-out; refused or unresolvable hosts read as
  // cannot-connect; any other transport failure reads as a lost connection.
  if (timedOut || error == QNetworkReply::TimeoutError) return timedOutErrorText();
  switch (error) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::UnknownNetworkError:
      return cannotConnectErrorText();
    default:
      return connectionLostErrorText();
  }
}

}  // namespace

void QtHttpClient::send(const HttpRequest& request, SuccessHandler ok, FailureHandler fail,
                        std::weak_ptr<const void> owner) {
  QNetworkAccessManager& manager = networkManager();
  QNetworkRequest qRequest{QUrl(request.url)};
  // Multipart is used only for POST with parts; any other method ignores the parts.
  const bool multipart = request.method.compare("POST", Qt::CaseInsensitive) == 0 && !request.multipart.isEmpty();
  for (auto it = request.headers.begin(); it != request.headers.end(); ++it) {
    // A multipart body brings its own Content-Type with the boundary; the
    // client's default "application/json" must not replace it.
    if (multipart && it.key().compare("Content-Type", Qt::CaseInsensitive) == 0) continue;
    qRequest.setRawHeader(it.key().toUtf8(), it.value().toUtf8());
  }

  // Upper-casing lets "get" or "Delete" reach the matching Qt call.
  const QByteArray method = request.method.toUpper().toUtf8();
  QNetworkReply* reply = nullptr;
  if (multipart) {
    QHttpMultiPart* body = makeMultipart(request.multipart);
    reply = manager.post(qRequest, body);
    // Parenting the multipart to the reply frees it together with the reply.
    body->setParent(reply);
  } else if (method == "GET") {
    reply = manager.get(qRequest);
  } else if (method == "DELETE") {
    reply = manager.deleteResource(qRequest);
  } else if (method == "HEAD") {
    reply = manager.head(qRequest);
  } else {
    QByteArray body;
    // Only POST and PUT carry the JSON body; the default Content-Type is added only when the
    // caller set none.
    if ((method == "POST" || method == "PUT") && !request.jsonBody.isAbsent()) {
      body = request.jsonBody.toJson();
      if (!hasHeader(request.headers, "Content-Type")) qRequest.setRawHeader("Content-Type", "application/json");
    }
    if (method == "POST") {
      reply = manager.post(qRequest, body);
    } else if (method == "PUT") {
      reply = manager.put(qRequest, body);
    } else {
      reply = manager.sendCustomRequest(qRequest, method, body);
    }
  }

  // Our own timer rather than the transfer time-out, so that the failure can
  // say plainly that the request timed out.
  auto timedOut = std::make_shared<bool>(false);
  // A time-out that is zero, negative, infinite or NaN arms no timer.
  if (request.timeout > 0 && std::isfinite(request.timeout)) {
    // Parented to the reply, so the timer goes with it and cannot fire on a deleted reply.
    auto* timer = new QTimer(reply);
    timer->setSingleShot(true);
    QObject::connect(timer, &QTimer::timeout, reply, [reply, timedOut] {
      // A reply that finished just before the timer fired is left alone and not reported as timed
      // out.
      if (reply->isFinished()) return;
      *timedOut = true;
      reply->abort();
    });
    // Converts seconds to milliseconds, clamped to 2e9 to fit an int: a 30-second time-out starts
    // a 30000 ms timer.
    timer->start(int(std::min(request.timeout * 1000.0, 2.0e9)));
  }

  const QStringList accepted = request.acceptedContentTypes;
  QObject::connect(reply, &QNetworkReply::finished, reply,
                   [reply, timedOut, accepted, ok = std::move(ok), fail = std::move(fail),
                    owner = std::move(owner)] {
                     // deleteLater() comes first, so the reply is freed on every return path
                     // below.
                     reply->deleteLater();
                     HttpResponse response;
                     const QVariant statusAttribute = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
                     // Status 0 stands for no HTTP status at all, as with a failed connection.
                     response.status = statusAttribute.isValid() ? statusAttribute.toInt() : 0;
                     response.contentType = bareContentType(QString::fromUtf8(reply->rawHeader("Content-Type")));
                     for (const auto& pair : reply->rawHeaderPairs()) {
                       // Header names are lower-cased so callers look them up in one spelling.
                       response.headers.insert(QString::fromUtf8(pair.first).toLower(), QString::fromUtf8(pair.second));
                     }
                     // A failed or aborted reply may be closed; its body then stays empty.
                     if (reply->isOpen()) response.body = reply->readAll();

                     if (ownerIsGone(owner)) return;  // its screen is gone: nothing to tell
                     const QNetworkReply::NetworkError error = reply->error();
                     // A missing status counts as a transport failure even without a Qt error,
                     // since there is no HTTP answer to classify.
                     if (*timedOut || isTransportError(error) || response.status == 0) {
                       if (fail) fail(HttpError{transportText(error, *timedOut), response.status, true}, response);
                       return;
                     }
                     // Only replies that passed the transport checks reach classifyReply(), which
                     // judges the status and content type against the accepted types.
                     if (auto failure = classifyReply(response.status, response.contentType, accepted)) {
                       if (fail) fail(*failure, response);
                       return;
                     }
                     if (ok) ok(response);
                   });
}

}  // namespace net
