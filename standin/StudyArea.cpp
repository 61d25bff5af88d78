#include "StudyArea.h"

#include "PointsArea.h"
#include "RewardsArea.h"
#include "Stamina.h"

#include <QJsonDocument>
#include <algorithm>
#include <cstdlib>
#include <optional>
#include <tuple>

namespace standin {

using namespace util;

namespace {

// Features that a level opens, announced in the finish reply's "bonus".
struct Feature {
  int level;
  const char* name;
};
constexpr Feature kFeatures[] = {{10, "排行榜"}};

// Study points per question: a right answer, a wrong one, none (time-out).
constexpr int kExpRight = 10;
constexpr int kExpWrong = 2;
constexpr int kExtendSeconds = 30;
constexpr int kHistoryPage = 20;

// The result screen shows a star for each right answer, three at most; 今日最佳,
// the history and the three-star tasks go by the same stars.
constexpr int kMostStars = 3;
int starsFor(int correct) { return std::min(correct, kMostStars); }

}  // namespace

QStringList StudyArea::tables() const {
  return {
      // Answering sessions; "finish_seq" orders the history (the order of
      // finishing) and stays empty until the session is finished.
      "CREATE TABLE IF NOT EXISTS study_sessions (id INTEGER PRIMARY KEY, uid INTEGER NOT NULL, "
      "unit_id INTEGER NOT NULL, created_ms INTEGER NOT NULL, finish_seq INTEGER, finished_ms INTEGER, "
      "asked INTEGER NOT NULL, correct INTEGER NOT NULL DEFAULT 0, finish_reply TEXT)",
      "CREATE INDEX IF NOT EXISTS study_sessions_history ON study_sessions (uid, finish_seq)",
      "CREATE INDEX IF NOT EXISTS study_sessions_by_time ON study_sessions (uid, finished_ms)",
      "CREATE TABLE IF NOT EXISTS study_segments (id INTEGER PRIMARY KEY, session_id INTEGER NOT NULL, "
      "pos INTEGER NOT NULL, question_id INTEGER NOT NULL, answered INTEGER NOT NULL DEFAULT 0, "
      "user_answers TEXT NOT NULL DEFAULT '', correct INTEGER NOT NULL DEFAULT 0, "
      "auto_answered INTEGER NOT NULL DEFAULT 0, exp INTEGER NOT NULL DEFAULT 0)",
      "CREATE INDEX IF NOT EXISTS study_segments_by_session ON study_segments (session_id, pos)",
      // Running totals over a student's finished sessions, kept at each finish
      // ("three_stars": the sessions shown with three stars).
      "CREATE TABLE IF NOT EXISTS study_totals (uid INTEGER PRIMARY KEY, sessions INTEGER NOT NULL DEFAULT 0, "
      "asked INTEGER NOT NULL DEFAULT 0, correct INTEGER NOT NULL DEFAULT 0, three_stars INTEGER NOT NULL DEFAULT 0)",
      "CREATE TABLE IF NOT EXISTS study_unit_best (uid INTEGER NOT NULL, unit_id INTEGER NOT NULL, "
      "best INTEGER NOT NULL, PRIMARY KEY (uid, unit_id))",
      // How many sessions of a unit were started: successive ones walk through its questions.
      "CREATE TABLE IF NOT EXISTS study_unit_rounds (uid INTEGER NOT NULL, unit_id INTEGER NOT NULL, "
      "round INTEGER NOT NULL, PRIMARY KEY (uid, unit_id))",
      // The latest finished answer to each question a student met (for the smart set).
      "CREATE TABLE IF NOT EXISTS study_questions (uid INTEGER NOT NULL, question_id INTEGER NOT NULL, "
      "last_seq INTEGER NOT NULL, last_right INTEGER NOT NULL, PRIMARY KEY (uid, question_id))",
  };
}

int StudyArea::Session::nextIndex() const {
  for (int i = 0; i < segments.size(); ++i) {
    if (!segments[i].answered) return i;
  }
  return -1;
}

void StudyArea::addRoutes(Routes& routes) {
  using A = Routes::Access;
  auto bind = [this](Reply (StudyArea::*h)(const Request&)) { return [this, h](const Request& r) { return (this->*h)(r); }; };
  routes.add("GET", kApiBase + "/users/dmes/entries", A::Student, bind(&StudyArea::entries));
  routes.add("GET", kApiBase + "/users/dmes/history", A::Student, bind(&StudyArea::history));
  routes.add("GET", kApiBase + "/users/dmes/history/more", A::Student, bind(&StudyArea::historyMore));
  routes.add("POST", kApiBase + "/users/dmes", A::Student, bind(&StudyArea::startSession));
  routes.add("PUT", kApiBase + "/users/dmes/*/segments/*", A::Student, bind(&StudyArea::answer));
  routes.add("GET", kApiBase + "/users/dmes/*/segments", A::Student, bind(&StudyArea::review));
  routes.add("POST", kApiBase + "/users/dmes/*/items/*", A::Student, bind(&StudyArea::useCard));
  routes.add("PUT", kApiBase + "/users/dmes/*/v2", A::Student, bind(&StudyArea::finish));
  routes.add("GET", kApiBase + "/users/bulletscreens", A::Student, bind(&StudyArea::bulletScreens));
}

// A state from before the three-star tasks went by the stars shown counted
// the sessions answered all right instead (a column "perfect", left unused).
// The new count is taken from the sessions the state holds, once: its column
// is what says it was done.
void StudyArea::upgrade() {
  if (w.hasColumn("study_totals", "three_stars")) return;
  w.exec("ALTER TABLE study_totals ADD COLUMN three_stars INTEGER NOT NULL DEFAULT 0");
  w.exec("UPDATE study_totals SET three_stars = (SELECT COUNT(*) FROM study_sessions WHERE uid = study_totals.uid "
         "AND finish_seq IS NOT NULL AND correct >= ?)",
         {kMostStars});
}

StudyArea::Totals StudyArea::totals(World& w, qint64 uid) {
  QSqlQuery q = w.exec("SELECT sessions, asked, correct, three_stars FROM study_totals WHERE uid = ?", {uid});
  Totals t;
  if (q.next()) {
    t.sessions = q.value(0).toInt();
    t.asked = q.value(1).toInt();
    t.correct = q.value(2).toInt();
    t.threeStars = q.value(3).toInt();
  }
  return t;
}

StudyArea::Totals StudyArea::totals(World& w, qint64 uid, qint64 sinceMs, qint64 untilMs) {
  QSqlQuery q = w.exec("SELECT COUNT(*), TOTAL(asked), TOTAL(correct), TOTAL(correct >= ?), MAX(MIN(correct, ?)) "
                       "FROM study_sessions WHERE uid = ? AND finished_ms >= ? AND finished_ms < ?",
                       {kMostStars, kMostStars, uid, sinceMs, untilMs});
  Totals t;
  if (q.next()) {
    t.sessions = q.value(0).toInt();
    t.asked = q.value(1).toInt();
    t.correct = q.value(2).toInt();
    t.threeStars = q.value(3).toInt();
    t.bestScore = q.value(4).toInt();
  }
  return t;
}

Reply StudyArea::entries(const Request& r) {
  QMap<qint64, int> unitBest;
  QSqlQuery q = w.exec("SELECT unit_id, best FROM study_unit_best WHERE uid = ?", {r.uid});
  while (q.next()) unitBest.insert(q.value(0).toLongLong(), q.value(1).toInt());
  QJsonArray books;
  // The shelf of the student's grade: a grade change brings that grade's books.
  for (const Book* b : w.content().booksOfGrade(w.profileFields(r.uid).value("grade").toInteger())) {
    QJsonArray units;
    for (const Unit& u : b->units) {
      units.append(QJsonObject{{"id", u.id}, {"name", u.name}, {"bestScore", unitBest.value(u.id)}});
    }
    books.append(QJsonObject{{"name", b->name}, {"units", units}});
  }
  const QDateTime dayStart = w.now().date().startOfDay();
  const int best = totals(w, r.uid, dayStart.toMSecsSinceEpoch(), dayStart.addDays(1).toMSecsSinceEpoch()).bestScore;
  return Reply::ok({{"bestScore", best}, {"welcome", w.content().welcome}, {"books", books}});
}

QJsonObject StudyArea::exerciseJson(qint64 questionId) const {
  const Question& q = w.content().questions[questionId];
  QJsonArray options, answers;
  for (int k = 0; k < q.options.size(); ++k) {
    options.append(QJsonObject{{"id", q.optionId(k)}, {"content", q.options[k]}});
    answers.append(QJsonObject{{"id", q.optionId(k)}, {"correctAnswer", k == q.answer ? 1 : 0}});
  }
  return QJsonObject{{"id", q.id}, {"content", q.content}, {"options", options}, {"answers", answers}, {"analysis", q.analysis}};
}

QJsonObject StudyArea::segmentJson(const Session& s, const Segment& seg) const {
  return QJsonObject{{"id", seg.id},
                     {"dmeid", s.id},
                     {"limitSecs", w.content().questions[seg.questionId].limitSecs},
                     {"exercise", exerciseJson(seg.questionId)}};
}

// The answering screen reads the first two entries for its two card buttons
// and sends the third entry's id for the extend-time card, so the cards go out
// in id order 1, 2, 3, 4 with the first two sharing their "status".
QJsonArray StudyArea::itemsJson(qint64 uid) const {
  QJsonArray items;
  for (const CardDef& c : w.content().cards) {
    items.append(QJsonObject{{"id", c.id}, {"name", c.name}, {"status", c.status}, {"icount", w.cards(uid, c.id)}});
  }
  return items;
}

QList<qint64> StudyArea::pickUnitQuestions(qint64 uid, const Unit& unit) {
  // Successive sessions of a unit walk through its questions.
  const int round = w.value("SELECT round FROM study_unit_rounds WHERE uid = ? AND unit_id = ?", {uid, unit.id}, 0).toInt();
  w.exec("INSERT INTO study_unit_rounds (uid, unit_id, round) VALUES (?, ?, 1) "
         "ON CONFLICT (uid, unit_id) DO UPDATE SET round = round + 1",
         {uid, unit.id});
  QList<qint64> out;
  const int n = unit.questionIds.size(), length = std::min(unit.sessionLength, n);
  for (int i = 0; i < length; ++i) out << unit.questionIds[(round * length + i) % n];
  return out;
}

QList<qint64> StudyArea::pickSmartQuestions(qint64 uid) const {
  // The smart set: questions last answered wrong (latest first), then
  // questions never asked, then the ones asked longest ago. One row per
  // question met, so this grows with the content, not with the history.
  QHash<qint64, qint64> lastAsked;  // question -> order of its latest attempt
  QHash<qint64, bool> lastRight;
  QSqlQuery q = w.exec("SELECT question_id, last_seq, last_right FROM study_questions WHERE uid = ?", {uid});
  while (q.next()) {
    lastAsked.insert(q.value(0).toLongLong(), q.value(1).toLongLong());
    lastRight.insert(q.value(0).toLongLong(), q.value(2).toBool());
  }
  QList<qint64> wrong, fresh, rest;
  for (qint64 id : w.content().allQuestionIds()) {
    if (!lastAsked.contains(id)) fresh << id;
    else if (!lastRight.value(id)) wrong << id;
    else rest << id;
  }
  std::sort(wrong.begin(), wrong.end(), [&](qint64 x, qint64 y) { return lastAsked[x] > lastAsked[y]; });
  std::sort(rest.begin(), rest.end(), [&](qint64 x, qint64 y) { return lastAsked[x] < lastAsked[y]; });
  QList<qint64> all = wrong + fresh + rest;
  return all.mid(0, kQuestionsPerSession);
}

StudyArea::Session StudyArea::newSession(qint64 uid, qint64 unitId, const QList<qint64>& questionIds, qint64 createdMs) {
  Session s;
  s.id = w.nextId("study_sessions", 5001);
  s.uid = uid;
  s.unitId = unitId;
  w.exec("INSERT INTO study_sessions (id, uid, unit_id, created_ms, asked) VALUES (?, ?, ?, ?, ?)",
         {s.id, uid, unitId, createdMs, questionIds.size()});
  for (qint64 q : questionIds) {
    Segment seg;
    seg.id = w.nextId("study_segments", 90001);
    seg.pos = s.segments.size();
    seg.questionId = q;
    w.exec("INSERT INTO study_segments (id, session_id, pos, question_id) VALUES (?, ?, ?, ?)", {seg.id, s.id, seg.pos, q});
    s.segments << seg;
  }
  return s;
}

Reply StudyArea::startSession(const Request& r) {
  QJsonObject body;
  if (auto bad = parseJsonBody(r, &body)) return *bad;
  // The study tab sends the unit in the query and no body; the result screen's
  // study again repeats the signature in a body, with "unitid" "-1" for the smart set.
  QString unitText = r.hasQuery("unitid") ? r.queryValue("unitid") : QString();
  if (body.contains("unitid")) {
    QString bodyUnit;
    if (!scalarText(body.value("unitid"), &bodyUnit)) return badRequest("unitid must be a text");
    if (!unitText.isNull() && unitText != bodyUnit) return badRequest("unitid of the query and of the body differ");
    unitText = bodyUnit;
  }
  if (unitText.isNull()) unitText = "-1";
  QString sig = r.queryValue("signature");
  if (sig.isEmpty() && body.value("signature").isString()) sig = body.value("signature").toString();
  if (sig.isEmpty()) return badRequest("signature is missing");
  const SignatureCheck check = w.verifyQuery(sig, {{"id", unitText}, {"a", "dmes"}});
  if (!check.ok) return badSignature(check.reason);

  qint64 unitId = 0;
  QList<qint64> questions;
  if (unitText == "-1") {
    questions = pickSmartQuestions(r.uid);
  } else {
    const Unit* unit = parseId(unitText, &unitId) ? w.content().unit(unitId) : nullptr;
    if (!unit) return notFound("没有这个单元", "unknown unit id");
    questions = pickUnitQuestions(r.uid, *unit);
  }
  if (questions.isEmpty()) return notFound("暂时没有题目", "no questions to ask");
  const Session s = newSession(r.uid, unitId, questions, w.nowMs());
  // A set costs its stamina when it is started, as a ticket to it: leaving it
  // half-way does not give it back, and the figure a student comes back to
  // shows what the set took. Never refused for want of it (no screen says
  // so); it stops at 0.
  w.addFigures(r.uid, World::Figures{0, 0, 0, -stamina::kSessionCost, 0});
  return Reply::ok({{"id", s.id},
                    {"ecount", s.segments.size()},
                    {"unitid", unitId},
                    {"items", itemsJson(r.uid)},
                    {"segments", QJsonArray{segmentJson(s, s.segments.first())}}});
}

std::optional<StudyArea::Session> StudyArea::ownSession(const Request& r, const QString& idText) const {
  qint64 id = 0;
  if (!parseId(idText, &id)) return std::nullopt;
  QSqlQuery q = w.exec("SELECT unit_id, finish_seq IS NOT NULL, finished_ms, correct, finish_reply FROM study_sessions "
                       "WHERE id = ? AND uid = ?",
                       {id, r.uid});
  if (!q.next()) return std::nullopt;
  Session s;
  s.id = id;
  s.uid = r.uid;
  s.unitId = q.value(0).toLongLong();
  s.finished = q.value(1).toBool();
  s.finishedMs = q.value(2).toLongLong();
  s.correct = q.value(3).toInt();
  s.finishReply = QJsonDocument::fromJson(q.value(4).toString().toUtf8()).object();
  QSqlQuery seg = w.exec("SELECT id, pos, question_id, answered, user_answers, correct, auto_answered, exp "
                         "FROM study_segments WHERE session_id = ? ORDER BY pos",
                         {id});
  while (seg.next()) {
    s.segments << Segment{seg.value(0).toLongLong(), seg.value(1).toInt(),  seg.value(2).toLongLong(),
                          seg.value(3).toBool(),     seg.value(4).toString(), seg.value(5).toBool(),
                          seg.value(6).toBool(),     seg.value(7).toInt()};
  }
  return s;
}

void StudyArea::saveSegment(const Segment& seg) {
  w.exec("UPDATE study_segments SET answered = ?, user_answers = ?, correct = ?, auto_answered = ?, exp = ? WHERE id = ?",
         {seg.answered ? 1 : 0, seg.userAnswers, seg.correct ? 1 : 0, seg.autoAnswered ? 1 : 0, seg.exp, seg.id});
}

Reply StudyArea::answer(const Request& r) {
  std::optional<Session> s = ownSession(r, r.args.value(0));
  if (!s) return notFound("没有这次练习", "unknown answering session");
  qint64 segId = 0;
  int index = -1;
  if (parseId(r.args.value(1), &segId)) {
    for (int i = 0; i < s->segments.size(); ++i) {
      if (s->segments[i].id == segId) index = i;
    }
  }
  if (index < 0) return notFound("没有这道题", "unknown segment of this session");
  QJsonObject body;
  if (auto bad = parseJsonBody(r, &body)) return *bad;
  for (const char* key : {"finish", "userAnswers", "learningTime", "reqNextSegment"}) {
    QString ignored;
    if (body.contains(key) && !scalarText(body.value(key), &ignored)) return badRequest(QString("%1 must be a text").arg(key));
  }
  if (s->finished) return conflict(409, "这次练习已经结束了", "session already finished");
  Segment& seg = s->segments[index];
  if (seg.answered) {
    // An answer sent again (the first try was recorded, its reply lost) is
    // refused with the question the session goes on with, if any.
    QJsonObject refusal{{"code", 409}, {"msg", "这道题已经回答过了"}, {"detail", "segment already answered"}};
    const int next = s->nextIndex();
    if (next >= 0) refusal.insert("nextSegment", segmentJson(*s, s->segments[next]));
    return Reply::json(refusal, 409);
  }
  if (index != s->nextIndex()) return conflict(409, "请按顺序作答", "an earlier segment is still open");

  const Question& q = w.content().questions[seg.questionId];
  if (!body.contains("userAnswers")) {
    seg.userAnswers.clear();  // the time ran out
    seg.correct = false;
  } else {
    QString given;
    scalarText(body.value("userAnswers"), &given);
    qint64 optionId = 0;
    if (given == "-1") {
      // "-1" follows the automatic-correct card: the card answered for the student.
      seg.correct = seg.autoAnswered;
      seg.userAnswers = seg.autoAnswered ? QString::number(q.rightOptionId()) : given;
    } else if (parseId(given, &optionId) && q.optionIndex(optionId) >= 0) {
      seg.correct = optionId == q.rightOptionId();
      seg.userAnswers = QString::number(optionId);
    } else {
      return badRequest("userAnswers is not an option of this question");
    }
  }
  seg.answered = true;
  seg.exp = segmentExp(seg);
  saveSegment(seg);
  const int next = s->nextIndex();
  QJsonObject reply;
  if (next >= 0) reply.insert("nextSegment", segmentJson(*s, s->segments[next]));
  return Reply::ok(reply);
}

Reply StudyArea::useCard(const Request& r) {
  std::optional<Session> s = ownSession(r, r.args.value(0));
  if (!s) return notFound("没有这次练习", "unknown answering session");
  qint64 cardId = 0;
  const CardDef* card = parseId(r.args.value(1), &cardId) ? w.content().card(cardId) : nullptr;
  if (!card) return notFound("没有这种道具卡", "unknown card id");
  if (cardId != 1 && cardId != 3) return badRequest("only cards 1 and 3 are spent while answering", "这张道具卡不能在答题时使用");
  QJsonObject body;
  if (auto bad = parseJsonBody(r, &body)) return *bad;
  QString objid;
  if (!scalarText(body.value("objid"), &objid)) return badRequest("objid (the segment id) is required");
  const int index = s->nextIndex();
  if (s->finished || index < 0) return conflict(409, "这次练习已经结束了", "no open question");
  Segment& seg = s->segments[index];
  if (objid != QString::number(seg.id)) return conflict(409, "只能对当前题目使用道具卡", "objid is not the open segment");
  const QString name = cardId == 1 ? "自动答对卡" : "延长时间卡";
  if (w.cards(r.uid, cardId) <= 0) return conflict(409, "你现在没有【" + name + "】", "no card of this kind left");
  if (cardId == 1 && seg.autoAnswered) return conflict(409, "这道题已经用过【自动答对卡】", "card already spent on this segment");
  w.addCards(r.uid, cardId, -1);
  QJsonObject reply{{"item", QJsonObject{{"id", cardId}, {"icount", w.cards(r.uid, cardId)}}}};
  if (cardId == 3) {
    reply.insert("delay", QJsonObject{{"seconds", kExtendSeconds}});
  } else {
    seg.autoAnswered = true;
    saveSegment(seg);
    reply.insert("autoAnswer", QJsonObject{{"correctAnswer", w.content().questions[seg.questionId].rightOptionId()}});
  }
  return Reply::ok(reply);
}

void StudyArea::recordFinished(Session& s, qint64 atMs, const QJsonObject& reply) {
  int correct = 0;
  for (const Segment& seg : s.segments) correct += seg.correct ? 1 : 0;
  const qint64 seq = w.nextId("study_finished", 1);
  s.finished = true;
  s.finishedMs = atMs;
  s.correct = correct;
  s.finishReply = reply;
  w.exec("UPDATE study_sessions SET finish_seq = ?, finished_ms = ?, correct = ?, finish_reply = ? WHERE id = ?",
         {seq, atMs, correct, QString::fromUtf8(QJsonDocument(reply).toJson(QJsonDocument::Compact)), s.id});
  w.exec("INSERT INTO study_totals (uid, sessions, asked, correct, three_stars) VALUES (?, 1, ?, ?, ?) "
         "ON CONFLICT (uid) DO UPDATE SET sessions = sessions + 1, asked = asked + excluded.asked, "
         "correct = correct + excluded.correct, three_stars = three_stars + excluded.three_stars",
         {s.uid, s.segments.size(), correct, starsFor(correct) == kMostStars ? 1 : 0});
  if (s.unitId > 0) {
    w.exec("INSERT INTO study_unit_best (uid, unit_id, best) VALUES (?, ?, ?) "
           "ON CONFLICT (uid, unit_id) DO UPDATE SET best = MAX(best, excluded.best)",
           {s.uid, s.unitId, starsFor(correct)});
  }
  for (const Segment& seg : s.segments) {
    w.exec("INSERT INTO study_questions (uid, question_id, last_seq, last_right) VALUES (?, ?, ?, ?) "
           "ON CONFLICT (uid, question_id) DO UPDATE SET last_seq = excluded.last_seq, last_right = excluded.last_right",
           {s.uid, seg.questionId, seq * 100 + seg.pos, seg.correct ? 1 : 0});
  }
}

// The chest of a session: none without a right answer; a big one every
// fifth finished session; otherwise by the number of right answers.
QJsonObject StudyArea::chestOf(int correct, int finishedCount) const {
  auto cardItem = [&](qint64 id) {
    const CardDef* c = w.content().card(id);
    return QJsonArray{QJsonObject{{"id", id}, {"name", c ? c->name : QString()}, {"n", 1}}};
  };
  if (correct > 0 && finishedCount % 5 == 0) {
    return {{"t", 1}, {"points", 50}, {"exp", 0}, {"hp", 0}, {"items", cardItem(1)}};
  } else if (correct >= 3) {
    return {{"t", 2}, {"points", 20}, {"exp", 0}, {"hp", 0}, {"items", QJsonArray{}}};
  } else if (correct == 2) {
    return {{"t", 3}, {"points", 0}, {"exp", 10}, {"hp", 0}, {"items", QJsonArray{}}};
  } else if (correct == 1) {
    return {{"t", 4}, {"points", 0}, {"exp", 0}, {"hp", 0}, {"items", cardItem(3)}};
  }
  return {};
}

int StudyArea::segmentExp(const Segment& seg) {
  return seg.correct ? kExpRight : (seg.userAnswers.isEmpty() ? 0 : kExpWrong);
}

QJsonObject StudyArea::finishSession(Session& s) {
  const qint64 uid = s.uid;
  const int rankBefore = RewardsArea::rankOf(w, uid);
  const World::Figures before = w.figures(uid);
  const int lastLevel = World::levelForExp(before.exp);
  int correct = 0, exp = 0;
  QJsonArray segments;
  for (const Segment& seg : s.segments) {
    correct += seg.correct ? 1 : 0;
    exp += seg.exp;
    segments.append(QJsonObject{{"id", seg.id}, {"userCorrect", seg.correct ? 1 : 0}, {"exp", seg.exp},
                                {"userAnswers", seg.userAnswers}});
  }
  World::Figures gained{exp, 0, correct, 0, 0};

  const QJsonObject chest = chestOf(correct, totals(w, uid).sessions + 1);
  if (!chest.isEmpty()) {
    gained.points += chest.value("points").toInt();
    gained.exp += chest.value("exp").toInt();
    gained.hp += chest.value("hp").toInt();
    for (const QJsonValue& it : chest.value("items").toArray()) {
      w.addCards(uid, it.toObject().value("id").toInteger(), it.toObject().value("n").toInt());
    }
  }

  // The answers' and the chest's points together: the levels they reach pay
  // their stamina once, and the result screen tells of it.
  const int levelStamina = w.addFigures(uid, gained);
  if (gained.points > 0) PointsArea::addNote(w, uid, QStringLiteral("宝箱奖励"), gained.points);
  const int level = World::levelForExp(before.exp + gained.exp);
  QJsonObject bonus{{"level", level}, {"lastLevel", lastLevel}};
  if (levelStamina > 0) bonus.insert("hp", levelStamina);
  QJsonArray features;
  for (const Feature& f : kFeatures) {
    if (f.level > lastLevel && f.level <= level) features.append(QJsonObject{{"fname", f.name}});
  }
  bonus.insert("features", features);

  const int rankAfter = RewardsArea::rankOf(w, uid);
  QJsonObject reply{{"segments", segments},
                    {"ranks", QJsonObject{{"curRank", rankAfter}, {"upRank", std::max(0, rankBefore - rankAfter)}}},
                    {"bonus", bonus},
                    {"stars", starsFor(correct)}};
  if (!chest.isEmpty()) reply.insert("chests", chest);
  recordFinished(s, w.nowMs(), reply);
  return reply;
}

Reply StudyArea::finish(const Request& r) {
  std::optional<Session> s = ownSession(r, r.args.value(0));
  if (!s) return notFound("没有这次练习", "unknown answering session");
  QJsonObject body;
  if (auto bad = parseJsonBody(r, &body)) return *bad;
  // Finishing again gives the same outcome; nothing is counted twice.
  if (s->finished) return Reply::ok(s->finishReply);
  if (s->nextIndex() >= 0) return conflict(409, "还有题目没有回答", "unanswered segments remain");
  return Reply::ok(finishSession(*s));
}

Reply StudyArea::review(const Request& r) {
  std::optional<Session> s = ownSession(r, r.args.value(0));
  if (!s) return notFound("没有这次练习", "unknown answering session");
  if (!s->finished) return conflict(409, "这次练习还没有结束", "the review opens once the session is finished");
  QJsonArray out;
  for (const Segment& seg : s->segments) {
    QJsonObject entry = segmentJson(*s, seg);
    entry.insert("results", QJsonObject{{"userAnswers", seg.userAnswers}, {"userCorrect", seg.correct ? 1 : 0}});
    out.append(entry);
  }
  return Reply::json(out);
}

// A history row: id, unit_id, finished_ms, correct.
QJsonObject StudyArea::historyRecord(const QSqlQuery& row) {
  return QJsonObject{{"id", row.value(0).toLongLong()},
                     {"unitid", row.value(1).toLongLong()},
                     {"createTime", timeText(QDateTime::fromMSecsSinceEpoch(row.value(2).toLongLong()))},
                     {"achv", starsFor(row.value(3).toInt())}};
}

Reply StudyArea::history(const Request& r) {
  QSqlQuery q = w.exec("SELECT id, unit_id, finished_ms, correct FROM study_sessions "
                       "WHERE uid = ? AND finish_seq IS NOT NULL ORDER BY finish_seq DESC LIMIT ?",
                       {r.uid, kHistoryPage});
  QJsonArray out;
  while (q.next()) out.append(historyRecord(q));
  return Reply::json(out);
}

Reply StudyArea::historyMore(const Request& r) {
  int n = 0;
  if (auto refused = parsePageSize(r, kHistoryPage, &n)) return *refused;
  const QString last = r.queryValue("lastid");
  // No record shown yet: there is nothing after it.
  if (last.isEmpty()) return Reply::json(QJsonArray{});
  qint64 lastId = 0;
  if (!parseId(last, &lastId)) return badRequest("lastid must be a session id");
  const QVariant seq = w.value("SELECT finish_seq FROM study_sessions WHERE id = ? AND uid = ? AND finish_seq IS NOT NULL",
                               {lastId, r.uid});
  if (!seq.isValid()) return notFound("没有这条记录", "lastid is not in this student's history");
  QSqlQuery q = w.exec("SELECT id, unit_id, finished_ms, correct FROM study_sessions "
                       "WHERE uid = ? AND finish_seq < ? ORDER BY finish_seq DESC LIMIT ?",
                       {r.uid, seq, n});
  QJsonArray out;
  while (q.next()) out.append(historyRecord(q));
  return Reply::json(out);
}

Reply StudyArea::bulletScreens(const Request&) {
  QJsonArray out;
  int id = 1;
  for (const QJsonValue& v : w.content().bullets) {
    QJsonObject b = v.toObject();
    b.insert("id", id++);
    out.append(b);
  }
  return Reply::json(out);
}

// The demo student's history: two sessions a day over the short units of
// its grade's shelf (every fourth one the smart set), after school and in the
// evening, from its registration to the day before the state is made, each
// finished by the finishing rules at its moment (its chest, its level-up).
// They take it from nothing to the sample's study points, evenly: each
// session aims at its share of them so far (the last at all of them).
//
// The sample's points (demo.json) are 530: level 9, a right answer short of level 10,
// where the rank board opens. So the demo's first session in the program is
// a level-up that opens the board, with its guide on the result screen; and
// it holds no rank rewards (they are given from level 10 on), until that
// session: then its first look at the rank-reward page from 5:00 gives the
// day's reward.
void StudyArea::seed() {
  constexpr int kDemoLongestSet = 5;
  const DemoStudent& d = w.content().demo;
  const qint64 uid = w.studentByUsername(d.mobile);
  if (!uid) return;
  QList<const Unit*> units;
  for (const Book* b : w.content().booksOfGrade(w.profileFields(uid).value("grade").toInteger())) {
    // The short units: the sample's points spread over two weeks are about
    // two right answers a session, which reads as a fair record on a short
    // set and as a poor one on a long set.
    for (const Unit& u : b->units)
      if (u.sessionLength <= kDemoLongestSet) units << &u;
  }
  if (units.isEmpty()) return;
  struct Planned {
    QDateTime at;
    const Unit* unit;  // null: the smart set
  };
  QList<Planned> plan;
  const QDate registered = w.createdAt(uid).date(), today = w.now().date();
  int unitSessions = 0;
  for (QDate day = registered; day < today; day = day.addDays(1)) {
    // The registration day's too: it registered at 16:02.
    for (const QTime& t : {QTime(16, 40), QTime(19, 35)}) {
      // The units take their turns among the unit sessions alone, so that
      // the smart set's turn skips none of them.
      const bool smart = plan.size() % 4 == 3;
      plan.append({QDateTime(day, t), smart ? nullptr : units[unitSessions++ % units.size()]});
    }
  }
  const int count = int(plan.size());
  QList<int> lengths;
  for (const Planned& p : plan) lengths << sessionLength(p.unit);
  for (int k = 0; k < count; ++k) {
    const int aim = int(qint64(d.exp) * (k + 1) / count);
    w.playAt(plan[k].at, [this, uid, unit = plan[k].unit, k, aim, target = d.exp, later = lengths.mid(k + 1)] {
      playDemoSession(uid, unit, k, aim, target, later);
    });
  }
  // Its first session of a unit in the program starts the unit again.
  w.playAt(w.now(), [this, uid] { w.exec("DELETE FROM study_unit_rounds WHERE uid = ?", {uid}); });
}

int StudyArea::sessionLength(const Unit* unit) const {
  return unit ? std::min(unit->sessionLength, int(unit->questionIds.size()))
              : std::min(kQuestionsPerSession, int(w.content().allQuestionIds().size()));
}

// One session of the demo's history, finished now: by the pattern (mostly
// right, a wrong answer or a time-out now and then) when what it earns stays
// within `aim` study points in all; otherwise the answers, with a right one
// among them, that come nearest to `aim`. Either way it leaves the `later`
// sessions (their lengths) a sum they can earn that ends the history on
// `target`.
void StudyArea::playDemoSession(qint64 uid, const Unit* unit, int k, int aim, int target, const QList<int>& later) {
  const QList<qint64> questions = unit ? pickUnitQuestions(uid, *unit) : pickSmartQuestions(uid);
  if (questions.isEmpty()) return;
  constexpr qint64 kSecondsPerQuestion = 40;
  Session s = newSession(uid, unit ? unit->id : 0, questions, w.nowMs() - kSecondsPerQuestion * 1000 * questions.size());
  const int n = int(s.segments.size()), finishedCount = totals(w, uid).sessions + 1, exp = w.figures(uid).exp;
  enum Outcome { kRight, kWrong, kTimedOut };
  // What answers of each kind earn in the `count`th finished session: the
  // segments' points and the chest's.
  auto gain = [&](int right, int wrong, int count) {
    return right * kExpRight + wrong * kExpWrong + chestOf(right, count).value("exp").toInt();
  };
  // What the later sessions can earn together, up to what is left after this one.
  QList<bool> laterEarn(std::max(0, target - exp) + 1, false);
  laterEarn[0] = true;
  for (qsizetype j = 0; j < later.size(); ++j) {
    QList<bool> next(laterEarn.size(), false);
    for (int r = 0; r <= later[j]; ++r) {
      for (int x = 0; r + x <= later[j]; ++x) {
        const int g = gain(r, x, finishedCount + 1 + int(j));
        for (int e = 0; e + g < next.size(); ++e) next[e + g] = next[e + g] || laterEarn[e];
      }
    }
    laterEarn = next;
  }
  auto lands = [&](int g) { return target - exp - g >= 0 && target - exp - g < laterEarn.size() && laterEarn[target - exp - g]; };
  QList<Outcome> outcomes;
  int right = 0, wrong = 0;
  for (int i = 0; i < n; ++i) {
    outcomes << ((k + i) % 7 == 0 ? kTimedOut : (k + i) % 4 == 0 ? kWrong : kRight);
    right += outcomes.last() == kRight;
    wrong += outcomes.last() == kWrong;
  }
  const int left = aim - exp;
  if (const int g = gain(right, wrong, finishedCount); g > left || !lands(g)) {
    // With a right answer if it can, the answers that come nearest to the
    // aim (of those alike, the most right answers), among those that leave
    // the later sessions the rest if any do.
    std::optional<std::tuple<bool, int, int>> best;
    for (const bool landing : {true, false}) {
      for (int r = 0; r <= n; ++r) {
        for (int x = 0; r + x <= n; ++x) {
          const int g = gain(r, x, finishedCount);
          const std::tuple key(r > 0, -std::abs(g - left), r);
          if ((!landing || lands(g)) && (!best || key > *best)) best = key, right = r, wrong = x;
        }
      }
      if (best) break;
    }
    outcomes.clear();
    for (int i = 0; i < n; ++i) outcomes << (i < right ? kRight : i < right + wrong ? kWrong : kTimedOut);
  }
  for (int i = 0; i < n; ++i) {
    Segment& seg = s.segments[i];
    const Question& q = w.content().questions[seg.questionId];
    seg.answered = true;
    seg.correct = outcomes[i] == kRight;
    seg.userAnswers = outcomes[i] == kTimedOut ? QString()
                      : QString::number(seg.correct ? q.rightOptionId() : q.optionId((q.answer + 1) % 4));
    seg.exp = segmentExp(seg);
    saveSegment(seg);
  }
  finishSession(s);
}

}  // namespace standin
