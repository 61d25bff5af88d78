#pragma once
// The instant-messaging client: accounts, one-to-one text chat, recent
// conversations and unread counts, user records, friends and blacklist, friend
// requests and system notifications. An interface, so that the program's
// client of the messaging service (HttpIMClient) and the in-process one of the
// tests (LocalIMClient) stand for each other; the process uses
// IMClient::shared().
//
// Reads (lists, counts, user records, the last messages of a conversation)
// answer at once from what the client holds. Every operation with a
// completion answers later on the main loop (platform::Scheduler), never
// inside the call; an empty error text means success. Listeners are tied to an
// owner and stop when the owner is gone; they too are called on a later turn
// of the loop, never inside the operation that caused them.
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
  // The other account of the one-to-one conversation it belongs to.
  QString peer() const { return outgoing ? to : from; }
};

struct IMRecentSession {
  QString peer;            // the other account
  IMMessage lastMessage;
  int unreadCount = 0;
};

// The service's gender numbers. They follow the student's profile; the
// screens draw 0 as a girl and any other number as a boy.
enum IMGender : int { IMGenderGirl = 0, IMGenderBoy = 1, IMGenderUnknown = 2 };

struct IMUser {
  QString account;
  QString nickname;
  QString avatarUrl;   // a path on the picture host, as the profile holds it; may be empty
  int gender = IMGenderGirl;
  bool isValid() const { return !account.isEmpty(); }
};

// A system notification's kind, by the service's number.
enum class IMNotificationType : int {
  FriendOperation = 5,  // a friend operation of another account (see IMFriendOperation)
  Custom = 100
};

// The operation a friend notification carries, by the service's number.
enum class IMFriendOperation : int {
  None = 0,
  Add = 1,      // added us directly
  Request = 2,  // asks to be a friend (answer with acceptFriend / rejectFriend)
  Accept = 3,   // accepted our request
  Reject = 4    // rejected our request
};

struct IMSystemNotification {
  QString notificationId;
  IMNotificationType type = IMNotificationType::Custom;
  IMFriendOperation operation = IMFriendOperation::None;  // friend operations only
  QString source;     // the account it comes from
  QString target;     // the account it is for
  QString postscript; // the request's message, or the custom content
  double timestamp = 0;
  bool read = false;
  int handledStatus = 0;  // 0: not handled yet; otherwise what setNotificationHandled kept
};

// How a recent conversation changed.
enum class IMSessionChange { Added, Updated };

using IMCompletion = std::function<void(const QString& error)>;
using IMSendCompletion = std::function<void(const QString& error, const IMMessage& message)>;
using IMMessageHandler = std::function<void(const IMMessage& message)>;
using IMNotificationHandler = std::function<void(const IMSystemNotification& notification)>;
// A conversation was added or updated (a message came or went, it was read);
// `totalUnreadCount` is the unread count over every conversation after it.
using IMRecentSessionHandler =
    std::function<void(IMSessionChange change, const IMRecentSession& session, int totalUnreadCount)>;

class IMClient {
 public:
  virtual ~IMClient() = default;

  // The process's client: a local one unless the program or a test installed
  // its own (the program installs the client of the messaging service).
  static IMClient& shared();
  static void setShared(std::shared_ptr<IMClient> client);  // nullptr restores a fresh local client

  // Application.
  virtual void registerApp(const QString& appKey, const QString& pushCertificateName) = 0;
  virtual bool isRegistered() const = 0;
  virtual void handOverPushToken(const QByteArray& deviceToken) = 0;

  // Accounts ("kmim" + the user id, with the token that sign-in hands out).
  // The token is never logged.
  virtual void login(const QString& account, const QString& token, IMCompletion completion) = 0;
  // Logs in again with a stored token, without a completion.
  virtual void autoLogin(const QString& account, const QString& token) = 0;
  virtual QString currentAccount() const = 0;  // empty when logged out
  virtual bool isLoggedIn() const = 0;
  virtual void logout(IMCompletion completion) = 0;

  // Conversations of the account logged in (all empty while logged out).
  virtual int totalUnreadCount() const = 0;
  virtual QList<IMRecentSession> recentSessions() const = 0;  // newest first
  virtual void markAllMessagesRead(const QString& peer) = 0;  // its unread count is 0 at once
  virtual void sendText(const QString& peer, const QString& text, IMSendCompletion completion) = 0;
  virtual QList<IMMessage> messages(const QString& peer, int lastN) const = 0;  // oldest first
  // Incoming messages of every conversation (not the ones sent from here).
  virtual void addMessageListener(std::weak_ptr<const void> owner, IMMessageHandler handler) = 0;
  virtual void removeMessageListener(const void* owner) = 0;
  // Changes of the recent conversations. An owner registered again keeps one
  // registration, the latest.
  virtual void addRecentSessionListener(std::weak_ptr<const void> owner, IMRecentSessionHandler handler) = 0;
  virtual void removeRecentSessionListener(const void* owner) = 0;

  // User records.
  virtual IMUser user(const QString& account) const = 0;  // as held now; invalid when unknown
  // Asks the service again for these accounts; the completion gets the records found.
  virtual void fetchUsers(const QStringList& accounts,
                          std::function<void(const QString& error, const QList<IMUser>& users)> completion) = 0;

  // Friends and blacklist (the blacklist is one-way: a listed account's
  // messages and requests do not reach us).
  virtual QStringList friends() const = 0;
  virtual bool isMyFriend(const QString& account) const = 0;
  virtual void deleteFriend(const QString& account, IMCompletion completion) = 0;  // on both sides
  virtual QStringList blacklist() const = 0;
  virtual bool isInBlacklist(const QString& account) const = 0;
  virtual void addToBlacklist(const QString& account, IMCompletion completion) = 0;
  virtual void removeFromBlacklist(const QString& account, IMCompletion completion) = 0;

  // Friend operations: a request (2) with its message, an acceptance (3) or a
  // rejection (4) of the request that account sent us. Each reaches the other
  // account as a system notification of type 5 carrying the operation.
  virtual void requestFriend(const QString& account, const QString& message, IMCompletion completion) = 0;
  virtual void acceptFriend(const QString& account, IMCompletion completion) = 0;
  virtual void rejectFriend(const QString& account, IMCompletion completion) = 0;

  // System notifications, newest first, at most `limit` (the screens ask for 20).
  virtual QList<IMSystemNotification> systemNotifications(int limit = 20) const = 0;
  virtual int unreadSystemNotificationCount() const = 0;
  virtual void markAllSystemNotificationsRead() = 0;  // the count is 0 at once
  // Keeps a notification's handled status (the screens set 1 once a request
  // is accepted); the client and the service keep it from then on.
  virtual void setNotificationHandled(const QString& notificationId, int handledStatus) = 0;
  virtual void addSystemNotificationListener(std::weak_ptr<const void> owner, IMNotificationHandler handler) = 0;
};

}  // namespace services
