/*
 * Implements the failure log and the segments fetch on top of ServiceRequest's handBuiltGet, api,
 * send and parse. Both of open's callbacks hold the screen only weakly and return at once if it is
 * gone. The screen's lifetime is also handed to send. The success path tells a list reply from any
 * other kind.
 */
#include "study/ReviewRequest.h"

#include "platform/core/Log.h"
#include "platform/core/Value.h"
#include "platform/ui/NavigationController.h"
#include "session/ToolUtils.h"
#include "shell/Alert.h"
#include "study/LookResultViewController.h"

using platform::Value;

void ReviewRequest::logFailure(const net::HttpError& error, const net::HttpResponse& response) {
  platform::log(QStringLiteral("获取到的数据为Error：%1").arg(error.text));
  const Value body = parse(response);
  // Only a map body adds a second log line. A missing "detail" or "msg" is logged blank through
  // textOr, and any other body leaves just the error text.
  if (body.isMap())
    platform::log(QStringLiteral("%1 %2").arg(body["detail"].textOr(QString()), body["msg"].textOr(QString())));
}

void ReviewRequest::open(const std::shared_ptr<ui::ViewController>& screen, const QString& dmeid,
                         bool reLoginOnForbidden, std::function<void()> finished) {
  // The callbacks capture this weak pointer, not `screen`, so a pending request does not keep the
  // screen alive.
  std::weak_ptr<ui::ViewController> weakScreen = screen;
  send(
      handBuiltGet(api(QStringLiteral("/users/dmes/%1/segments").arg(ToolUtils::encodingUTF8(dmeid)))),
      [weakScreen, finished](const net::HttpResponse& response) {
        auto self = weakScreen.lock();
        if (!self) return;
        const Value reply = parse(response);
        // `finished` runs after the lock succeeds and before the hint or the push, so it still
        // runs when the reply is not a list.
        if (finished) finished();
        // The review is built from a list of questions; anything else is the
        // service saying why there is none.
        if (!reply.isList()) {
          Alert::showHintMessageView(*self, messageOr(reply["msg"], QStringLiteral("暂时无法查看解析，请稍后再试")));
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
        // A refused request triggers the re-login only when the caller asked for it; otherwise it
        // is just logged.
        if (reLoginOnForbidden && isForbidden(error)) Alert::reLogin(*self);
      },
      screen->lifetime());
}
