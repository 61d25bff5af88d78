#pragma once
// Registration for remote notifications. There is no push service here; the
// registration answers, asynchronously on the main loop, with a device token
// that is stable for this device (derived from its device id), so the
// instant-messaging client always gets the same token.
#include <QByteArray>
#include <QString>
#include <functional>

namespace services {

enum PushType { PushAlert = 1, PushBadge = 2, PushSound = 4 };

class PushRegistration {
 public:
  static PushRegistration& shared();

  // `types` is a combination of PushType values. The callback gets the
  // 32-byte device token on a later turn of the loop.
  void registerForRemoteNotifications(int types, std::function<void(const QByteArray& deviceToken)> callback);
  int registeredTypes() const { return types_; }

  static QByteArray tokenForDevice(const QString& deviceId);

 private:
  PushRegistration() = default;
  int types_ = 0;
};

}  // namespace services
