/*
 * Client for a JSON instant-messaging service under "<host>/im". Every request goes through
 * call(), which adds the app key and the session and reduces each reply to a parsed map or an
 * error text. Login obtains a session and starts a polling loop on /sync; apply() merges its
 * replies into the held friends, blacklist, users, conversations, recent sessions and
 * notifications, and listeners are told on a later turn. Changes go through write(), which counts
 * writes in flight and bumps an epoch, so a sync asked before a change is thrown away. A
 * generation counter, bumped on every login and session end, makes the callbacks of an older
 * session return early.
 */
#include "platform/services/HttpIMClient.h"

#include "platform/core/Log.h"
#include "platform/core/Scheduler.h"
#include "platform/core/Settings.h"
#include "platform/net/HttpClient.h"
#include "platform/services/IMMessages.h"

#include <QUrl>
#include <algorithm>

namespace services {

using platform::Value;
using im_detail::kEmptyText;
using im_detail::kLoginCancelled;
using im_detail::kNoAccount;
using im_detail::kNotLoggedIn;
using im_detail::kNotRegistered;

namespace {

// Given for transport failures, when the service could not be reached.
const QString kNetwork = QStringLiteral("网络不给力，请稍后再试");
// Given when a reply is not a JSON map, or carries an error code without a message.
const QString kBadReply = QStringLiteral("即时通讯服务暂时不可用，请稍后再试");

// Percent-encodes every reserved character, slashes included, so an account stays within one path
// segment.
QString segment(const QString& text) { return QString::fromLatin1(QUrl::toPercentEncoding(text)); }

bool codeIsZero(const Value& code) {
  // Success is a code of 0, sent either as a number or as the text "0".
  return (code.isNumber() && code.doubleValue() == 0) || (code.isText() && code.text() == QLatin1String("0"));
}

QStringList textsOf(const Value& list) {
  QStringList out;
  for (const Value& v : list.list()) {
    const QString t = v.text();
    // Drops empty and repeated entries and keeps first-seen order.
    if (!t.isEmpty() && !out.contains(t)) out.append(t);
  }
  return out;
}

bool olderId(const IMMessage& a, const IMMessage& b) {
  const qulonglong x = a.messageId.toULongLong(), y = b.messageId.toULongLong();
  // Ids compare as numbers, so "9" sorts before "10". Equal numbers, including ids that do not
  // parse (both read as 0), fall back to text order.
  return x != y ? x < y : a.messageId < b.messageId;
}

}  // namespace

HttpIMClient::HttpIMClient(std::shared_ptr<net::HttpClient> http, QString host)
    : http_(std::move(http)), host_(std::move(host)) {}

HttpIMClient::~HttpIMClient() {
  // Cancels the scheduled poll or login retry, whose callback captures this.
  if (pollTimer_) pollTimer_->invalidate();
}

QString HttpIMClient::baseUrl() const {
  // An explicit host wins over the settings. Trailing slashes are trimmed, so a host ending in "/"
  // still yields a single slash before "im".
  QString host = host_.isEmpty() ? platform::Settings::current().imHost : host_;
  while (host.endsWith(u'/')) host.chop(1);
  return host + QStringLiteral("/im");
}

QString HttpIMClient::checkReady() const {
  if (appKey_.isEmpty()) return kNotRegistered;
  // Both an account and a session are needed; an automatic login sets current_ before the session
  // arrives.
  if (current_.isEmpty() || session_.isEmpty()) return kNotLoggedIn;
  return {};
}

QString HttpIMClient::checkReady(const QString& other) const {
  const QString error = checkReady();
  // The other account is checked only once the client is ready, so a not-registered or
  // not-logged-in error takes precedence.
  if (error.isEmpty() && other.trimmed().isEmpty()) return kNoAccount;
  return error;
}

void HttpIMClient::call(const QString& method, const QString& path, const Value& body, Ok ok, Fail fail) {
  net::HttpRequest request;
  request.method = method;
  request.url = baseUrl() + path;
  request.headers.insert(QStringLiteral("Content-Type"), QStringLiteral("application/json"));
  request.headers.insert(QStringLiteral("AppKey"), appKey_);
  // Requests without a session, such as the login itself, go out without Authorization.
  if (!session_.isEmpty()) request.headers.insert(QStringLiteral("Authorization"), QStringLiteral("IM ") + session_);
  request.jsonBody = body;
  request.acceptedContentTypes = {QStringLiteral("application/json")};
  request.timeout = kTimeout;
  net::HttpClient& client = http_ ? *http_ : net::HttpClient::shared();
  client.send(
      request,
      [ok, fail](const net::HttpResponse& response) {
        const Value reply = Value::fromJson(response.body);
        if (!reply.isMap()) {
          if (fail) fail(kBadReply, response.status);
        } else if (!codeIsZero(reply["code"])) {
          const QString msg = reply["msg"].text();
          if (fail) fail(msg.isEmpty() ? kBadReply : msg, response.status);
        } else if (ok) {
          ok(reply);
        }
      },
      [fail](const net::HttpError& error, const net::HttpResponse& response) {
        // The service's own words when it sent any; never the request itself.
        const QString msg = Value::fromJson(response.body)["msg"].text();
        // Transport failures report status 0, which startLogin() reads as the service being out of
        // reach. Words from the service in the body win over the stock texts.
        if (fail) fail(!msg.isEmpty() ? msg : error.transport ? kNetwork : kBadReply, error.transport ? 0 : error.status);
      },
      std::weak_ptr<const void>(alive_));
}

void HttpIMClient::write(const QString& method, const QString& path, const Value& body, IMCompletion completion,
                         std::function<void(const Value&)> applied) {
  // writesInFlight_ keeps polls from applying while any write is pending. writeEpoch_ changes at
  // both the start and the end of a write, so a poll that overlapped a write at any moment is
  // discarded.
  ++writesInFlight_;
  ++writeEpoch_;
  const quint64 generation = generation_;
  auto finish = [this, generation](const QString& error, const Value& reply, const IMCompletion& done,
                                   const std::function<void(const Value&)>& apply) {
    // A login or session end in between already reset writesInFlight_ to 0, so nothing is
    // decremented here.
    if (generation != generation_) {
      // Logged out (or in again) meanwhile: what was held is gone.
      if (done) done(kNotLoggedIn);
      return;
    }
    --writesInFlight_;
    ++writeEpoch_;
    // The local change is applied before the completion runs, so the caller sees the new state at
    // once; failures pass no apply step.
    if (error.isEmpty() && apply) apply(reply);
    if (done) done(error);
    // Looks again after every write, picking up whatever the service derived from it.
    syncNow();
  };
  call(
      method, path, body, [finish, completion, applied](const Value& reply) { finish(QString(), reply, completion, applied); },
      [finish, completion](const QString& error, int) { finish(error, Value(), completion, {}); });
}

// --- application -----------------------------------------------------------

// --- accounts --------------------------------------------------------------

void HttpIMClient::login(const QString& account, const QString& token, IMCompletion completion) {
  const QString error = im_detail::loginArgumentError(appKey_, account, token);
  if (!error.isEmpty()) {
    complete(std::move(completion), error);
    return;
  }
  startLogin(account, token, std::move(completion), false);
}

void HttpIMClient::autoLogin(const QString& account, const QString& token) {
  if (!im_detail::loginArgumentError(appKey_, account, token).isEmpty()) return;
  // Same credentials and a live session: no new login.
  if (account == current_ && token == loginToken_ && !session_.isEmpty()) {
    syncNow();  // logged in already: only look for news
    return;
  }
  startLogin(account, token, nullptr, true);
}

// `showAtOnce`: the account counts as logged in from now on, as an automatic
// login with stored credentials does; otherwise from the service's answer.
void HttpIMClient::startLogin(const QString& account, const QString& token, IMCompletion completion, bool showAtOnce) {
  // Bumping first makes every callback of earlier logins, polls and writes return early.
  const quint64 generation = ++generation_;
  if (pollTimer_) pollTimer_->invalidate();
  polling_ = false;
  writesInFlight_ = 0;
  // Held data is kept when the same account logs in again, and dropped for a different account.
  if (account != loginAccount_) {
    clearState();
    current_.clear();  // the other account is logged out now
  }
  // The session this login replaces ends at the service too.
  if (!session_.isEmpty()) call(QStringLiteral("POST"), QStringLiteral("/logout"), Value(Value::Map{}), nullptr, nullptr);
  session_.clear();
  loginAccount_ = account;
  loginToken_ = token;
  if (showAtOnce) current_ = account;
  call(
      QStringLiteral("POST"), QStringLiteral("/login"), Value{{"accid", account}, {"token", token}},
      [this, generation, account, completion](const Value& reply) {
        if (generation != generation_) {
          if (completion) completion(kLoginCancelled);
          return;
        }
        // A success reply without a session ends everything, since the login is unusable.
        const QString session = reply["session"].text();
        if (session.isEmpty()) {
          endSession();
          if (completion) completion(kBadReply);
          return;
        }
        session_ = session;
        current_ = account;
        // Forces the first poll to ask for everything (rev=-1), even when the same account kept
        // its revision.
        lastFull_ = -1e300;
        platform::log(QStringLiteral("IM: logged in as %1").arg(account));
        // Logged in once the first look has filled what the client holds.
        poll([this, generation, completion] {
          // The completion waits for the first sync; if another login or a logout came meanwhile,
          // it reports cancellation.
          if (completion) completion(generation == generation_ ? QString() : kLoginCancelled);
        });
      },
      [this, generation, completion, showAtOnce](const QString& error, int status) {
        if (generation != generation_) {
          if (completion) completion(kLoginCancelled);
          return;
        }
        platform::log(QStringLiteral("IM: login failed: %1").arg(error));
        // Status 0 means unreachable (see call()), and 5xx means the service itself failed.
        if (status == 0 || status >= 500) {
          // The service could not be reached: try again while the
          // credentials stand, as the student would expect chat to come back.
          pollTimer_ = platform::Scheduler::main().scheduleTimer(
              kRetryInterval, false,
              [this, showAtOnce](platform::Timer&) {
                // A retry keeps the account shown as logged in if it already was; a logout clears
                // loginAccount_ and stops the retries.
                if (!loginAccount_.isEmpty()) startLogin(loginAccount_, loginToken_, nullptr, showAtOnce || !current_.isEmpty());
              },
              platform::RunLoopMode::Common, std::weak_ptr<const void>(alive_));
        } else {
          endSession();  // refused: the stored credentials are no good
        }
        // The caller hears the error even while retries go on.
        if (completion) completion(error);
      });
}

QString HttpIMClient::currentAccount() const { return current_; }

bool HttpIMClient::isLoggedIn() const { return !current_.isEmpty(); }

void HttpIMClient::logout(IMCompletion completion) {
  // Sent before endSession(), so the request still carries the session.
  if (!session_.isEmpty()) call(QStringLiteral("POST"), QStringLiteral("/logout"), Value(Value::Map{}), nullptr, nullptr);
  if (!current_.isEmpty()) platform::log(QStringLiteral("IM: logged out"));
  endSession();
  complete(std::move(completion), QString());
}

void HttpIMClient::endSession() {
  ++generation_;
  if (pollTimer_) pollTimer_->invalidate();
  pollTimer_.reset();
  polling_ = false;
  writesInFlight_ = 0;
  current_.clear();
  session_.clear();
  loginAccount_.clear();
  loginToken_.clear();
  clearState();
  std::vector<std::function<void()>> waiting;
  waiting.swap(afterPoll_);
  // Callbacks waiting on a poll still run; a login completion among them sees the changed
  // generation and reports cancellation.
  for (auto& block : waiting) block();
}

void HttpIMClient::clearState() {
  revision_ = -1;
  cursor_ = -1;
  lastFull_ = -1e300;
  friends_.clear();
  blacklist_.clear();
  users_.clear();
  sessions_.clear();
  conversations_.clear();
  notifications_.clear();
  knownNotifications_.clear();
  unreadNotifications_ = 0;
}

// --- polling ---------------------------------------------------------------

void HttpIMClient::syncNow() {
  if (!session_.isEmpty()) poll({});
}

void HttpIMClient::schedulePoll(double delay) {
  // Only one timer lives at a time: a new schedule replaces a pending poll or login retry.
  if (pollTimer_) pollTimer_->invalidate();
  pollTimer_ = platform::Scheduler::main().scheduleTimer(
      delay, false, [this](platform::Timer&) { poll({}); }, platform::RunLoopMode::Common,
      std::weak_ptr<const void>(alive_));
}

void HttpIMClient::poll(std::function<void()> then) {
  // The callback runs when this poll, or the one already running, finishes.
  if (then) afterPoll_.push_back(std::move(then));
  if (session_.isEmpty()) {
    std::vector<std::function<void()>> waiting;
    waiting.swap(afterPoll_);
    for (auto& block : waiting) block();
    return;
  }
  if (polling_) return;  // the answer on its way is followed by another look (schedulePoll)
  polling_ = true;
  if (pollTimer_) pollTimer_->invalidate();
  const double now = platform::Scheduler::main().now();
  // A full sync is asked on the first look and after every kRefreshInterval; otherwise only the
  // changes since revision_ are asked for.
  const bool full = revision_ < 0 || now - lastFull_ >= kRefreshInterval;
  const bool initial = cursor_ < 0;
  const quint64 generation = generation_;
  const quint64 epoch = writeEpoch_;
  // Records whether any write was pending when the sync was asked.
  const bool quiet = writesInFlight_ == 0;
  // For example, revision 12 and cursor 340 give "/sync?rev=12&after=340"; a full sync gives
  // "/sync?rev=-1&after=340".
  const QString path = QStringLiteral("/sync?rev=%1&after=%2").arg(full ? -1 : revision_).arg(cursor_);
  // Runs the queued callbacks, then schedules the next look while the session lasts.
  auto finish = [this](double next) {
    polling_ = false;
    std::vector<std::function<void()>> waiting;
    waiting.swap(afterPoll_);
    for (auto& block : waiting) block();
    if (!session_.isEmpty()) schedulePoll(next);
  };
  call(
      QStringLiteral("GET"), path, Value(),
      [this, generation, epoch, quiet, full, initial, now, finish](const Value& reply) {
        if (generation != generation_) return;
        // Discarded if any write started or finished since the sync was asked, or if one was
        // pending then or is pending now.
        if (epoch != writeEpoch_ || !quiet || writesInFlight_ > 0) {
          // Asked while a change of ours was on its way: it may predate it.
          // Its end looks again (write() calls syncNow()).
          polling_ = false;
          // The queued callbacks stay queued and run after the next poll finishes.
          if (writesInFlight_ == 0) schedulePoll(0);
          return;
        }
        if (full) lastFull_ = now;
        apply(reply, initial);
        // "more" asks again at once to page through a backlog; otherwise the next look comes after
        // kPollInterval.
        finish(reply["more"].boolValue() ? 0 : kPollInterval);
      },
      [this, generation, finish](const QString& error, int status) {
        if (generation != generation_) return;
        if (status == 401 && !loginAccount_.isEmpty()) {
          // The service forgot the session (it restarted afresh, say): log
          // in again with what the login used; the student stays logged in.
          platform::log(QStringLiteral("IM: session ended by the service; logging in again"));
          polling_ = false;
          session_.clear();  // nothing to end at the service
          // The callbacks are taken out before startLogin(), which bumps the generation, and are
          // run after it.
          auto waiting = std::move(afterPoll_);
          afterPoll_.clear();
          startLogin(loginAccount_, loginToken_, nullptr, true);
          for (auto& block : waiting) block();
          return;
        }
        platform::log(QStringLiteral("IM: sync failed: %1").arg(error));
        // Other failures retry after kRetryInterval.
        finish(kRetryInterval);
      });
}

IMMessage HttpIMClient::messageFrom(const Value& v) const {
  IMMessage m;
  m.messageId = v["id"].text();
  m.from = v["from"].text();
  m.to = v["to"].text();
  m.text = v["text"].textOr(QString());
  m.timestamp = v["time"].doubleValue();
  // A message from the current account counts as outgoing and so as read; read flags of incoming
  // messages come from setReadFlags().
  m.outgoing = !m.from.isEmpty() && m.from == current_;
  m.read = m.outgoing;
  return m;
}

// Adds a message to its conversation, in id order, once (a message held already is left).
void HttpIMClient::addToConversation(const IMMessage& message) {
  // Keyed by the message's peer; a new peer gets a new conversation.
  auto& conversation = conversations_[message.peer()];
  for (const IMMessage& m : conversation) {
    if (m.messageId == message.messageId) return;
  }
  // A binary search keeps the conversation in olderId order, oldest first.
  const auto at = std::upper_bound(conversation.begin(), conversation.end(), message, olderId);
  conversation.insert(at, message);
  // Only the newest kKeptMessages stay: with 3 kept and a 4th inserted, the oldest is erased.
  if (conversation.size() > size_t(kKeptMessages)) {
    conversation.erase(conversation.begin(), conversation.begin() + (conversation.size() - size_t(kKeptMessages)));
  }
}

// The last `unread` incoming messages of the conversation are unread, the rest read.
void HttpIMClient::setReadFlags(const QString& peer) {
  // For example, with unread 2, walking back from the newest, the first two incoming messages are
  // unread and every older incoming one is read.
  int unread = sessions_.value(peer).unreadCount;
  auto found = conversations_.find(peer);
  if (found == conversations_.end()) return;
  for (auto it = found->rbegin(); it != found->rend(); ++it) {
    if (it->outgoing) continue;
    it->read = unread <= 0;
    --unread;
  }
}

void HttpIMClient::reportSession(const QString& peer, bool added) {
  // A peer without a recent session is not reported.
  if (!sessions_.contains(peer)) return;
  const IMRecentSession session = sessions_.value(peer);
  const int total = totalUnreadCount();
  const IMSessionChange change = added ? IMSessionChange::Added : IMSessionChange::Updated;
  // The session and total are copied now, so listeners see this moment's values on the later turn.
  later([this, session, total, change] {
    notifyRecentSession(change, session, total);
  });
}

// What the reply brings replaces what was held; a part of the wrong kind
// (the service is not trusted to be well-formed) leaves that part as it was.
void HttpIMClient::apply(const Value& reply, bool initial) {
  // An unchanged reply leaves everything as it was, including the cursor.
  if (!reply["changed"].boolValue()) return;
  if (reply["rev"].isNumber()) revision_ = reply["rev"].integerValue();
  if (reply["friends"].isList()) friends_ = textsOf(reply["friends"]);
  if (reply["blacklist"].isList()) blacklist_ = textsOf(reply["blacklist"]);
  for (const Value& u : reply["users"].list()) {
    const QString account = u["account"].text();
    if (account.isEmpty()) continue;
    // Replaces any held entry for the account; gender is unknown unless the service sent a number.
    users_.insert(account, IMUser{account, u["nickname"].textOr(QString()), u["avatar"].textOr(QString()),
                                  u["gender"].isNumber() ? u["gender"].intValue() : int(IMGenderUnknown)});
  }

  // Messages: the last ones of each conversation on the first look, then
  // those that came since.
  if (reply["histories"].isMap()) {
    for (const auto& [peer, list] : reply["histories"].map()) {
      // A history replaces the held conversation for that peer entirely.
      conversations_.remove(peer);
      for (const Value& v : list.list()) {
        const IMMessage m = messageFrom(v);
        if (!m.messageId.isEmpty() && !m.from.isEmpty() && !m.to.isEmpty()) addToConversation(m);
      }
    }
  }
  std::vector<IMMessage> incoming;
  for (const Value& v : reply["messages"].list()) {
    const IMMessage m = messageFrom(v);
    if (m.messageId.isEmpty() || m.from.isEmpty() || m.to.isEmpty()) continue;
    const auto& conversation = conversations_.value(m.peer());
    const bool known = std::any_of(conversation.begin(), conversation.end(),
                                   [&](const IMMessage& k) { return k.messageId == m.messageId; });
    // Messages already held are not announced again.
    if (known) continue;
    addToConversation(m);
    // Messages from the first look fill conversations silently; only later incoming ones are
    // announced.
    if (!m.outgoing && !initial) incoming.push_back(m);
  }
  // The cursor only moves forward.
  if (reply["cursor"].isNumber()) cursor_ = std::max(cursor_, qint64(reply["cursor"].integerValue()));

  // Recent conversations.
  const QMap<QString, IMRecentSession> before = sessions_;
  // A session list replaces the held sessions only when present; without one, they are kept.
  if (reply["sessions"].isList()) sessions_.clear();
  for (const Value& s : reply["sessions"].list()) {
    IMRecentSession session;
    session.peer = s["peer"].text();
    session.lastMessage = messageFrom(s["last"]);
    // A negative unread count from the service reads as 0.
    session.unreadCount = std::max(0, s["unread"].intValue());
    if (session.peer.isEmpty() || session.lastMessage.messageId.isEmpty()) continue;
    // The last message joins its conversation, so messages() can show what the session lists.
    addToConversation(session.lastMessage);
    sessions_.insert(session.peer, session);
  }
  QList<QPair<QString, bool>> changed;
  for (auto it = sessions_.begin(); it != sessions_.end(); ++it) {
    setReadFlags(it.key());
    // An incoming last message is read exactly when its session has nothing unread.
    if (!it->lastMessage.outgoing) it->lastMessage.read = it->unreadCount == 0;
    const auto old = before.constFind(it.key());
    if (old == before.constEnd()) {
      changed.append({it.key(), true});
    } else if (old->lastMessage.messageId != it->lastMessage.messageId || old->unreadCount != it->unreadCount) {
      changed.append({it.key(), false});
    }
  }

  // Notifications.
  std::vector<IMSystemNotification> notes;
  std::vector<IMSystemNotification> fresh;
  for (const Value& v : reply["notifications"].list()) {
    IMSystemNotification n;
    n.notificationId = v["id"].text();
    if (n.notificationId.isEmpty()) continue;
    const int type = v["type"].intValue();
    n.type = type == int(IMNotificationType::FriendOperation) ? IMNotificationType::FriendOperation
                                                               : IMNotificationType::Custom;
    const int operation = v["operation"].intValue();
    // Operations 1 to 4 map straight onto IMFriendOperation; any other number becomes None.
    n.operation = operation >= 1 && operation <= 4 ? IMFriendOperation(operation) : IMFriendOperation::None;
    n.source = v["from"].text();
    n.target = v["to"].text();
    n.postscript = v["postscript"].textOr(QString());
    n.timestamp = v["time"].doubleValue();
    n.read = v["read"].boolValue();
    n.handledStatus = v["handled"].intValue();
    notes.push_back(n);
    // Each id is announced once per session state, since clearState() empties the known set.
    if (!knownNotifications_.contains(n.notificationId)) {
      knownNotifications_.insert(n.notificationId);
      if (!initial) fresh.push_back(n);
    }
  }
  if (reply["notifications"].isList()) notifications_ = std::move(notes);
  if (reply["unreadNotifications"].isNumber()) unreadNotifications_ = std::max(0, reply["unreadNotifications"].intValue());

  // Listeners hear of it on the next turn, in the order it happened.
  const int total = totalUnreadCount();
  std::vector<IMRecentSession> sessionsChanged;
  for (const auto& [peer, added] : changed) sessionsChanged.push_back(sessions_.value(peer));
  QList<bool> addedFlags;
  for (const auto& c : changed) addedFlags.append(c.second);
  // Messages first, then sessions, then notifications, each in the order gathered.
  later([this, incoming, sessionsChanged, addedFlags, fresh, total] {
    for (const IMMessage& m : incoming) {
      notifyMessage(m);
    }
    for (size_t i = 0; i < sessionsChanged.size(); ++i) {
      const IMSessionChange change = addedFlags.value(qsizetype(i)) ? IMSessionChange::Added : IMSessionChange::Updated;
      notifyRecentSession(change, sessionsChanged[i], total);
    }
    for (const IMSystemNotification& n : fresh) {
      notifySystemNotification(n);
    }
  });
}

// --- conversations ---------------------------------------------------------

int HttpIMClient::totalUnreadCount() const {
  int total = 0;
  for (const IMRecentSession& s : sessions_) total += s.unreadCount;
  return total;
}

QList<IMRecentSession> HttpIMClient::recentSessions() const {
  QList<IMRecentSession> list = sessions_.values();
  // Newest last message first; equal times put the larger id first, by calling olderId with its
  // arguments swapped.
  std::stable_sort(list.begin(), list.end(), [](const IMRecentSession& a, const IMRecentSession& b) {
    if (a.lastMessage.timestamp != b.lastMessage.timestamp) return a.lastMessage.timestamp > b.lastMessage.timestamp;
    return olderId(b.lastMessage, a.lastMessage);
  });
  return list;
}

void HttpIMClient::markAllMessagesRead(const QString& peer) {
  if (session_.isEmpty()) return;
  auto found = sessions_.find(peer);
  // Nothing is sent when there is nothing unread.
  if (found == sessions_.end() || found->unreadCount == 0) return;
  found->unreadCount = 0;
  found->lastMessage.read = true;
  setReadFlags(peer);
  reportSession(peer, false);
  // Local counts change at once; the service hears of it through write(), whose sync follows.
  write(QStringLiteral("POST"), QStringLiteral("/sessions/%1/read").arg(segment(peer)), Value(Value::Map{}), nullptr);
}

void HttpIMClient::sendText(const QString& peer, const QString& text, IMSendCompletion completion) {
  QString error = checkReady(peer);
  if (error.isEmpty() && text.trimmed().isEmpty()) error = kEmptyText;
  if (!error.isEmpty()) {
    if (completion) {
      // Posted so the completion never runs inside sendText().
      platform::Scheduler::main().post([completion = std::move(completion), error] { completion(error, IMMessage()); });
    }
    return;
  }
  // Shared by the apply step, which fills it, and the completion, which write() runs right after
  // it.
  auto sent = std::make_shared<IMMessage>();
  write(
      QStringLiteral("POST"), QStringLiteral("/messages"), Value{{"to", peer}, {"text", text}},
      [sent, completion](const QString& e) {
        if (!completion) return;
        // A successful write whose reply held no usable message is reported as a bad reply.
        if (e.isEmpty() && sent->messageId.isEmpty()) {
          completion(kBadReply, IMMessage());
        } else {
          completion(e, e.isEmpty() ? *sent : IMMessage());
        }
      },
      [this, sent, peer](const Value& reply) {
        const IMMessage m = messageFrom(reply["message"]);
        if (m.messageId.isEmpty() || m.from.isEmpty() || m.to.isEmpty()) return;
        *sent = m;
        addToConversation(m);
        const bool added = !sessions_.contains(peer);
        IMRecentSession& session = sessions_[peer];
        session.peer = peer;
        // The session's last message moves only to a newer id, so a send that is answered late
        // does not replace a newer message.
        if (added || olderId(session.lastMessage, m)) session.lastMessage = m;
        reportSession(peer, added);
      });
}

QList<IMMessage> HttpIMClient::messages(const QString& peer, int lastN) const {
  QList<IMMessage> result;
  if (lastN <= 0 || current_.isEmpty()) return result;
  const auto found = conversations_.constFind(peer);
  if (found == conversations_.constEnd()) return result;
  const auto& all = found.value();
  // For example, 30 held and lastN 20 give start 10 and the newest 20; with 20 or fewer held, all
  // are returned.
  const size_t start = all.size() > size_t(lastN) ? all.size() - size_t(lastN) : 0;
  for (size_t i = start; i < all.size(); ++i) result.append(all[i]);
  return result;
}


// --- users -----------------------------------------------------------------

IMUser HttpIMClient::user(const QString& account) const { return users_.value(account); }

void HttpIMClient::fetchUsers(const QStringList& accounts,
                              std::function<void(const QString& error, const QList<IMUser>& users)> completion) {
  const QString error = checkReady();
  // An empty account list answers at once with an empty list and the readiness error, which is
  // empty when the client is ready.
  if (!error.isEmpty() || accounts.isEmpty()) {
    if (completion) {
      platform::Scheduler::main().post([completion = std::move(completion), error] { completion(error, {}); });
    }
    return;
  }
  QStringList encoded;
  // Each account is encoded and the list is joined with an encoded comma: accounts a and b give
  // "a%2Cb".
  for (const QString& a : accounts) encoded << segment(a);
  const quint64 generation = generation_;
  call(
      QStringLiteral("GET"), QStringLiteral("/users?accounts=") + encoded.join(QStringLiteral("%2C")), Value(),
      [this, generation, completion](const Value& reply) {
        QList<IMUser> found;
        for (const Value& u : reply["users"].list()) {
          const QString account = u["account"].text();
          if (account.isEmpty()) continue;
          found.append(IMUser{account, u["nickname"].textOr(QString()), u["avatar"].textOr(QString()),
                              u["gender"].isNumber() ? u["gender"].intValue() : int(IMGenderUnknown)});
          // Users are cached only while the same session lasts; the caller receives them either
          // way.
          if (generation == generation_) users_.insert(account, found.last());
        }
        if (completion) completion(QString(), found);
      },
      [completion](const QString& e, int) {
        if (completion) completion(e, {});
      });
}

// --- friends and blacklist -------------------------------------------------

QStringList HttpIMClient::friends() const { return current_.isEmpty() ? QStringList() : friends_; }

bool HttpIMClient::isMyFriend(const QString& account) const { return friends().contains(account); }

void HttpIMClient::deleteFriend(const QString& account, IMCompletion completion) {
  const QString error = checkReady();
  if (!error.isEmpty()) return complete(std::move(completion), error);
  write(QStringLiteral("DELETE"), QStringLiteral("/friends/") + segment(account), Value(), std::move(completion),
        [this, account](const Value&) { friends_.removeAll(account); });
}

QStringList HttpIMClient::blacklist() const { return current_.isEmpty() ? QStringList() : blacklist_; }

bool HttpIMClient::isInBlacklist(const QString& account) const { return blacklist().contains(account); }

void HttpIMClient::addToBlacklist(const QString& account, IMCompletion completion) {
  const QString error = checkReady(account);
  if (!error.isEmpty()) return complete(std::move(completion), error);
  write(QStringLiteral("POST"), QStringLiteral("/blacklist/") + segment(account), Value(Value::Map{}),
        std::move(completion), [this, account](const Value&) {
          // Appended once, whatever the service replies.
          if (!blacklist_.contains(account)) blacklist_.append(account);
        });
}

void HttpIMClient::removeFromBlacklist(const QString& account, IMCompletion completion) {
  const QString error = checkReady(account);
  if (!error.isEmpty()) return complete(std::move(completion), error);
  write(QStringLiteral("DELETE"), QStringLiteral("/blacklist/") + segment(account), Value(), std::move(completion),
        [this, account](const Value&) { blacklist_.removeAll(account); });
}

// --- friend requests and notifications -------------------------------------

void HttpIMClient::requestFriend(const QString& account, const QString& message, IMCompletion completion) {
  const QString error = checkReady(account);
  if (!error.isEmpty()) return complete(std::move(completion), error);
  write(QStringLiteral("POST"), QStringLiteral("/friends/requests"), Value{{"to", account}, {"msg", message}},
        std::move(completion));
}

void HttpIMClient::acceptFriend(const QString& account, IMCompletion completion) {
  const QString error = checkReady(account);
  if (!error.isEmpty()) return complete(std::move(completion), error);
  write(QStringLiteral("POST"), QStringLiteral("/friends/%1/accept").arg(segment(account)), Value(Value::Map{}),
        std::move(completion), [this, account](const Value&) {
          if (!friends_.contains(account)) friends_.append(account);
        });
}

void HttpIMClient::rejectFriend(const QString& account, IMCompletion completion) {
  const QString error = checkReady(account);
  if (!error.isEmpty()) return complete(std::move(completion), error);
  write(QStringLiteral("POST"), QStringLiteral("/friends/%1/reject").arg(segment(account)), Value(Value::Map{}),
        std::move(completion));
}

QList<IMSystemNotification> HttpIMClient::systemNotifications(int limit) const {
  QList<IMSystemNotification> result;
  if (current_.isEmpty()) return result;
  for (const auto& n : notifications_) {
    // A limit of 0 or below returns an empty list.
    if (result.size() >= limit) break;
    result.append(n);
  }
  return result;
}

int HttpIMClient::unreadSystemNotificationCount() const { return current_.isEmpty() ? 0 : unreadNotifications_; }

void HttpIMClient::markAllSystemNotificationsRead() {
  if (session_.isEmpty()) return;
  for (auto& n : notifications_) n.read = true;
  // Local flags are marked read regardless; the service is told only when the counter was above 0.
  if (unreadNotifications_ == 0) return;
  unreadNotifications_ = 0;
  write(QStringLiteral("POST"), QStringLiteral("/notifications/read"), Value(Value::Map{}), nullptr);
}

void HttpIMClient::setNotificationHandled(const QString& notificationId, int handledStatus) {
  if (session_.isEmpty() || notificationId.isEmpty()) return;
  for (auto& n : notifications_) {
    // Every held notification with that id gets the new status before the write is sent.
    if (n.notificationId == notificationId) n.handledStatus = handledStatus;
  }
  write(QStringLiteral("POST"), QStringLiteral("/notifications/%1/handled").arg(segment(notificationId)),
        Value{{"status", handledStatus}}, nullptr);
}

}  // namespace services
