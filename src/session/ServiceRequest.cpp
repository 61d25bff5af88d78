/*
 * Shared request plumbing: addresses built from the current settings, hand-built GETs carrying
 * only the session token, sending through the shared HTTP client, and reading replies. Every reply
 * is parsed by ScreenHelpers::getDict() in parse(), and object() and logFailure() build on it.
 */
#include "session/ServiceRequest.h"

#include "platform/core/Log.h"
#include "platform/core/Settings.h"
#include "session/ScreenHelpers.h"
#include "session/ToolUtils.h"
#include "session/UserInfo.h"

using platform::Value;

QString ServiceRequest::api(const QString& path) {
  // Settings are read at each call, and the path is appended as is: api("/users") gives "<API
  // host>/kemoraapi/v1/users".
  return platform::Settings::current().apiHost + QStringLiteral("/kemoraapi/v1") + path;
}

QString ServiceRequest::web(const QString& path) {
  return platform::Settings::current().webHost + QStringLiteral("/promos") + path;
}

QString ServiceRequest::remindUrl() {
  // For the short version "1.4.2", ver is 50000 + 100 + 40 + 2 = "50142".
  return api(QStringLiteral("/users/remind?ver=%1&ts=%2&g=g1")
                 .arg(ToolUtils::getNeiBuAppVersion(), ToolUtils::getTimeChuo()));
}

void ServiceRequest::keepItip(const Value& reply) {
  const QString itip = reply["itip"].text();
  // A Value() goes through UserInfo::set(), which removes the field from memory and from the
  // store.
  UserInfo::shareUserInfo().setItip(itip.isNull() ? Value() : Value(itip));
}

net::HttpRequest ServiceRequest::handBuiltGet(const QString& url, const QString& signedOutToken) {
  net::HttpRequest request;
  request.method = QStringLiteral("GET");
  request.url = url;
  request.headers.insert(QStringLiteral("Authorization"),
                         QStringLiteral("Token %1").arg(UserInfo::shareUserInfo().token().textOr(signedOutToken)));
  request.acceptedContentTypes = {QStringLiteral("application/json"), QStringLiteral("text/json"),
                                  QStringLiteral("text/javascript")};
  return request;
}

void ServiceRequest::send(const net::HttpRequest& request, net::SuccessHandler ok, net::FailureHandler fail,
                          std::weak_ptr<const void> owner) {
  net::HttpClient::shared().send(request, std::move(ok), std::move(fail), std::move(owner));
}

Value ServiceRequest::parse(const net::HttpResponse& response) { return ScreenHelpers::getDict(response.bodyText()); }

Value ServiceRequest::object(const net::HttpResponse& response) {
  const Value reply = parse(response);
  // Callers can index the result without checking its shape.
  return reply.isMap() ? reply : Value(Value::Map{});
}

bool ServiceRequest::isForbidden(const net::HttpError& error) {
  // A plain case-sensitive substring test on the error text.
  return error.text.contains(QLatin1String("forbidden"));
}

void ServiceRequest::logFailure(const QString& what, const net::HttpError& error, const net::HttpResponse& response) {
  const Value body = parse(response);
  platform::log(QStringLiteral("%1 Error: %2").arg(what, error.text));
  // textOr(QString()) turns an absent field into empty text.
  if (body.isMap())
    platform::log(QStringLiteral("%1 %2").arg(body["detail"].textOr(QString()), body["msg"].textOr(QString())));
}

QString ServiceRequest::messageOr(const Value& value, const QString& fallback) {
  if (!(value.isText() || value.isNumber())) return fallback;
  // Blankness is judged on the trimmed text, but the untrimmed text is returned: " hi " gives " hi
  // ".
  const QString text = value.text().trimmed();
  return text.isEmpty() ? fallback : value.text();
}
