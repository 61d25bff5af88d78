// The sample world adds up: the demo's ledger is its balance (and pays no task
// its tasks screen still offers), its exchanges are its exchange records, the zone chosen
// is the zone offered, a grade has its own books, units ask sessions of
// different lengths, and stamina rewards are paid whole.
#include "PointsArea.h"
#include "StandinApi.h"
#include "StandinHarness.h"

#include <QMap>
#include <QSet>

using namespace standin_test;

namespace {

class SampleWorld : public DemoSignedIn {
 protected:
  QString registerStudent(const QString& mobile) {
    const HttpResult code = h.requestCode(mobile, "1");
    const HttpResult reg = h.postJson(h.api("/users"), Harness::signedBody("r", mobile, md5("secret1"),
                                                                           QString::fromLatin1(code.headers.value("x-debug-code"))));
    EXPECT_EQ(reg.status, 200) << reg.body.toStdString();
    return reg.object().value("token").toString();
  }
  QStringList bookNames(const QString& who) {
    QStringList out;
    for (const QJsonValue& b : h.get(h.api("/users/dmes/entries"), who).object().value("books").toArray())
      out << b.toObject().value("name").toString();
    return out;
  }
  HttpResult start(const QString& unit, const QString& who) {
    return h.send("POST", h.api("/users/dmes?unitid=" + unit + "&signature=" + Harness::dmesSignature(unit)), {}, who);
  }
};

TEST_F(SampleWorld, TheDemoLedgerAddsUpToItsBalance) {
  const int balance = h.get(h.web("/promos/points/point"), token).object().value("points").toInt();
  EXPECT_EQ(balance, 1200);
  int sum = 0, lines = 0;
  QStringList taskRewards;
  QJsonArray page = h.get(h.web("/promos/points/notes"), token).array();
  while (!page.isEmpty()) {
    for (const QJsonValue& v : page) {
      sum += v.toObject().value("points").toInt();
      const QString name = v.toObject().value("name").toString();
      if (name.startsWith("任务奖励：")) taskRewards << name.mid(5);
    }
    lines += page.size();
    const qint64 last = page.last().toObject().value("id").toInteger();
    page = h.get(h.web(QString("/promos/points/notes/more?lastid=%1&n=30").arg(last)), token).array();
  }
  EXPECT_GT(lines, 30) << "more than one page";
  EXPECT_EQ(sum, balance);
  EXPECT_TRUE(standin::PointsArea::ledgerMismatches(h.server->api()->world()).isEmpty());
  // A task reward in the ledger is a task the tasks screen shows as claimed
  // (status 2), not one it still offers: that would read as paid twice.
  QMap<QString, int> taskStatus;
  for (const QJsonValue& g : h.get(h.api("/users/jobs/v2"), token).object().value("jobgroups").toArray())
    for (const QJsonValue& j : g.toObject().value("jobs").toArray())
      taskStatus.insert(j.toObject().value("name").toString(), j.toObject().value("status").toInt());
  EXPECT_FALSE(taskRewards.isEmpty());
  for (const QString& task : taskRewards) EXPECT_EQ(taskStatus.value(task, -1), 2) << task.toStdString();
  // The gold mine's total is the claim of the ledger.
  const QJsonObject mine = h.get(h.web("/promos/points/"), token).object().value("invitations").toObject();
  EXPECT_EQ(mine.value("historyTotal").toInt(), standin::PointsArea::kDemoGoldMineClaim);
}

// Every exchange and top-up of the demo's ledger is in its exchange records,
// at the same moment and price, as the records page shows it: goods to the
// address the order page offers, a Q-coin top-up to the QQ number the top-up
// page shows bound; and the records hold nothing else.
TEST_F(SampleWorld, TheDemoExchangeRecordsAreTheExchangesOfItsLedger) {
  auto walk = [&](const QString& first, const QString& more) {
    QJsonArray all, page = h.get(h.web(first), token).array();
    while (!page.isEmpty()) {
      for (const QJsonValue& v : page) all.append(v);
      page = h.get(h.web(more.arg(page.last().toObject().value("id").toInteger())), token).array();
    }
    return all;
  };
  const QJsonArray notes = walk("/promos/points/notes", "/promos/points/notes/more?lastid=%1&n=30");
  const QJsonArray records = walk("/promos/points/exchanges", "/promos/points/exchanges/more?lastid=%1&n=20");
  QStringList spent, recorded;
  for (const QJsonValue& v : notes) {
    const QJsonObject n = v.toObject();
    const QString name = n.value("name").toString();
    if (name.startsWith("兑换") || name.startsWith("充值"))
      spent << QString("%1 %2 %3").arg(n.value("cdate").toString(), name.mid(2)).arg(-n.value("points").toInt());
  }
  QMap<QString, QJsonObject> byName;
  for (const QJsonValue& v : records) {
    const QJsonObject product = v.toObject().value("product").toObject();
    recorded << QString("%1 %2 %3")
                    .arg(product.value("create_time").toString(), product.value("name").toString())
                    .arg(product.value("points").toInt());
    byName.insert(product.value("name").toString(), v.toObject());
  }
  EXPECT_EQ(spent.size(), 3) << spent.join("; ").toStdString();
  EXPECT_EQ(recorded, spent);

  // Each as the records page shows it: the newer goods still waiting, the
  // older one sent, the top-up done.
  const QJsonObject address = h.get(h.web("/promos/points/mall/deliveraddress"), token).object();
  EXPECT_EQ(address.value("fulladdress").toString(), "杭州市第一中学");
  const QString qq = h.get(h.web("/promos/points/mall/direct/qq"), token).object().value("qq").toString();
  EXPECT_EQ(qq, "86420135");
  const struct {
    const char* name;
    int ptype, status;
    QString detailHolds;
  } shown[] = {
      {"益智魔方", 2, 1, address.value("address").toString() + address.value("fulladdress").toString()},
      {"书包挂件", 2, 0, "订单已发货"},
      {"Q币 5个Q币", 1, 0, qq.left(3) + "****"},
  };
  for (const auto& r : shown) {
    SCOPED_TRACE(r.name);
    const QJsonObject record = byName.value(r.name);
    EXPECT_EQ(record.value("ptype").toInt(), r.ptype);
    EXPECT_EQ(record.value("status").toInt(-1), r.status);
    EXPECT_TRUE(record.value("rlt_detail").toString().contains(r.detailHolds)) << record.value("rlt_detail").toString().toStdString();
    EXPECT_EQ(h.get(record.value("product").toObject().value("icon").toString()).status, 200);
  }
}

TEST_F(SampleWorld, AStudySessionsChestEntersTheLedgerAndItsLevelUpPaysStamina) {
  const QString fresh = registerStudent("13922224444");
  const HttpResult started = start("301", fresh);
  ASSERT_EQ(started.status, 200) << started.body.toStdString();
  const qint64 dmeid = started.object().value("id").toInteger();
  QJsonObject segment = started.object().value("segments").toArray().at(0).toObject();
  while (!segment.isEmpty()) {
    qint64 right = 0;
    for (const QJsonValue& a : segment.value("exercise").toObject().value("answers").toArray())
      if (a.toObject().value("correctAnswer").toInt() == 1) right = a.toObject().value("id").toInteger();
    const HttpResult r = h.putJson(h.api(QString("/users/dmes/%1/segments/%2").arg(dmeid).arg(segment.value("id").toInteger())),
                                   {{"userAnswers", QString::number(right)}}, fresh);
    ASSERT_EQ(r.status, 200);
    segment = r.object().value("nextSegment").toObject();
  }
  const QJsonObject result = h.putJson(h.api(QString("/users/dmes/%1/v2").arg(dmeid)), {{"finish", "1"}}, fresh).object();
  const int chest = result.value("chests").toObject().value("points").toInt();
  ASSERT_GT(chest, 0);
  ASSERT_GT(result.value("bonus").toObject().value("level").toInt(), result.value("bonus").toObject().value("lastLevel").toInt());
  const QJsonObject line = h.get(h.web("/promos/points/notes"), fresh).array().at(0).toObject();
  EXPECT_EQ(line.value("name").toString(), "宝箱奖励");
  EXPECT_EQ(line.value("points").toInt(), chest);
  EXPECT_EQ(h.get(h.web("/promos/points/point"), fresh).object().value("points").toInt(), chest);
  EXPECT_TRUE(standin::PointsArea::ledgerMismatches(h.server->api()->world()).isEmpty());

  // The level-up's stamina is paid whole, above the maximum.
  const QString freshUid =
      QString::number(h.server->api()->world().studentByUsername("13922224444"));
  const QJsonObject learning = h.get(h.api("/users/" + freshUid + "/learning"), fresh).object();
  EXPECT_EQ(result.value("bonus").toObject().value("hp").toInt(), 5);
  EXPECT_EQ(learning.value("hp").toInt(), 15);
  EXPECT_EQ(learning.value("hpMax").toInt(), 10);
}

// Stamina has a maximum that rewards go beyond: the demo starts above it
// (the study header's colour for that), and a task's stamina is paid whole.
TEST_F(SampleWorld, StaminaRewardsArePaidWholeAboveTheMaximum) {
  auto stamina = [&] {
    const QJsonObject o = h.get(h.api("/users/" + uid + "/learning"), token).object();
    return std::pair{o.value("hp").toInt(), o.value("hpMax").toInt()};
  };
  EXPECT_EQ(stamina(), std::pair(12, 10));
  h.server->api()->world().exec("UPDATE study_totals SET sessions = 30 WHERE uid = ?", {uid.toLongLong()});
  const HttpResult claim = h.get(h.api("/users/jobs/22/rewards"), token);  // 累计完成 30 次练习: 5 stamina
  ASSERT_EQ(claim.object().value("code").toInt(-1), 0) << claim.body.toStdString();
  EXPECT_EQ(claim.object().value("btype").toInt(), 2);
  EXPECT_EQ(stamina(), std::pair(17, 10));
}

TEST_F(SampleWorld, TheZoneChosenIsTheZoneOfferedNextTime) {
  const QJsonObject first = h.get(h.api("/users/servers"), token).object();
  const int suggested = first.value("suggestServer").toInt();
  int other = 0;
  for (const QJsonValue& z : first.value("servers").toArray())
    if (z.toObject().value("id").toInt() != suggested) other = z.toObject().value("id").toInt();
  ASSERT_NE(other, 0);
  ASSERT_EQ(h.postJson(h.api(QString("/users/servers/%1").arg(other)), {}, token).object().value("code").toInt(-1), 0);
  EXPECT_EQ(h.get(h.api("/users/servers"), token).object().value("suggestServer").toInt(), other);
}

TEST_F(SampleWorld, AGradeChangeGivesThatGradesBooks) {
  const QStringList seventh = bookNames(token);  // the demo is in 初一 (7)
  ASSERT_FALSE(seventh.isEmpty());
  ASSERT_EQ(h.putJson(h.api("/users/" + uid), {{"grade", 8}}, token).object().value("code").toInt(-1), 0);
  const QStringList eighth = bookNames(token);
  ASSERT_FALSE(eighth.isEmpty());
  for (const QString& name : eighth) EXPECT_FALSE(seventh.contains(name)) << name.toStdString();
  ASSERT_EQ(h.putJson(h.api("/users/" + uid), {{"grade", 7}}, token).object().value("code").toInt(-1), 0);
  EXPECT_EQ(bookNames(token), seventh);
  // A student who has chosen no grade yet sees the whole shelf.
  EXPECT_EQ(bookNames(registerStudent("13922225555")).size(), seventh.size() + eighth.size());
}

TEST_F(SampleWorld, UnitsAskSessionsOfDifferentLengths) {
  // Each unit's sessions are its own length, each question a different one.
  for (const auto& [unit, length] : {std::pair{"201", 5}, std::pair{"103", 10}, std::pair{"101", 3}}) {
    const HttpResult r = start(unit, token);
    ASSERT_EQ(r.status, 200) << unit << r.body.toStdString();
    EXPECT_EQ(r.object().value("ecount").toInt(), length) << unit;
    const qint64 dmeid = r.object().value("id").toInteger();
    QSet<qint64> asked;
    QJsonObject segment = r.object().value("segments").toArray().at(0).toObject();
    while (!segment.isEmpty()) {
      asked.insert(segment.value("exercise").toObject().value("id").toInteger());
      const qint64 any = segment.value("exercise").toObject().value("answers").toArray().at(0).toObject().value("id").toInteger();
      const HttpResult a = h.putJson(h.api(QString("/users/dmes/%1/segments/%2").arg(dmeid).arg(segment.value("id").toInteger())),
                                     {{"userAnswers", QString::number(any)}}, token);
      ASSERT_EQ(a.status, 200);
      segment = a.object().value("nextSegment").toObject();
    }
    EXPECT_EQ(asked.size(), length) << unit;
    const QJsonObject result = h.putJson(h.api(QString("/users/dmes/%1/v2").arg(dmeid)), {{"finish", "1"}}, token).object();
    EXPECT_EQ(result.value("segments").toArray().size(), length) << unit;
  }
}

}  // namespace
