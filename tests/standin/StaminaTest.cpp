// Stamina keeps the rules of the stamina page: the maximum follows the level,
// a level gained gives 10 however it is gained, a set of questions costs 10
// (never below 0), and below the maximum a point comes back every full 10
// minutes, counted from when the student fell below it, never past it;
// rewards go past it whole.
#include "Stamina.h"
#include "StandinApi.h"
#include "StandinHarness.h"
#include "World.h"

#include <QTemporaryDir>
#include <utility>

using namespace standin_test;
namespace stamina = standin::stamina;

namespace {

constexpr qint64 kMinuteMs = 60 * 1000;

TEST(StaminaRules, TheMaximumFollowsTheLevel) {
  const std::pair<int, int> cases[] = {{0, 10}, {1, 10}, {2, 12}, {9, 19}, {10, 20}, {99, 109}};
  for (const auto& [level, maximum] : cases) EXPECT_EQ(stamina::maximumFor(level), maximum) << level;
}

TEST(StaminaRules, RecoveryCountsFullPeriodsUpToTheMaximum) {
  const qint64 t = 1'700'000'000'000;
  struct Case {
    const char* name;
    stamina::Stored stored;
    int maximum;
    qint64 now;
    stamina::Stored expected;
  };
  const Case cases[] = {
      {"a moment short of a period", {3, t}, 10, t + 10 * kMinuteMs - 1, {3, t}},
      {"exactly a period", {3, t}, 10, t + 10 * kMinuteMs, {4, t + 10 * kMinuteMs}},
      {"the part of a period waited is kept", {3, t}, 10, t + 25 * kMinuteMs, {5, t + 20 * kMinuteMs}},
      {"up to the maximum, then no moment", {3, t}, 10, t + 70 * kMinuteMs, {10, std::nullopt}},
      {"long past the maximum", {0, t}, 10, t + 1000 * kMinuteMs, {10, std::nullopt}},
      {"at the maximum nothing comes", {10, std::nullopt}, 10, t + 70 * kMinuteMs, {10, std::nullopt}},
      {"above it nothing comes, nor is lost", {25, t}, 20, t + 70 * kMinuteMs, {25, std::nullopt}},
      {"a clock set back gives nothing", {3, t}, 10, t - 30 * kMinuteMs, {3, t}},
      {"no moment yet: nothing counted", {3, std::nullopt}, 10, t + 30 * kMinuteMs, {3, std::nullopt}},
  };
  for (const Case& c : cases) EXPECT_EQ(stamina::recovered(c.stored, c.maximum, c.now), c.expected) << c.name;
}

TEST(StaminaRules, AChangeCountsRecoveryFirstAndStartsTheMomentOnFallingBelow) {
  const qint64 t = 1'700'000'000'000;
  struct Case {
    const char* name;
    stamina::Stored stored;
    int oldMaximum, newMaximum, delta;
    qint64 now;
    stamina::Stored expected;
  };
  const Case cases[] = {
      {"from the maximum below it: counted from now", {10, std::nullopt}, 10, 10, -10, t, {0, t}},
      {"from above it below it: counted from now, not from long ago", {13, t - 90 * kMinuteMs}, 12, 12, -10, t, {3, t}},
      {"back at the maximum by waiting, then spent: counted from now", {5, t - 60 * kMinuteMs}, 10, 10, -10, t, {0, t}},
      {"already below: the count goes on", {5, t}, 10, 10, -2, t + 15 * kMinuteMs, {4, t + 10 * kMinuteMs}},
      {"never below 0", {3, t}, 10, 10, -10, t + 5 * kMinuteMs, {0, t}},
      {"a reward is paid whole past the maximum", {12, std::nullopt}, 12, 12, 10, t, {22, std::nullopt}},
      {"what came back is counted before a reward", {0, t}, 10, 12, 10, t + 30 * kMinuteMs, {13, std::nullopt}},
      {"a level's higher maximum starts the count", {10, std::nullopt}, 10, 12, 0, t, {10, t}},
      {"below with no moment: counted from now", {4, std::nullopt}, 10, 10, 0, t, {4, t}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(stamina::changed(c.stored, c.oldMaximum, c.newMaximum, c.delta, c.now), c.expected) << c.name;
  }
}

class Stamina : public ::testing::Test {
 protected:
  QTemporaryDir dir;
  Harness h{dir.path()};

  void SetUp() override { Harness::holdClockStill(); }

  standin::World& world() { return h.server->api()->world(); }

  // {hp, hpMax} as the study header reads them.
  std::pair<int, int> stamina(const QString& token) {
    const QString uid = QString::number(world().tokenOwner(token));
    const QJsonObject o = h.get(h.api("/users/" + uid + "/learning"), token).object();
    return {o.value("hp").toInt(-1), o.value("hpMax").toInt(-1)};
  }
  int level(const QString& token) {
    const QString uid = QString::number(world().tokenOwner(token));
    return h.get(h.api("/users/" + uid + "/learning"), token).object().value("level").toInt(-1);
  }
  int storedMaximum(const QString& token) {
    return world().value("SELECT hp_max FROM students WHERE uid = ?", {world().tokenOwner(token)}).toInt();
  }

  // Starts a session of `unit`: the start's reply.
  QJsonObject start(const QString& unit, const QString& token) {
    const HttpResult r = h.startSet(unit, token);
    EXPECT_EQ(r.status, 200) << r.body.toStdString();
    return r.object();
  }
};

TEST_F(Stamina, ASetCostsTenAndBelowTheMaximumAPointComesBackEveryTenMinutes) {
  const QString fresh = h.registerStudent("13922226666");
  EXPECT_EQ(stamina(fresh), std::pair(10, 10));

  const QJsonObject first = start("301", fresh);
  EXPECT_EQ(stamina(fresh), std::pair(0, 10));
  Harness::advance(10 * kMinuteMs - 1000);
  EXPECT_EQ(stamina(fresh), std::pair(0, 10));  // 9m59s: nothing yet
  Harness::advance(1000);
  EXPECT_EQ(stamina(fresh), std::pair(1, 10));  // exactly 10 minutes: one point
  Harness::advance(20 * kMinuteMs);
  EXPECT_EQ(stamina(fresh), std::pair(3, 10));  // 30 minutes below the maximum

  // Another set while below: it stops at 0, and the count since the last
  // point goes on (5 of its 10 minutes have passed).
  Harness::advance(5 * kMinuteMs);
  const QJsonObject second = start("302", fresh);
  EXPECT_EQ(stamina(fresh), std::pair(0, 10));
  Harness::advance(5 * kMinuteMs);
  EXPECT_EQ(stamina(fresh), std::pair(1, 10));

  // The first level: 10 more, and the maximum of level 2 (12), in the
  // stored record too; the count goes on below the new maximum.
  const QJsonObject result = h.finishAllRight(first, fresh);
  ASSERT_EQ(result.value("bonus").toObject().value("lastLevel").toInt(), 1);
  ASSERT_EQ(result.value("bonus").toObject().value("level").toInt(), 2);
  EXPECT_EQ(result.value("bonus").toObject().value("hp").toInt(), 10);
  EXPECT_EQ(stamina(fresh), std::pair(11, 12));
  EXPECT_EQ(storedMaximum(fresh), 12);
  Harness::advance(10 * kMinuteMs);
  EXPECT_EQ(stamina(fresh), std::pair(12, 12));
  Harness::advance(60 * kMinuteMs);
  EXPECT_EQ(stamina(fresh), std::pair(12, 12));  // never past the maximum by waiting

  // Finishing costs nothing more: the set was paid for when it started; a
  // level it reaches pays its 10 past the maximum.
  const QJsonObject again = h.finishAllRight(second, fresh);
  const int levels = again.value("bonus").toObject().value("level").toInt() - 2;
  EXPECT_EQ(again.value("bonus").toObject().value("hp").toInt(), 10 * levels);
  EXPECT_EQ(stamina(fresh), std::pair(12 + 10 * levels, stamina::maximumFor(2 + levels)));
}

// The demo starts above its maximum (the header's colour for that). Above it
// nothing comes back; a set takes it below, and the count starts then.
TEST_F(Stamina, TheDemoStartsAboveItsMaximumAndItsLevelUpIsPaidWhole) {
  const QString demo = h.login("13800000000", "123456");
  const int startLevel = level(demo);
  const auto [hp, maximum] = stamina(demo);
  EXPECT_EQ(maximum, stamina::maximumFor(startLevel));
  EXPECT_GT(hp, maximum);
  EXPECT_GE(hp, stamina::kSessionCost);
  Harness::advance(90 * kMinuteMs);
  EXPECT_EQ(stamina(demo), std::pair(hp, maximum));

  const QJsonObject session = start("101", demo);
  const int after = hp - stamina::kSessionCost;
  ASSERT_LT(after, maximum);  // the test's premise: the set takes it below
  EXPECT_EQ(stamina(demo), std::pair(after, maximum));
  Harness::advance(10 * kMinuteMs - 1);
  EXPECT_EQ(stamina(demo).first, after);
  Harness::advance(1);
  EXPECT_EQ(stamina(demo).first, after + 1);

  const QJsonObject result = h.finishAllRight(session, demo);
  const int gained = result.value("bonus").toObject().value("level").toInt() - startLevel;
  ASSERT_GT(gained, 0);  // the demo is a few points short of its next level
  EXPECT_EQ(result.value("bonus").toObject().value("hp").toInt(), 10 * gained);
  EXPECT_EQ(stamina(demo), std::pair(after + 1 + 10 * gained, stamina::maximumFor(startLevel + gained)));
  EXPECT_EQ(storedMaximum(demo), stamina::maximumFor(startLevel + gained));
}

// A level pays its 10 whatever reaches it: a task's reward as a set does.
// The points of a set and of its chest reach their levels together, and
// each level is paid once.
TEST_F(Stamina, EveryLevelGainedPaysItsTenWhateverGainsIt) {
  // Three sets all wrong: 18 study points, level 1, the stamina spent.
  const QString tasked = h.registerStudent("13922229999");
  for (int i = 0; i < 3; ++i) h.finishWithRight(start("301", tasked), tasked, 0);
  ASSERT_EQ(level(tasked), 1);
  ASSERT_EQ(stamina(tasked), std::pair(0, 10));
  // 今天完成 3 次练习 gives 20 study points: level 2.
  const HttpResult claim = h.get(h.api("/users/jobs/11/rewards"), tasked);
  ASSERT_EQ(claim.status, 200) << claim.body.toStdString();
  EXPECT_EQ(level(tasked), 2);
  EXPECT_EQ(stamina(tasked), std::pair(10, 12));

  // Three sets all wrong, then two right answers and a wrong one: their 22
  // points reach level 2 and the chest's 10 level 3.
  const QString played = h.registerStudent("13922220000");
  for (int i = 0; i < 3; ++i) h.finishWithRight(start("301", played), played, 0);
  const QJsonObject result = h.finishWithRight(start("301", played), played, 2);
  ASSERT_EQ(result.value("chests").toObject().value("exp").toInt(), 10);
  const QJsonObject bonus = result.value("bonus").toObject();
  ASSERT_EQ(bonus.value("lastLevel").toInt(), 1);
  ASSERT_EQ(bonus.value("level").toInt(), 3);
  EXPECT_EQ(bonus.value("hp").toInt(), 20);
  EXPECT_EQ(stamina(played), std::pair(20, 13));
}

TEST_F(Stamina, TheMomentOfTheCountOutlivesARestart) {
  const QString fresh = h.registerStudent("13922227777");
  start("301", fresh);
  Harness::advance(5 * kMinuteMs);
  ASSERT_TRUE(h.start(dir.path()));
  Harness::advance(15 * kMinuteMs);
  EXPECT_EQ(stamina(fresh), std::pair(2, 10));
}

// A state kept from before stamina came back with time: its maximums follow
// the levels once it is opened, and those below them start coming back then.
TEST_F(Stamina, AnOlderStateIsBroughtToTheRules) {
  const QString fresh = h.registerStudent("13922228888");
  const QString demo = h.login("13800000000", "123456");
  const auto demoBefore = stamina(demo);
  const qint64 freshUid = world().tokenOwner(fresh);
  world().exec("ALTER TABLE students DROP COLUMN hp_since_ms");
  // The old rules: a maximum that stayed at 10 past level 1, and stamina
  // below it that never came back.
  world().exec("UPDATE students SET exp = ?, hp = 4, hp_max = 10 WHERE uid = ?", {standin::World::expForLevel(3), freshUid});
  world().exec("UPDATE students SET hp_max = 10 WHERE uid = ?", {world().tokenOwner(demo)});

  ASSERT_TRUE(h.start(dir.path()));
  EXPECT_EQ(stamina(fresh), std::pair(4, 13));
  EXPECT_EQ(storedMaximum(fresh), 13);
  EXPECT_EQ(storedMaximum(demo), demoBefore.second);
  Harness::advance(10 * kMinuteMs);
  EXPECT_EQ(stamina(fresh), std::pair(5, 13));
  EXPECT_EQ(stamina(demo), demoBefore);  // above the maximum: nothing comes back

  // Opened again, it is left as it is.
  ASSERT_TRUE(h.start(dir.path()));
  EXPECT_EQ(stamina(fresh), std::pair(5, 13));
}

}  // namespace
