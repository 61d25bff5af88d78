/*
 * Turns HTTP statuses and content types into the failure texts the screens see, and routes every
 * request through one process-wide wrapper. HttpManager copies its default headers, accepted types
 * and time-out into a fresh HttpRequest, then hands it to HttpClient::shared(). That wrapper
 * passes each request on to the client installed with setShared(), or to a Qt client made on first
 * use. Before passing it on, it wraps the failure handler so that failingRequest() can name the
 * request while that handler runs. The real client and test fakes both use classifyReply() to
 * decide success, so they judge replies the same way.
 */
#include "platform/net/HttpClient.h"

#include "platform/net/FailingRequest.h"
#include "platform/net/QtHttpClient.h"

#include <QHash>

namespace net {

namespace {

// The standard reason phrases, lower-case, as the phone platform's client
// writes them into its failure text.
const QHash<int, QString>& reasonPhrases() {
  // Built once, on the first call, and shared by every later lookup.
  static const QHash<int, QString> phrases{
      {100, "continue"},
      {101, "switching protocols"},
      {102, "processing"},
      {103, "early hints"},
      {200, "ok"},
      {201, "created"},
      {202, "accepted"},
      {203, "non-authoritative information"},
      {204, "no content"},
      {205, "reset content"},
      {206, "partial content"},
      {207, "multi-status"},
      {208, "already reported"},
      {226, "im used"},
      {300, "multiple choices"},
      {301, "moved permanently"},
      {302, "found"},
      {303, "see other"},
      {304, "not modified"},
      {305, "use proxy"},
      {307, "temporary redirect"},
      {308, "permanent redirect"},
      {400, "bad request"},
      {401, "unauthorized"},
      {402, "payment required"},
      {403, "forbidden"},
      {404, "not found"},
      {405, "method not allowed"},
      {406, "not acceptable"},
      {407, "proxy authentication required"},
      {408, "request timeout"},
      {409, "conflict"},
      {410, "gone"},
      {411, "length required"},
      {412, "precondition failed"},
      {413, "payload too large"},
      {414, "uri too long"},
      {415, "unsupported media type"},
      {416, "range not satisfiable"},
      {417, "expectation failed"},
      {418, "i'm a teapot"},
      {421, "misdirected request"},
      {422, "unprocessable entity"},
      {423, "locked"},
      {424, "failed dependency"},
      {425, "too early"},
      {426, "upgrade required"},
      {428, "precondition required"},
      {429, "too many requests"},
      {431, "request header fields too large"},
      {451, "unavailable for legal reasons"},
      {500, "internal server error"},
      {501, "not implemented"},
      {502, "bad gateway"},
      {503, "service unavailable"},
      {504, "gateway timeout"},
      {505, "http version not supported"},
      {506, "variant also negotiates"},
      {507, "insufficient storage"},
      {508, "loop detected"},
      {510, "not extended"},
      {511, "network authentication required"},
  };
  return phrases;
}

}  // namespace

QString reasonPhrase(int status) {
  // A status missing from the table, such as 299, reads as "unknown status".
  return reasonPhrases().value(status, QStringLiteral("unknown status"));
}

QString statusErrorText(int status) {
  // Example: 403 gives "Request failed: forbidden (403)".
  return QStringLiteral("Request failed: %1 (%2)").arg(reasonPhrase(status)).arg(status);
}

QString bareContentType(const QString& headerValue) {
  // Only the text before the first semicolon counts; a value with no semicolon is kept whole, so "
  // Text/HTML ;charset=x" becomes "text/html".
  const qsizetype semicolon = headerValue.indexOf(u';');
  const QString type = semicolon < 0 ? headerValue : headerValue.left(semicolon);
  return type.trimmed().toLower();
}

std::optional<HttpError> classifyReply(int status, const QString& contentType, const QStringList& accepted) {
  // The status is checked before the content type. A 404 with an HTML body therefore reports the
  // 404, not the type. The error keeps the status and has transport false, because a reply did
  // arrive.
  if (status < 200 || status > 299) return HttpError{statusErrorText(status), status, false};
  // An empty list accepts any type, even a missing Content-Type header.
  if (accepted.isEmpty()) return std::nullopt;
  const QString type = bareContentType(contentType);
  for (const QString& a : accepted) {
    // Each accepted entry is normalised the same way, so a listed "Application/JSON;
    // charset=utf-8" matches a reply of "application/json".
    if (bareContentType(a) == type) return std::nullopt;
  }
  return HttpError{QStringLiteral("Request failed: unacceptable content-type: %1").arg(type), status, false};
}

QString timedOutErrorText() { return QStringLiteral("The request timed out."); }
QString cannotConnectErrorText() { return QStringLiteral("Could not connect to the server."); }
QString connectionLostErrorText() { return QStringLiteral("The network connection was lost."); }

bool ownerIsGone(const std::weak_ptr<const void>& owner) {
  // An empty weak_ptr shares ownership with nothing: it orders equal to a
  // default-constructed one. Anything else that has expired had an owner.
  const std::weak_ptr<const void> none;
  // If neither orders before the other, owner shares ownership with nothing. So a default weak_ptr
  // gives hadOwner false and is never gone. One taken from a shared_ptr that has since died gives
  // hadOwner true and expired true, so it is gone.
  const bool hadOwner = owner.owner_before(none) || none.owner_before(owner);
  return hadOwner && owner.expired();
}

// ---------------------------------------------------------------------------

namespace {
// Holds the client installed by setShared(); empty means the Qt client is used.
std::shared_ptr<HttpClient>& installedClient() {
  static std::shared_ptr<HttpClient> client;
  return client;
}

HttpClient& innerClient() {
  // The choice is made on every send, so a setShared() call affects the next request sent. The Qt
  // client is only constructed if a send happens while nothing is installed.
  if (auto& installed = installedClient()) return *installed;
  static QtHttpClient qtClient;
  return qtClient;
}

// The request whose failure handler runs now (handlers run one at a time, on
// the main loop; a handler that sends and fails again nests).
const HttpRequest*& currentFailure() {
  static const HttpRequest* request = nullptr;
  return request;
}

// Hands every request to the installed client, with a failure handler that
// makes the failed request known while it runs (failingRequest()).
class RecordingClient final : public HttpClient {
 public:
  void send(const HttpRequest& request, SuccessHandler ok, FailureHandler fail,
            std::weak_ptr<const void> owner) override {
    // With no failure handler there is nothing to record, so the request goes on unchanged.
    if (!fail) {
      innerClient().send(request, std::move(ok), std::move(fail), std::move(owner));
      return;
    }
    // Only the method, URL and headers are copied. The JSON body and multipart data stay out of
    // the handler's capture, so they are not held a second time for as long as the request lives.
    HttpRequest sent;  // what a handler may ask about; no body kept twice
    sent.method = request.method;
    sent.url = request.url;
    sent.headers = request.headers;
    FailureHandler recorded = [sent = std::move(sent), fail = std::move(fail)](const HttpError& error,
                                                                               const HttpResponse& response) {
      // The previous value is saved and put back afterwards. A failure inside this handler sets
      // and restores its own request, and the outer request is current again once the inner
      // handler returns.
      const HttpRequest* outer = currentFailure();
      currentFailure() = &sent;
      fail(error, response);
      currentFailure() = outer;
    };
    innerClient().send(request, std::move(ok), std::move(recorded), std::move(owner));
  }
};
}  // namespace

HttpClient& HttpClient::shared() {
  // Callers always get this wrapper, never the installed client itself, so an installed fake still
  // has its failures recorded.
  static RecordingClient recording;
  return recording;
}

const HttpRequest* failingRequest() { return currentFailure(); }

void HttpClient::setShared(std::shared_ptr<HttpClient> client) { installedClient() = std::move(client); }

// ---------------------------------------------------------------------------

HttpManager::HttpManager() = default;

void HttpManager::setHeader(const QString& name, const QString& value) { headers_[name] = value; }

HttpRequest HttpManager::makeRequest(const QString& method, const QString& url) const {
  HttpRequest request;
  request.method = method;
  request.url = url;
  // The request gets a copy of the current defaults; a later setHeader() does not change requests
  // already made.
  request.headers = headers_;
  request.acceptedContentTypes = accepted_;
  request.timeout = timeout_;
  return request;
}

void HttpManager::get(const QString& url, SuccessHandler ok, FailureHandler fail, std::weak_ptr<const void> owner) {
  HttpClient::shared().send(makeRequest("GET", url), std::move(ok), std::move(fail), std::move(owner));
}

void HttpManager::post(const QString& url, const platform::Value& body, SuccessHandler ok, FailureHandler fail,
                       std::weak_ptr<const void> owner) {
  HttpRequest request = makeRequest("POST", url);
  request.jsonBody = body;
  HttpClient::shared().send(request, std::move(ok), std::move(fail), std::move(owner));
}

void HttpManager::put(const QString& url, const platform::Value& body, SuccessHandler ok, FailureHandler fail,
                      std::weak_ptr<const void> owner) {
  HttpRequest request = makeRequest("PUT", url);
  request.jsonBody = body;
  HttpClient::shared().send(request, std::move(ok), std::move(fail), std::move(owner));
}

void HttpManager::del(const QString& url, SuccessHandler ok, FailureHandler fail, std::weak_ptr<const void> owner) {
  HttpClient::shared().send(makeRequest("DELETE", url), std::move(ok), std::move(fail), std::move(owner));
}

void HttpManager::postMultipart(const QString& url, const QList<MultipartPart>& parts, SuccessHandler ok,
                                FailureHandler fail, std::weak_ptr<const void> owner) {
  HttpRequest request = makeRequest("POST", url);
  // Only the multipart list is set, so jsonBody stays absent for this POST.
  request.multipart = parts;
  HttpClient::shared().send(request, std::move(ok), std::move(fail), std::move(owner));
}

}  // namespace net
