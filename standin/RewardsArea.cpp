#include "RewardsArea.h"

#include "StudyArea.h"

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
  World::Account& a = w.account(r.uid);
  switch (j->btype) {
    case 1: a.exp += j->bnum; break;
    case 2: a.hp += j->bnum; break;
    case 21: w.addCards(r.uid, 1, j->bnum); break;
    case 23: w.addCards(r.uid, 3, j->bnum); break;
    default: w.addPoints(r.uid, j->bnum); break;
  }
  return Reply::ok({{"btype", j->btype}, {"bnum", j->bnum}, {"points", w.points(r.uid)}}, "领取成功");
}

int RewardsArea::rankOf(World& w, qint64 uid) {
  const QList<QJsonObject> entries = rankEntries(w);
  for (const QJsonObject& e : entries) {
    if (e.value("uid").toInteger() == uid) return e.value("curRank").toInt();
  }
  return 0;
}

QList<QJsonObject> RewardsArea::rankEntries(World& w) {
  QList<QJsonObject> all;
  for (const QJsonValue& v : w.content().rankStudents) all << v.toObject();
  for (const World::Account& a : w.accounts()) {
    const QString name = a.profile.value("realname").toString();
    all << QJsonObject{{"uid", a.uid},
                       {"avatar", a.profile.value("avatar")},
                       {"gender", a.profile.value("gender")},
                       {"level", World::levelForExp(a.exp)},
                       {"nickName", name.isEmpty() ? "同学" + a.mobile.right(4) : name},
                       {"score", a.exp},
                       {"achievement", a.profile.value("achievement")},
                       {"province", a.profile.value("province")},
                       {"city", a.profile.value("city")},
                       {"school", a.profile.value("school")},
                       {"grade", a.profile.value("grade")},
                       {"psign", a.profile.value("signature")}};
  }
  std::stable_sort(all.begin(), all.end(), [](const QJsonObject& x, const QJsonObject& y) {
    const qint64 sx = x.value("score").toInteger(), sy = y.value("score").toInteger();
    if (sx != sy) return sx > sy;
    return x.value("uid").toInteger() < y.value("uid").toInteger();
  });
  for (int i = 0; i < all.size(); ++i) {
    all[i].insert("curRank", i + 1);
    all[i].insert("id", all[i].value("uid"));
    all[i].insert("masterid", all[i].value("uid"));
  }
  return all;
}

Reply RewardsArea::rankBoard(const Request& r) {
  if (w.level(r.uid) < kRankBoardLevel) {
    return conflict(1, QString("排行榜将在%1级开通").arg(kRankBoardLevel), "rank board opens at level 10");
  }
  const QList<QJsonObject> all = rankEntries(w);
  int mine = 0;
  for (const QJsonObject& e : all) {
    if (e.value("uid").toInteger() == r.uid) mine = e.value("curRank").toInt();
  }
  constexpr int kTop = 10;
  QJsonArray top, around;
  for (int i = 0; i < all.size() && i < kTop; ++i) top.append(all[i]);
  // Below the top list the board shows two students above and two below.
  if (mine > kTop) {
    for (int rank = mine - 2; rank <= mine + 2; ++rank) {
      if (rank >= 1 && rank <= all.size()) around.append(all[rank - 1]);
    }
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
