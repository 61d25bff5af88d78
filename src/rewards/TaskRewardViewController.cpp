#include "rewards/TaskRewardViewController.h"

#include "platform/core/Log.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Settings.h"
#include "platform/net/HttpClient.h"
#include "session/ServerClient.h"
#include "shell/Alert.h"

namespace {
QString apiBase() { return platform::Settings::current().apiHost + QStringLiteral("/kemoraapi/v1"); }
}  // namespace

void TaskRewardViewController::reloadTable(ClaimHandler done) { huoquJsonDataWithJobid(QStringLiteral("1"), std::move(done)); }

void TaskRewardViewController::huoquJsonDataWithJobid(const QString& jobid, ClaimHandler done) {
  const QString url = QStringLiteral("%1/users/jobs/%2/rewards").arg(apiBase(), jobid);
  platform::log(QStringLiteral("url : %1").arg(url));
  // A page that is never shown lives as long as its request: the handlers hold it.
  auto self = sharedSelfAs<TaskRewardViewController>();
  ServerClient::manager()->get(
      url,
      [self, done](const net::HttpResponse& response) {
        ClaimResult result;
        result.reply = Alert::getDict(response.bodyText());
        const platform::Value& code = result.reply["code"];
        if ((code.isNumber() && code.doubleValue() == 0) || code.text() == QLatin1String("0")) {
          result.outcome = ClaimOutcome::Claimed;
          platform::NotificationCenter::shared().post(QStringLiteral("RefreashRedNumber"));
          self->getJsonData();
        } else if (result.reply.isMap()) {
          result.outcome = ClaimOutcome::Refused;
          result.message = result.reply["msg"].text();
        }
        if (done) done(result);
      },
      [self, done](const net::HttpError& error, const net::HttpResponse& response) {
        platform::log(QStringLiteral("Error: %1").arg(error.text));
        ClaimResult result;
        result.reply = Alert::getDict(response.bodyText());
        if (error.text.contains(QLatin1String("forbidden"))) {
          Alert::reLogin(*self);
          result.outcome = ClaimOutcome::SignedOut;
        } else if (result.reply.isMap() && !result.reply["msg"].text().isEmpty()) {
          result.outcome = ClaimOutcome::Refused;
          result.message = result.reply["msg"].text();
        }
        if (done) done(result);
      });
}

void TaskRewardViewController::getJsonData() {
  auto self = sharedSelfAs<TaskRewardViewController>();
  ServerClient::manager()->get(
      apiBase() + QStringLiteral("/users/jobs/v2"),
      [self](const net::HttpResponse& response) {
        const platform::Value reply = Alert::getDict(response.bodyText());
        if (reply["jobgroups"].isList()) self->jobgroups_ = reply["jobgroups"];
      },
      [self](const net::HttpError& error, const net::HttpResponse&) {
        platform::log(QStringLiteral("Error: %1").arg(error.text));
        if (error.text.contains(QLatin1String("forbidden"))) Alert::reLogin(*self);
      });
}
