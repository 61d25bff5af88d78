#include "study/ReviewRequest.h"

#include "platform/core/Log.h"
#include "platform/core/Settings.h"
#include "platform/core/Value.h"
#include "platform/ui/NavigationController.h"
#include "session/ToolUtils.h"
#include "session/UserInfo.h"
#include "shell/Alert.h"
#include "study/LookResultViewController.h"

using platform::Value;

QString ReviewRequest::api(const QString& path) {
  return platform::Settings::current().apiHost + QStringLiteral("/kemoraapi/v1") + path;
}

net::HttpRequest ReviewRequest::handBuiltGet(const QString& url) {
  net::HttpRequest request;
  request.method = QStringLiteral("GET");
  request.url = url;
  request.headers.insert(QStringLiteral("Authorization"),
                         QStringLiteral("Token %1").arg(UserInfo::shareUserInfo().token().textOr(QStringLiteral("(null)"))));
  request.acceptedContentTypes = {QStringLiteral("application/json"), QStringLiteral("text/json"),
                                  QStringLiteral("text/javascript")};
  return request;
}

void ReviewRequest::send(const net::HttpRequest& request, net::SuccessHandler ok, net::FailureHandler fail,
                         std::weak_ptr<const void> owner) {
  net::HttpClient::shared().send(request, std::move(ok), std::move(fail), std::move(owner));
}

void ReviewRequest::logFailure(const net::HttpError& error, const net::HttpResponse& response) {
  platform::log(QStringLiteral("获取到的数据为Error：%1").arg(error.text));
  const Value body = Alert::getDict(response.bodyText());
  if (body.isMap())
    platform::log(QStringLiteral("%1 %2").arg(body["detail"].textOr(QString()), body["msg"].textOr(QString())));
}

void ReviewRequest::open(const std::shared_ptr<ui::ViewController>& screen, const QString& dmeid,
                         bool reLoginOnForbidden, std::function<void()> finished) {
  std::weak_ptr<ui::ViewController> weakScreen = screen;
  send(
      handBuiltGet(api(QStringLiteral("/users/dmes/%1/segments").arg(ToolUtils::encodingUTF8(dmeid)))),
      [weakScreen, finished](const net::HttpResponse& response) {
        auto self = weakScreen.lock();
        if (!self) return;
        const Value reply = Alert::getDict(response.bodyText());
        if (finished) finished();
        // The review is built from a list of questions; anything else is the
        // service saying why there is none.
        if (!reply.isList()) {
          const QString msg = reply["msg"].isText() || reply["msg"].isNumber() ? reply["msg"].text() : QString();
          Alert::showHintMessageView(*self, msg.trimmed().isEmpty() ? QStringLiteral("暂时无法查看解析，请稍后再试") : msg);
          return;
        }
        auto review = std::make_shared<LookResultViewController>();
        review->setArray(reply);
        if (auto nav = self->navigationController()) nav->pushViewController(review, true);
      },
      [weakScreen, finished, reLoginOnForbidden](const net::HttpError& error, const net::HttpResponse& response) {
        auto self = weakScreen.lock();
        if (!self) return;
        logFailure(error, response);
        if (finished) finished();
        if (reLoginOnForbidden && error.text.contains(QLatin1String("forbidden"))) Alert::reLogin(*self);
      },
      screen->lifetime());
}
