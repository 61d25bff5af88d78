#pragma once
// What both messaging clients do alike: the application's registration and
// push token, the three listener lists, and running blocks and completions on
// a later turn of the main loop. HttpIMClient and LocalIMClient keep only how
// they reach (or are) the service.
#include "platform/services/IMClient.h"
#include "platform/services/IMListeners.h"

#include <vector>

namespace services {

class IMClientBase : public IMClient {
 public:
  void registerApp(const QString& appKey, const QString& pushCertificateName) override;
  bool isRegistered() const override;
  void handOverPushToken(const QByteArray& deviceToken) override;

  void addMessageListener(std::weak_ptr<const void> owner, IMMessageHandler handler) override;
  void removeMessageListener(const void* owner) override;
  void addRecentSessionListener(std::weak_ptr<const void> owner, IMRecentSessionHandler handler) override;
  void removeRecentSessionListener(const void* owner) override;
  void addSystemNotificationListener(std::weak_ptr<const void> owner, IMNotificationHandler handler) override;

  QString appKey() const { return appKey_; }
  QString pushCertificateName() const { return pushCertificateName_; }
  bool hasPushToken() const { return !pushToken_.isEmpty(); }

 protected:
  // Runs `block` on the next loop turn, unless this client is gone by then.
  void later(std::function<void()> block);
  // Runs `completion` on the next loop turn with `error`; completions do not
  // need this client, so they run even if it was replaced meanwhile.
  static void complete(IMCompletion completion, const QString& error);

  // Tell the live listeners (dropping those whose owner is gone).
  void notifyMessage(const IMMessage& message);
  void notifyRecentSession(IMSessionChange change, const IMRecentSession& session, int totalUnreadCount);
  void notifySystemNotification(const IMSystemNotification& notification);

  // Alive as long as the client: callbacks tied to it stop when it goes.
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
  QString appKey_;

 private:
  QString pushCertificateName_;
  QByteArray pushToken_;
  std::vector<im_detail::Listener<IMMessageHandler>> messageListeners_;
  std::vector<im_detail::Listener<IMNotificationHandler>> notificationListeners_;
  std::vector<im_detail::Listener<IMRecentSessionHandler>> sessionListeners_;
};

}  // namespace services
