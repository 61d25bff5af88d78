/*
 * Simulates the messaging service in memory: each account the client meets gets an Account in
 * accounts_, and every operation is done by an `actor` through the do* helpers, which change both
 * sides of the shared state, so calls of the account logged in and Peer actions of other accounts
 * follow the same rules. Public calls first check registration and login with checkReady, then
 * consume a failure queued by failNext, and only then act, reporting through complete or a posted
 * completion. Changes that concern the account logged in are announced through later, after the
 * state has already changed; a login finishes through later and is cancelled if loginGeneration_
 * moves on before then.
 */
#include "platform/services/LocalIMClient.h"

#include "platform/core/Log.h"
#include "platform/core/Scheduler.h"
#include "platform/services/IMMessages.h"

#include <algorithm>

namespace services {

using im_detail::kEmptyText;
using im_detail::kLoginCancelled;
using im_detail::kNoAccount;
using im_detail::kNotLoggedIn;
using im_detail::kNotRegistered;

namespace {

// Error texts that only this local service gives; the texts shared with the other client come from
// the im_detail constants above.
const QString kSelf = QStringLiteral("不能对自己进行此操作");
const QString kAlreadyFriend = QStringLiteral("对方已经是你的好友");
const QString kNotFriend = QStringLiteral("对方不是你的好友");
const QString kNoRequest = QStringLiteral("没有找到该好友申请");

// Timestamps of messages and notifications are the main scheduler's wall time, so their order
// follows that clock.
double now() { return platform::Scheduler::main().wallTime(); }

// Unread means an incoming message not yet marked read; the sender's own copies are stored already
// read, so they never count.
int unreadOf(const std::vector<IMMessage>& conversation) {
  return int(std::count_if(conversation.begin(), conversation.end(),
                           [](const IMMessage& m) { return !m.outgoing && !m.read; }));
}

}  // namespace

LocalIMClient::LocalIMClient() = default;
LocalIMClient::~LocalIMClient() = default;

// Registration is checked before login, so an unregistered client reports kNotRegistered even
// while an account name is set.
QString LocalIMClient::checkReady() const {
  if (appKey_.isEmpty()) return kNotRegistered;
  if (current_.isEmpty()) return kNotLoggedIn;
  return {};
}

// Gives the oldest error queued for `operation` and drops it, erasing the key once its list is
// empty; with nothing queued it gives an empty string, which callers read as success. Example:
// failNext("login", "a") then failNext("login", "b") make the next two logins fail with "a" and
// then "b", and the third proceed.
QString LocalIMClient::takeFailure(const QString& operation) {
  auto found = failures_.find(operation);
  if (found == failures_.end() || found->isEmpty()) return {};
  const QString error = found->takeFirst();
  if (found->isEmpty()) failures_.erase(found);
  return error;
}

void LocalIMClient::failNext(const QString& operation, const QString& error) {
  // An empty error would read as success to every caller, so it is replaced by a generic failure
  // text.
  failures_[operation].append(error.isEmpty() ? QStringLiteral("操作失败") : error);
}

// Uses operator[], so it creates an Account for current_ when there is none; its callers return
// early when nobody is logged in.
LocalIMClient::Account& LocalIMClient::mine() { return accounts_[current_]; }

// Read-only lookup that never creates an account; an empty name, as when nobody is logged in,
// gives null.
const LocalIMClient::Account* LocalIMClient::accountIfAny(const QString& account) const {
  if (account.isEmpty()) return nullptr;
  const auto found = accounts_.find(account);
  return found == accounts_.end() ? nullptr : &found->second;
}

// Messages and notifications share this counter, so every id is distinct and the ids rise in order
// of creation, starting at "1".
QString LocalIMClient::nextId() { return QString::number(++nextId_); }

// --- application -----------------------------------------------------------

// --- accounts --------------------------------------------------------------

void LocalIMClient::login(const QString& account, const QString& token, IMCompletion completion) {
  // Argument errors come first; a queued failure is consumed only when the arguments are valid, so
  // a rejected call leaves it for the next login.
  QString error = im_detail::loginArgumentError(appKey_, account, token);
  if (error.isEmpty()) error = takeFailure(QStringLiteral("login"));
  if (!error.isEmpty()) {
    complete(std::move(completion), error);
    return;
  }
  // Login, automatic login and logout all advance the generation; the deferred step compares it to
  // tell whether it was superseded.
  const quint64 generation = ++loginGeneration_;
  // The login finishes on a later turn, so until then the previous account, or none, stays
  // current.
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
  if (!im_detail::loginArgumentError(appKey_, account, token).isEmpty()) return;
  // Advancing the generation cancels a login still pending, whose deferred step would otherwise
  // replace this account.
  ++loginGeneration_;
  current_ = account;
  accounts_[account];
  platform::log(QStringLiteral("IM: automatic login as %1").arg(account));
}

QString LocalIMClient::currentAccount() const { return current_; }

bool LocalIMClient::isLoggedIn() const { return !current_.isEmpty(); }

void LocalIMClient::logout(IMCompletion completion) {
  // Advanced even when nobody is logged in, so a pending login is cancelled and reports
  // kLoginCancelled.
  ++loginGeneration_;
  if (!current_.isEmpty()) platform::log(QStringLiteral("IM: logged out"));
  current_.clear();
  complete(std::move(completion), QString());
}

// --- conversations ---------------------------------------------------------

int LocalIMClient::totalUnreadCount() const {
  const Account* account = accountIfAny(current_);
  // With nobody logged in there is no account and the count is 0.
  if (!account) return 0;
  int unread = 0;
  for (const auto& conversation : account->conversations) unread += unreadOf(conversation);
  return unread;
}

QList<IMRecentSession> LocalIMClient::recentSessions() const {
  QList<IMRecentSession> sessions;
  const Account* account = accountIfAny(current_);
  if (!account) return sessions;
  for (auto it = account->conversations.begin(); it != account->conversations.end(); ++it) {
    // A conversation with no messages has no last message, so it gives no session.
    if (it.value().empty()) continue;
    sessions.append(IMRecentSession{it.key(), it.value().back(), unreadOf(it.value())});
  }
  // Newest last message first; on equal timestamps the larger numeric id wins, as ids rise with
  // each message. Example: ids "10" and "9" at the same time put "10" first, where a comparison of
  // the strings would put "9" first.
  std::stable_sort(sessions.begin(), sessions.end(), [](const IMRecentSession& a, const IMRecentSession& b) {
    if (a.lastMessage.timestamp != b.lastMessage.timestamp) return a.lastMessage.timestamp > b.lastMessage.timestamp;
    return a.lastMessage.messageId.toULongLong() > b.lastMessage.messageId.toULongLong();
  });
  return sessions;
}

// Takes the session and the total unread count now and delivers them later, so listeners get the
// values as of this change. Only sessions of the account logged in are reported; a missing or
// empty conversation reports nothing.
void LocalIMClient::sessionChanged(const QString& peer, bool added) {
  const Account* account = accountIfAny(current_);
  if (!account) return;
  const auto found = account->conversations.constFind(peer);
  if (found == account->conversations.constEnd() || found.value().empty()) return;
  const IMRecentSession session{peer, found.value().back(), unreadOf(found.value())};
  const int total = totalUnreadCount();
  const IMSessionChange change = added ? IMSessionChange::Added : IMSessionChange::Updated;
  later([this, session, total, change] {
    notifyRecentSession(change, session, total);
  });
}

void LocalIMClient::markAllMessagesRead(const QString& peer) {
  if (current_.isEmpty()) return;
  auto& conversations = mine().conversations;
  const auto found = conversations.find(peer);
  // With nothing unread no session update is sent.
  if (found == conversations.end() || unreadOf(found.value()) == 0) return;
  for (IMMessage& m : found.value()) m.read = true;
  sessionChanged(peer, false);
}

// Stores the message twice: the actor's copy as sent and read, and the recipient's as received and
// unread, each filed under the other account. The actor's session is reported only when the actor
// is logged in, the recipient's message and session only when the recipient is, so a Peer writing
// to the student updates the student's screens.
QString LocalIMClient::doSend(const QString& actor, const QString& to, const QString& text, IMMessage* sent) {
  if (to.trimmed().isEmpty()) return kNoAccount;
  if (text.trimmed().isEmpty()) return kEmptyText;
  IMMessage message;
  message.messageId = nextId();
  message.from = actor;
  message.to = to;
  message.text = text;
  message.timestamp = now();
  message.outgoing = true;
  message.read = true;
  // operator[] creates the actor's account and conversation on first use.
  auto& own = accounts_[actor].conversations[to];
  // Tells listeners whether this is a new session or an update of a known one.
  const bool ownAdded = own.empty();
  own.push_back(message);
  if (actor == current_) sessionChanged(to, ownAdded);
  // The caller gets the sender's copy, already holding its id and timestamp.
  if (sent) *sent = message;
  // A message to oneself keeps only the one copy, so it is neither doubled nor counted unread.
  if (to == actor) return {};

  Account& recipient = accounts_[to];
  // A blacklisted sender is not told: the message simply never arrives.
  if (recipient.blacklist.contains(actor)) return {};
  IMMessage incoming = message;
  incoming.outgoing = false;
  incoming.read = false;
  auto& theirs = recipient.conversations[actor];
  const bool added = theirs.empty();
  theirs.push_back(incoming);
  // Only the account logged in hears of an arrival; any other account finds the message when it
  // logs in.
  if (to == current_) {
    later([this, incoming] { notifyMessage(incoming); });
    sessionChanged(actor, added);
  }
  return {};
}

void LocalIMClient::sendText(const QString& peer, const QString& text, IMSendCompletion completion) {
  QString error = checkReady();
  if (error.isEmpty()) error = takeFailure(QStringLiteral("sendText"));
  IMMessage message;
  if (error.isEmpty()) error = doSend(current_, peer, text, &message);
  // The completion is posted also on failure, then with a default-constructed message; without a
  // completion the message is still sent.
  if (completion) {
    platform::Scheduler::main().post([completion = std::move(completion), error, message] { completion(error, message); });
  }
}

QList<IMMessage> LocalIMClient::messages(const QString& peer, int lastN) const {
  QList<IMMessage> result;
  const Account* account = accountIfAny(current_);
  if (!account || lastN <= 0) return result;
  const auto found = account->conversations.constFind(peer);
  if (found == account->conversations.constEnd()) return result;
  const auto& all = found.value();
  // Keeps the last `lastN` messages, oldest first. Example: 5 stored and lastN 3 give start 2, so
  // indexes 2, 3 and 4; lastN 8 gives start 0, the whole conversation.
  const size_t start = all.size() > size_t(lastN) ? all.size() - size_t(lastN) : 0;
  for (size_t i = start; i < all.size(); ++i) result.append(all[i]);
  return result;
}

// --- users -----------------------------------------------------------------

IMUser LocalIMClient::user(const QString& account) const { return users_.value(account); }

void LocalIMClient::setUser(const IMUser& user) {
  // Records that are not valid are ignored, so user() keeps giving the default IMUser for that
  // account.
  if (user.isValid()) users_.insert(user.account, user);
}

void LocalIMClient::fetchUsers(const QStringList& accounts,
                               std::function<void(const QString& error, const QList<IMUser>& users)> completion) {
  // Needs registration only, not a login; a queued failure is consumed only when registered.
  QString error = appKey_.isEmpty() ? kNotRegistered : takeFailure(QStringLiteral("fetchUsers"));
  QList<IMUser> found;
  if (error.isEmpty()) {
    // Unknown accounts are skipped, so the result can be shorter than `accounts` and keeps its
    // order.
    for (const QString& account : accounts) {
      if (users_.contains(account)) found.append(users_.value(account));
    }
  }
  if (!completion) return;
  platform::Scheduler::main().post([completion = std::move(completion), error, found] { completion(error, found); });
}

// --- friends and blacklist -------------------------------------------------

QStringList LocalIMClient::friends() const {
  const Account* account = accountIfAny(current_);
  return account ? account->friends : QStringList();
}

bool LocalIMClient::isMyFriend(const QString& account) const { return friends().contains(account); }

// Friendship is removed on both sides, but only the actor's list decides whether it existed.
QString LocalIMClient::doDeleteFriend(const QString& actor, const QString& other) {
  Account& mineAccount = accounts_[actor];
  if (!mineAccount.friends.contains(other)) return kNotFriend;
  mineAccount.friends.removeAll(other);
  accounts_[other].friends.removeAll(actor);
  return {};
}

void LocalIMClient::deleteFriend(const QString& account, IMCompletion completion) {
  QString error = checkReady();
  if (error.isEmpty()) error = takeFailure(QStringLiteral("deleteFriend"));
  if (error.isEmpty()) error = doDeleteFriend(current_, account);
  complete(std::move(completion), error);
}

QStringList LocalIMClient::blacklist() const {
  const Account* account = accountIfAny(current_);
  return account ? account->blacklist : QStringList();
}

bool LocalIMClient::isInBlacklist(const QString& account) const { return blacklist().contains(account); }

// Removing needs no checks and succeeds even when `other` was never listed; adding rejects an
// empty name and the actor itself and ignores a duplicate.
QString LocalIMClient::doBlacklist(const QString& actor, const QString& other, bool add) {
  Account& account = accounts_[actor];
  if (!add) {
    account.blacklist.removeAll(other);
    return {};
  }
  if (other.trimmed().isEmpty()) return kNoAccount;
  if (other == actor) return kSelf;
  if (!account.blacklist.contains(other)) account.blacklist.append(other);
  return {};
}

void LocalIMClient::addToBlacklist(const QString& account, IMCompletion completion) {
  QString error = checkReady();
  if (error.isEmpty()) error = takeFailure(QStringLiteral("addToBlacklist"));
  if (error.isEmpty()) error = doBlacklist(current_, account, true);
  complete(std::move(completion), error);
}

void LocalIMClient::removeFromBlacklist(const QString& account, IMCompletion completion) {
  QString error = checkReady();
  if (error.isEmpty()) error = takeFailure(QStringLiteral("removeFromBlacklist"));
  if (error.isEmpty()) error = doBlacklist(current_, account, false);
  complete(std::move(completion), error);
}

// --- friend requests and notifications -------------------------------------

void LocalIMClient::addNotification(const QString& to, IMSystemNotification notification) {
  // Stored for the target whether or not it is logged in; listeners hear only of notifications for
  // the account logged in.
  notification.notificationId = nextId();
  notification.timestamp = now();
  notification.target = to;
  accounts_[to].notifications.push_back(notification);
  if (to != current_) return;
  later([this, notification] { notifySystemNotification(notification); });
}

// A repeated request keeps one entry in requestsFrom but adds another notification each time;
// being friends is checked on the actor's list only.
QString LocalIMClient::doRequest(const QString& actor, const QString& to, const QString& postscript) {
  if (to.trimmed().isEmpty()) return kNoAccount;
  if (to == actor) return kSelf;
  if (accounts_[actor].friends.contains(to)) return kAlreadyFriend;
  Account& recipient = accounts_[to];
  if (recipient.blacklist.contains(actor)) return {};  // dropped without a word, as messages are
  if (!recipient.requestsFrom.contains(actor)) recipient.requestsFrom.append(actor);
  IMSystemNotification request;
  request.type = IMNotificationType::FriendOperation;
  request.operation = IMFriendOperation::Request;
  request.source = actor;
  request.postscript = postscript;
  addNotification(to, request);
  return {};
}

// Needs a pending request from `from`; a reject only drops it, an accept makes the two friends on
// both sides. Either way `from` gets a notification of the answer with the actor as source.
QString LocalIMClient::doAnswer(const QString& actor, const QString& from, bool accept) {
  Account& account = accounts_[actor];
  if (!account.requestsFrom.contains(from)) return kNoRequest;
  account.requestsFrom.removeAll(from);
  if (accept) {
    Account& other = accounts_[from];
    if (!account.friends.contains(from)) account.friends.append(from);
    if (!other.friends.contains(actor)) other.friends.append(actor);
    other.requestsFrom.removeAll(actor);  // a request the other way is answered too
  }
  IMSystemNotification answer;
  answer.type = IMNotificationType::FriendOperation;
  answer.operation = accept ? IMFriendOperation::Accept : IMFriendOperation::Reject;
  answer.source = actor;
  addNotification(from, answer);
  return {};
}

void LocalIMClient::requestFriend(const QString& account, const QString& message, IMCompletion completion) {
  QString error = checkReady();
  if (error.isEmpty()) error = takeFailure(QStringLiteral("requestFriend"));
  if (error.isEmpty()) error = doRequest(current_, account, message);
  complete(std::move(completion), error);
}

void LocalIMClient::acceptFriend(const QString& account, IMCompletion completion) {
  QString error = checkReady();
  if (error.isEmpty()) error = takeFailure(QStringLiteral("acceptFriend"));
  if (error.isEmpty()) error = doAnswer(current_, account, true);
  complete(std::move(completion), error);
}

void LocalIMClient::rejectFriend(const QString& account, IMCompletion completion) {
  QString error = checkReady();
  if (error.isEmpty()) error = takeFailure(QStringLiteral("rejectFriend"));
  if (error.isEmpty()) error = doAnswer(current_, account, false);
  complete(std::move(completion), error);
}

void LocalIMClient::receiveCustomNotification(const QString& from, const QString& content) {
  // Ignored when nobody is logged in, since it always goes to the account logged in.
  if (current_.isEmpty()) return;
  IMSystemNotification notification;
  notification.type = IMNotificationType::Custom;
  notification.source = from;
  notification.postscript = content;
  addNotification(current_, notification);
}

QList<IMSystemNotification> LocalIMClient::systemNotifications(int limit) const {
  QList<IMSystemNotification> result;
  const Account* account = accountIfAny(current_);
  if (!account) return result;
  // Newest first, at most `limit`; a limit of 0 or below gives an empty list.
  for (auto it = account->notifications.rbegin(); it != account->notifications.rend() && result.size() < limit; ++it) {
    result.append(*it);
  }
  return result;
}

int LocalIMClient::unreadSystemNotificationCount() const {
  const Account* account = accountIfAny(current_);
  if (!account) return 0;
  return int(std::count_if(account->notifications.begin(), account->notifications.end(),
                           [](const IMSystemNotification& n) { return !n.read; }));
}

void LocalIMClient::markAllSystemNotificationsRead() {
  if (current_.isEmpty()) return;
  for (auto& n : mine().notifications) n.read = true;
}

void LocalIMClient::setNotificationHandled(const QString& notificationId, int handledStatus) {
  if (current_.isEmpty()) return;
  // Ids come from the shared counter, so at most one notification matches.
  for (auto& n : mine().notifications) {
    if (n.notificationId == notificationId) n.handledStatus = handledStatus;
  }
}

// --- another student -------------------------------------------------------

LocalIMClient::Peer LocalIMClient::peer(const QString& account) {
  // The peer's account is created at once, so its state exists before it acts or is looked at.
  accounts_[account];
  return Peer(*this, account);
}

QString LocalIMClient::Peer::orCurrent(const QString& other) const {
  // An empty argument means the account logged in.
  return other.isEmpty() ? im_->current_ : other;
}

void LocalIMClient::Peer::setProfile(const QString& nickname, const QString& avatarUrl, int gender) {
  // Replaces any earlier record of this account, so the last call wins.
  im_->users_.insert(account_, IMUser{account_, nickname, avatarUrl, gender});
}

QString LocalIMClient::Peer::sendText(const QString& text, const QString& to) {
  // Peer actions skip checkReady and failNext: they act at once and give the error text directly.
  return im_->doSend(account_, orCurrent(to), text, nullptr);
}

QString LocalIMClient::Peer::requestFriend(const QString& postscript, const QString& to) {
  return im_->doRequest(account_, orCurrent(to), postscript);
}

QString LocalIMClient::Peer::acceptFriend(const QString& from) { return im_->doAnswer(account_, orCurrent(from), true); }

QString LocalIMClient::Peer::rejectFriend(const QString& from) { return im_->doAnswer(account_, orCurrent(from), false); }

QString LocalIMClient::Peer::deleteFriend(const QString& other) { return im_->doDeleteFriend(account_, orCurrent(other)); }

QString LocalIMClient::Peer::addToBlacklist(const QString& other) {
  return im_->doBlacklist(account_, orCurrent(other), true);
}

QString LocalIMClient::Peer::removeFromBlacklist(const QString& other) {
  return im_->doBlacklist(account_, orCurrent(other), false);
}

QList<IMMessage> LocalIMClient::Peer::messages(const QString& other) const {
  QList<IMMessage> result;
  const Account* account = im_->accountIfAny(account_);
  if (!account) return result;
  // The whole conversation, oldest first; value() on the const map creates nothing when there is
  // none.
  for (const IMMessage& m : account->conversations.value(orCurrent(other))) result.append(m);
  return result;
}

QList<IMSystemNotification> LocalIMClient::Peer::notifications() const {
  QList<IMSystemNotification> result;
  const Account* account = im_->accountIfAny(account_);
  if (!account) return result;
  // Unlike systemNotifications, no limit applies here.
  for (auto it = account->notifications.rbegin(); it != account->notifications.rend(); ++it) result.append(*it);
  return result;
}

QStringList LocalIMClient::Peer::friends() const {
  const Account* account = im_->accountIfAny(account_);
  return account ? account->friends : QStringList();
}

QStringList LocalIMClient::Peer::blacklist() const {
  const Account* account = im_->accountIfAny(account_);
  return account ? account->blacklist : QStringList();
}

}  // namespace services
