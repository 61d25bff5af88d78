#include "mall/MallRequest.h"

#include "platform/core/Log.h"
#include "mall/ShareRecord.h"
#include "platform/core/Settings.h"
#include "session/ServerClient.h"
#include "session/ToolUtils.h"
#include "shell/Alert.h"
#include "session/ScreenHelpers.h"
#include "session/UserInfo.h"

using platform::Value;

QString MallRequest::web(const QString& path) { return platform::Settings::current().webHost + "/promos" + path; }

net::HttpRequest MallRequest::handBuiltGet(const QString& url) {
  net::HttpRequest request;
  request.method = QStringLiteral("GET");
  request.url = url;
  request.headers.insert(QStringLiteral("Authorization"),
                         QStringLiteral("Token %1").arg(UserInfo::shareUserInfo().token().textOr(QStringLiteral("(null)"))));
  request.acceptedContentTypes = {QStringLiteral("application/json"), QStringLiteral("text/json"),
                                  QStringLiteral("text/javascript")};
  return request;
}

void MallRequest::send(const net::HttpRequest& request, net::SuccessHandler ok, net::FailureHandler fail,
                       std::weak_ptr<const void> owner) {
  net::HttpClient::shared().send(request, std::move(ok), std::move(fail), std::move(owner));
}

Value MallRequest::parse(const net::HttpResponse& response) { return ScreenHelpers::getDict(response.bodyText()); }

bool MallRequest::isForbidden(const net::HttpError& error) { return error.text.contains(QLatin1String("forbidden")); }

void MallRequest::logFailure(const QString& what, const net::HttpError& error, const net::HttpResponse& response) {
  const Value body = parse(response);
  platform::log(QStringLiteral("%1 Error: %2").arg(what, error.text));
  if (body.isMap())
    platform::log(QStringLiteral("%1 %2").arg(body["detail"].textOr(QString()), body["msg"].textOr(QString())));
}

QString MallRequest::messageOr(const Value& value, const QString& fallback) {
  if (!(value.isText() || value.isNumber())) return fallback;
  const QString text = value.text().trimmed();
  return text.isEmpty() ? fallback : value.text();
}

void MallRequest::fetchRedEnvelopeShare(ui::ViewController& owner, const QString& exid,
                                        const std::shared_ptr<ShareRecord>& record, std::function<void()> answered,
                                        std::function<void()> unshareable) {
  record->clear();
  const QString url = QStringLiteral("%1/redenvelopes/?exid=%2").arg(web(QString()), ToolUtils::encodingUTF8(exid));
  platform::log(url);
  std::weak_ptr<ui::ViewController> weakOwner = owner.weak_from_this();
  ServerClient::manager()->post(
      url, Value(),
      [weakOwner, record, answered, unshareable](const net::HttpResponse& response) {
        auto self = weakOwner.lock();
        if (!self) return;
        if (answered) answered();
        const Value answer = parse(response);
        platform::log(QStringLiteral("分享红包数据为：%1").arg(QString::fromUtf8(answer.toJson())));
        record->fill(answer, {}, self->lifetime());
        if (!record->lacksLink()) return;
        // Without a page to point to there is nothing to share: rather than
        // leave the entries waiting, the panel goes and the student learns why.
        if (unshareable) unshareable();
        Alert::showHintMessageView(*self, noShareLinkMessage());
      },
      [weakOwner, answered](const net::HttpError& error, const net::HttpResponse& response) {
        auto self = weakOwner.lock();
        if (!self) return;
        if (answered) answered();
        logFailure(QStringLiteral("/redenvelopes/"), error, response);
        if (isForbidden(error)) Alert::reLogin(*self);
      },
      owner.lifetime());
}
