/*
 * Gives the rewards screens their shared request pieces: a client carrying the session token,
 * failure handling that logs and may ask for a fresh login, and a page wrapper whose policy meta
 * keeps service HTML inert.
 */
#include "rewards/RewardRequest.h"

#include "platform/core/Log.h"
#include "platform/net/HttpClient.h"
#include "session/ServerClient.h"
#include "session/ToolUtils.h"
#include "session/UserInfo.h"
#include "platform/ui/ViewController.h"
#include "shell/Alert.h"

QString RewardRequest::encoded(const QString& value) { return ToolUtils::encodingUTF8(value); }

net::HttpRequest RewardRequest::handBuiltGet(const QString& url) { return ServiceRequest::handBuiltGet(url, QString()); }

std::shared_ptr<net::HttpManager> RewardRequest::manager() {
  auto manager = ServerClient::manager();
  // The token is read on every call, so a client fetched after signing in carries the current
  // session; with no token the header ends at "Token ".
  manager->setHeader(QStringLiteral("Authorization"),
                     QStringLiteral("Token %1").arg(UserInfo::shareUserInfo().token().textOr(QString())));
  return manager;
}

void RewardRequest::logFailure(const net::HttpError& error, const net::HttpResponse& response) {
  platform::log(QStringLiteral("Error: %1").arg(error.text));
  const platform::Value body = parse(response);
  if (!body.isNothing()) platform::log(QStringLiteral("报错数据:%1").arg(QString::fromUtf8(body.toJson())));
}

void RewardRequest::failed(ui::ViewController& screen, const net::HttpError& error,
                           const net::HttpResponse& response) {
  logFailure(error, response);
  // Only a refused session leads to the re-login; every other failure ends with the log.
  if (isForbidden(error)) Alert::reLogin(screen);
}

net::FailureHandler RewardRequest::failureFor(std::weak_ptr<ui::ViewController> screen) {
  // The screen is held weakly: a pending request doesn't keep it alive, and a failure after it's
  // gone is dropped without even logging.
  return [screen = std::move(screen)](const net::HttpError& error, const net::HttpResponse& response) {
    if (auto self = screen.lock()) failed(*self, error, response);
  };
}

QString RewardRequest::scriptPolicyMeta() {
  return QStringLiteral(
      "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; img-src data: http: https:; "
      "style-src 'unsafe-inline'; script-src 'none'; object-src 'none'; frame-src 'none'; base-uri 'none'; "
      "form-action 'none'\">");
}

QString RewardRequest::inertHead() { return QStringLiteral("<head>") + scriptPolicyMeta() + QStringLiteral("</head>"); }

QString RewardRequest::inertPage(const QString& bodyStyle, const QString& content) {
  // The content is appended rather than passed through arg(), so percent markers in the service
  // HTML stay as sent.
  return QStringLiteral("<html>") + inertHead() + QStringLiteral("<body style=\"%1\">").arg(bodyStyle) + content +
         QStringLiteral("</body></html>");
}
