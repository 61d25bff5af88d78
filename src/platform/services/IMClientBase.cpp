/*
 * Implements the half both messaging clients share: registration stores the key and certificate
 * name, and listener calls forward to im_detail over three separate lists. Blocks posted through
 * later() hold only a weak copy of alive_, so they are skipped once the client is destroyed, while
 * completions are posted without that check.
 */
#include "platform/services/IMClientBase.h"

#include "platform/core/Log.h"
#include "platform/core/Scheduler.h"

namespace services {

void IMClientBase::registerApp(const QString& appKey, const QString& pushCertificateName) {
  appKey_ = appKey;
  pushCertificateName_ = pushCertificateName;
  platform::log(QStringLiteral("IM: application registered (push certificate \"%1\")").arg(pushCertificateName));
}

// Registration counts only when the key is non-empty, so registering an empty key leaves the
// client unregistered.
bool IMClientBase::isRegistered() const { return !appKey_.isEmpty(); }

void IMClientBase::handOverPushToken(const QByteArray& deviceToken) {
  // There is no push service to hand it to; it is kept for the session.
  pushToken_ = deviceToken;
  platform::log(QStringLiteral("IM: push token handed over (%1 bytes)").arg(deviceToken.size()));
}

void IMClientBase::addMessageListener(std::weak_ptr<const void> owner, IMMessageHandler handler) {
  im_detail::add(messageListeners_, std::move(owner), std::move(handler), false);
}

void IMClientBase::removeMessageListener(const void* owner) { im_detail::removeOwner(messageListeners_, owner); }

void IMClientBase::addRecentSessionListener(std::weak_ptr<const void> owner, IMRecentSessionHandler handler) {
  // Only this list passes true to add; the interface says a session owner registered again keeps
  // just its latest handler.
  im_detail::add(sessionListeners_, std::move(owner), std::move(handler), true);
}

void IMClientBase::removeRecentSessionListener(const void* owner) { im_detail::removeOwner(sessionListeners_, owner); }

void IMClientBase::addSystemNotificationListener(std::weak_ptr<const void> owner, IMNotificationHandler handler) {
  im_detail::add(notificationListeners_, std::move(owner), std::move(handler), false);
}

void IMClientBase::later(std::function<void()> block) {
  // The weak_ptr does not keep alive_ alive, so after the client is destroyed the posted block
  // finds it expired and does nothing.
  platform::Scheduler::main().post([alive = std::weak_ptr<int>(alive_), block = std::move(block)] {
    if (!alive.expired()) block();
  });
}

void IMClientBase::complete(IMCompletion completion, const QString& error) {
  // A null completion posts nothing at all.
  if (!completion) return;
  platform::Scheduler::main().post([completion = std::move(completion), error] { completion(error); });
}

void IMClientBase::notifyMessage(const IMMessage& message) {
  im_detail::notifyAll(messageListeners_, [&](const IMMessageHandler& h) { h(message); });
}

void IMClientBase::notifyRecentSession(IMSessionChange change, const IMRecentSession& session, int totalUnreadCount) {
  im_detail::notifyAll(sessionListeners_,
                       [&](const IMRecentSessionHandler& h) { h(change, session, totalUnreadCount); });
}

void IMClientBase::notifySystemNotification(const IMSystemNotification& notification) {
  im_detail::notifyAll(notificationListeners_, [&](const IMNotificationHandler& h) { h(notification); });
}

}  // namespace services
