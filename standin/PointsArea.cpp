#include "PointsArea.h"

#include "SocialArea.h"
#include "StudyArea.h"

#include <QJsonDocument>
#include <algorithm>
#include <string_view>

namespace standin {

using namespace util;

namespace {

// Coins of the seven sign-in slots of a week.
constexpr int kSlotPoints[7] = {10, 15, 20, 25, 30, 40, 60};

// Parents by "ptype".
constexpr int kFather = 1;
constexpr int kMother = 2;

QString parentName(int ptype) { return ptype == kFather ? QStringLiteral("老爸") : QStringLiteral("老妈"); }

// The demo student's history, by days before the day it is made: from the
// day after it registered it has signed in every day up to the day before
// (at kSignInTimes), through the sign-in's route; its parents tipped it, and
// it spent coins in the mall, at the moments of kSampleNotes. The rest of its
// ledger is what the other areas' parts of its history left (the
// registering task, its sessions' chests, its rank rewards, its gold mine).
struct TimeOfDay {
  int hour, minute;
  QTime time() const { return QTime(hour, minute); }
};
constexpr char kGiftName[] = "新手礼包";
constexpr TimeOfDay kSignInTimes[] = {{7, 12}, {7, 40}, {12, 5}, {6, 58}, {18, 20}, {7, 31}, {21, 5}};
static_assert(std::ranges::all_of(kSignInTimes,
                                  [](TimeOfDay t) { return t.hour >= PointsArea::kOpeningHour && t.hour < 24; }));

// Name and coins at a day and time of the demo's history. Its tips are eight
// days back or more, so that they are tips of an earlier week whatever the
// moment (a week began less than eight days before; the tipping page speaks
// of this week's).
struct SampleNote {
  int daysAgo;
  TimeOfDay at;
  const char* name;
  int points;
};
constexpr SampleNote kSampleNotes[] = {
    {8, {10, 20}, "老爸打赏", 188},
    {8, {20, 10}, "老妈打赏", 188},
    {7, {16, 30}, "兑换书包挂件", -200},
    {4, {18, 45}, "充值Q币 5个Q币", -500},
    {2, {21, 10}, "兑换益智魔方", -300},
};
constexpr bool isTip(const SampleNote& n) { return std::string_view(n.name).ends_with("打赏"); }
static_assert(std::ranges::all_of(kSampleNotes, [](const SampleNote& n) { return n.daysAgo >= 1 && (!isTip(n) || n.daysAgo >= 8); }));

QJsonArray notesOf(QSqlQuery q) {
  QJsonArray out;
  while (q.next()) {
    out.append(QJsonObject{{"id", q.value(0).toLongLong()},
                           {"cdate", timeText(QDateTime::fromMSecsSinceEpoch(q.value(1).toLongLong()))},
                           {"name", q.value(2).toString()},
                           {"points", q.value(3).toInt()}});
  }
  return out;
}

}  // namespace

QStringList PointsArea::tables() const {
  return {
      // The ledger: one line per coin movement.
      "CREATE TABLE IF NOT EXISTS points_notes (id INTEGER PRIMARY KEY, uid INTEGER NOT NULL, "
      "at_ms INTEGER NOT NULL, name TEXT NOT NULL, points INTEGER NOT NULL)",
      "CREATE INDEX IF NOT EXISTS points_notes_by_student ON points_notes (uid, id DESC)",
      // Sign-ins of a week: how many slots are signed and the day of the last.
      "CREATE TABLE IF NOT EXISTS points_signins (uid INTEGER NOT NULL, week TEXT NOT NULL, "
      "count INTEGER NOT NULL, last_day TEXT NOT NULL, PRIMARY KEY (uid, week))",
      // Tips of a week, one per parent; seen: the student has opened the tipping page since.
      "CREATE TABLE IF NOT EXISTS points_tips (uid INTEGER NOT NULL, week TEXT NOT NULL, ptype INTEGER NOT NULL, "
      "points INTEGER NOT NULL, seen INTEGER NOT NULL DEFAULT 0, PRIMARY KEY (uid, week, ptype))",
      "CREATE INDEX IF NOT EXISTS points_tips_unseen ON points_tips (uid, seen)",
  };
}

void PointsArea::addRoutes(Routes& routes) {
  using A = Routes::Access;
  auto bind = [this](Reply (PointsArea::*h)(const Request&)) { return [this, h](const Request& r) { return (this->*h)(r); }; };
  routes.add("GET", kWebBase + "/points/point", A::Student, bind(&PointsArea::point));
  routes.add("GET", kWebBase + "/points/notes", A::Student, bind(&PointsArea::notes));
  routes.add("GET", kWebBase + "/points/notes/more", A::Student, bind(&PointsArea::notesMore));
  routes.add("GET", kWebBase + "/points", A::Student, bind(&PointsArea::invitations));
  routes.add("GET", kWebBase + "/sign/week", A::Student, bind(&PointsArea::signWeek));
  routes.add("GET", kWebBase + "/sign/signin1", A::Student, bind(&PointsArea::signIn));
  routes.add("GET", kWebBase + "/itips/entries", A::Student, bind(&PointsArea::tipEntries));
  routes.add("GET", kWebBase + "/itips/info", A::Student, bind(&PointsArea::tipInfo));
  routes.add("GET", kWebBase + "/itips/shareinfo", A::Student, bind(&PointsArea::tipShareInfo));
}

// The demo student's part of its history. Its newcomer gift came as it
// registered; the gift is what the sample balance needs beyond the coins the
// rest of its history moved (which depend on the day of the week the
// history ends on, and on its places on the board), settled once all of it
// is played.
void PointsArea::seed() {
  const qint64 uid = w.studentByUsername(w.content().demo.mobile);
  if (!uid) return;
  const QDateTime registered = w.createdAt(uid);
  const QDate today = w.now().date();
  w.playAt(registered, [this, uid] { addNote(w, uid, QString::fromUtf8(kGiftName), 0); });
  for (QDate day = registered.date().addDays(1); day < today; day = day.addDays(1)) {
    const TimeOfDay t = kSignInTimes[day.daysTo(today) % std::size(kSignInTimes)];
    w.playAt(QDateTime(day, t.time()), [this, uid] {
      Request r;
      r.uid = uid;
      signIn(r);
    });
  }
  for (const SampleNote& n : kSampleNotes) {
    const QDateTime at(today.addDays(-n.daysAgo), n.at.time());
    if (at <= registered) continue;
    w.playAt(at, [this, uid, n] {
      w.addPoints(uid, n.points);
      addNote(w, uid, QString::fromUtf8(n.name), n.points);
    });
  }
  w.playAt(w.now(), [this, uid] {
    const int gift = w.content().demo.points - w.points(uid);
    w.addPoints(uid, gift);
    w.exec("UPDATE points_notes SET points = points + ? WHERE id = "
           "(SELECT MIN(id) FROM points_notes WHERE uid = ? AND name = ?)",
           {gift, uid, QString::fromUtf8(kGiftName)});
  });
}

// ---------------------------------------------------------------- shared

QDate PointsArea::dayOf(const QDateTime& t) {
  return t.time().hour() < kOpeningHour ? t.date().addDays(-1) : t.date();
}

QString PointsArea::weekKey(const QDateTime& t) {
  const QDate day = dayOf(t);
  return day.addDays(1 - day.dayOfWeek()).toString(Qt::ISODate);
}

QString PointsArea::dayKey(const QDateTime& t) { return t.date().toString(Qt::ISODate); }

int PointsArea::slotPoints(int slot) { return slot >= 0 && slot < 7 ? kSlotPoints[slot] : 0; }

void PointsArea::addNote(World& w, qint64 uid, const QString& name, int points) {
  w.exec("INSERT INTO points_notes (uid, at_ms, name, points) VALUES (?, ?, ?, ?)", {uid, w.nowMs(), name, points});
}

int PointsArea::signedCount(World& w, qint64 uid, QString* lastDay) {
  QSqlQuery q = w.exec("SELECT count, last_day FROM points_signins WHERE uid = ? AND week = ?", {uid, weekKey(w.now())});
  if (!q.next()) {
    if (lastDay) lastDay->clear();
    return 0;
  }
  if (lastDay) *lastDay = q.value(1).toString();
  return q.value(0).toInt();
}

bool PointsArea::signInAvailable(World& w, qint64 uid) {
  QString last;
  const int count = signedCount(w, uid, &last);
  return signInOpen(w, count, last);
}

bool PointsArea::signInOpen(World& w, int count, const QString& lastDay) {
  return w.now().time().hour() >= kOpeningHour && count < 7 && lastDay != dayKey(w.now());
}

int PointsArea::pendingTips(World& w, qint64 uid) {
  return w.value("SELECT COUNT(*) FROM points_tips WHERE uid = ? AND seen = 0", {uid}, 0).toInt();
}

bool PointsArea::tipPaid(World& w, qint64 uid, int ptype) {
  return w.value("SELECT 1 FROM points_tips WHERE uid = ? AND week = ? AND ptype = ?", {uid, weekKey(w.now()), ptype})
      .isValid();
}

// The week's state of the tipping page: 2 too little practice, 3 too many
// wrong answers, 4 ask the father, 5 ask the mother, 6 ask either, 7 both
// have tipped.
int PointsArea::tipType(World& w, qint64 uid) {
  const bool father = tipPaid(w, uid, kFather), mother = tipPaid(w, uid, kMother);
  if (father && mother) return 7;
  const QDate monday = QDate::fromString(weekKey(w.now()), Qt::ISODate);
  const qint64 since = QDateTime(monday, QTime(kOpeningHour, 0)).toMSecsSinceEpoch();
  const StudyArea::Totals t = StudyArea::totals(w, uid, since, w.nowMs() + 1);
  if (t.asked < kTipQuestions) return 2;
  if (2 * t.correct < t.asked) return 3;
  if (father) return 5;
  if (mother) return 4;
  return 6;
}

// ---------------------------------------------------------------- coins

QList<qint64> PointsArea::ledgerMismatches(World& w) {
  QList<qint64> out;
  QSqlQuery q = w.exec("SELECT uid FROM students s WHERE points != "
                       "(SELECT COALESCE(SUM(points), 0) FROM points_notes n WHERE n.uid = s.uid) ORDER BY uid");
  while (q.next()) out << q.value(0).toLongLong();
  return out;
}

Reply PointsArea::point(const Request& r) { return Reply::ok({{"points", w.points(r.uid)}}); }

Reply PointsArea::notes(const Request& r) {
  return Reply::json(notesOf(w.exec("SELECT id, at_ms, name, points FROM points_notes WHERE uid = ? "
                                    "ORDER BY id DESC LIMIT ?",
                                    {r.uid, kNotesPage})));
}

Reply PointsArea::notesMore(const Request& r) {
  int n = 0;
  if (auto refused = parsePageSize(r, kNotesPage, &n)) return *refused;
  const QString last = r.queryValue("lastid");
  if (last.isEmpty()) return Reply::json(QJsonArray{});
  qint64 lastId = 0;
  if (!parseId(last, &lastId)) return badRequest("lastid must be a ledger line id");
  return Reply::json(notesOf(w.exec("SELECT id, at_ms, name, points FROM points_notes WHERE uid = ? AND id < ? "
                                    "ORDER BY id DESC LIMIT ?",
                                    {r.uid, lastId, n})));
}

// The friendship gold mine's summary, as the friends area keeps it.
Reply PointsArea::invitations(const Request& r) { return Reply::ok({{"invitations", SocialArea::goldMine(w, r.uid)}}); }

// ---------------------------------------------------------------- sign-in

Reply PointsArea::signWeek(const Request& r) {
  QString last;
  const int count = signedCount(w, r.uid, &last);
  // Today's slot is offered only when the sign-in would take it (not before
  // the opening hour, not twice a day), by the sign-in's own rule.
  const bool open = signInOpen(w, count, last);
  QJsonArray week;
  for (int i = 0; i < 7; ++i) {
    const int status = i < count ? 1 : (i == count && open ? 2 : 0);
    week.append(QJsonObject{{"points", kSlotPoints[i]}, {"status", status}});
  }
  return Reply::json(week);
}

Reply PointsArea::signIn(const Request& r) {
  if (w.now().time().hour() < kOpeningHour) {
    return conflict(3, "太晚啦，该睡觉了！每天5:00开始签到哦~", "signing opens at 5:00");
  }
  QString last;
  const int count = signedCount(w, r.uid, &last);
  if (count >= 7) return conflict(2, "本周已经签满啦", "every slot of the week is signed");
  if (last == dayKey(w.now())) return conflict(2, "今天已经签到过了", "already signed today");
  w.exec("INSERT OR REPLACE INTO points_signins (uid, week, count, last_day) VALUES (?, ?, ?, ?)",
         {r.uid, weekKey(w.now()), count + 1, dayKey(w.now())});
  const int points = kSlotPoints[count];
  w.addPoints(r.uid, points);
  addNote(w, r.uid, QStringLiteral("每日签到"), points);
  return Reply::ok({{"points", points}, {"total", w.points(r.uid)}}, QString("签到成功，获得%1金币").arg(points));
}

// ---------------------------------------------------------------- tips

Reply PointsArea::tipEntries(const Request& r) {
  const int itype = tipType(w, r.uid);
  // Opening the page is seeing the tips that came in.
  w.exec("UPDATE points_tips SET seen = 1 WHERE uid = ? AND seen = 0", {r.uid});
  QString msg;
  switch (itype) {
    case 2: msg = QString("本周做题还不到%1道，<b>多做几道题</b>再来求打赏吧！").arg(kTipQuestions); break;
    case 3: msg = "本周的准确率还不到一半，认真做题提高准确率，再来求打赏吧！"; break;
    case 4: msg = "老妈本周已经打赏过啦，快去请老爸打赏吧！"; break;
    case 5: msg = "老爸本周已经打赏过啦，快去请老妈打赏吧！"; break;
    case 6: msg = "本周你已经很努力啦！可以向<b>老爸</b>和<b>老妈</b>各求一次打赏。"; break;
    default: msg = "老爸老妈本周都打赏过啦，快去炫耀一下吧！"; break;
  }
  const QString host = QString::fromLatin1(r.header("host"));
  const QString picture = w.pictureAddress(r, QStringLiteral("tip_share.svg"));
  QJsonObject reply{
      {"itype", itype},
      {"msg", msg},
      {"ruleDesc", QString("<p>1.每星期做题达到%1题以上即可向老爸/老妈求打赏。</p>"
                           "<p>2.每星期老爸/老妈可以分别打赏一次。</p>"
                           "<p>3.准确率不到一半时，求打赏功能被锁定，无法打赏。</p>"
                           "<p>4.打赏的红包将以1人民币=100金币的兑换比例直接发送到小主的账号中。</p>")
                       .arg(kTipQuestions)},
      {"shareInfo", QJsonObject{{"shareImage", picture},
                                {"shareLink", host.isEmpty() ? QString() : "http://" + host + kWebBase + "/itips/entries"},
                                {"shareTitle", "我在知岛课堂获得了老爸老妈的打赏！"},
                                {"shareSummary", "每周认真做题，就能收到爸爸妈妈的红包哦~"}}},
  };
  return Reply::ok(reply);
}

Reply PointsArea::tipInfo(const Request& r) {
  const int ptype = r.queryValue("ptype").toInt();
  if (ptype != kFather && ptype != kMother) return badRequest("ptype must be 1 (father) or 2 (mother)");
  const QString parent = parentName(ptype);
  return Reply::ok({{"title", "请" + parent + "打赏"},
                    {"wxcontent", QString("亲爱的%1：<br/>我这周在知岛课堂认真做题，已经完成了学习目标！"
                                          "请给我一个小小的打赏吧，<b>1.88元</b>就可以啦~")
                                      .arg(parent)},
                    {"buttontext", "发给" + parent},
                    {"tooltip", "点击按钮，把请求发送到微信"},
                    {"footnote", QString("%1付款后，金币会直接发到你的账号中（1元=100金币）").arg(parent)}});
}

// Fetching the share details stands for sending the request: the parent pays
// at once (once a week).
Reply PointsArea::tipShareInfo(const Request& r) {
  const int ptype = r.queryValue("ptype").toInt();
  if (ptype != kFather && ptype != kMother) return badRequest("ptype must be 1 (father) or 2 (mother)");
  const int itype = tipType(w, r.uid);
  const bool allowed = itype == 6 || (itype == 4 && ptype == kFather) || (itype == 5 && ptype == kMother);
  if (!allowed && !tipPaid(w, r.uid, ptype)) {
    return conflict(1, "现在还不能求" + parentName(ptype) + "打赏", "tipping is not open for this parent");
  }
  if (allowed) {
    w.exec("INSERT INTO points_tips (uid, week, ptype, points, seen) VALUES (?, ?, ?, ?, 0)",
           {r.uid, weekKey(w.now()), ptype, kTipPoints});
    w.addPoints(r.uid, kTipPoints);
    addNote(w, r.uid, parentName(ptype) + "打赏", kTipPoints);
  }
  const QString host = QString::fromLatin1(r.header("host"));
  return Reply::ok({{"shareImage", w.pictureAddress(r, QStringLiteral("tip_share.svg"))},
                    {"shareLink", host.isEmpty() ? QString() : "http://" + host + kWebBase + "/itips/entries"},
                    {"shareTitle", "请" + parentName(ptype) + "给我打赏"},
                    {"shareSummary", "我这周认真完成了学习目标，请给我一个小小的奖励吧！"}});
}

}  // namespace standin
