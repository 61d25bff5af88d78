#pragma once
// An instant-messaging client that is its own service: it keeps every
// account's conversations, friends, blacklist and notifications in memory for
// the life of the object, the way the service keeps them, so that logging out
// and in as another account shows that account's side. Nothing goes over the
// network. It is what IMClient::shared() gives unless the program installs
// the client of the messaging service; screen tests use it with a Peer to
// play another student:
//
//   auto im = std::make_shared<services::LocalIMClient>();
//   services::IMClient::setShared(im);
//   im->registerApp("key", "devPush");
//   im->autoLogin("kmim10001", "token");            // the student of the test
//   auto bob = im->peer("kmim10002");
//   bob.setProfile("小明", "", services::IMGenderBoy);
//   bob.requestFriend("我是小明");                    // a type-5 notification, operation 2
//   ... the screen accepts ...; clock.runPending();
//   EXPECT_EQ(bob.messages().last().text, "我通过了你的好友请求，现在我们可以开始聊天了~");
//   bob.sendText("你好");                             // reaches the student, unread
//   im->failNext("acceptFriend", "网络错误");          // the next acceptance fails
#include "platform/services/IMClientBase.h"

#include <QHash>
#include <QMap>
#include <map>
#include <vector>

namespace services {

class LocalIMClient : public IMClientBase {
 public:
  LocalIMClient();
  ~LocalIMClient() override;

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

  IMUser user(const QString& account) const override;
  void fetchUsers(const QStringList& accounts,
                  std::function<void(const QString& error, const QList<IMUser>& users)> completion) override;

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
  void setNotificationHandled(const QString& notificationId, int handledStatus) override;

  // Another account of this world, acting at once on the shared state; what
  // it does reaches the account logged in (listeners run on the next turn of
  // the loop). Each action gives the service's error text, empty on success.
  // `to` / `other` default to the account logged in.
  class Peer {
   public:
    QString account() const { return account_; }
    // The user record the service keeps for this account.
    void setProfile(const QString& nickname, const QString& avatarUrl = {}, int gender = IMGenderGirl);
    QString sendText(const QString& text, const QString& to = {});
    QString requestFriend(const QString& postscript, const QString& to = {});
    QString acceptFriend(const QString& from = {});  // the request `from` sent this peer
    QString rejectFriend(const QString& from = {});
    QString deleteFriend(const QString& other = {});
    QString addToBlacklist(const QString& other = {});
    QString removeFromBlacklist(const QString& other = {});
    // The conversation with `other` as this peer sees it, oldest first.
    QList<IMMessage> messages(const QString& other = {}) const;
    QList<IMSystemNotification> notifications() const;  // newest first
    QStringList friends() const;
    QStringList blacklist() const;

   private:
    friend class LocalIMClient;
    Peer(LocalIMClient& im, QString account) : im_(&im), account_(std::move(account)) {}
    QString orCurrent(const QString& other) const;
    LocalIMClient* im_;
    QString account_;
  };
  Peer peer(const QString& account);

  // The next call of the named operation of this client ("login",
  // "sendText", "fetchUsers", "deleteFriend", "addToBlacklist",
  // "removeFromBlacklist", "requestFriend", "acceptFriend", "rejectFriend")
  // fails with `error` and changes nothing.
  void failNext(const QString& operation, const QString& error);

  // Shortcuts of a peer's actions towards the account logged in.
  void receiveText(const QString& from, const QString& text) { peer(from).sendText(text); }
  void setUser(const IMUser& user);
  void receiveCustomNotification(const QString& from, const QString& content);

 private:
  struct Account {
    QMap<QString, std::vector<IMMessage>> conversations;  // by peer, as this account sees them
    QStringList friends;
    QStringList blacklist;
    QStringList requestsFrom;  // accounts whose friend request waits for an answer
    std::vector<IMSystemNotification> notifications;  // oldest first
  };
  QString checkReady() const;  // error text, or empty when registered and logged in
  QString takeFailure(const QString& operation);
  Account& mine();
  const Account* accountIfAny(const QString& account) const;
  QString nextId();

  // The service's operations, done by `actor`.
  QString doSend(const QString& actor, const QString& to, const QString& text, IMMessage* sent);
  QString doRequest(const QString& actor, const QString& to, const QString& postscript);
  QString doAnswer(const QString& actor, const QString& from, bool accept);
  QString doDeleteFriend(const QString& actor, const QString& other);
  QString doBlacklist(const QString& actor, const QString& other, bool add);
  void addNotification(const QString& to, IMSystemNotification notification);
  void sessionChanged(const QString& peer, bool added);

  QString current_;
  quint64 loginGeneration_ = 0;
  quint64 nextId_ = 0;
  std::map<QString, Account> accounts_;  // std::map: references stay valid as accounts are added
  QHash<QString, IMUser> users_;
  QHash<QString, QStringList> failures_;  // operation -> errors to give, in order
};

}  // namespace services
