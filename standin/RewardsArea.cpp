#include "RewardsArea.h"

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
  };
}

void RewardsArea::addRoutes(Routes& routes) {
  using A = Routes::Access;
  auto bind = [this](Reply (RewardsArea::*h)(const Request&)) { return [this, h](const Request& r) { return (this->*h)(r); }; };
  routes.add("GET", kApiBase + "/users/jobs/v2", A::Student, bind(&RewardsArea::jobs));
  routes.add("GET", kApiBase + "/users/jobs/*/rewards", A::Student, bind(&RewardsArea::claimJob));
  routes.add("GET", kApiBase + "/users/ranks/board", A::Student, bind(&RewardsArea::rankBoard));
  routes.add("GET", kWebBase + "/active", A::Student, bind(&RewardsArea::active));
}

// The demo student has passed the first run: the first task is claimed.
void RewardsArea::seed() {
  const qint64 uid = w.studentByUsername(w.content().demo.mobile);
  for (const JobGroup& g : w.content().jobGroups) {
    for (const JobDef& j : g.jobs) {
      if (j.kind == "register") w.exec("INSERT OR IGNORE INTO rewards_claims (uid, claim) VALUES (?, ?)", {uid, claimKey(w, j)});
    }
  }
}

QString RewardsArea::claimKey(const World& w, const JobDef& j) {
  return j.daily ? QString("%1@%2").arg(j.id).arg(w.now().date().toString(Qt::ISODate)) : QString::number(j.id);
}

bool RewardsArea::claimed(World& w, qint64 uid, const JobDef& j) {
  return w.value("SELECT 1 FROM rewards_claims WHERE uid = ? AND claim = ?", {uid, claimKey(w, j)}).isValid();
}

int RewardsArea::jobProgress(World& w, qint64 uid, const JobDef& j) {
  if (j.kind == "register") return 1;
  StudyArea::Totals t;
  if (j.daily) {
    const QDateTime dayStart = w.now().date().startOfDay();
    t = StudyArea::totals(w, uid, dayStart.toMSecsSinceEpoch(), dayStart.addDays(1).toMSecsSinceEpoch());
  } else {
    t = StudyArea::totals(w, uid);
  }
  if (j.kind == "sessions") return t.sessions;
  if (j.kind == "correct") return t.correct;
  if (j.kind == "perfect") return t.perfect;
  return 0;
}

int RewardsArea::waitingRewards(World& w, qint64 uid) {
  int waiting = 0;
  for (const JobGroup& g : w.content().jobGroups) {
    for (const JobDef& j : g.jobs) {
      if (!claimed(w, uid, j) && jobProgress(w, uid, j) >= j.total) ++waiting;
    }
  }
  return waiting;
}

Reply RewardsArea::jobs(const Request& r) {
  QJsonArray groups;
  for (const JobGroup& g : w.content().jobGroups) {
    QJsonArray jobs;
    for (const JobDef& j : g.jobs) {
      const int progress = std::min(jobProgress(w, r.uid, j), j.total);
      const int status = claimed(w, r.uid, j) ? 2 : (progress >= j.total ? 1 : 0);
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
  if (jobProgress(w, r.uid, *j) < j->total) return conflict(1, "任务还没有完成", "task not done yet");
  w.exec("INSERT INTO rewards_claims (uid, claim) VALUES (?, ?)", {r.uid, claimKey(w, *j)});
  switch (j->btype) {
    case 1: w.addFigures(r.uid, World::Figures{j->bnum, 0, 0, 0, 0}); break;
    case 2: w.addFigures(r.uid, World::Figures{0, 0, 0, j->bnum, 0}); break;
    case 21: w.addCards(r.uid, 1, j->bnum); break;
    case 23: w.addCards(r.uid, 3, j->bnum); break;
    default: w.addPoints(r.uid, j->bnum); break;
  }
  return Reply::ok({{"btype", j->btype}, {"bnum", j->bnum}, {"points", w.points(r.uid)}}, "领取成功");
}

// The board ranks the sample students of the content and every student by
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

QList<BoardEntry> samples(const World& w) {
  QList<BoardEntry> out;
  for (const QJsonValue& v : w.content().rankStudents) {
    const QJsonObject o = v.toObject();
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
  const int bouns = mine <= 3 ? 100 : mine <= 10 ? 50 : mine <= 50 ? 20 : 5;
  QJsonObject reply = w.content().rankRules;
  reply.insert("rankid", r.uid);
  reply.insert("bounsPoints", bouns);
  reply.insert("top", top);
  reply.insert("user", around);
  return Reply::ok(reply);
}

Reply RewardsArea::active(const Request& r) {
  return Reply::ok({{"points", w.points(r.uid)}, {"sign_enabled", 1}, {"itip_enabled", 1}, {"apps_enabled", 0}});
}

}  // namespace standin
