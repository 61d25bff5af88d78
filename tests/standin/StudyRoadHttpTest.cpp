// One study road against the stand-in through Qt's network client: the
// reply shapes the study screens read, in the order they read them.
#include "StandinHarness.h"

#include <QSet>

using namespace standin_test;

namespace {

// Builds on DemoSignedIn, whose harness `h`, `token` and `uid` every request below uses. The
// helpers pick option ids out of an exercise and send one answer, so each test can walk a session
// segment by segment.
class StudyRoadHttp : public DemoSignedIn {
 protected:
  // Scans the exercise's "answers" in order and returns the id of the first entry whose
  // correctAnswer is 1. With answers {id 7, correctAnswer 0} and {id 8, correctAnswer 1} it
  // returns 8. It returns -1 when no entry is marked, or when "answers" is missing, since a
  // missing value reads as an empty array.
  static qint64 rightOption(const QJsonObject& exercise) {
    for (const QJsonValue& a : exercise.value("answers").toArray()) {
      if (a.toObject().value("correctAnswer").toInt() == 1) return a.toObject().value("id").toInteger();
    }
    return -1;
  }
  // Returns the id of the first answer whose correctAnswer is anything but 1, including an entry
  // without the field, because toInt() reads a missing value as 0. It returns -1 when every answer
  // is right or the list is empty.
  static qint64 wrongOption(const QJsonObject& exercise) {
    for (const QJsonValue& a : exercise.value("answers").toArray()) {
      if (a.toObject().value("correctAnswer").toInt() != 1) return a.toObject().value("id").toInteger();
    }
    return -1;
  }
  // PUTs one answer to /users/dmes/<session>/segments/<segment> as the signed-in student. The
  // result comes back unchecked, so each caller asserts the status it expects, whether 200, 400 or
  // 409.
  HttpResult answer(qint64 session, qint64 segment, const QJsonObject& body) {
    return h.putJson(h.api(QString("/users/dmes/%1/segments/%2").arg(session).arg(segment)), body, token);
  }
};

// One long road whose steps depend on each other: the entries give the unit, the start gives the
// session and its first segment, and each answer yields the next segment. The finish opens the
// board and the review, and the two finished sessions head the history.
TEST_F(StudyRoadHttp, AUnitFromStartToReviewAndHistory) {
  const QJsonObject entries = h.get(h.api("/users/dmes/entries"), token).object();
  EXPECT_TRUE(entries.value("bestScore").isDouble());
  const QJsonArray books = entries.value("books").toArray();
  ASSERT_EQ(books.size(), 2);  // the shelf of the demo's grade (初一)
  for (const QJsonValue& b : books) {
    EXPECT_FALSE(b.toObject().value("name").toString().isEmpty());
    const QJsonArray units = b.toObject().value("units").toArray();
    EXPECT_GE(units.size(), 2);
    for (const QJsonValue& u : units) {
      EXPECT_TRUE(u.toObject().value("id").isDouble());
      EXPECT_TRUE(u.toObject().value("name").isString());
    }
  }
  // The unit id goes into startSet as a string, taken from the first unit of the first book on the
  // shelf.
  const QString unit = QString::number(books.at(0).toObject().value("units").toArray().at(0).toObject().value("id").toInt());

  // The study tab's start: the unit in the query, no body.
  HttpResult start = h.startSet(unit, token);
  ASSERT_EQ(start.status, 200) << start.body.toStdString();
  const QJsonObject session = start.object();
  const qint64 dmeid = session.value("id").toInteger();
  // ecount 3 is the number of segments the session will serve; the finish below expects exactly
  // three result rows and the review three entries.
  EXPECT_EQ(session.value("ecount").toInt(), 3);
  const QJsonArray items = session.value("items").toArray();
  ASSERT_EQ(items.size(), 4);
  // The items are numbered 1 to 4 in order, and the cards below are posted by these ids: item 3
  // extends the time, item 1 answers automatically.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(items.at(i).toObject().value("id").toInt(), i + 1);
  EXPECT_EQ(items.at(0).toObject().value("status").toInt(), items.at(1).toObject().value("status").toInt());
  EXPECT_EQ(items.at(0).toObject().value("status").toInt(), 0);
  // The card counts are taken before any card is used, so each card post can be checked to lower
  // its own count by exactly one.
  const int extendCards = items.at(2).toObject().value("icount").toInt();
  const int autoCards = items.at(0).toObject().value("icount").toInt();
  ASSERT_GT(extendCards, 0);
  ASSERT_GT(autoCards, 0);

  // The start only carries the first segment. Every later one arrives as "nextSegment" in the
  // reply to the previous answer, which is why `segment` is reassigned after each answer.
  QJsonObject segment = session.value("segments").toArray().at(0).toObject();
  EXPECT_GT(segment.value("limitSecs").toInt(), 0);
  const QJsonObject first = segment.value("exercise").toObject();
  EXPECT_FALSE(first.value("content").toString().isEmpty());
  EXPECT_FALSE(first.value("analysis").toString().isEmpty());
  const QJsonArray options = first.value("options").toArray();
  ASSERT_EQ(options.size(), 4);
  for (int i = 0; i < 4; ++i) {
    // QChar('A' + i) gives 'A' to 'D' for i = 0..3, so the options must read "A. ", "B. ", "C. ",
    // "D. " in that order.
    EXPECT_TRUE(options.at(i).toObject().value("content").toString().startsWith(QString(QChar('A' + i)) + ". "));
  }

  // 1: answered right.
  const qint64 firstRight = rightOption(first);
  // Every field is sent as a string, learningTime included. With reqNextSegment set, the reply's
  // "nextSegment" is what the test answers next.
  HttpResult r1 = answer(dmeid, segment.value("id").toInteger(),
                         {{"finish", "1"}, {"userAnswers", QString::number(firstRight)}, {"learningTime", "60.1"}, {"reqNextSegment", "1"}});
  ASSERT_EQ(r1.status, 200) << r1.body.toStdString();
  // Answering the same question twice is refused.
  EXPECT_EQ(answer(dmeid, segment.value("id").toInteger(), {{"userAnswers", QString::number(firstRight)}}).status, 409);
  segment = r1.object().value("nextSegment").toObject();
  ASSERT_FALSE(segment.isEmpty());
  // The next segment names its session through "dmeid", which must match the id the start
  // returned.
  EXPECT_EQ(segment.value("dmeid").toInteger(), dmeid);

  // 2: extend-time card, then the automatic-correct card.
  const QString cardBody = QString::number(segment.value("id").toInteger());
  // A card names the open question by sending its segment id as a string in "objid". The 409 below
  // shows that any other segment id is refused.
  HttpResult extend = h.postJson(h.api(QString("/users/dmes/%1/items/3").arg(dmeid)), {{"objid", cardBody}}, token);
  ASSERT_EQ(extend.status, 200) << extend.body.toStdString();
  // The extend card grants a 30-second delay and returns its own item, with icount one less than
  // the count read at the start.
  EXPECT_EQ(extend.object().value("delay").toObject().value("seconds").toInt(), 30);
  EXPECT_EQ(extend.object().value("item").toObject().value("id").toInt(), 3);
  EXPECT_EQ(extend.object().value("item").toObject().value("icount").toInt(), extendCards - 1);
  HttpResult autoCard = h.postJson(h.api(QString("/users/dmes/%1/items/1").arg(dmeid)), {{"objid", cardBody}}, token);
  ASSERT_EQ(autoCard.status, 200) << autoCard.body.toStdString();
  const qint64 secondRight = rightOption(segment.value("exercise").toObject());
  // The auto-correct card reveals the right option of the open exercise. secondRight keeps it for
  // the review check, where the "-1" answer sent next is expected to be stored as this id.
  EXPECT_EQ(autoCard.object().value("autoAnswer").toObject().value("correctAnswer").toInteger(), secondRight);
  EXPECT_EQ(autoCard.object().value("item").toObject().value("icount").toInt(), autoCards - 1);
  // A card for another question than the open one is refused.
  EXPECT_EQ(h.postJson(h.api(QString("/users/dmes/%1/items/3").arg(dmeid)), {{"objid", "1"}}, token).status, 409);
  // "-1" is sent as the answer once the auto-correct card has been used. The finish counts it as
  // correct (row 1, userCorrect 1), and the review shows secondRight in its place.
  HttpResult r2 = answer(dmeid, segment.value("id").toInteger(), {{"finish", "1"}, {"userAnswers", "-1"}, {"learningTime", "60.1"}, {"reqNextSegment", "1"}});
  ASSERT_EQ(r2.status, 200);
  segment = r2.object().value("nextSegment").toObject();
  ASSERT_FALSE(segment.isEmpty());

  // 3: the time runs out: no "userAnswers"; the session is over.
  HttpResult r3 = answer(dmeid, segment.value("id").toInteger(), {{"finish", "1"}, {"learningTime", "60.1"}, {"reqNextSegment", "1"}});
  // The third segment is answered without "userAnswers", as a timeout, and the reply carries no
  // "nextSegment" since ecount was 3.
  ASSERT_EQ(r3.status, 200);
  EXPECT_FALSE(r3.object().contains("nextSegment"));

  // The review opens once the session is finished.
  EXPECT_EQ(h.get(h.api(QString("/users/dmes/%1/segments").arg(dmeid)), token).status, 409);

  // The finish is a PUT to the session's /v2 path. Its reply gathers one row per segment together
  // with the ranks, chests and level bonus.
  HttpResult done = h.putJson(h.api(QString("/users/dmes/%1/v2").arg(dmeid)), {{"finish", "1"}}, token);
  ASSERT_EQ(done.status, 200) << done.body.toStdString();
  const QJsonObject result = done.object();
  const QJsonArray rows = result.value("segments").toArray();
  // Three rows in segment order: right answer 1, auto-correct card 1, timeout 0.
  ASSERT_EQ(rows.size(), 3);
  EXPECT_EQ(rows.at(0).toObject().value("userCorrect").toInt(), 1);
  EXPECT_EQ(rows.at(1).toObject().value("userCorrect").toInt(), 1);
  EXPECT_EQ(rows.at(2).toObject().value("userCorrect").toInt(), 0);
  for (const QJsonValue& row : rows) EXPECT_TRUE(row.toObject().value("exp").isDouble());
  EXPECT_TRUE(result.value("ranks").toObject().value("curRank").isDouble());
  EXPECT_TRUE(result.value("ranks").toObject().value("upRank").isDouble());
  EXPECT_TRUE(result.value("chests").toObject().value("t").isDouble());
  // The demo student stood just below level 10: this session reaches it and opens the board.
  const QJsonObject bonus = result.value("bonus").toObject();
  // Level 9 before the finish and 10 after. Only the first unlocked feature is checked, and only
  // for a non-empty "fname".
  EXPECT_EQ(bonus.value("lastLevel").toInt(), 9);
  EXPECT_EQ(bonus.value("level").toInt(), 10);
  EXPECT_FALSE(bonus.value("features").toArray().at(0).toObject().value("fname").toString().isEmpty());
  // Finishing again counts nothing twice.
  EXPECT_EQ(h.putJson(h.api(QString("/users/dmes/%1/v2").arg(dmeid)), {{"finish", "1"}}, token).body, done.body);

  // The board answers 200 here because the finish took the student to level 10. The second test
  // shows a new student getting 409. "rankid" is the demo student's own uid.
  HttpResult board = h.get(h.api("/users/ranks/board"), token);
  ASSERT_EQ(board.status, 200) << board.body.toStdString();
  EXPECT_EQ(board.object().value("rankid").toInteger(), uid.toLongLong());
  EXPECT_FALSE(board.object().value("top").toArray().isEmpty());

  // Once the session is finished, the review that answered 409 before now returns an array with
  // one entry per segment.
  const QJsonArray review = h.get(h.api(QString("/users/dmes/%1/segments").arg(dmeid)), token).array();
  ASSERT_EQ(review.size(), 3);
  EXPECT_EQ(review.at(0).toObject().value("results").toObject().value("userAnswers").toString(), QString::number(firstRight));
  // The automatic-correct card's "-1" is recorded as the right option.
  EXPECT_EQ(review.at(1).toObject().value("results").toObject().value("userAnswers").toString(), QString::number(secondRight));
  // The timed-out segment records an empty answer, but its exercise still lists all four answers
  // for the review screen.
  EXPECT_EQ(review.at(2).toObject().value("results").toObject().value("userAnswers").toString(), "");
  EXPECT_EQ(review.at(2).toObject().value("exercise").toObject().value("answers").toArray().size(), 4);

  // The smart set as the result screen's study again sends it.
  const QString sig = Harness::dmesSignature("-1");
  // The smart set starts with unitid "-1", signed by Harness::dmesSignature("-1"). The signature
  // travels both in the query and in the body.
  HttpResult smart = h.postJson(h.api("/users/dmes?signature=" + sig), {{"unitid", "-1"}, {"signature", sig}}, token);
  ASSERT_EQ(smart.status, 200) << smart.body.toStdString();
  const qint64 smartId = smart.object().value("id").toInteger();
  segment = smart.object().value("segments").toArray().at(0).toObject();
  // `asked` collects the exercise ids. The loop ends when a reply has no "nextSegment", since a
  // missing value reads as an empty object. Answers are sent without "finish", and each one is
  // wrong.
  QSet<qint64> asked;
  while (!segment.isEmpty()) {
    asked.insert(segment.value("exercise").toObject().value("id").toInteger());
    HttpResult r = answer(smartId, segment.value("id").toInteger(),
                          {{"userAnswers", QString::number(wrongOption(segment.value("exercise").toObject()))}});
    ASSERT_EQ(r.status, 200);
    segment = r.object().value("nextSegment").toObject();
  }
  // Three distinct exercises were asked, so no question repeated within the smart set.
  EXPECT_EQ(asked.size(), 3);
  // The smart set is finished here so that it heads the history checked next.
  EXPECT_EQ(h.putJson(h.api(QString("/users/dmes/%1/v2").arg(smartId)), {{"finish", "1"}}, token).status, 200);

  // History, newest first, paged by 20 down to an empty page.
  QJsonArray page = h.get(h.api("/users/dmes/history"), token).array();
  // The first page holds 20 records, newest first. The smart set comes first, listed with unitid 0
  // although it was started with "-1", and the unit session comes second.
  ASSERT_EQ(page.size(), 20);
  EXPECT_EQ(page.at(0).toObject().value("id").toInteger(), smartId);
  EXPECT_EQ(page.at(0).toObject().value("unitid").toInt(), 0);
  EXPECT_EQ(page.at(1).toObject().value("id").toInteger(), dmeid);
  EXPECT_EQ(page.at(1).toObject().value("unitid").toInt(), unit.toInt());
  // achv 2 matches the unit session's two correct rows out of three.
  EXPECT_EQ(page.at(1).toObject().value("achv").toInt(), 2);
  EXPECT_TRUE(page.at(1).toObject().value("createTime").isString());
  QSet<qint64> seen;
  int total = 0;
  // Each further page starts after the last id of the page before and asks for 20. The loop stops
  // on the first empty page. `total` equals `seen.size()` only if no record appears on two pages.
  while (!page.isEmpty()) {
    for (const QJsonValue& rec : page) seen.insert(rec.toObject().value("id").toInteger());
    total += page.size();
    const qint64 last = page.last().toObject().value("id").toInteger();
    page = h.get(h.api(QString("/users/dmes/history/more?lastid=%1&n=20").arg(last)), token).array();
  }
  EXPECT_EQ(total, seen.size());
  EXPECT_EQ(total, 28);  // 26 sessions of the demo history (two a day) and the two above
  // An empty lastid gives an empty array. Only the array is checked, not the status.
  EXPECT_TRUE(h.get(h.api("/users/dmes/history/more?lastid=&n=20"), token).array().isEmpty());
}

// A start needs a signature for the very unit it names, and a session answers only to the student
// who started it.
TEST_F(StudyRoadHttp, StartsAreSignedAndSessionsPrivate) {
  // Signed for one unit, sent for another.
  HttpResult swapped = h.send("POST", h.api("/users/dmes?unitid=101&signature=" + Harness::dmesSignature("102")), {}, token);
  // A signature made for 102 but sent with unitid 101 gets 400, and no signature also gets 400.
  // Unit 999, properly signed, gets 404.
  EXPECT_EQ(swapped.status, 400);
  EXPECT_EQ(h.send("POST", h.api("/users/dmes?unitid=101"), {}, token).status, 400);
  EXPECT_EQ(h.send("POST", h.api("/users/dmes?unitid=999&signature=" + Harness::dmesSignature("999")), {}, token).status, 404);

  // A client may write "null" for no parameters.
  HttpResult start = h.send("POST", h.api("/users/dmes?unitid=201&signature=" + Harness::dmesSignature("201")), "null", token);
  ASSERT_EQ(start.status, 200) << start.body.toStdString();
  const qint64 dmeid = start.object().value("id").toInteger();
  const qint64 seg = start.object().value("segments").toArray().at(0).toObject().value("id").toInteger();
  // Answers that are no option of the question, and wrong types.
  EXPECT_EQ(answer(dmeid, seg, {{"userAnswers", "12345"}}).status, 400);
  EXPECT_EQ(answer(dmeid, seg, {{"userAnswers", QJsonObject{}}}).status, 400);
  EXPECT_EQ(h.send("PUT", h.api(QString("/users/dmes/%1/segments/%2").arg(dmeid).arg(seg)), "{", token).status, 400);
  // Finishing early is refused.
  EXPECT_EQ(h.putJson(h.api(QString("/users/dmes/%1/v2").arg(dmeid)), {{"finish", "1"}}, token).status, 409);

  // Another student sees none of it.
  HttpResult code = h.requestCode("13911112222", "1");
  HttpResult reg = h.postJson(h.api("/users"), Harness::signedBody("r", "13911112222", md5("pw"),
                                                                   QString::fromLatin1(code.headers.value("x-debug-code"))));
  const QString other = reg.object().value("token").toString();
  ASSERT_FALSE(other.isEmpty());
  // The other student's token gets 404 for both the answer and the review of the first student's
  // session, and sees an empty history.
  EXPECT_EQ(h.putJson(h.api(QString("/users/dmes/%1/segments/%2").arg(dmeid).arg(seg)), {{"userAnswers", "1"}}, other).status, 404);
  EXPECT_EQ(h.get(h.api(QString("/users/dmes/%1/segments").arg(dmeid)), other).status, 404);
  EXPECT_TRUE(h.get(h.api("/users/dmes/history"), other).array().isEmpty());
  // A new student is below the board's level.
  EXPECT_EQ(h.get(h.api("/users/ranks/board"), other).status, 409);
}

// Each listed GET must answer 200 with a JSON content type. The paging endpoint is then fed bad
// and edge-case parameters.
TEST_F(StudyRoadHttp, EverySuccessIsJsonAndPagingRefusesNonsense) {
  const QString paths[] = {"/users/dmes/entries", "/users/dmes/history", "/users/bulletscreens", "/users/messages",
                           "/users/jobs/v2", "/users/servers", "/grades", "/users/remind?ver=50142&ts=1&g=g1",
                           "/users/" + uid, "/users/" + uid + "/learning"};
  for (const QString& p : paths) {
    HttpResult r = h.get(h.api(p), token);
    EXPECT_EQ(r.status, 200) << p.toStdString();
    EXPECT_TRUE(r.isJson()) << p.toStdString() << " " << r.contentType.toStdString();
  }
  // A non-numeric lastid and a negative n are 400. A numeric lastid that matches no record is 404.
  EXPECT_EQ(h.get(h.api("/users/dmes/history/more?lastid=abc&n=20"), token).status, 400);
  EXPECT_EQ(h.get(h.api("/users/dmes/history/more?lastid=1&n=-3"), token).status, 400);
  EXPECT_EQ(h.get(h.api("/users/dmes/history/more?lastid=424242&n=20"), token).status, 404);
  // n bounds the page.
  const QJsonArray first = h.get(h.api("/users/dmes/history"), token).array();
  ASSERT_FALSE(first.isEmpty());
  const qint64 newest = first.at(0).toObject().value("id").toInteger();
  // n = 5 caps the page at five records. The page starts right after lastid, so its first record
  // is the history's second.
  EXPECT_EQ(h.get(h.api(QString("/users/dmes/history/more?lastid=%1&n=5").arg(newest)), token).array().size(), 5);
  EXPECT_EQ(h.get(h.api(QString("/users/dmes/history/more?lastid=%1&n=5").arg(newest)), token).array().at(0).toObject().value("id").toInteger(),
            first.at(1).toObject().value("id").toInteger());
}

// A fresh student's task 2 goes from 0 to 1 after one finished session, and to 2 once its reward
// is claimed.
TEST_F(StudyRoadHttp, TasksFollowFinishedSessions) {
  HttpResult code = h.requestCode("13922223333", "1");
  HttpResult reg = h.postJson(h.api("/users"), Harness::signedBody("r", "13922223333", md5("pw"),
                                                                   QString::fromLatin1(code.headers.value("x-debug-code"))));
  const QString fresh = reg.object().value("token").toString();
  ASSERT_FALSE(fresh.isEmpty());
  // The lambda fetches the task page anew on each call, because statuses change between calls. It
  // returns the status of the matching job, or -1 when no group lists it.
  auto taskStatus = [&](int id) {
    for (const QJsonValue& g : h.get(h.api("/users/jobs/v2"), fresh).object().value("jobgroups").toArray()) {
      for (const QJsonValue& j : g.toObject().value("jobs").toArray()) {
        if (j.toObject().value("id").toInt() == id) return j.toObject().value("status").toInt();
      }
    }
    return -1;
  };
  EXPECT_EQ(taskStatus(1), 1);  // waiting to be claimed: the first-run guide claims it
  // Task 2 starts at 0, not yet done.
  EXPECT_EQ(taskStatus(2), 0);

  HttpResult start = h.send("POST", h.api("/users/dmes?unitid=301&signature=" + Harness::dmesSignature("301")), {}, fresh);
  ASSERT_EQ(start.status, 200);
  const qint64 dmeid = start.object().value("id").toInteger();
  QJsonObject segment = start.object().value("segments").toArray().at(0).toObject();
  // Every segment is answered right, with no "finish" field, until a reply carries no
  // "nextSegment".
  while (!segment.isEmpty()) {
    HttpResult r = h.putJson(h.api(QString("/users/dmes/%1/segments/%2").arg(dmeid).arg(segment.value("id").toInteger())),
                             {{"userAnswers", QString::number(rightOption(segment.value("exercise").toObject()))}}, fresh);
    ASSERT_EQ(r.status, 200);
    segment = r.object().value("nextSegment").toObject();
  }
  // With three right answers the finish gives 20 points in the chest, a level-up from 1 to 2 with
  // hp 10, and a best score of 3 on the entries.
  const QJsonObject result = h.putJson(h.api(QString("/users/dmes/%1/v2").arg(dmeid)), {{"finish", "1"}}, fresh).object();
  // Three right answers: three stars' worth, a chest of coins, and the first level-up.
  EXPECT_EQ(result.value("chests").toObject().value("points").toInt(), 20);
  EXPECT_EQ(result.value("bonus").toObject().value("lastLevel").toInt(), 1);
  EXPECT_EQ(result.value("bonus").toObject().value("level").toInt(), 2);
  EXPECT_EQ(result.value("bonus").toObject().value("hp").toInt(), 10);
  EXPECT_EQ(h.get(h.api("/users/dmes/entries"), fresh).object().value("bestScore").toInt(), 3);

  EXPECT_EQ(taskStatus(2), 1);
  // With tasks 1 and 2 both at status 1, the reminder reports at least 2 in "jobRewards".
  EXPECT_GE(h.get(h.api("/users/remind?ver=50142&ts=1&g=g1"), fresh).object().value("jobRewards").toInt(), 2);
  // A GET on the task's rewards path claims the reward and moves task 2 to status 2.
  EXPECT_EQ(h.get(h.api("/users/jobs/2/rewards"), fresh).status, 200);
  EXPECT_EQ(taskStatus(2), 2);
}

}  // namespace
