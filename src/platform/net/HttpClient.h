#pragma once
// The HTTP client the screens use. Each request carries its own headers,
// accepted content types and time-out. Success hands over the raw body; failure
// hands over the error text and whatever reply there was (its body included).
// Callbacks run on the main loop and never after their owner is gone.
#include "platform/core/Value.h"
#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

namespace net {

struct MultipartPart {
  QString name;          // form field name
  QString fileName;      // empty for a plain field
  QString contentType;   // e.g. "image/jpeg"
  QByteArray data;
};

struct HttpRequest {
  QString method = "GET";  // GET, POST, PUT, DELETE
  QString url;             // absolute, query included
  QMap<QString, QString> headers;
  platform::Value jsonBody;        // written as JSON when not absent (POST/PUT)
  QList<MultipartPart> multipart;  // a multipart/form-data POST when not empty
  QStringList acceptedContentTypes{"application/json"};  // empty: accept any
  double timeout = 60.0;           // seconds
};

struct HttpResponse {
  int status = 0;           // 0 when no reply arrived
  QString contentType;      // without parameters ("application/json")
  QMap<QString, QString> headers;  // reply headers, names lower-case
  QByteArray body;
  QString bodyText() const { return QString::fromUtf8(body); }
};

struct HttpError {
  // "Request failed: forbidden (403)", "Request failed: unacceptable
  // content-type: text/html", or a transport failure's own text (which never
  // contains "forbidden").
  QString text;
  int status = 0;
  bool transport = false;  // no HTTP reply at all (refused, timed out, ...)
};

using SuccessHandler = std::function<void(const HttpResponse&)>;
using FailureHandler = std::function<void(const HttpError&, const HttpResponse&)>;

class HttpClient {
 public:
  virtual ~HttpClient() = default;
  // Sends the request; exactly one of the handlers runs later on the main loop,
  // unless `owner` is gone by then, in which case neither runs.
  virtual void send(const HttpRequest& request, SuccessHandler ok, FailureHandler fail,
                    std::weak_ptr<const void> owner = {}) = 0;

  // The process's client (the Qt one unless a test installed a fake).
  static HttpClient& shared();
  static void setShared(std::shared_ptr<HttpClient> client);  // nullptr restores the Qt client
};

// The error text of a status outside 200-299: "Request failed: <reason> (<status>)"
// with the lower-case standard reason phrase.
QString statusErrorText(int status);
QString reasonPhrase(int status);  // lower-case, "forbidden" for 403; "unknown status" otherwise

// The bare content type of a Content-Type header value: parameters such as
// "; charset=utf-8" dropped, trimmed, lower-case ("Application/JSON; charset=utf-8"
// -> "application/json").
QString bareContentType(const QString& headerValue);

// Decides whether a reply that did arrive counts as a success, the same way for
// the real client and the test fake. The status is checked first (outside
// 200-299 -> statusErrorText), then the content type against `accepted`
// (compared case-insensitively, parameters ignored; an empty list accepts any).
// Gives no value on success.
std::optional<HttpError> classifyReply(int status, const QString& contentType, const QStringList& accepted);

// The texts of a failure with no HTTP reply at all. None contains "forbidden",
// so a dead network never triggers the re-login.
QString timedOutErrorText();          // "The request timed out."
QString cannotConnectErrorText();     // "Could not connect to the server."
QString connectionLostErrorText();    // "The network connection was lost."

// True when `owner` once pointed at an object that is now gone. A
// default-constructed weak_ptr means "no owner" and is never gone.
bool ownerIsGone(const std::weak_ptr<const void>& owner);

// A configured client for one request, as the request factory hands them out:
// default headers, accepted types and time-out, then one of the verbs.
class HttpManager {
 public:
  HttpManager();
  void setHeader(const QString& name, const QString& value);
  QMap<QString, QString> headers() const { return headers_; }
  void setTimeout(double seconds) { timeout_ = seconds; }
  double timeout() const { return timeout_; }
  void setAcceptedContentTypes(const QStringList& types) { accepted_ = types; }
  QStringList acceptedContentTypes() const { return accepted_; }

  void get(const QString& url, SuccessHandler ok, FailureHandler fail, std::weak_ptr<const void> owner = {});
  void post(const QString& url, const platform::Value& body, SuccessHandler ok, FailureHandler fail,
            std::weak_ptr<const void> owner = {});
  void put(const QString& url, const platform::Value& body, SuccessHandler ok, FailureHandler fail,
           std::weak_ptr<const void> owner = {});
  void del(const QString& url, SuccessHandler ok, FailureHandler fail, std::weak_ptr<const void> owner = {});
  void postMultipart(const QString& url, const QList<MultipartPart>& parts, SuccessHandler ok,
                     FailureHandler fail, std::weak_ptr<const void> owner = {});
  HttpRequest makeRequest(const QString& method, const QString& url) const;

 private:
  QMap<QString, QString> headers_;
  QStringList accepted_{"application/json"};
  double timeout_ = 60.0;
};

}  // namespace net
