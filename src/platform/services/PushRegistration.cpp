/*
 * Hands out one process-wide registration that keeps the requested notification kinds. Each
 * request is answered with a token derived from the device id, and the answer is posted to the
 * main scheduler, so the callback never runs inside the registering call.
 */
#include "platform/services/PushRegistration.h"

#include "platform/core/Log.h"
#include "platform/core/Scheduler.h"
#include "platform/services/DeviceInfo.h"

#include <QCryptographicHash>

namespace services {

PushRegistration& PushRegistration::shared() {
  static PushRegistration registration;
  return registration;
}

QByteArray PushRegistration::tokenForDevice(const QString& deviceId) {
  // SHA-256 of a fixed prefix plus the id's UTF-8 bytes: the token is always 32 bytes, and the
  // same id always gives the same token.
  return QCryptographicHash::hash("kemora-push:" + deviceId.toUtf8(), QCryptographicHash::Sha256);
}

void PushRegistration::registerForRemoteNotifications(int types,
                                                      std::function<void(const QByteArray& deviceToken)> callback) {
  // Unknown bits are dropped: 15 keeps 7, the three known kinds.
  types_ = types & (PushAlert | PushBadge | PushSound);
  const QByteArray token = tokenForDevice(DeviceInfo().deviceId());
  platform::log(QStringLiteral("push: registered for %1%2%3")
                    .arg(types_ & PushAlert ? "alert " : "", types_ & PushBadge ? "badge " : "",
                         types_ & PushSound ? "sound" : ""));
  if (!callback) return;
  platform::Scheduler::main().post([callback = std::move(callback), token] { callback(token); });
}

}  // namespace services
