#include "platform/services/LocalIMClient.h"

#include "platform/core/Log.h"
#include "platform/core/Scheduler.h"

#include <algorithm>

namespace services {

namespace {

const QString kNotRegistered = QStringLiteral("即时通讯服务尚未注册");
const QString kNotLoggedIn = QStringLiteral("尚未登录即时通讯");
const QString kNoAccount = QStringLiteral("账号不能为空");
const QString kBadToken = QStringLiteral("登录令牌无效");
const QString kLoginCancelled = QStringLiteral("登录已取消");
const QString kEmptyText = QStringLiteral("消息内容不能为空");
const QString kSelf = QStringLiteral("不能对自己进行此操作");
const QString kAlreadyFriend = QStringLiteral("对方已经是你的好友");
const QString kNotFriend = QStringLiteral("对方不是你的好友");
const QString kNoRequest = QStringLiteral("没有找到该好友申请");

// A default-constructed owner means "no owner": such a listener stays.
bool gone(const std::weak_ptr<const void>& owner) {
  const std::weak_ptr<const void> none;
  const bool hadOwner = owner.owner_before(none) || none.owner_before(owner);
  return hadOwner && owner.expired();
}

double now() { return platform::Scheduler::main().wallTime(); }

}  // namespace

LocalIMClient::LocalIMClient() = default;
LocalIMClient::~LocalIMClient() = default;

void LocalIMClient::later(std::function<void()> block) {
  platform::Scheduler::main().post(
      [alive = std::weak_ptr<int>(alive_), block = std::move(block)] {
        if (!alive.expired()) block();
      });
}

void LocalIMClient::complete(IMCompletion completion, const QString& error) {
  if (!completion) return;
  // Completions do not need this client: they run even if it was replaced.
  platform::Scheduler::main().post([completion = std::move(completion), error] { completion(error); });
}

QString LocalIMClient::checkReady() const {
  if (appKey_.isEmpty()) return kNotRegistered;
  if (current_.isEmpty()) return kNotLoggedIn;
  return {};
}

LocalIMClient::Account& LocalIMClient::mine() { return accounts_[current_]; }

const LocalIMClient::Account* LocalIMClient::mineIfAny() const {
  if (current_.isEmpty()) return nullptr;
  const auto found = accounts_.find(current_);
  return found == accounts_.end() ? nullptr : &found->second;
}

QString LocalIMClient::nextId() { return QString::number(++nextId_); }

// --- application -----------------------------------------------------------

void LocalIMClient::registerApp(const QString& appKey, const QString& pushCertificateName) {
  appKey_ = appKey;
  pushCertificateName_ = pushCertificateName;
  platform::log(QStringLiteral("IM: application registered (push certificate \"%1\")").arg(pushCertificateName));
}

bool LocalIMClient::isRegistered() const { return !appKey_.isEmpty(); }

void LocalIMClient::handOverPushToken(const QByteArray& deviceToken) {
  pushToken_ = deviceToken;
  platform::log(QStringLiteral("IM: push token handed over (%1 bytes)").arg(deviceToken.size()));
}

// --- accounts --------------------------------------------------------------

void LocalIMClient::login(const QString& account, const QString& token, IMCompletion completion) {
  QString error;
  if (appKey_.isEmpty()) {
    error = kNotRegistered;
  } else if (account.trimmed().isEmpty()) {
    error = kNoAccount;
  } else if (token.isEmpty()) {
    error = kBadToken;
  }
  if (!error.isEmpty()) {
    complete(std::move(completion), error);
    return;
  }
  const quint64 generation = ++loginGeneration_;
  later([this, account, generation, completion = std::move(completion)]() mutable {
    if (generation != loginGeneration_) {
      // A logout or another login came in between.
      if (completion) completion(kLoginCancelled);
      return;
    }
    current_ = account;
    accounts_[account];  // the account exists from its first login
    platform::log(QStringLiteral("IM: logged in as %1").arg(account));
    if (completion) completion(QString());
  });
}

void LocalIMClient::autoLogin(const QString& account, const QString& token) {
  // The stored credentials are trusted at once, the way an automatic login
  // works offline; a bad token would only show later on the service.
  if (appKey_.isEmpty() || account.trimmed().isEmpty() || token.isEmpty()) return;
  ++loginGeneration_;
  current_ = account;
  accounts_[account];
  platform::log(QStringLiteral("IM: automatic login as %1").arg(account));
}

QString LocalIMClient::currentAccount() const { return current_; }

bool LocalIMClient::isLoggedIn() const { return !current_.isEmpty(); }

void LocalIMClient::logout(IMCompletion completion) {
  ++loginGeneration_;
  if (!current_.isEmpty()) platform::log(QStringLiteral("IM: logged out"));
  current_.clear();
  complete(std::move(completion), QString());
}

// --- conversations ---------------------------------------------------------

int LocalIMClient::totalUnreadCount() const {
  const Account* account = mineIfAny();
  if (!account) return 0;
  int unread = 0;
  for (const auto& conversation : account->conversations) {
    unread += int(std::count_if(conversation.begin(), conversation.end(),
                                [](const IMMessage& m) { return !m.outgoing && !m.read; }));
  }
  return unread;
}

QList<IMRecentSession> LocalIMClient::recentSessions() const {
  QList<IMRecentSession> sessions;
  const Account* account = mineIfAny();
  if (!account) return sessions;
  for (auto it = account->conversations.begin(); it != account->conversations.end(); ++it) {
    if (it.value().empty()) continue;
    IMRecentSession session;
    session.peer = it.key();
    session.lastMessage = it.value().back();
    session.unreadCount = int(std::count_if(it.value().begin(), it.value().end(),
                                            [](const IMMessage& m) { return !m.outgoing && !m.read; }));
    sessions.append(session);
  }
  std::stable_sort(sessions.begin(), sessions.end(), [](const IMRecentSession& a, const IMRecentSession& b) {
    if (a.lastMessage.timestamp != b.lastMessage.timestamp) return a.lastMessage.timestamp > b.lastMessage.timestamp;
    return a.lastMessage.messageId.toULongLong() > b.lastMessage.messageId.toULongLong();
  });
  return sessions;
}

void LocalIMClient::markAllMessagesRead(const QString& peer) {
  if (current_.isEmpty()) return;
  auto& conversations = mine().conversations;
  const auto found = conversations.find(peer);
  if (found == conversations.end()) return;
  for (IMMessage& m : found.value()) m.read = true;
}

void LocalIMClient::sendText(const QString& peer, const QString& text, IMSendCompletion completion) {
  QString error = checkReady();
  if (error.isEmpty() && peer.trimmed().isEmpty()) error = kNoAccount;
  if (error.isEmpty() && text.trimmed().isEmpty()) error = kEmptyText;
  IMMessage message;
  if (error.isEmpty()) {
    message.messageId = nextId();
    message.from = current_;
    message.to = peer;
    message.text = text;
    message.timestamp = now();
    message.outgoing = true;
    message.read = true;
    mine().conversations[peer].push_back(message);
    if (peer != current_) {
      IMMessage incoming = message;
      incoming.outgoing = false;
      incoming.read = false;
      deliverMessage(peer, incoming);
    }
  }
  if (completion) {
    platform::Scheduler::main().post([completion = std::move(completion), error, message] { completion(error, message); });
  }
}

void LocalIMClient::deliverMessage(const QString& to, const IMMessage& message) {
  Account& recipient = accounts_[to];
  if (recipient.blacklist.contains(message.from)) return;  // silently dropped, as the service does
  recipient.conversations[message.from].push_back(message);
  if (to != current_) return;
  later([this, message] {
    // Listeners added while delivering wait for the next message.
    const auto listeners = messageListeners_;
    for (const auto& listener : listeners) {
      if (!gone(listener.owner) && listener.handler) listener.handler(message);
    }
    std::erase_if(messageListeners_, [](const auto& l) { return gone(l.owner); });
  });
}

void LocalIMClient::receiveText(const QString& from, const QString& text) {
  if (current_.isEmpty() || from.isEmpty()) return;
  IMMessage message;
  message.messageId = nextId();
  message.from = from;
  message.to = current_;
  message.text = text;
  message.timestamp = now();
  deliverMessage(current_, message);
}

QList<IMMessage> LocalIMClient::messages(const QString& peer, int lastN) const {
  QList<IMMessage> result;
  const Account* account = mineIfAny();
  if (!account || lastN <= 0) return result;
  const auto found = account->conversations.constFind(peer);
  if (found == account->conversations.constEnd()) return result;
  const auto& all = found.value();
  const size_t start = all.size() > size_t(lastN) ? all.size() - size_t(lastN) : 0;
  for (size_t i = start; i < all.size(); ++i) result.append(all[i]);
  return result;
}

void LocalIMClient::addMessageListener(std::weak_ptr<const void> owner, IMMessageHandler handler) {
  messageListeners_.push_back({std::move(owner), std::move(handler)});
}

void LocalIMClient::removeMessageListener(const void* owner) {
  std::erase_if(messageListeners_, [owner](const auto& l) {
    const auto locked = l.owner.lock();
    return gone(l.owner) || locked.get() == owner;
  });
}

// --- users -----------------------------------------------------------------

IMUser LocalIMClient::user(const QString& account) const { return users_.value(account); }

void LocalIMClient::setUser(const IMUser& user) {
  if (user.isValid()) users_.insert(user.account, user);
}

void LocalIMClient::fetchUsers(const QStringList& accounts,
                               std::function<void(const QString& error, const QList<IMUser>& users)> completion) {
  QString error = appKey_.isEmpty() ? kNotRegistered : QString();
  QList<IMUser> found;
  if (error.isEmpty()) {
    for (const QString& account : accounts) {
      if (users_.contains(account)) found.append(users_.value(account));
    }
  }
  if (!completion) return;
  platform::Scheduler::main().post([completion = std::move(completion), error, found] { completion(error, found); });
}

void LocalIMClient::updateMyUser(const QString& nickname, const QString& avatarUrl, IMCompletion completion) {
  const QString error = checkReady();
  if (error.isEmpty()) {
    IMUser& me = users_[current_];
    me.account = current_;
    me.nickname = nickname;
    me.avatarUrl = avatarUrl;
  }
  complete(std::move(completion), error);
}

// --- friends and blacklist -------------------------------------------------

QStringList LocalIMClient::friends() const {
  const Account* account = mineIfAny();
  return account ? account->friends : QStringList();
}

bool LocalIMClient::isMyFriend(const QString& account) const { return friends().contains(account); }

void LocalIMClient::deleteFriend(const QString& account, IMCompletion completion) {
  QString error = checkReady();
  if (error.isEmpty() && !mine().friends.contains(account)) error = kNotFriend;
  if (error.isEmpty()) {
    mine().friends.removeAll(account);
    accounts_[account].friends.removeAll(current_);
  }
  complete(std::move(completion), error);
}

QStringList LocalIMClient::blacklist() const {
  const Account* account = mineIfAny();
  return account ? account->blacklist : QStringList();
}

bool LocalIMClient::isInBlacklist(const QString& account) const { return blacklist().contains(account); }

void LocalIMClient::addToBlacklist(const QString& account, IMCompletion completion) {
  QString error = checkReady();
  if (error.isEmpty() && account.trimmed().isEmpty()) error = kNoAccount;
  if (error.isEmpty() && account == current_) error = kSelf;
  if (error.isEmpty() && !mine().blacklist.contains(account)) mine().blacklist.append(account);
  complete(std::move(completion), error);
}

void LocalIMClient::removeFromBlacklist(const QString& account, IMCompletion completion) {
  const QString error = checkReady();
  if (error.isEmpty()) mine().blacklist.removeAll(account);
  complete(std::move(completion), error);
}

// --- friend requests and notifications -------------------------------------

void LocalIMClient::addNotification(const QString& to, IMSystemNotification notification) {
  notification.notificationId = nextId();
  notification.timestamp = now();
  notification.target = to;
  accounts_[to].notifications.push_back(notification);
  if (to != current_) return;
  later([this, notification] {
    const auto listeners = notificationListeners_;
    for (const auto& listener : listeners) {
      if (!gone(listener.owner) && listener.handler) listener.handler(notification);
    }
    std::erase_if(notificationListeners_, [](const auto& l) { return gone(l.owner); });
  });
}

IMSystemNotification* LocalIMClient::pendingRequest(Account& account, const QString& from) {
  for (auto it = account.notifications.rbegin(); it != account.notifications.rend(); ++it) {
    if (it->type == IMNotificationType::FriendRequest && it->source == from &&
        it->status == IMRequestStatus::Pending) {
      return &*it;
    }
  }
  return nullptr;
}

void LocalIMClient::requestFriend(const QString& account, const QString& message, IMCompletion completion) {
  QString error = checkReady();
  if (error.isEmpty() && account.trimmed().isEmpty()) error = kNoAccount;
  if (error.isEmpty() && account == current_) error = kSelf;
  if (error.isEmpty() && mine().friends.contains(account)) error = kAlreadyFriend;
  if (error.isEmpty() && !accounts_[account].blacklist.contains(current_)) {
    IMSystemNotification request;
    request.type = IMNotificationType::FriendRequest;
    request.source = current_;
    request.postscript = message;
    addNotification(account, request);
  }
  complete(std::move(completion), error);
}

void LocalIMClient::acceptFriend(const QString& account, IMCompletion completion) {
  QString error = checkReady();
  IMSystemNotification* request = error.isEmpty() ? pendingRequest(mine(), account) : nullptr;
  if (error.isEmpty() && !request) error = kNoRequest;
  if (error.isEmpty()) {
    request->status = IMRequestStatus::Accepted;
    request->read = true;
    if (!mine().friends.contains(account)) mine().friends.append(account);
    Account& other = accounts_[account];
    if (!other.friends.contains(current_)) other.friends.append(current_);
    IMSystemNotification answer;
    answer.type = IMNotificationType::FriendAccepted;
    answer.source = current_;
    addNotification(account, answer);
  }
  complete(std::move(completion), error);
}

void LocalIMClient::rejectFriend(const QString& account, IMCompletion completion) {
  QString error = checkReady();
  IMSystemNotification* request = error.isEmpty() ? pendingRequest(mine(), account) : nullptr;
  if (error.isEmpty() && !request) error = kNoRequest;
  if (error.isEmpty()) {
    request->status = IMRequestStatus::Rejected;
    request->read = true;
    IMSystemNotification answer;
    answer.type = IMNotificationType::FriendRejected;
    answer.source = current_;
    addNotification(account, answer);
  }
  complete(std::move(completion), error);
}

void LocalIMClient::receiveCustomNotification(const QString& from, const QString& content) {
  if (current_.isEmpty()) return;
  IMSystemNotification notification;
  notification.type = IMNotificationType::Custom;
  notification.source = from;
  notification.postscript = content;
  addNotification(current_, notification);
}

QList<IMSystemNotification> LocalIMClient::systemNotifications(int limit) const {
  QList<IMSystemNotification> result;
  const Account* account = mineIfAny();
  if (!account) return result;
  for (auto it = account->notifications.rbegin(); it != account->notifications.rend() && result.size() < limit; ++it) {
    result.append(*it);
  }
  return result;
}

int LocalIMClient::unreadSystemNotificationCount() const {
  const Account* account = mineIfAny();
  if (!account) return 0;
  return int(std::count_if(account->notifications.begin(), account->notifications.end(),
                           [](const IMSystemNotification& n) { return !n.read; }));
}

void LocalIMClient::markAllSystemNotificationsRead() {
  if (current_.isEmpty()) return;
  for (auto& n : mine().notifications) n.read = true;
}

void LocalIMClient::addSystemNotificationListener(std::weak_ptr<const void> owner, IMNotificationHandler handler) {
  notificationListeners_.push_back({std::move(owner), std::move(handler)});
}

}  // namespace services
