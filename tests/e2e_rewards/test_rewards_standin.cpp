// The stand-in's rewards routes over loopback HTTP: rank rewards and their
// claim, the sign-in week and its claim, the ledger and its pages, the tips
// of the week, the gold-mine summary, and the reminder counts they feed.
#include "StandinApi.h"
#include "StandinRoutes.h"
#include "standin/StandinHarness.h"
#include "World.h"

#include <algorithm>

using namespace standin_test;

namespace {

class RewardsStandin : public StandinRoutes {
 protected:
  // Reads the reminder counts with fixed query values; callers read only "messageBonus" (open rank
  // rewards) and "itip" (an unseen parent tip).
  QJsonObject remind(const QString& token) { return h.get(h.api("/users/remind?ver=50142&ts=1&g=g1"), token).object(); }
};

// Walks one rank reward through each status: 0 open, 1 claimed and 2 expired, and checks that a
// reward pays out only once.
TEST_F(RewardsStandin, RankRewardsShowEachStateAndClaimOnce) {
  ASSERT_FALSE(demo.isEmpty());
  // Every call counts as a look, so calling it on a new day at the board's level can create that
  // day's reward.
  auto look = [&] { return h.get(h.api("/users/ranks/bonus"), demo).object(); };
  // The demo is a right answer short of the board's level: no rewards yet.
  EXPECT_TRUE(look().value("rankBonus").toArray().isEmpty());
  EXPECT_EQ(remind(demo).value("messageBonus").toInt(), 0);

  // At the board's level, the first look of a day from 5:00 gives the day's
  // reward: looked at on three days from tomorrow at 5:00, the middle one
  // claimed that evening.
  standin::World& w = h.server->api()->world();
  // Sets experience straight in the world's figures to the level-10 threshold, without answering
  // any questions.
  const qint64 uid = w.studentByUsername("13800000000");
  standin::World::Figures f = w.figures(uid);
  f.exp = standin::World::expForLevel(10);
  w.setFigures(uid, f);
  // With the clock held still, time moves only through advance, so moveTo steps by the gap from
  // the test clock: at 14:00 today, tomorrow's 5:00 is 54,000,000 ms ahead.
  Harness::holdClockStill();
  // Tomorrow is taken from the test clock, so each 5:00 target lies ahead of it whatever the
  // current hour.
  const QDate tomorrow = QDateTime::fromMSecsSinceEpoch(testNowMs()).date().addDays(1);
  auto moveTo = [](const QDateTime& at) { Harness::advance(at.toMSecsSinceEpoch() - testNowMs()); };
  moveTo(QDateTime(tomorrow, QTime(5, 0)));
  // Day one's look creates its reward; that reward is never claimed and turns into the expired
  // one.
  look();
  moveTo(QDateTime(tomorrow.addDays(1), QTime(5, 0)));
  const QJsonArray two = look().value("rankBonus").toArray();
  ASSERT_EQ(two.size(), 2);
  moveTo(QDateTime(tomorrow.addDays(1), QTime(19, 30)));
  // The list comes newest first (see the dates checked below), so at(0) is day two's reward,
  // claimed the same evening.
  EXPECT_EQ(h.get(h.api(QString("/users/ranks/rewards?bid=%1").arg(two.at(0).toObject().value("id").toInteger())), demo)
                .object()
                .value("code")
                .toInt(-1),
            0);
  moveTo(QDateTime(tomorrow.addDays(2), QTime(5, 0)));

  // Day three's look adds its own reward, so the reminder counts one open reward.
  const QJsonObject bonus = look();
  EXPECT_EQ(remind(demo).value("messageBonus").toInt(), 1);
  EXPECT_FALSE(bonus.value("tips").toString().isEmpty());
  EXPECT_FALSE(bonus.value("footNote").toString().isEmpty());
  const QJsonArray list = bonus.value("rankBonus").toArray();
  ASSERT_EQ(list.size(), 3);
  QList<int> statuses;
  QStringList days;
  qint64 open = 0;
  int openCoins = 0;
  for (const QJsonValue& v : list) {
    const QJsonObject b = v.toObject();
    statuses << b.value("status").toInt();
    days << b.value("bonusDate").toString();
    EXPECT_TRUE(b.value("msg").toString().contains("<br/>"));
    // The comma operator sets both the id and the coins of the one open entry.
    if (b.value("status").toInt() == 0) open = b.value("id").toInteger(), openCoins = b.value("bnum").toInt();
  }
  // The order is newest first, so the statuses read open, claimed, expired.
  EXPECT_EQ(statuses, (QList<int>{0, 1, 2})) << "today's open, yesterday's claimed, an older one expired";
  EXPECT_EQ(days, (QStringList{tomorrow.addDays(2).toString(Qt::ISODate), tomorrow.addDays(1).toString(Qt::ISODate),
                               tomorrow.toString(Qt::ISODate)}));
  EXPECT_GT(openCoins, 0);

  const int before = balance(demo);
  HttpResult claim = h.get(h.api(QString("/users/ranks/rewards?bid=%1").arg(open)), demo);
  EXPECT_EQ(claim.object().value("code").toInt(-1), 0) << claim.body.toStdString();
  // The balance rises by exactly the reward's "bnum".
  EXPECT_EQ(balance(demo), before + openCoins);
  EXPECT_EQ(remind(demo).value("messageBonus").toInt(), 0);
  // A second claim of the same id is a conflict, not a second payout.
  EXPECT_EQ(h.get(h.api(QString("/users/ranks/rewards?bid=%1").arg(open)), demo).status, 409);
  // Claiming the day-one reward answers code 3 instead.
  EXPECT_EQ(h.get(h.api(QString("/users/ranks/rewards?bid=%1").arg(list.at(2).toObject().value("id").toInteger())), demo)
                .object()
                .value("code")
                .toInt(),
            3)
      << "expired";
  EXPECT_EQ(h.get(h.api("/users/ranks/rewards?bid=x"), demo).status, 400);
  // The claim writes a ledger line, and that line heads the ledger.
  EXPECT_EQ(h.get(h.web("/promos/points/notes"), demo).array().at(0).toObject().value("name").toString(), "排行榜奖励");

  // Below level 10 a new student has none either: the panda page.
  const QString fresh = registerStudent("13955556666");
  const QJsonObject none = h.get(h.api("/users/ranks/bonus"), fresh).object();
  EXPECT_TRUE(none.value("rankBonus").toArray().isEmpty());
}

TEST_F(RewardsStandin, TheBoardShowsTheStudentsAroundOrTheTopTenWithTheStudent) {
  standin::World& w = h.server->api()->world();
  const qint64 uid = w.studentByUsername("13800000000");
  standin::World::Figures f = w.figures(uid);
  // The existing figures put this at level 10, fourteenth on the board.
  f.exp = 600;  // level 10, 14th
  w.setFigures(uid, f);
  QJsonObject board = h.get(h.api("/users/ranks/board"), demo).object();
  // Ids are compared as decimal strings on both sides, so the list entries and "rankid" match
  // whatever JSON number type they arrive as.
  const QString rankid = QString::number(board.value("rankid").toInteger());
  auto holds = [&](const QJsonArray& list) {
    for (const QJsonValue& e : list)
      if (QString::number(e.toObject().value("id").toInteger()) == rankid) return true;
    return false;
  };
  // The top list holds ten entries even when the student is outside it.
  EXPECT_EQ(board.value("top").toArray().size(), 10);
  EXPECT_TRUE(holds(board.value("user").toArray())) << "the student among the students around";
  EXPECT_FALSE(board.value("ruleDesc").toString().isEmpty());

  f.exp = 2000;  // among the top ten: no students around
  w.setFigures(uid, f);
  board = h.get(h.api("/users/ranks/board"), demo).object();
  EXPECT_TRUE(board.value("user").toArray().isEmpty());
  EXPECT_TRUE(holds(board.value("top").toArray()));
  // The field name is checked exactly as the route spells it.
  EXPECT_EQ(board.value("bounsPoints").toInt(), 50);
}

TEST_F(RewardsStandin, TheSignInWeekOpensOneSlotADay) {
  const QJsonArray week = h.get(h.web("/promos/sign/week"), demo).array();
  ASSERT_EQ(week.size(), 7);
  QList<int> statuses;
  for (const QJsonValue& v : week) statuses << v.toObject().value("status").toInt();
  // The demo has signed on the days of this week before today.
  const int signedSlots = int(statuses.count(1));
  // Reads the wall clock, not the test clock, so which branch runs depends on when the test runs.
  const bool beforeFive = QTime::currentTime().hour() < 5;
  QList<int> expected(7, 0);
  for (int i = 0; i < signedSlots; ++i) expected[i] = 1;
  // Today's slot sits just after the signed ones: with two signed days from 5:00 the row is
  // {1,1,2,0,0,0,0}.
  if (!beforeFive && signedSlots < 7) expected[signedSlots] = 2;
  EXPECT_EQ(statuses, expected) << "the signed slots, today's open (from 5:00, when signing opens), the rest closed";

  const int before = balance(demo);
  HttpResult sign = h.get(h.web("/promos/sign/signin1"), demo);
  if (beforeFive) {
    EXPECT_EQ(sign.status, 409);
    // Before 5:00, signing is refused with code 3.
    EXPECT_EQ(sign.object().value("code").toInt(), 3);
    return;
  }
  ASSERT_LT(signedSlots, 7) << "a week's last day has a slot of its own";
  EXPECT_EQ(sign.object().value("code").toInt(-1), 0) << sign.body.toStdString();
  // The payout is the points shown on today's slot.
  EXPECT_EQ(balance(demo), before + week.at(signedSlots).toObject().value("points").toInt());
  const QJsonArray after = h.get(h.web("/promos/sign/week"), demo).array();
  EXPECT_EQ(after.at(signedSlots).toObject().value("status").toInt(), 1);
  if (signedSlots + 1 < 7)
    EXPECT_EQ(after.at(signedSlots + 1).toObject().value("status").toInt(), 0) << "tomorrow's slot";
  HttpResult again = h.get(h.web("/promos/sign/signin1"), demo);
  EXPECT_EQ(again.status, 409);
  // A second sign-in the same day answers 409 with code 2.
  EXPECT_EQ(again.object().value("code").toInt(), 2);
  // Once signed, the active-promotions route turns the sign-in entry off.
  EXPECT_EQ(h.get(h.web("/promos/active/?version=50142"), demo).object().value("sign_enabled").toInt(), 0);
}

TEST_F(RewardsStandin, TheLedgerPagesToItsEnd) {
  const QJsonArray first = h.get(h.web("/promos/points/notes"), demo).array();
  ASSERT_EQ(first.size(), 30);
  for (const char* key : {"id", "cdate", "name", "points"}) EXPECT_TRUE(first.at(0).toObject().contains(key)) << key;
  EXPECT_TRUE(QRegularExpression("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d$")
                  .match(first.at(0).toObject().value("cdate").toString())
                  .hasMatch());
  const qint64 last = first.last().toObject().value("id").toInteger();
  // The next page holds the lines older than the last id, at most n of them.
  const QJsonArray second = h.get(h.web(QString("/promos/points/notes/more?lastid=%1&n=30").arg(last)), demo).array();
  standin::World& w = h.server->api()->world();
  // The line count comes from the database directly, so the pages are checked against what is
  // stored.
  const int lines =
      w.value("SELECT COUNT(*) FROM points_notes WHERE uid = ?", {w.studentByUsername("13800000000")}).toInt();
  ASSERT_GT(lines, 30);
  // With 45 lines, for instance, the second page holds 15, and the page after its last id is
  // expected to be empty.
  ASSERT_EQ(second.size(), std::min(lines - 30, 30));
  EXPECT_LT(second.at(0).toObject().value("id").toInteger(), last);
  const qint64 end = second.last().toObject().value("id").toInteger();
  EXPECT_TRUE(h.get(h.web(QString("/promos/points/notes/more?lastid=%1&n=30").arg(end)), demo).array().isEmpty());
  EXPECT_EQ(h.get(h.web("/promos/points/notes/more?lastid=abc&n=30"), demo).status, 400);
  // Another student's ledger is not reachable.
  const QString fresh = registerStudent("13955557777");
  // Asking from last+1 would include the demo's line "last" if the query were not limited to the
  // caller.
  EXPECT_TRUE(h.get(h.web(QString("/promos/points/notes/more?lastid=%1&n=30").arg(last + 1)), fresh).array().isEmpty());
}

TEST_F(RewardsStandin, TipsFollowThePracticeOfTheWeekAndEachParentTipsOnce) {
  const QString fresh = registerStudent("13955558888");
  // A new student with no practice this week gets entry type 2.
  EXPECT_EQ(h.get(h.web("/promos/itips/entries?version=50142"), fresh).object().value("itype").toInt(), 2);
  EXPECT_EQ(h.get(h.web("/promos/itips/shareinfo?ptype=1"), fresh).status, 409) << "not open yet";

  // Enough right answers this week opens both parents.
  standin::World& w = h.server->api()->world();
  const qint64 uid = w.studentByUsername("13955558888");
  const qint64 now = w.nowMs();
  // Six sessions of three right answers each (18 in all), created and finished in the last few
  // seconds so they fall in this week; i=0 runs from now-2000 to now-1000.
  for (int i = 0; i < 6; ++i) {
    w.exec("INSERT INTO study_sessions (id, uid, unit_id, created_ms, finished_ms, asked, correct) "
           "VALUES (?, ?, 101, ?, ?, 3, 3)",
           {900000 + i, uid, now - 1000 * (i + 2), now - 1000 * (i + 1)});
  }
  QJsonObject entries = h.get(h.web("/promos/itips/entries?version=50142"), fresh).object();
  // Enough practice gives entry type 6, and the share routes open.
  EXPECT_EQ(entries.value("itype").toInt(), 6);
  EXPECT_FALSE(entries.value("ruleDesc").toString().isEmpty());
  EXPECT_TRUE(entries.value("shareInfo").toObject().contains("shareTitle"));
  const QJsonObject info = h.get(h.web("/promos/itips/info?ptype=1"), fresh).object();
  for (const char* key : {"title", "wxcontent", "buttontext", "tooltip", "footnote"}) EXPECT_TRUE(info.contains(key)) << key;
  // A parent type of 3 is rejected with 400.
  EXPECT_EQ(h.get(h.web("/promos/itips/info?ptype=3"), fresh).status, 400);

  const int before = balance(fresh);
  HttpResult share = h.get(h.web("/promos/itips/shareinfo?ptype=1"), fresh);
  EXPECT_EQ(share.status, 200);
  for (const char* key : {"shareImage", "shareLink", "shareTitle", "shareSummary"}) EXPECT_TRUE(share.object().contains(key));
  // The share picture is fetched from its URL with no token.
  HttpResult picture = h.get(share.object().value("shareImage").toString());
  EXPECT_EQ(picture.status, 200) << "the share picture is on the picture host";
  EXPECT_EQ(picture.contentType, "image/svg+xml");
  // The first tip from a parent pays 188 points and raises the tip reminder.
  EXPECT_EQ(balance(fresh), before + 188);
  EXPECT_EQ(remind(fresh).value("itip").toInt(), 1);
  h.get(h.web("/promos/itips/shareinfo?ptype=1"), fresh);
  EXPECT_EQ(balance(fresh), before + 188) << "a parent tips once a week";
  // Reading the entries page marks the tip seen, so it has to come before the reminder check
  // below.
  EXPECT_EQ(h.get(h.web("/promos/itips/entries?version=50142"), fresh).object().value("itype").toInt(), 5);
  EXPECT_EQ(remind(fresh).value("itip").toInt(), 0) << "opening the page saw the tip";
  h.get(h.web("/promos/itips/shareinfo?ptype=2"), fresh);
  // The second parent's share gives entry type 7.
  EXPECT_EQ(h.get(h.web("/promos/itips/entries?version=50142"), fresh).object().value("itype").toInt(), 7);
}

TEST_F(RewardsStandin, TheGoldMineSummaryAndTheGrowthTasks) {
  // The gold-mine figures sit under "invitations"; only their keys are checked.
  const QJsonObject mine = h.get(h.web("/promos/points/"), demo).object().value("invitations").toObject();
  for (const char* key : {"invitees", "todayAdded", "currentBalance", "historyTotal", "currentInvitees", "upperLimitInvitees"})
    EXPECT_TRUE(mine.contains(key)) << key;
  int signedSlots = 0;
  for (const QJsonValue& v : h.get(h.web("/promos/sign/week"), demo).array())
    signedSlots += v.toObject().value("status").toInt() == 1;
  // Both flags start false, so a task missing from the response fails the test.
  bool signTask = false, rankTask = false;
  for (const QJsonValue& g : h.get(h.api("/users/jobs/v2"), demo).object().value("jobgroups").toArray()) {
    for (const QJsonValue& j : g.toObject().value("jobs").toArray()) {
      const QJsonObject o = j.toObject();
      // The week's signed slots, up to the task's number.
      if (o.value("atype").toInt() == 5)
        signTask = o.value("cur_num").toInt() == std::min(signedSlots, o.value("total_num").toInt());
      // Job 23 is checked for status 0.
      if (o.value("id").toInt() == 23) rankTask = o.value("status").toInt() == 0;
    }
  }
  EXPECT_TRUE(signTask);
  EXPECT_TRUE(rankTask) << "level 9: not on the board yet";
}

}  // namespace
