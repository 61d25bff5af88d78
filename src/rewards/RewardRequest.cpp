#include "rewards/RewardRequest.h"

#include "platform/core/Log.h"
#include "platform/core/Settings.h"
#include "session/ToolUtils.h"
#include "session/UserInfo.h"
#include "shell/Alert.h"

QString RewardRequest::api(const QString& path) {
  return platform::Settings::current().apiHost + QStringLiteral("/kemoraapi/v1") + path;
}

QString RewardRequest::web(const QString& path) {
  return platform::Settings::current().webHost + QStringLiteral("/promos") + path;
}

QString RewardRequest::encoded(const QString& value) { return ToolUtils::encodingUTF8(value); }

net::HttpRequest RewardRequest::handBuiltGet(const QString& url) {
  net::HttpRequest request;
  request.method = QStringLiteral("GET");
  request.url = url;
  request.headers.insert(QStringLiteral("Authorization"),
                         QStringLiteral("Token %1").arg(UserInfo::shareUserInfo().token().textOr(QString())));
  request.acceptedContentTypes = {QStringLiteral("application/json"), QStringLiteral("text/json"),
                                  QStringLiteral("text/javascript")};
  return request;
}

void RewardRequest::send(const net::HttpRequest& request, net::SuccessHandler ok, net::FailureHandler fail,
                         std::weak_ptr<const void> owner) {
  net::HttpClient::shared().send(request, std::move(ok), std::move(fail), std::move(owner));
}

platform::Value RewardRequest::parse(const net::HttpResponse& response) { return Alert::getDict(response.bodyText()); }

platform::Value RewardRequest::object(const net::HttpResponse& response) {
  const platform::Value reply = parse(response);
  return reply.isMap() ? reply : platform::Value(platform::Value::Map{});
}

bool RewardRequest::isForbidden(const net::HttpError& error) { return error.text.contains(QLatin1String("forbidden")); }

void RewardRequest::logFailure(const net::HttpError& error, const net::HttpResponse& response) {
  platform::log(QStringLiteral("Error: %1").arg(error.text));
  const platform::Value body = parse(response);
  if (!body.isNothing()) platform::log(QStringLiteral("报错数据:%1").arg(QString::fromUtf8(body.toJson())));
}

QString RewardRequest::scriptPolicyMeta() {
  return QStringLiteral(
      "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; img-src data: http: https:; "
      "style-src 'unsafe-inline'; script-src 'none'; object-src 'none'; frame-src 'none'; base-uri 'none'; "
      "form-action 'none'\">");
}

QString RewardRequest::inertHead() { return QStringLiteral("<head>") + scriptPolicyMeta() + QStringLiteral("</head>"); }

QString RewardRequest::inertPage(const QString& bodyStyle, const QString& content) {
  return QStringLiteral("<html>") + inertHead() + QStringLiteral("<body style=\"%1\">").arg(bodyStyle) + content +
         QStringLiteral("</body></html>");
}
