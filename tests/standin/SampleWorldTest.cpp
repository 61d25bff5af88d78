// The sample world adds up: the demo's ledger is its balance and agrees with
// its sign-in week, its exchange records, its gold mine and its tasks
// whenever the world is made, and its history leaves it a right answer short
// of the rank board's level; its exchanges are its exchange
// records; everyone has a name of their own and a school the school picker
// offers; the zone chosen is the zone offered, a grade has its own books,
// units ask sessions of different lengths, and stamina rewards are paid whole.
#include "PointsArea.h"
#include "StandinApi.h"
#include "StandinHarness.h"
#include "World.h"

#include <QMap>
#include <QSet>
#include <QTimeZone>
#include <algorithm>

using namespace standin_test;

namespace {

// The services' rules as a student reads them: signing opens at 5:00 each
// day, the week starts again on Monday at 5:00, and the rank rewards of a day
// are given from 5:00 on (by the clock).
constexpr int kOpening = 5;
QDateTime weekStartOf(const QDateTime& t) {
  const QDate day = t.time().hour() < kOpening ? t.date().addDays(-1) : t.date();
  return QDateTime(day.addDays(1 - day.dayOfWeek()), QTime(kOpening, 0));
}
QDateTime lineTime(const QJsonValue& line) {
  return QDateTime::fromString(line.toObject().value("cdate").toString(), "yyyy-MM-dd HH:mm:ss");
}

class SampleWorld : public DemoSignedIn {
 protected:
  QStringList bookNames(const QString& who) {
    QStringList out;
    for (const QJsonValue& b : h.get(h.api("/users/dmes/entries"), who).object().value("books").toArray())
      out << b.toObject().value("name").toString();
    return out;
  }
  HttpResult start(const QString& unit, const QString& who) {
    return h.startSet(unit, who);
  }
  // A session of `unit` answered all right and finished: the finish reply.
  QJsonObject allRight(const QString& unit, const QString& who) {
    const HttpResult started = start(unit, who);
    EXPECT_EQ(started.status, 200) << started.body.toStdString();
    return h.finishAllRight(started.object(), who);
  }
  // Every page of a list that pages by the last id ("%1" in `more`).
  QJsonArray walk(const QString& first, const QString& more) {
    QJsonArray all, page = h.get(h.web(first), token).array();
    while (!page.isEmpty()) {
      for (const QJsonValue& v : page) all.append(v);
      page = h.get(h.web(more.arg(page.last().toObject().value("id").toInteger())), token).array();
    }
    return all;
  }
  // Every student of the world by the name the others see.
  QMultiMap<QString, qint64> studentsByName() {
    standin::World& w = h.server->api()->world();
    QMultiMap<QString, qint64> out;
    QSqlQuery q = w.exec("SELECT uid FROM students");
    while (q.next()) out.insert(w.profileFields(q.value(0).toLongLong()).value("realname").toString(), q.value(0).toLongLong());
    return out;
  }
  QJsonArray ledger() { return walk("/promos/points/notes", "/promos/points/notes/more?lastid=%1&n=30"); }
  QJsonArray records() { return walk("/promos/points/exchanges", "/promos/points/exchanges/more?lastid=%1&n=20"); }
  // The exchanges and top-ups of a ledger, and the records, alike: "moment name price".
  static QStringList spentLines(const QJsonArray& notes) {
    QStringList spent;
    for (const QJsonValue& v : notes) {
      const QJsonObject n = v.toObject();
      const QString name = n.value("name").toString();
      if (name.startsWith("兑换") || name.startsWith("充值"))
        spent << QString("%1 %2 %3").arg(n.value("cdate").toString(), name.mid(2)).arg(-n.value("points").toInt());
    }
    return spent;
  }
  static QStringList recordLines(const QJsonArray& records) {
    QStringList recorded;
    for (const QJsonValue& v : records) {
      const QJsonObject product = v.toObject().value("product").toObject();
      recorded << QString("%1 %2 %3")
                      .arg(product.value("create_time").toString(), product.value("name").toString())
                      .arg(product.value("points").toInt());
    }
    return recorded;
  }
};

// Made at any moment (here: on a Monday before and at the opening hour, mid-
// week, on a Sunday night), the demo's ledger adds up to its balance and pays
// nothing it could not, and it is what its pages say: one sign-in a day from
// the opening hour in the order and coins of its week's slots, the week's
// page signed as far as the ledger and open only when today has none, the
// exchange records, the gold mine's claims and the level its friends keep,
// and the tasks claimed (a task the tasks screen still offers would read as
// paid twice). Its history has one moment of registration and nothing before
// it or after the moment the world is made; so has every student's of the
// world, and nothing between two students (messages, friend requests,
// friendships, the gold mine) is dated before either registered. Each chest
// of its ledger is its session's, and each session has a right answer. It ends a right answer short of the board's level, so it
// holds no rank rewards; its first session levels it up and opens the
// board, and its reward page then gives it the day's reward.
TEST_F(SampleWorld, TheDemoWorldAgreesWithItselfWheneverItIsMade) {
  const QDate today = QDateTime::fromMSecsSinceEpoch(testNowMs()).date();
  const QDate monday = today.addDays(8 - today.dayOfWeek());
  const struct {
    const char* when;
    QDateTime at;
  } moments[] = {
      {"Monday before the opening hour", QDateTime(monday, QTime(4, 30))},
      {"Monday at the opening hour", QDateTime(monday, QTime(kOpening, 0))},
      {"mid-week", QDateTime(monday.addDays(2), QTime(14, 0))},
      {"Sunday night", QDateTime(monday.addDays(6), QTime(23, 30))},
  };
  for (const auto& m : moments) {
    SCOPED_TRACE(m.when);
    Harness::advance(m.at.toMSecsSinceEpoch() - testNowMs());
    ASSERT_TRUE(h.start({}));  // a new state, made now
    token = h.login("13800000000", "123456");
    const QJsonArray notes = ledger();  // newest first
    const QJsonArray week = h.get(h.web("/promos/sign/week"), token).array();
    const QJsonArray bonuses = h.get(h.api("/users/ranks/bonus"), token).object().value("rankBonus").toArray();
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(testNowMs());
    ASSERT_EQ(week.size(), 7);
    EXPECT_GT(notes.size(), 30) << "more than one page";

    // The balance, paid as it went.
    const int balance = h.get(h.web("/promos/points/point"), token).object().value("points").toInt();
    EXPECT_EQ(balance, h.server->api()->world().content().demo.points);
    int sum = 0;
    for (qsizetype i = notes.size() - 1; i >= 0; --i) {
      sum += notes.at(i).toObject().value("points").toInt();
      EXPECT_GE(sum, 0) << notes.at(i).toObject().value("name").toString().toStdString();
    }
    EXPECT_EQ(sum, balance);
    EXPECT_TRUE(standin::PointsArea::ledgerMismatches(h.server->api()->world()).isEmpty());

    // Sign-ins: once a day from the opening hour, each week's in its slots' order and coins.
    QMap<QDate, int> signInsOn;
    QMap<QDateTime, int> signInsOfWeek;
    for (qsizetype i = notes.size() - 1; i >= 0; --i) {
      const QJsonObject line = notes.at(i).toObject();
      if (line.value("name").toString() != "每日签到") continue;
      const QDateTime at = lineTime(line);
      EXPECT_LE(at, now);
      EXPECT_GE(at.time().hour(), kOpening) << line.value("cdate").toString().toStdString();
      EXPECT_EQ(++signInsOn[at.date()], 1) << line.value("cdate").toString().toStdString();
      const int slot = signInsOfWeek[weekStartOf(at)]++;
      ASSERT_LT(slot, 7);
      EXPECT_EQ(line.value("points").toInt(), week.at(slot).toObject().value("points").toInt())
          << line.value("cdate").toString().toStdString();
    }
    const int signedThisWeek = signInsOfWeek.value(weekStartOf(now));
    const bool open = now.time().hour() >= kOpening && !signInsOn.contains(now.date()) && signedThisWeek < 7;
    for (int i = 0; i < 7; ++i) {
      EXPECT_EQ(week.at(i).toObject().value("status").toInt(),
                i < signedThisWeek ? 1 : (i == signedThisWeek && open ? 2 : 0))
          << "slot " << i << " of " << signedThisWeek << " signed";
    }

    // Rank rewards: none below the board's level, neither shown nor paid.
    EXPECT_TRUE(bonuses.isEmpty());
    for (const QJsonValue& v : notes) EXPECT_NE(v.toObject().value("name").toString(), "排行榜奖励");

    // The exchange records.
    EXPECT_EQ(recordLines(records()), spentLines(notes));

    // The gold mine's claims.
    int mined = 0, minedToday = 0;
    for (const QJsonValue& v : notes) {
      if (v.toObject().value("name").toString() != "友谊金矿收入") continue;
      mined += v.toObject().value("points").toInt();
      if (lineTime(v).date() == now.date()) minedToday += v.toObject().value("points").toInt();
    }
    const QJsonObject mine = h.get(h.web("/promos/points/"), token).object().value("invitations").toObject();
    EXPECT_GT(mined, 0);
    EXPECT_EQ(mine.value("historyTotal").toInt(), mined);
    EXPECT_EQ(mine.value("todayAdded").toInt(), minedToday);

    // Its friends keep the rule its page states: a friend counts from level
    // 20, so a student of the world the gold mine names, by the name the
    // others see, is at that level (a classmate of that name below it would
    // read as a friend the rule leaves out).
    constexpr int kGoldMineLevel = 20;
    const QMultiMap<QString, qint64> students = studentsByName();
    const QJsonArray invitees = mine.value("invitees").toArray();
    ASSERT_FALSE(invitees.isEmpty());
    for (const QJsonValue& i : invitees) {
      const QString name = i.toObject().value("name").toString();
      for (const qint64 student : students.values(name))
        EXPECT_GE(h.server->api()->world().level(student), kGoldMineLevel) << name.toStdString();
    }

    // The tasks whose rewards it holds are claimed (status 2).
    QMap<QString, int> taskStatus;
    for (const QJsonValue& g : h.get(h.api("/users/jobs/v2"), token).object().value("jobgroups").toArray())
      for (const QJsonValue& j : g.toObject().value("jobs").toArray())
        taskStatus.insert(j.toObject().value("name").toString(), j.toObject().value("status").toInt());
    int taskRewards = 0;
    for (const QJsonValue& v : notes) {
      const QString name = v.toObject().value("name").toString();
      if (!name.startsWith("任务奖励：")) continue;
      ++taskRewards;
      EXPECT_EQ(taskStatus.value(name.mid(5), -1), 2) << name.toStdString();
    }
    EXPECT_GT(taskRewards, 0);

    // One moment of registration that everything keeps: nothing is dated
    // before it or after the moment the world was made.
    standin::World& w = h.server->api()->world();
    const qint64 me = uid.toLongLong();
    const QDateTime registered = QDateTime::fromString(
        h.get(h.api("/users/" + uid), token).object().value("creationdate").toString(), "yyyy-MM-dd HH:mm:ss");
    const QDateTime made = QDateTime::fromString(w.value("SELECT value FROM world_meta WHERE key = 'seeded'").toString(),
                                                 "yyyy-MM-dd HH:mm:ss");
    ASSERT_TRUE(registered.isValid());
    EXPECT_LT(registered, made);
    auto within = [&](const QDateTime& t, const QString& what) {
      EXPECT_TRUE(t.isValid() && t >= registered && t <= made) << what.toStdString() << " at " << t.toString().toStdString();
    };
    EXPECT_EQ(lineTime(notes.last()), registered) << "the ledger starts with the registration";
    for (const QJsonValue& v : notes) within(lineTime(v), "ledger line " + v.toObject().value("name").toString());
    QJsonArray mails, page = h.get(h.api("/users/messages"), token).array();
    while (!page.isEmpty()) {
      for (const QJsonValue& v : page) mails.append(v);
      page = h.get(h.api(QString("/users/messages/more?lastid=%1&n=5").arg(page.last().toObject().value("id").toInteger())),
                   token)
                 .array();
    }
    EXPECT_FALSE(mails.isEmpty());
    for (const QJsonValue& v : mails) {
      within(QDateTime::fromString(v.toObject().value("mtime").toString(), "yyyy-MM-dd HH:mm:ss"),
             "mail " + v.toObject().value("msg").toString());
    }

    // Every student of the world registered once, by the moment the world
    // was made, and what is theirs starts there: the mailbox with the
    // notices a new account finds, the ledger, sessions, orders and rewards.
    QMap<qint64, QDateTime> registeredOf;
    {
      QSqlQuery q = w.exec("SELECT uid FROM students");
      while (q.next()) registeredOf.insert(q.value(0).toLongLong(), w.createdAt(q.value(0).toLongLong()));
    }
    ASSERT_FALSE(w.content().messages.isEmpty());
    const auto dated = [](const QVariant& v) {
      return v.typeId() == QMetaType::QString ? QDateTime::fromString(v.toString(), "yyyy-MM-dd HH:mm:ss")
                                              : QDateTime::fromMSecsSinceEpoch(v.toLongLong());
    };
    for (auto it = registeredOf.cbegin(); it != registeredOf.cend(); ++it) {
      const QString who = w.profileFields(it.key()).value("realname").toString();
      SCOPED_TRACE(who.toStdString());
      ASSERT_TRUE(it.value().isValid());
      EXPECT_LE(it.value(), made);
      const QDateTime changed =
          QDateTime::fromString(w.profileFields(it.key()).value("modificationdate").toString(), "yyyy-MM-dd HH:mm:ss");
      EXPECT_TRUE(changed >= it.value() && changed <= made) << changed.toString().toStdString();
      EXPECT_EQ(dated(w.value("SELECT MIN(mtime) FROM social_messages WHERE uid = ?", {it.key()})), it.value())
          << "the mailbox starts with the registration";
      for (const char* sql : {"SELECT mtime FROM social_messages WHERE uid = ?", "SELECT at_ms FROM points_notes WHERE uid = ?",
                              "SELECT created_ms FROM study_sessions WHERE uid = ?",
                              "SELECT finished_ms FROM study_sessions WHERE uid = ? AND finished_ms IS NOT NULL",
                              "SELECT at_ms FROM mall_orders WHERE uid = ?", "SELECT created_ms FROM rewards_bonus WHERE uid = ?",
                              "SELECT created_ms FROM upload_pictures WHERE uid = ?"}) {
        QSqlQuery q = w.exec(sql, {it.key()});
        while (q.next()) {
          const QDateTime at = dated(q.value(0));
          EXPECT_TRUE(at.isValid() && at >= it.value() && at <= made) << sql << " at " << at.toString().toStdString();
        }
      }
    }

    // Nothing between two students is dated before either registered (or
    // after the world was made): messages, friend requests and their
    // notifications, friendships, blacklists, and the gold mine's claims of
    // an invitee who is a student of the world.
    int between = 0;
    for (const char* sql : {"SELECT sender, recipient, at_ms FROM im_messages",
                            "SELECT uid, from_uid, at_ms FROM im_notifications",
                            "SELECT to_uid, from_uid, at_ms FROM im_requests",
                            "SELECT uid, friend, at_ms FROM im_friends",
                            "SELECT uid, blocked, at_ms FROM im_blacklist"}) {
      QSqlQuery q = w.exec(sql);
      while (q.next()) {
        ++between;
        const QDateTime at = dated(q.value(2));
        for (int i : {0, 1}) {
          const qint64 student = q.value(i).toLongLong();
          ASSERT_TRUE(registeredOf.contains(student)) << sql;
          EXPECT_TRUE(at >= registeredOf.value(student) && at <= made)
              << sql << ": " << w.profileFields(student).value("realname").toString().toStdString() << " registered "
              << registeredOf.value(student).toString().toStdString() << ", dated " << at.toString().toStdString();
        }
      }
    }
    EXPECT_GE(between, 7) << "the classmates' messages, request and friendship";
    for (const QJsonValue& i : invitees) {
      for (const qint64 student : students.values(i.toObject().value("name").toString())) {
        for (const QJsonValue& v : notes) {
          if (v.toObject().value("name").toString() == "友谊金矿收入")
            EXPECT_GE(lineTime(v), registeredOf.value(student)) << i.toObject().value("name").toString().toStdString();
        }
      }
    }

    // The sessions, in the order finished, at hours a student studies, each
    // with the outcome it was finished with (finishing again tells it).
    QJsonArray sessions;
    page = h.get(h.api("/users/dmes/history"), token).array();
    while (!page.isEmpty()) {
      for (const QJsonValue& v : page) sessions.prepend(v);
      page = h.get(h.api(QString("/users/dmes/history/more?lastid=%1&n=20").arg(page.last().toObject().value("id").toInteger())),
                   token)
                 .array();
    }
    ASSERT_GT(sessions.size(), 10);
    struct Finished {
      QDateTime at;
      int level, chest, right;
      QStringList opened;  // the features its level-up opened
    };
    QList<Finished> finished;
    for (const QJsonValue& v : sessions) {
      const QDateTime at = QDateTime::fromString(v.toObject().value("createTime").toString(), "yyyy-MM-dd HH:mm:ss");
      within(at, "session");
      EXPECT_TRUE(at.time() >= QTime(6, 0) && at.time() <= QTime(22, 0)) << at.toString().toStdString();
      const QJsonObject outcome =
          h.putJson(h.api(QString("/users/dmes/%1/v2").arg(v.toObject().value("id").toInteger())), {{"finish", "1"}}, token)
              .object();
      QStringList opened;
      for (const QJsonValue& f : outcome.value("bonus").toObject().value("features").toArray())
        opened << f.toObject().value("fname").toString();
      int right = 0;
      for (const QJsonValue& s : outcome.value("segments").toArray()) right += s.toObject().value("userCorrect").toInt();
      EXPECT_GT(right, 0) << "session " << finished.size() + 1 << " has a right answer";
      finished.append({at, outcome.value("bonus").toObject().value("level").toInt(),
                       outcome.value("chests").toObject().value("points").toInt(), right, opened});
    }
    EXPECT_EQ(finished.last().level, w.level(me));

    // Each chest of coins has its ledger line at its session's moment, and
    // each line its chest: 50 on every fifth session, as the live rule gives.
    QStringList chests, chestLines;
    for (qsizetype i = 0; i < finished.size(); ++i) {
      if (finished[i].chest > 0) chests << QString("%1 %2").arg(finished[i].at.toString(Qt::ISODate)).arg(finished[i].chest);
      if (finished[i].chest > 0) EXPECT_EQ(finished[i].chest == 50, (i + 1) % 5 == 0) << "session " << i + 1;
    }
    for (const QJsonValue& v : notes) {
      if (v.toObject().value("name").toString() == "宝箱奖励")
        chestLines.prepend(QString("%1 %2").arg(lineTime(v).toString(Qt::ISODate)).arg(v.toObject().value("points").toInt()));
    }
    EXPECT_EQ(chestLines, chests);

    // The board opens at its level and nowhere else; the history stays below
    // it, a right answer short, and holds no rank reward.
    constexpr int kBoardLevel = 10;
    for (qsizetype i = 0; i < finished.size(); ++i) {
      const int before = i ? finished[i - 1].level : 1;
      EXPECT_EQ(finished[i].opened.contains("排行榜"), before < kBoardLevel && finished[i].level >= kBoardLevel)
          << "session " << i + 1;
    }
    EXPECT_EQ(w.level(me), kBoardLevel - 1);
    EXPECT_EQ(w.figures(me).exp, standin::World::expForLevel(kBoardLevel) - 10);
    EXPECT_EQ(w.value("SELECT COUNT(*) FROM rewards_bonus").toInt(), 0);

    // Its first session in the program levels it up and opens the board;
    // its reward page then gives it the day's reward, from the opening hour.
    const QJsonObject first = allRight("101", token);
    EXPECT_EQ(first.value("bonus").toObject().value("lastLevel").toInt(), kBoardLevel - 1);
    EXPECT_EQ(first.value("bonus").toObject().value("level").toInt(), kBoardLevel);
    EXPECT_EQ(first.value("bonus").toObject().value("features").toArray().at(0).toObject().value("fname").toString(), "排行榜");
    const QDateTime afterwards = QDateTime::fromMSecsSinceEpoch(testNowMs());
    if (afterwards.time().hour() < kOpening)
      Harness::advance(QDateTime(afterwards.date(), QTime(kOpening, 0)).toMSecsSinceEpoch() - testNowMs());
    const QJsonArray given = h.get(h.api("/users/ranks/bonus"), token).object().value("rankBonus").toArray();
    ASSERT_EQ(given.size(), 1);
    EXPECT_EQ(given.at(0).toObject().value("bonusDate").toString(),
              QDateTime::fromMSecsSinceEpoch(testNowMs()).date().toString(Qt::ISODate));
    EXPECT_EQ(given.at(0).toObject().value("status").toInt(), 0);
  }
}

// Every exchange and top-up of the demo's ledger is in its exchange records,
// at the same moment and price, as the records page shows it: goods to the
// address the order page offers, a Q-coin top-up to the QQ number the top-up
// page shows bound; and the records hold nothing else.
TEST_F(SampleWorld, TheDemoExchangeRecordsAreTheExchangesOfItsLedger) {
  const QJsonArray all = records();
  const QStringList spent = spentLines(ledger());
  EXPECT_EQ(spent.size(), 3) << spent.join("; ").toStdString();
  EXPECT_EQ(recordLines(all), spent);
  QMap<QString, QJsonObject> byName;
  for (const QJsonValue& v : all)
    byName.insert(v.toObject().value("product").toObject().value("name").toString(), v.toObject());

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

// Nobody in the sample world shares a name with another student (a student
// of the board named as a friend reads as that friend), every picture is on
// the picture host, and a student of a city the school picker knows goes to a
// school of its list.
TEST_F(SampleWorld, StudentsHaveNamesOfTheirOwnAndSchoolsThePickerOffers) {
  standin::World& w = h.server->api()->world();
  QMap<QString, QList<QJsonObject>> byName;
  QSqlQuery q = w.exec("SELECT uid FROM students");
  while (q.next()) {
    const QJsonObject p = w.profileFields(q.value(0).toLongLong());
    byName[p.value("realname").toString()] << p;
  }
  ASSERT_GT(byName.size(), 3);
  for (auto it = byName.cbegin(); it != byName.cend(); ++it) {
    EXPECT_EQ(it.value().size(), 1) << it.key().toStdString();
    const QString avatar = it.value().first().value("avatar").toString();
    if (!avatar.isEmpty()) EXPECT_EQ(h.get(h.image("/" + avatar)).status, 200) << avatar.toStdString();
  }

  // The picker's schools by "province/city", as it names them.
  QMap<QString, QStringList> schools;
  for (const QJsonValue& p : h.get(h.api("/provinces"), token).array()) {
    const QString pid = QString::number(p.toObject().value("id").toInteger());
    for (const QJsonValue& c : h.get(h.api("/provinces/" + pid + "/citys"), token).array()) {
      const QString cid = QString::number(c.toObject().value("id").toInteger());
      QStringList& list =
          schools[p.toObject().value("province").toString() + "/" + c.toObject().value("city").toString()];
      for (const QJsonValue& s : h.get(h.api("/provinces/" + pid + "/citys/" + cid + "/schools"), token).array())
        list << s.toObject().value("school").toString();
    }
  }
  QStringList checked;
  for (const QList<QJsonObject>& students : byName) {
    const QJsonObject& p = students.first();
    for (auto it = schools.cbegin(); it != schools.cend(); ++it) {
      const QStringList names = it.key().split('/');
      if (!p.value("province").toString().startsWith(names[0]) || !p.value("city").toString().startsWith(names[1]))
        continue;
      EXPECT_TRUE(it.value().contains(p.value("school").toString()))
          << p.value("realname").toString().toStdString() << ": " << p.value("school").toString().toStdString();
      checked << p.value("realname").toString();
    }
  }
  EXPECT_TRUE(checked.contains("小明") && checked.contains("小红") && checked.contains("阿杰"))
      << checked.join(", ").toStdString();
}

TEST_F(SampleWorld, AStudySessionsChestEntersTheLedgerAndItsLevelUpPaysStamina) {
  const QString fresh = h.registerStudent("13922224444");
  const QJsonObject result = allRight("301", fresh);
  const int chest = result.value("chests").toObject().value("points").toInt();
  ASSERT_GT(chest, 0);
  ASSERT_GT(result.value("bonus").toObject().value("level").toInt(), result.value("bonus").toObject().value("lastLevel").toInt());
  const QJsonObject line = h.get(h.web("/promos/points/notes"), fresh).array().at(0).toObject();
  EXPECT_EQ(line.value("name").toString(), "宝箱奖励");
  EXPECT_EQ(line.value("points").toInt(), chest);
  EXPECT_EQ(h.get(h.web("/promos/points/point"), fresh).object().value("points").toInt(), chest);
  EXPECT_TRUE(standin::PointsArea::ledgerMismatches(h.server->api()->world()).isEmpty());

  // The set took its 10 when it started; the level-up pays 10, and the
  // maximum is level 2's.
  const QString freshUid =
      QString::number(h.server->api()->world().studentByUsername("13922224444"));
  const QJsonObject learning = h.get(h.api("/users/" + freshUid + "/learning"), fresh).object();
  EXPECT_EQ(result.value("bonus").toObject().value("hp").toInt(), 10);
  EXPECT_EQ(learning.value("hp").toInt(), 10);
  EXPECT_EQ(learning.value("hpMax").toInt(), 12);
}

// Stamina has a maximum that rewards go beyond: the demo starts above it
// (the study header's colour for that), and a task's stamina is paid whole.
TEST_F(SampleWorld, StaminaRewardsArePaidWholeAboveTheMaximum) {
  auto stamina = [&] {
    const QJsonObject o = h.get(h.api("/users/" + uid + "/learning"), token).object();
    return std::pair{o.value("hp").toInt(), o.value("hpMax").toInt()};
  };
  const auto [hp, hpMax] = stamina();
  EXPECT_GT(hp, hpMax);
  h.server->api()->world().exec("UPDATE study_totals SET sessions = 30 WHERE uid = ?", {uid.toLongLong()});
  const HttpResult claim = h.get(h.api("/users/jobs/22/rewards"), token);  // 累计完成 30 次练习: 5 stamina
  ASSERT_EQ(claim.object().value("code").toInt(-1), 0) << claim.body.toStdString();
  EXPECT_EQ(claim.object().value("btype").toInt(), 2);
  EXPECT_EQ(stamina(), std::pair(hp + 5, hpMax));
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
  EXPECT_EQ(bookNames(h.registerStudent("13922225555")).size(), seventh.size() + eighth.size());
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

// A day runs from 5:00 to 5:00 by the clock (and so a week from Monday
// 5:00), also on the nights the clocks change: five hours of real time back
// from 5:30 on such a morning is 23:30 the day before.
TEST(ADay, RunsFromFiveToFiveByTheClockAcrossADaylightSavingChange) {
  const QTimeZone berlin("Europe/Berlin");
  ASSERT_TRUE(berlin.isValid());
  const struct {
    QDate date;
    QTime time;
    QDate day;
  } cases[] = {
      // Sunday 29 March 2026: 2:00 becomes 3:00.
      {{2026, 3, 29}, {4, 59}, {2026, 3, 28}},
      {{2026, 3, 29}, {5, 0}, {2026, 3, 29}},
      {{2026, 3, 29}, {5, 30}, {2026, 3, 29}},
      {{2026, 3, 30}, {4, 30}, {2026, 3, 29}},
      {{2026, 3, 30}, {5, 0}, {2026, 3, 30}},
      // Sunday 25 October 2026: 3:00 becomes 2:00.
      {{2026, 10, 25}, {4, 30}, {2026, 10, 24}},
      {{2026, 10, 25}, {5, 0}, {2026, 10, 25}},
      {{2026, 10, 26}, {4, 59}, {2026, 10, 25}},
      {{2026, 10, 26}, {5, 0}, {2026, 10, 26}},
  };
  for (const auto& c : cases) {
    const QDateTime t(c.date, c.time, berlin);
    EXPECT_EQ(standin::PointsArea::dayOf(t), c.day) << t.toString(Qt::ISODate).toStdString();
  }
}

}  // namespace
