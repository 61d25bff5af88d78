#pragma once
// The instant-messaging client: accounts, one-to-one text chat, recent
// conversations and unread counts, user records, friends and blacklist, friend
// requests and system notifications. An interface, so that a client of a real
// service can replace the local one; the process uses IMClient::shared().
//
// Every operation with a completion answers later on the main loop
// (platform::Scheduler), never inside the call; an empty error text means
// success. Listeners are tied to an owner and stop when the owner is gone.
// The application key must be registered before anything else; until then,
// and while logged out, operations fail with a Chinese error text.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace services {

struct IMMessage {
  QString messageId;
  QString from;       // sender account
  QString to;         // receiver account
  QString text;
  double timestamp = 0;  // seconds since 1970 (the scheduler's wall time)
  bool outgoing = false;  // sent by the account logged in
  bool read = false;
};

struct IMRecentSession {
  QString peer;            // the other account
  IMMessage lastMessage;
  int unreadCount = 0;
};

struct IMUser {
  QString account;
  QString nickname;
  QString avatarUrl;
  bool isValid() const { return !account.isEmpty(); }
};

enum class IMNotificationType {
  FriendRequest,   // someone asks to be a friend (handle with acceptFriend / rejectFriend)
  FriendAccepted,  // our request was accepted
  FriendRejected,  // our request was rejected
  FriendAdded,     // someone added us directly
  Custom
};

enum class IMRequestStatus { Pending, Accepted, Rejected };

struct IMSystemNotification {
  QString notificationId;
  IMNotificationType type = IMNotificationType::Custom;
  QString source;     // the account it comes from
  QString target;     // the account it is for
  QString postscript; // the request's message, or the custom content
  double timestamp = 0;
  bool read = false;
  IMRequestStatus status = IMRequestStatus::Pending;  // friend requests only
};

using IMCompletion = std::function<void(const QString& error)>;
using IMSendCompletion = std::function<void(const QString& error, const IMMessage& message)>;
using IMMessageHandler = std::function<void(const IMMessage& message)>;
using IMNotificationHandler = std::function<void(const IMSystemNotification& notification)>;

class IMClient {
 public:
  virtual ~IMClient() = default;

  // The process's client (the local one unless a test installed its own).
  static IMClient& shared();
  static void setShared(std::shared_ptr<IMClient> client);  // nullptr restores a fresh local client

  // Application.
  virtual void registerApp(const QString& appKey, const QString& pushCertificateName) = 0;
  virtual bool isRegistered() const = 0;
  virtual void handOverPushToken(const QByteArray& deviceToken) = 0;

  // Accounts. The token is never logged.
  virtual void login(const QString& account, const QString& token, IMCompletion completion) = 0;
  // Logs in again with a stored token, without a completion.
  virtual void autoLogin(const QString& account, const QString& token) = 0;
  virtual QString currentAccount() const = 0;  // empty when logged out
  virtual bool isLoggedIn() const = 0;
  virtual void logout(IMCompletion completion) = 0;

  // Conversations of the account logged in (all empty while logged out).
  virtual int totalUnreadCount() const = 0;
  virtual QList<IMRecentSession> recentSessions() const = 0;  // newest first
  virtual void markAllMessagesRead(const QString& peer) = 0;
  virtual void sendText(const QString& peer, const QString& text, IMSendCompletion completion) = 0;
  virtual QList<IMMessage> messages(const QString& peer, int lastN) const = 0;  // oldest first
  virtual void addMessageListener(std::weak_ptr<const void> owner, IMMessageHandler handler) = 0;
  virtual void removeMessageListener(const void* owner) = 0;

  // User records.
  virtual IMUser user(const QString& account) const = 0;  // invalid when unknown
  virtual void fetchUsers(const QStringList& accounts, std::function<void(const QString& error, const QList<IMUser>& users)> completion) = 0;
  virtual void updateMyUser(const QString& nickname, const QString& avatarUrl, IMCompletion completion) = 0;

  // Friends and blacklist.
  virtual QStringList friends() const = 0;
  virtual bool isMyFriend(const QString& account) const = 0;
  virtual void deleteFriend(const QString& account, IMCompletion completion) = 0;
  virtual QStringList blacklist() const = 0;
  virtual bool isInBlacklist(const QString& account) const = 0;
  virtual void addToBlacklist(const QString& account, IMCompletion completion) = 0;
  virtual void removeFromBlacklist(const QString& account, IMCompletion completion) = 0;

  // Friend requests.
  virtual void requestFriend(const QString& account, const QString& message, IMCompletion completion) = 0;
  virtual void acceptFriend(const QString& account, IMCompletion completion) = 0;
  virtual void rejectFriend(const QString& account, IMCompletion completion) = 0;

  // System notifications, newest first, at most `limit` (the screens ask for 20).
  virtual QList<IMSystemNotification> systemNotifications(int limit = 20) const = 0;
  virtual int unreadSystemNotificationCount() const = 0;
  virtual void markAllSystemNotificationsRead() = 0;
  virtual void addSystemNotificationListener(std::weak_ptr<const void> owner, IMNotificationHandler handler) = 0;
};

}  // namespace services
