/*
 * Records share requests instead of sending them: the send methods check that the request suits
 * the chosen service and build a JSON record, and append stamps it with the service, the
 * registration state and the time, logs it, and writes it as one line to an outbox file under the
 * data directory.
 */
#include "platform/services/LocalShareClient.h"

#include "platform/core/Log.h"
#include "platform/core/Scheduler.h"
#include "platform/core/Settings.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace services {

namespace {

platform::Value pictureSize(const QImage& image) {
  // Only the dimensions of a picture are recorded, never its pixels; a null image becomes a JSON
  // null.
  if (image.isNull()) return platform::Value::null();
  return platform::Value{{"width", image.width()}, {"height", image.height()}};
}

}  // namespace

LocalShareClient::LocalShareClient(ShareService service) : service_(service) {}

QString LocalShareClient::outboxPath() {
  const QString dataDir = platform::Settings::current().dataDir;
  // Without a data directory there is no outbox, and append only logs.
  return dataDir.isEmpty() ? QString() : dataDir + "/share-outbox.jsonl";
}

bool LocalShareClient::registerApp(const QString& appKey) {
  // An empty key is refused and leaves any earlier key in place.
  if (appKey.isEmpty()) return false;
  appKey_ = appKey;
  platform::log(QStringLiteral("share %1: application registered").arg(shareServiceName(service_)));
  return true;
}

void LocalShareClient::setDebugMode(bool on) {
  debug_ = on;
  platform::log(QStringLiteral("share %1: debug logging %2").arg(shareServiceName(service_), on ? "on" : "off"));
}

bool LocalShareClient::append(platform::Value line, const QString& summary) {
  const QString name = shareServiceName(service_);
  line.set("service", name);
  line.set("registered", isRegistered());
  // The wall time is in seconds; it is scaled to milliseconds for an ISO 8601 UTC timestamp.
  const qint64 ms = qint64(platform::Scheduler::main().wallTime() * 1000.0);
  line.set("time", QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toString(Qt::ISODateWithMs));

  platform::log(QStringLiteral("share %1: %2").arg(name, summary));
  if (debug_) platform::log(QStringLiteral("share %1 (debug): %2").arg(name, QString::fromUtf8(line.toJson())));

  const QString path = outboxPath();
  if (path.isEmpty()) return true;  // nowhere to keep it; the log line stands for it
  // The directory is created first, since opening the file for append fails without it.
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) {
    platform::log(QStringLiteral("share %1: cannot write the outbox").arg(name));
    return false;
  }
  // One compact line per share; the JSON writer escapes line breaks in texts.
  file.write(line.toJson(true) + '\n');
  return true;
}

bool LocalShareClient::sendWebPage(const QString& title, const QString& description, const QImage& thumbnail,
                                   const QString& link, ShareScene scene) {
  // QQ takes every scene but Timeline, WeChat every scene but Zone, and Weibo any; a mismatch is
  // logged and nothing is recorded.
  const bool fits = (service_ == ShareService::QQ && scene != ShareScene::Timeline) ||
                    (service_ == ShareService::WeChat && scene != ShareScene::Zone) ||
                    service_ == ShareService::Weibo;
  if (!fits) {
    platform::log(QStringLiteral("share %1: no scene \"%2\"").arg(shareServiceName(service_), shareSceneName(scene)));
    return false;
  }
  platform::Value line{{"kind", "webpage"},
                       {"scene", shareSceneName(scene)},
                       {"title", title},
                       {"description", description},
                       {"link", link},
                       {"thumbnail", pictureSize(thumbnail)}};
  return append(line, QStringLiteral("web page to %1: %2 %3").arg(shareSceneName(scene), title, link));
}

bool LocalShareClient::sendWeiboPost(const WeiboPostRequest& request) {
  if (service_ != ShareService::Weibo) {
    platform::log(QStringLiteral("share %1: posts go to Weibo only").arg(shareServiceName(service_)));
    return false;
  }
  // Only whether an access token is present is recorded, not the token itself.
  platform::Value line{{"kind", "post"},
                       {"text", request.text},
                       {"image", pictureSize(request.image)},
                       {"authorize", platform::Value{{"redirectURI", request.authorize.redirectURI},
                                                     {"scope", request.authorize.scope}}},
                       {"accessToken", !request.accessToken.isEmpty()},
                       {"userInfo", request.userInfo.isAbsent() ? platform::Value::null() : request.userInfo}};
  // The log summary keeps at most the first 80 characters of the text, with whitespace runs
  // collapsed.
  return append(line, QStringLiteral("post: %1").arg(request.text.left(80).simplified()));
}

}  // namespace services
