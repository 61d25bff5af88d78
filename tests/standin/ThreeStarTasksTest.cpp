// The three-star tasks (今天拿到一次三颗星, 累计拿到 10 次三颗星) count the
// sets the student was shown three stars for (three right answers or more),
// as the result screen, 今日最佳 and the history show them, also in a state
// an older build kept.
#include "StandinApi.h"
#include "StandinHarness.h"
#include "StudyArea.h"
#include "World.h"

#include <QTemporaryDir>
#include <tuple>

using namespace standin_test;

namespace {

constexpr int kTodaysThreeStars = 12;
constexpr int kThreeStarsInAll = 24;

class ThreeStarTasks : public ::testing::Test {
 protected:
  QTemporaryDir dir;
  Harness h{dir.path()};

  // Today's tasks count the day's sets: the day does not turn mid-test.
  void SetUp() override { Harness::holdClockStill(); }

  standin::World& world() { return h.server->api()->world(); }

  QJsonObject start(const QString& unit, const QString& token) {
    const HttpResult r = h.startSet(unit, token);
    EXPECT_EQ(r.status, 200) << r.body.toStdString();
    return r.object();
  }

  // A task as the task page reads it.
  QJsonObject task(int id, const QString& token) {
    for (const QJsonValue& g : h.get(h.api("/users/jobs/v2"), token).object().value("jobgroups").toArray()) {
      for (const QJsonValue& j : g.toObject().value("jobs").toArray()) {
        if (j.toObject().value("id").toInt() == id) return j.toObject();
      }
    }
    ADD_FAILURE() << "no task " << id;
    return {};
  }

  // The sets the history lists with three stars, every page of it.
  int threeStarsInHistory(const QString& token) {
    int found = 0;
    QJsonArray page = h.get(h.api("/users/dmes/history"), token).array();
    while (!page.isEmpty()) {
      for (const QJsonValue& v : page) found += v.toObject().value("achv").toInt() == 3 ? 1 : 0;
      const qint64 last = page.last().toObject().value("id").toInteger();
      page = h.get(h.api(QString("/users/dmes/history/more?lastid=%1&n=100").arg(last)), token).array();
    }
    return found;
  }

  // The running count the all-time task reads (its page shows it up to its total only).
  int threeStarsCounted(const QString& token) {
    return standin::StudyArea::totals(world(), world().tokenOwner(token)).threeStars;
  }
};

TEST_F(ThreeStarTasks, ASetShownThreeStarsCountsForBothTasks) {
  const QString fresh = h.registerStudent("13944441111");
  // Two right answers of ten: two stars, neither task moves.
  EXPECT_EQ(h.finishWithRight(start("103", fresh), fresh, 2).value("stars").toInt(), 2);
  EXPECT_EQ(task(kTodaysThreeStars, fresh).value("status").toInt(), 0);
  EXPECT_EQ(h.get(h.api("/users/jobs/12/rewards"), fresh).object().value("msg").toString(), "任务还没有完成");
  EXPECT_EQ(task(kThreeStarsInAll, fresh).value("cur_num").toInt(), 0);

  // Three right answers of ten: three stars, on the result screen and in 今日最佳.
  EXPECT_EQ(h.finishWithRight(start("103", fresh), fresh, 3).value("stars").toInt(), 3);
  EXPECT_EQ(h.get(h.api("/users/dmes/entries"), fresh).object().value("bestScore").toInt(), 3);
  EXPECT_EQ(task(kTodaysThreeStars, fresh).value("status").toInt(), 1);
  EXPECT_EQ(task(kTodaysThreeStars, fresh).value("cur_num").toInt(), 1);
  EXPECT_EQ(task(kThreeStarsInAll, fresh).value("cur_num").toInt(), 1);
  const HttpResult claim = h.get(h.api("/users/jobs/12/rewards"), fresh);
  EXPECT_EQ(claim.status, 200) << claim.body.toStdString();
  EXPECT_EQ(task(kTodaysThreeStars, fresh).value("status").toInt(), 2);

  // A set all right counts as well; the count is the history's.
  h.finishAllRight(start("301", fresh), fresh);
  EXPECT_EQ(threeStarsCounted(fresh), 2);
  EXPECT_EQ(threeStarsInHistory(fresh), 2);

  const QString demo = h.login("13800000000", "123456");
  EXPECT_EQ(threeStarsCounted(demo), threeStarsInHistory(demo));
}

// A state an older build kept counted the sets answered all right. Opened,
// its count is the history's three-star sets; nothing else changes.
TEST_F(ThreeStarTasks, AnOlderStateCountsTheThreeStarSetsOfItsHistory) {
  const QString fresh = h.registerStudent("13944442222");
  h.finishWithRight(start("103", fresh), fresh, 3);
  h.finishAllRight(start("301", fresh), fresh);
  const QString demo = h.login("13800000000", "123456");
  const auto totalsOf = [&](const QString& token) {
    const standin::StudyArea::Totals t = standin::StudyArea::totals(world(), world().tokenOwner(token));
    return std::tuple(t.sessions, t.asked, t.correct);
  };
  const auto freshTotals = totalsOf(fresh), demoTotals = totalsOf(demo);

  // As the older build kept it: no count of three-star sets, and a count of
  // the sets answered all right.
  world().exec("ALTER TABLE study_totals DROP COLUMN three_stars");
  world().exec("ALTER TABLE study_totals ADD COLUMN perfect INTEGER NOT NULL DEFAULT 0");
  world().exec("UPDATE study_totals SET perfect = (SELECT COUNT(*) FROM study_sessions WHERE uid = study_totals.uid "
               "AND finish_seq IS NOT NULL AND correct >= asked)");
  ASSERT_EQ(world().value("SELECT perfect FROM study_totals WHERE uid = ?", {world().tokenOwner(fresh)}).toInt(), 1);

  ASSERT_TRUE(h.start(dir.path()));
  EXPECT_EQ(threeStarsCounted(fresh), 2);
  EXPECT_EQ(threeStarsInHistory(fresh), 2);
  EXPECT_EQ(threeStarsCounted(demo), threeStarsInHistory(demo));
  EXPECT_EQ(totalsOf(fresh), freshTotals);
  EXPECT_EQ(totalsOf(demo), demoTotals);

  // The count goes on from there, and a restart keeps it.
  h.finishWithRight(start("103", fresh), fresh, 4);
  ASSERT_TRUE(h.start(dir.path()));
  EXPECT_EQ(threeStarsCounted(fresh), 3);
  EXPECT_EQ(threeStarsInHistory(fresh), 3);
}

}  // namespace
