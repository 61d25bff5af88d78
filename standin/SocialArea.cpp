#include "SocialArea.h"

#include "ImArea.h"
#include "PointsArea.h"
#include "StudyArea.h"

#include <QJsonDocument>
#include <algorithm>
#include <utility>

namespace standin {

using namespace util;

namespace {

const QString kTimeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

// The demo student's invitees and their income of the day.
struct Invitee {
  const char* name;
  int gender;  // 0 boy, 1 girl
  int points;
};
// A friend counts in the gold mine from level 20, as its page says. The
// demo's are not students of the sample world, and have names no student of
// it has: a classmate or a student of the rank board of that name, below
// that level, would read as a gold-mine friend the rule does not allow.
constexpr Invitee kDemoInvitees[] = {{"朵朵", 1, 35}, {"小宇", 0, 13}};
// The demo claimed its gold mine's coins once, this many days before.
constexpr int kDemoGoldMineDaysAgo = 6;

QString dayKey(const QDateTime& t) { return t.date().toString(Qt::ISODate); }

int claimedOn(World& w, qint64 uid, const QString& day) {
  return w.value("SELECT points FROM social_goldmine WHERE uid = ? AND day = ?", {uid, day}, 0).toInt();
}

// A refusal whose words the screens show: "msg" and "detail" both Chinese.
Reply shown(int status, int code, const QString& text) { return Reply::error(status, code, text, text); }

}  // namespace

QStringList SocialArea::tables() const {
  return {
      // One row per message; "body" holds the fields as served beside id,
      // mtime and status (0 unread, 1 read, 2 coins claimed).
      "CREATE TABLE IF NOT EXISTS social_messages (id INTEGER PRIMARY KEY, uid INTEGER NOT NULL, "
      "mtime TEXT NOT NULL, status INTEGER NOT NULL DEFAULT 0, body TEXT NOT NULL)",
      "CREATE INDEX IF NOT EXISTS social_messages_by_student ON social_messages (uid, mtime DESC, id DESC)",
      "CREATE INDEX IF NOT EXISTS social_messages_unread ON social_messages (uid, status)",
      // The coins a message carries.
      "CREATE TABLE IF NOT EXISTS social_claims (message_id INTEGER PRIMARY KEY, uid INTEGER NOT NULL, "
      "points INTEGER NOT NULL)",
      // Gold-mine claims, one a day.
      "CREATE TABLE IF NOT EXISTS social_goldmine (uid INTEGER NOT NULL, day TEXT NOT NULL, points INTEGER NOT NULL, "
      "PRIMARY KEY (uid, day))",
      // Each student's own invitees (in the order invited) and their income of the day.
      "CREATE TABLE IF NOT EXISTS social_invitees (uid INTEGER NOT NULL, ord INTEGER NOT NULL, name TEXT NOT NULL, "
      "gender INTEGER NOT NULL, points INTEGER NOT NULL, PRIMARY KEY (uid, ord))",
  };
}

void SocialArea::addRoutes(Routes& routes) {
  using A = Routes::Access;
  auto bind = [this](Reply (SocialArea::*h)(const Request&)) { return [this, h](const Request& r) { return (this->*h)(r); }; };
  routes.add("GET", kApiBase + "/users/messages", A::Student, bind(&SocialArea::messages));
  routes.add("GET", kApiBase + "/users/messages/more", A::Student, bind(&SocialArea::messagesMore));
  routes.add("GET", kApiBase + "/users/messages/*/markread", A::Student, bind(&SocialArea::markRead));
  routes.add("GET", kApiBase + "/users/messages/*/rewards", A::Student, bind(&SocialArea::claimMessage));
  routes.add("GET", kApiBase + "/users/im/friends/*", A::Student, bind(&SocialArea::friendCard));
  routes.add("GET", kWebBase + "/invit/info", A::Student, bind(&SocialArea::inviteInfo));
  routes.add("GET", kWebBase + "/invit/rewards", A::Student, bind(&SocialArea::inviteRewards));
  routes.add("GET", kWebBase + "/invit/join", A::Open, bind(&SocialArea::invitePage));
}

// A message of the content for one student; "points" makes it carry coins,
// claimable for "validMinutes" from its date.
qint64 SocialArea::addMessage(qint64 uid, QJsonObject m, const QDateTime& at) {
  const int points = m.take("points").toInt();
  const int validMinutes = m.take("validMinutes").toInt();
  m.remove("aurl");  // made when served: it names the host the student reached
  if (points > 0) {
    if (m.value("aname").toString().isEmpty()) m.insert("aname", "领取");
    m.insert("etime", at.addSecs(60LL * validMinutes).toString(kTimeFormat));
  } else {
    if (!m.contains("aname")) m.insert("aname", "");
    if (!m.contains("etime")) m.insert("etime", "");
  }
  // Ids go on from the highest kept (states made before the series existed).
  const qint64 first = std::max<qint64>(301, w.value("SELECT MAX(id) FROM social_messages", {}, 0).toLongLong() + 1);
  const qint64 id = w.nextId("social_messages", first);
  w.exec("INSERT INTO social_messages (id, uid, mtime, status, body) VALUES (?, ?, ?, 0, ?)",
         {id, uid, util::timeText(at), QString::fromUtf8(QJsonDocument(m).toJson(QJsonDocument::Compact))});
  if (points > 0) w.exec("INSERT INTO social_claims (message_id, uid, points) VALUES (?, ?, ?)", {id, uid, points});
  return id;
}

// A new student finds the notices of the sample content as its account is
// made (the last of them on top).
void SocialArea::studentCreated(qint64 uid) {
  const QDateTime created = w.now();
  for (const QJsonValue& v : w.content().messages) addMessage(uid, v.toObject(), created);
}

// The demo student's part of its history: minutes after registering it read
// its notices and claimed the coins they carried; a weekly report came at
// the start of each week (Monday, 5:00) since, of the sessions of the week
// before, those older than six days read; and it claimed its gold mine's
// coins six days back. Reading, claiming and the gold mine go through their
// routes.
void SocialArea::seed() {
  const qint64 uid = w.studentByUsername(w.content().demo.mobile);
  if (!uid) return;
  const QDateTime now = w.now(), registered = w.createdAt(uid);
  w.playAt(registered.addSecs(600), [this, uid] {
    QList<std::pair<qint64, bool>> notices;  // id, carries coins
    QSqlQuery q = w.exec("SELECT m.id, c.points IS NOT NULL FROM social_messages m "
                         "LEFT JOIN social_claims c ON c.message_id = m.id WHERE m.uid = ?",
                         {uid});
    while (q.next()) notices.append({q.value(0).toLongLong(), q.value(1).toBool()});
    for (const auto& [id, coins] : notices) {
      Request r;
      r.uid = uid;
      r.args << QString::number(id);
      if (coins) claimMessage(r);
      else markRead(r);
    }
  });
  const QDate firstDay = PointsArea::dayOf(registered);
  int week = 0;
  for (QDate monday = firstDay.addDays(8 - firstDay.dayOfWeek());; monday = monday.addDays(7)) {
    const QDateTime at(monday, QTime(PointsArea::kOpeningHour, 0));
    if (at > now) break;
    w.playAt(at, [this, uid, at, number = ++week, read = at < now.addDays(-6)] {
      const QDateTime since = std::max(w.createdAt(uid), at.addDays(-7));
      const StudyArea::Totals t = StudyArea::totals(w, uid, since.toMSecsSinceEpoch(), at.toMSecsSinceEpoch());
      const qint64 id = addMessage(uid,
                 QJsonObject{{"mtype", 0},
                             {"msg", QString("第%1周学习周报：这一周完成练习%2次，答对%3题。<br>继续保持，下周再接再厉！")
                                         .arg(number)
                                         .arg(t.sessions)
                                         .arg(t.correct)}},
                 at);
      if (read) w.exec("UPDATE social_messages SET status = 1 WHERE id = ?", {id});
    });
  }
  for (const Invitee& i : kDemoInvitees) addInvitee(w, uid, QString::fromUtf8(i.name), i.gender, i.points);
  w.playAt(QDateTime(now.date().addDays(-kDemoGoldMineDaysAgo), QTime(12, 30)), [this, uid] {
    Request r;
    r.uid = uid;
    inviteRewards(r);
  });
}

int SocialArea::unreadMessages(World& w, qint64 uid) {
  return w.value("SELECT COUNT(*) FROM social_messages WHERE uid = ? AND status = 0", {uid}, 0).toInt();
}

// ---------------------------------------------------------------- mailbox

QJsonArray SocialArea::messagesOf(const Request& r, QSqlQuery q) {
  const QString host = QString::fromLatin1(r.header("host")).trimmed();
  QJsonArray out;
  while (q.next()) {
    QJsonObject m = QJsonDocument::fromJson(q.value(3).toString().toUtf8()).object();
    const qint64 id = q.value(0).toLongLong();
    m.insert("id", id);
    m.insert("mtime", q.value(1).toString());
    m.insert("status", q.value(2).toInt());
    const bool claimable = !q.value(4).isNull();
    m.insert("aurl", claimable && !host.isEmpty() ? QString("http://%1%2/users/messages/%3/rewards").arg(host, kApiBase).arg(id)
                                                  : QString());
    out.append(m);
  }
  return out;
}

Reply SocialArea::messages(const Request& r) {
  return Reply::json(messagesOf(r, w.exec("SELECT m.id, m.mtime, m.status, m.body, c.points FROM social_messages m "
                                          "LEFT JOIN social_claims c ON c.message_id = m.id WHERE m.uid = ? "
                                          "ORDER BY m.mtime DESC, m.id DESC LIMIT ?",
                                          {r.uid, kMessagesPage})));
}

// The messages that follow the one with "lastid" (the student's own), "n" of them.
Reply SocialArea::messagesMore(const Request& r) {
  int n = 0;
  if (auto refused = parsePageSize(r, kMessagesPage, &n)) return *refused;
  qint64 lastId = 0;
  if (!parseId(r.queryValue("lastid"), &lastId)) return badRequest("lastid must be a message id");
  const QVariant mtime = w.value("SELECT mtime FROM social_messages WHERE id = ? AND uid = ?", {lastId, r.uid});
  if (!mtime.isValid()) return Reply::json(QJsonArray{});
  return Reply::json(messagesOf(r, w.exec("SELECT m.id, m.mtime, m.status, m.body, c.points FROM social_messages m "
                                          "LEFT JOIN social_claims c ON c.message_id = m.id WHERE m.uid = ? AND "
                                          "(m.mtime < ? OR (m.mtime = ? AND m.id < ?)) "
                                          "ORDER BY m.mtime DESC, m.id DESC LIMIT ?",
                                          {r.uid, mtime, mtime, lastId, n})));
}

Reply SocialArea::markRead(const Request& r) {
  qint64 id = 0;
  if (!parseId(r.args.value(0), &id)) return badRequest("the message id must be an integer");
  if (!w.value("SELECT 1 FROM social_messages WHERE id = ? AND uid = ?", {id, r.uid}).isValid()) {
    return notFound("没有这条消息", "no such message of this student");
  }
  w.exec("UPDATE social_messages SET status = 1 WHERE id = ? AND status = 0", {id});
  return Reply::ok();
}

// The claim address of a message: its coins, once, before its end.
Reply SocialArea::claimMessage(const Request& r) {
  qint64 id = 0;
  if (!parseId(r.args.value(0), &id)) return badRequest("the message id must be an integer");
  QSqlQuery q = w.exec("SELECT m.status, m.body, c.points FROM social_messages m JOIN social_claims c "
                       "ON c.message_id = m.id WHERE m.id = ? AND m.uid = ?",
                       {id, r.uid});
  if (!q.next()) return shown(404, 404, "这条消息没有可以领取的奖励");
  if (q.value(0).toInt() == 2) return shown(409, 2, "奖励已经领取过了");
  const QJsonObject body = QJsonDocument::fromJson(q.value(1).toString().toUtf8()).object();
  const QDateTime end = QDateTime::fromString(body.value("etime").toString(), kTimeFormat);
  if (!end.isValid() || end <= w.now()) return shown(409, 3, "奖励已过期");
  const int points = q.value(2).toInt();
  w.exec("UPDATE social_messages SET status = 2 WHERE id = ?", {id});
  w.addPoints(r.uid, points);
  PointsArea::addNote(w, r.uid, QStringLiteral("信箱奖励"), points);
  return Reply::ok({{"detail", QString::number(points)}}, "领取成功");
}

// ---------------------------------------------------------------- cards

// Another student's card, by the account the friend list holds ("kmim" +
// uid) or the plain uid the rank board holds; signed with the tag "im".
Reply SocialArea::friendCard(const Request& r) {
  const QString who = r.args.value(0);
  qint64 uid = ImArea::uidOf(who);
  if (!uid && (!parseId(who, &uid) || uid <= 0)) return badRequest("the path must hold a user id or a messaging account");
  const QString sig = r.queryValue("signature");
  if (sig.isEmpty()) return badSignature("signature is missing");
  const SignatureCheck check = w.verifyQuery(sig, {{"faccid", who}, {"friend", r.queryValue("friend")}, {"a", "im"}});
  if (!check.ok) return badSignature(check.reason);

  if (w.hasStudent(uid)) {
    const QJsonObject p = w.profileFields(uid);
    return Reply::ok({{"faccid", ImArea::accountOf(uid)},
                      {"avatar", p.value("avatar").toString()},
                      {"gender", p.value("gender")},
                      {"level", w.level(uid)},
                      {"nickname", p.value("realname").toString()},
                      {"province", p.value("province").toString()},
                      {"city", p.value("city").toString()},
                      {"school", p.value("school").toString()},
                      {"psign", p.value("signature").toString()}});
  }
  // A sample student of the board that a state made before they became
  // students does not hold has a card too (and no messaging account).
  for (const QJsonValue& v : w.content().rankStudents) {
    const QJsonObject s = v.toObject();
    if (s.value("uid").toInteger() != uid) continue;
    return Reply::ok({{"faccid", ImArea::accountOf(uid)},
                      {"avatar", s.value("avatar").toString()},
                      {"gender", s.value("gender")},
                      {"level", s.value("level")},
                      {"nickname", s.value("nickName").toString()},
                      {"province", s.value("province").toString()},
                      {"city", s.value("city").toString()},
                      {"school", s.value("school").toString()},
                      {"psign", s.value("psign").toString()}});
  }
  return notFound("没有这个同学", "no student with that id");
}

// ---------------------------------------------------------------- gold mine

QJsonObject SocialArea::goldMine(World& w, qint64 uid) {
  QJsonArray invitees;
  int income = 0;
  QSqlQuery q = w.exec("SELECT name, gender, points FROM social_invitees WHERE uid = ? ORDER BY ord", {uid});
  while (q.next()) {
    invitees.append(QJsonObject{{"gender", q.value(1).toInt()}, {"name", q.value(0).toString()}, {"points", q.value(2).toInt()}});
    income += q.value(2).toInt();
  }
  const int today = claimedOn(w, uid, dayKey(w.now()));
  const int total = w.value("SELECT COALESCE(SUM(points), 0) FROM social_goldmine WHERE uid = ?", {uid}, 0).toInt();
  return QJsonObject{{"invitees", invitees},
                     {"todayAdded", today},
                     {"currentBalance", std::max(0, income / 10 - today)},
                     {"historyTotal", total},
                     {"currentInvitees", invitees.size()},
                     {"upperLimitInvitees", kUpperLimitInvitees}};
}

Reply SocialArea::inviteInfo(const Request& r) {
  const QString host = QString::fromLatin1(r.header("host")).trimmed();
  const bool room = goldMine(w, r.uid).value("currentInvitees").toInt() < kUpperLimitInvitees;
  // No "shareImage": the application shares its own icon.
  return Reply::ok({{"shareTitle", "一起来知岛课堂做题赚金币吧！"},
                    {"shareSummary", "我在知岛课堂边做题边赚金币，填上手机号就能和我一起玩~"},
                    {"shareLink", host.isEmpty() ? QString() : QString("http://%1%2/invit/join").arg(host, kWebBase)},
                    {"enable", room ? 1 : 0}});
}

// The claim of the day: the stand-in computes it; "points" is not read.
Reply SocialArea::inviteRewards(const Request& r) {
  const QString day = dayKey(w.now());
  const int balance = goldMine(w, r.uid).value("currentBalance").toInt();
  if (balance <= 0) return shown(409, 2, "今天的金币已经领完啦，明天再来吧~");
  w.exec("INSERT INTO social_goldmine (uid, day, points) VALUES (?, ?, ?) "
         "ON CONFLICT (uid, day) DO UPDATE SET points = points + excluded.points",
         {r.uid, day, balance});
  w.addPoints(r.uid, balance);
  PointsArea::addNote(w, r.uid, QStringLiteral("友谊金矿收入"), balance);
  // "msg" carries the coins credited.
  return Reply::json(QJsonObject{{"code", 0}, {"msg", QString::number(balance)}});
}

void SocialArea::addInvitee(World& w, qint64 uid, const QString& name, int gender, int points) {
  const int ord = w.value("SELECT COALESCE(MAX(ord), 0) + 1 FROM social_invitees WHERE uid = ?", {uid}, 1).toInt();
  w.exec("INSERT INTO social_invitees (uid, ord, name, gender, points) VALUES (?, ?, ?, ?, ?)", {uid, ord, name, gender, points});
}

// The page an invitation link opens.
Reply SocialArea::invitePage(const Request&) {
  Reply reply;
  reply.contentType = "text/html; charset=utf-8";
  reply.body = QStringLiteral(
                   "<!DOCTYPE html><html lang=\"zh-CN\"><head><meta charset=\"utf-8\">"
                   "<meta name=\"viewport\" content=\"width=device-width\"><title>知岛课堂</title></head>"
                   "<body style=\"font-family:sans-serif;text-align:center;padding:2em\">"
                   "<h2>你的同学邀请你加入知岛课堂</h2><p>做题闯关、赚金币、换礼物。</p>"
                   "<p>下载知岛课堂，用手机号注册，就能和同学一起学习啦！</p></body></html>")
                   .toUtf8();
  return reply;
}

}  // namespace standin
