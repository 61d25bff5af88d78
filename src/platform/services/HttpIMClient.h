#pragma once
// The instant-messaging client of the program: it talks to the messaging
// service over HTTP (its address is the setting imHost, "/im/..." beneath it;
// the local stand-in plays the service) and keeps what it learnt, so that
// every read answers at once from there.
//
// Logged in, it asks the service every kPollInterval seconds whether anything
// changed for the student (one short request on the main loop's scheduler,
// never waiting for it); a change brings the friends, blacklist, recent
// conversations, notifications, the user records they name and the new
// messages, which reach the listeners. Its own operations update what it holds
// as soon as the service accepts them. The service's session, and the token
// the login used, stay in memory only and are never logged.
#include "platform/core/Value.h"
#include "platform/services/IMClientBase.h"

#include <QHash>
#include <QMap>
#include <QSet>
#include <vector>

namespace net {
class HttpClient;
}
namespace platform {
class Timer;
}

namespace services {

class HttpIMClient : public IMClientBase {
 public:
  static constexpr double kPollInterval = 2.0;      // seconds between two looks while nothing fails
  static constexpr double kRetryInterval = 5.0;     // after a poll or an automatic login failed
  static constexpr double kRefreshInterval = 30.0;  // the user records are read again at least this often
  static constexpr double kTimeout = 20.0;
  static constexpr int kKeptMessages = 100;         // per conversation

  // `http`: the HTTP client (nullptr: net::HttpClient::shared() at each
  // request). `host`: the service's address (empty: the setting imHost).
  explicit HttpIMClient(std::shared_ptr<net::HttpClient> http = nullptr, QString host = {});
  ~HttpIMClient() override;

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

  // Asks the service now rather than at the next poll (tests, and after a
  // change of our own). Does nothing while logged out.
  void syncNow();

 private:
  using Ok = std::function<void(const platform::Value& reply)>;
  using Fail = std::function<void(const QString& error, int status)>;

  QString baseUrl() const;
  // One request to the service; `ok` gets a reply whose "code" is 0.
  void call(const QString& method, const QString& path, const platform::Value& body, Ok ok, Fail fail);
  // A write of the student's: counted, so that a poll answered meanwhile is
  // not taken for the newer state. `applied` runs on success before the
  // completion.
  void write(const QString& method, const QString& path, const platform::Value& body, IMCompletion completion,
             std::function<void(const platform::Value&)> applied = {});
  QString checkReady() const;
  QString checkReady(const QString& other) const;  // and another account is named

  void startLogin(const QString& account, const QString& token, IMCompletion completion, bool automatic);
  void endSession();
  void clearState();
  void schedulePoll(double delay);
  void poll(std::function<void()> then);
  void apply(const platform::Value& reply, bool initial);
  IMMessage messageFrom(const platform::Value& v) const;
  void addToConversation(const IMMessage& message);
  void setReadFlags(const QString& peer);
  void reportSession(const QString& peer, bool added);

  std::shared_ptr<net::HttpClient> http_;
  QString host_;

  // The login: the account shown, the service's session, and what the login
  // used (kept for logging in again when the session ends).
  QString current_;
  QString session_;
  QString loginAccount_;
  QString loginToken_;
  quint64 generation_ = 0;  // up at every login and logout: answers of an older one are dropped

  // Polling.
  std::shared_ptr<platform::Timer> pollTimer_;
  bool polling_ = false;
  std::vector<std::function<void()>> afterPoll_;
  double lastFull_ = -1e300;
  qint64 revision_ = -1;
  qint64 cursor_ = -1;     // the last message id taken in; -1 before the first look
  int writesInFlight_ = 0;
  quint64 writeEpoch_ = 0;

  // What the client holds.
  QStringList friends_;
  QStringList blacklist_;
  QHash<QString, IMUser> users_;
  QMap<QString, IMRecentSession> sessions_;
  QMap<QString, std::vector<IMMessage>> conversations_;  // oldest first
  std::vector<IMSystemNotification> notifications_;       // newest first
  QSet<QString> knownNotifications_;
  int unreadNotifications_ = 0;
};

}  // namespace services
