#include "RewardsArea.h"

#include "PointsArea.h"
#include "StudyArea.h"

#include <QJsonDocument>
#include <algorithm>
#include <limits>

namespace standin {

using namespace util;

namespace {
// The rank board opens with the rank-board feature.
constexpr int kRankBoardLevel = 10;
}  // namespace

QStringList RewardsArea::tables() const {
  return {
      // Task rewards claimed: "id", or "id@day" for daily tasks.
      "CREATE TABLE IF NOT EXISTS rewards_claims (uid INTEGER NOT NULL, claim TEXT NOT NULL, PRIMARY KEY (uid, claim))",
      // Rank rewards, one a day from level 10 on; status 1 once claimed.
      "CREATE TABLE IF NOT EXISTS rewards_bonus (id INTEGER PRIMARY KEY, uid INTEGER NOT NULL, bdate TEXT NOT NULL, "
      "created_ms INTEGER NOT NULL, bnum INTEGER NOT NULL, msg TEXT NOT NULL, status INTEGER NOT NULL DEFAULT 0)",
      "CREATE UNIQUE INDEX IF NOT EXISTS rewards_bonus_by_student ON rewards_bonus (uid, bdate)",
  };
}

void RewardsArea::addRoutes(Routes& routes) {
  using A = Routes::Access;
  auto bind = [this](Reply (RewardsArea::*h)(const Request&)) { return [this, h](const Request& r) { return (this->*h)(r); }; };
  routes.add("GET", kApiBase + "/users/jobs/v2", A::Student, bind(&RewardsArea::jobs));
  routes.add("GET", kApiBase + "/users/jobs/*/rewards", A::Student, bind(&RewardsArea::claimJob));
  routes.add("GET", kApiBase + "/users/ranks/board", A::Student, bind(&RewardsArea::rankBoard));
  routes.add("GET", kApiBase + "/users/ranks/bonus", A::Student, bind(&RewardsArea::rankBonus));
  routes.add("GET", kApiBase + "/users/ranks/rewards", A::Student, bind(&RewardsArea::claimBonus));
  routes.add("GET", kWebBase + "/active", A::Student, bind(&RewardsArea::active));
}

// The demo student's history: it claimed the registering task minutes after
// registering, and it has looked at its rank rewards at 5:00 on each of the
// last three days (the latest one today from 5:00, yesterday before). The
// route gives a day's reward at such a look only from the board's level on,
// and the demo's history stays below it (StudyArea::seed), so these looks
// give it none: the page shows its first reward after the demo's first
// session in the program.
void RewardsArea::seed() {
  const qint64 uid = w.studentByUsername(w.content().demo.mobile);
  if (!uid) return;
  const QDateTime registered = w.createdAt(uid);
  for (const JobGroup& g : w.content().jobGroups) {
    for (const JobDef& j : g.jobs) {
      if (j.kind != "register") continue;
      w.playAt(registered.addSecs(180), [this, uid, id = j.id] {
        Request r;
        r.uid = uid;
        r.args << QString::number(id);
        claimJob(r);
      });
    }
  }
  const QDateTime now = w.now();
  const QDate latest = PointsArea::dayOf(now);
  for (int back = 2; back >= 0; --back) {
    const QDateTime look(latest.addDays(-back), QTime(PointsArea::kOpeningHour, 0));
    if (look < registered) continue;
    w.playAt(look, [this, uid] {
      Request r;
      r.uid = uid;
      rankBonus(r);
    });
  }

  // The board's sample students are students of their own, with a messaging
  // account each, so that a stranger met on the board can be asked to be a
  // friend or put on the blacklist. Nobody signs in as them: their password
  // is a random one nobody knows.
  for (const QJsonValue& v : w.content().rankStudents) {
    const QJsonObject o = v.toObject();
    const qint64 sampleUid = o.value("uid").toInteger();
    if (sampleUid <= 0 || w.hasStudent(sampleUid)) continue;
    const QString mobile = QString("199%1").arg(sampleUid % 100000000, 8, 10, QChar('0'));
    if (w.studentByUsername(mobile)) continue;
    w.createStudent(mobile, md5Hex(World::newToken()),
                    QJsonObject{{"realname", o.value("nickName").toString()}, {"gender", o.value("gender").toInt()},
                                {"avatar", o.value("avatar").toString()}, {"grade", o.value("grade").toInt()},
                                {"achievement", o.value("achievement").toInt()}, {"province", o.value("province").toString()},
                                {"city", o.value("city").toString()}, {"school", o.value("school").toString()},
                                {"signature", o.value("psign").toString()}},
                    sampleUid);
    World::Figures f = w.figures(sampleUid);
    f.exp = o.value("score").toInt();
    w.setFigures(sampleUid, f);
  }
}

int RewardsArea::bonusFor(int rank) { return rank <= 3 ? 100 : rank <= 10 ? 50 : rank <= 50 ? 20 : 5; }

QString RewardsArea::bonusMessage(const QDate& day, int rank) {
  return QString("恭喜你在%1月%2日的排行榜中排名第%3名，<br/>获得排名奖励，24小时内有效哦！")
      .arg(day.month())
      .arg(day.day())
      .arg(rank);
}

QString RewardsArea::claimKey(const World& w, const JobDef& j) {
  return j.daily ? QString("%1@%2").arg(j.id).arg(w.now().date().toString(Qt::ISODate)) : QString::number(j.id);
}

bool RewardsArea::claimed(World& w, qint64 uid, const JobDef& j) {
  return w.value("SELECT 1 FROM rewards_claims WHERE uid = ? AND claim = ?", {uid, claimKey(w, j)}).isValid();
}

bool RewardsArea::jobDone(World& w, qint64 uid, const JobDef& j) {
  // A rank task counts the place on the board: done at that place or better.
  if (j.kind == "rank") return w.level(uid) >= kRankBoardLevel && rankOf(w, uid) <= j.total;
  return jobProgress(w, uid, j) >= j.total;
}

int RewardsArea::jobProgress(World& w, qint64 uid, const JobDef& j) {
  if (j.kind == "register") return 1;
  if (j.kind == "rank") return w.level(uid) >= kRankBoardLevel ? rankOf(w, uid) : 0;
  if (j.kind == "signin") return PointsArea::signedThisWeek(w, uid);
  StudyArea::Totals t;
  if (j.daily) {
    const QDateTime dayStart = w.now().date().startOfDay();
    t = StudyArea::totals(w, uid, dayStart.toMSecsSinceEpoch(), dayStart.addDays(1).toMSecsSinceEpoch());
  } else {
    t = StudyArea::totals(w, uid);
  }
  if (j.kind == "sessions") return t.sessions;
  if (j.kind == "correct") return t.correct;
  if (j.kind == "threestars") return t.threeStars;
  return 0;
}

int RewardsArea::waitingRewards(World& w, qint64 uid) {
  int waiting = 0;
  for (const JobGroup& g : w.content().jobGroups) {
    for (const JobDef& j : g.jobs) {
      if (!claimed(w, uid, j) && jobDone(w, uid, j)) ++waiting;
    }
  }
  return waiting;
}

Reply RewardsArea::jobs(const Request& r) {
  QJsonArray groups;
  for (const JobGroup& g : w.content().jobGroups) {
    QJsonArray jobs;
    for (const JobDef& j : g.jobs) {
      const int progress = j.kind == "rank" ? jobProgress(w, r.uid, j) : std::min(jobProgress(w, r.uid, j), j.total);
      const int status = claimed(w, r.uid, j) ? 2 : (jobDone(w, r.uid, j) ? 1 : 0);
      jobs.append(QJsonObject{{"id", j.id}, {"name", j.name}, {"btype", j.btype}, {"bnum", j.bnum},
                              {"status", status}, {"jtype", j.jtype}, {"atype", j.atype},
                              {"cur_num", progress}, {"total_num", j.total}});
    }
    groups.append(QJsonObject{{"name", g.name}, {"jobs", jobs}});
  }
  return Reply::ok({{"jobgroups", groups}});
}

Reply RewardsArea::claimJob(const Request& r) {
  qint64 id = 0;
  const JobDef* j = parseId(r.args.value(0), &id) ? w.content().job(id) : nullptr;
  if (!j) return notFound("没有这个任务", "unknown task id");
  if (claimed(w, r.uid, *j)) return conflict(2, "奖励已经领取过了", "task reward already claimed");
  if (!jobDone(w, r.uid, *j)) return conflict(1, "任务还没有完成", "task not done yet");
  w.exec("INSERT INTO rewards_claims (uid, claim) VALUES (?, ?)", {r.uid, claimKey(w, *j)});
  switch (j->btype) {
    case 1: w.addFigures(r.uid, World::Figures{j->bnum, 0, 0, 0, 0}); break;
    case 2: w.addFigures(r.uid, World::Figures{0, 0, 0, j->bnum, 0}); break;
    case 21: w.addCards(r.uid, 1, j->bnum); break;
    case 23: w.addCards(r.uid, 3, j->bnum); break;
    default:
      w.addPoints(r.uid, j->bnum);
      PointsArea::addNote(w, r.uid, "任务奖励：" + j->name, j->bnum);
      break;
  }
  return Reply::ok({{"btype", j->btype}, {"bnum", j->bnum}, {"points", w.points(r.uid)}}, "领取成功");
}

// The board ranks every student (the content's sample students among them) by
// study points, then by who came first (the lower uid). Each query reads a
// few rows of the students_by_exp index, however many students there are.
namespace {

struct BoardEntry {
  qint64 score = 0;
  qint64 uid = 0;
  QJsonObject json;
};

bool boardBefore(const BoardEntry& a, const BoardEntry& b) {
  return a.score != b.score ? a.score > b.score : a.uid < b.uid;
}

const QString kBoardColumns = QStringLiteral("SELECT uid, mobile, exp, profile FROM students ");

void readStudents(QSqlQuery q, QList<BoardEntry>* out) {
  while (q.next()) {
    const qint64 uid = q.value(0).toLongLong();
    const int exp = q.value(2).toInt();
    const QJsonObject p = QJsonDocument::fromJson(q.value(3).toString().toUtf8()).object();
    const QString name = p.value("realname").toString();
    out->append(BoardEntry{exp, uid,
                           QJsonObject{{"uid", uid},
                                       {"avatar", p.value("avatar")},
                                       {"gender", p.value("gender")},
                                       {"level", World::levelForExp(exp)},
                                       {"nickName", name.isEmpty() ? "同学" + q.value(1).toString().right(4) : name},
                                       {"score", exp},
                                       {"achievement", p.value("achievement")},
                                       {"province", p.value("province")},
                                       {"city", p.value("city")},
                                       {"school", p.value("school")},
                                       {"grade", p.value("grade")},
                                       {"psign", p.value("signature")}}});
  }
}

// Sample students of the content that are not students of the state (a state
// made before they became students); the others are read with every student.
QList<BoardEntry> samples(World& w) {
  QList<BoardEntry> out;
  for (const QJsonValue& v : w.content().rankStudents) {
    const QJsonObject o = v.toObject();
    if (w.hasStudent(o.value("uid").toInteger())) continue;
    out.append(BoardEntry{o.value("score").toInteger(), o.value("uid").toInteger(), o});
  }
  return out;
}

QJsonObject ranked(const BoardEntry& e, int rank) {
  QJsonObject o = e.json;
  o.insert("curRank", rank);
  o.insert("id", e.uid);
  o.insert("masterid", e.uid);
  return o;
}

}  // namespace

int RewardsArea::rankOf(World& w, qint64 uid) {
  const qint64 exp = w.figures(uid).exp;
  const BoardEntry me{exp, uid, {}};
  int ahead = 0;
  for (const BoardEntry& s : samples(w)) ahead += boardBefore(s, me) ? 1 : 0;
  ahead += w.value("SELECT (SELECT COUNT(*) FROM students WHERE exp > ?) + "
                   "(SELECT COUNT(*) FROM students WHERE exp = ? AND uid < ?)",
                   {exp, exp, uid}, 0)
               .toInt();
  return ahead + 1;
}

Reply RewardsArea::rankBoard(const Request& r) {
  if (w.level(r.uid) < kRankBoardLevel) {
    return conflict(1, QString("排行榜将在%1级开通").arg(kRankBoardLevel), "rank board opens at level 10");
  }
  constexpr int kTop = 10;
  const int mine = rankOf(w, r.uid);
  const QList<BoardEntry> sampleList = samples(w);

  QList<BoardEntry> best = sampleList;
  readStudents(w.exec(kBoardColumns + "ORDER BY exp DESC, uid LIMIT ?", {kTop}), &best);
  std::sort(best.begin(), best.end(), boardBefore);
  QJsonArray top, around;
  for (int i = 0; i < best.size() && i < kTop; ++i) top.append(ranked(best[i], i + 1));

  // Below the top list the board shows two students above and two below.
  if (mine > kTop) {
    const qint64 exp = w.figures(r.uid).exp;
    const BoardEntry me{exp, r.uid, {}};
    QList<BoardEntry> above, below;
    for (const BoardEntry& e : sampleList) {
      if (e.uid == r.uid) continue;
      (boardBefore(e, me) ? above : below).append(e);
    }
    readStudents(w.exec(kBoardColumns + "WHERE exp = ? AND uid < ? ORDER BY uid DESC LIMIT 2", {exp, r.uid}), &above);
    readStudents(w.exec(kBoardColumns + "WHERE exp > ? ORDER BY exp, uid DESC LIMIT 2", {exp}), &above);
    readStudents(w.exec(kBoardColumns + "WHERE uid = ?", {r.uid}), &below);
    readStudents(w.exec(kBoardColumns + "WHERE exp = ? AND uid > ? ORDER BY uid LIMIT 2", {exp, r.uid}), &below);
    readStudents(w.exec(kBoardColumns + "WHERE exp < ? ORDER BY exp DESC, uid LIMIT 2", {exp}), &below);
    std::sort(above.begin(), above.end(), boardBefore);
    std::sort(below.begin(), below.end(), boardBefore);
    // The nearest two above, the student, the nearest two below.
    for (int i = std::max<int>(0, above.size() - 2); i < above.size(); ++i) {
      around.append(ranked(above[i], mine - static_cast<int>(above.size() - i)));
    }
    for (int i = 0; i < below.size() && i < 3; ++i) around.append(ranked(below[i], mine + i));
  }
  const int bouns = bonusFor(mine);
  QJsonObject reply = w.content().rankRules;
  reply.insert("rankid", r.uid);
  reply.insert("bounsPoints", bouns);
  reply.insert("top", top);
  reply.insert("user", around);
  return Reply::ok(reply);
}

Reply RewardsArea::active(const Request& r) {
  return Reply::ok({{"points", w.points(r.uid)},
                    {"sign_enabled", PointsArea::signInAvailable(w, r.uid) ? 1 : 0},
                    {"itip_enabled", 1},
                    {"apps_enabled", 0}});
}

// ---------------------------------------------------------------- rank rewards

// A reward stays claimable for a day after it was given.
namespace {
constexpr qint64 kBonusLifeMs = 24LL * 3600 * 1000;
}

int RewardsArea::waitingBonus(World& w, qint64 uid) {
  return w.value("SELECT COUNT(*) FROM rewards_bonus WHERE uid = ? AND bdate >= ? AND status = 0 AND created_ms > ?",
                 {uid, w.now().addDays(-2).date().toString(Qt::ISODate), w.nowMs() - kBonusLifeMs}, 0)
      .toInt();
}

// From level 10 on, the day's reward (by the place on the board now) is
// given at the first look after 5:00.
Reply RewardsArea::rankBonus(const Request& r) {
  const QDateTime now = w.now();
  if (w.level(r.uid) >= kRankBoardLevel && now.time().hour() >= PointsArea::kOpeningHour) {
    const int rank = rankOf(w, r.uid);
    w.exec("INSERT OR IGNORE INTO rewards_bonus (uid, bdate, created_ms, bnum, msg, status) VALUES (?, ?, ?, ?, ?, 0)",
           {r.uid, now.date().toString(Qt::ISODate), w.nowMs(), bonusFor(rank), bonusMessage(now.date(), rank)});
  }
  QSqlQuery q = w.exec("SELECT id, bdate, created_ms, bnum, msg, status FROM rewards_bonus WHERE uid = ? "
                       "ORDER BY bdate DESC LIMIT 7",
                       {r.uid});
  QJsonArray list;
  while (q.next()) {
    const bool claimedAlready = q.value(5).toInt() == 1;
    const bool expired = !claimedAlready && q.value(2).toLongLong() + kBonusLifeMs <= w.nowMs();
    list.append(QJsonObject{{"id", q.value(0).toLongLong()},
                            {"bonusDate", q.value(1).toString()},
                            {"msg", q.value(4).toString()},
                            {"bnum", q.value(3).toInt()},
                            {"status", claimedAlready ? 1 : expired ? 2 : 0}});
  }
  return Reply::ok({{"tips", "每天5:00按排名发奖励，24小时内有效"},
                    {"rankBonus", list},
                    {"footNote", list.isEmpty() ? QString() : "年级越高，排名奖励的金币越多"}});
}

Reply RewardsArea::claimBonus(const Request& r) {
  qint64 id = 0;
  if (!parseId(r.queryValue("bid"), &id)) return badRequest("bid must be a reward id");
  QSqlQuery q = w.exec("SELECT uid, created_ms, bnum, status FROM rewards_bonus WHERE id = ?", {id});
  if (!q.next() || q.value(0).toLongLong() != r.uid) return notFound("没有这个奖励", "unknown rank reward");
  if (q.value(3).toInt() == 1) return conflict(2, "奖励已经领取过了", "rank reward already claimed");
  if (q.value(1).toLongLong() + kBonusLifeMs <= w.nowMs()) return conflict(3, "奖励已经过期了", "rank reward expired");
  const int bnum = q.value(2).toInt();
  w.exec("UPDATE rewards_bonus SET status = 1 WHERE id = ?", {id});
  w.addPoints(r.uid, bnum);
  PointsArea::addNote(w, r.uid, QStringLiteral("排行榜奖励"), bnum);
  return Reply::ok({{"bnum", bnum}, {"points", w.points(r.uid)}}, "领取成功");
}

}  // namespace standin
