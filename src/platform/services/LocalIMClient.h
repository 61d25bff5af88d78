#pragma once
// The instant-messaging client of this program: it keeps every account's
// conversations, friends, blacklist and notifications in memory for the life
// of the process, the way the service would keep them, so that logging out
// and in as another account shows that account's side. A message sent from
// one account reaches the other account's conversation (unless it has the
// sender on its blacklist). Nothing goes over the network.
#include "platform/services/IMClient.h"

#include <QHash>
#include <QMap>
#include <map>
#include <vector>

namespace services {

class LocalIMClient : public IMClient {
 public:
  LocalIMClient();
  ~LocalIMClient() override;

  void registerApp(const QString& appKey, const QString& pushCertificateName) override;
  bool isRegistered() const override;
  void handOverPushToken(const QByteArray& deviceToken) override;

  void login(const QString& account, const QString& token, IMCompletion completion) override;
  void autoLogin(const QString& account, const QString& token) override;
  QString currentAccount() const override;
  bool isLoggedIn() const override;
  void logout(IMCompletion completion) override;

  int totalUnreadCount() const override;
  QList<IMRecentSession> recentSessions() const override;
  void markAllMessagesRead(const QString& peer) override;
  void sendText(const QString& peer, const QString& text, IMSendCompletion completion) override;
  QList<IMMessage> messages(const QString& peer, int lastN) const override;
  void addMessageListener(std::weak_ptr<const void> owner, IMMessageHandler handler) override;
  void removeMessageListener(const void* owner) override;

  IMUser user(const QString& account) const override;
  void fetchUsers(const QStringList& accounts,
                  std::function<void(const QString& error, const QList<IMUser>& users)> completion) override;
  void updateMyUser(const QString& nickname, const QString& avatarUrl, IMCompletion completion) override;

  QStringList friends() const override;
  bool isMyFriend(const QString& account) const override;
  void deleteFriend(const QString& account, IMCompletion completion) override;
  QStringList blacklist() const override;
  bool isInBlacklist(const QString& account) const override;
  void addToBlacklist(const QString& account, IMCompletion completion) override;
  void removeFromBlacklist(const QString& account, IMCompletion completion) override;

  void requestFriend(const QString& account, const QString& message, IMCompletion completion) override;
  void acceptFriend(const QString& account, IMCompletion completion) override;
  void rejectFriend(const QString& account, IMCompletion completion) override;

  QList<IMSystemNotification> systemNotifications(int limit = 20) const override;
  int unreadSystemNotificationCount() const override;
  void markAllSystemNotificationsRead() override;
  void addSystemNotificationListener(std::weak_ptr<const void> owner, IMNotificationHandler handler) override;

  // What another party does, for tests and for a later bridge to the
  // stand-in services: a text from `from` to the account logged in, a user
  // record the service knows, a custom system notification.
  void receiveText(const QString& from, const QString& text);
  void setUser(const IMUser& user);
  void receiveCustomNotification(const QString& from, const QString& content);

  QString appKey() const { return appKey_; }
  QString pushCertificateName() const { return pushCertificateName_; }
  bool hasPushToken() const { return !pushToken_.isEmpty(); }

 private:
  struct Account {
    QMap<QString, std::vector<IMMessage>> conversations;  // by peer
    QStringList friends;
    QStringList blacklist;
    std::vector<IMSystemNotification> notifications;  // oldest first
  };
  template <typename H>
  struct Listener {
    std::weak_ptr<const void> owner;
    H handler;
  };

  // Runs `block` on the next loop turn, unless this client is gone by then.
  void later(std::function<void()> block);
  void complete(IMCompletion completion, const QString& error);
  QString checkReady() const;  // error text, or empty when registered and logged in
  Account& mine();
  const Account* mineIfAny() const;
  void deliverMessage(const QString& to, const IMMessage& message);
  void addNotification(const QString& to, IMSystemNotification notification);
  IMSystemNotification* pendingRequest(Account& account, const QString& from);
  QString nextId();

  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
  QString appKey_;
  QString pushCertificateName_;
  QByteArray pushToken_;
  QString current_;
  quint64 loginGeneration_ = 0;
  quint64 nextId_ = 0;
  std::map<QString, Account> accounts_;  // std::map: references stay valid as accounts are added
  QHash<QString, IMUser> users_;
  std::vector<Listener<IMMessageHandler>> messageListeners_;
  std::vector<Listener<IMNotificationHandler>> notificationListeners_;
};

}  // namespace services
