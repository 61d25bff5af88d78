#include "ImArea.h"

#include "platform/core/Characters.h"
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>

namespace standin {

using namespace util;

namespace {

// The service's numbers.
constexpr int kFriendOperation = 5;  // notification type
constexpr int kOpRequest = 2;
constexpr int kOpAccept = 3;
constexpr int kOpReject = 4;

// Refusals the client hands to the screens as they are.
Reply refusal(int status, const QString& msg, const QString& detail) { return Reply::error(status, status, msg, detail); }

// Every text the service keeps of a student's (a message, a request's
// postscript) holds no NUL character and is at most `most` characters long
// (as the student counts them: an emoji sequence is one);
// `what` names it to the student, `noun` in the detail.
std::optional<Reply> imTextRefusal(const QString& text, int most, const QString& what, const char* noun) {
  if (hasNul(text)) return refusal(400, what + "含有无效字符", QString("a NUL character in the %1").arg(noun));
  if (platform::Characters::count(text) > most) return refusal(400, QString("%1太长了，最多%2个字").arg(what).arg(most), QString("%1 too long").arg(noun));
  return std::nullopt;
}

// The session a messaging request names ("Authorization: IM <session>").
QString imSessionOf(const Request& r) {
  const QByteArray auth = r.header("authorization");
  return auth.startsWith("IM ") ? QString::fromLatin1(auth.mid(3)).trimmed() : QString();
}

Reply sessionRefusal(const QString& token) {
  return refusal(401, "即时通讯登录已失效，请重新登录", token.isEmpty() ? "no messaging session" : "unknown messaging session");
}

bool sameText(const QString& a, const QString& b) {
  // Compared in full whatever differs first, so that timing says nothing.
  const QByteArray x = a.toUtf8(), y = b.toUtf8();
  unsigned char diff = x.size() == y.size() ? 0 : 1;
  for (qsizetype i = 0; i < std::min(x.size(), y.size()); ++i) diff |= static_cast<unsigned char>(x[i] ^ y[i]);
  return diff == 0;
}

// Sample classmates of the demo student: one asks to be a friend, one is a
// friend already and has written. Each registered as the demo did, on a day
// some days before the world is made (`registeredDaysAgo` before its day), at
// an hour a student registers.
struct Classmate {
  const char* mobile;
  const char* name;
  int gender;  // the profile's: 0 boy, 1 girl
  const char* avatar;
  const char* school;
  const char* signature;
  int exp;
  int registeredDaysAgo;
  int registeredHour, registeredMinute;
};
constexpr Classmate kRequester{"13800000001", "小红", 1, "images/avatar_girl.png", "杭州市第一中学", "一起加油呀", 380, 6, 20, 15};
constexpr Classmate kFriend{"13800000002", "阿杰", 0, "", "杭州市第二中学", "篮球和数学都要赢", 300, 5, 18, 40};

// What the classmates did with the demo, in minutes before the world is
// made: 阿杰 and the demo have been friends for three days, and 阿杰 has
// written twice since (the demo answered the first; the last is not read
// yet); 小红 asked to be a friend a few minutes ago.
constexpr int kMinutesADay = 24 * 60;
constexpr int kFriendsForMinutes = 3 * kMinutesADay;
struct ChatLine {
  bool fromFriend;  // 阿杰's, or the demo's answer
  const char* text;
  int minutesAgo;
};
// Nothing in it tells of sessions or stars the demo's history does not hold.
constexpr ChatLine kChat[] = {
    {true, "小明，最近的数学练习你做得怎么样？", 125},
    {false, "每次都想拿三颗星，还在努力！", 120},
    {true, "加油！明天一起比比看~", 30},
};
constexpr int kRequestMinutesAgo = 10;

// The minutes from a classmate's registration to the moment the world is
// made when it is made just after midnight, the fewest they can be.
constexpr int leastMinutesRegistered(const Classmate& c) {
  return c.registeredDaysAgo * kMinutesADay - (c.registeredHour * 60 + c.registeredMinute);
}
// Each registered a day or more before the first thing they did with the
// demo, whenever the world is made.
static_assert(leastMinutesRegistered(kRequester) >= kRequestMinutesAgo + kMinutesADay);
static_assert(leastMinutesRegistered(kFriend) >= kFriendsForMinutes + kMinutesADay);
static_assert(std::ranges::all_of(kChat, [](const ChatLine& l) { return l.minutesAgo < kFriendsForMinutes; }));

}  // namespace

qint64 ImArea::uidOf(const QString& account) {
  static const QRegularExpression re("^kmim([1-9][0-9]{0,17})$");
  const auto m = re.match(account);
  return m.hasMatch() ? m.captured(1).toLongLong() : 0;
}

int ImArea::imGender(const QJsonValue& profileGender) {
  QString text;
  if (!scalarText(profileGender, &text)) return 2;
  if (text == "0") return 1;
  if (text == "1") return 0;
  return 2;
}

QStringList ImArea::tables() const {
  return {
      // Sessions of the messaging clients; at_ms: when last used (to the minute).
      "CREATE TABLE IF NOT EXISTS im_logins (token TEXT PRIMARY KEY, uid INTEGER NOT NULL, at_ms INTEGER NOT NULL)",
      "CREATE INDEX IF NOT EXISTS im_logins_by_student ON im_logins (uid)",
      "CREATE INDEX IF NOT EXISTS im_logins_by_use ON im_logins (at_ms)",
      // Sessions that ended (sign-out, sign-in elsewhere, reset, idleness,
      // logout) in the last kEndedKeptMs: a logout of one is answered as one.
      "CREATE TABLE IF NOT EXISTS im_ended_logins (token TEXT PRIMARY KEY, uid INTEGER NOT NULL, ended_ms INTEGER NOT NULL)",
      "CREATE INDEX IF NOT EXISTS im_ended_logins_by_age ON im_ended_logins (ended_ms)",
      // Friendships, one row per side.
      "CREATE TABLE IF NOT EXISTS im_friends (uid INTEGER NOT NULL, friend INTEGER NOT NULL, at_ms INTEGER NOT NULL, "
      "PRIMARY KEY (uid, friend))",
      "CREATE TABLE IF NOT EXISTS im_blacklist (uid INTEGER NOT NULL, blocked INTEGER NOT NULL, at_ms INTEGER NOT NULL, "
      "PRIMARY KEY (uid, blocked))",
      // Friend requests waiting for an answer.
      "CREATE TABLE IF NOT EXISTS im_requests (to_uid INTEGER NOT NULL, from_uid INTEGER NOT NULL, at_ms INTEGER NOT NULL, "
      "PRIMARY KEY (to_uid, from_uid))",
      "CREATE TABLE IF NOT EXISTS im_notifications (id INTEGER PRIMARY KEY, uid INTEGER NOT NULL, from_uid INTEGER NOT NULL, "
      "type INTEGER NOT NULL, operation INTEGER NOT NULL, postscript TEXT NOT NULL, at_ms INTEGER NOT NULL, "
      "read INTEGER NOT NULL DEFAULT 0, handled INTEGER NOT NULL DEFAULT 0)",
      "CREATE INDEX IF NOT EXISTS im_notifications_by_student ON im_notifications (uid, id DESC)",
      "CREATE INDEX IF NOT EXISTS im_notifications_unread ON im_notifications (uid, read)",
      "CREATE INDEX IF NOT EXISTS im_notifications_by_sender ON im_notifications (uid, from_uid, operation)",
      // Messages of each pair (lo < hi, or both the same for notes to oneself);
      // delivered 0: the recipient has the sender on its blacklist.
      "CREATE TABLE IF NOT EXISTS im_messages (id INTEGER PRIMARY KEY, lo INTEGER NOT NULL, hi INTEGER NOT NULL, "
      "sender INTEGER NOT NULL, recipient INTEGER NOT NULL, text TEXT NOT NULL, at_ms INTEGER NOT NULL, "
      "delivered INTEGER NOT NULL)",
      "CREATE INDEX IF NOT EXISTS im_messages_by_pair ON im_messages (lo, hi, id DESC)",
      "CREATE INDEX IF NOT EXISTS im_messages_to ON im_messages (recipient, id)",
      "CREATE INDEX IF NOT EXISTS im_messages_from ON im_messages (sender, id)",
      // Each side's recent conversations: the last message and the unread count.
      "CREATE TABLE IF NOT EXISTS im_sessions (uid INTEGER NOT NULL, peer INTEGER NOT NULL, last_id INTEGER NOT NULL, "
      "unread INTEGER NOT NULL DEFAULT 0, PRIMARY KEY (uid, peer))",
      "CREATE INDEX IF NOT EXISTS im_sessions_recent ON im_sessions (uid, last_id DESC)",
      // What each student's clients have seen: up by one with every change.
      "CREATE TABLE IF NOT EXISTS im_revisions (uid INTEGER PRIMARY KEY, rev INTEGER NOT NULL)",
  };
}

// Two classmates of the demo student (same password), each registered some
// days before the world is made, and what they did with the demo since,
// played at its moments. The friendship and the messages are written as
// they stand; the friend request goes through its route. What the
// classmates gathered by now (their study points) is theirs as the world is
// made.
void ImArea::seed() {
  const DemoStudent& demo = w.content().demo;
  const qint64 me = w.studentByUsername(demo.mobile);
  if (!me) return;
  const QDateTime now = w.now();
  const QString password = md5Hex(demo.password);
  for (const Classmate& c : {kRequester, kFriend}) {
    const QDateTime registered(now.date().addDays(-c.registeredDaysAgo), QTime(c.registeredHour, c.registeredMinute));
    w.playAt(registered, [this, c, password] {
      w.createStudent(c.mobile, password,
                      QJsonObject{{"realname", c.name}, {"gender", c.gender}, {"avatar", c.avatar}, {"grade", 7},
                                  {"province", "浙江省"}, {"city", "杭州市"}, {"school", c.school}, {"signature", c.signature}});
    });
    w.playAt(now, [this, c] {
      const qint64 uid = w.studentByMobile(c.mobile);
      World::Figures f = w.figures(uid);
      f.exp = c.exp;
      w.setFigures(uid, f);
    });
  }
  auto minutesAgo = [&now](int minutes) { return now.addSecs(-60LL * minutes); };

  w.playAt(minutesAgo(kFriendsForMinutes), [this, me] {
    const qint64 jie = w.studentByMobile(kFriend.mobile);
    for (const auto& [a, b] : {std::pair{me, jie}, std::pair{jie, me}}) {
      w.exec("INSERT INTO im_friends (uid, friend, at_ms) VALUES (?, ?, ?)", {a, b, w.nowMs()});
    }
  });
  for (const ChatLine& line : kChat) {
    w.playAt(minutesAgo(line.minutesAgo), [this, me, line] {
      const qint64 jie = w.studentByMobile(kFriend.mobile);
      const qint64 from = line.fromFriend ? jie : me, to = line.fromFriend ? me : jie;
      // Whoever writes has read what came before.
      w.exec("UPDATE im_sessions SET unread = 0 WHERE uid = ? AND peer = ?", {from, to});
      addMessage(from, to, QString::fromUtf8(line.text), w.nowMs());
    });
  }
  w.playAt(minutesAgo(kRequestMinutesAgo), [this, me] {
    Request r;
    r.uid = w.studentByMobile(kRequester.mobile);
    r.body = QJsonDocument(QJsonObject{{"to", accountOf(me)}, {"msg", "我是小红"}}).toJson(QJsonDocument::Compact);
    requestFriend(r);
  });
}

Routes::Handler ImArea::signedIn(Handler h) {
  return [this, h](const Request& request) {
    const QString token = imSessionOf(request);
    qint64 uid = 0, usedMs = 0;
    if (!token.isEmpty()) {
      QSqlQuery q = w.exec("SELECT uid, at_ms FROM im_logins WHERE token = ?", {token});
      if (q.next()) {
        uid = q.value(0).toLongLong();
        usedMs = q.value(1).toLongLong();
      }
    }
    const qint64 now = w.nowMs();
    if (uid && now - usedMs > kIdleMs) {
      endLogins(w, "token = ?", {token});
      uid = 0;
    }
    if (!uid || !w.hasStudent(uid)) return sessionRefusal(token);
    // Noted once a minute at most: a client looks every few seconds.
    if (now - usedMs >= 60 * 1000) w.exec("UPDATE im_logins SET at_ms = ? WHERE token = ?", {now, token});
    Request r = request;
    r.token = token;
    r.uid = uid;
    return (this->*h)(r);
  };
}

void ImArea::addRoutes(Routes& routes) {
  using A = Routes::Access;
  routes.add("POST", kImBase + "/login", A::Open, [this](const Request& r) { return login(r); });
  routes.add("POST", kImBase + "/logout", A::Open, [this](const Request& r) { return logout(r); });
  routes.add("GET", kImBase + "/sync", A::Open, signedIn(&ImArea::sync));
  routes.add("GET", kImBase + "/users", A::Open, signedIn(&ImArea::users));
  routes.add("POST", kImBase + "/messages", A::Open, signedIn(&ImArea::send));
  routes.add("POST", kImBase + "/sessions/*/read", A::Open, signedIn(&ImArea::markRead));
  routes.add("POST", kImBase + "/friends/requests", A::Open, signedIn(&ImArea::requestFriend));
  routes.add("POST", kImBase + "/friends/*/accept", A::Open, signedIn(&ImArea::acceptFriend));
  routes.add("POST", kImBase + "/friends/*/reject", A::Open, signedIn(&ImArea::rejectFriend));
  routes.add("DELETE", kImBase + "/friends/*", A::Open, signedIn(&ImArea::deleteFriend));
  routes.add("POST", kImBase + "/blacklist/*", A::Open, signedIn(&ImArea::addToBlacklist));
  routes.add("DELETE", kImBase + "/blacklist/*", A::Open, signedIn(&ImArea::removeFromBlacklist));
  routes.add("POST", kImBase + "/notifications/read", A::Open, signedIn(&ImArea::readNotifications));
  routes.add("POST", kImBase + "/notifications/*/handled", A::Open, signedIn(&ImArea::handleNotification));
}

// ---------------------------------------------------------------- state

void ImArea::bump(qint64 uid) {
  w.exec("INSERT INTO im_revisions (uid, rev) VALUES (?, 1) ON CONFLICT (uid) DO UPDATE SET rev = rev + 1", {uid});
}

qint64 ImArea::revision(qint64 uid) {
  return w.value("SELECT rev FROM im_revisions WHERE uid = ?", {uid}, 0).toLongLong();
}

bool ImArea::isFriend(qint64 uid, qint64 other) {
  return w.value("SELECT 1 FROM im_friends WHERE uid = ? AND friend = ?", {uid, other}).isValid();
}

bool ImArea::blocks(qint64 uid, qint64 other) {
  return w.value("SELECT 1 FROM im_blacklist WHERE uid = ? AND blocked = ?", {uid, other}).isValid();
}

std::optional<Reply> ImArea::peerOf(const QString& account, qint64* uid) {
  *uid = uidOf(account);
  if (!*uid || !w.hasStudent(*uid)) return refusal(404, "对方账号不存在", "no messaging account " + account.left(40));
  return std::nullopt;
}

qint64 ImArea::addMessage(qint64 from, qint64 to, const QString& text, qint64 atMs) {
  const bool delivered = from == to || !blocks(to, from);
  w.exec("INSERT INTO im_messages (lo, hi, sender, recipient, text, at_ms, delivered) VALUES (?, ?, ?, ?, ?, ?, ?)",
         {std::min(from, to), std::max(from, to), from, to, text, atMs, delivered ? 1 : 0});
  const qint64 id = w.value("SELECT last_insert_rowid()").toLongLong();
  w.exec("INSERT INTO im_sessions (uid, peer, last_id, unread) VALUES (?, ?, ?, 0) "
         "ON CONFLICT (uid, peer) DO UPDATE SET last_id = excluded.last_id",
         {from, to, id});
  bump(from);
  if (delivered && from != to) {
    w.exec("INSERT INTO im_sessions (uid, peer, last_id, unread) VALUES (?, ?, ?, 1) "
           "ON CONFLICT (uid, peer) DO UPDATE SET last_id = excluded.last_id, unread = unread + 1",
           {to, from, id});
    bump(to);
  }
  return id;
}

void ImArea::addNotification(qint64 to, qint64 from, int operation, const QString& postscript) {
  w.exec("INSERT INTO im_notifications (uid, from_uid, type, operation, postscript, at_ms) VALUES (?, ?, ?, ?, ?, ?)",
         {to, from, kFriendOperation, operation, postscript, w.nowMs()});
  bump(to);
}

QJsonObject ImArea::userJson(qint64 uid) { return userJson(uid, w.profileFields(uid)); }

QJsonObject ImArea::userJson(qint64 uid, const QJsonObject& profile) {
  return QJsonObject{{"account", accountOf(uid)},
                     {"nickname", profile.value("realname").toString()},
                     {"avatar", profile.value("avatar").toString()},
                     {"gender", imGender(profile.value("gender"))}};
}

namespace {

const QString kMessageColumns = QStringLiteral("SELECT id, sender, recipient, text, at_ms FROM im_messages ");

QJsonObject messageJson(const QSqlQuery& q, int first = 0) {
  return QJsonObject{{"id", q.value(first).toLongLong()},
                     {"from", ImArea::accountOf(q.value(first + 1).toLongLong())},
                     {"to", ImArea::accountOf(q.value(first + 2).toLongLong())},
                     {"text", q.value(first + 3).toString()},
                     {"time", q.value(first + 4).toLongLong() / 1000.0}};
}

}  // namespace

// What a client holds of the student: friends, blacklist, recent
// conversations, notifications, the user records they name, and the messages
// after `after` (a message id; -1 for none: the last messages of each recent
// conversation instead, with the cursor set to the newest).
QJsonObject ImArea::snapshot(qint64 uid, qint64 after, bool withHistory) {
  QSet<qint64> named{uid};
  auto accounts = [&](QSqlQuery q) {
    QJsonArray out;
    while (q.next()) {
      named.insert(q.value(0).toLongLong());
      out.append(accountOf(q.value(0).toLongLong()));
    }
    return out;
  };
  QJsonObject o{{"code", 0}, {"changed", true}, {"rev", revision(uid)}, {"account", accountOf(uid)}};
  o.insert("friends", accounts(w.exec("SELECT friend FROM im_friends WHERE uid = ? ORDER BY at_ms, friend", {uid})));
  o.insert("blacklist", accounts(w.exec("SELECT blocked FROM im_blacklist WHERE uid = ? ORDER BY at_ms, blocked", {uid})));

  QJsonArray sessions;
  QList<qint64> peers;
  QSqlQuery s = w.exec("SELECT s.peer, s.unread, m.id, m.sender, m.recipient, m.text, m.at_ms FROM im_sessions s "
                       "JOIN im_messages m ON m.id = s.last_id WHERE s.uid = ? ORDER BY s.last_id DESC LIMIT ?",
                       {uid, kSessions});
  while (s.next()) {
    const qint64 peer = s.value(0).toLongLong();
    named.insert(peer);
    peers << peer;
    sessions.append(QJsonObject{{"peer", accountOf(peer)}, {"unread", s.value(1).toInt()}, {"last", messageJson(s, 2)}});
  }
  o.insert("sessions", sessions);

  QJsonArray notes;
  QSqlQuery n = w.exec("SELECT id, from_uid, type, operation, postscript, at_ms, read, handled FROM im_notifications "
                       "WHERE uid = ? ORDER BY id DESC LIMIT ?",
                       {uid, kNotifications});
  while (n.next()) {
    named.insert(n.value(1).toLongLong());
    notes.append(QJsonObject{{"id", n.value(0).toLongLong()},
                             {"from", accountOf(n.value(1).toLongLong())},
                             {"to", accountOf(uid)},
                             {"type", n.value(2).toInt()},
                             {"operation", n.value(3).toInt()},
                             {"postscript", n.value(4).toString()},
                             {"time", n.value(5).toLongLong() / 1000.0},
                             {"read", n.value(6).toInt() != 0},
                             {"handled", n.value(7).toInt()}});
  }
  o.insert("notifications", notes);
  o.insert("unreadNotifications",
           w.value("SELECT COUNT(*) FROM im_notifications WHERE uid = ? AND read = 0", {uid}, 0).toInt());

  if (withHistory) {
    QJsonObject histories;
    for (qint64 peer : peers) {
      QSqlQuery h = w.exec(kMessageColumns + "WHERE lo = ? AND hi = ? AND (sender = ? OR delivered = 1) "
                                             "ORDER BY id DESC LIMIT ?",
                           {std::min(uid, peer), std::max(uid, peer), uid, kHistory});
      QJsonArray list;
      while (h.next()) list.prepend(messageJson(h));
      histories.insert(accountOf(peer), list);
    }
    o.insert("histories", histories);
    const qint64 in = w.value("SELECT MAX(id) FROM im_messages WHERE recipient = ?", {uid}, 0).toLongLong();
    const qint64 out = w.value("SELECT MAX(id) FROM im_messages WHERE sender = ?", {uid}, 0).toLongLong();
    o.insert("messages", QJsonArray{});
    o.insert("cursor", std::max(in, out));
    o.insert("more", false);
  } else {
    // The student's own messages too: another device of the same student sent them.
    QList<QPair<qint64, QJsonObject>> found;
    for (const char* where : {"WHERE recipient = ? AND delivered = 1 AND id > ? ", "WHERE sender = ? AND id > ? "}) {
      QSqlQuery q = w.exec(kMessageColumns + where + "ORDER BY id LIMIT ?", {uid, after, kNewMessages + 1});
      while (q.next()) {
        const QJsonObject m = messageJson(q);
        found.append({q.value(0).toLongLong(), m});
      }
    }
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    QJsonArray messages;
    qint64 cursor = after;
    for (int i = 0; i < found.size() && i < kNewMessages; ++i) {
      messages.append(found[i].second);
      cursor = found[i].first;
      named.insert(uidOf(found[i].second.value("from").toString()));
      named.insert(uidOf(found[i].second.value("to").toString()));
    }
    o.insert("messages", messages);
    o.insert("cursor", cursor);
    o.insert("more", found.size() > kNewMessages);
  }

  // The records of everyone named, in one query (the ids go as one JSON
  // array, so that no count of people meets a limit of bound values), in the
  // order of their ids; a name that is no student's has none.
  QJsonArray ids;
  for (qint64 id : named) {
    if (id) ids.append(id);
  }
  QJsonArray users;
  QSqlQuery u = w.exec("SELECT uid, profile FROM students WHERE uid IN (SELECT value FROM json_each(?)) ORDER BY uid",
                       {QString::fromUtf8(QJsonDocument(ids).toJson(QJsonDocument::Compact))});
  while (u.next()) {
    users.append(userJson(u.value(0).toLongLong(),
                          QJsonDocument::fromJson(u.value(1).toString().toUtf8()).object()));
  }
  o.insert("users", users);
  return o;
}

// ---------------------------------------------------------------- routes

Reply ImArea::login(const Request& r) {
  QJsonObject body;
  if (auto bad = parseJsonBody(r, &body)) return *bad;
  if (r.header("appkey").trimmed().isEmpty()) return refusal(400, "即时通讯应用未注册", "the AppKey header is missing");
  const QString account = body.value("accid").toString();
  const QString token = body.value("token").toString();
  const qint64 uid = uidOf(account);
  // One answer for an unknown account and a wrong token alike.
  if (!uid || token.isEmpty() || !w.hasStudent(uid) || !sameText(token, w.acctoken(uid))) {
    return refusal(403, "即时通讯账号或令牌错误", "account or token refused");
  }
  // Sessions left idle (clients that went away without logging out) end.
  endLogins(w, "at_ms < ?", {w.nowMs() - kIdleMs});
  const QString session = World::newToken();
  w.exec("INSERT INTO im_logins (token, uid, at_ms) VALUES (?, ?, ?)", {session, uid, w.nowMs()});
  return Reply::ok({{"session", session}, {"account", accountOf(uid)}});
}

void ImArea::endLogins(World& w, const QString& where, const QVariantList& args) {
  const qint64 now = w.nowMs();
  w.exec("DELETE FROM im_ended_logins WHERE ended_ms < ?", {now - kEndedKeptMs});
  w.exec("INSERT OR REPLACE INTO im_ended_logins (token, uid, ended_ms) SELECT token, uid, ? FROM im_logins WHERE " + where,
         QVariantList{now} + args);
  w.exec("DELETE FROM im_logins WHERE " + where, args);
}

void ImArea::endSessionsOf(World& w, qint64 uid) { endLogins(w, "uid = ?", {uid}); }

// Ends the session. One the service gave that has ended already (the API's
// sign-out ends it before the client logs out) is answered as a logout: the
// session is over either way. A session it never gave, or none, is refused
// as every route refuses it.
Reply ImArea::logout(const Request& r) {
  const QString token = imSessionOf(r);
  if (token.isEmpty()) return sessionRefusal(token);
  endLogins(w, "token = ?", {token});
  if (!w.value("SELECT 1 FROM im_ended_logins WHERE token = ?", {token}).isValid()) return sessionRefusal(token);
  return Reply::ok();
}

// "rev": the revision the client holds (-1: none); "after": the last message
// id it holds (-1: none yet, send the last messages of each conversation).
Reply ImArea::sync(const Request& r) {
  bool okRev = true, okAfter = true;
  const qint64 rev = r.hasQuery("rev") ? r.queryValue("rev").toLongLong(&okRev) : -1;
  const qint64 after = r.hasQuery("after") ? r.queryValue("after").toLongLong(&okAfter) : -1;
  if (!okRev || !okAfter) return badRequest("rev and after must be integers");
  const qint64 current = revision(r.uid);
  if (after >= 0 && rev == current) return Reply::json(QJsonObject{{"code", 0}, {"changed", false}, {"rev", current}});
  return Reply::json(snapshot(r.uid, after, after < 0));
}

Reply ImArea::users(const Request& r) {
  const QStringList asked = r.queryValue("accounts").split(',', Qt::SkipEmptyParts);
  if (asked.size() > 100) return badRequest("at most 100 accounts at once");
  QJsonArray out;
  for (const QString& account : asked) {
    const qint64 uid = uidOf(account.trimmed());
    if (uid && w.hasStudent(uid)) out.append(userJson(uid));
  }
  return Reply::ok({{"users", out}});
}

Reply ImArea::send(const Request& r) {
  QJsonObject body;
  if (auto bad = parseJsonBody(r, &body)) return *bad;
  qint64 to = 0;
  if (auto bad = peerOf(body.value("to").toString(), &to)) return *bad;
  const QString text = body.value("text").toString();
  if (text.trimmed().isEmpty()) return refusal(400, "消息内容不能为空", "empty text");
  if (auto bad = imTextRefusal(text, kMaxText, "消息", "text")) return *bad;
  const qint64 id = addMessage(r.uid, to, text, w.nowMs());
  QSqlQuery q = w.exec(kMessageColumns + "WHERE id = ?", {id});
  q.next();
  return Reply::ok({{"message", messageJson(q)}});
}

Reply ImArea::markRead(const Request& r) {
  qint64 peer = 0;
  if (auto bad = peerOf(r.args.value(0), &peer)) return *bad;
  if (w.exec("UPDATE im_sessions SET unread = 0 WHERE uid = ? AND peer = ? AND unread > 0", {r.uid, peer})
          .numRowsAffected() > 0) {
    bump(r.uid);
  }
  return Reply::ok();
}

Reply ImArea::requestFriend(const Request& r) {
  QJsonObject body;
  if (auto bad = parseJsonBody(r, &body)) return *bad;
  qint64 to = 0;
  if (auto bad = peerOf(body.value("to").toString(), &to)) return *bad;
  const QString postscript = body.value("msg").toString();
  if (to == r.uid) return refusal(400, "不能对自己进行此操作", "a request to oneself");
  if (auto bad = imTextRefusal(postscript, kMaxPostscript, "附言", "postscript")) return *bad;
  if (isFriend(r.uid, to)) return refusal(409, "对方已经是你的好友", "already friends");
  // A student who has the asker on the blacklist never hears of the request.
  if (blocks(to, r.uid)) return Reply::ok();
  w.exec("INSERT OR REPLACE INTO im_requests (to_uid, from_uid, at_ms) VALUES (?, ?, ?)", {to, r.uid, w.nowMs()});
  // A request asked again replaces the earlier one's notification: one
  // student asking over and over fills no mailbox.
  w.exec("DELETE FROM im_notifications WHERE uid = ? AND from_uid = ? AND operation = ?", {to, r.uid, kOpRequest});
  addNotification(to, r.uid, kOpRequest, postscript);
  return Reply::ok();
}

Reply ImArea::answerRequest(const Request& r, bool accept) {
  qint64 from = 0;
  if (auto bad = peerOf(r.args.value(0), &from)) return *bad;
  if (w.exec("DELETE FROM im_requests WHERE to_uid = ? AND from_uid = ?", {r.uid, from}).numRowsAffected() == 0) {
    return refusal(404, "没有找到该好友申请", "no request waits from that account");
  }
  if (accept) {
    for (const auto& [a, b] : {std::pair{r.uid, from}, std::pair{from, r.uid}}) {
      w.exec("INSERT OR IGNORE INTO im_friends (uid, friend, at_ms) VALUES (?, ?, ?)", {a, b, w.nowMs()});
    }
    // A request the other way is answered by the friendship too.
    w.exec("DELETE FROM im_requests WHERE to_uid = ? AND from_uid = ?", {from, r.uid});
    bump(r.uid);
  }
  addNotification(from, r.uid, accept ? kOpAccept : kOpReject, QString());
  return Reply::ok();
}

Reply ImArea::acceptFriend(const Request& r) { return answerRequest(r, true); }
Reply ImArea::rejectFriend(const Request& r) { return answerRequest(r, false); }

Reply ImArea::deleteFriend(const Request& r) {
  qint64 other = 0;
  if (auto bad = peerOf(r.args.value(0), &other)) return *bad;
  if (!isFriend(r.uid, other)) return refusal(409, "对方不是你的好友", "not friends");
  w.exec("DELETE FROM im_friends WHERE (uid = ? AND friend = ?) OR (uid = ? AND friend = ?)", {r.uid, other, other, r.uid});
  bump(r.uid);
  bump(other);
  return Reply::ok();
}

Reply ImArea::addToBlacklist(const Request& r) {
  qint64 other = 0;
  if (auto bad = peerOf(r.args.value(0), &other)) return *bad;
  if (other == r.uid) return refusal(400, "不能对自己进行此操作", "blacklisting oneself");
  if (w.exec("INSERT OR IGNORE INTO im_blacklist (uid, blocked, at_ms) VALUES (?, ?, ?)", {r.uid, other, w.nowMs()})
          .numRowsAffected() > 0) {
    bump(r.uid);
  }
  return Reply::ok();
}

Reply ImArea::removeFromBlacklist(const Request& r) {
  qint64 other = 0;
  if (auto bad = peerOf(r.args.value(0), &other)) return *bad;
  if (w.exec("DELETE FROM im_blacklist WHERE uid = ? AND blocked = ?", {r.uid, other}).numRowsAffected() > 0) bump(r.uid);
  return Reply::ok();
}

Reply ImArea::readNotifications(const Request& r) {
  if (w.exec("UPDATE im_notifications SET read = 1 WHERE uid = ? AND read = 0", {r.uid}).numRowsAffected() > 0) {
    bump(r.uid);
  }
  return Reply::ok();
}

Reply ImArea::handleNotification(const Request& r) {
  qint64 id = 0;
  if (!parseId(r.args.value(0), &id)) return badRequest("the notification id must be an integer");
  QJsonObject body;
  if (auto bad = parseJsonBody(r, &body)) return *bad;
  const QJsonValue status = body.value("status");
  if (!status.isDouble() || status.toDouble() != double(status.toInt()) || status.toInt() < 0) {
    return badRequest("status must be a whole number of 0 or more");
  }
  // Only the student's own notification.
  if (w.exec("UPDATE im_notifications SET handled = ? WHERE id = ? AND uid = ?", {status.toInt(), id, r.uid})
          .numRowsAffected() == 0 &&
      !w.value("SELECT 1 FROM im_notifications WHERE id = ? AND uid = ?", {id, r.uid}).isValid()) {
    return refusal(404, "没有这条通知", "no such notification of this student");
  }
  bump(r.uid);
  return Reply::ok();
}

}  // namespace standin
